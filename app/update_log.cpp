/*
 * Appends time-stamped lines to the update log in the data folder. WriteUpdateLog formats the text
 * with the current local time and opens the existing log exclusively, retrying briefly while
 * another handle holds it. If that fails it creates the log. It then seeks to the end and writes
 * the line plus CR LF as UTF-16 code units. Every failure, including a thrown exception, becomes
 * -1 instead of reaching the caller.
 */
#include "app/update_log.h"

#include "app/log_format.h"
#include "app/settings.h"
#include "framework/handles.h"

#include <windows.h>

#include <ctime>

namespace {

LogTime Now() {
    LogTime t;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the local time cannot be worked out, the default LogTime is returned unchanged.
    if (localtime_s(&local, &now) == 0) {
        // tm counts years from 1900 and months from 0, so tm_mon 11 becomes month 12.
        t.year = local.tm_year + 1900;
        t.month = local.tm_mon + 1;
        t.day = local.tm_mday;
        t.hour = local.tm_hour;
        t.minute = local.tm_min;
        t.second = local.tm_sec;
    }
    return t;
}

bool WriteAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    // A short write counts as a failure too, not only a failed call.
    return ::WriteFile(file, data, size, &written, nullptr) && written == size;
}

// The log opened without sharing. Another launcher (a player's second
// account) or a reader may hold it for a moment: wait that out rather than
// lose the line.
HANDLE OpenExistingLog(const std::wstring& path) {
    constexpr int kAttempts = 25;
    constexpr DWORD kPauseMs = 20;
    for (int attempt = 1;; ++attempt) {
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a sharing violation is retried, up to 25 attempts with 20 ms pauses, about half a
        // second in all. Any other error, or the last attempt, hands the invalid handle back to
        // the caller.
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_SHARING_VIOLATION || attempt == kAttempts)
            return file;
        ::Sleep(kPauseMs);
    }
}

}  // namespace

std::wstring UpdateLogPath() {
    return GetDataFolder() + L"res\\update.log";
}

int WriteUpdateLog(std::wstring text) {
    try {
        const std::wstring path = UpdateLogPath();
        const std::wstring line = FormatUpdateLogLine(Now(), text);

        fw::UniqueFile file(OpenExistingLog(path));
        // CREATE_ALWAYS would empty an existing file, so it is tried only after opening the
        // existing log failed.
        if (!file)
            file.reset(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return -1;
        // The handle is not in append mode, so seeking to the end is what makes the write an
        // append.
        LARGE_INTEGER zero{};
        if (!::SetFilePointerEx(file.get(), zero, nullptr, FILE_END))
            return -1;
        static const wchar_t kCrLf[] = L"\r\n";
        // The line goes out as UTF-16 code units, which wchar_t is here.
        if (!WriteAll(file.get(), line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t))) ||
            !WriteAll(file.get(), kCrLf, 2 * sizeof(wchar_t)))
            return -1;
        return 0;
    } catch (...) {
        return -1;
    }
}
