// The archive reader on the real file system under Windows: files, folders,
// attributes and times as written by the system calls, and names that must
// not lead out of the base folder.
#include "zip/zip_extract.h"

#include "framework/handles.h"
#include "support/test_support.h"
#include "tests/native/raw_deflate.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

// Archives are written here rather than read from files: the Windows tests
// see no tools, and each case needs just a few entries.
struct Item {
    // Entry name kept byte for byte, slashes of either kind included, so names meant to escape
    // reach the reader unchanged.
    std::string name;
    std::string data;
    // True stores raw-deflated data with method 8, false stores it as is with method 0; CRC and
    // uncompressed size always come from the plain data.
    bool deflate = true;
    std::uint16_t madeBy = 0x0014;  // MS-DOS
    // External attributes: with an MS-DOS madeBy the low byte holds DOS attribute bits (the tests
    // expect 0x21 to give read-only, 0x22 hidden, 0x10 a folder); with a Unix madeBy the mode sits
    // in the high 16 bits.
    std::uint32_t external = 0x20;
    std::uint16_t date = 0x50A6, time = 0x3905;  // 2020-05-06 07:08:10
    // Extra field bytes, written after the name in both the local header and the directory record.
    std::string extra;
};

// Appends the low `bytes` bytes of v in little-endian order, as ZIP requires: Put(s, 0x1234, 2)
// appends 0x34 then 0x12, and higher bits are dropped.
void Put(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Local headers and data gather in body, directory records in directory, and the end record
// follows both; because the directory starts right after the last entry, its offset is
// body.size().
std::string MakeZip(const std::vector<Item>& items) {
    std::string body, directory;
    for (const Item& it : items) {
        const std::string payload = it.deflate ? RawDeflate(it.data) : it.data;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(it.data.data()), static_cast<uInt>(it.data.size())));
        // Where this entry's local header starts, recorded in its directory record so a reader can
        // find the data.
        const auto offset = static_cast<std::uint32_t>(body.size());
        // Fields shared by local header and directory record, in the same order: flags 0, method,
        // time, date, CRC, compressed size, uncompressed size, name length, extra length.
        const auto fields = [&](std::string& s) {
            Put(s, 0, 2), Put(s, it.deflate ? 8 : 0, 2), Put(s, it.time, 2), Put(s, it.date, 2);
            Put(s, crc, 4), Put(s, static_cast<std::uint32_t>(payload.size()), 4);
            Put(s, static_cast<std::uint32_t>(it.data.size()), 4);
            Put(s, static_cast<std::uint32_t>(it.name.size()), 2);
            Put(s, static_cast<std::uint32_t>(it.extra.size()), 2);
        };
        // Local header signature, then version needed 20.
        Put(body, 0x04034B50, 4), Put(body, 20, 2);
        fields(body);
        body += it.name + it.extra + payload;
        // Directory record: signature, made-by (host and version), version needed.
        Put(directory, 0x02014B50, 4), Put(directory, it.madeBy, 2), Put(directory, 20, 2);
        fields(directory);
        // Comment length, disk number start and internal attributes, all zero.
        Put(directory, 0, 2), Put(directory, 0, 2), Put(directory, 0, 2);
        Put(directory, it.external, 4), Put(directory, offset, 4);
        directory += it.name + it.extra;
    }
    std::string zip = body + directory;
    // End record: signature, two disk numbers, entry counts for this disk and in total, directory
    // size and offset, comment length; Put would cut anything past 16 or 32 bits, and these cases
    // stay small.
    Put(zip, 0x06054B50, 4), Put(zip, 0, 2), Put(zip, 0, 2);
    Put(zip, static_cast<std::uint32_t>(items.size()), 2), Put(zip, static_cast<std::uint32_t>(items.size()), 2);
    Put(zip, static_cast<std::uint32_t>(directory.size()), 4), Put(zip, static_cast<std::uint32_t>(body.size()), 4);
    Put(zip, 0, 2);
    return zip;
}

// Extended-timestamp extra field: ID 0x5455, data length 9 (one flags byte and two 4-byte times);
// flags 3 marks both modification and access times as present, each in signed Unix seconds.
std::string Ut(std::uint8_t flags, std::int32_t write, std::int32_t access) {
    std::string s;
    Put(s, 0x5455, 2), Put(s, 9, 2);
    s += static_cast<char>(flags);
    Put(s, static_cast<std::uint32_t>(write), 4), Put(s, static_cast<std::uint32_t>(access), 4);
    return s;
}

