// Entry names of the archive reader: decoding, length, path safety.
#include "zip/zip_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w)
        s += c < 0x80 ? static_cast<char>(c) : '?';
    return s;
}

// Drive prefixes and leading separators are dropped, and a ".." step goes only when a separator
// stands on each side, so "a/../../b" loses one "a/.." and keeps "../b", while "a/.." and
// "dir/file..txt" stay as they are.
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
    for (const auto& c : cases)
        EXPECT_EQ(ZipSanitiseName(c.raw), c.sanitised) << Narrow(c.raw);
}

// A path passes only with no ".." step (a trailing space or a third dot still counts), no leading
// separator, no colon anywhere, no reserved device name in any part or case, with or without
// extension, and no wildcard or control character; "CONSOLE.txt" and "COM10" are not device names.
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

// A valid UTF-8 case has its decoded text compared; any other needs only a false return, and its
// expected text is what CP437 makes of the same bytes, so overlong, surrogate, out-of-range and
// cut-short sequences must be refused.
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
        if (c.utf8)
            EXPECT_EQ(out, c.wide) << c.bytes;
        else
            EXPECT_EQ(ZipDecodeCp437(c.bytes), c.wide) << c.bytes;
    }
}

// Anything past U+FFFF is a surrogate pair in UTF-16 whatever the width of wchar_t, so "a", the
// emoji and "b" give 4, while each CJK character gives 1.
TEST(ZipNames, LengthCountsUtf16Units) {
    std::wstring emoji;
    ASSERT_TRUE(ZipDecodeUtf8("a\xf0\x9f\x98\x80" "b", emoji));
    EXPECT_EQ(ZipUtf16Length(emoji), 4u);
    EXPECT_EQ(ZipUtf16Length(L"\u6570\u636e"), 2u);
}

}  // namespace
