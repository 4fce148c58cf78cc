// The game process's only window: the game page, placed inside the frame of
// the launcher process below its title strip.
#pragma once

#include "framework/dialog.h"
#include "gamewnd/my_html_view.h"

#include <memory>
#include <string>

class CGameWndDlg : public fw::Dialog {
public:
    CGameWndDlg(HWND frameWnd, std::wstring gameUrl);
    ~CGameWndDlg() override;

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    // The window never ends through the dialog's OK or cancel path.
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    // Posted to itself by OnInitDialog: makes the page view and navigates it.
    static constexpr UINT kCreateViewMessage = WM_APP + 1;

    void OnClose();
    void OnSize(UINT type, SIZE size);
    LRESULT OnGameReload();
    LRESULT OnGameResize(bool coverTitleStrip, int stripHeight);
    LRESULT OnCreateView();

    void CreateView();
    void NavigateToGame();
    void FitUnderTitleStrip();
    void FitViewToClient();
    void StartWatchdog();

    std::unique_ptr<CMyHtmlView> m_view;
    HWND m_frameWnd;
    std::wstring m_gameUrl;
    bool m_closed = false;
};
