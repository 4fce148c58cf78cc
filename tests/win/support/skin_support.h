// Helpers of the skinned-control tests and the skin gallery: GDI+ session,
// real input through SendInput, pumping with pre-translation, pixel capture
// and PNG output, and a plain host window for child controls.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "framework/app.h"
#include "framework/wnd.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace skin_support {

class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR m_token = 0;
};

// Runs this thread's messages through the pre-translation chain, as the
// program's loops do.
using testing_support::PumpFor;
using testing_support::PumpUntil;

// Input through the system's input queue.
void MoveMouse(int x, int y);
void MouseButton(bool down);
void ClickAt(int x, int y);
void PressKey(WORD virtualKey);
POINT CenterOf(HWND hwnd);  // screen coordinates

struct Rgb {
    int r, g, b;
};

// Pixels read back from the screen or a window DC, top-down.
class Capture {
public:
    Capture() = default;
    Capture(int width, int height) : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Rgb At(int x, int y) const;
    std::uint32_t Raw(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    std::uint32_t* Data() { return m_pixels.data(); }
    // Sum of r + g + b over a rectangle of the capture.
    double Brightness(const RECT& area) const;
    // Copies another capture into this one at (x, y).
    void Paste(const Capture& piece, int x, int y);
    bool Empty() const { return m_pixels.empty(); }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;  // 0x00RRGGBB
};

Capture CaptureDc(HDC dc, const RECT& area);
Capture CaptureScreen(const RECT& area);
Capture CaptureClient(HWND hwnd);  // the client area through the window's DC
RECT ScreenRectOf(HWND hwnd);
bool SavePng(const Capture& capture, const std::wstring& path);

bool Near(const Rgb& a, const Rgb& b, int tolerance);

// A top-level popup bound to a window object: fills its client area with
// one colour (or a custom painter) and counts the clicks its buttons report.
class HostWindow : public fw::Wnd {
public:
    HostWindow(const RECT& screenRect, COLORREF color);
    ~HostWindow() override;

    std::function<void(HDC, const RECT&)> painter;
    std::map<UINT, int> clicks;  // BN_CLICKED by control id

    // A push button child at client (x, y), size w x h.
    HWND AddButton(UINT id, int x, int y, int width, int height);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    COLORREF m_color;
};

// A desktop of one colour behind everything a test's program shows: a
// full-screen host, returned once the screen shows it; null when it never
// does. The window manager maps a window a while after Wine shows it and
// puts the one it maps last on top, so a program started before then would
// end up behind the desktop.
std::unique_ptr<HostWindow> ShowDesktop(COLORREF color, DWORD milliseconds = 10000);

}  // namespace skin_support
