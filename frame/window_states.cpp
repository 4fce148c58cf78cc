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
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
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
    // The whole screen, the taskbar included.
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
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
