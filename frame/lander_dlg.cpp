#include "frame/lander_dlg.h"

#include "framework/strings.h"
#include "login/lander_login.h"
#include "res/resource.h"

CLander_Q5Dlg::CLander_Q5Dlg() : fw::Dialog(IDD_LANDER_Q5_DIALOG) {}

BOOL CLander_Q5Dlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    ::SetWindowTextW(m_hWnd, fw::LoadResString(IDS_LAUNCHER_TITLE).c_str());
    // A borderless window of 1000 x 700 that still has a taskbar menu.
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX);

    // Quitting the login ends the process, so the frame only goes on after a
    // successful login.
    m_gameUrl = RunLogin();
    return TRUE;
}

std::wstring CLander_Q5Dlg::RunLogin() {
    CLanderLogin login;
    login.DoModal();
    return login.GetGameUrl();
}
