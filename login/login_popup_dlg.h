// The interactive part of the login window: the platform's login page in our
// browser host, over a colour-keyed background with minimise and close
// buttons. It ends the login when the page navigates to the game address.
#pragma once

#include "controls/touch_button.h"
#include "framework/dialog.h"
#include "framework/dpi_scale.h"
#include "framework/handles.h"
#include "login/web_form_login.h"

#include <memory>

class CLanderLogin;

class CLoginPopupDlg : public fw::Dialog {
public:
    // The parent is the login window; any other window leaves m_login null.
    explicit CLoginPopupDlg(fw::Wnd* parent);
    ~CLoginPopupDlg() override;

    // Over the login window at its fixed offset, shown once the login window
    // is on screen and not minimised.
    void PlacePopup();
    // Lays the popup out again at the login window's scale, once that
    // changed (the picture moved to a monitor with another scale).
    void FollowPictureScale();

    BOOL PreTranslateMessage(MSG* msg) override;

    WebFormLogin* Browser() const { return m_browser.get(); }

    CLanderLogin* m_login;

protected:
    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateBrowser(const RECT& client);
    void SetUpButtons(const RECT& client);
    void MakeBackgroundBrush();
    fw::DpiScale ScaleOfPicture() const;
    // Below the popup's own title strip.
    RECT ContentRectIn(const RECT& client) const;
    BOOL ForwardKeyToPage(MSG* msg);

    void OnBtnMinimize();
    // The login window's quit prompt; nothing without a login window.
    void ConfirmQuit();
    void OnLoginNavigated();
    LRESULT OnSysCommand(UINT command);
    void OnWindowPosChanged(const WINDOWPOS& pos);
    LRESULT OnCtlColor(UINT message, HDC dc, HWND window);

    controls::CTouchButton m_btnMinimize;
    controls::CTouchButton m_btnClose;
    fw::UniqueGdi<HBRUSH> m_bkBrush;
    fw::DpiScale m_scale;
    std::unique_ptr<WebFormLogin> m_browser;
};
