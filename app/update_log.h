// The update log and the file helpers the updater, swap and install share.
#pragma once

#include <string>

// The line that closes each update attempt in the log.
inline constexpr wchar_t kUpdateLogSeparator[] = L"=====================";

// Appends one line (UTF-16LE, CR LF) to res\update.log in the data folder.
// 0 when written, -1 when the file could not be opened or written.
int WriteUpdateLog(std::wstring text);

// The log's full path.
std::wstring UpdateLogPath();

// FileVersion of every translation of the version resource, run together;
// "" for a missing file, "None VerSion Supprot" without version resource.
std::wstring GetFileVersionString(std::wstring path);

// True when the folder (no trailing backslash) holds nothing but "." and
// "..", or cannot be listed (a missing folder). A path too long to list
// counts as not empty.
bool IsFolderEmpty(std::wstring path);

// Appends the file's MD5 digest as 32 lowercase hex digits; 1 on success.
int GetFileMd5(std::wstring path, std::wstring& digest);
