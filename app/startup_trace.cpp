/*
 * Appends timed start-up marks to a file named by an environment variable. The trace is opened
 * once per process on the first Mark. That fixes the file and the offset between process creation
 * and the performance counter. Each Mark then reopens the file, appends one line and closes it.
 */
#include "app/startup_trace.h"

#include "framework/handles.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace startup_trace {

namespace {

struct Trace {
    std::wstring file;
    // Milliseconds from the process's creation to the performance counter's
    // zero, taken once: later marks add the counter's finer steps to it.
    double createdToCounterMs = 0;
    double counterPerMs = 1;
};

double CounterMs(const Trace& trace) {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / trace.counterPerMs;
}

ULONGLONG Ticks(const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

Trace OpenTrace() {
    Trace trace;
    wchar_t file[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"ORV_STARTUP_TRACE", file, MAX_PATH);
    // A missing variable, or a path of 260 characters or more, leaves file empty, and every Mark
    // then returns at once.
    if (length == 0 || length >= MAX_PATH)
        return trace;
    trace.file = file;
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    trace.counterPerMs = static_cast<double>(frequency.QuadPart) / 1000.0;
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    ::GetSystemTimeAsFileTime(&now);
    // FILETIME counts 100-nanosecond steps, so dividing by 10000 gives milliseconds. For example,
    // a process created 50 ms ago with the counter at 1000000 ms gets an offset of -999950, and a
    // mark at counter 1000020 then prints 70.0.
    const double sinceCreation = static_cast<double>(Ticks(now) - Ticks(created)) / 10000.0;
    trace.createdToCounterMs = sinceCreation - CounterMs(trace);
    return trace;
}

const Trace& TheTrace() {
    static const Trace trace = OpenTrace();
    return trace;
}

std::wstring& Prefix() {
    static std::wstring prefix;
    return prefix;
}

}  // namespace

void SetProcessPrefix(const wchar_t* prefix) {
    Prefix() = prefix;
}

void Mark(const wchar_t* step) {
    const Trace& trace = TheTrace();
    if (trace.file.empty())
        return;
    const double counterMs = CounterMs(trace);
    wchar_t line[200];
    const int length = std::swprintf(line, 200, L"%.1f %.1f %ls%ls\n", trace.createdToCounterMs + counterMs,
                                     counterMs, Prefix().c_str(), step);
    // A line over 200 characters makes swprintf fail, and the mark is dropped.
    if (length <= 0)
        return;
    const std::string bytes(line, line + length);  // the steps are ASCII
    fw::UniqueFile out(::CreateFileW(trace.file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (out)
        ::WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace startup_trace
