// Text and path helpers every part shares: UTF-8 both ways, the leading
// number of a text, and the file name and folder of a path. No Windows
// headers, so they are tested natively.
#pragma once

#include <string>

namespace fw {

// Wide text (UTF-16 where wchar_t has 16 bits, else UTF-32) as UTF-8; a lone
// surrogate becomes U+FFFD.
std::string ToUtf8(const std::wstring& text);

// UTF-8 as wide text. Strict: overlong forms, surrogates, code points past
// U+10FFFF and cut sequences each give one U+FFFD, as the system's own
// conversion does. `valid`, when given, tells whether there were none.
std::wstring FromUtf8(const std::string& bytes, bool* valid = nullptr);

// Appends one code point: two UTF-16 units past the basic plane where
// wchar_t has 16 bits.
void AppendCodePoint(std::wstring& out, char32_t codePoint);

// The number a text starts with: leading white space and a sign accepted,
// reading stops at the first non-digit, no digits give 0; values past the
// 32-bit range saturate, as the C library's conversion does where long has
// 32 bits.
long LeadingNumber(const std::wstring& text);

// The text after the last backslash or slash of a path (all of it without one).
std::wstring FileNameOf(const std::wstring& path);
// The text before the last backslash or slash (empty without one).
std::wstring FolderOf(const std::wstring& path);
// The file name without its last extension.
std::wstring FileStemOf(const std::wstring& path);

}  // namespace fw
