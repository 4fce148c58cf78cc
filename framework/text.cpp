/*
 * Converts between wide strings and UTF-8, and pulls numbers and path parts out of text.
 * ForEachCodePoint decodes the wide side for ToUtf8, while FromUtf8 decodes bytes and builds
 * UTF-16 or UTF-32 through AppendCodePoint, according to wchar_t's width. Invalid input in either
 * direction becomes U+FFFD rather than an error, and FromUtf8 can report whether any was met.
 */
#include "framework/text.h"

#include <cstdint>

namespace fw {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code points of a wide string: UTF-16 where wchar_t has 16 bits, UTF-32
// elsewhere. A lone surrogate reads as U+FFFD.
template <typename Visit>
void ForEachCodePoint(const std::wstring& text, Visit visit) {
    for (size_t i = 0; i < text.size(); ++i) {
        // The 16-bit mask keeps UTF-16 units in 0..0xFFFF; with a 32-bit wchar_t any value above
        // 0x10FFFF is replaced below.
        char32_t c = static_cast<char32_t>(text[i]) & (sizeof(wchar_t) == 2 ? 0xFFFFu : 0xFFFFFFFFu);
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFFu;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // E.g. D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // Reached by a high surrogate without a low one, by a lone low surrogate, or, with a
        // 32-bit wchar_t, by a surrogate or out-of-range value.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = kReplacement;
        visit(c);
    }
}

bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

std::size_t LastSeparator(const std::wstring& path) {
    return path.find_last_of(L"\\/");
}

}  // namespace

std::string ToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&out](char32_t c) {
        // E.g. U+00E9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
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
    // E.g. U+1F600: 0xF600 gives 0xD800 + 0x3D and 0xDC00 + 0x200, i.e. D83D DE00; the callers
    // here pass nothing above 0x10FFFF.
    if (sizeof(wchar_t) == 2 && c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (c >> 10));
        out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<wchar_t>(c);
    }
}

std::wstring FromUtf8(const std::string& bytes, bool* valid) {
    std::wstring out;
    out.reserve(bytes.size());
    bool allValid = true;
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
        // 0xC0 and 0xC1 only start overlong forms and 0xF5 and above exceed U+10FFFF, so they keep
        // length 0, like stray continuation bytes 0x80..0xBF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, c = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, c = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, c = lead & 0x07, minimum = 0x10000;
        }
        int taken = 1;
        bool good = length > 0;
        for (; good && taken < length; ++taken) {
            if (i + taken >= bytes.size()) {
                good = false;
                break;
            }
            const auto next = static_cast<unsigned char>(bytes[i + taken]);
            if ((next & 0xC0) != 0x80) {
                good = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF and
        // encoded surrogates such as ED A0 80.
        if (good && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            good = false;
        allValid = allValid && good;
        AppendCodePoint(out, good ? c : kReplacement);
        // A bad sequence yields one U+FFFD; a break at a non-continuation byte skips only the
        // bytes before it, so that byte is read again, e.g. E2 41 gives U+FFFD then 'A'.
        i += good ? length : (taken > 1 ? taken : 1);
    }
    if (valid)
        *valid = allValid;
    return out;
}

long LeadingNumber(const std::wstring& text) {
    std::size_t i = 0;
    // Leading whitespace and one sign are accepted; with no digits the result is 0.
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    constexpr std::int64_t kMax = INT32_MAX;
    constexpr std::int64_t kMin = INT32_MIN;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Capping at 2147483648 rather than INT32_MAX lets "-2147483648" reach INT32_MIN, while
        // "99999999999" gives INT32_MAX.
        if (value > kMax + 1)
            value = kMax + 1;  // keeps the sum bounded; saturated below
    }
    if (negative)
        value = -value;
    if (value > kMax)
        value = kMax;
    if (value < kMin)
        value = kMin;
    // After the clamps the value fits in 32 bits, so it fits long wherever long has at least 32
    // bits.
    return static_cast<long>(value);
}

std::wstring FileNameOf(const std::wstring& path) {
    const auto slash = LastSeparator(path);
    // A path ending in a separator gives an empty name.
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FolderOf(const std::wstring& path) {
    const auto slash = LastSeparator(path);
    // With no separator there is no folder; "C:\x" gives "C:", without the trailing separator.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring FileStemOf(const std::wstring& path) {
    std::wstring name = FileNameOf(path);
    // Searching only the name ignores dots in folders: "x.tar.gz" gives "x.tar", and ".profile"
    // gives an empty stem.
    const auto dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    return name;
}

}  // namespace fw
