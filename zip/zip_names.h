// Entry names of an archive: their decoding (UTF-8 or code page 437), their
// length, and the checks that keep an extracted path inside its folder.
// No operating system calls.
#pragma once

#include <cstddef>
#include <string>

// Longest path or name we produce, in UTF-16 code units (the system's 260-unit
// path buffers less the terminator).
constexpr std::size_t kZipMaxPath = 259;

// Either of the system's path separators.
inline bool ZipIsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Names: UTF-8 when the bytes are valid UTF-8, else the caller's legacy code
// page (CP437 by default).
bool ZipDecodeUtf8(const std::string& bytes, std::wstring& out);
std::wstring ZipDecodeCp437(const std::string& bytes);
std::size_t ZipUtf16Length(const std::wstring& text);

// Drops drive prefixes, leading separators and everything up to an inner
// "\..\"-like step, until none is left.
std::wstring ZipSanitiseName(std::wstring name);
// Starts with a separator or has a drive letter: not relative to any base.
bool ZipIsAbsolutePath(const std::wstring& path);
// A relative path that stays inside the folder it is joined to: no ".."-like
// part, no device name, no character Windows refuses in names.
bool ZipIsSafeRelativePath(const std::wstring& path);
