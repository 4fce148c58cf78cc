#include "app/log_format.h"
#include "app/settings.h"
#include "app/update_log.h"
#include "framework/handles.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

using namespace testing_support;

namespace {

// Builds a LogTime from the C clock in local time; tm_year counts from 1900 and tm_mon from 0, so
// tm_mon 0 becomes month 1.
LogTime LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour, local.tm_min, local.tm_sec};
}

// The fixture creates res because WriteUpdateLog fails without it (see the test without a res
// folder).
class UpdateLog : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakeFolders(GetDataFolder() + L"res")); }
    std::string LogBytes() const { return ReadFileBytes(GetDataFolder() + L"res\\update.log"); }
};

// The expected bytes are rebuilt with the same formatter, so only order, encoding and line endings
// are checked, not the layout itself.
TEST_F(UpdateLog, ExactBytesInCallOrder) {
    const LogTime before = LocalNow();
    ASSERT_EQ(WriteUpdateLog(L"first\u66f4\u65b0"), 0);
    ASSERT_EQ(WriteUpdateLog(L""), 0);
    const LogTime after = LocalNow();

    const std::string bytes = LogBytes();
    // Either side of a second boundary; both lines carry one of the two.
    bool matched = false;
    // The two writes may fall on different seconds, so all four pairings of before and after times
    // are tried and any one match passes.
    for (const LogTime& a : {before, after}) {
        for (const LogTime& b : {before, after}) {
            const std::string expected = Utf16Bytes(FormatUpdateLogLine(a, L"first\u66f4\u65b0") + L"\r\n" +
                                                    FormatUpdateLogLine(b, L"") + L"\r\n");
            matched = matched || bytes == expected;
        }
    }
    EXPECT_TRUE(matched) << bytes.size() << " bytes";
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_NE(bytes.substr(0, 2), std::string("\xff\xfe"));  // no byte-order mark
    // The first UTF-16 unit is '2', low byte first, then a zero high byte.
    EXPECT_EQ(bytes[0], '2');
    EXPECT_EQ(bytes[1], '\0');
    // Every line ends in CR LF as two UTF-16 units, four bytes.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));
}

TEST_F(UpdateLog, AppendsToExistingFile) {
    // Existing content, one UTF-16 "x", must be kept in front of the new line rather than
    // overwritten.
    ASSERT_TRUE(WriteFileBytes(GetDataFolder() + L"res\\update.log", std::string("x\0", 2)));
    ASSERT_EQ(WriteUpdateLog(L"y"), 0);
    const std::string bytes = LogBytes();
    EXPECT_EQ(bytes.substr(0, 2), std::string("x\0", 2));
    // The last 8 bytes are four units, tab, y, CR, LF: a tab separates the header from the text.
    EXPECT_EQ(bytes.substr(bytes.size() - 8), Utf16Bytes(L"\ty\r\n"));
}

TEST_F(UpdateLog, TextKeepsTabsAndLineBreaks) {
    ASSERT_EQ(WriteUpdateLog(L"a\tb\r\nc"), 0);
    const std::string bytes = LogBytes();
    // 18 bytes are nine units: tab, a, tab, b, CR, LF, c, CR, LF. The text's own tab and line
    // break are written unchanged.
    EXPECT_EQ(bytes.substr(bytes.size() - 18), Utf16Bytes(L"\ta\tb\r\nc\r\n"));
    // The fixed " : \tUpdateModule\t" piece sits between the time and the text.
    EXPECT_NE(bytes.find(Utf16Bytes(L" : \tUpdateModule\t")), std::string::npos);
}

