#include "app/log_format.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatUpdateLogLine, PadsWithSpacesNeverZeros) {
    const struct {
        LogTime time;
        std::wstring text;
        std::wstring line;
    } cases[] = {
        {{2014, 1, 7, 9, 5, 3}, L"abc", L"2014- 1- 7  9: 5: 3 : \tUpdateModule\tabc"},
        {{2026, 12, 31, 23, 59, 58}, L"", L"2026-12-31 23:59:58 : \tUpdateModule\t"},
        {{2026, 10, 1, 0, 0, 0}, L"a\tb\r\nc", L"2026-10- 1  0: 0: 0 : \tUpdateModule\ta\tb\r\nc"},
        {LogTime{}, L"x", L" 0- 0- 0 -1:-1:-1 : \tUpdateModule\tx"},
        {{2026, 1, 1, 1, 1, 1}, L"\u66f4\u65b0", L"2026- 1- 1  1: 1: 1 : \tUpdateModule\t\u66f4\u65b0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatUpdateLogLine(c.time, c.text), c.line);
}

}  // namespace
