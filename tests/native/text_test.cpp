/*
 * Checks the fw text helpers against fixed tables. The tables cover LeadingNumber parsing,
 * splitting a path into file name, folder and stem, and UTF-8 conversion in both directions. For
 * conversion they also check how bytes that are not UTF-8 are replaced and flagged.
 */
#include "framework/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using fw::FromUtf8;
using fw::ToUtf8;

// The cases fix strtol-like behaviour. Leading white space and one sign are accepted and digits
// are read in base 10 only, so "0x10" gives 0. Results saturate at the 32-bit limits: "2147483648"
// gives 2147483647 and "99999999999" gives INT_MAX.
TEST(LeadingNumber, ReadsLikeTheCLibraryWithA32BitLong) {
    const struct {
        std::wstring text;
        long value;
    } cases[] = {
        {L"", 0}, {L"  \t42", 42}, {L"+7", 7}, {L"-7", -7}, {L"-", 0}, {L"+-1", 0},
        {L"0x10", 0}, {L"007", 7}, {L"12 34", 12}, {L"2147483647", 2147483647L},
        {L"2147483648", 2147483647L}, {L"-2147483648", -2147483647L - 1},
        {L"20971520", 20971520}, {L" 42 bytes", 42}, {L"abc", 0}, {L"99999999999", INT_MAX},
    };
    // The failure message narrows each wide character to its low byte, which is enough because
    // every text here is ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(fw::LeadingNumber(c.text), c.value) << std::string(c.text.begin(), c.text.end());
}

// Backslash and forward slash both separate, and the folder keeps no trailing separator. The stem
// drops only the last extension, so "orv.tar.gz" gives "orv.tar", and a dot in a folder name such
// as "no.dot" is ignored.
TEST(PathParts, FileNameFolderAndStem) {
    const struct {
        std::wstring path, name, folder, stem;
    } cases[] = {
        {L"C:\\a b\\OrvaliaLauncher.exe", L"OrvaliaLauncher.exe", L"C:\\a b", L"OrvaliaLauncher"},
        {L"plain.exe", L"plain.exe", L"", L"plain"},
        {L"Z:/work/x/orv.tar.gz", L"orv.tar.gz", L"Z:/work/x", L"orv.tar"},
        {L"C:\\data\\", L"", L"C:\\data", L""},
        {L"C:\\no.dot\\name", L"name", L"C:\\no.dot", L"name"},
        {L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        const std::string what(c.path.begin(), c.path.end());
        EXPECT_EQ(fw::FileNameOf(c.path), c.name) << what;
        EXPECT_EQ(fw::FolderOf(c.path), c.folder) << what;
        EXPECT_EQ(fw::FileStemOf(c.path), c.stem) << what;
    }
}

// Both ways, and what the strict reading makes of bytes that are no UTF-8.
TEST(Utf8, RoundTripsAndReplacesWhatIsNoUtf8) {
    // In UTF-8, é takes two bytes and each of the two CJK characters takes three, which gives the
    // eight bytes checked next.
    const std::wstring text = L"a\u00e9\u6e38\u620f";
    EXPECT_EQ(ToUtf8(text), "a\xC3\xA9\xE6\xB8\xB8\xE6\x88\x8F");
    bool valid = false;
    EXPECT_EQ(FromUtf8(ToUtf8(text), &valid), text);
    EXPECT_TRUE(valid);
    std::wstring astral;
    // U+1F600 lies past the BMP, so UTF-8 needs four bytes for it, and AppendCodePoint builds its
    // wide form whatever the width of wchar_t.
    fw::AppendCodePoint(astral, 0x1F600);
    EXPECT_EQ(FromUtf8("\xF0\x9F\x98\x80"), astral);
    EXPECT_EQ(ToUtf8(astral), "\xF0\x9F\x98\x80");

    const struct {
        const char* name;
        std::string bytes;
        std::wstring text;
    } bad[] = {
        {"overlong", "\xC0\xAF", L"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", L"\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD"},
        {"cut sequence", "x\xE6\xB8", L"x\uFFFD"},
        {"stray continuation", "\x80y", L"\uFFFDy"},
    };
    for (const auto& c : bad) {
        // Setting valid to true before each call means a false result can only come from FromUtf8.
        valid = true;
        EXPECT_EQ(FromUtf8(c.bytes, &valid), c.text) << c.name;
        EXPECT_FALSE(valid) << c.name;
    }
}

}  // namespace
