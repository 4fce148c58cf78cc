// Rules of the main frame that need no Windows API: the game URL's decoding
// and server name, the game process's command line and where a maximised
// frame goes beside the taskbar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Percent-decodes the URL's UTF-8 bytes and reads the result as UTF-8. A "%"
// counts only when two hexadecimal digits follow; anything else, "+"
// included, stays as it is. Byte sequences that are not UTF-8 come back as
// U+FFFD.
std::wstring UrlDecode(const std::wstring& url);

// The server name the title strip shows: the decoded URL's text after
// "svname" and one more character, cut before the first "/" (not at "&").
// Empty when the URL names no server.
std::wstring ServerNameFromUrl(const std::wstring& gameUrl);

struct ScreenBox {
    long left, top, right, bottom;
};

struct ScreenPoint {
    long x, y;
};

// Top-left corner of the maximised frame: below a taskbar at the top of the
// work area, right of one at its left, else the screen's corner.
ScreenPoint MaximizedOrigin(const ScreenBox& taskbar, const ScreenBox& workArea);

// A game that keeps dying is restarted at most kGameRestartLimit times within
// kGameRestartWindowMs; the ticks are the millisecond counter's values
// (which wraps) at each earlier restart.
constexpr std::size_t kGameRestartLimit = 3;
constexpr std::uint32_t kGameRestartWindowMs = 120000;
bool GameRestartAllowed(const std::vector<std::uint32_t>& restartTicks, std::uint32_t now);
