// The download of an announced update: the byte count decides the hand-over,
// and the log shows how far it got.
#include "app/settings.h"
#include "app/update_log.h"
#include "framework/strings.h"
#include "support/sim_client.h"
#include "support/test_support.h"
#include "support/update_log_reader.h"
#include "support/updater_test.h"
#include "update/updater.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

// A build newer than the running one (1.0.1.0), so a complete download is
// handed over; its size is not a whole number of transfer buffers.
std::string Body() {
    return ReadFileBytes(ORV_VERSION_FIXTURE_1_0_2_0);
}

// Body() re-reads the fixture file on every call, so this size always matches the bytes Serve
// sends by default; Head and the length comparisons take it as a long.
long BodySize() {
    return static_cast<long>(Body().size());
}

class UpdateDownload : public UpdaterTest {
protected:
    // Replaces the whole simulator configuration with one download entry for q5orv.exe carrying
    // `bytes` Base64-encoded; `extra` is spliced in right after body_b64, so it must start with a
    // comma, as in `, "status": 404`. A failed ASSERT here ends only Serve, not the calling test.
    void Serve(const std::string& extra, const std::string& bytes = Body()) {
        ASSERT_TRUE(sim::Configure("{\"downloads\": {\"q5orv.exe\": {\"body_b64\": " +
                                   sim::Json(sim::Base64(bytes)) + extra + "}}}"));
    }
    // The three lines a download logs once the server answers 200, before any body byte is
    // written; `length` is the announced figure, which is 0 when the header carries none.
    std::vector<std::wstring> Head(long length) const {
        return {L"ExcuUpdate,URL=" + Url(), L"Http QueryInfoStatusCode:200",
                L"Content length:" + std::to_wstring(length)};
    }
};

// The complete body is on disk byte for byte, the swap is recorded with the download as the
// program and the data folder's test executable as the target, and the log ends with the size and
// the MD5 of the whole body.
TEST_F(UpdateDownload, ExactLengthHandsOverWithTheDigest) {
    Serve("");
    RecordingUpdater updater;
    updater.DownloadUpdate(Url());

    ASSERT_TRUE(updater.swapped);
    EXPECT_EQ(updater.swapProgram, updater.m_tempExePath);
    EXPECT_EQ(updater.swapTarget, GetDataFolder() + L"orv_update_tests.exe");
    EXPECT_TRUE(ReadFileBytes(updater.m_tempExePath) == Body());
    // Both versions are pinned so that the newer-build rule cannot be what decides this test.
    ASSERT_EQ(GetFileVersionString(fw::ModulePath()), L"1.0.1.0");
    ASSERT_EQ(GetFileVersionString(updater.m_tempExePath), L"1.0.2.0");
    auto expected = Head(BodySize());
    expected.push_back(L"Finish download,file size=" + std::to_wstring(BodySize()));
    expected.push_back(L"Finish download,file md5=" + updatelog::Md5Of(Body()));
    EXPECT_EQ(updatelog::Texts(), expected) << updatelog::Lines(updatelog::Texts());
}

