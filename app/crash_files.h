// Names of the crash dumps and which of them go: no Windows headers, so the
// rules are tested natively.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct DumpTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// How many dumps the crash folder keeps.
constexpr std::size_t kKeptCrashDumps = 5;

// "yyyyMMdd-HHmmss-mmm-<role>-<process id>.dmp": names sort by time, and two
// processes that crash in the same moment do not share one.
std::wstring CrashDumpName(const DumpTime& time, const std::wstring& role, unsigned long processId);

// True for a name CrashDumpName could have made.
bool IsCrashDumpName(const std::wstring& name);

// Of the folder's file names, the dumps to remove so that the newest `keep`
// stay, oldest first. Other files are never named.
std::vector<std::wstring> DumpsToRemove(std::vector<std::wstring> names, std::size_t keep = kKeptCrashDumps);
