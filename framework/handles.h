// RAII owners for raw Win32 handles, in the manner of WIL's unique_any: one
// owner, movable, closed with the right function.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <objbase.h>

#include <utility>

namespace fw {

// Owns one value of T. Traits supplies the empty value, the validity test and the close call, so
// each owner type behaves the same way. A held value is closed only at reset, destruction or
// move-assignment, and only if the traits call it valid.
template <typename T, typename Traits>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T value) : m_value(value) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    // Moving leaves the source holding Traits::Invalid(), so the source's destructor closes
    // nothing.
    UniqueHandle(UniqueHandle&& other) noexcept : m_value(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // On self-move the object is left untouched.
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    T get() const { return m_value; }
    // True only for a value the traits call valid; for Kernel both null and INVALID_HANDLE_VALUE
    // read as false.
    explicit operator bool() const { return Traits::IsValid(m_value); }
    // Gives up ownership without closing, so the caller becomes responsible for closing the
    // returned value.
    T release() { return std::exchange(m_value, Traits::Invalid()); }
    // The held value is closed before the new one is stored, so the value passed in must not be
    // the one already held.
    void reset(T value = Traits::Invalid()) {
        if (Traits::IsValid(m_value))
            Traits::Close(m_value);
        m_value = value;
    }
    // For APIs that fill in a handle.
    T* put() {
        // Closes any held value before handing out the address, so an API that writes a new handle
        // here does not overwrite a live one.
        reset();
        return &m_value;
    }

private:
    T m_value = Traits::Invalid();
};

namespace traits {

// Both null and INVALID_HANDLE_VALUE count as empty, since Win32 creation calls fail with one or
// the other depending on the call; the stored empty value is INVALID_HANDLE_VALUE.
struct Kernel {  // CreateFile and friends: invalid is INVALID_HANDLE_VALUE
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};
// Same empty tests as Kernel, but closed with FindClose, which find handles need instead of
// CloseHandle.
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
// Provider handles are integers, so zero is the empty value; flags 0 are passed on release.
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
// Untyped GDI handle; UniqueGdi below wraps it with a typed interface.
struct GdiObject {
    static HGDIOBJ Invalid() { return nullptr; }
    static bool IsValid(HGDIOBJ h) { return h != nullptr; }
    static void Close(HGDIOBJ h) { ::DeleteObject(h); }
};
// For DCs that are created and must be deleted; DCs from GetDC or BeginPaint go through WindowDc
// and PaintDc instead.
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
struct Menu {
    static HMENU Invalid() { return nullptr; }
    static bool IsValid(HMENU h) { return h != nullptr; }
    static void Close(HMENU h) { ::DestroyMenu(h); }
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
using UniqueMenu = UniqueHandle<HMENU, traits::Menu>;

// A global memory block kept locked while it is owned: unlocked, then freed.
class LockedGlobal {
public:
    LockedGlobal() = default;
    // Locks the block it takes; left empty (the block freed) when that fails.
    explicit LockedGlobal(UniqueGlobal block) : m_block(std::move(block)) {
        // GlobalLock returns null on failure, so m_data doubles as the validity flag, and a block
        // that cannot be locked is freed at once. Result: m_data is non-null exactly when a block
        // is owned and locked.
        m_data = m_block ? ::GlobalLock(m_block.get()) : nullptr;
        if (!m_data)
            m_block.reset();
    }
    LockedGlobal(LockedGlobal&& other) noexcept
        : m_block(std::move(other.m_block)), m_data(std::exchange(other.m_data, nullptr)) {}
    // Unlocks and frees the held block before taking the other's; the source is left with neither
    // block nor pointer.
    LockedGlobal& operator=(LockedGlobal&& other) noexcept {
        if (this != &other) {
            reset();
            m_block = std::move(other.m_block);
            m_data = std::exchange(other.m_data, nullptr);
        }
        return *this;
    }
    LockedGlobal(const LockedGlobal&) = delete;
    LockedGlobal& operator=(const LockedGlobal&) = delete;
    ~LockedGlobal() { reset(); }

