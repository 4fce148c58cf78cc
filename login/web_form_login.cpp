#include "login/web_form_login.h"

#include "app/startup_trace.h"
#include "app/window_messages.h"
#include "login/login_servers.h"
#include "login/navigate_url.h"

HWND WebFormLogin::GetHostWindow() {
    return m_hwndOwner;
}

void WebFormLogin::OnDocumentComplete(const std::wstring&) {
    // Every completion, frames included; the same rectangle again is harmless.
    // The page shows before the update check, which waits on the network.
    SetBrowserRect(ContentRect());
    if (!m_updateChecked) {
        // Marked first: a second completion during the check must not start
        // another one.
        m_updateChecked = 1;
        startup_trace::Mark(L"login page shown");
        login::RunLoginUpdateCheck(m_hwndOwner, ContentRect());
    }
}

void WebFormLogin::OnBeforeNavigate(const std::wstring& url, VARIANT_BOOL* cancel) {
    if (IsGameAddress(url))
        *cancel = VARIANT_TRUE;
    if (!m_hwndOwner)
        return;
    g_navigateUrl = url;
    // Last: the popup may end the login, and this host with it, while it
    // handles the report.
    ::SendMessageW(m_hwndOwner, WM_COMMAND, ID_LOGIN_NAVIGATED, 0);
}

STDMETHODIMP WebFormLogin::GetExternal(IDispatch** ppDispatch) {
    if (ppDispatch)
        *ppDispatch = nullptr;
    return S_OK;
}
