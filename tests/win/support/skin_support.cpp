/*
 * Test-side helpers for driving and checking drawn windows. Input goes through SendInput, and
 * pixels are read from a DC into a DIB section and kept as 0x00RRGGBB Captures that can be
 * compared with Near, summed, pasted or saved as PNG. Saving as PNG needs a live GdiplusSession.
 * HostWindow is a plain popup that fills its background with one colour or a caller's painter, and
 * counts button clicks. ShowDesktop puts a disabled full-screen HostWindow behind the program and
 * waits until the screen shows its colour.
 */
#include "support/skin_support.h"

#include "controls/mem_dc.h"
#include "framework/handles.h"
#include "support/test_support.h"

#include <algorithm>
#include <cstdlib>

namespace skin_support {

GdiplusSession::GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
}

GdiplusSession::~GdiplusSession() {
    Gdiplus::GdiplusShutdown(m_token);
}

namespace {

void SendMouse(DWORD flags, int x = 0, int y = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        const int width = ::GetSystemMetrics(SM_CXSCREEN);
        const int height = ::GetSystemMetrics(SM_CYSCREEN);
        // Absolute input is in 0..65535 across the screen. For width 1920, x = 0 maps to 960 /
        // 1919 = 0 and x = 1919 maps to (1919 * 65535 + 960) / 1919 = 65535, so both edges land
        // exactly.
        input.mi.dx = static_cast<LONG>((x * 65535LL + width / 2) / (width - 1));
        input.mi.dy = static_cast<LONG>((y * 65535LL + height / 2) / (height - 1));
    }
    ::SendInput(1, &input, sizeof(input));
}

}  // namespace

void MoveMouse(int x, int y) {
    ::SetCursorPos(x, y);
    // The cursor is placed directly, and the same position is also queued as a move event, so
    // windows under it receive a mouse move through the input queue.
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y);
}

void MouseButton(bool down) {
    SendMouse(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
}

void ClickAt(int x, int y) {
    MoveMouse(x, y);
    MouseButton(true);
    MouseButton(false);
}

void PressKey(WORD virtualKey) {
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = virtualKey;
    // Down and up go in one SendInput call, so they enter the queue together and no other input is
    // slotted between them.
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}

POINT CenterOf(HWND hwnd) {
    const RECT rect = ScreenRectOf(hwnd);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

RECT ScreenRectOf(HWND hwnd) {
    RECT rect{};
    ::GetWindowRect(hwnd, &rect);
    return rect;
}

Rgb Capture::At(int x, int y) const {
    const std::uint32_t v = Raw(x, y);
    return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

double Capture::Brightness(const RECT& area) const {
    double sum = 0;
    // The rectangle is clipped to the capture, and a rectangle fully outside it gives 0. For
    // example, two white pixels sum to 2 * 765 = 1530.
    for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, m_height); ++y)
        for (int x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, m_width); ++x) {
            const Rgb c = At(x, y);
            sum += c.r + c.g + c.b;
        }
    return sum;
}

void Capture::Paste(const Capture& piece, int x, int y) {
    for (int row = 0; row < piece.Height(); ++row)
        for (int col = 0; col < piece.Width(); ++col) {
            const int tx = x + col, ty = y + row;
            // Pixels of the piece that fall outside this capture are skipped, so a piece can be
            // pasted partly off its edge.
            if (tx >= 0 && ty >= 0 && tx < m_width && ty < m_height)
                m_pixels[static_cast<size_t>(ty) * m_width + tx] = piece.Raw(col, row);
        }
}

Capture CaptureDc(HDC dc, const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // An empty or inverted area gives an empty Capture. A failed section or DC instead gives a
    // capture of the right size that is all zero.
    if (width <= 0 || height <= 0)
        return {};
    Capture capture(width, height);
    void* bits = nullptr;
    const fw::UniqueGdi<HBITMAP> section = controls::CreateArgbSection(dc, width, height, &bits);
    const fw::UniqueMemoryDc memory(::CreateCompatibleDC(dc));
    if (!section || !memory)
        return capture;
    {
        // The scope deselects the section from the memory DC before its bits are read. GdiFlush
        // makes sure batched GDI work has reached the section's memory.
        const fw::SelectedObject selected(memory.get(), section.get());
        ::BitBlt(memory.get(), 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
        ::GdiFlush();
    }
    const auto* source = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i)
        capture.Data()[i] = source[i] & 0x00FFFFFF;
    return capture;
}

