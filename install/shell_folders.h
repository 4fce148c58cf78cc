// The per-user folders the installation and the uninstall work in.
#pragma once

#include <string>

// A shell folder by CSIDL (desktop, start-menu programs) through its item id
// list; empty when the system cannot say.
std::wstring SpecialFolder(int csidl);

// The uninstall entry the installation writes under HKLM (64-bit view).
constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr wchar_t kUninstallSubkey[] = L"zaroOrvalia";
