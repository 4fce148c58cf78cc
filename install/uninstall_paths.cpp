#include "install/uninstall_paths.h"

namespace {

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

bool IsAbsoluteWindowsPath(const std::wstring& path) {
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && path[2] == L'\\')
        return true;
    // UNC: two backslashes, a server name, a backslash, a share name.
    if (path.size() < 5 || path[0] != L'\\' || path[1] != L'\\')
        return false;
    const auto serverEnd = path.find(L'\\', 2);
    return serverEnd != std::wstring::npos && serverEnd > 2 && serverEnd + 1 < path.size() &&
           path[serverEnd + 1] != L'\\';
}

std::wstring ResFolderBeside(const std::wstring& firstStagePath) {
    const auto slash = firstStagePath.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash == 0)
        return {};
    // The folder itself must be absolute; "C:" alone stands for the root.
    const std::wstring folder = firstStagePath.substr(0, slash);
    return IsAbsoluteWindowsPath(folder + L"\\") ? folder + L"\\res" : std::wstring();
}

bool IsShellDeletable(const std::wstring& path) {
    return IsAbsoluteWindowsPath(path) && path.find_first_of(L"*?") == std::wstring::npos;
}
