// The browser host of the login popup: it shows the login page once the first
// document is in, runs the update check then, and reports every navigation
// to the popup, cancelling the one that carries the game address.
#pragma once

#include "login/web_browser_base.h"

class WebFormLogin : public CWebBrowserBase {
public:
    WebFormLogin() = default;

    HWND GetHostWindow() override;
    void OnDocumentComplete(const std::wstring& url) override;
    void OnBeforeNavigate(const std::wstring& url, VARIANT_BOOL* cancel) override;
    // The page gets no host object.
    STDMETHODIMP GetExternal(IDispatch** ppDispatch) override;

    // The popup; set by its creator right after construction.
    HWND m_hwndOwner = nullptr;
    // 1 once the update check has run for this host.
    BOOL m_updateChecked = 0;
};
