// The game process's only window: the game page, placed inside the frame of
// the launcher process.
#pragma once

#include "framework/dialog.h"

#include <string>

class CGameWndDlg : public fw::Dialog {
public:
    CGameWndDlg(HWND frameWnd, std::wstring gameUrl);

protected:
    void OnOK() override {}
    void OnCancel() override {}
    void PostNcDestroy() override;

private:
    HWND m_frameWnd;
    std::wstring m_gameUrl;
};
