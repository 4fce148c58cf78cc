// The frame's window states: maximised onto the work area, restored to its
// 1000 x 700 placement, minimised with the strip's button, fullscreen in and
// out. Every change of the three state flags happens here, and every state
// shows the strip's buttons that fit it.
#include "frame/lander_dlg.h"

#include "frame/frame_layout.h"
#include "frame/frame_rules.h"
#include "res/resource.h"

namespace {

constexpr UINT kRefitDelayMs = 10;

struct MonitorAreas {
    RECT work;    // the work area: less the taskbar
    RECT screen;  // the whole monitor
};

// Of the monitor the window is on. The primary monitor's work area is the
// system's, which follows a taskbar that is not the shell's.
MonitorAreas AreasOf(HWND window) {
    MonitorAreas areas{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &areas.work, 0);
    areas.screen = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    const HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (monitor && ::GetMonitorInfoW(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY)) {
        areas.work = info.rcWork;
        areas.screen = info.rcMonitor;
    }
    return areas;
}

}  // namespace

// All buttons but the one of maximise and restore that does not fit the
// state, none in fullscreen. The leaving ones go first, so maximise and
// restore are never shown at once.
void CLander_Q5Dlg::ShowStripButtons() {
    const unsigned unfitting = m_maximized ? IDC_BTN_MAXIMIZE : IDC_BTN_RESTORE;
    auto shown = [&](const frame_layout::ButtonSpec& spec) { return !m_fullScreen && spec.id != unfitting; };
    for (const frame_layout::ButtonSpec& spec : frame_layout::kButtons)
        if (!shown(spec))
            ::ShowWindow(Button(spec.id), SW_HIDE);
    for (const frame_layout::ButtonSpec& spec : frame_layout::kButtons)
        if (shown(spec))
            ::ShowWindow(Button(spec.id), SW_SHOW);
}

void CLander_Q5Dlg::FitToWorkArea() {
    RECT taskbar{};
    if (HWND tray = ::FindWindowW(L"Shell_TrayWnd", L""))
        ::GetWindowRect(tray, &taskbar);
    const RECT work = AreasOf(m_hWnd).work;
    const ScreenPoint origin = MaximizedOrigin({taskbar.left, taskbar.top, taskbar.right, taskbar.bottom},
                                              {work.left, work.top, work.right, work.bottom});
    ::SetWindowPos(m_hWnd, nullptr, origin.x, origin.y, work.right - work.left, work.bottom - work.top,
                   SWP_NOZORDER);
    ResizeGameWindow(0);
    InvalidateTitleStrip();
}

// A window manager maximises only a window it may resize, and Wine says so
// from WS_THICKFRAME alone: without it openbox refuses the maximised state
// on a desktop with a panel, and Wine takes the refusal for a restore. So the
// frame has the sizing style while maximised; WM_NCCALCSIZE keeps it without
// a border, and restored it has none, so the taskbar menu offers no "Size".
void CLander_Q5Dlg::SetSizingFrame(bool sizing) {
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    const LONG_PTR wanted = sizing ? style | WS_THICKFRAME : style & ~static_cast<LONG_PTR>(WS_THICKFRAME);
    if (wanted != style)
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, wanted);
}

// Sent, so the system has changed the state before the next step runs.
void CLander_Q5Dlg::SendSysCommand(UINT command) {
    ::SendMessageW(m_hWnd, WM_SYSCOMMAND, command, 0);
}

// Maximised onto the work area, the restore button in the shared place.
void CLander_Q5Dlg::MaximiseOntoWorkArea() {
    SendSysCommand(SC_MAXIMIZE);
    m_maximized = true;
    FitToWorkArea();  // it also has the strip drawn again at the new width
    LayoutButtons();
    ShowStripButtons();
}

// Back to the 1000 x 700 placement, the maximise button in the shared place.
void CLander_Q5Dlg::RestoreToPlacement() {
    m_maximized = false;
    SendSysCommand(SC_RESTORE);
    LayoutButtons();
    ResizeGameWindow(0);
    ShowStripButtons();
    InvalidateRestoredStrip();
}

void CLander_Q5Dlg::OnBtnMaximize() {
    m_minimizedByButton = 0;
    MaximiseOntoWorkArea();
}

void CLander_Q5Dlg::OnBtnRestore() {
    m_minimizedByButton = 0;
    RestoreToPlacement();
}

void CLander_Q5Dlg::OnBtnMinimize() {
    m_minimizedByButton = 1;
    SendSysCommand(SC_MINIMIZE);
}

void CLander_Q5Dlg::OnBtnFullScreen() {
    m_minimizedByButton = 0;
    EnterFullScreen();
}

void CLander_Q5Dlg::EnterFullScreen() {
    m_fullScreen = true;
    SendSysCommand(SC_MAXIMIZE);
    // The whole monitor, the taskbar included.
    const RECT screen = AreasOf(m_hWnd).screen;
    ::SetWindowPos(m_hWnd, nullptr, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
                   SWP_NOZORDER);
    ResizeGameWindow(1);
    ShowStripButtons();
    ::UpdateWindow(m_hWnd);
}

// Always back to the maximised state, whatever came before fullscreen.
void CLander_Q5Dlg::LeaveFullScreen() {
    if (!m_fullScreen)
        return;
    m_fullScreen = false;
    MaximiseOntoWorkArea();
}

void CLander_Q5Dlg::OnSysCommand(UINT command) {
    switch (command & 0xFFF0) {
    case SC_MAXIMIZE:
        // Before the system maximises: the window manager is asked then.
        SetSizingFrame(true);
        break;
    case SC_RESTORE:
        // Restored from the taskbar after a minimise from the maximised
        // state: the system puts back its own maximised size, the frame
        // fits itself onto the work area once that is done.
        if (m_maximized)
            ::SetTimer(m_hWnd, IDT_REFIT, kRefitDelayMs, nullptr);
        Default();
        if (!::IsZoomed(m_hWnd))
            SetSizingFrame(false);
        return;
    case SC_CLOSE:
        ConfirmClose();
        break;
    default:
        break;
    }
    Default();
}

// Moved to a monitor with another scale: the strip and its buttons at that
// scale, and the state kept there (maximised and fullscreen take the new
// monitor's areas, restored the place the system suggests).
void CLander_Q5Dlg::OnDpiChanged(UINT dpi, const RECT& suggested) {
    if (dpi == m_scale.dpi)
        return;
    m_scale = fw::DpiScale{dpi};
    if (m_chromePrepared)
        LoadStripPictures();
    if (m_fullScreen)
        EnterFullScreen();
    else if (m_maximized)
        FitToWorkArea();
    else
        ::SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                       suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutButtons();
    if (m_chromePrepared)
        for (controls::CTouchButton& button : m_buttons)
            button.ReloadImages(dpi);
    ResizeGameWindow(m_fullScreen ? 1 : 0);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
