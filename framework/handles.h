// RAII owners for raw Win32 handles, in the manner of WIL's unique_any: one
// owner, movable, closed with the right function.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <utility>

namespace fw {

template <typename T, typename Traits>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T value) : m_value(value) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : m_value(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    T get() const { return m_value; }
    explicit operator bool() const { return Traits::IsValid(m_value); }
    T release() { return std::exchange(m_value, Traits::Invalid()); }
    void reset(T value = Traits::Invalid()) {
        if (Traits::IsValid(m_value))
            Traits::Close(m_value);
        m_value = value;
    }
    // For APIs that fill in a handle.
    T* put() {
        reset();
        return &m_value;
    }

private:
    T m_value = Traits::Invalid();
};

namespace traits {

struct Kernel {  // CreateFile and friends: invalid is INVALID_HANDLE_VALUE
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};
struct FindFile {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void Close(HANDLE h) { ::FindClose(h); }
};
struct RegKey {
    static HKEY Invalid() { return nullptr; }
    static bool IsValid(HKEY h) { return h != nullptr; }
    static void Close(HKEY h) { ::RegCloseKey(h); }
};
struct CryptProv {
    static HCRYPTPROV Invalid() { return 0; }
    static bool IsValid(HCRYPTPROV h) { return h != 0; }
    static void Close(HCRYPTPROV h) { ::CryptReleaseContext(h, 0); }
};
struct CryptHash {
    static HCRYPTHASH Invalid() { return 0; }
    static bool IsValid(HCRYPTHASH h) { return h != 0; }
    static void Close(HCRYPTHASH h) { ::CryptDestroyHash(h); }
};
struct GdiObject {
    static HGDIOBJ Invalid() { return nullptr; }
    static bool IsValid(HGDIOBJ h) { return h != nullptr; }
    static void Close(HGDIOBJ h) { ::DeleteObject(h); }
};
struct MemoryDc {
    static HDC Invalid() { return nullptr; }
    static bool IsValid(HDC h) { return h != nullptr; }
    static void Close(HDC h) { ::DeleteDC(h); }
};
struct Icon {
    static HICON Invalid() { return nullptr; }
    static bool IsValid(HICON h) { return h != nullptr; }
    static void Close(HICON h) { ::DestroyIcon(h); }
};
struct GlobalMemory {
    static HGLOBAL Invalid() { return nullptr; }
    static bool IsValid(HGLOBAL h) { return h != nullptr; }
    static void Close(HGLOBAL h) { ::GlobalFree(h); }
};
struct Library {
    static HMODULE Invalid() { return nullptr; }
    static bool IsValid(HMODULE h) { return h != nullptr; }
    static void Close(HMODULE h) { ::FreeLibrary(h); }
};

}  // namespace traits

using UniqueFile = UniqueHandle<HANDLE, traits::Kernel>;
using UniqueKernelHandle = UniqueHandle<HANDLE, traits::Kernel>;
using UniqueFind = UniqueHandle<HANDLE, traits::FindFile>;
using UniqueHKey = UniqueHandle<HKEY, traits::RegKey>;
using UniqueCryptProv = UniqueHandle<HCRYPTPROV, traits::CryptProv>;
using UniqueCryptHash = UniqueHandle<HCRYPTHASH, traits::CryptHash>;
using UniqueGdiObject = UniqueHandle<HGDIOBJ, traits::GdiObject>;
using UniqueMemoryDc = UniqueHandle<HDC, traits::MemoryDc>;
using UniqueIcon = UniqueHandle<HICON, traits::Icon>;
using UniqueGlobal = UniqueHandle<HGLOBAL, traits::GlobalMemory>;
using UniqueLibrary = UniqueHandle<HMODULE, traits::Library>;

// A typed GDI object (HBITMAP, HBRUSH, HFONT ...) deleted with DeleteObject.
template <typename T>
class UniqueGdi {
public:
    UniqueGdi() = default;
    explicit UniqueGdi(T value) : m_owner(static_cast<HGDIOBJ>(value)) {}
    T get() const { return static_cast<T>(m_owner.get()); }
    explicit operator bool() const { return static_cast<bool>(m_owner); }
    void reset(T value = nullptr) { m_owner.reset(static_cast<HGDIOBJ>(value)); }
    T release() { return static_cast<T>(m_owner.release()); }

private:
    UniqueGdiObject m_owner;
};

}  // namespace fw
