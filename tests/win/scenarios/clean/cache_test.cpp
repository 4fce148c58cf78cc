// Browser cache clearing: the URL cache's entries, the cache folder's files,
// the debugger lines and the worker's report to the frame. This program runs
// in a Chinese Wine session, where the debugger output keeps its text.
#include "app/window_messages.h"
#include "frame/cache_clean.h"
#include "framework/handles.h"
#include "gamewnd/harness.h"
#include "support/recording_window.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <wininet.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <set>

using namespace testing_support;
using gamewnd_test::DebugOutputListener;

namespace {

// This code page is passed to DebugOutputListener, whose captured lines are compared as wide
// strings with the Chinese expected text below.
constexpr UINT kChineseCodePage = 936;

std::wstring CacheFolder() {
    wchar_t path[MAX_PATH] = {};
    ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_INTERNET_CACHE, TRUE);
    return path;
}

// An entry of the URL cache as a browser leaves it: a local file committed
// under its address with the given entry type.
bool CommitEntry(const std::wstring& url, DWORD type) {
    wchar_t file[MAX_PATH] = {};
    // This reserves a local file name for the address with an htm extension, where an expected
    // size of 0 means unknown. The file is written before the commit, which registers a file that
    // already exists.
    if (!::CreateUrlCacheEntryW(url.c_str(), 0, L"htm", file, 0))
        return false;
    if (!WriteFileBytes(file, "<html>cached</html>"))
        return false;
    // The zero FILETIMEs leave the expiry and last-modified times unset.
    FILETIME none{};
    return ::CommitUrlCacheEntryW(url.c_str(), file, none, none, type, nullptr, 0, nullptr, nullptr);
}

bool InUrlCache(const std::wstring& url) {
    DWORD size = 0;
    ::GetUrlCacheEntryInfoW(url.c_str(), nullptr, &size);
    // With no buffer the call cannot succeed. ERROR_INSUFFICIENT_BUFFER means the entry exists and
    // needs room, while a missing entry gives a different error, so the error code alone answers
    // the question.
    return ::GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

// Every file and folder below a folder, as paths relative to it.
void ListTree(const std::wstring& root, const std::wstring& relative, std::set<std::wstring>& out) {
    WIN32_FIND_DATAW entry;
    // At the top level the folder is the root itself, so the paths carry no leading backslash. For
    // example, root C:\c lists a, then a\b.
    const std::wstring folder = relative.empty() ? root : root + L"\\" + relative;
    fw::UniqueFind find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!find)
        return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        out.insert(path);
        // Recursion stops at reparse points, so a link inside the tree is listed but never
        // followed out of it.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            ListTree(root, path, out);
    } while (::FindNextFileW(find.get(), &entry));
}

std::set<std::wstring> Tree(const std::wstring& root) {
    std::set<std::wstring> out;
    ListTree(root, L"", out);
    return out;
}

std::wstring Wide(const char* utf8) {
    wchar_t buffer[1024] = {};
    ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, buffer, 1024);
    return buffer;
}

std::string Lines(const std::vector<std::wstring>& lines) {
    std::string text;
    // Each line keeps its own line ending, so the lines are joined with no separator.
    for (const auto& line : lines)
        text += Narrow(line);
    return text;
}

// A directory junction at link pointing to target, through the reparse
// point control code as the system's own tools make one.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
    // The junction starts as an empty folder, and the reparse data is then set on it. MakeLink
    // removes the folder again if setting the data fails.
    if (!::CreateDirectoryW(link.c_str(), nullptr))
        return false;
    // Backup semantics are needed to open a folder at all. The open-reparse-point flag opens the
    // folder itself rather than whatever it points to.
    fw::UniqueFile handle(::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle)
        return false;
    const std::wstring substitute = L"\\??\\" + target;
    const USHORT substituteBytes = static_cast<USHORT>(substitute.size() * sizeof(wchar_t));
    const USHORT printBytes = static_cast<USHORT>(target.size() * sizeof(wchar_t));
    // REPARSE_DATA_BUFFER's mount-point form, laid out by hand (its header is
    // not in every SDK).
    std::vector<BYTE> buffer(8 + 8 + substituteBytes + 2 + printBytes + 2);
    auto put16 = [&](size_t at, USHORT value) { std::memcpy(&buffer[at], &value, 2); };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(&buffer[0], &tag, 4);
    // The length stored here counts everything after the 8-byte header. For a 6-character target,
    // the substitute takes 20 bytes and the print name 12. The buffer is then 8+8+20+2+12+2 = 52
    // bytes, and this field holds 44.
    put16(4, static_cast<USHORT>(buffer.size() - 8));
    put16(8, 0);
    put16(10, substituteBytes);
    // The print name's offset skips past the substitute name and its 2-byte terminator.
    put16(12, static_cast<USHORT>(substituteBytes + 2));
    put16(14, printBytes);
    std::memcpy(&buffer[16], substitute.data(), substituteBytes);
    // The vector starts zeroed, so both terminators are already in place without an explicit
    // write.
    std::memcpy(&buffer[16 + substituteBytes + 2], target.data(), printBytes);
    DWORD returned = 0;
    return ::DeviceIoControl(handle.get(), FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                             nullptr, 0, &returned, nullptr);
}

