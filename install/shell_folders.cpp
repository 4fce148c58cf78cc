/*
 * Resolves a CSIDL to a file-system path through its item id list, returning an empty string when
 * either step fails.
 */
#include "install/shell_folders.h"

#include "framework/handles.h"

#include <windows.h>
#include <shlobj.h>

std::wstring SpecialFolder(int csidl) {
    fw::UniqueCoTaskMem<ITEMIDLIST> list;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, csidl, list.put())) || !list)
        return {};
    wchar_t path[MAX_PATH] = {};
    if (!::SHGetPathFromIDListW(list.get(), path))
        return {};
    return path;
}