TEST_F(UpdateLog, FileHeldOpenByAnotherWriterLosesTheLine) {
    const std::wstring path = GetDataFolder() + L"res\\update.log";
    ASSERT_TRUE(WriteFileBytes(path, "old"));
    // Share mode 0 denies every other opener, so the writer cannot get the file at all.
    fw::UniqueFile holder(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    // The holder outlasts WriteUpdateLog's wait, so it gives up with -1 and leaves "old"
    // untouched.
    EXPECT_EQ(WriteUpdateLog(L"lost"), -1);
    holder.reset();
    EXPECT_EQ(ReadFileBytes(path), "old");
}

// A second launcher or a reader holds the log only for a moment: the line
// waits for it instead of being lost.
TEST_F(UpdateLog, FileHeldForAMomentStillGetsTheLine) {
    const std::wstring path = GetDataFolder() + L"res\\update.log";
    ASSERT_TRUE(WriteFileBytes(path, std::string("x\0", 2)));
    fw::UniqueFile holder(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    // Releasing after 150 ms checks that the writer's wait lasts at least that long.
    std::thread release([&holder] {
        ::Sleep(150);
        holder.reset();
    });
    EXPECT_EQ(WriteUpdateLog(L"kept"), 0);
    release.join();
    const std::string bytes = LogBytes();
    // 14 bytes are seven units: tab, k, e, p, t, CR, LF.
    EXPECT_EQ(bytes.substr(bytes.size() - 14), Utf16Bytes(L"\tkept\r\n"));
}

// This test has no fixture, so res does not exist; the writer must not create the folder or the
// file.
TEST(UpdateLogWithoutResFolder, FailsAndWritesNothing) {
    EXPECT_EQ(WriteUpdateLog(L"nowhere"), -1);
    EXPECT_FALSE(FileExists(GetDataFolder() + L"res\\update.log"));
    EXPECT_FALSE(FolderExists(GetDataFolder() + L"res"));
}

// The 100000-byte case spans many 64-byte MD5 blocks, not just one.
TEST(FileMd5, KnownDigestsAndFailures) {
    const std::wstring folder = MakeScratchFolder(L"md5");
    const struct {
        std::string content;
        std::wstring digest;
    } cases[] = {
        {"", L"d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", L"900150983cd24fb0d6963f7d28e17f72"},
        {std::string(100000, 'a'), L"1af6d6f2f682f76f80e606aeaaee1680"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::wstring path = folder + L"\\f" + std::to_wstring(n++);
        ASSERT_TRUE(WriteFileBytes(path, c.content));
        std::wstring digest;
        EXPECT_EQ(GetFileMd5(path, digest), 1);
        EXPECT_EQ(digest, c.digest);
    }
    std::wstring untouched = L"keep";
    // A failure returns 0 and leaves the output string as it was ("keep").
    EXPECT_EQ(GetFileMd5(folder + L"\\missing", untouched), 0);
    EXPECT_EQ(untouched, L"keep");

    // A file another process holds without read sharing cannot be opened.
    const std::wstring locked = folder + L"\\locked";
    ASSERT_TRUE(WriteFileBytes(locked, "abc"));
    // Opened for writing with share mode 0, so read sharing is denied and GetFileMd5 cannot open
    // it.
    fw::UniqueFile holder(::CreateFileW(locked.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_EQ(GetFileMd5(locked, untouched), 0);
    EXPECT_EQ(untouched, L"keep");
}

// A hidden file still makes a folder non-empty, a missing folder counts as empty, and a path
// longer than MAX_PATH reports not empty.
TEST(FolderEmpty, Table) {
    const std::wstring root = MakeScratchFolder(L"empty");
    ASSERT_TRUE(MakeFolders(root + L"\\empty"));
    ASSERT_TRUE(MakeFolders(root + L"\\withsub\\inner"));
    ASSERT_TRUE(MakeFolders(root + L"\\withfile"));
    ASSERT_TRUE(WriteFileBytes(root + L"\\withfile\\a.txt", "a"));
    ASSERT_TRUE(MakeFolders(root + L"\\hidden"));
    ASSERT_TRUE(WriteFileBytes(root + L"\\hidden\\h", ""));
    ::SetFileAttributesW((root + L"\\hidden\\h").c_str(), FILE_ATTRIBUTE_HIDDEN);

    const struct {
        std::wstring path;
        bool empty;
    } cases[] = {
        {root + L"\\empty", true},
        {root + L"\\withsub", false},
        {root + L"\\withfile", false},
        {root + L"\\hidden", false},
        {root + L"\\missing", true},
        {root + L"\\" + std::wstring(300, L'a'), false},  // too long to list: kept, never deleted
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFolderEmpty(c.path), c.empty) << Narrow(c.path);
}

}  // namespace

// Replacing a file whole: the target ends up old or new, never cut, and no
// temporary file stays beside it whatever happened.
TEST(ReplaceFileWhole, TargetIsOldOrNewAndNoTemporaryFileStays) {
    // Each case sets up source and target, optionally holds the target, and says whether the
    // replacement should succeed.
    struct Case {
        const char* name;
        bool sourceExists;
        bool targetExists;
        bool targetHeld;  // open without sharing by someone else
        bool expectReplaced;
    };
    const Case cases[] = {
        {"over an existing target", true, true, false, true},
        {"new target", true, false, false, true},
        {"missing source", false, true, false, false},
        {"target in use", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = MakeScratchFolder(L"replace");
        const std::wstring source = folder + L"\\new.exe";
        const std::wstring target = folder + L"\\Orvalia Launcher.exe";
        // 300000 bytes, so the copy is large enough to take more than a trivial write.
        const std::string newBytes(300000, 'n');
        if (c.sourceExists)
            ASSERT_TRUE(WriteFileBytes(source, newBytes));
        if (c.targetExists)
            ASSERT_TRUE(WriteFileBytes(target, "old"));
        fw::UniqueFile holder;
        if (c.targetHeld)
            holder.reset(::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));

        ::SetLastError(0);
        const bool replaced = ReplaceFileWhole(source, target);
        // The error code is read at once, before releasing the holder can change it.
        const DWORD error = ::GetLastError();
        // The holder is released before reading the target back, since it denies all sharing.
        holder.reset();
        EXPECT_EQ(replaced, c.expectReplaced);
        if (replaced) {
            EXPECT_TRUE(ReadFileBytes(target) == newBytes);
        } else {
            EXPECT_NE(error, 0u);  // the failing step's code
            // On failure the target is neither created nor removed, and an existing one keeps its
            // old bytes.
            EXPECT_EQ(FileExists(target), c.targetExists);
            if (c.targetExists)
                EXPECT_EQ(ReadFileBytes(target), "old");
        }
        // Whatever the outcome, the temporary file named by ReplacementTempPath must not remain.
        EXPECT_FALSE(FileExists(ReplacementTempPath(target)));
    }
}

// Simulates a replacement killed while writing its temporary file: a truncated temp beside a whole
// target.
TEST(ReplaceFileWhole, LeftoverOfAKilledReplacementIsRemoved) {
    const std::wstring target = MakeScratchFolder(L"leftover") + L"\\OrvaliaLauncher.exe";
    ASSERT_TRUE(WriteFileBytes(target, "whole"));
    ASSERT_TRUE(WriteFileBytes(ReplacementTempPath(target), "cut sho"));
    // The cleanup deletes only the temporary file; the target keeps its bytes.
    RemoveReplacementLeftover(target);
    EXPECT_FALSE(FileExists(ReplacementTempPath(target)));
    EXPECT_EQ(ReadFileBytes(target), "whole");
}
