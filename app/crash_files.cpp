/*
 * Builds crash dump file names from a time stamp, a role and a process id. It recognises such
 * names among a folder's files and picks the oldest ones to delete beyond the kept count.
 */
#include "app/crash_files.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

constexpr std::size_t kStampLength = 19;  // yyyyMMdd-HHmmss-mmm
constexpr wchar_t kExtension[] = L".dmp";
constexpr std::size_t kExtensionLength = 4;

bool EndsWithExtension(const std::wstring& name) {
    if (name.size() < kExtensionLength)
        return false;
    for (std::size_t i = 0; i < kExtensionLength; ++i)
        if (std::towlower(static_cast<std::wint_t>(name[name.size() - kExtensionLength + i])) !=
            static_cast<std::wint_t>(kExtension[i]))
            return false;
    return true;
}

}  // namespace

std::wstring CrashDumpName(const DumpTime& t, const std::wstring& role, unsigned long processId) {
    wchar_t stamp[32] = {};
    std::swprintf(stamp, sizeof(stamp) / sizeof(stamp[0]), L"%04d%02d%02d-%02d%02d%02d-%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    // The stamp is 8 date digits, a dash, 6 time digits, a dash and 3 millisecond digits. That
    // makes 19 characters, which IsCrashDumpName checks by position.
    return stamp + (L"-" + role) + L"-" + std::to_wstring(processId) + kExtension;
}

bool IsCrashDumpName(const std::wstring& name) {
    // Only the stamp, the dash after it and a case-insensitive ".dmp" ending are checked; the role
    // and process id may be anything.
    if (name.size() < kStampLength + 1 + kExtensionLength || !EndsWithExtension(name))
        return false;
    for (std::size_t i = 0; i < kStampLength; ++i) {
        const bool dash = i == 8 || i == 15;
        if (dash ? name[i] != L'-' : !std::iswdigit(name[i]))
            return false;
    }
    return name[kStampLength] == L'-';
}

std::vector<std::wstring> DumpsToRemove(std::vector<std::wstring> names, std::size_t keep) {
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::wstring& n) { return !IsCrashDumpName(n); }),
                names.end());
    if (names.size() <= keep)
        return {};
    // The stamp leads, at a fixed width: the order of names is that of time.
    std::sort(names.begin(), names.end());
    // Keeps the sorted front: with 7 dumps and keep 5, the 2 oldest names are returned.
    names.resize(names.size() - keep);
    return names;
}
