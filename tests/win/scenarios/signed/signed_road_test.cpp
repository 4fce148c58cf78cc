// Signed updates through the real program: a launcher built with a key (here
// the built program with a key made for the test added to its resources)
// is started as a player starts it, the server announces a newer build
// signed with that key, and only a signature that holds lets the swap
// replace the program copy.
#include "app/settings.h"
#include "app/update_log.h"
#include "signing.h"
#include "support/launcher_driver.h"
#include "support/player_road.h"
#include "support/sim_client.h"
#include "support/test_support.h"
#include "support/update_log_reader.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr unsigned kBuiltInPort = 18080;

bool Logged(const std::wstring& line) {
    const auto texts = updatelog::Texts();
    return std::find(texts.begin(), texts.end(), line) != texts.end();
}

bool Requested(const std::string& target) {
    const auto targets = sim::Targets();
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}

class SignedRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ORV_REQUIRE_SIM();
        if (sim::Port() != kBuiltInPort)
            GTEST_SKIP() << "needs the simulator on the built-in port: ORV_SIM_FIXED_PORT=18080";
        ASSERT_TRUE(m_key.Valid());
        // The installed build and the newer one both carry the key, as
        // builds configured with it do.
        const std::wstring folder = MakeScratchFolder(L"signed");
        m_launcher = folder + L"\\OrvaliaLauncher.exe";
        m_served = folder + L"\\next.exe";
        ASSERT_TRUE(::CopyFileW(ORV_LAUNCHER_EXE, m_launcher.c_str(), FALSE));
        ASSERT_TRUE(::CopyFileW(ORV_LAUNCHER_NEXT_EXE, m_served.c_str(), FALSE));
        ASSERT_TRUE(signing::AddKeyResource(m_launcher, m_key.Pem()));
        ASSERT_TRUE(signing::AddKeyResource(m_served, m_key.Pem()));
        m_servedBytes = ReadFileBytes(m_served);
        ASSERT_FALSE(m_servedBytes.empty());
        m_programCopy = GetDataFolder() + L"OrvaliaLauncher.exe";
    }

    // Announces the newer build with this signature beside it and starts the
    // keyed launcher.
    void StartWithSignature(const std::string& signature) {
        ASSERT_TRUE(sim::MergeConfig(
            R"({"version": {"body": "{base}/download/q5orv.exe"}, "downloads": {"q5orv.exe": {"file": )" +
            sim::Json(signing::UnixPath(m_served)) + R"(}, "q5orv.exe.sig": {"body_b64": )" +
            sim::Json(sim::Base64(signature)) + "}}}"));
        m_process = Process::Start(m_launcher, L"\"" + m_launcher + L"\"");
        ASSERT_TRUE(m_process.Started());
        // Once the download is asked for, the server knows nothing newer, as
        // it would once the newer build is the current one.
        ASSERT_TRUE(PumpUntil([] { return Requested("/download/q5orv.exe"); }, 60000));
        ASSERT_TRUE(sim::MergeConfig(R"({"version": {"body": "0"}})"));
    }

    signing::TestKey m_key;
    std::wstring m_launcher, m_served, m_programCopy;
    std::string m_servedBytes;
    Process m_process;
};

TEST_F(SignedRoad, SignedNewerBuildIsSwappedIn) {
    // openssl's form of the signature, as tools/sign-release.sh writes it.
    StartWithSignature(signing::Der(m_key.SignRaw(m_servedBytes)));
    const HWND restarted = WaitForProgramWindow(m_programCopy, 90000);
    ASSERT_NE(restarted, nullptr) << "the program copy did not start again\n" << updatelog::Lines(updatelog::Texts());
    EXPECT_TRUE(ReadFileBytes(m_programCopy) == m_servedBytes) << "program copy not replaced";
    EXPECT_EQ(GetFileVersionString(m_programCopy), L"1.0.2.0");
    // The restarted launcher may be writing its own check to the log just
    // now; read it again until the file can be read.
    std::vector<std::wstring> texts;
    auto passed = texts.end();
    PumpUntil(
        [&] {
            texts = updatelog::Texts();
            passed = std::find(texts.begin(), texts.end(), L"Signature check passed.");
            return passed != texts.end();
        },
        10000);
    ASSERT_NE(passed, texts.end()) << updatelog::Lines(texts);
    ASSERT_GE(texts.end() - passed, 2);
    EXPECT_EQ(passed[-1], L"Check signature,URL=" + sim::Base() + L"/download/q5orv.exe.sig");
    EXPECT_EQ(passed[1].rfind(L"Finish download,current file md5=", 0), 0u) << updatelog::Lines(texts);

    DWORD processId = 0;
    ::GetWindowThreadProcessId(restarted, &processId);
    const HWND login = driver::WaitForLoginWindow(processId, 60000);
    ASSERT_NE(login, nullptr) << "the restarted launcher shows no login";
    EXPECT_NE(driver::WaitForLoginPage(login, 30000), nullptr) << "its login page is not on screen";
    EXPECT_TRUE(driver::QuitThroughShownPrompt(processId, login));
}

TEST_F(SignedRoad, FlippedBitLeavesTheInstalledBuildRunning) {
    StartWithSignature(signing::FlipBit(m_key.SignRaw(m_servedBytes), 77));
    ASSERT_TRUE(PumpUntil([] { return Logged(L"Signature check failed:signature does not match the download"); },
                          60000))
        << updatelog::Lines(updatelog::Texts());
    const HWND login = driver::WaitForLoginWindow(m_process.Id(), 30000);
    ASSERT_NE(login, nullptr) << "the launcher no longer shows its login";
    EXPECT_NE(driver::WaitForLoginPage(login, 30000), nullptr) << "its login page is not on screen";
    EXPECT_FALSE(m_process.Wait(0));
    EXPECT_FALSE(FileExists(GetAppDataFolder() + L"\\cache\\q5orvtmp.exe")) << "the refused download stays";
    // The program copy is the keyed installed build, never the refused one.
    EXPECT_TRUE(ReadFileBytes(m_programCopy) == ReadFileBytes(m_launcher));
    const auto texts = updatelog::Texts();
    EXPECT_TRUE(std::none_of(texts.begin(), texts.end(),
                             [](const std::wstring& line) { return line.rfind(L"Update success", 0) == 0; }));
    EXPECT_EQ(updatelog::Texts().back(), updatelog::kSeparator);
    EXPECT_TRUE(driver::QuitThroughShownPrompt(m_process.Id(), login));
}

}  // namespace
