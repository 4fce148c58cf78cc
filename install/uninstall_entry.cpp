/*
 * Keeps the program's entry in the system's list of installed programs. OpenOrCreate tries the
 * machine-wide Uninstall key in the 64-bit view with full access and falls back to a per-user key,
 * filling identifying values only into a key it just created. The returned object holds that key
 * for KeepCurrent, which rewrites the version, icon, location, size and modify and repair flags.
 * InstalledSizeKb supplies the size, and DeleteUninstallEntries removes both possible keys.
 */
#include "install/uninstall_entry.h"

#include "install/shell_folders.h"

#include <windows.h>

#include <cwctype>

namespace {

const wchar_t kUserUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

bool SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
    // The byte count includes the terminating NUL: "abc" is stored as 8 bytes.
    return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool SetDword(HKEY key, const wchar_t* name, DWORD value) {
    return ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

// The entry under the machine's Uninstall key, opened with full access as a
// standard user cannot; `created` tells whether this call made it.
fw::UniqueHKey OpenMachineEntry(bool& created) {
    fw::UniqueHKey uninstall;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                        uninstall.put()) != ERROR_SUCCESS)
        return {};
    fw::UniqueHKey entry;
    DWORD disposition = 0;
    if (::RegCreateKeyExW(uninstall.get(), kUninstallSubkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, entry.put(), &disposition) != ERROR_SUCCESS)
        return {};
    created = disposition == REG_CREATED_NEW_KEY;
    return entry;
}

fw::UniqueHKey OpenUserEntry(bool& created) {
    const std::wstring path = std::wstring(kUserUninstallKey) + L"\\" + kUninstallSubkey;
    fw::UniqueHKey entry;
    DWORD disposition = 0;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, entry.put(), &disposition) != ERROR_SUCCESS)
        return {};
    created = disposition == REG_CREATED_NEW_KEY;
    return entry;
}

void DeleteUserEntry() {
    fw::UniqueHKey uninstall;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kUserUninstallKey, 0, KEY_ALL_ACCESS, uninstall.put()) ==
        ERROR_SUCCESS)
        ::RegDeleteKeyW(uninstall.get(), kUninstallSubkey);
}

// The 64-bit view flag matches OpenMachineEntry, so the deletion targets the same registry view
// the key was created in.
void DeleteMachineEntry() {
    fw::UniqueHKey uninstall;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                        uninstall.put()) == ERROR_SUCCESS)
        ::RegDeleteKeyExW(uninstall.get(), kUninstallSubkey, KEY_WOW64_64KEY, 0);
}

// Zero for a path that is missing or names a folder, so such a copy adds nothing to the estimated
// size.
unsigned long long FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

UninstallEntry UninstallEntry::OpenOrCreate(const UninstallEntryValues& values) {
    UninstallEntry entry;
    bool created = false;
    // A machine entry wins; once it opens, any per-user entry is removed so that the two are not
    // both kept.
    entry.m_key = OpenMachineEntry(created);
    if (entry.m_key)
        DeleteUserEntry();
    else
        entry.m_key = OpenUserEntry(created);
    // Identifying values go only into a key this call created, so an existing entry's Path and
    // command are left as they are.
    if (entry.m_key && created) {
        HKEY key = entry.m_key.get();
        SetString(key, L"Path", values.path);
        SetString(key, L"DisplayName", values.displayName);
        SetString(key, L"Publisher", values.publisher);
        SetString(key, L"UninstallString", values.command);
    }
    return entry;
}

bool UninstallEntry::KeepCurrent(const UninstallEntryState& state) const {
    if (!m_key)
        return false;
    HKEY key = m_key.get();
    bool all = true;
    // A missing copy or one without version says nothing worth listing.
    if (!state.displayVersion.empty() && std::iswdigit(state.displayVersion[0]))
        all = SetString(key, L"DisplayVersion", state.displayVersion);
    all = SetString(key, L"DisplayIcon", state.displayIcon) && all;
    all = SetString(key, L"InstallLocation", state.installLocation) && all;
    all = SetDword(key, L"EstimatedSize", state.estimatedSizeKb) && all;
    all = SetDword(key, L"NoModify", 1) && all;
    all = SetDword(key, L"NoRepair", 1) && all;
    return all;
}

void DeleteUninstallEntries() {
    DeleteMachineEntry();
    DeleteUserEntry();
}

DWORD InstalledSizeKb(const std::wstring& programCopy, const std::wstring& resFolder) {
    unsigned long long bytes = FileSize(programCopy);
    WIN32_FIND_DATAW found;
    // Only files directly in the folder are counted; subfolders, including "." and "..", are
    // skipped, and their contents are not visited.
    fw::UniqueFind find(::FindFirstFileW((resFolder + L"\\*").c_str(), &found));
    if (find) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                bytes += (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        } while (::FindNextFileW(find.get(), &found));
    }
    // Rounded up to whole kilobytes: 1 byte gives 1 and 1025 bytes give 2; results beyond a DWORD
    // are clamped to MAXDWORD.
    const unsigned long long kb = (bytes + 1023) / 1024;
    return kb > MAXDWORD ? MAXDWORD : static_cast<DWORD>(kb);
}
