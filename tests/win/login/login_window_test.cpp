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

// Moved to a monitor with another scale (the system sends WM_DPICHANGED with
// the new DPI and a suggested rectangle): the picture comes at that scale
// where suggested, the popup stays glued to it at the same scale, with its
// page and buttons; back on the first monitor every figure is as before.
TEST_F(SimLoginWindow, MovedToAnotherScaleThePictureAndItsPopupFollowTheScale) {
    const DWORD uiThread = ::GetCurrentThreadId();
    std::atomic<bool> driverDone{false};
    struct Geometry {
        RECT login{}, popup{}, page{}, minimize{}, close{};
    };
    struct Seen {
        bool ready = false;
        Geometry at144, back;
        double closeFace = 0;
    } seen;
    auto measure = [](HWND login, HWND popup, HWND page) {
        Geometry g;
        ::GetWindowRect(login, &g.login);
        ::GetWindowRect(popup, &g.popup);
        g.page = RectIn(page, popup);
        g.minimize = RectIn(::GetDlgItem(popup, IDC_LOGIN_MINIMIZE), popup);
        g.close = RectIn(::GetDlgItem(popup, IDC_LOGIN_CLOSE), popup);
        return g;
    };
    // The new DPI in both words, the suggested place in lParam.
    auto changeScale = [](HWND login, UINT dpi, RECT suggested) {
        ::SendMessageW(login, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        ::Sleep(300);
    };

    std::thread driver([&] {
        HWND login = nullptr, popup = nullptr, page = nullptr;
        seen.ready =
            WaitFor([&] { return (login = ::FindWindowW(nullptr, kLoginTitle)) && ::IsWindowVisible(login); }, 30000) &&
            WaitFor([&] { return (popup = FindPopup(login)) != nullptr; }, 10000) &&
            WaitFor([&] { return (page = FindPageWindow(popup)) != nullptr; }, 10000) &&
            WaitFor([&] { return RectIn(page, popup).bottom > 61; }, 20000);
        if (seen.ready) {
            // Larger than the test's screen: placed so that the popup is on it.
            changeScale(login, 144, RECT{-600, 10, -600 + 1815, 10 + 1119});
            seen.at144 = measure(login, popup, page);
            const RECT close = skin_support::ScreenRectOf(::GetDlgItem(popup, IDC_LOGIN_CLOSE));
            seen.closeFace = picture_pixels::OpaqueShareShown(skin_support::CaptureScreen(close), 0, 0,
                                                              picture_pixels::LoadPng(323, 144),
                                                              close.right - close.left, close.bottom - close.top);
            skin_support::SavePng(skin_support::CaptureScreen(RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN),
                                                                   ::GetSystemMetrics(SM_CYSCREEN)}),
                                  ORV_LOGIN_SHOTS_DIR L"\\login_window_at_150.png");
            changeScale(login, 96, RECT{35, 25, 35 + 1210, 25 + 746});
            seen.back = measure(login, popup, page);
        }
        ::PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
        WaitFor([&] { return driverDone.load(); }, 15000);
    });
    {
        CLanderLogin login;
        login.DoModal();
    }
    driverDone = true;
    driver.join();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }

    ASSERT_TRUE(seen.ready) << "the login page never showed";
    struct Expected {
        const char* scale;
        const Geometry& seen;
        RECT login, popupInLogin, page, minimize, close;
    };
    // Every figure at 96 DPI times 1.5, halves rounded up (61 -> 92, 513 -> 770).
    const Expected rows[] = {
        {"150 %", seen.at144, {-600, 10, 1215, 1129}, {558, 129, 1593, 899}, {0, 92, 1035, 770}, {907, 0, 949, 42},
         {949, 0, 991, 39}},
        {"100 %", seen.back, {35, 25, 1245, 771}, {372, 86, 1062, 599}, {0, 61, 690, 513}, {605, 0, 633, 28},
         {633, 0, 661, 26}},
    };
    auto text = [](const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    for (const Expected& row : rows) {
        SCOPED_TRACE(row.scale);
        RECT popupInLogin = row.seen.popup;
        ::OffsetRect(&popupInLogin, -row.seen.login.left, -row.seen.login.top);
        EXPECT_TRUE(::EqualRect(&row.seen.login, &row.login)) << text(row.seen.login);
        EXPECT_TRUE(::EqualRect(&popupInLogin, &row.popupInLogin)) << text(popupInLogin);
        EXPECT_TRUE(::EqualRect(&row.seen.page, &row.page)) << text(row.seen.page);
        EXPECT_TRUE(::EqualRect(&row.seen.minimize, &row.minimize)) << text(row.seen.minimize);
        EXPECT_TRUE(::EqualRect(&row.seen.close, &row.close)) << text(row.seen.close);
    }
    // The popup's close button shows the face drawn for that scale.
    EXPECT_GT(seen.closeFace, 0.9);
}

}  // namespace
