// The login against Wine's own WebBrowser object instead of the stand-in: a
// browser object we did not write. It creates, navigates and reports
// BeforeNavigate2 but never completes a document here.
#include "framework/handles.h"
#include "login/lander_login.h"
#include "login/login_popup_dlg.h"
#include "login/login_servers.h"
#include "login/navigate_url.h"
#include "support/sim_client.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

namespace sim = testing_support::sim;

constexpr wchar_t kWebBrowserServer[] =
    L"Software\\Classes\\CLSID\\{8856F961-340A-11D0-A96B-00C04FD705A2}\\InprocServer32";

// Puts back Wine's own registration of the class, which this prefix's
// template replaced with the stand-in.
bool UseWinesOwnBrowser() {
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring server = std::wstring(system) + L"\\ieframe.dll";
    fw::UniqueHKey key;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kWebBrowserServer, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                          nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD bytes = static_cast<DWORD>((server.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()), bytes) ==
           ERROR_SUCCESS;
}

// What the timer saw of the popup's host before it asked for the game page.
struct Seen {
    CLanderLogin* login = nullptr;
    std::wstring game;
    bool hostActive = false;
    bool pageWindow = false;
    bool navigateAccepted = false;
    bool winesModule = false;
    bool standInModule = true;
    int ticks = 0;
};
Seen g_seen;

void CALLBACK NavigateToGameOnce(HWND, UINT, UINT_PTR timer, DWORD) {
    CLoginPopupDlg* popup = g_seen.login ? g_seen.login->Popup() : nullptr;
    WebFormLogin* host = popup ? popup->Browser() : nullptr;
    // Give up after a while: the modal loop must end whatever happens.
    if (++g_seen.ticks > 300) {
        ::KillTimer(nullptr, timer);
        if (g_seen.login)
            g_seen.login->EndDialog(1);
        return;
    }
    if (!host || !::IsWindowVisible(popup->GetSafeHwnd()))
        return;
    // Let the login page's own request go first.
    if (g_seen.ticks < 20)
        return;
    ::KillTimer(nullptr, timer);
    g_seen.hostActive = host->GetWebBrowser() != nullptr;
    g_seen.pageWindow = ::FindWindowExW(popup->GetSafeHwnd(), nullptr, L"Shell Embedding", nullptr) != nullptr;
    g_seen.winesModule = ::GetModuleHandleW(L"ieframe.dll") != nullptr;
    g_seen.standInModule = ::GetModuleHandleW(L"OrvBrowserEngine.dll") != nullptr;
    g_seen.navigateAccepted = host->NavigateTo(g_seen.game) != FALSE;
}

TEST(SimWineBrowser, HostActivatesAndTheGameAddressIsCancelledAndEndsTheLogin) {
    ORV_REQUIRE_SIM();
    ASSERT_TRUE(UseWinesOwnBrowser());
    login::SetServersForTesting({sim::Base() + L"/guest/c/?gid=hyorv", sim::Base()});
    g_navigateUrl.clear();
    g_seen = Seen{};
    g_seen.game = sim::Base() + L"/play_gamecode/orv?gid=hyorv&account=guest&svname=S1%E5%8C%BA";

    std::wstring gameUrl;
    INT_PTR result = -1;
    {
        CLanderLogin login;
        g_seen.login = &login;
        ::SetTimer(nullptr, 0, 50, &NavigateToGameOnce);
        result = login.DoModal();
        gameUrl = login.GetGameUrl();
        g_seen.login = nullptr;
    }
    login::SetServersForTesting({});

    EXPECT_TRUE(g_seen.winesModule);
    EXPECT_FALSE(g_seen.standInModule);
    EXPECT_TRUE(g_seen.hostActive);
    EXPECT_TRUE(g_seen.pageWindow);
    EXPECT_TRUE(g_seen.navigateAccepted);
    EXPECT_EQ(0, result);
    EXPECT_EQ(g_seen.game, gameUrl);
    const auto targets = sim::Targets();
    // Wine's browser asked for the login page but completed no document, so
    // no update check ran; the cancelled game address was never fetched.
    EXPECT_NE(std::find(targets.begin(), targets.end(), "/guest/c/?gid=hyorv"), targets.end());
    for (const std::string& target : targets)
        EXPECT_EQ(std::string::npos, target.find("play_gamecode")) << target;
    for (const std::string& target : targets)
        EXPECT_EQ(std::string::npos, target.find("getClientVersion")) << target;
}

}  // namespace