// Joins the halves of a FILETIME into one count of 100 ns units since 1601, so times compare
// exactly.
std::uint64_t Ticks(const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Puts Unix seconds on that scale: 11644473600 s lie between 1601 and 1970 and a second is
// 10,000,000 ticks, so 0 gives 116444736000000000.
std::uint64_t UnixTicks(std::int64_t seconds) { return (seconds + 11644473600LL) * 10000000ULL; }

// Opens for attribute reading only, with backup semantics so folders open too, and reads the times
// without touching content; false if the open or the read fails.
bool ReadTimes(const std::wstring& path, FILETIME& access, FILETIME& write) {
    fw::UniqueFile f(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return f && ::GetFileTime(f.get(), nullptr, &access, &write);
}

// Extracts every entry under its own name, as the installation does.
void ExtractAll(ZipArchive* zip) {
    ZipEntry count;
    // Index -1 asks for the entry count, which comes back in the index field.
    ASSERT_EQ(ZipGetEntry(zip, -1, &count), ZIPRES_OK);
    for (int i = 0; i < count.index; ++i) {
        ZipEntry e;
        // Unreadable entries are skipped and extraction results ignored, so a refused name only
        // leaves nothing on disk; the tests check the folders instead.
        if (ZipGetEntry(zip, i, &e) == ZIPRES_OK)
            ZipExtractEntry(zip, i, e.name);
    }
}

// Names directly inside folder, without . and ..; an empty set when the folder is missing or
// cannot be listed.
std::set<std::wstring> Listing(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW data;
    fw::UniqueFind find(::FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find)
        return names;
    do {
        const std::wstring n = data.cFileName;
        if (n != L"." && n != L"..")
            names.insert(n);
    } while (::FindNextFileW(find.get(), &data));
    return names;
}

// Write and access times 100 seconds apart, so swapping the two is caught.
constexpr std::int32_t kWrite = 1600000000, kAccess = 1600000100;

TEST(ZipExtract, FilesFoldersAttributesAndTimes) {
    // A long run of one byte shrinks under deflate, so the stored and deflated payloads differ.
    const std::string text(5000, 'o');
    Item stored{"stored.txt", text, false};
    stored.external = 0x21;
    Item deflated{"deflated.txt", text};
    deflated.extra = Ut(3, kWrite, kAccess);
    // Folder entry: trailing slash, no data.
    Item folder{"dir1/", "", false};
    folder.external = 0x10;
    // Its folder dir1/dir2 has no entry of its own, so extraction must create it.
    Item nested{"dir1/dir2/file.txt", "nested\r\n"};
    nested.external = 0x22;
    Item unixReadOnly{"unix/ro.txt", "ro"};
    // Made-by host byte 3 (Unix); mode 0100444, a regular file no one may write, sits in the high
    // 16 bits and must still give read-only.
    unixReadOnly.madeBy = 0x0314;
    unixReadOnly.external = 0100444u << 16;
    Item empty{"empty.txt", ""};
    const std::string bytes = MakeZip({stored, deflated, folder, nested, unixReadOnly, empty});

    const std::wstring scratch = MakeScratchFolder(L"zip");
    const std::wstring base = scratch + L"\\base";  // made by the extraction
    // Starts non-zero so the check below proves ZipOpenMemory writes the status.
    ZipResult status = 1;
    ZipArchivePtr zip(ZipOpenMemory(bytes.data(), bytes.size(), &status));
    ASSERT_TRUE(zip);
    ASSERT_EQ(status, ZIPRES_OK);
    ZipSetBaseDir(zip.get(), base);
    ExtractAll(zip.get());

    // Times first: reading a file may move its access time.
    FILETIME access{}, write{};
    ASSERT_TRUE(ReadTimes(base + L"\\deflated.txt", access, write));
    EXPECT_EQ(Ticks(write), UnixTicks(kWrite));
    EXPECT_EQ(Ticks(access), UnixTicks(kAccess));
    // No extended times: the DOS time, read as this machine's local time.
    SYSTEMTIME dos{2020, 5, 0, 6, 7, 8, 10, 0};
    FILETIME local{}, utc{};
    ASSERT_TRUE(::SystemTimeToFileTime(&dos, &local));
    ASSERT_TRUE(::LocalFileTimeToFileTime(&local, &utc));
    ASSERT_TRUE(ReadTimes(base + L"\\stored.txt", access, write));
    EXPECT_EQ(Ticks(write), Ticks(utc));
    // Without an extended field, the access time is the DOS time too.
    EXPECT_EQ(Ticks(access), Ticks(utc));

    EXPECT_EQ(ReadFileBytes(base + L"\\stored.txt"), text);
    EXPECT_EQ(ReadFileBytes(base + L"\\deflated.txt"), text);
    EXPECT_EQ(ReadFileBytes(base + L"\\dir1\\dir2\\file.txt"), "nested\r\n");
    EXPECT_EQ(ReadFileBytes(base + L"\\unix\\ro.txt"), "ro");
    EXPECT_TRUE(FileExists(base + L"\\empty.txt"));
    EXPECT_EQ(ReadFileBytes(base + L"\\empty.txt"), "");
    EXPECT_TRUE(FolderExists(base + L"\\dir1\\dir2"));

    const DWORD readOnly = ::GetFileAttributesW((base + L"\\stored.txt").c_str());
    // The 0x01 bit in 0x21 gives read-only; deflated.txt, left at 0x20, must stay writable.
    EXPECT_TRUE(readOnly & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(::GetFileAttributesW((base + L"\\deflated.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(::GetFileAttributesW((base + L"\\unix\\ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(::GetFileAttributesW((base + L"\\dir1\\dir2\\file.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(ZipExtract, NothingLandsOutsideTheBase) {
    // Each name tries another way out: parent parts with either slash, a drive path, a climb past
    // the top after a folder, device names, a stream colon and a leading slash.
    const std::string bytes = MakeZip({
        {"../../up.txt", "1"},
        {"..\\..\\evil.txt", "2"},
        {"c:\\windows\\x.dll", "3"},
        {"a/../../b.txt", "4"},
        {"CON", "5"},
        {"sub/aux.txt", "6"},
        {"ok/x:y.txt", "7"},
        {"/rooted.txt", "8"},
    });
    const std::wstring scratch = MakeScratchFolder(L"zip");
    // Two levels below scratch, so a name climbing two folders would land in scratch and show in
    // its listing.
    const std::wstring base = scratch + L"\\in\\base";
    ASSERT_TRUE(MakeFolders(base));
    ZipArchivePtr zip(ZipOpenMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(zip);
    ZipSetBaseDir(zip.get(), base);
    ExtractAll(zip.get());
    // Target names passed in directly are checked as well: a climb out or a device name fails to
    // open.
    EXPECT_EQ(ZipExtractEntry(zip.get(), 0, L"..\\escape.txt"), ZIPRES_OPEN_FAILED);
    EXPECT_EQ(ZipExtractEntry(zip.get(), 0, L"x\\..\\..\\escape.txt"), ZIPRES_OPEN_FAILED);
    EXPECT_EQ(ZipExtractEntry(zip.get(), 0, L"NUL.txt"), ZIPRES_OPEN_FAILED);

    EXPECT_EQ(Listing(scratch), std::set<std::wstring>{L"in"});
    EXPECT_EQ(Listing(scratch + L"\\in"), std::set<std::wstring>{L"base"});
    // Parent parts, the drive and the leading slash are dropped and the rest kept under base; the
    // climbing, device and stream names create nothing, not even their folders sub and ok.
    EXPECT_EQ(Listing(base), (std::set<std::wstring>{L"up.txt", L"evil.txt", L"windows", L"rooted.txt"}));
    EXPECT_EQ(ReadFileBytes(base + L"\\windows\\x.dll"), "3");
    EXPECT_EQ(ReadFileBytes(base + L"\\evil.txt"), "2");
}

TEST(ZipExtract, LongPathsAreRefusedNotCut) {
    const std::wstring scratch = MakeScratchFolder(L"zip");
    // MAX_PATH counts the terminating null, and a backslash joins folder and name: a 40-unit
    // scratch path leaves 260 - 1 - 41 = 218, a full path of 259 units.
    const std::size_t room = MAX_PATH - 1 - (scratch.size() + 1);  // units left for the name
    const std::string fits(room, 'n');
    const std::string longer(room + 1, 'n');
    const std::string bytes = MakeZip({{fits, "fits"}, {longer, "long"}});
    ZipArchivePtr zip(ZipOpenMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(zip);
    ZipSetBaseDir(zip.get(), scratch);
    ZipEntry e;
    ASSERT_EQ(ZipGetEntry(zip.get(), 1, &e), ZIPRES_OK);
    // One unit too long: refused outright rather than shortened, and nothing is created.
    EXPECT_EQ(ZipExtractEntry(zip.get(), 1, e.name), ZIPRES_OPEN_FAILED);
    EXPECT_TRUE(Listing(scratch).empty());
    ASSERT_EQ(ZipGetEntry(zip.get(), 0, &e), ZIPRES_OK);
    EXPECT_EQ(ZipExtractEntry(zip.get(), 0, e.name), ZIPRES_OK);
    EXPECT_EQ(ReadFileBytes(scratch + L"\\" + e.name), "fits");
}

// (Wine runs as root here, so a read-only file does not stop CREATE_ALWAYS as
// it does on Windows; the native tests' file system covers that case.)
TEST(ZipExtract, OverwritesAndDefaultsToTheCurrentFolder) {
    const std::string bytes = MakeZip({{"settings.ini", "short"}});
    const std::wstring scratch = MakeScratchFolder(L"zip");
    // Ten thousand bytes, so a leftover tail would show if the old file were not truncated.
    ASSERT_TRUE(WriteFileBytes(scratch + L"\\settings.ini", std::string(10000, 'x')));
    // No base folder is set below, so the name resolves against this current folder.
    ASSERT_TRUE(::SetCurrentDirectoryW(scratch.c_str()));
    ZipArchivePtr zip(ZipOpenMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(zip);
    EXPECT_EQ(ZipExtractEntry(zip.get(), 0, L"settings.ini"), ZIPRES_OK);
    EXPECT_EQ(ReadFileBytes(scratch + L"\\settings.ini"), "short");
}

}  // namespace
