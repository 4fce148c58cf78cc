// The login form's browser host with the stand-in engine against the
// simulator: what it reports, when it shows the page, how often it checks for
// updates, and that deleting it at the worst moments is safe.
#include "app/window_messages.h"
#include "framework/com_owners.h"
#include "login/login_servers.h"
#include "login/navigate_url.h"
#include "login/web_form_login.h"
#include "support/recording_window.h"
#include "support/sim_client.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing_support::PumpUntil;
namespace sim = testing_support::sim;

// A plain popup standing in for the login popup: it records every navigation
// report (the address the host left in g_navigateUrl) and can run a handler
// on it.
class OwnerWindow : public testing_support::RecordingWindow {
public:
    OwnerWindow()
        : RecordingWindow(
              [](UINT message, WPARAM wParam, LPARAM lParam) {
                  return message == WM_COMMAND && wParam == ID_LOGIN_NAVIGATED && lParam == 0;
              },
              WS_POPUP | WS_VISIBLE, RECT{50, 50, 50 + 690, 50 + 513}) {
        OnRecorded([this](const Received&) {
            reports.push_back(g_navigateUrl);
            if (onReport)
                onReport();
        });
    }

    std::vector<std::wstring> reports;
    std::function<void()> onReport;
};

// The browser's outer window inside the owner, or null.
HWND BrowserWindowIn(HWND owner) {
    return ::GetWindow(owner, GW_CHILD);
}

