/*
 * Formats one update-log line from a time and a text, padding each number like printf's %2d.
 */
#include "app/log_format.h"

namespace {

// printf's "%2d": at least two characters, padded with a space.
std::wstring Pad2(int value) {
    std::wstring digits = std::to_wstring(value);
    // Only single characters grow: 3 becomes " 3", while -1 and a four-digit year stay as they
    // are.
    if (digits.size() < 2)
        digits.insert(digits.begin(), L' ');
    return digits;
}

}  // namespace

std::wstring FormatUpdateLogLine(const LogTime& t, const std::wstring& text) {
    std::wstring line;
    line.reserve(32 + text.size());
    line += Pad2(t.year);
    line += L'-';
    line += Pad2(t.month);
    line += L'-';
    line += Pad2(t.day);
    line += L' ';
    line += Pad2(t.hour);
    line += L':';
    line += Pad2(t.minute);
    line += L':';
    line += Pad2(t.second);
    line += L" : \tUpdateModule\t";
    line += text;
    return line;
}