// A body that does not match the announced length, however it comes about:
// no hand-over and nothing logged after the length.
TEST_F(UpdateDownload, WrongLengthDoesNotHandOver) {
    // Served bytes: the build, or the build with one byte after it.
    const std::string longer = Body() + "x";
    // `announced` is the length the header gives; `written` is the number of bytes the download
    // file is expected to hold afterwards.
    struct Case {
        const char* name;
        std::string extra;
        const std::string& served;
        long announced;
        std::size_t written;
    };
    // Worked figures: "+1" announces BodySize()+1 for BodySize() bytes; the truncate case
    // announces BodySize() but sends BodySize()-1; "-1" serves `longer` (BodySize()+1 bytes) and
    // announces BodySize().
    const Case cases[] = {
        {"one byte more announced", R"(, "content_length": "+1")", Body(), BodySize() + 1, Body().size()},
        {"connection cut one byte early", R"(, "truncate": )" + std::to_string(BodySize() - 1), Body(), BodySize(),
         Body().size() - 1},
        {"one byte fewer announced", R"(, "content_length": "-1")", longer, BodySize(), longer.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updatelog::Remove();
        Serve(c.extra, c.served);
        RecordingUpdater updater;
        updater.DownloadUpdate(Url());
        const std::string got = ReadFileBytes(updater.m_tempExePath);
        // Only the "one byte fewer" case has written > announced. If the client stopped reading at
        // the announced BodySize() bytes, the file equals Body() exactly and the hand-over is
        // expected.
        if (c.written > static_cast<std::size_t>(c.announced) && got.size() == static_cast<std::size_t>(c.announced)) {
            // The byte past the announced length may never be read: the
            // client stopped where the server said the body ends, and the
            // length rule then hands over.
            EXPECT_TRUE(updater.swapped);
        } else {
            // Any other outcome: no swap, the log stops at the length line, and the file holds
            // exactly `written` bytes.
            EXPECT_FALSE(updater.swapped);
            EXPECT_EQ(updatelog::Texts(), Head(c.announced)) << updatelog::Lines(updatelog::Texts());
            EXPECT_EQ(got.size(), c.written);
        }
        // In every case the file is a prefix of what was served.
        EXPECT_TRUE(got == c.served.substr(0, got.size()));
    }
}

// Without a length header the log shows length 0, the download stops before writing with the error
// line, and the file reads back empty.
TEST_F(UpdateDownload, MissingLengthWritesNothing) {
    Serve(R"(, "content_length": "absent")");
    RecordingUpdater updater;
    updater.DownloadUpdate(Url());
    EXPECT_FALSE(updater.swapped);
    auto expected = Head(0);
    expected.push_back(L"ERROR!Before download dwFileSize == dwToatlSize,exit");
    EXPECT_EQ(updatelog::Texts(), expected) << updatelog::Lines(updatelog::Texts());
    EXPECT_EQ(ReadFileBytes(updater.m_tempExePath), "");
}

// A non-200 status logs only the URL and the status: no length line, and no download file is
// created.
TEST_F(UpdateDownload, ErrorStatusLogsOnlyTheStatus) {
    for (int status : {400, 404, 503}) {
        SCOPED_TRACE(status);
        updatelog::Remove();
        Serve(", \"status\": " + std::to_string(status));
        RecordingUpdater updater;
        updater.DownloadUpdate(Url());
        EXPECT_FALSE(updater.swapped);
        const std::vector<std::wstring> expected = {L"ExcuUpdate,URL=" + Url(),
                                                    L"Http QueryInfoStatusCode:" + std::to_wstring(status)};
        EXPECT_EQ(updatelog::Texts(), expected) << updatelog::Lines(updatelog::Texts());
        EXPECT_FALSE(FileExists(updater.m_tempExePath));
    }
}

// A leftover the check could not delete: the body goes after it, and the sum
// of both decides.
TEST_F(UpdateDownload, LeftoverFileCountsTowardsTheLength) {
    // A matching sum is the build's start left over and the rest sent.
    const std::string head = Body().substr(0, 1000);
    // With "+1000" the header announces rest.size()+1000, which is BodySize(), while only `rest`
    // is sent; the 1000-byte leftover makes up the difference.
    const std::string rest = Body().substr(1000);
    struct Case {
        const char* name;
        std::string leftover;
        std::string served;
        std::string extra;
        long announced;
        bool handOver;
    };
    // The first case already holds the announced length and ends before the transfer; the third
    // appends a full Body() to 1000 bytes, BodySize()+1000 in all, against BodySize() announced.
    const Case cases[] = {
        {"leftover of the announced length", Body(), Body(), "", BodySize(), false},
        {"shorter leftover, sum matches", head, rest, R"(, "content_length": "+1000")", BodySize(), true},
        {"shorter leftover, sum too large", head, Body(), "", BodySize(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updatelog::Remove();
        Serve(c.extra, c.served);
        RecordingUpdater updater;
        // The leftover is at the download path before DownloadUpdate opens it.
        ASSERT_TRUE(WriteFileBytes(updater.m_tempExePath, c.leftover));
        updater.DownloadUpdate(Url());

        EXPECT_EQ(updater.swapped, c.handOver);
        auto expected = Head(c.announced);
        // A leftover of exactly the announced length stops the download before any body is
        // written, so the file keeps only the leftover. Otherwise the served body goes after the
        // leftover.
        if (c.leftover.size() == static_cast<std::size_t>(c.announced)) {
            expected.push_back(L"ERROR!Before download dwFileSize == dwToatlSize,exit");
            EXPECT_TRUE(ReadFileBytes(updater.m_tempExePath) == c.leftover);
        } else {
            EXPECT_TRUE(ReadFileBytes(updater.m_tempExePath) == c.leftover + c.served);
        }
        // The finish lines appear only when the sum matches; their MD5 covers leftover and body
        // together.
        if (c.handOver) {
            expected.push_back(L"Finish download,file size=" + std::to_wstring(c.announced));
            expected.push_back(L"Finish download,file md5=" + updatelog::Md5Of(c.leftover + c.served));
        }
        EXPECT_EQ(updatelog::Texts(), expected) << updatelog::Lines(updatelog::Texts());
    }
}

// The reply is not signed: a complete download whose own version is not
// newer than the running build (1.0.1.0) is refused, deleted and logged.
TEST_F(UpdateDownload, OnlyABuildNewerThanTheRunningOneHandsOver) {
    struct Case {
        const char* name;
        std::string served;
        std::wstring version;
        bool handOver;
    };
    const Case cases[] = {
        {"older build", ReadFileBytes(ORV_VERSION_FIXTURE_1_0_0_9), L"1.0.0.9", false},
        {"the running build again", ReadFileBytes(ORV_LAUNCHER_EXE), L"1.0.1.0", false},
        {"no version resource", std::string(5000, 'M'), L"None VerSion Supprot", false},
        {"newer build", ReadFileBytes(ORV_VERSION_FIXTURE_1_0_10_0), L"1.0.10.0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty body would never reach the version step, so each fixture must have been read.
        ASSERT_FALSE(c.served.empty());
        updatelog::Remove();
        Serve("", c.served);
        RecordingUpdater updater;
        updater.DownloadUpdate(Url());

        EXPECT_EQ(updater.swapped, c.handOver);
        // A refused download is deleted; an accepted one stays at the download path for the swap.
        EXPECT_EQ(FileExists(updater.m_tempExePath), c.handOver);
        const long size = static_cast<long>(c.served.size());
        auto expected = Head(size);
        expected.push_back(L"Finish download,file size=" + std::to_wstring(size));
        expected.push_back(L"Finish download,file md5=" + updatelog::Md5Of(c.served));
        // A refusal adds one line naming both versions, followed by the separator; a file without
        // a version resource is logged with the literal text in `version`.
        if (!c.handOver) {
            expected.push_back(L"Version check failed:the download is version " + c.version + L", running 1.0.1.0");
            expected.push_back(updatelog::kSeparator);
        }
        EXPECT_EQ(updatelog::Texts(), expected) << updatelog::Lines(updatelog::Texts());
    }
}

// Nothing listens on the port. The log holds the URL, the exception header and the system's
// message, which is only checked for being non-empty.
TEST_F(UpdateDownload, UnreachableServerLogsTheException) {
    RecordingUpdater updater;
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(sim::ClosedPort()) + L"/q5orv.exe";
    updater.DownloadUpdate(url);
    EXPECT_FALSE(updater.swapped);
    const auto texts = updatelog::Texts();
    ASSERT_EQ(texts.size(), 3u) << updatelog::Lines(texts);
    EXPECT_EQ(texts[0], L"ExcuUpdate,URL=" + url);
    EXPECT_EQ(texts[1], L"Try Download File Exception");
    EXPECT_FALSE(texts[2].empty());
}

}  // namespace
