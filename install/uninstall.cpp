#include "install/uninstall.h"

#include "framework/text.h"
#include "app/command_line.h"
#include "app/update_log.h"
#include "controls/custom_message_box.h"
#include "framework/handles.h"
#include "framework/strings.h"
#include "framework/process.h"
#include "app/settings.h"
#include "install/browser_features.h"
#include "install/shell_folders.h"
#include "install/uninstall_entry.h"
#include "install/uninstall_paths.h"
#include "res/resource.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

namespace {

// The first stage may still be ending, holding its executable, when the
// second starts: its deletion is retried for a while.
constexpr DWORD kDeleteRetryMs = 10000;
constexpr DWORD kDeleteRetryStepMs = 200;

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool InUse(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

struct LinkNames {
    std::wstring desktop, program, uninstall;
};

LinkNames LoadLinkNames() {
    const std::wstring title = fw::LoadResString(IDS_GAME_TITLE);
    return {fw::LoadResString(IDS_PUBLISHER) + L"\u300a" + title + L"\u300b.lnk", title + L".lnk",
            fw::LoadResString(IDS_UNINSTALL_LINK) + L".lnk"};
}

bool UserConfirms() {
    controls::CCustomMessageBox box;
    box.SetTexts(L"卸载", L"您是否确认卸载《" + fw::LoadResString(IDS_GAME_TITLE) + L"》？");
    // Only a real OK goes on: a box that could not be shown (-1) is no yes.
    return box.DoModal() == IDOK;
}

void StartSecondStage(const std::wstring& temporary, const std::wstring& self) {
    fw::ProcessStart start;
    start.application = temporary;
    start.commandLine = SecondStageCommandLine(self);
    fw::StartProcess(start);
}

// Plain deletion (not to the recycle bin), retried while the first stage
// still holds the file. The running executable itself is never waited for.
void DeleteFirstStageExecutable(const std::wstring& path) {
    if (path.empty() || fw::SamePath(path, fw::ModulePath()))
        return;
    const DWORD start = ::GetTickCount();
    while (Exists(path) && !::DeleteFileW(path.c_str())) {
        if (!InUse(::GetLastError()) || ::GetTickCount() - start >= kDeleteRetryMs)
            return;
        ::Sleep(kDeleteRetryStepMs);
    }
}

void DeleteIfEmpty(std::wstring folder) {
    // IsFolderEmpty also says yes for a folder it cannot list; only a folder
    // that is there is worth the shell's attention.
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    if (IsFolderEmpty(folder))
        DeleteAndNotify(folder);
}

}  // namespace

bool ShellDelete(std::wstring path) {
    if (!IsShellDeletable(path))
        return false;
    // The shell reads a list of names, each NUL-ended, closed by one more NUL.
    path.push_back(L'\0');
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = nullptr;
    operation.wFunc = FO_DELETE;
    operation.pFrom = path.c_str();
    operation.pTo = nullptr;
    // No error boxes either: a missing shortcut fails quietly.
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;
    return ::SHFileOperationW(&operation) == 0;
}

void NotifyShellRemoved(std::wstring& path) {
    ::SHChangeNotify(SHCNE_RMDIR | SHCNE_INTERRUPT, SHCNF_PATHW | SHCNF_FLUSH, path.c_str(), nullptr);
    const auto slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos)
        return;
    path.erase(slash);
    ::SHChangeNotify(SHCNE_UPDATEDIR | SHCNE_INTERRUPT, SHCNF_PATHW | SHCNF_FLUSH, path.c_str(), nullptr);
}

bool DeleteAndNotify(std::wstring& path) {
    if (!ShellDelete(path))
        return false;
    NotifyShellRemoved(path);
    return true;
}

void RunUninstallFirstStage() {
    if (!UserConfirms())
        return;
    const std::wstring self = fw::ModulePath();
    const std::wstring appData = GetAppDataFolder();
    if (appData.empty())
        return;  // no known place for the temporary copy
    const std::wstring cache = appData + L"\\cache";
    if (!Exists(cache))
        ::CreateDirectoryW(cache.c_str(), nullptr);
    const std::wstring temporary = appData + fw::LoadResString(IDS_UNINSTALL_TMP);
    ::CopyFileW(self.c_str(), temporary.c_str(), FALSE);
    StartSecondStage(temporary, self);
    DeleteUninstallEntries();
    // Written under the file name of every start: this program, the copy the
    // player uninstalls, and a download whose swap failed and that went on
    // as the launcher under its own name.
    for (const std::wstring& name : {fw::FileNameOf(self), fw::FileNameOf(fw::LoadResString(IDS_UPDATE_TMP_NAME))})
        RemoveBrowserFeatures(name);
}

void RunUninstallSecondStage(const std::wstring& firstStagePath) {
    const LinkNames names = LoadLinkNames();

    const std::wstring desktop = SpecialFolder(CSIDL_DESKTOP);
    if (!desktop.empty()) {
        std::wstring link = desktop + L"\\" + names.desktop;
        DeleteAndNotify(link);
    }

    const std::wstring programs = SpecialFolder(CSIDL_PROGRAMS);
    const std::wstring publisherGroup =
        programs.empty() ? std::wstring() : programs + L"\\" + fw::LoadResString(IDS_PUBLISHER_GROUP);
    const std::wstring group =
        programs.empty() ? std::wstring() : publisherGroup + L"\\" + fw::LoadResString(IDS_GAME_TITLE);
    if (!group.empty()) {
        std::wstring uninstallLink = group + L"\\" + names.uninstall;
        DeleteAndNotify(uninstallLink);
        std::wstring programLink = group + L"\\" + names.program;
        DeleteAndNotify(programLink);
    }

    DeleteFirstStageExecutable(firstStagePath);

    // Settings, update log and icon. No folder is named by a path without
    // one: never a folder of the current drive or the current folder.
    std::wstring res = ResFolderBeside(firstStagePath);
    if (!res.empty() && ShellDelete(res))
        NotifyShellRemoved(res);

    if (!group.empty()) {
        DeleteIfEmpty(group);
        DeleteIfEmpty(publisherGroup);
    }
}