// A symbolic link of the host's file system (Wine runs Unix programs
// started from a Windows one), for a link Wine itself cannot make.
bool MakeHostSymlink(const std::wstring& link, const std::wstring& target) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    // Only Wine's kernel32 exports this name. Elsewhere the lookup gives null, MakeLink returns
    // false, and the row is skipped.
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return false;
    char* linkUnix = unixName(link.c_str());
    char* targetUnix = unixName(target.c_str());
    bool made = false;
    if (linkUnix && targetUnix) {
        // Both paths are quoted, with the target first, which is the argument order ln takes.
        std::wstring line = L"ln -s \"" + Wide(targetUnix) + L"\" \"" + Wide(linkUnix) + L"\"";
        // A Unix program needs real standard handles; the test's own may be none.
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        // The handle is inheritable so that the child receives NUL as its standard input, output
        // and error.
        fw::UniqueFile nul(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherit, OPEN_EXISTING, 0, nullptr));
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.get();
        fw::UniqueProcessInformation info;
        // Wine hands back no process handle for a Unix program: wait for its work.
        if (::CreateProcessW(L"Z:\\bin\\ln", &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                             info.put()))
            made = PumpUntil([&] { return ::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000);
    }
    ::HeapFree(::GetProcessHeap(), 0, linkUnix);
    ::HeapFree(::GetProcessHeap(), 0, targetUnix);
    return made;
}

// A window of this thread standing in for the frame: records the commands
// the worker sends it.
class CommandSink : public testing_support::RecordingWindow {
public:
    // Only WM_COMMAND is recorded. The popup has no WS_VISIBLE style, so it exists on this thread
    // without being shown.
    CommandSink()
        : RecordingWindow([](UINT message, WPARAM, LPARAM) { return message == WM_COMMAND; }, WS_POPUP,
                          RECT{0, 0, 10, 10}) {}
    std::vector<Received> Commands() const { return Messages(WM_COMMAND); }
};

class CacheClean : public ::testing::Test {
protected:
    // Only this process's lines are returned, so output from other programs in the session stays
    // out of the counts and comparisons.
    std::vector<std::wstring> MyLines() const { return m_debug.From(::GetCurrentProcessId()); }
    // Each test gets its own listener, and every test that reads lines first asserts that it is
    // listening.
    DebugOutputListener m_debug{kChineseCodePage};
};

