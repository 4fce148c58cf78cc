// The program's entry in the system's list of installed programs: under the
// machine's Uninstall key where this user may write there, else under the
// user's own; kept current at every launcher start, removed by the uninstall.
#pragma once

#include "framework/handles.h"

#include <string>

// The four values an entry gets when it is made; an existing entry keeps them.
struct UninstallEntryValues {
    std::wstring path, displayName, publisher, command;
};

// The values kept current at every start.
struct UninstallEntryState {
    std::wstring displayVersion;   // left as it is when this is no version text
    std::wstring displayIcon;      // the program copy
    std::wstring installLocation;  // the data folder
    DWORD estimatedSizeKb = 0;
};

class UninstallEntry {
public:
    // Opens the entry under HKLM (64-bit view, full access) or, when that
    // cannot be opened or made, under HKCU. An entry this call makes gets
    // the four values in their order. With the machine's entry in hand, a
    // copy an earlier start left under HKCU is dropped: one row in the list.
    static UninstallEntry OpenOrCreate(const UninstallEntryValues& values);

    // Writes DisplayVersion, DisplayIcon, InstallLocation, EstimatedSize,
    // NoModify and NoRepair. False when there is no entry or a write failed.
    bool KeepCurrent(const UninstallEntryState& state) const;

private:
    fw::UniqueHKey m_key;  // the entry, under HKLM or HKCU; none when neither could be opened
};

// Deletes the entry wherever it is (HKLM's 64-bit view and HKCU).
void DeleteUninstallEntries();

// Size of the installation in KB, rounded up: the program copy and the files
// of the res folder.
DWORD InstalledSizeKb(const std::wstring& programCopy, const std::wstring& resFolder);
