// Resource strings and small text helpers.
#pragma once

#include <windows.h>

#include <string>

namespace fw {

// The string table entry as UTF-16; empty when it is missing.
std::wstring LoadResString(UINT id, HINSTANCE module = nullptr);

// Full path of a module (the running executable by default).
std::wstring ModulePath(HMODULE module = nullptr);

// The system's message text for an error code, without the trailing line break.
std::wstring SystemMessage(DWORD error);

// Two paths that name the same file as the file system compares names:
// ordinal, case-insensitive.
bool SamePath(const std::wstring& a, const std::wstring& b);

}  // namespace fw