    // Unlocks before freeing because the pointer is only usable while the lock holds; clearing
    // both keeps the invariant and makes repeat calls do nothing.
    void reset() {
        if (m_data)
            ::GlobalUnlock(m_block.get());
        m_data = nullptr;
        m_block.reset();
    }
    HGLOBAL get() const { return m_block.get(); }
    void* data() const { return m_data; }
    // Testing the pointer is enough, since an owned block is always a locked one here.
    explicit operator bool() const { return m_data != nullptr; }

private:
    UniqueGlobal m_block;
    void* m_data = nullptr;
};

// A typed GDI object (HBITMAP, HBRUSH, HFONT ...) deleted with DeleteObject.
template <typename T>
class UniqueGdi {
public:
    UniqueGdi() = default;
    // Stored as HGDIOBJ; get() and release() cast back to T, so T must be the type the object was
    // made as.
    explicit UniqueGdi(T value) : m_owner(static_cast<HGDIOBJ>(value)) {}
    T get() const { return static_cast<T>(m_owner.get()); }
    explicit operator bool() const { return static_cast<bool>(m_owner); }
    void reset(T value = nullptr) { m_owner.reset(static_cast<HGDIOBJ>(value)); }
    T release() { return static_cast<T>(m_owner.release()); }

private:
    UniqueGdiObject m_owner;
};

// The paint DC of one WM_PAINT: BeginPaint here, EndPaint on scope exit.
class PaintDc {
public:
    // Members initialise in declaration order, so m_paint is zeroed before BeginPaint fills it;
    // declaring m_dc above m_paint would wipe the paint data after BeginPaint.
    explicit PaintDc(HWND hwnd) : m_hwnd(hwnd), m_dc(::BeginPaint(hwnd, &m_paint)) {}
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    // EndPaint is skipped when BeginPaint failed and returned null.
    ~PaintDc() {
        if (m_dc)
            ::EndPaint(m_hwnd, &m_paint);
    }
    HDC get() const { return m_dc; }
    // Converts implicitly so the object can be passed straight to GDI calls.
    operator HDC() const { return m_dc; }
    const PAINTSTRUCT& paint() const { return m_paint; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_paint{};
    HDC m_dc;
};

// A window's (or, with null, the screen's) DC: GetDC here, ReleaseDC on scope exit.
class WindowDc {
public:
    // With a null hwnd GetDC gives the screen DC, which SystemDpi reads; ReleaseDC gets the same
    // hwnd back.
    explicit WindowDc(HWND hwnd) : m_hwnd(hwnd), m_dc(::GetDC(hwnd)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (m_dc)
            ::ReleaseDC(m_hwnd, m_dc);
    }
    HDC get() const { return m_dc; }
    operator HDC() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }

private:
    HWND m_hwnd;
    HDC m_dc;
};

// An object selected into a DC; the one it replaced goes back on scope exit.
class SelectedObject {
public:
    SelectedObject() = default;
    // Selects only when both DC and object are non-null; otherwise m_previous stays null and reset
    // restores nothing.
    SelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(dc && object ? ::SelectObject(dc, object) : nullptr) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    SelectedObject(SelectedObject&& other) noexcept
        : m_dc(std::exchange(other.m_dc, nullptr)), m_previous(std::exchange(other.m_previous, nullptr)) {}
    SelectedObject& operator=(SelectedObject&& other) noexcept {
        if (this != &other) {
            reset();
            m_dc = std::exchange(other.m_dc, nullptr);
            m_previous = std::exchange(other.m_previous, nullptr);
        }
        return *this;
    }
    ~SelectedObject() { reset(); }
    // Puts the previous object back now.
    void reset() {
        // A failed selection leaves null or HGDI_ERROR here; either means there is nothing to put
        // back.
        if (m_dc && m_previous && m_previous != HGDI_ERROR)
            ::SelectObject(m_dc, m_previous);
        // Clearing both makes a second reset, or the destructor after an early reset, do nothing.
        m_dc = nullptr;
        m_previous = nullptr;
    }

private:
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// Both handles CreateProcess hands back.
class UniqueProcessInformation {
public:
    UniqueProcessInformation() = default;
    UniqueProcessInformation(const UniqueProcessInformation&) = delete;
    UniqueProcessInformation& operator=(const UniqueProcessInformation&) = delete;
    ~UniqueProcessInformation() { reset(); }
    // For CreateProcess's last argument.
    PROCESS_INFORMATION* put() {
        // Closes handles from an earlier launch and zeroes the struct before CreateProcess writes
        // into it.
        reset();
        return &m_info;
    }
    const PROCESS_INFORMATION& get() const { return m_info; }
    HANDLE process() const { return m_info.hProcess; }
    HANDLE thread() const { return m_info.hThread; }
    // The process handle handed to the caller, who closes it.
    HANDLE release_process() {
        // Only the process handle leaves; the thread handle stays owned and is closed by reset or
        // the destructor.
        const HANDLE process = m_info.hProcess;
        m_info.hProcess = nullptr;
        return process;
    }
    void reset() {
        // Thread then process are closed, each only when non-null, and the struct is zeroed so
        // repeat calls close nothing twice.
        if (m_info.hThread)
            ::CloseHandle(m_info.hThread);
        if (m_info.hProcess)
            ::CloseHandle(m_info.hProcess);
        m_info = PROCESS_INFORMATION{};
    }

private:
    PROCESS_INFORMATION m_info{};
};

// Memory from CoTaskMemAlloc (shell item id lists, strings COM hands out).
template <typename T>
class UniqueCoTaskMem {
public:
    UniqueCoTaskMem() = default;
    explicit UniqueCoTaskMem(T* value) : m_value(value) {}
    UniqueCoTaskMem(const UniqueCoTaskMem&) = delete;
    UniqueCoTaskMem& operator=(const UniqueCoTaskMem&) = delete;
    UniqueCoTaskMem(UniqueCoTaskMem&& other) noexcept : m_value(other.release()) {}
    // Moves ownership like UniqueHandle: the source is left null, and the old block of the target
    // is freed first.
    UniqueCoTaskMem& operator=(UniqueCoTaskMem&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~UniqueCoTaskMem() { reset(); }
    T* get() const { return m_value; }
    explicit operator bool() const { return m_value != nullptr; }
    T* release() { return std::exchange(m_value, nullptr); }
    void reset(T* value = nullptr) {
        if (m_value)
            ::CoTaskMemFree(m_value);
        m_value = value;
    }
    T** put() {
        // Frees any held block first, so an out-parameter API writing a new pointer here cannot
        // leak the old one.
        reset();
        return &m_value;
    }

private:
    T* m_value = nullptr;
};

}  // namespace fw
