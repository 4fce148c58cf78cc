// Boss key and fullscreen: the two global hotkeys from the settings, the
// boss-key button and entering and leaving fullscreen.
#include "frame/lander_dlg.h"

#include "app/settings.h"
#include "hotkey/hotkey_text.h"

namespace {

// One hotkey from one setting; a key another program holds, or a text that
// names no key, simply does not work.
void RegisterSettingHotkey(HWND frame, int id, const wchar_t* key, const HotkeyText& hotkeys) {
    wchar_t text[260] = {};
    ReadSetting(L"Setting", key, L"0", text);
    if (text[0] == L'\0')
        return;
    ::UnregisterHotKey(frame, id);
    std::uint32_t modifiers = 0;
    std::uint32_t virtualKey = 0;
    hotkeys.ParseHotkey(text, modifiers, virtualKey);
    ::RegisterHotKey(frame, id, modifiers, virtualKey);
}

}  // namespace

void CLander_Q5Dlg::RegisterHotkeys() {
    const HotkeyText hotkeys;
    RegisterSettingHotkey(m_hWnd, HOTKEY_BOSS, L"screentoggle", hotkeys);
    RegisterSettingHotkey(m_hWnd, HOTKEY_FULLSCREEN, L"fullscreen", hotkeys);
}

void CLander_Q5Dlg::OnHotKey(int id) {
    switch (id) {
    case HOTKEY_BOSS:
        if (m_minimizedByButton == 0) {
            ::ShowWindow(m_hWnd, ::IsWindowVisible(m_hWnd) ? SW_HIDE : SW_SHOW);
        } else {
            // Back from the minimise button into the state before it.
            ::ShowWindow(m_hWnd, SW_SHOW);
            if (m_maximized)
                OnBtnMaximize();
            else
                OnBtnRestore();
            ::SetForegroundWindow(m_hWnd);
        }
        break;
    case HOTKEY_FULLSCREEN:
        // Only for the active frame: the foreground window is the frame's
        // last active popup.
        if (::GetForegroundWindow() != ::GetLastActivePopup(m_hWnd))
            break;
        if (m_fullScreen)
            LeaveFullScreenLayout();
        else
            EnterFullScreen();
        break;
    default:
        break;
    }
}

void CLander_Q5Dlg::OnBtnBossKey() {
    // The tray icon stays; the boss key or the tray brings the frame back.
    ::ShowWindow(m_hWnd, SW_HIDE);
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
    ShowButtons(SW_HIDE);
    ::UpdateWindow(m_hWnd);
}

void CLander_Q5Dlg::LeaveFullScreen() {
    if (!m_fullScreen)
        return;
    LeaveFullScreenLayout();
    InvalidateTitleStrip();
}

// Always back to the maximised state, whatever came before fullscreen.
void CLander_Q5Dlg::LeaveFullScreenLayout() {
    m_fullScreen = false;
    SendSysCommand(SC_MAXIMIZE);
    m_maximized = true;
    FitToWorkArea();
    LayoutButtons();
    ShowButtons(SW_SHOW);
    ShowRestoreButton(true);
}