TEST_F(CacheClean, UrlCacheLosesItsEntriesButNotItsCookies) {
    ASSERT_TRUE(m_debug.Listening());
    const std::wstring ordinary[] = {
        L"http://127.0.0.1:1/game/main.swf",
        L"http://127.0.0.1:1/game/index.html?server=3",
        L"http://127.0.0.1:1/img/\u767b\u5f55.png",
    };
    for (const auto& url : ordinary)
        ASSERT_TRUE(CommitEntry(url, NORMAL_CACHE_ENTRY)) << Narrow(url);
    // A cookie-type entry under an ordinary address: only its type keeps it.
    const std::wstring cookie = L"http://127.0.0.1:1/session";
    ASSERT_TRUE(CommitEntry(cookie, COOKIE_CACHE_ENTRY));

    EXPECT_TRUE(ClearUrlCache());

    for (const auto& url : ordinary)
        EXPECT_FALSE(InUrlCache(url)) << Narrow(url);
    EXPECT_TRUE(InUrlCache(cookie));

    const auto lines = MyLines();
    // Exactly two lines are expected, one per cache query. No folder lines appear here because the
    // assertions are on this process's lines only after ClearUrlCache.
    ASSERT_EQ(lines.size(), 2u) << Lines(lines);
    // Both queries found an entry; the sizes are what the system reported.
    const struct {
        std::wstring head;
    } expected[] = {{L"*******\u7b2c\u4e00\u6b21\u67e5\u627e\u7f13\u5b58:\u7f13\u5b58\u5927\u5c0f\u4e3a:"},
                    {L"*******\u7b2c\u4e8c\u6b21\u67e5\u627e\u7f13\u5b58:\u7f13\u5b58\u5927\u5c0f\u4e3a:"}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::wstring& line = lines[i];
        // Each line is a fixed head, a decimal size and a fixed tail. The number is cut out by the
        // two lengths: with head length h, tail length t and line length n, it is substr(h, n - t
        // - h).
        ASSERT_EQ(line.compare(0, expected[i].head.size(), expected[i].head), 0) << Narrow(line);
        const std::wstring tail = L"\u3002************\r\n";
        ASSERT_GT(line.size(), expected[i].head.size() + tail.size());
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
        const std::wstring number = line.substr(expected[i].head.size(), line.size() - tail.size() - expected[i].head.size());
        EXPECT_TRUE(std::all_of(number.begin(), number.end(), iswdigit)) << Narrow(number);
        // The size a found entry reports covers the INTERNET_CACHE_ENTRY_INFOW header plus its
        // strings, so it must exceed the bare struct size.
        EXPECT_GT(std::stoi(number), static_cast<int>(sizeof(INTERNET_CACHE_ENTRY_INFOW)));
    }
}

TEST_F(CacheClean, EmptyCacheSaysSoTwiceThenPurgesAndReports) {
    ASSERT_TRUE(m_debug.Listening());
    const std::wstring folder = CacheFolder();
    ASSERT_FALSE(folder.empty());
    // This file is written straight into the cache folder with no URL cache entry. Both queries
    // therefore report nothing found, while the folder purge still has a file to delete.
    ASSERT_TRUE(WriteFileBytes(folder + L"\\page.htm", "x"));
    CommandSink frame;

    // The frame's window handle is the thread parameter and the target of the worker's report.
    fw::UniqueKernelHandle worker(::CreateThread(nullptr, 0, &CacheCleanThread, frame.get(), 0, nullptr));
    ASSERT_TRUE(worker);
    // The worker waits in SendMessage until this thread has handled it.
    ASSERT_TRUE(PumpUntil([&] { return ::WaitForSingleObject(worker.get(), 0) == WAIT_OBJECT_0; }, 20000));
    DWORD exitCode = 1;
    ::GetExitCodeThread(worker.get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);

    const auto commands = frame.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, ID_CACHE_CLEARED);
    EXPECT_EQ(commands[0].lParam, 0);
    EXPECT_TRUE(commands[0].fromAnotherThread) << "sent by the worker, not posted";

    const auto lines = MyLines();
    ASSERT_GE(lines.size(), 4u) << Lines(lines);
    // Only the first four lines are fixed. The later ones depend on what else the cache folder
    // holds.
    const std::vector<std::wstring> head(lines.begin(), lines.begin() + 4);
    EXPECT_EQ(head, (std::vector<std::wstring>{
                        L"*******\u7b2c\u4e00\u6b21\u67e5\u627e\u7f13\u5b58:\u672a\u627e\u5230\u7f13\u5b58\u3002************\r\n",
                        L"*******\u7b2c\u4e8c\u6b21\u67e5\u627e\u7f13\u5b58:\u672a\u627e\u5230\u7f13\u5b58\u3002************\r\n",
                        L"\u4e34\u65f6\u6587\u4ef6\u5939\u8def\u5f84\u4e3a:" + folder + L"\r\n",
                        L"\u5f00\u59cb\u6e05\u7406" + folder + L"\u6587\u4ef6\u5939\r\n",
                    }))
        << Lines(lines);
    const std::wstring deleted = L"\u5f00\u59cb\u6e05\u7406page.htm\u6587\u4ef6\u5939\r\n";
    // A deleted file is named by its bare name, in the same start and end wording that folders
    // use.
    EXPECT_NE(std::find(lines.begin(), lines.end(), deleted), lines.end()) << Lines(lines);
    EXPECT_FALSE(FileExists(folder + L"\\page.htm"));
}

