#include "frame/frame_rules.h"

#include <cstdint>
#include <string>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code points of a wide string: UTF-16 where wchar_t has 16 bits, UTF-32
// elsewhere. A lone surrogate reads as U+FFFD.
template <typename Visit>
void ForEachCodePoint(const std::wstring& text, Visit visit) {
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]) & (sizeof(wchar_t) == 2 ? 0xFFFFu : 0xFFFFFFFFu);
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFFu;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = kReplacement;
        visit(c);
    }
}

std::string ToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&out](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    });
    return out;
}

void AppendCodePoint(std::wstring& out, char32_t c) {
    if (sizeof(wchar_t) == 2 && c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (c >> 10));
        out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<wchar_t>(c);
    }
}

// Strict UTF-8: overlong forms, surrogates and cut sequences give one
// U+FFFD per bad byte run, as the system's conversion does.
std::wstring FromUtf8(const std::string& bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += static_cast<wchar_t>(lead);
            ++i;
            continue;
        }
        int length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, c = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, c = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, c = lead & 0x07, minimum = 0x10000;
        }
        int taken = 1;
        bool valid = length > 0;
        for (; valid && taken < length; ++taken) {
            if (i + taken >= bytes.size()) {
                valid = false;
                break;
            }
            const auto next = static_cast<unsigned char>(bytes[i + taken]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (valid && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            valid = false;
        AppendCodePoint(out, valid ? c : kReplacement);
        i += valid ? length : (taken > 1 ? taken : 1);
    }
    return out;
}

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
    const std::string in = ToUtf8(url);
    std::string out;
    out.reserve(in.size());
    for (size_t p = 0; p < in.size(); ++p) {
        if (in[p] == '%' && p + 2 < in.size() && HexValue(in[p + 1]) >= 0 && HexValue(in[p + 2]) >= 0) {
            out += static_cast<char>(HexValue(in[p + 1]) * 16 + HexValue(in[p + 2]));
            p += 2;
        } else {
            out += in[p];
        }
    }
    return FromUtf8(out);
}

std::wstring ServerNameFromUrl(const std::wstring& gameUrl) {
    static const std::wstring kKey = L"svname";
    const std::wstring decoded = UrlDecode(gameUrl);
    const size_t found = decoded.find(kKey);
    if (found == std::wstring::npos)
        return {};
    const size_t start = found + kKey.size() + 1;
    if (start >= decoded.size())
        return {};
    std::wstring name = decoded.substr(start);
    const size_t slash = name.find(L'/');
    if (slash != std::wstring::npos)
        name.erase(slash);
    return name;
}

std::wstring GameProcessCommandLine(const std::wstring& program, long frameWnd, const std::wstring& gameUrl) {
    // Handles are 32-bit values on the command line, sign and all.
    const auto handle = static_cast<std::int32_t>(frameWnd);
    return L"\"" + program + L"\" -frameWnd=" + std::to_wstring(handle) + L" -gameurl=" + gameUrl;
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
        if (static_cast<std::uint32_t>(now - tick) < kGameRestartWindowMs)
            ++recent;
    }
    return recent < kGameRestartLimit;
}
