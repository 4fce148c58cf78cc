// The layered login window the frame runs before it shows itself; it ends
// with the game URL once the login page reports a successful login.
#pragma once

#include "framework/dialog.h"
#include "login/login_picture.h"

#include <cstdint>
#include <memory>
#include <string>

class CLoginPopupDlg;

class CLanderLogin : public fw::Dialog {
public:
    CLanderLogin();
    ~CLanderLogin() override;

    // The address of the login page's final navigation; empty until then.
    std::wstring GetGameUrl() const { return m_gameUrl; }

    // The quit prompt of the login window and its popup, modal to both: OK
    // ends the process with code 0, any other answer changes nothing. A
    // request while the prompt is up leaves that one prompt in front; one
    // before the popup exists is asked once it does.
    void ConfirmQuit();

    CLoginPopupDlg* Popup() const { return m_popup.get(); }
    // The display scale the picture is drawn at; the popup takes it too.
    UINT PictureDpi() const { return m_dpi; }

    // The program copy, links, entry and defaults, on a thread of their own,
    // once the login page is on screen (or a few seconds after the popup);
    // waited for before the update check, the frame and a quit.
    void StartFirstRunChores();

    // Written by the popup when the login succeeds.
    std::wstring m_gameUrl;

protected:
    BOOL OnInitDialog() override;
    // Enter, Escape and a close routed as IDCANCEL never end the login.
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Puts the picture on screen with its per-pixel transparency; the window
    // takes the picture's size.
    void RedrawLayered(const login_picture::Composed& picture);
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void CreatePopup();
    // What the start does after the picture is on screen: the popup with the
    // login page.
    void OnFinishStart();
    void StartOle();
    void CompleteFirstRunChores();
    UINT m_dpi = 96;  // the scale the picture is drawn at
    static constexpr UINT_PTR kFinishStartTimer = 1;
    static constexpr UINT kFinishStartDelayMs = 20;
    static constexpr UINT_PTR kChoresLatestTimer = 2;
    static constexpr UINT kChoresLatestDelayMs = 3000;

    LRESULT OnSysCommand(UINT command);
    // The whole window drags like a caption.
    LRESULT OnNcHitTest(POINT screen);
    void OnPaint();
    void OnWindowPosChanged(const WINDOWPOS& position);

    std::uint32_t m_imageWidth = 0;
    std::uint32_t m_imageHeight = 0;
    std::unique_ptr<CLoginPopupDlg> m_popup;
    bool m_quitPromptShown = false;
    bool m_quitAskedEarly = false;  // a close before the popup: asked after it
};