TEST_F(CacheClean, TwoWorkersStartedTogetherEachReport) {
    CommandSink frame;
    fw::UniqueKernelHandle first(::CreateThread(nullptr, 0, &CacheCleanThread, frame.get(), 0, nullptr));
    fw::UniqueKernelHandle second(::CreateThread(nullptr, 0, &CacheCleanThread, frame.get(), 0, nullptr));
    ASSERT_TRUE(first && second);
    HANDLE both[] = {first.get(), second.get()};
    // With wait-all TRUE and a timeout of 0, the wait returns WAIT_OBJECT_0 only once both threads
    // have ended. The pumping in between serves both workers' sends.
    EXPECT_TRUE(PumpUntil([&] { return ::WaitForMultipleObjects(2, both, TRUE, 0) == WAIT_OBJECT_0; }, 30000));
    // Two reports are expected, one per worker, whether or not their passes overlapped.
    ASSERT_EQ(frame.Commands().size(), 2u);
    for (const auto& command : frame.Commands())
        EXPECT_EQ(command.wParam, ID_CACHE_CLEARED);
}

class CacheFolderPurge : public CacheClean {
protected:
    void SetUp() override {
        m_cache = CacheFolder();
        ASSERT_FALSE(m_cache.empty());
        m_outside = MakeScratchFolder(L"outside");
        ASSERT_TRUE(WriteFileBytes(m_outside + L"\\keep.txt", "not the cache's"));
        // The tree below holds desktop.ini files in several spellings and depths, a
        // desktop.ini.bak decoy, a non-ASCII name, a read-only file and an empty folder.
        ASSERT_TRUE(MakeFolders(m_cache + L"\\Content.IE5\\AB12CD34\\deep"));
        ASSERT_TRUE(MakeFolders(m_cache + L"\\Low\\empty"));
        const std::pair<const wchar_t*, const char*> files[] = {
            {L"index.dat", "idx"},
            {L"desktop.ini", "[.ShellClassInfo]"},
            {L"Content.IE5\\Desktop.INI", "[.ShellClassInfo]"},
            {L"Content.IE5\\AB12CD34\\main[1].swf", "swf"},
            {L"Content.IE5\\AB12CD34\\deep\\DESKTOP.ini", "x"},
            {L"Content.IE5\\AB12CD34\\deep\\desktop.ini.bak", "not desktop.ini"},
            {L"Content.IE5\\AB12CD34\\deep\\\u56fe\u7247.png", "png"},
            {L"Low\\readonly.htm", "ro"},
        };
        for (const auto& f : files)
            ASSERT_TRUE(WriteFileBytes(m_cache + L"\\" + f.first, f.second)) << Narrow(f.first);
        // The purge must remove this read-only file too, because the tests expect Low to
        // disappear.
        ASSERT_TRUE(::SetFileAttributesW((m_cache + L"\\Low\\readonly.htm").c_str(), FILE_ATTRIBUTE_READONLY));
    }

    std::wstring m_cache, m_outside;
};

TEST_F(CacheFolderPurge, OnlyDesktopIniFilesStay) {
    // The expected tree keeps the root folder, every file named desktop.ini in any letter case,
    // and the folders that still contain one. Low and Low\empty go completely.
    ASSERT_TRUE(PurgeFolder(m_cache));
    EXPECT_TRUE(FolderExists(m_cache));
    EXPECT_EQ(Tree(m_cache), (std::set<std::wstring>{L"desktop.ini", L"Content.IE5", L"Content.IE5\\Desktop.INI",
                                                     L"Content.IE5\\AB12CD34", L"Content.IE5\\AB12CD34\\deep",
                                                     L"Content.IE5\\AB12CD34\\deep\\DESKTOP.ini"}));
    // Every folder visited is named, and every file deleted, by its name alone.
    const auto lines = MyLines();
    // A multiset is used so that a folder or file logged twice shows up as a mismatch.
    const std::multiset<std::wstring> got(lines.begin(), lines.end());
    const std::wstring start = L"\u5f00\u59cb\u6e05\u7406", end = L"\u6587\u4ef6\u5939\r\n";
    std::multiset<std::wstring> expected;
    // Folders are logged by full path and files by bare name, so the two parts are built
    // separately. Low\empty is logged even though it holds nothing.
    for (const wchar_t* folder : {L"", L"\\Content.IE5", L"\\Content.IE5\\AB12CD34", L"\\Content.IE5\\AB12CD34\\deep",
                                  L"\\Low", L"\\Low\\empty"})
        expected.insert(start + m_cache + folder + end);
    for (const wchar_t* file : {L"index.dat", L"main[1].swf", L"desktop.ini.bak", L"\u56fe\u7247.png", L"readonly.htm"})
        expected.insert(start + file + end);
    EXPECT_EQ(got, expected) << Lines(lines);
}

