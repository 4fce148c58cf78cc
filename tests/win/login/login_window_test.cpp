// The login window run modally as the frame runs it, with the stand-in engine
// showing the simulator's login page, driven by real input from a second
// thread while this one sits in the modal loop.
#include "login/lander_login.h"
#include "login/login_popup_dlg.h"
#include "login/login_servers.h"
#include "res/resource.h"
#include "support/picture_pixels.h"
#include "support/sim_client.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

namespace sim = testing_support::sim;

constexpr wchar_t kLoginTitle[] = L"Orvalia登录器";

template <typename Predicate>
bool WaitFor(Predicate done, DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > milliseconds)
            return false;
        ::Sleep(20);
    }
    return true;
}

// The popup: the login window's owned 690 x 513 window.
// The popup once it is shown: the login window shows first, and the popup
// follows in its place a moment later.
HWND FindPopup(HWND login) {
    return testing_support::FindWindowWhere([&](HWND window) {
        RECT r{};
        ::GetWindowRect(window, &r);
        return ::GetWindow(window, GW_OWNER) == login && ::IsWindowVisible(window) && r.right - r.left == 690 &&
               r.bottom - r.top == 513;
    });
}

HWND FindPageWindow(HWND popup) {
    HWND hwnd = ::GetWindow(popup, GW_CHILD);
    // The browser's window chain is the popup's last child (buttons come from
    // the template, the browser is created after them).
    for (HWND child = hwnd; child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        ::GetClassNameW(child, name, 64);
        if (std::wstring(name) == L"Shell Embedding")
            return child;
    }
    return nullptr;
}

RECT RectIn(HWND child, HWND parent) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void Key(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof(input));
    ::Sleep(30);
}

void Tap(WORD vk) {
    Key(vk, false);
    Key(vk, true);
    ::Sleep(80);
}

void CtrlTap(WORD vk) {
    Key(VK_CONTROL, false);
    Tap(vk);
    Key(VK_CONTROL, true);
    ::Sleep(80);
}

void TypeLetters(const char* letters) {
    for (const char* c = letters; *c; ++c)
        Tap(static_cast<WORD>(*c));
}

class SimLoginWindow : public testing::Test {
protected:
    void SetUp() override {
        if (!sim::Available())
            GTEST_SKIP() << "needs the simulator: run under with-sim.sh";
        login::SetServersForTesting({sim::Base() + L"/guest/c/?gid=hyorv", sim::Base()});
    }
    void TearDown() override { login::SetServersForTesting({}); }

    skin_support::GdiplusSession m_gdiplus;
};

