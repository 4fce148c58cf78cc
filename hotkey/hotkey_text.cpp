/*
 * Builds a name-to-code table once at construction and parses hotkey text against it: each part
 * before the last '+' is checked for a modifier name, and only the text after the last '+' is
 * looked up as the key.
 */
#include "hotkey/hotkey_text.h"

HotkeyText::HotkeyText() {
    // emplace keeps the first code stored for a name; every name added below is distinct, so none
    // is dropped.
    auto add = [this](const std::wstring& name, std::uint32_t code) {
        m_nameToKey.emplace(name, code);
    };
    add(L"Alt", 0x12);
    add(L"Ctrl", 0x11);
    add(L"Shift", 0x10);
    add(L"Space", 0x20);
    add(L"PageUp", 0x21);
    add(L"PageDown", 0x22);
    add(L"Home", 0x24);
    add(L"End", 0x23);
    add(L"Insert", 0x2D);
    add(L"Delete", 0x2E);
    add(L"Up", 0x26);
    add(L"Down", 0x28);
    add(L"Left", 0x25);
    add(L"Right", 0x27);
    // Example: i = 0 gives "F1" with 0x70, and i = 11 gives "F12" with 0x7B.
    for (std::uint32_t i = 0; i < 12; ++i)
        add(L"F" + std::to_wstring(i + 1), 0x70 + i);
    // Digits and letters map to their own character value, so "A" gets 0x41.
    for (wchar_t c = L'0'; c <= L'9'; ++c)
        add(std::wstring(1, c), static_cast<std::uint32_t>(c));
    for (wchar_t c = L'A'; c <= L'Z'; ++c)
        add(std::wstring(1, c), static_cast<std::uint32_t>(c));
    add(L",", 0xBC);
    add(L".", 0xBE);
    add(L"+", 0xBB);
    add(L"-", 0xBD);
    add(L";", 0xBA);
    add(L"/", 0xBF);
    add(L"`", 0xC0);
    add(L"[", 0xDB);
    add(L"\\", 0xDC);
    add(L"]", 0xDD);
    add(L"'", 0xDE);
    for (std::uint32_t i = 0; i < 10; ++i)
        add(L"Num" + std::to_wstring(i), 0x60 + i);
    add(L"Num+", 0x6B);
    add(L"Num-", 0x6D);
    add(L"Num*", 0x6A);
    add(L"Num/", 0x6F);
    add(L"NumDel", 0x6E);
}

void HotkeyText::ParseHotkey(const std::wstring& text, std::uint32_t& modifiers,
                             std::uint32_t& key) const {
    modifiers = 0;
    key = 0;
    if (text.empty())
        return;

    // Every "+" separates: the parts before the last one are modifiers.
    std::wstring rest = text;
    // Example: "Ctrl+Shift+A" yields the parts "Ctrl" and "Shift" and leaves "A"; an unknown part
    // such as "Win" adds no flag.
    for (auto plus = rest.find(L'+'); !rest.empty() && plus != std::wstring::npos;
         plus = rest.find(L'+')) {
        const std::wstring part = rest.substr(0, plus);
        rest.erase(0, plus + 1);
        if (part == L"Alt")
            modifiers |= kModAlt;
        else if (part == L"Ctrl")
            modifiers |= kModControl;
        else if (part == L"Shift")
            modifiers |= kModShift;
    }

    const auto found = m_nameToKey.find(rest);
    if (found != m_nameToKey.end())
        key = found->second;
}
