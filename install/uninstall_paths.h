// Which folders the uninstall's second stage may touch, decided from its
// command line alone. No Windows headers, so the rules are tested natively.
#pragma once

#include <string>

// The res folder beside the first stage's executable: its folder + "\res".
// Empty when that folder is not an absolute path (no backslash, an empty or
// drive- or folder-relative folder): then nothing is deleted, rather than a
// folder of the current drive or the current folder.
std::wstring ResFolderBeside(const std::wstring& firstStagePath);

// True for "X:\..." and "\\server\share...": paths that name the same place
// whatever the current drive and folder are.
bool IsAbsoluteWindowsPath(const std::wstring& path);

// A path the shell's file operation may be asked to delete: absolute, and
// without "*" or "?", which the shell would expand into other files.
bool IsShellDeletable(const std::wstring& path);
