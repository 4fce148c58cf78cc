#include "install/first_run.h"

#include "framework/text.h"
#include "app/command_line.h"
#include "app/startup_trace.h"
#include "app/settings.h"
#include "install/profile_edit.h"
#include "app/update_log.h"
#include "framework/app.h"
#include "framework/com_owners.h"
#include "framework/handles.h"
#include "framework/strings.h"
#include "install/shell_folders.h"
#include "install/uninstall_entry.h"
#include "install/version_compare.h"
#include "res/resource.h"
#include "zip/zip_extract.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <cwchar>
#include <cstdlib>
#include <chrono>
#include <future>
#include <system_error>

using Microsoft::WRL::ComPtr;

namespace {

const wchar_t kProfileSection[] = L"zaroOrvalia";

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void CreateFolderIfMissing(const std::wstring& path) {
    if (!Exists(path))
        ::CreateDirectoryW(path.c_str(), nullptr);
}

// The whole file, when it can be read and is of a size a settings file can have.
bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.get(), &size) || size.QuadPart > 64 * 1024 * 1024)
        return false;
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    return bytes.empty() ||
           (::ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) &&
            read == bytes.size());
}

// The unpacked marker may go into the settings file only when the profile
// writer keeps the rest of the player's file as it is; tried on a copy.
bool MarkerKeepsSettingsFile() {
    const std::wstring settings = SettingsFilePath();
    std::string before;
    if (!ReadWholeFile(settings, before))
        return false;
    const std::wstring trial = settings + L".orvtmp";
    bool keeps = false;
    if (::CopyFileW(settings.c_str(), trial.c_str(), FALSE) &&
        ::WritePrivateProfileStringW(L"Setting", L"start", L"1001", trial.c_str())) {
        std::string after;
        keeps = ReadWholeFile(trial, after) && KeepsOtherLines(before, after);
    }
    ::DeleteFileW(trial.c_str());
    return keeps;
}

UninstallEntryValues ValuesFor(const std::wstring& programCopy) {
    return {programCopy, fw::LoadResString(IDS_GAME_TITLE), fw::LoadResString(IDS_PUBLISHER),
            UninstallCommand(programCopy)};
}

void WriteProfileCopy(const UninstallEntryValues& values) {
    fw::WinApp* app = fw::WinApp::Current();
    if (!app)
        return;
    if (app->GetProfileString(kProfileSection, L"Path", L"no find!") == values.path)
        return;
    app->WriteProfileString(kProfileSection, L"Path", values.path);
    app->WriteProfileString(kProfileSection, L"DisplayName", values.displayName);
    app->WriteProfileString(kProfileSection, L"Publisher", values.publisher);
    app->WriteProfileString(kProfileSection, L"UninstallString", values.command);
}

// The copy is replaced when it has no version or an older one, whole: a
// start killed half-way leaves the old copy, never a cut one.
void RefreshProgramCopy(const std::wstring& running, const std::wstring& copy) {
    const std::wstring copyVersion = GetFileVersionString(copy);
    const std::wstring runningVersion = GetFileVersionString(running);
    if (CompareVersionTexts(copyVersion, runningVersion) < 0 ||
        CompareVersionTexts(copyVersion, L"0") <= 0)
        ReplaceFileWhole(running, copy);
}

}  // namespace

bool CreateShortcut(const std::wstring& arguments, const std::wstring& target,
                    const std::wstring& folder, const std::wstring& linkName, bool withIcon) {
    ComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))))
        return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link.As(&file)))
        return false;
    link->SetPath(target.c_str());
    link->SetArguments(arguments.c_str());
    link->SetDescription(L"");
    if (withIcon) {
        const std::wstring icon = fw::FolderOf(target) + L"\\res\\uninstall.ico";
        link->SetIconLocation(icon.c_str(), 0);
    }
    link->SetShowCmd(SW_SHOWNORMAL);
    const std::wstring linkPath = folder + L"\\" + linkName;
    if (linkPath.size() >= MAX_PATH)
        return false;  // would not fit the system's path limit; never cut it short
    return SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
}

void ExtractDefaults(std::wstring dataFolder) {
    const fw::ResourceBytes zip =
        fw::FindResourceBytes(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_DEFAULTS_ZIP), L"ZIP");
    ExtractDefaultsFrom(dataFolder, zip.data, zip.size);
}

