// Boss key and fullscreen keys: the two global hotkeys from the settings and
// the boss-key button; the states they switch live in window_states.cpp.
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
            LeaveFullScreen();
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
