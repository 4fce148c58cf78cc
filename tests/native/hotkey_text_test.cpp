#include "hotkey/hotkey_text.h"

#include <gtest/gtest.h>

namespace {

TEST(HotkeyText, ParseTable) {
    const struct {
        std::wstring text;
        std::uint32_t modifiers;
        std::uint32_t key;
    } cases[] = {
        {L"F10", 0, 0x79},       {L"F11", 0, 0x7A},       {L"Ctrl+Shift+A", 6, 0x41},
        {L"Shift+Ctrl+A", 6, 0x41}, {L"Alt+Alt+F1", 1, 0x70}, {L"ctrl+a", 0, 0},
        {L"Ctrl + A", 0, 0},     {L"Ctrl", 0, 0x11},      {L"0", 0, 0x30},
        {L"Ctrl++", 2, 0},       {L"Ctrl+Num+", 2, 0},    {L"Win+F1", 0, 0x70},
        {L"", 0, 0},             {L"+", 0, 0},            {L"Num+", 0, 0},
        {L"Alt+Ctrl+Shift+Num/", 7, 0x6F}, {L"++A", 0, 0x41}, {L"Shift+\\", 4, 0xDC},
        {L"F13", 0, 0},          {L"AB", 0, 0},           {L"Ctrl+NumDel", 2, 0x6E},
    };
    const HotkeyText parser;
    for (const auto& c : cases) {
        std::uint32_t modifiers = 99, key = 99;
        parser.ParseHotkey(c.text, modifiers, key);
        EXPECT_EQ(modifiers, c.modifiers) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(key, c.key) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(HotkeyText, TableHasEveryNamedKey) {
    const HotkeyText parser;
    const auto& table = parser.Table();
    EXPECT_EQ(table.size(), 88u);
    const struct {
        std::wstring name;
        std::uint32_t code;
    } spot[] = {
        {L"PageUp", 0x21}, {L"PageDown", 0x22}, {L"End", 0x23}, {L"Home", 0x24},
        {L"F1", 0x70}, {L"F12", 0x7B}, {L"9", 0x39}, {L"Z", 0x5A}, {L"'", 0xDE},
        {L"`", 0xC0}, {L"Num0", 0x60}, {L"Num9", 0x69}, {L"Num*", 0x6A}, {L"Num-", 0x6D},
    };
    for (const auto& s : spot) {
        ASSERT_EQ(table.count(s.name), 1u);
        EXPECT_EQ(table.at(s.name), s.code);
    }
}

}  // namespace
