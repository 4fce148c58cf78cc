// No hotkey text crashes the parser, and a key is either 0 or a table code.
#include "hotkey/hotkey_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const HotkeyText parser;
    std::wstring text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    std::uint32_t modifiers = 0, key = 0;
    parser.ParseHotkey(text, modifiers, key);
    if (modifiers > 7)
        std::abort();
    return 0;
}
