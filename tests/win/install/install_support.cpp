/*
 * Helpers for the installation tests: where the launcher's data folder, resource folder and
 * program copy lie under the user's roaming application data, registry reads that treat anything
 * absent or mistyped as no value, a check of every value of an uninstall entry, size totals of
 * files, and a lock on the machine's uninstall key. The lock saves the key's access list before it
 * replaces it, and Unlock puts the saved list back. The destructor calls Unlock, so the key is
 * restored at most once for each lock.
 */
#include "install_support.h"

#include "app/command_line.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sddl.h>
#include <shlobj.h>

#include <memory>

using namespace testing_support;

namespace install_test {

const wchar_t kMachineEntry[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zaroOrvalia";
const wchar_t kUserEntry[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zaroOrvalia";
const wchar_t* const kSwitchKeys[3] = {
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION",
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_DISABLE_NAVIGATION_SOUNDS",
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_GPU_RENDERING",
};

namespace {

const wchar_t kMachineUninstall[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// A security descriptor the system made from its text form.
using UniqueDescriptor = std::unique_ptr<void, decltype(&::LocalFree)>;

UniqueDescriptor DescriptorFrom(const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR made = nullptr;
    // On failure made is set back to null, so the returned holder is empty and tests false; a
    // descriptor the system made is freed with LocalFree.
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &made, nullptr))
        made = nullptr;
    return UniqueDescriptor(made, &::LocalFree);
}

}  // namespace

Places PlacesFor(const std::wstring& programFileName) {
    wchar_t appData[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
    // The program copy sits directly in the data folder, beside res.
    const std::wstring data = std::wstring(appData) + L"\\zaro\\orv";
    return {data, data + L"\\res", data + L"\\" + programFileName};
}

// Without any separator find_last_of gives npos, npos + 1 wraps to 0, and the whole text comes
// back; "C:\a\b.exe" gives "b.exe".
std::wstring FileNameOf(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

bool KeyExists(HKEY root, const std::wstring& key, REGSAM view) {
    fw::UniqueHKey handle;
    // view is added to the access mask, e.g. KEY_WOW64_64KEY to reach the 64-bit registry view
    // from a 32-bit process.
    return ::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, handle.put()) == ERROR_SUCCESS;
}

std::optional<DWORD> RegDword(HKEY root, const std::wstring& key, const wchar_t* name, REGSAM view) {
    fw::UniqueHKey handle;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, handle.put()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD value = 0, size = sizeof(value), type = 0;
    // Only a 4-byte REG_DWORD counts: a missing value, another type or a longer value all give
    // nullopt.
    if (::RegQueryValueExW(handle.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value))
        return std::nullopt;
    return value;
}

void ExpectEntry(HKEY root, const wchar_t* key, REGSAM view, const ExpectedEntry& expected) {
    const struct {
        const wchar_t* name;
        std::wstring value;
    } strings[] = {
        {L"Path", expected.copy},
        {L"DisplayName", L"Orvalia"},
        {L"Publisher", L"zaro"},
        {L"UninstallString", UninstallCommand(expected.copy)},
        {L"DisplayVersion", expected.version},
        {L"DisplayIcon", expected.copy},
        {L"InstallLocation", expected.dataFolder},
    };
    for (const auto& s : strings)
        EXPECT_EQ(RegString(root, key, s.name, view), s.value) << Narrow(s.name);
    EXPECT_EQ(RegDword(root, key, L"NoModify", view), std::optional<DWORD>(1));
    EXPECT_EQ(RegDword(root, key, L"NoRepair", view), std::optional<DWORD>(1));
    // The size is checked against a range rather than one number; the Chores fixture passes the
    // same figure as both bounds.
    const std::optional<DWORD> size = RegDword(root, key, L"EstimatedSize", view);
    ASSERT_TRUE(size.has_value()) << "no EstimatedSize";
    EXPECT_GE(*size, expected.sizeMinKb);
    EXPECT_LE(*size, expected.sizeMaxKb);
}

DWORD SizeKb(const std::vector<std::wstring>& files) {
    unsigned long long bytes = 0;
    for (const auto& file : files)
        bytes += ReadFileBytes(file).size();
    // Rounded up to whole KiB: 1 byte gives 1, 1024 gives 1, 1025 gives 2.
    return static_cast<DWORD>((bytes + 1023) / 1024);
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW found;
    // Only the folder's own files are listed; directories, "." and ".." among them, are skipped
    // and not searched, and a missing folder gives an empty list.
    fw::UniqueFind find(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find)
        return files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(folder + L"\\" + found.cFileName);
    } while (::FindNextFileW(find.get(), &found));
    return files;
}

BrowserSwitches ReadBrowserSwitches(const std::wstring& programFileName) {
    const wchar_t* name = programFileName.c_str();
    return {RegDword(HKEY_CURRENT_USER, kSwitchKeys[0], name), RegDword(HKEY_CURRENT_USER, kSwitchKeys[1], name),
            RegDword(HKEY_CURRENT_USER, kSwitchKeys[2], name)};
}

MachineUninstallKeyLock::MachineUninstallKeyLock() {
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMachineUninstall, 0, READ_CONTROL | WRITE_DAC | KEY_WOW64_64KEY,
                        m_key.put()) != ERROR_SUCCESS)
        return;
    DWORD size = 0;
    ::RegGetKeySecurity(m_key.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    m_saved.resize(size);
    if (size == 0 || ::RegGetKeySecurity(m_key.get(), DACL_SECURITY_INFORMATION, m_saved.data(), &size) !=
                         ERROR_SUCCESS)
        m_saved.clear();
    // KEY_READ and WRITE_DAC for everyone, nothing else, nothing inherited.
    const UniqueDescriptor readOnly = DescriptorFrom(L"D:P(A;;0x60019;;;WD)");
    // m_locked becomes true only once the narrowed list is applied; if the key could not be opened
    // it stays false and Unlock does nothing.
    m_locked = readOnly &&
               ::RegSetKeySecurity(m_key.get(), DACL_SECURITY_INFORMATION, readOnly.get()) == ERROR_SUCCESS;
}

MachineUninstallKeyLock::~MachineUninstallKeyLock() { Unlock(); }

void MachineUninstallKeyLock::Unlock() {
    if (!m_locked)
        return;
    // Cleared before restoring, so a second Unlock, such as the destructor's after an explicit
    // call, does nothing.
    m_locked = false;
    if (!m_saved.empty() &&
        ::RegSetKeySecurity(m_key.get(), DACL_SECURITY_INFORMATION, m_saved.data()) == ERROR_SUCCESS)
        return;
    // Used when no saved list exists or it could not be set back.
    if (const UniqueDescriptor fullAccess = DescriptorFrom(L"D:(A;;KA;;;WD)"))
        ::RegSetKeySecurity(m_key.get(), DACL_SECURITY_INFORMATION, fullAccess.get());
}

}  // namespace install_test
