#include "gamewnd/click_log.h"

#include <gtest/gtest.h>

namespace {

// The browser reports tag names as written or upper-cased; only a plain
// "a" in either case is a link.
TEST(ClickLog, OnlyTheExactLinkTagsCount) {
    const struct {
        const wchar_t* tag;
        bool link;
    } cases[] = {
        {L"a", true},     {L"A", true},   {L"aA", false},   {L"Aa", false}, {L"AA", false},
        {L"ABBR", false}, {L"abbr", false}, {L"", false},   {L" a", false}, {L"a ", false},
        {L"AREA", false}, {L"\uff41", false},  // full-width a
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLinkTag(c.tag), c.link) << testing::PrintToString(std::wstring(c.tag));
}

TEST(ClickLog, LineIsThePrefixTheHrefAsGivenAndCrLf) {
    EXPECT_EQ(ClickLogLine(L"http://127.0.0.1/x"), L"\u5355\u51fb\u4e8b\u4ef6:http://127.0.0.1/x\r\n");
    EXPECT_EQ(ClickLogLine(L""), L"\u5355\u51fb\u4e8b\u4ef6:\r\n");
    // Percent signs and Chinese pass through untouched (no format string).
    EXPECT_EQ(ClickLogLine(L"/p?q=%s%n&\u73a9\u5bb6=1"), L"\u5355\u51fb\u4e8b\u4ef6:/p?q=%s%n&\u73a9\u5bb6=1\r\n");
}

}  // namespace
