// The version check against the simulator: every kind of reply, the failures
// of the connection, the log lines of each, and the log housekeeping.
#include "app/settings.h"
#include "app/update_log.h"
#include "framework/internet.h"
#include "framework/strings.h"
#include "support/sim_client.h"
#include "support/test_support.h"
#include "support/update_log_reader.h"
#include "update/updater.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <wininet.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Passed to CheckVersion with no leading slash; the check inserts the "/" between base and path
// and appends the version.
const std::wstring kRequestPath = L"getClientVersion.php?p=zaro&g=orv&v=";

// Each char becomes one wchar_t, so only ASCII text, such as the long URL here, keeps its meaning.
std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

class UpdateSim : public ::testing::Test {
protected:
    // Skips the test without the simulator, creates the res folder, and empties both the update
    // log and the simulator's request log, so each test sees only its own lines.
    void SetUp() override {
        ORV_REQUIRE_SIM();
        ASSERT_TRUE(MakeFolders(GetDataFolder() + L"res"));
        updatelog::Remove();
        ASSERT_TRUE(sim::ClearTargets());
    }
};

struct ReplyCase {
    const char* name;
    std::string version;       // the simulator's version answer (JSON object)
    bool update;
    std::wstring reply;        // the reply text as the check sees it; {base} replaced
    long status;
};

TEST_F(UpdateSim, EveryReplyKind) {
    const std::string longUrl = "{base}/download/" + std::string(3000, 'L') + ".exe";
    // Per this table, empty, "0", "-1", "1.0.2" and "-12345" mean no update, while a URL (with or
    // without a trailing line break) or "123456" means an update. A non-200 status logs an empty
    // reply whatever the body holds.
    const ReplyCase cases[] = {
        {"empty", R"({"body": ""})", false, L"", 200},
        {"zero", R"({"body": "0"})", false, L"0", 200},
        {"minus one", R"({"body": "-1"})", false, L"-1", 200},
        {"five characters", R"({"body": "1.0.2"})", false, L"1.0.2", 200},
        {"six, negative", R"({"body": "-12345"})", false, L"-12345", 200},
        {"url", R"({"body": "{base}/download/q5orv.exe"})", true, L"{base}/download/q5orv.exe", 200},
        {"url with line break", R"({"body": "{base}/download/q5orv.exe\n"})", true,
         L"{base}/download/q5orv.exe\n", 200},
        {"six digits", R"({"body": "123456"})", true, L"123456", 200},
        {"404 with a body", R"({"status": 404, "body": "{base}/download/q5orv.exe"})", false, L"", 404},
        {"500", R"({"status": 500, "body": "x"})", false, L"", 500},
        {"reply past the buffer", "{\"body\": " + sim::Json(longUrl) + "}", true, Widen(longUrl), 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sim::Configure("{\"version\": " + c.version + "}"));
        updatelog::Remove();
        sim::ClearTargets();

        std::wstring reply = c.reply;
        // 6 is the length of "{base}". The search restarts from the beginning each time, which
        // terminates because the substituted base contains no "{base}".
        for (auto at = reply.find(L"{base}"); at != std::wstring::npos; at = reply.find(L"{base}"))
            reply.replace(at, 6, sim::Base());

        CUpdater updater(L"\\q5orvtmp.exe");
        const bool update = updater.CheckVersion(sim::Base(), kRequestPath, L"1.0.1.0");
        EXPECT_EQ(update, c.update);
        EXPECT_EQ(updater.m_checkUrl, sim::Base() + L"/" + kRequestPath + L"1.0.1.0");

        std::vector<std::wstring> expected = {
            L"Http QueryInfoStatusCode:" + std::to_wstring(c.status),
            L"Server response check version msg:" + reply,
        };
        // On an update the download URL is the reply as received, line break included. Otherwise
        // the URL stays empty and the log is closed.
        if (c.update) {
            EXPECT_EQ(updater.m_downloadUrl, reply);
        } else {
            EXPECT_EQ(updater.m_downloadUrl, L"");
            expected.push_back(L"Finish Update.");
            expected.push_back(updatelog::kSeparator);
        }
        const auto texts = updatelog::Texts();
        EXPECT_EQ(texts, expected) << updatelog::Lines(texts);
        // Each check makes exactly one request, carrying the path and the version.
        EXPECT_EQ(sim::Targets(), std::vector<std::string>{"/getClientVersion.php?p=zaro&g=orv&v=1.0.1.0"});
    }
}