void ExtractDefaultsFrom(const std::wstring& dataFolder, const void* data, std::size_t size) {
    const std::wstring res = dataFolder + L"\\res";
    wchar_t start[MAX_PATH] = {};
    ReadSetting(L"Setting", L"start", L"-1", start);
    if (std::wcstol(start, nullptr, 10) == 1001)
        return;
    CreateFolderIfMissing(res);

    ZipArchivePtr archive(data ? ZipOpenMemory(data, size) : nullptr);
    ZipSetBaseDir(archive.get(), res);
    ZipEntry entry;
    entry.index = 0;
    ZipGetEntry(archive.get(), -1, &entry);
    const int count = entry.index;
    // Marked unpacked only when every default file is really in place: a
    // full disk or an unreadable archive leaves the unpacking to the next start.
    bool inPlace = count > 0;
    for (int i = 0; i < count; ++i) {
        ZipEntry item;
        if (ZipGetEntry(archive.get(), i, &item) != ZIPRES_OK) {
            inPlace = false;
            continue;
        }
        const std::wstring name = item.name;
        // The user's own settings survive a new unpacking.
        if (name == L"systemset.ini" && Exists(res + L"\\" + name))
            continue;
        if (ZipExtractEntry(archive.get(), i, name) != ZIPRES_OK) {
            inPlace = false;
            // A cut settings file would pass for the player's own next time.
            ::DeleteFileW((res + L"\\" + name).c_str());
        }
    }
    archive.reset();

    const std::wstring leftover = res + L"\\data.zip";
    if (Exists(leftover))
        ::DeleteFileW(leftover.c_str());
    if (inPlace && MarkerKeepsSettingsFile())
        WriteSetting(L"Setting", L"start", std::to_wstring(1001).c_str());
}

void FirstRunSetup() {
    const std::wstring appData = GetAppDataFolder();
    const std::wstring running = fw::ModulePath();
    std::wstring data = appData + L"\\" + fw::LoadResString(IDS_DATA_OUTER);
    CreateFolderIfMissing(data);
    data += L"\\" + fw::LoadResString(IDS_DATA_INNER);
    CreateFolderIfMissing(data);

    ExtractDefaults(data);

    const std::wstring copy = data + L"\\" + ProgramCopyName();
    // What a replacement killed half-way (this start's copy, or an update's
    // swap) left beside the copy or beside the program that was updated.
    RemoveReplacementLeftover(copy);
    RemoveReplacementLeftover(running);
    const std::wstring title = fw::LoadResString(IDS_GAME_TITLE);
    const std::wstring desktopName =
        fw::LoadResString(IDS_PUBLISHER) + L"\u300a" + title + L"\u300b.lnk";
    const std::wstring programName = title + L".lnk";
    const std::wstring uninstallName = fw::LoadResString(IDS_UNINSTALL_LINK) + L".lnk";

    const std::wstring desktop = SpecialFolder(CSIDL_DESKTOP);
    if (!Exists(desktop + L"\\" + desktopName))
        CreateShortcut(L"1", copy, desktop, desktopName, false);

    const std::wstring programs = SpecialFolder(CSIDL_PROGRAMS);
    const std::wstring publisherGroup = programs + L"\\" + fw::LoadResString(IDS_PUBLISHER_GROUP);
    CreateFolderIfMissing(publisherGroup);
    const std::wstring group = publisherGroup + L"\\" + title;
    CreateFolderIfMissing(group);
    CreateShortcut(L"1", copy, group, programName, false);
    CreateShortcut(kUninstallSwitch, copy, group, uninstallName, true);

    const UninstallEntryValues values = ValuesFor(copy);
    const UninstallEntry entry = UninstallEntry::OpenOrCreate(values);
    WriteProfileCopy(values);
    RefreshProgramCopy(running, copy);
    // After the copy decision: the version and size the list shows are the copy's.
    entry.KeepCurrent({GetFileVersionString(copy), copy, data, InstalledSizeKb(copy, data + L"\\res")});
}

namespace {

// Valid from the start of a run on the worker until it has been waited for.
std::future<void> g_chores;
bool g_choresStarted = false;

void RunChoresWithOle() {
    // The shell links are COM objects.
    fw::OleScope ole;
    FirstRunSetup();
    startup_trace::Mark(L"first-run chores");
}

}  // namespace

void StartFirstRunSetup() {
    if (g_choresStarted)
        return;
    g_choresStarted = true;
    try {
        g_chores = std::async(std::launch::async, RunChoresWithOle);
    } catch (const std::system_error&) {
        // No thread to be had: here, then.
        RunChoresWithOle();
    }
}

bool FirstRunSetupRunning() {
    return g_chores.valid() && g_chores.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void FinishFirstRunSetup() {
    if (g_chores.valid())
        g_chores.get();
}
