// The text of one update-log line, without its CR LF. No Windows headers.
#pragma once

#include <string>

struct LogTime {
    int year = 0, month = 0, day = 0;
    int hour = -1, minute = -1, second = -1;  // the values of an unconvertible time
};

// "%2d-%2d-%2d %2d:%2d:%2d : \t%s\t%s" of the time, the tag "UpdateModule" and
// the caller's text, which is copied unchanged.
std::wstring FormatUpdateLogLine(const LogTime& time, const std::wstring& text);
