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

// Puts a whole copy of `source` in place of `target`: the bytes go to a
// temporary file beside the target, are flushed, and the temporary file is
// moved over the target in one step. A process killed at any moment or a
// full disk leaves the target either old or new, never cut. False with the
// failing step's error as the last error; no temporary file is left then.
bool ReplaceFileWhole(const std::wstring& source, const std::wstring& target);

// The temporary file ReplaceFileWhole writes beside a target.
std::wstring ReplacementTempPath(const std::wstring& target);

// Deletes what a replacement killed half-way left beside the target.
void RemoveReplacementLeftover(const std::wstring& target);
