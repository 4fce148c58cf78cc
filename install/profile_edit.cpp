#include "install/profile_edit.h"

#include <algorithm>
#include <cstddef>

namespace {

// A start value longer than this is no marker the program wrote.
constexpr std::size_t kLongestReplacedText = 1024;

// Whether text from `at` reads "start", blanks, "=", with characters of
// `width` bytes (1, or 2 for UTF-16LE, whose high bytes are 0 here).
bool StartKeyAt(const std::string& text, std::size_t at, std::size_t width) {
    auto charAt = [&](std::size_t i) -> int {
        const std::size_t pos = at + i * width;
        if (pos + width > text.size())
            return -1;
        if (width == 2 && text[pos + 1] != '\0')
            return -1;
        return static_cast<unsigned char>(text[pos]);
    };
    std::size_t i = 0;
    for (const char c : std::string("start")) {
        if (charAt(i++) != c)
            return false;
    }
    while (charAt(i) == ' ' || charAt(i) == '\t')
        ++i;
    return charAt(i) == '=';
}

// Whether the line holding byte `at` is the marker's "start=" line.
bool OnStartLine(const std::string& text, std::size_t at) {
    const std::size_t newline = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    const std::size_t lineStart = newline == std::string::npos ? 0 : newline + 1;
    // In UTF-16LE the line feed's second byte opens the line.
    return StartKeyAt(text, lineStart, 1) ||
           (lineStart < text.size() && text[lineStart] == '\0' && StartKeyAt(text, lineStart + 1, 2));
}

}  // namespace

bool KeepsOtherLines(const std::string& before, const std::string& after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const std::size_t removedBegin = prefix;
    const std::size_t removedEnd = before.size() - suffix;
    if (removedBegin == removedEnd)
        return true;  // only added
    if (removedEnd - removedBegin > kLongestReplacedText ||
        std::find(before.begin() + removedBegin, before.begin() + removedEnd, '\n') !=
            before.begin() + removedEnd)
        return false;
    return OnStartLine(before, removedBegin);
}