TEST_F(SimLoginWindow, KeystrokesOnThePageLogInAndTheLoginEndsWithTheGameAddress) {
    const DWORD uiThread = ::GetCurrentThreadId();
    std::atomic<bool> driverDone{false};
    struct Seen {
        RECT login{}, popup{}, pageBefore{}, pageAfter{}, minimize{}, close{};
        LONG_PTR loginExStyle = 0, popupExStyle = 0;
        bool popupFound = false, pageShown = false;
        skin_support::Capture shot;
        skin_support::Rgb corner{}, outside{};
    } seen;

    std::thread driver([&] {
        HWND login = nullptr, popup = nullptr, page = nullptr;
        const bool ok =
            WaitFor([&] { return (login = ::FindWindowW(nullptr, kLoginTitle)) && ::IsWindowVisible(login); }, 30000) &&
            WaitFor([&] { return (popup = FindPopup(login)) != nullptr; }, 10000) &&
            WaitFor([&] { return (page = FindPageWindow(popup)) != nullptr; }, 10000);
        if (ok) {
            seen.popupFound = true;
            ::GetWindowRect(login, &seen.login);
            ::GetWindowRect(popup, &seen.popup);
            seen.loginExStyle = ::GetWindowLongPtrW(login, GWL_EXSTYLE);
            seen.popupExStyle = ::GetWindowLongPtrW(popup, GWL_EXSTYLE);
            seen.pageBefore = RectIn(page, popup);
            seen.pageShown = WaitFor([&] { return RectIn(page, popup).bottom > 61; }, 20000);
            seen.pageAfter = RectIn(page, popup);
        }
        if (ok && seen.pageShown) {
            ::Sleep(500);
            // The whole picture as a player sees it, kept for a look.
            seen.shot = skin_support::CaptureScreen(seen.login);
            skin_support::SavePng(seen.shot, ORV_LOGIN_SHOTS_DIR L"\\login_window.png");
            const RECT around{seen.login.left - 4, seen.login.top, seen.login.left, seen.login.top + 4};
            seen.outside = skin_support::CaptureScreen(around).At(0, 0);
            seen.corner = seen.shot.At(1, 1);
            ::GetWindowRect(::GetDlgItem(popup, IDC_LOGIN_MINIMIZE), &seen.minimize);
            ::GetWindowRect(::GetDlgItem(popup, IDC_LOGIN_CLOSE), &seen.close);
            const RECT onScreen = skin_support::ScreenRectOf(page);
            // Into the page (not on a field), then Tab to the account box.
            skin_support::ClickAt(onScreen.right - 40, onScreen.bottom - 40);
            ::Sleep(300);
            Tap(VK_TAB);
            TypeLetters("HERO");
            CtrlTap('A');
            CtrlTap('C');
            CtrlTap('V');
            CtrlTap('V');
            Tap(VK_SPACE);
            Tap(VK_ESCAPE);
            Tap(VK_TAB);
            TypeLetters("PW");
            Tap(VK_RETURN);
        }
        // Whatever happened, the modal loop must end.
        if (!WaitFor([&] { return driverDone.load(); }, 15000))
            ::PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
    });

    std::wstring gameUrl;
    {
        CLanderLogin login;
        login.DoModal();
        gameUrl = login.GetGameUrl();
    }
    driverDone = true;
    driver.join();
    // A WM_QUIT posted by the driver is not for the test runner.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }

    ASSERT_TRUE(seen.popupFound);
    EXPECT_EQ(1210, seen.login.right - seen.login.left);
    EXPECT_EQ(746, seen.login.bottom - seen.login.top);
    EXPECT_NE(0, seen.loginExStyle & WS_EX_LAYERED);
    EXPECT_NE(0, seen.popupExStyle & WS_EX_LAYERED);
    EXPECT_EQ(seen.login.left + 372, seen.popup.left);
    EXPECT_EQ(seen.login.top + 86, seen.popup.top);
    EXPECT_EQ(690, seen.popup.right - seen.popup.left);
    EXPECT_EQ(513, seen.popup.bottom - seen.popup.top);
    // Seen before the first completion it is empty; a fast page may already
    // have moved it into place. Never the whole popup.
    const RECT content{0, 61, 690, 513};
    EXPECT_TRUE(::IsRectEmpty(&seen.pageBefore) || ::EqualRect(&content, &seen.pageBefore));
    // The picture's clear corner shows the desktop beside the window.
    EXPECT_TRUE(skin_support::Near(seen.corner, seen.outside, 3));
    ASSERT_TRUE(seen.pageShown);
    EXPECT_TRUE(::EqualRect(&content, &seen.pageAfter));
    // Both image buttons show their normal face over the popup's background.
    const struct {
        const char* name;
        const RECT& at;
        UINT face;
    } buttons[] = {{"minimise", seen.minimize, 320}, {"close", seen.close, 323}};
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.name);
        const auto face = picture_pixels::LoadPng(button.face);
        ASSERT_FALSE(face.Empty());
        EXPECT_GT(picture_pixels::OpaqueShareShown(seen.shot, button.at.left - seen.login.left,
                                                   button.at.top - seen.login.top, face,
                                                   button.at.right - button.at.left,
                                                   button.at.bottom - button.at.top),
                  0.9);
    }

    // Ctrl+A, C, V, V doubled the typed account; Space and Escape left no
    // trace; Enter submitted the form.
    const std::wstring expected =
        sim::Base() + L"/play_gamecode/orv?gid=hyorv&account=herohero&svname=";
    EXPECT_EQ(expected, gameUrl.substr(0, expected.size())) << testing_support::Narrow(gameUrl);
    for (const std::string& target : sim::Targets())
        EXPECT_EQ(std::string::npos, target.find("play_gamecode")) << target;
}

}  // namespace