Capture CaptureScreen(const RECT& area) {
    HDC screen = ::GetDC(nullptr);
    Capture capture = CaptureDc(screen, area);
    ::ReleaseDC(nullptr, screen);
    return capture;
}

Capture CaptureClient(HWND hwnd) {
    RECT client{};
    ::GetClientRect(hwnd, &client);
    HDC dc = ::GetDC(hwnd);
    Capture capture = CaptureDc(dc, client);
    ::ReleaseDC(hwnd, dc);
    return capture;
}

bool SavePng(const Capture& capture, const std::wstring& path) {
    if (capture.Empty())
        return false;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(capture.Width()) * capture.Height());
    for (int y = 0; y < capture.Height(); ++y)
        for (int x = 0; x < capture.Width(); ++x)
            pixels[static_cast<size_t>(y) * capture.Width() + x] = 0xFF000000 | capture.Raw(x, y);
    // The bitmap draws on `pixels` without owning it; both are locals, so the buffer lives as long
    // as the bitmap.
    Gdiplus::Bitmap bitmap(capture.Width(), capture.Height(), capture.Width() * 4, PixelFormat32bppRGB,
                           reinterpret_cast<BYTE*>(pixels.data()));
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, encoders);
    // The PNG encoder is found by its MIME type; without one, the capture is not saved and the
    // result is false.
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring(encoders[i].MimeType) == L"image/png")
            return bitmap.Save(path.c_str(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok;
    }
    return false;
}

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

HostWindow::HostWindow(const RECT& screenRect, COLORREF color) : m_color(color) {
    HWND hwnd = testing_support::CreatePlainWindow(WS_POPUP | WS_VISIBLE, screenRect);
    // Invalidating and then updating paints the window before the constructor returns, so a
    // capture taken right after sees its colour.
    SubclassWindow(hwnd);
    ::InvalidateRect(hwnd, nullptr, TRUE);
    ::UpdateWindow(hwnd);
}

HostWindow::~HostWindow() {
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
}

std::unique_ptr<HostWindow> ShowDesktop(COLORREF color, DWORD milliseconds) {
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    auto desktop = std::make_unique<HostWindow>(screen, color);
    // Like a real desktop it never takes the focus: a focusable one gets it
    // from the window manager whenever the program's windows pass it on
    // (a window disabled under a prompt) and comes up over them.
    ::EnableWindow(desktop->m_hWnd, FALSE);
    const Rgb wanted{GetRValue(color), GetGValue(color), GetBValue(color)};
    // The top corner and the middle: a panel may cover an edge.
    const POINT probes[] = {{10, 10}, {screen.right / 2, screen.bottom / 2}};
    const bool shown = PumpUntil(
        [&] {
            for (const POINT& probe : probes) {
                const Capture pixel = CaptureScreen(RECT{probe.x, probe.y, probe.x + 1, probe.y + 1});
                if (pixel.Empty() || !Near(pixel.At(0, 0), wanted, 2))
                    return false;
            }
            return true;
        },
        milliseconds);
    // If the colour never shows, the host is destroyed along with `desktop`, and the caller gets
    // null.
    return shown ? std::move(desktop) : nullptr;
}

HWND HostWindow::AddButton(UINT id, int x, int y, int width, int height) {
    return ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, y, width, height, m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleW(nullptr),
                             nullptr);
}

LRESULT HostWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (painter) {
            painter(dc, client);
        } else {
            HBRUSH brush = ::CreateSolidBrush(m_color);
            ::FillRect(dc, &client, brush);
            ::DeleteObject(brush);
        }
        // Returning TRUE marks the background as erased, so the painter's or the colour's fill is
        // what stays on screen.
        return TRUE;
    }
    // Only notifications carrying a control handle are counted, so menu and accelerator commands
    // with the same id are ignored.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && lParam)
        ++clicks[LOWORD(wParam)];
    return fw::Wnd::WindowProc(message, wParam, lParam);
}

}  // namespace skin_support
