/*
 * Finds the DPI to scale by. It asks user32 for the per-window or system value when those exports
 * exist, then falls back to the screen DC's LOGPIXELSY, and to 96 when even that reads 0.
 * DpiOfWindow drops to SystemDpi when it has no window or the answer is 0.
 */
#include "framework/dpi.h"

#include "framework/handles.h"

namespace fw {
namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();

// Windows 10 1607 and later; looked up so the program still starts on 7.
template <typename Fn>
Fn User32Function(const char* name) {
    // Returns null when the export is absent; the static locals in the callers make this lookup
    // happen once per function.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

UINT DpiOfDc(HDC dc) {
    const int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

}  // namespace

UINT DpiOfWindow(HWND window) {
    static const auto forWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (forWindow && window) {
        const UINT dpi = forWindow(window);
        if (dpi != 0)
            return dpi;
    }
    return SystemDpi();
}

UINT SystemDpi() {
    static const auto forSystem = User32Function<GetDpiForSystemFn>("GetDpiForSystem");
    if (forSystem) {
        const UINT dpi = forSystem();
        if (dpi != 0)
            return dpi;
    }
    const WindowDc screen(nullptr);
    return DpiOfDc(screen);
}

}  // namespace fw
