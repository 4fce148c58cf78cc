#include "gamewnd/game_wnd_dlg.h"

#include "res/resource.h"

#include <utility>

CGameWndDlg::CGameWndDlg(HWND frameWnd, std::wstring gameUrl)
    : fw::Dialog(IDD_GAMEWND), m_frameWnd(frameWnd), m_gameUrl(std::move(gameUrl)) {}

void CGameWndDlg::PostNcDestroy() {
    delete this;
}
