// The tray icon and its menu, the quit prompt, the server re-selection and
// the hook-up of the cache clearing.
#include "frame/lander_dlg.h"

#include "app/window_messages.h"
#include "controls/custom_message_box.h"
#include "frame/cache_clean.h"
#include "frame/frame_layout.h"
#include "framework/strings.h"
#include "framework/process.h"
#include "res/resource.h"

#include <algorithm>

namespace {

INT_PTR AskUser(const std::wstring& caption, const std::wstring& text) {
    controls::CCustomMessageBox box;
    box.SetTexts(caption, text);
    return box.DoModal();
}

}  // namespace

void CLander_Q5Dlg::AddTrayIcon(const std::wstring& tip, HWND window, HICON icon) {
    m_trayData = NOTIFYICONDATAW{};
    // The record this program was built with, on 32 and 64 bits alike.
    m_trayData.cbSize = sizeof(m_trayData);
    m_trayData.hWnd = window;
    m_trayData.uID = 0;
    m_trayData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_trayData.uCallbackMessage = WM_TRAYICON;
    m_trayData.hIcon = icon;
    const size_t length = std::min(tip.size(), std::size(m_trayData.szTip) - 1);
    std::copy_n(tip.c_str(), length, m_trayData.szTip);
    ::Shell_NotifyIconW(NIM_ADD, &m_trayData);
    // Set whatever the add gave, so the delete is still tried later.
    m_trayAdded = true;
}

void CLander_Q5Dlg::RemoveTrayIcon() {
    if (!m_trayAdded)
        return;
    ::Shell_NotifyIconW(NIM_DELETE, &m_trayData);
    m_trayAdded = false;
}

LRESULT CLander_Q5Dlg::OnTrayIcon(WPARAM, LPARAM mouseMessage) {
    switch (LOWORD(mouseMessage)) {
    case WM_LBUTTONDOWN:
        // A minimised frame stays minimised; a hidden one shows.
        ::ShowWindow(m_hWnd, SW_SHOW);
        ::SetForegroundWindow(m_hWnd);
        break;
    case WM_RBUTTONUP:
        ShowTrayMenu();
        break;
    default:
        break;
    }
    return 0;
}

void CLander_Q5Dlg::ShowTrayMenu() {
    fw::UniqueMenu menu(::LoadMenuW(fw::ResourceModule(), MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    HMENU popup = menu ? ::GetSubMenu(menu.get(), 0) : nullptr;
    if (!popup)
        return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    // The menu closes when the user clicks elsewhere only if the frame is in front.
    ::SetForegroundWindow(m_hWnd);
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, cursor.x - m_scale(frame_layout::kTrayMenuShift), cursor.y, 0, m_hWnd,
                     nullptr);
}

void CLander_Q5Dlg::OnTrayShowHide() {
    ::ShowWindow(m_hWnd, ::IsWindowVisible(m_hWnd) ? SW_HIDE : SW_SHOW);
}

void CLander_Q5Dlg::OnBtnClose() {
    ConfirmClose();
}

bool CLander_Q5Dlg::ConfirmClose() {
    const std::wstring text = L"是否退出" + fw::LoadResString(IDS_LAUNCHER_TITLE) + L"？";
    if (AskUser(L"关闭提示", text) != IDOK)
        return false;
    RemoveTrayIcon();
    CloseGameWindow();
    EndDialog(0);
    return true;
}

void CLander_Q5Dlg::OnBtnServer() {
    if (AskUser(L"选服", L"是否退出当前区服，重新选择新区服？") != IDOK)
        return;
    ReselectServer();
}

void CLander_Q5Dlg::ReselectServer() {
    ::ShowWindow(m_hWnd, SW_HIDE);
    CloseGameWindow();
    StartNewLauncher();
    // The tray icon goes with the frame's destruction.
    EndDialog(0);
}

// A fresh launcher, which begins with the login; nothing waits for it.
void CLander_Q5Dlg::StartNewLauncher() {
    fw::ProcessStart start;
    start.application = ProgramPath();
    fw::StartProcess(start);
}

void CLander_Q5Dlg::CreateOverlay() {
    m_overlay = std::make_unique<controls::CMenbanDlg>(m_hWnd);
    m_overlay->Create(IDD_MENBAN, m_hWnd);
    if (m_overlay->m_hWnd)
        ::ShowWindow(*m_overlay, SW_HIDE);
}

void CLander_Q5Dlg::OnBtnClearCache() {
    if (!m_overlay || !m_overlay->m_hWnd)
        return;
    RECT frame{};
    ::GetWindowRect(m_hWnd, &frame);
    m_overlay->SetText(L"");
    m_overlay->ShowOver(frame);
    fw::UniqueKernelHandle worker(::CreateThread(nullptr, 0, &CacheCleanThread, m_hWnd, 0, nullptr));
}

void CLander_Q5Dlg::OnCacheCleared() {
    if (!m_overlay || !m_overlay->m_hWnd)
        return;
    m_overlay->Hide();
}
