#include "login/web_form_login.h"

#include "app/startup_trace.h"
#include "app/window_messages.h"
#include "install/first_run.h"
#include "login/login_servers.h"
#include "login/navigate_url.h"

HWND WebFormLogin::GetHostWindow() {
    return m_hwndOwner;
}

WebFormLogin::~WebFormLogin() {
    if (m_updateCheckDue)
        ::KillTimer(m_hwndOwner, TimerId());
}

void WebFormLogin::OnDocumentComplete(const std::wstring&) {
    // Every completion, frames included; the same rectangle again is harmless.
    SetBrowserRect(ContentRect());
    if (!m_updateChecked && !m_updateCheckDue && m_hwndOwner) {
        // The check holds the loop while it waits on the network: it comes
        // once the loop has put the page on screen.
        startup_trace::Mark(L"login page shown");
        m_updateCheckDue = ::SetTimer(m_hwndOwner, TimerId(), kSettleMs, &OnUpdateCheckDue) != 0;
        if (!m_updateCheckDue)
            RunUpdateCheckOnce();
    }
}

void CALLBACK WebFormLogin::OnUpdateCheckDue(HWND, UINT, UINT_PTR id, DWORD) {
    reinterpret_cast<WebFormLogin*>(id)->OnUpdateCheckTimer();
}

void WebFormLogin::OnUpdateCheckTimer() {
    if (!m_pageShownReported) {
        ReportPageShown();
        // From now on the timer looks often whether the owner's work is over.
        ::SetTimer(m_hwndOwner, TimerId(), USER_TIMER_MINIMUM, &OnUpdateCheckDue);
    }
    // The check comes after the chores, as it always has; the loop stays
    // free while they run.
    if (!FirstRunSetupRunning())
        RunUpdateCheckOnce();
}

// The owner's work that waited for the page: the first-run chores.
void WebFormLogin::ReportPageShown() {
    if (m_pageShownReported)
        return;
    m_pageShownReported = true;
    ::SendMessageW(m_hwndOwner, WM_COMMAND, ID_LOGIN_PAGE_SHOWN, 0);
}

void WebFormLogin::RunUpdateCheckOnce() {
    if (m_updateCheckDue) {
        ::KillTimer(m_hwndOwner, TimerId());
        m_updateCheckDue = false;
    }
    if (m_updateChecked)
        return;
    // Marked first: a second completion during the check must not start
    // another one.
    m_updateChecked = 1;
    // Also when the check comes early (a submit): the chores still go first.
    ReportPageShown();
    login::RunLoginUpdateCheck(m_hwndOwner, ContentRect());
    startup_trace::Mark(L"update check");
}

void WebFormLogin::OnBeforeNavigate(const std::wstring& url, VARIANT_BOOL* cancel) {
    if (IsGameAddress(url))
        *cancel = VARIANT_TRUE;
    if (!m_hwndOwner)
        return;
    // A login submitted before the check came round: no game starts unchecked.
    if (m_updateCheckDue && IsGameAddress(url))
        RunUpdateCheckOnce();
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