RECT ChildRect(HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

size_t CountTargets(const std::string& prefix) {
    const auto targets = sim::Targets();
    return static_cast<size_t>(std::count_if(targets.begin(), targets.end(), [&](const std::string& t) {
        return t.compare(0, prefix.size(), prefix) == 0;
    }));
}

// The host set up as the login popup sets it up.
std::unique_ptr<WebFormLogin> StartHost(HWND owner, const std::wstring& url) {
    auto host = std::make_unique<WebFormLogin>();
    host->m_hwndOwner = owner;
    EXPECT_TRUE(host->ActivateInPlace());
    host->SetContentRect(RECT{0, 61, 690, 513});
    EXPECT_TRUE(host->NavigateTo(url));
    EXPECT_TRUE(host->SetBrowserRect(RECT{0, 0, 0, 0}));
    return host;
}

class SimLoginHost : public testing::Test {
protected:
    void SetUp() override {
        if (!sim::Available())
            GTEST_SKIP() << "needs the simulator: run under with-sim.sh";
        login::SetServersForTesting({sim::Base() + L"/guest/c/?gid=hyorv", sim::Base()});
        g_navigateUrl.clear();
    }
    void TearDown() override { login::SetServersForTesting({}); }
};

TEST_F(SimLoginHost, PageStaysHiddenUntilItsDocumentCompletesAndUpdatesAreCheckedOnce) {
    OwnerWindow owner;
    auto host = StartHost(owner.get(), login::LoginPageUrl());
    HWND browser = BrowserWindowIn(owner.get());
    ASSERT_NE(nullptr, browser);
    const RECT empty{0, 0, 0, 0};
    EXPECT_TRUE(::EqualRect(&empty, &host->BrowserRect()));
    RECT now = ChildRect(browser);
    EXPECT_EQ(0, now.right - now.left);
    EXPECT_EQ(0, now.bottom - now.top);

    ASSERT_TRUE(PumpUntil([&] { return host->m_updateChecked != 0; }, 20000));
    const RECT content{0, 61, 690, 513};
    now = ChildRect(browser);
    EXPECT_TRUE(::EqualRect(&content, &now));
    EXPECT_TRUE(::EqualRect(&content, &host->BrowserRect()));

    // Two more documents: the check is not asked again.
    ASSERT_TRUE(host->NavigateTo(sim::Base() + L"/"));
    ASSERT_TRUE(PumpUntil([&] { return owner.reports.size() >= 2 && CountTargets("/") >= 2; }, 20000));
    testing_support::PumpFor(1500);
    ASSERT_TRUE(host->NavigateTo(sim::Base() + L"/guest/c/?gid=hyorv"));
    testing_support::PumpFor(2000);
    EXPECT_EQ(1u, CountTargets("/getClientVersion.php"));
    EXPECT_EQ(3u, owner.reports.size());
    EXPECT_EQ(sim::Base() + L"/guest/c/?gid=hyorv", owner.reports.front());
}

// The check follows the page by a moment; a login submitted within it is
// checked first, and only once.
TEST_F(SimLoginHost, LoginSubmittedBeforeTheCheckIsCheckedFirstAndOnce) {
    OwnerWindow owner;
    auto host = StartHost(owner.get(), login::LoginPageUrl());
    ASSERT_TRUE(PumpUntil([&] { return !::IsRectEmpty(&host->BrowserRect()); }, 20000));
    ASSERT_EQ(0, host->m_updateChecked) << "the check did not wait for the page to be on screen";
    std::vector<size_t> checksAtReport;
    owner.onReport = [&] { checksAtReport.push_back(CountTargets("/getClientVersion.php")); };
    const std::wstring game = sim::Base() + L"/play_gamecode/orv?gid=hyorv&account=guest&svname=S1%E5%8C%BA";
    ASSERT_TRUE(host->NavigateTo(game));
    ASSERT_EQ(1u, checksAtReport.size());
    EXPECT_EQ(1u, checksAtReport.front()) << "the game address was reported before the update check";
    EXPECT_NE(0, host->m_updateChecked);
    testing_support::PumpFor(1000);
    EXPECT_EQ(1u, CountTargets("/getClientVersion.php"));
}

TEST_F(SimLoginHost, GameAddressIsCancelledAndReportedAndNeverFetched) {
    OwnerWindow owner;
    auto host = StartHost(owner.get(), login::LoginPageUrl());
    ASSERT_TRUE(PumpUntil([&] { return host->m_updateChecked != 0; }, 20000));
    const std::wstring game = sim::Base() + L"/play_gamecode/orv?gid=hyorv&account=guest&svname=S1%E5%8C%BA";
    ASSERT_TRUE(host->NavigateTo(game));
    testing_support::PumpFor(1000);
    ASSERT_FALSE(owner.reports.empty());
    EXPECT_EQ(game, owner.reports.back());
    EXPECT_EQ(game, g_navigateUrl);
    EXPECT_EQ(0u, CountTargets("/play_gamecode"));
}

TEST_F(SimLoginHost, DeletingTheHostWhileThePageLoadsLeavesNothingBehind) {
    OwnerWindow owner;
    auto host = StartHost(owner.get(), login::LoginPageUrl());
    host.reset();
    EXPECT_EQ(nullptr, BrowserWindowIn(owner.get()));
    const size_t reports = owner.reports.size();
    testing_support::PumpFor(2000);
    // No event reached anyone after the host went.
    EXPECT_EQ(reports, owner.reports.size());
}

TEST_F(SimLoginHost, DeletingTheHostInsideItsOwnNavigationEventIsSafe) {
    OwnerWindow owner;
    std::unique_ptr<WebFormLogin> host;
    owner.onReport = [&] {
        if (g_navigateUrl.find(L"play_gamecode") != std::wstring::npos)
            host.reset();
    };
    host = StartHost(owner.get(), login::LoginPageUrl());
    ASSERT_TRUE(PumpUntil([&] { return host->m_updateChecked != 0; }, 20000));
    // Started as the page would start it, not through the host.
    Microsoft::WRL::ComPtr<IWebBrowser2> browser(host->GetWebBrowser());
    fw::UniqueBstr game(sim::Base() + L"/play_gamecode/orv?gid=hyorv");
    EXPECT_EQ(S_OK, browser->Navigate(game.get(), nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(nullptr, host);
    EXPECT_EQ(nullptr, BrowserWindowIn(owner.get()));
    testing_support::PumpFor(1500);
    EXPECT_EQ(0u, CountTargets("/play_gamecode"));
}

}  // namespace
