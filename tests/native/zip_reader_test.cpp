// The pure pieces of the archive reader: names, paths, times, attributes.
#include "zip/zip_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Used only in failure messages: a character from 0x80 up shows as '?', keeping the ASCII outline
// of a name such as "?/?.ini".
std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w)
        s += c < 0x80 ? static_cast<char>(c) : '?';
    return s;
}

// Each case pairs a raw entry name with its sanitised form: a drive such as "c:" or "d:", leading
// separators and a "name\.." pair with separators on both sides are removed, as "x\..\y\z.txt"
// gives "y\z.txt"; a ".." lacking a separator on one side is left.
TEST(ZipNames, SanitiseDropsDrivesRootsAndInnerSteps) {
    const struct {
        const wchar_t* raw;
        const wchar_t* sanitised;
    } cases[] = {
        {L"..\\..\\evil.txt", L"evil.txt"},
        {L"c:\\windows\\x.dll", L"windows\\x.dll"},
        {L"\\\\server\\share\\f", L"server\\share\\f"},
        {L"x\\..\\y\\z.txt", L"y\\z.txt"},
        {L"/x/../y", L"y"},
        {L"a\\..\\b", L"b"},
        {L"../../up.txt", L"up.txt"},
        {L"a/..\\b", L"b"},
        {L"a\\../b", L"b"},
        {L"c:/d:/e.txt", L"e.txt"},
        {L"//?/c:/x", L"?/c:/x"},
        // The patterns need a separator on both sides: these keep their dots.
        {L"a/../../b", L"../b"},
        {L"a/..", L"a/.."},
        {L"..", L".."},
        {L"dir/file..txt", L"dir/file..txt"},
        {L"", L""},
    };
    // The raw name is printed with any failing case so it can be told apart from the others.
    for (const auto& c : cases)
        EXPECT_EQ(ZipSanitiseName(c.raw), c.sanitised) << Narrow(c.raw);
}

