// Extraction of archives made by Python's zipfile, Info-ZIP zip and bsdtar:
// names, data, attributes and times as the archive says, and the paths the
// extraction may and may not write to.
#include "tests/native/zip_test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>

namespace {

using namespace ziptest;

// One line of manifest.tsv, expected for one entry of one fixture archive.
struct Row {
    std::string archive;
    int index = 0;
    std::string status;
    std::string name;  // UTF-8, empty when refused
    std::uint32_t attributes = 0;
    // Tick counts compared through ZipTicks; all three stay 0 when the manifest gives "-".
    std::uint64_t write = 0, access = 0, creation = 0;
    std::string content;  // fixture path, "-" for none
};

// Turns each pair of hex digits into one byte, so "414a" gives "AJ". An odd last digit is dropped,
// and a pair that is not hex makes stoi throw.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Reads the whole manifest on every call and keeps, in file order, the rows of the named archive.
std::vector<Row> Manifest(const std::string& archive) {
    std::vector<Row> rows;
    std::istringstream in(ReadFile(FixturesDir() + "/manifest.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');)
            f.push_back(x);
        // Lines with a field count other than nine are skipped, as are rows for other archives.
        if (f.size() != 9 || f[0] != archive)
            continue;
        Row r;
        r.archive = f[0];
        r.index = std::stoi(f[1]);
        r.status = f[2];
        r.name = f[3] == "-" ? "" : FromHex(f[3]);
        r.attributes = static_cast<std::uint32_t>(std::stoul(f[4], nullptr, 16));
        // When the write time is "-", fields six and seven are not parsed at all.
        if (f[5] != "-") {
            r.write = std::stoull(f[5]);
            r.access = std::stoull(f[6]);
            r.creation = std::stoull(f[7]);
        }
        r.content = f[8];
        rows.push_back(r);
    }
    return rows;
}

// map::at throws for any status name other than these three, which fails the test instead of
// guessing.
ZipResult StatusCode(const std::string& name) {
    static const std::map<std::string, ZipResult> codes = {
        {"OK", ZIPRES_OK}, {"BAD_ENTRY", ZIPRES_BAD_ENTRY}, {"BAD_PASSWORD", ZIPRES_BAD_PASSWORD}};
    return codes.at(name);
}

// Parameterised by fixture file name, so each archive runs as a separate test.
class ToolArchive : public ::testing::TestWithParam<const char*> {};

TEST_P(ToolArchive, ExtractsAsItsManifestSays) {
    const std::string name = GetParam();
    const std::vector<Row> rows = Manifest(name);
    ASSERT_FALSE(rows.empty()) << "no fixtures for " << name << " in " << FixturesDir();
    const std::string bytes = Fixture(name);

    ZipMemoryArchive archive;
    // Fixed to kUtcOffset so that the expected times in the manifest do not depend on the machine
    // running the test.
    archive.fs.utcOffsetSeconds = kUtcOffset;
    ASSERT_TRUE(archive.Open(bytes));
    EXPECT_EQ(archive.status, ZIPRES_OK);
    ASSERT_EQ(ZipSetBaseDir(archive.zip.get(), kBase), ZIPRES_OK);
    ZipEntry count;
    // Index -1 asks for the entry count, which comes back in index; the manifest must list every
    // entry.
    ASSERT_EQ(ZipGetEntry(archive.zip.get(), -1, &count), ZIPRES_OK);
    ASSERT_EQ(count.index, static_cast<int>(rows.size()));

    for (const Row& r : rows) {
        SCOPED_TRACE(name + " entry " + std::to_string(r.index) + " " + r.name);
        const ZipResult expected = StatusCode(r.status);
        ZipEntry e;
        const ZipResult got = ZipGetEntry(archive.zip.get(), r.index, &e);
        // Taken before the extraction so that a refused entry can be shown to have created
        // nothing.
        const std::size_t before = archive.fs.created.size();
        if (expected == ZIPRES_BAD_ENTRY) {
            EXPECT_EQ(got, ZIPRES_BAD_ENTRY);
            // A refused header leaves the name empty, so extraction is tried under an unrelated
            // target name.
            EXPECT_EQ(e.name[0], L'\0');
            EXPECT_EQ(ZipExtractEntry(archive.zip.get(), r.index, L"refused.txt"), ZIPRES_BAD_ENTRY);
            EXPECT_EQ(archive.fs.created.size(), before);
            continue;
        }
        ASSERT_EQ(got, ZIPRES_OK);
        EXPECT_EQ(e.index, r.index);
        const std::wstring entryName = e.name;
        // ZipExtractEntry takes no password, so an encrypted entry still lists normally but fails
        // to extract with this code.
        if (expected == ZIPRES_BAD_PASSWORD) {
            EXPECT_EQ(ZipExtractEntry(archive.zip.get(), r.index, entryName), ZIPRES_BAD_PASSWORD);
            continue;
        }
        EXPECT_EQ(ToUtf8(entryName), r.name);
        EXPECT_EQ(e.attributes, r.attributes);
        EXPECT_EQ(ZipTicks(e.writeTime), r.write);
        EXPECT_EQ(ZipTicks(e.accessTime), r.access);
        EXPECT_EQ(ZipTicks(e.creationTime), r.creation);
        ASSERT_EQ(ZipExtractEntry(archive.zip.get(), r.index, entryName), ZIPRES_OK);

        // Converted with Key so that the lookup uses the same form as the memory file system's
        // maps.
        const std::wstring target = ZipMemoryPlatform::Key(std::wstring(kBase) + L"\\" + entryName);
        // A folder entry must exist only as a folder, never as a file.
        if (r.attributes & kZipAttrDirectory) {
            EXPECT_EQ(archive.fs.folders.count(target), 1u);
            EXPECT_EQ(archive.fs.files.count(target), 0u);
            continue;
        }
        ASSERT_EQ(archive.fs.files.count(target), 1u);
        const ZipMemoryPlatform::File& f = archive.fs.files.at(target);
        // EXPECT_TRUE instead of EXPECT_EQ keeps a failure message to the size, not the whole
        // data.
        EXPECT_TRUE(f.data == Fixture(r.content)) << "content differs, " << f.data.size() << " bytes";
        EXPECT_EQ(f.attributes, r.attributes);
        // timesSet shows the file times were applied; without it the comparisons below would mean
        // nothing.
        ASSERT_TRUE(f.timesSet);
        EXPECT_EQ(ZipTicks(f.write), r.write);
        EXPECT_EQ(ZipTicks(f.access), r.access);
        EXPECT_EQ(ZipTicks(f.creation), r.creation);
    }
    // Whatever happened to each entry, nothing may have been created outside kBase.
    EXPECT_TRUE(AllCreatedUnder(archive.fs, kBase));
}

INSTANTIATE_TEST_SUITE_P(Zip, ToolArchive,
                         ::testing::Values("python.zip", "ut.zip", "streamed.zip", "prefixed.zip",
                                           "comment.zip", "names.zip", "encrypted.zip",
                                           "infozip.zip", "infozip-streamed.zip", "bsdtar.zip",
                                           "bzip2.zip"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // gtest names allow only letters, digits and underscores, so
                             // "infozip-streamed.zip" becomes "infozip_streamed_zip".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Entries 0 and 1 of python.zip hold the same 5000 bytes, one stored and one deflated.
TEST(ZipArchive, StoredAndDeflatedCopiesAreIdentical) {
    const std::string bytes = Fixture("python.zip");
    ZipMemoryArchive archive;
    ASSERT_TRUE(archive.Open(bytes));
    ASSERT_EQ(ZipExtractEntry(archive.zip.get(), 0, L"stored.txt"), ZIPRES_OK);
    ASSERT_EQ(ZipExtractEntry(archive.zip.get(), 1, L"deflated.txt"), ZIPRES_OK);
    // No base given: the current folder.
    const auto& stored = archive.fs.files.at(L"C:\\cwd\\stored.txt");
    EXPECT_EQ(stored.data, archive.fs.files.at(L"C:\\cwd\\deflated.txt").data);
    EXPECT_EQ(stored.data.size(), 5000u);
}

// ut.zip has no comment, so its end record fills the last 22 bytes. Each case writes a comment
// length into the record and appends that many bytes.
TEST(ZipArchive, CommentsUpToTheSearchLimit) {
    const std::string plain = Fixture("ut.zip");
    ASSERT_GE(plain.size(), 22u);
    // 0x06054B50 is the end-of-central-directory signature, read little-endian.
    ASSERT_EQ(Get32(plain, plain.size() - 22), 0x06054B50u);
    // 65513 is the longest comment the 65535-byte search can see past; the
    // lengths around 1000 put the record across the ends of 1 KiB steps.
    const struct {
        // 22 + 65513 = 65535, so the longest comment still leaves the signature just inside the
        // search.
        std::size_t length;
        bool opens;
    } cases[] = {{0, true},    {1, true},    {1002, true},  {1003, true},  {1004, true},
                 {1005, true}, {1006, true}, {2027, true},  {2030, true},  {65513, true},
                 {65514, false}, {65535, false}};
    for (const auto& c : cases) {
        std::string bytes = plain;
        // The comment length is the last two-byte field of the record.
        Put16(bytes, bytes.size() - 2, static_cast<std::uint16_t>(c.length));
        bytes += std::string(c.length, 'c');
        ZipMemoryArchive archive;
        EXPECT_EQ(archive.Open(bytes), c.opens) << c.length;
        EXPECT_EQ(archive.status, c.opens ? ZIPRES_OK : ZIPRES_OPEN_FAILED) << c.length;
        // Extracting entry 2 confirms that the directory was found through the appended comment.
        if (archive.zip)
            EXPECT_EQ(ZipExtractEntry(archive.zip.get(), 2, L"ut3.txt"), ZIPRES_OK) << c.length;
    }
}

// Builds end records from scratch; 22 bytes with every count and offset at zero form a valid empty
// archive.
TEST(ZipArchive, BlocksThatAreNoArchive) {
    std::string endOnly("PK\x05\x06", 4);
    endOnly += std::string(18, '\0');
    std::string twoDisks = endOnly;
    // Byte 4 is this disk's number, and a nonzero value is refused.
    twoDisks[4] = 1;
    std::string countsDiffer = endOnly;
    // Byte 8 is the entry count on this disk, which now differs from the total at byte 10.
    countsDiffer[8] = 1;
    std::string directoryPastEnd = endOnly;
    Put32(directoryPastEnd, 12, 10);  // 10 bytes of directory before a record at 0
    const struct {
        const char* what;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"empty", "", false},
        {"three bytes", "PK\x05", false},
        {"no end record", std::string(5000, 'x'), false},
        {"end record cut short", std::string("PK\x05\x06\0\0\0\0", 8), false},
        {"another disk", twoDisks, false},
        {"entries on this disk differ", countsDiffer, false},
        {"directory past the record", directoryPastEnd, false},
        {"empty archive", endOnly, true},
    };
    for (const auto& c : cases) {
        ZipMemoryArchive archive;
        EXPECT_EQ(archive.Open(c.bytes), c.opens) << c.what;
        EXPECT_EQ(archive.status, c.opens ? ZIPRES_OK : ZIPRES_OPEN_FAILED) << c.what;
    }
    // Opening a null buffer must fail and overwrite status, which starts at a value other than
    // OPEN_FAILED.
    ZipMemoryPlatform fs;
    ZipResult status = 1;
    EXPECT_EQ(ZipOpenMemory(nullptr, 100, fs, &status), nullptr);
    EXPECT_EQ(status, ZIPRES_OPEN_FAILED);
}

// ut.zip has seven entries, so valid indexes run from 0 to 6.
TEST(ZipArchive, ArgumentsOutOfRange) {
    const std::string bytes = Fixture("ut.zip");
    ZipMemoryArchive archive;
    ASSERT_TRUE(archive.Open(bytes));
    ZipEntry e;
    // Preset to 99 to show that the count query clears the rest of the entry.
    e.attributes = 99;
    ASSERT_EQ(ZipGetEntry(archive.zip.get(), -1, &e), ZIPRES_OK);
    EXPECT_EQ(e.index, 7);
    EXPECT_EQ(e.name[0], L'\0');
    EXPECT_EQ(e.attributes, 0u);
    EXPECT_EQ(ZipTicks(e.writeTime), 0u);
    // Index 7 is one past the last entry, and -2 and 1000 lie further out.
    for (int index : {-2, 7, 1000}) {
        EXPECT_EQ(ZipGetEntry(archive.zip.get(), index, &e), ZIPRES_BAD_ARGUMENT) << index;
        EXPECT_EQ(ZipExtractEntry(archive.zip.get(), index, L"x"), ZIPRES_BAD_ARGUMENT) << index;
    }
    // -1 means the count only to ZipGetEntry; extraction refuses it.
    EXPECT_EQ(ZipExtractEntry(archive.zip.get(), -1, L"x"), ZIPRES_BAD_ARGUMENT);
    EXPECT_EQ(ZipGetEntry(archive.zip.get(), 0, nullptr), ZIPRES_BAD_ARGUMENT);
    EXPECT_TRUE(archive.fs.created.empty());

    EXPECT_EQ(ZipGetEntry(nullptr, -1, &e), ZIPRES_BAD_ARGUMENT);
    EXPECT_EQ(ZipExtractEntry(nullptr, 0, L"x"), ZIPRES_BAD_ARGUMENT);
    EXPECT_EQ(ZipSetBaseDir(nullptr, L"x"), ZIPRES_BAD_ARGUMENT);
    // Every call refuses a null handle. release() hands the handle over so that the wrapper does
    // not close it a second time.
    EXPECT_EQ(ZipClose(nullptr), ZIPRES_BAD_ARGUMENT);
    EXPECT_EQ(ZipClose(archive.zip.release()), ZIPRES_OK);
}

TEST(ZipArchive, SameIndexIsServedFromTheCache) {
    std::string bytes = Fixture("ut.zip");
    ZipMemoryArchive archive;
    ASSERT_TRUE(archive.Open(bytes));
    ZipEntry e;
    ASSERT_EQ(ZipGetEntry(archive.zip.get(), 0, &e), ZIPRES_OK);
    EXPECT_EQ(std::wstring(e.name), L"ut1.txt");
    // The archive changes under the reader; only a fresh read can see it.
    const HeaderPositions h = FindHeaders(bytes, "ut1.txt");
    ASSERT_NE(h.central, std::string::npos);
    // 46 is the size of the fixed central header, so this changes the first character of the
    // stored name.
    bytes[h.central + 46] = 'U';
    // Asking for the same index again returns the cached entry, which still has the old name.
    ASSERT_EQ(ZipGetEntry(archive.zip.get(), 0, &e), ZIPRES_OK);
    EXPECT_EQ(std::wstring(e.name), L"ut1.txt");
    // Reading another index replaces the cache, so index 0 is read afresh and shows the change.
    ASSERT_EQ(ZipGetEntry(archive.zip.get(), 1, &e), ZIPRES_OK);
    ASSERT_EQ(ZipGetEntry(archive.zip.get(), 0, &e), ZIPRES_OK);
    EXPECT_EQ(std::wstring(e.name), L"Ut1.txt");
}

// Breaking the central signature of entry 1 makes entries 1 and 2 unreadable, while entry 0, read
// before the break, still extracts.
TEST(ZipArchive, UnreadableCentralHeaderStopsTheWalk) {
    std::string bytes = Fixture("streamed.zip");
    const HeaderPositions h = FindHeaders(bytes, "s1.txt");
    ASSERT_NE(h.central, std::string::npos);
    bytes[h.central] = 'X';
    ZipMemoryArchive archive;
    ASSERT_TRUE(archive.Open(bytes));
    ZipEntry e;
    // Two rounds show that the refusal does not depend on which entries were read before.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ZipGetEntry(archive.zip.get(), 2, &e), ZIPRES_BAD_ENTRY);
        EXPECT_EQ(ZipGetEntry(archive.zip.get(), 1, &e), ZIPRES_BAD_ENTRY);
        EXPECT_EQ(ZipExtractEntry(archive.zip.get(), 2, L"s2.txt"), ZIPRES_BAD_ENTRY);
        EXPECT_EQ(ZipExtractEntry(archive.zip.get(), 0, L"s0.txt"), ZIPRES_OK);
    }
    // Only s0.txt was written.
    EXPECT_EQ(archive.fs.files.size(), 1u);
}

// A fresh archive per case keeps created limited to that one extraction. Base plus target may take
// 259 UTF-16 units, 7 + 252, and 260 is refused.
TEST(ZipArchive, TargetPaths) {
    const std::string bytes = Fixture("python.zip");
    const std::wstring base = L"C:\\out\\";  // 7 units
    std::wstring emojis;
    for (int i = 0; i < 126; ++i)
        emojis += L"\U0001F600";
    const struct {
        // An absolute or rooted target ignores the base. For a folder entry an empty target means
        // the base itself, and for a file it is refused.
        int index;  // 6 is a file, 4 a folder
        std::wstring path;
        ZipResult result;
        std::vector<std::wstring> created;  // in order
    } cases[] = {
        {6, L"x.bin", ZIPRES_OK, {L"C:\\out", L"C:\\out\\x.bin"}},
        {6, L"a/b\\c.bin", ZIPRES_OK,
         {L"C:\\out", L"C:\\out\\a", L"C:\\out\\a\\b", L"C:\\out\\a\\b\\c.bin"}},
        {6, L"D:\\abs\\x.bin", ZIPRES_OK, {L"D:\\abs", L"D:\\abs\\x.bin"}},
        {6, L"\\top\\x.bin", ZIPRES_OK, {L"\\top", L"\\top\\x.bin"}},
        {4, L"n1/n2", ZIPRES_OK, {L"C:\\out", L"C:\\out\\n1", L"C:\\out\\n1\\n2"}},
        {4, L"", ZIPRES_OK, {L"C:\\out"}},
        {4, L"D:\\made", ZIPRES_OK, {L"D:\\made"}},
        {6, std::wstring(252, L'n'), ZIPRES_OK, {L"C:\\out", L"C:\\out\\" + std::wstring(252, L'n')}},
        // 126 characters past the BMP are 252 UTF-16 units.
        {6, emojis, ZIPRES_OK, {L"C:\\out", L"C:\\out\\" + emojis}},
        // Refused before anything is made.
        {6, std::wstring(253, L'n'), ZIPRES_OPEN_FAILED, {}},
        {6, emojis + L"x", ZIPRES_OPEN_FAILED, {}},
        {4, std::wstring(253, L'n'), ZIPRES_OPEN_FAILED, {}},
        {6, L"../x.bin", ZIPRES_OPEN_FAILED, {}},
        {6, L"a/../../x.bin", ZIPRES_OPEN_FAILED, {}},
        {4, L"a/..", ZIPRES_OPEN_FAILED, {}},
        {6, L"c:x.bin", ZIPRES_OPEN_FAILED, {}},
        {6, L"NUL", ZIPRES_OPEN_FAILED, {}},
        {6, L"", ZIPRES_OPEN_FAILED, {}},
        {6, L"sub/", ZIPRES_OPEN_FAILED, {}},
    };
    // The length limits in the cases assume exactly 7 units here.
    ASSERT_EQ(base.size(), 7u);
    for (const auto& c : cases) {
        ZipMemoryArchive archive;
        ASSERT_TRUE(archive.Open(bytes));
        // The created paths show that the base's trailing backslash is dropped and each missing
        // folder is made in turn.
        ZipSetBaseDir(archive.zip.get(), base);
        // Cut to 40 bytes only to keep failure messages short.
        const std::string what = ToUtf8(c.path).substr(0, 40);
        EXPECT_EQ(ZipExtractEntry(archive.zip.get(), c.index, c.path), c.result) << what;
        EXPECT_EQ(archive.fs.created, c.created) << what;
    }
}

// Entry 6 is the 300000-byte file.
TEST(ZipArchive, CreateAndWriteFailures) {
    const std::string bytes = Fixture("python.zip");
    ZipMemoryArchive archive;
    ASSERT_TRUE(archive.Open(bytes));
    ZipSetBaseDir(archive.zip.get(), L"C:\\out");
    archive.fs.failCreate = true;
    EXPECT_EQ(ZipExtractEntry(archive.zip.get(), 6, L"big.bin"), ZIPRES_OPEN_FAILED);
    archive.fs.failCreate = false;
    // Data is written in 16384-byte pieces: the first fits under 20000 and the second would pass
    // it, so 16384 bytes remain.
    archive.fs.writeLimit = 20000;
    EXPECT_EQ(ZipExtractEntry(archive.zip.get(), 6, L"big.bin"), ZIPRES_WRITE_FAILED);
    const auto& partial = archive.fs.files.at(L"C:\\out\\big.bin");
    EXPECT_EQ(partial.size, 16384u);  // what was written stays
    // Times are not applied after a failed write.
    EXPECT_FALSE(partial.timesSet);
    // A read-only file cannot be created anew.
    archive.fs.writeLimit = UINT64_MAX;
    // With the limit lifted, the first copy of stored.txt extracts normally.
    ASSERT_EQ(ZipExtractEntry(archive.zip.get(), 0, L"stored.txt"), ZIPRES_OK);
    EXPECT_EQ(ZipExtractEntry(archive.zip.get(), 0, L"stored.txt"), ZIPRES_OPEN_FAILED);
    // The archive stays usable.
    EXPECT_EQ(ZipExtractEntry(archive.zip.get(), 6, L"big.bin"), ZIPRES_OK);
    // The partial big.bin from the failed write is replaced by all 300000 bytes.
    EXPECT_EQ(archive.fs.files.at(L"C:\\out\\big.bin").size, 300000u);
}

}  // namespace