// The links a cache folder may hold, each pointing outside it.
enum class LinkKind { HostSymlink, Junction, SymbolicLink };

// toFolder chooses the link's target: the outside folder itself, or keep.txt inside it.
struct LinkRow {
    const char* name;
    LinkKind kind;
    bool toFolder;
};

const LinkRow kLinkRows[] = {
    {"HostLinkToFile", LinkKind::HostSymlink, false},
    {"HostLinkToFolder", LinkKind::HostSymlink, true},
    {"JunctionToFolder", LinkKind::Junction, true},
    {"SymbolicLinkToFile", LinkKind::SymbolicLink, false},
    {"SymbolicLinkToFolder", LinkKind::SymbolicLink, true},
};

// Rows named in test output by their name, not their bytes.
void PrintTo(const LinkRow& row, std::ostream* out) { *out << row.name; }

// A link made by CreateSymbolicLinkW, unprivileged where the system allows
// it. Wine 8 reports success and makes nothing, hence the look afterwards.
bool MakeSymbolicLink(const std::wstring& link, const std::wstring& target, bool toFolder) {
    constexpr DWORD kAllowUnprivileged = 0x2;
    const DWORD kind = toFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    // The unprivileged flag is tried first. A system that rejects it gets a second call without
    // the flag.
    const bool made = ::CreateSymbolicLinkW(link.c_str(), target.c_str(), kind | kAllowUnprivileged) ||
                      ::CreateSymbolicLinkW(link.c_str(), target.c_str(), kind);
    return made && ::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeLink(const LinkRow& row, const std::wstring& link, const std::wstring& target) {
    switch (row.kind) {
    case LinkKind::HostSymlink:
        return MakeHostSymlink(link, target);
    case LinkKind::Junction:
        // A failed junction leaves behind the empty folder MakeJunction created. Removing it keeps
        // a stray folder out of the cache before the row is skipped.
        if (MakeJunction(link, target))
            return true;
        ::RemoveDirectoryW(link.c_str());
        return false;
    case LinkKind::SymbolicLink:
        return MakeSymbolicLink(link, target, row.toFolder);
    }
    // This is reached only for a value outside the enum.
    return false;
}

// The attributes of an entry as its folder lists it, the link itself not followed.
DWORD ListedAttributes(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    fw::UniqueFind find(::FindFirstFileW(path.c_str(), &entry));
    // When no entry matches, this gives INVALID_FILE_ATTRIBUTES, the same sentinel
    // GetFileAttributesW uses.
    return find ? entry.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

class CacheLinks : public CacheFolderPurge, public ::testing::WithParamInterface<LinkRow> {
protected:
    void SetUp() override {
        CacheFolderPurge::SetUp();
        // Beside main[1].swf, an ordinary file that has to go.
        m_link = m_cache + L"\\Content.IE5\\AB12CD34\\linked";
        ASSERT_TRUE(MakeFolders(m_outside + L"\\inner"));
        // The nine bytes include a NUL and 0xFF, kept by the explicit length, so the byte-exact
        // comparison later catches any rewrite.
        ASSERT_TRUE(WriteFileBytes(m_outside + L"\\inner\\more.bin", std::string("\0\x01\xff bytes", 9)));
        // A snapshot of the outside files taken before the purge, for comparison afterwards.
        m_outsideBytes = {{L"keep.txt", ReadFileBytes(m_outside + L"\\keep.txt")},
                          {L"inner\\more.bin", ReadFileBytes(m_outside + L"\\inner\\more.bin")}};
        // The file is made read-only, so a purge that followed the link and cleared attributes
        // would show in the check after it.
        ASSERT_TRUE(::SetFileAttributesW((m_outside + L"\\keep.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    }

    // Read through the link: the outside file itself, or keep.txt in the outside folder.
    std::wstring ThroughLink() const { return GetParam().toFolder ? m_link + L"\\keep.txt" : m_link; }

    std::wstring m_link;
    std::vector<std::pair<std::wstring, std::string>> m_outsideBytes;
};

TEST_P(CacheLinks, StayUntouchedWhileTheFilesBesideThemGo) {
    const LinkRow& row = GetParam();
    const std::wstring target = row.toFolder ? m_outside : m_outside + L"\\keep.txt";
    if (!MakeLink(row, m_link, target))
        GTEST_SKIP() << "this system makes no such link (error " << ::GetLastError() << ")";
    ASSERT_EQ(ReadFileBytes(ThroughLink()), "not the cache's") << "the link leads outside";
    // The link's listed attributes, including its reparse bit, are recorded for the check after
    // the purge.
    const DWORD linkAttributes = ListedAttributes(m_link);
    ASSERT_NE(linkAttributes, INVALID_FILE_ATTRIBUTES);

    ASSERT_TRUE(PurgeFolder(m_cache));

    for (const auto& file : m_outsideBytes) {
        SCOPED_TRACE(Narrow(file.first));
        EXPECT_EQ(ReadFileBytes(m_outside + L"\\" + file.first), file.second);
    }
    EXPECT_EQ(::GetFileAttributesW((m_outside + L"\\keep.txt").c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ListedAttributes(m_link), linkAttributes) << "the link itself stays as it was";
    EXPECT_EQ(ReadFileBytes(ThroughLink()), "not the cache's") << "and still leads to the same place";
    // Low is gone because it held only ordinary files and an empty folder.
    for (const wchar_t* gone : {L"Content.IE5\\AB12CD34\\main[1].swf", L"index.dat",
                                L"Content.IE5\\AB12CD34\\deep\\\u56fe\u7247.png", L"Low"}) {
        SCOPED_TRACE(Narrow(gone));
        EXPECT_EQ(::GetFileAttributesW((m_cache + L"\\" + gone).c_str()), INVALID_FILE_ATTRIBUTES);
    }
    // Neither entered nor deleted, so no line names it.
    const auto lines = MyLines();
    for (const auto& line : lines)
        EXPECT_EQ(line.find(L"linked"), std::wstring::npos) << Narrow(line);
}

// Test names come from the row names, as in
// EveryKind/CacheLinks.StayUntouchedWhileTheFilesBesideThemGo/JunctionToFolder.
INSTANTIATE_TEST_SUITE_P(EveryKind, CacheLinks, ::testing::ValuesIn(kLinkRows),
                         [](const ::testing::TestParamInfo<LinkRow>& info) { return std::string(info.param.name); });

TEST_F(CacheFolderPurge, FileInUseIsNamedWithItsErrorAndTheRestGoes) {
    const std::wstring busy = m_cache + L"\\Content.IE5\\AB12CD34\\busy.dat";
    ASSERT_TRUE(WriteFileBytes(busy, "open"));
    // The file is shared for reading only, so any delete through another handle fails with
    // ERROR_SHARING_VIOLATION while this handle lives.
    fw::UniqueFile held(::CreateFileW(busy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);

    // PurgeFolder is expected to return true even though one file cannot be deleted.
    ASSERT_TRUE(PurgeFolder(m_cache));

    EXPECT_TRUE(FileExists(busy));
    EXPECT_FALSE(FileExists(m_cache + L"\\Content.IE5\\AB12CD34\\main[1].swf"));
    // Low is removed even though AB12CD34 keeps the busy file, so one failure does not stop the
    // other branches.
    EXPECT_FALSE(FolderExists(m_cache + L"\\Low"));
    const auto lines = MyLines();
    const std::wstring failed = L"***********\u5220\u9664\u6587\u4ef6:busy.dat\u5931\u8d25\uff0c\u9519\u8bef\u4ee3\u7801:" +
                                std::to_wstring(ERROR_SHARING_VIOLATION) + L"******************\r\n";
    // Exactly one such line means the failure is logged once, with no retry logged.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), failed), 1) << Lines(lines);
}

TEST(CacheCleanPaths, MissingFolderCannotBeListedAndEmptyPathListsNothing) {
    const std::wstring scratch = MakeScratchFolder(L"purge");
    // A folder that does not exist cannot be listed, so the purge returns false.
    EXPECT_FALSE(PurgeFolder(scratch + L"\\missing"));
    // An empty path must not become "\*.*", the root of the current drive.
    ASSERT_TRUE(::SetCurrentDirectoryW(scratch.c_str()));
    const std::wstring atRoot = scratch.substr(0, 3) + L"orv-root-probe.txt";
    ASSERT_TRUE(WriteFileBytes(atRoot, "x"));
    EXPECT_FALSE(PurgeFolder(L""));
    EXPECT_TRUE(FileExists(atRoot));
}

}  // namespace
