/*
 * Thin wrappers over Win32 text and path calls that return std::wstring and report failure as an
 * empty string.
 */
#include "framework/strings.h"

#include <vector>

namespace fw {

std::wstring LoadResString(UINT id, HINSTANCE module) {
    if (!module)
        module = ::GetModuleHandleW(nullptr);
    // With a zero buffer size LoadStringW hands back a read-only pointer to
    // the resource text itself, whatever its length.
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    // A missing entry gives 0; resource strings are not null-terminated, so the returned length
    // bounds the copy.
    if (length <= 0 || !text)
        return {};
    return std::wstring(text, static_cast<std::size_t>(length));
}

std::wstring ModulePath(HMODULE module) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(module, buffer.data(),
                                                  static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        // GetModuleFileNameW returns the full buffer size when it cut the path, so only a shorter
        // length is whole; e.g. 260 back for 260 doubles the buffer to 520 and tries again.
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring message(text ? text : L"", length);
    if (text)
        ::LocalFree(text);
    // Only CR and LF are trimmed here; trailing spaces stay.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r'))
        message.pop_back();
    return message;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    // TRUE ignores case; there is no locale or normalisation, so a backslash and a forward slash
    // still differ.
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

}  // namespace fw
