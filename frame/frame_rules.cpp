/*
 * Rules behind the frame that need no Windows API: percent-decoding the game URL, cutting the
 * server name from it, placing a maximised frame beside the taskbar, and limiting game restarts
 * within a time window.
 */
#include "frame/frame_rules.h"

#include "framework/text.h"

#include <cstdint>
#include <string>

namespace {

// Returns -1 for a non-hex character, which makes UrlDecode keep the "%" as text.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

std::wstring UrlDecode(const std::wstring& url) {
    // UTF-8, not the ANSI code page: characters that are already in the URL
    // survive on any system.
    const std::string in = fw::ToUtf8(url);
    std::string out;
    out.reserve(in.size());
    for (size_t p = 0; p < in.size(); ++p) {
        if (in[p] == '%' && p + 2 < in.size() && HexValue(in[p + 1]) >= 0 && HexValue(in[p + 2]) >= 0) {
            // For "%41": 4 * 16 + 1 = 65, the byte "A"; p then skips both digits.
            out += static_cast<char>(HexValue(in[p + 1]) * 16 + HexValue(in[p + 2]));
            p += 2;
        } else {
            out += in[p];
        }
    }
    return fw::FromUtf8(out);
}

std::wstring ServerNameFromUrl(const std::wstring& gameUrl) {
    static const std::wstring kKey = L"svname";
    const std::wstring decoded = UrlDecode(gameUrl);
    const size_t found = decoded.find(kKey);
    if (found == std::wstring::npos)
        return {};
    // The +1 skips one character after the key, as the "=" in "svname=abc/x", giving "abc".
    const size_t start = found + kKey.size() + 1;
    if (start >= decoded.size())
        return {};
    std::wstring name = decoded.substr(start);
    const size_t slash = name.find(L'/');
    if (slash != std::wstring::npos)
        name.erase(slash);
    return name;
}

ScreenPoint MaximizedOrigin(const ScreenBox& taskbar, const ScreenBox& workArea) {
    if (taskbar.bottom == workArea.top)
        return {0, taskbar.bottom};
    if (taskbar.right == workArea.left)
        return {taskbar.right, 0};
    return {0, 0};
}

bool GameRestartAllowed(const std::vector<std::uint32_t>& restartTicks, std::uint32_t now) {
    std::size_t recent = 0;
    for (const std::uint32_t tick : restartTicks) {
        // Unsigned subtraction survives the counter's wrap: now 5 and tick 0xFFFFFFF0 give an age
        // of 21 ms.
        if (static_cast<std::uint32_t>(now - tick) < kGameRestartWindowMs)
            ++recent;
    }
    return recent < kGameRestartLimit;
}
