// Hotkey settings such as "Ctrl+Shift+A" turned into the modifier flags and
// virtual-key code that global hotkey registration takes. No Windows headers:
// the codes are the system's values, written out.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class HotkeyText {
public:
    // Modifier flags, the system's hotkey modifier values.
    static constexpr std::uint32_t kModAlt = 0x1;
    static constexpr std::uint32_t kModControl = 0x2;
    static constexpr std::uint32_t kModShift = 0x4;

    HotkeyText();

    // Both outputs are always written; key 0 means no key was recognised.
    void ParseHotkey(const std::wstring& text, std::uint32_t& modifiers,
                     std::uint32_t& key) const;

    const std::map<std::wstring, std::uint32_t>& Table() const { return m_nameToKey; }

private:
    std::map<std::wstring, std::uint32_t> m_nameToKey;
};
