#include "install/profile_edit.h"

#include <gtest/gtest.h>

namespace {

TEST(ProfileEdit, OnlyOneLineMayChange) {
    const std::string shipped = "[Info]\r\ncode=\r\n[Setting]\r\nfullscreen=F11\r\n";
    const struct {
        const char* why;
        std::string before, after;
        bool keeps;
    } cases[] = {
        {"line added at the end", shipped, shipped + "start=1001\r\n", true},
        {"section added", "[Info]\r\n", "[Info]\r\n[Setting]\r\nstart=1001\r\n", true},
        {"start value replaced", "[Setting]\r\nstart=7\r\nx=1\r\n", "[Setting]\r\nstart=1001\r\nx=1\r\n", true},
        {"start line respaced", "[Setting]\r\nstart = 7\r\n", "[Setting]\r\nstart=1001\r\n", true},
        {"other value replaced", "[Setting]\r\nsound=7\r\n", "[Setting]\r\nsound=1001\r\n", false},
        {"startup line respaced", "[Setting]\r\nstartup = 1\r\n", "[Setting]\r\nstartup=1\r\nstart=1001\r\n", false},
        {"empty file", "", "[Setting]\r\nstart=1001\r\n", true},
        {"unchanged", shipped, shipped, true},
        {"spaces dropped", "[Setting]\r\nx = 1\r\n", "[Setting]\r\nx=1\r\nstart=1001\r\n", false},
        {"blank line dropped", "[A]\r\n\r\n[B]\r\n", "[A]\r\n[B]\r\nstart=1001\r\n", false},
        {"lines lost", "a\r\nb\r\nc\r\n", "a\r\n", false},
        {"long stretch rewritten", std::string(3000, 'x'), std::string(3000, 'y'), false},
        {"UTF-16 line added", std::string("\xff\xfe[\0A\0]\0\r\0\n\0", 12),
         std::string("\xff\xfe[\0A\0]\0\r\0\n\0x\0=\0\x31\0\r\0\n\0", 22), true},
        {"UTF-16 start value replaced", std::string("[\0A\0]\0\r\0\n\0s\0t\0a\0r\0t\0=\0\x37\0", 24),
         std::string("[\0A\0]\0\r\0\n\0s\0t\0a\0r\0t\0=\0\x31\0\x30\0", 26), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepsOtherLines(c.before, c.after), c.keeps) << c.why;
}

}  // namespace
