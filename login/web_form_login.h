// The browser host of the login popup: it shows the login page once the first
// document is in, tells the popup once the page is on screen, runs the update
// check right after, and reports every navigation to the popup, cancelling the
// one that carries the game address.
#pragma once

#include "login/web_browser_base.h"

class WebFormLogin : public CWebBrowserBase {
public:
    WebFormLogin() = default;
    ~WebFormLogin() override;

    HWND GetHostWindow() override;
    void OnDocumentComplete(const std::wstring& url) override;
    void OnBeforeNavigate(const std::wstring& url, VARIANT_BOOL* cancel) override;
    // The page gets no host object.
    STDMETHODIMP GetExternal(IDispatch** ppDispatch) override;

    // The popup; set by its creator right after construction.
    HWND m_hwndOwner = nullptr;
    // 1 once the update check has run for this host.
    BOOL m_updateChecked = 0;

private:
    // The check follows the first document from a timer of the owner's.
    static void CALLBACK OnUpdateCheckDue(HWND window, UINT message, UINT_PTR id, DWORD time);
    void OnUpdateCheckTimer();
    void ReportPageShown();
    void RunUpdateCheckOnce();
    UINT_PTR TimerId() const { return reinterpret_cast<UINT_PTR>(this); }
    bool m_updateCheckDue = false;
    bool m_pageShownReported = false;
    // How long the page gets to reach the screen before the owner's chores
    // and the check take their share of the machine.
    static constexpr UINT kSettleMs = 100;
};
