/*
 * Turns raw entry-name bytes into wide strings and decides whether a name may be joined under a
 * folder, without touching the file system. ZipDecodeUtf8 reports validity and leaves out empty on
 * failure. ZipDecodeCp437 maps each byte to one wide character, looking up bytes from 0x80 in a
 * 128-entry table. ZipSanitiseName strips prefixes that would escape the base.
 * ZipIsSafeRelativePath then splits on either separator and rejects parts that step upward or name
 * a device.
 */
#include "zip/zip_names.h"

#include "framework/text.h"

#include <cstdint>
#include <cwchar>

namespace {

// The upper half of code page 437, the format's default for names.
const std::uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// A component that Windows would resolve as a step up ("..", ". .", "... ").
bool IsDotStep(const std::wstring& part) {
    std::size_t dots = 0;
    for (wchar_t c : part) {
        if (c == L'.')
            ++dots;
        else if (c != L' ')
            return false;
    }
    // Dots are counted and spaces allowed, so "..", ". ." and "... " all match. A lone "." does
    // not match, and neither does an empty part such as the one between doubled separators.
    return dots >= 2;
}

// CON, NUL, COM1 and friends open a device whatever folder they are put in,
// with or without an extension.
bool IsDeviceName(const std::wstring& part) {
    // The stem ends at the first dot and loses trailing spaces, so "nul.txt" and "con .log" reduce
    // to "NUL" and "CON" once ASCII letters are upper-cased.
    std::wstring stem = part.substr(0, part.find(L'.'));
    while (!stem.empty() && stem.back() == L' ')
        stem.pop_back();
    for (wchar_t& c : stem)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    static const wchar_t* const kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* name : kNames)
        if (stem == name)
            return true;
    // COM and LPT need exactly one accepted character after them, so "COM1" matches while "COM10"
    // and "COM0" do not.
    if (stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0)) {
        const wchar_t d = stem[3];
        return (d >= L'1' && d <= L'9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
    }
    return false;
}

}  // namespace

bool ZipDecodeUtf8(const std::string& bytes, std::wstring& out) {
    bool valid = false;
    // On invalid input the partial result is discarded, so out is empty whenever false is
    // returned.
    out = fw::FromUtf8(bytes, &valid);
    if (!valid)
        out.clear();
    return valid;
}

std::wstring ZipDecodeCp437(const std::string& bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        out.push_back(static_cast<wchar_t>(b < 0x80 ? b : kCp437High[b - 0x80]));
    }
    return out;
}

namespace {
// Where wchar_t holds whole code points, those past the BMP take two units.
template <typename Char>
std::size_t Utf16Units(const std::basic_string<Char>& text) {
    std::size_t units = text.size();
    // With 16-bit wchar_t, the size already counts surrogate halves. With wider wchar_t, each code
    // point at or above 0x10000 adds one unit, so "a" followed by U+1F600 counts as 3.
    if constexpr (sizeof(Char) > 2) {
        for (Char c : text)
            if (c >= 0x10000)
                ++units;
    }
    return units;
}
}  // namespace

std::size_t ZipUtf16Length(const std::wstring& text) { return Utf16Units(text); }

std::wstring ZipSanitiseName(std::wstring name) {
    static const wchar_t* const kSteps[] = {L"\\..\\", L"\\../", L"/../", L"/..\\"};
    for (;;) {
        // Each pass removes one thing and restarts, so combined prefixes are peeled in turn. For
        // example, "D:/a/../b" loses "D:", then "/", then everything through "/../", leaving "b".
        if (name.size() >= 2 && name[1] == L':') {
            name.erase(0, 2);
            continue;
        }
        if (!name.empty() && ZipIsSeparator(name[0])) {
            name.erase(0, 1);
            continue;
        }
        bool changed = false;
        for (const wchar_t* step : kSteps) {
            const std::size_t at = name.find(step);
            if (at != std::wstring::npos) {
                // Everything up to and including the four-character step is dropped, so "x\y\..\z"
                // becomes "z".
                name.erase(0, at + 4);
                changed = true;
                break;
            }
        }
        if (!changed)
            return name;
    }
}

bool ZipIsAbsolutePath(const std::wstring& path) {
    return (!path.empty() && ZipIsSeparator(path[0])) || (path.size() >= 2 && path[1] == L':');
}

bool ZipIsSafeRelativePath(const std::wstring& path) {
    if (ZipIsAbsolutePath(path))
        return false;
    for (wchar_t c : path) {
        // A colon is refused anywhere, not only at index 1, and so are all control characters
        // below 0x20.
        if (static_cast<std::uint32_t>(c) < 0x20 || std::wcschr(L"<>:\"|?*", c) != nullptr)
            return false;
    }
    std::size_t start = 0;
    // Parts are the runs between separators, including empty ones. The loop returns true only
    // after checking the part that reaches the end of the string.
    for (;;) {
        std::size_t end = start;
        while (end < path.size() && !ZipIsSeparator(path[end]))
            ++end;
        const std::wstring part = path.substr(start, end - start);
        if (IsDotStep(part) || IsDeviceName(part))
            return false;
        if (end >= path.size())
            return true;
        start = end + 1;
    }
}
