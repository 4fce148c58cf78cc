// The least a program does to show the login picture: PNG 319 from its own
// resources, drawn into a 32-bit DIB section and put on screen centred with
// UpdateLayeredWindow. Shared by the minimal programs of the start benchmarks.
#pragma once

#include "framework/handles.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>
#include <wrl/client.h>

#include <memory>

namespace baseline_picture {

// Finds the "PNG" resource, locks its bytes, wraps them in a memory stream and lets GDI+ decode
// it; a missing resource, failed load or lock, or failed stream gives null.
inline std::unique_ptr<Gdiplus::Bitmap> Load(HINSTANCE instance) {
    HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(319), L"PNG");
    HGLOBAL loaded = found ? ::LoadResource(instance, found) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes)
        return nullptr;
    Microsoft::WRL::ComPtr<IStream> stream;
    // Attach adopts the reference SHCreateMemStream returns without adding one, so the stream is
    // released once when the ComPtr goes.
    stream.Attach(::SHCreateMemStream(static_cast<const BYTE*>(bytes), ::SizeofResource(instance, found)));
    if (!stream)
        return nullptr;
    return std::unique_ptr<Gdiplus::Bitmap>(Gdiplus::Bitmap::FromStream(stream.Get()));
}

// Destroying the window ends the caller's message loop; everything else gets default handling.
inline LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY)
        ::PostQuitMessage(0);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// The shown picture's window; null when the picture cannot be loaded. GDI+
// must be up.
inline HWND Show(HINSTANCE instance) {
    const auto picture = Load(instance);
    if (!picture)
        return nullptr;
    const int width = static_cast<int>(picture->GetWidth());
    const int height = static_cast<int>(picture->GetHeight());
    WNDCLASSW wc{};
    wc.lpfnWndProc = &WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"OrvLoginBaseline";
    ::RegisterClassW(&wc);
    // Centred on the primary screen: a 1210-wide picture on a 1920-wide screen gives x = 355.
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    HWND window = ::CreateWindowExW(WS_EX_LAYERED, wc.lpszClassName, L"OrvLoginBaseline", WS_POPUP, x, y, width,
                                    height, nullptr, nullptr, instance, nullptr);
    const fw::WindowDc screen(nullptr);
    const fw::UniqueMemoryDc memory(::CreateCompatibleDC(screen));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so its rows match the GDI+ bitmap below, whose
    // first row is the top and whose stride is width * 4.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const fw::UniqueGdi<HBITMAP> dib(::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const fw::SelectedObject selected(memory.get(), dib.get());
    {
        // GDI+ draws straight into the DIB's bits as premultiplied ARGB, the form
        // UpdateLayeredWindow with AC_SRC_ALPHA expects; the scope ends the drawing before the DIB
        // is read.
        Gdiplus::Bitmap target(width, height, width * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(bits));
        Gdiplus::Graphics graphics(&target);
        graphics.DrawImage(picture.get(), 0, 0, width, height);
    }
    POINT position{x, y};
    SIZE size{width, height};
    POINT source{0, 0};
    // Constant alpha 255 leaves per-pixel alpha alone to decide transparency.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(window, screen, &position, &size, memory.get(), &source, 0, &blend, ULW_ALPHA);
    ::ShowWindow(window, SW_SHOW);
    // The caller runs the message loop; the picture's bitmap is freed on return, its pixels
    // already in the layered window.
    return window;
}

}  // namespace baseline_picture
