// The per-user data folder and the keys of its settings file.
#pragma once

#include <string>

// The user's roaming AppData folder, without a trailing backslash; empty
// when the system cannot say.
std::wstring GetAppDataFolder();

// AppData\zaro\orv\ with a trailing backslash; computed once per process.
std::wstring GetDataFolder();

// The file name of the program copy in the data folder, for this process:
// a download that carries on after its swap failed keeps the name of the
// program it was to replace, never its own temporary one.
std::wstring ProgramCopyName();

// One key of one section of the settings file, into a caller's buffer of 260
// wide characters (longer values are cut to 259); the default when missing.
void ReadSetting(std::wstring section, std::wstring key, std::wstring defaultValue, wchar_t* buffer);

// Writes one key, creating the key, section or file when missing.
void WriteSetting(std::wstring section, std::wstring key, const wchar_t* value);

// The settings file's full path.
std::wstring SettingsFilePath();