// No server on the port: the two exception lines, at once, and no update.
TEST_F(UpdateSim, RefusedConnectionLogsTheException) {
    // The connection is refused, not timed out, so the check must return within 5 s.
    const std::wstring base = L"http://127.0.0.1:" + std::to_wstring(sim::ClosedPort());
    CUpdater updater(L"\\q5orvtmp.exe");
    const DWORD start = ::GetTickCount();
    EXPECT_FALSE(updater.CheckVersion(base, kRequestPath, L"1.0.1.0"));
    EXPECT_LT(::GetTickCount() - start, 5000u);

    const auto texts = updatelog::Texts();
    // Five lines: the exception header, the system message, an empty reply, the finish line and
    // the separator.
    ASSERT_EQ(texts.size(), 5u) << updatelog::Lines(texts);
    EXPECT_EQ(texts[0], L"Try Download File Exception");
    // The system's own text for "cannot connect", from WinInet's messages.
    EXPECT_EQ(texts[1], fw::InternetException(ERROR_INTERNET_CANNOT_CONNECT).GetErrorMessage());
    EXPECT_FALSE(texts[1].empty());
    // A text containing "Error " is taken to mean that no message text was found for the code.
    EXPECT_EQ(texts[1].find(L"Error "), std::wstring::npos) << "no message text found";
    EXPECT_EQ(texts[2], L"Server response check version msg:");
    EXPECT_EQ(texts[3], L"Finish Update.");
    EXPECT_EQ(texts[4], updatelog::kSeparator);
}

// A server that takes the request and closes without a word.
TEST_F(UpdateSim, ServerClosingWithoutAnswerMeansNoUpdate) {
    // "drop" and "reset" are both expected to end in the same five lines; the message text is only
    // checked for being non-empty.
    for (const char* action : {"drop", "reset"}) {
        SCOPED_TRACE(action);
        ASSERT_TRUE(sim::Configure(std::string("{\"version\": {\"action\": \"") + action + "\"}}"));
        updatelog::Remove();
        CUpdater updater(L"\\q5orvtmp.exe");
        EXPECT_FALSE(updater.CheckVersion(sim::Base(), kRequestPath, L"1.0.1.0"));
        const auto texts = updatelog::Texts();
        ASSERT_EQ(texts.size(), 5u) << updatelog::Lines(texts);
        EXPECT_EQ(texts[0], L"Try Download File Exception");
        EXPECT_FALSE(texts[1].empty());
        EXPECT_EQ(texts[2], L"Server response check version msg:");
        EXPECT_EQ(texts[3], L"Finish Update.");
        EXPECT_EQ(texts[4], updatelog::kSeparator);
    }
}

// The check as the launcher runs it: the request line first, and an update
// log grown past 10 MiB is started afresh before it.
TEST_F(UpdateSim, RunUpdateCheckLogsAndKeepsTheLogBounded) {
    // 10485761 is 10 MiB plus one byte, so the log is started afresh. 10485760 is exactly 10 MiB
    // and is appended to. 0 means no prior log.
    struct Case {
        std::size_t size;
        bool kept;
    };
    // RunUpdateCheck sends the running module's version, so the first logged line carries it.
    const std::wstring version = GetFileVersionString(fw::ModulePath());
    ASSERT_FALSE(version.empty());
    const std::vector<std::wstring> lines = {
        sim::Base() + L"/" + kRequestPath + version,
        L"Http QueryInfoStatusCode:200",
        L"Server response check version msg:0",
        L"Finish Update.",
        updatelog::kSeparator,
    };
    ASSERT_TRUE(sim::Configure(R"({"version": {"body": "0"}})"));
    for (const Case c : {Case{10485761, false}, Case{10485760, true}, Case{0, false}}) {
        SCOPED_TRACE(c.size);
        updatelog::Remove();
        const std::string old(c.size, 'x');
        if (c.size)
            ASSERT_TRUE(WriteFileBytes(updatelog::Path(), old));
        RunUpdateCheck(sim::Base());

        const std::string bytes = ReadFileBytes(updatelog::Path());
        if (c.kept) {
            ASSERT_GT(bytes.size(), c.size);
            EXPECT_EQ(bytes.compare(0, c.size, old), 0);
            const std::string rest = bytes.substr(c.size);
            // Only the new part is written back, so Texts parses just this run's lines.
            WriteFileBytes(updatelog::Path(), rest);
        } else {
            ASSERT_GE(bytes.size(), 2u);
            // A restarted log begins straight away with its first time stamp: byte '2' then a zero
            // byte, not the old 'x' filler.
            EXPECT_EQ(bytes.substr(0, 2), std::string("2\0", 2));  // the year of the first line
        }
        EXPECT_EQ(updatelog::Texts(), lines) << updatelog::Lines(updatelog::Texts());
    }
}

// A leftover download in the AppData cache folder is deleted even when the reply means no update,
// while the folder itself stays.
TEST_F(UpdateSim, LeftoverDownloadIsDeletedBeforeEveryCheck) {
    wchar_t appData[MAX_PATH] = {};
    ASSERT_EQ(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData), S_OK);
    const std::wstring cache = std::wstring(appData) + L"\\cache";
    const std::wstring leftover = cache + L"\\q5orvtmp.exe";
    ASSERT_TRUE(sim::Configure(R"({"version": {"body": "0"}})"));
    ::CreateDirectoryW(cache.c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(leftover, "partial download"));
    RunUpdateCheck(sim::Base());
    EXPECT_FALSE(FileExists(leftover));
    EXPECT_TRUE(FolderExists(cache));
}

}  // namespace