// Only a path that cannot leave the base is safe: a ".." step, even as ".. " or "...", a leading
// separator, a colon in any part, a reserved device name in any part and case, and wildcard or
// control characters all fail it, while "CONSOLE.txt" and "COM10" pass.
TEST(ZipNames, OnlyPathsThatStayInsideTheBaseAreSafe) {
    const struct {
        const wchar_t* path;
        bool safe;
    } cases[] = {
        {L"a.txt", true},
        {L"dir1/dir2/file.txt", true},
        {L"dir\\", true},
        {L"", true},
        {L"./a/./b", true},
        {L"a..b/c...d", true},
        {L"CONSOLE.txt", true},
        {L"COM10", true},
        {L"\u6570\u636e/\u8bbe\u7f6e.ini", true},
        {L"../b", false},
        {L"a/..", false},
        {L"a/../b", false},
        {L"a/.. /b", false},
        {L"a/.../b", false},
        {L"/abs", false},
        {L"\\abs", false},
        {L"c:rel", false},
        {L"ok/x:y.txt", false},
        {L"CON", false},
        {L"sub/nul.txt", false},
        {L"Aux ", false},
        {L"lpt1.log", false},
        {L"com\u00b9", false},
        {L"a/b*c", false},
        {L"a\tb", false},
        {L"q?", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipIsSafeRelativePath(c.path), c.safe) << Narrow(c.path);
}

// Bytes are tried as strict UTF-8 first; a case that must fail is then checked against the CP437
// decoding of the same bytes.
TEST(ZipNames, DecodeUtf8StrictlyElseCp437) {
    const struct {
        std::string bytes;
        bool utf8;
        std::wstring wide;  // expected from whichever decoding applies
    } cases[] = {
        {"plain.txt", true, L"plain.txt"},
        {"caf\xc3\xa9", true, L"caf\u00e9"},
        {"\xe6\x95\xb0", true, L"\u6570"},
        {"\xf0\x9f\x98\x80", true, std::wstring(L"\U0001F600")},
        {"caf\x82", false, L"caf\u00e9"},          // CP437 é
        {"\xc0\xaf", false, L"\u2514\u00bb"},       // overlong "/"
        {"\xed\xa0\x80", false, L"\u03c6\u00e1\u00c7"},  // a surrogate
        {"\xf4\x90\x80\x80", false, L"\u2320\u00c9\u00c7\u00c7"},  // past U+10FFFF
        {"\xe6\x95", false, L"\u00b5\u00f2"},       // cut short
        {"\x80", false, L"\u00c7"},
        {"\xff", false, L"\u00a0"},
    };
    for (const auto& c : cases) {
        std::wstring out;
        EXPECT_EQ(ZipDecodeUtf8(c.bytes, out), c.utf8) << c.bytes;
        // The CP437 branch maps each byte to one character, so the cut-short "\xe6\x95" gives two
        // characters rather than one.
        if (c.utf8)
            EXPECT_EQ(out, c.wide) << c.bytes;
        else
            EXPECT_EQ(ZipDecodeCp437(c.bytes), c.wide) << c.bytes;
    }
}

// The emoji needs two UTF-16 units, so "a", emoji, "b" count 4; the two CJK characters count 2.
TEST(ZipNames, LengthCountsUtf16Units) {
    std::wstring emoji;
    ASSERT_TRUE(ZipDecodeUtf8("a\xf0\x9f\x98\x80" "b", emoji));
    EXPECT_EQ(ZipUtf16Length(emoji), 4u);
    EXPECT_EQ(ZipUtf16Length(L"\u6570\u636e"), 2u);
}

// Any date or time that names no real moment, a zero date, a day past its month's end, month 13,
// hour 24, minute 60 or a seconds field of 30 (two-second steps, so 60 seconds), must give the DOS
// epoch rather than a wrapped or clamped time.
TEST(ZipTimes, DosDateAndTime) {
    const struct {
        std::uint16_t date, time;
        std::uint64_t ticks;
    } cases[] = {
        {0x0021, 0x0000, 119600064000000000},  // 1980-01-01 00:00:00
        {0xFF9F, 0xBF7D, 159992927980000000},  // 2107-12-31 23:59:58
        {0x505D, 0x645C, 132274532960000000},  // 2020-02-29 12:34:56
        {0x58DE, 0x0842, 133641829240000000},  // 2024-06-30 01:02:04
        // No such moment: the DOS epoch.
        {0x0000, 0x0000, 119600064000000000},
        {21085, 0x0000, 119600064000000000},   // 2021-02-29
        {22687, 0x0000, 119600064000000000},   // 2024-04-31
        {20897, 0x0000, 119600064000000000},   // month 13
        {0x505D, 30, 119600064000000000},      // second 60
        {0x505D, 24 << 11, 119600064000000000},
        {0x505D, 60 << 5, 119600064000000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipDosToTicks(c.date, c.time), c.ticks) << std::hex << c.date << " " << c.time;
}

TEST(ZipTimes, ExtendedTimestampNeverReadsPastItsRecord) {
    using B = std::basic_string<std::uint8_t>;
    // (1600000000 + 11644473600) x 10^7: 100-ns ticks counted from 1601, where Unix seconds count
    // from 1970.
    const std::uint64_t t1 = 132444736000000000;   // 1600000000
    // (-2147483648 + 11644473600) x 10^7 = 9496989952 x 10^7, so the 4-byte time must be read as
    // signed.
    const std::uint64_t min = 94969899520000000;   // INT32_MIN seconds
    const B time1 = {0x00, 0x10, 0x5E, 0x5F};        // 1600000000
    const B neg = {0x00, 0x00, 0x00, 0x80};
    // A record head: two tag bytes, a little-endian 16-bit size whose high byte is 0, then the
    // flags byte; the size counts from the flags byte, so 5 holds flags and one time, 13 holds
    // flags and three.
    const auto ut = [](std::uint8_t size, std::uint8_t flags) {
        return B{0x55, 0x54, size, 0x00, flags};
    };
    // The cases expect a time only where both the flags and the record's size allow it, records
    // before the wanted one to be skipped by their size, a size running past the field to end the
    // search, and only the first matching record to be used.
    const struct {
        const char* what;
        B field;
        bool w, a, c;
        std::uint64_t write;
    } cases[] = {
        {"one time", ut(5, 1) + time1, true, false, false, t1},
        {"three times", ut(13, 7) + time1 + time1 + time1, true, true, true, t1},
        {"access only", ut(5, 2) + time1, false, true, false, 0},
        {"negative", ut(5, 1) + neg, true, false, false, min},
        {"flags promise more than the size holds", ut(5, 7) + time1 + time1, true, false, false, t1},
        {"size promises more than the field holds", ut(13, 7) + time1, true, false, false, t1},
        {"time cut by the field's end", ut(5, 1) + B{0x00, 0x10}, false, false, false, 0},
        {"no flags byte in the record", B{0x55, 0x54, 0x00, 0x00, 0x07} + time1, false, false, false, 0},
        {"after another record", B{0x75, 0x78, 0x01, 0x00, 0x01} + ut(5, 1) + time1, true, false, false, t1},
        {"record size runs past the field", B{0xFE, 0xCA, 0xFF, 0xFF, 0x00} + ut(5, 1) + time1, false, false, false, 0},
        {"first UT record wins", ut(1, 0) + ut(5, 1) + time1, false, false, false, 0},
        {"too short to hold a record", B{0x55, 0x54, 0x05, 0x00}, false, false, false, 0},
    };
    for (const auto& c : cases) {
        const ZipExtendedTimes t = ZipParseExtendedTimestamp(c.field.data(), c.field.size());
        EXPECT_EQ(t.hasWrite, c.w) << c.what;
        EXPECT_EQ(t.hasAccess, c.a) << c.what;
        EXPECT_EQ(t.hasCreation, c.c) << c.what;
        // The write value is compared only when one is expected; every case with an access time
        // uses time1, so it is compared against t1, and the creation value is never compared.
        if (c.w)
            EXPECT_EQ(t.write, c.write) << c.what;
        if (c.a)
            EXPECT_EQ(t.access, t1) << c.what;
    }
}

// The host system is the high byte of madeBy; the cases expect DOS, Macintosh, NTFS and VFAT to
// keep the low attribute byte without bit 3, and Unix and any other host to use the mode in the
// top 16 bits.
TEST(ZipAttributes, MappedPerHostSystem) {
    const struct {
        std::uint16_t madeBy;
        std::uint32_t external;
        std::uint32_t attributes;
    } cases[] = {
        {0x0014, 0x21, 0x21},
        {0x0014, 0x3F, 0x37},          // bit 3 (volume) is not carried
        {0x0714, 0x10, 0x10},           // Macintosh
        {0x0B14, 0x06, 0x06},           // NTFS
        {0x0E14, 0x01, 0x01},           // VFAT
        {0x0314, 0x81A40000, 0x20},     // Unix 0644 file
        {0x0314, 0x81240000, 0x21},     // Unix 0444 file
        {0x0314, 0x41ED0010, 0x30},     // Unix 0755 folder
        {0x0314, 0x00000000, 0x21},     // no mode at all
        {0x0314, 0x0000003F, 0x21},     // DOS bits ignored for Unix
        {0x1314, 0x40800000, 0x30},     // any other host: as Unix
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipMapAttributes(c.madeBy, c.external), c.attributes)
            << std::hex << c.madeBy << " " << c.external;
}

}  // namespace
