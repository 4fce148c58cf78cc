// What the installation tests share: where a start installs, the uninstall
// entry and the page engine's switches read back, and a lock that makes the
// machine's Uninstall key unwritable as it is for a standard user.
#pragma once

#include "framework/handles.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace install_test {

// The entry under HKLM (64-bit view) and under HKCU.
extern const wchar_t kMachineEntry[];
extern const wchar_t kUserEntry[];

struct Places {
    std::wstring data, res, copy;  // the copy of a program with this file name
};
Places PlacesFor(const std::wstring& programFileName);

std::wstring FileNameOf(const std::wstring& path);

bool KeyExists(HKEY root, const std::wstring& key, REGSAM view = 0);
// A REG_DWORD value; nothing when the key or value is missing or not a DWORD.
std::optional<DWORD> RegDword(HKEY root, const std::wstring& key, const wchar_t* name, REGSAM view = 0);

// The ten values of a complete entry. EstimatedSize must lie within the
// range: a running launcher may add to its log after the entry was written.
struct ExpectedEntry {
    std::wstring copy, dataFolder, version;
    DWORD sizeMinKb = 0, sizeMaxKb = 0;
};
void ExpectEntry(HKEY root, const wchar_t* key, REGSAM view, const ExpectedEntry& expected);

// KB, rounded up, of files (missing ones count 0) and of the files of a folder.
DWORD SizeKb(const std::vector<std::wstring>& files);
std::vector<std::wstring> FilesIn(const std::wstring& folder);

// The three switches (browser emulation, navigation sounds, GPU drawing) for
// a program file name; nothing for each value that is missing.
struct BrowserSwitches {
    std::optional<DWORD> emulation, sounds, gpu;
};
BrowserSwitches ReadBrowserSwitches(const std::wstring& programFileName);
extern const wchar_t* const kSwitchKeys[3];

// While it lives, HKLM's Uninstall key grants everyone read access only (and
// the right to change its access back). Wine's processes run as administrator
// and the server enforces a key's access list on opening, so a program that
// opens the key with full access is refused as a standard user is.
class MachineUninstallKeyLock {
public:
    MachineUninstallKeyLock();
    ~MachineUninstallKeyLock();
    MachineUninstallKeyLock(const MachineUninstallKeyLock&) = delete;
    MachineUninstallKeyLock& operator=(const MachineUninstallKeyLock&) = delete;

    bool Locked() const { return m_locked; }
    void Unlock();

private:
    fw::UniqueHKey m_key;
    std::vector<BYTE> m_saved;
    bool m_locked = false;
};

}  // namespace install_test
