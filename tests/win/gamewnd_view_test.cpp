// The game page view hosted in the test process: what its pre-translation and
// its context-menu handling keep from the page.
#include "framework/wnd.h"
#include "gamewnd/harness.h"
#include "gamewnd/my_html_view.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace testing_support;
using gamewnd_test::MessageRecorder;

namespace {

class GamePageView : public ::testing::Test {
protected:
    void SetUp() override {
        ::OleInitialize(nullptr);
        m_host = CreatePlainWindow(WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480});
        ASSERT_NE(m_host, nullptr);
        ASSERT_TRUE(m_view.Create(nullptr, L"MyWebBrowser", WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, m_host,
                                  10000));
        m_hostGot = std::make_unique<MessageRecorder>(m_host, std::vector<UINT>{WM_CONTEXTMENU});
    }
    void TearDown() override {
        m_hostGot.reset();
        m_view.DestroyWindow();
        ::DestroyWindow(m_host);
    }

    // The innermost window of the browser, where the page's input goes.
    HWND PageWindow() const {
        HWND inner = m_view.m_hWnd;
        while (HWND child = ::GetWindow(inner, GW_CHILD))
            inner = child;
        return inner;
    }

    HWND m_host = nullptr;
    CMyHtmlView m_view;
    std::unique_ptr<MessageRecorder> m_hostGot;
};

TEST_F(GamePageView, RightButtonPressesNeverReachThePage) {
    HWND page = PageWindow();
    MessageRecorder pageGot(page, {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_LBUTTONDOWN});
    ::PostMessageW(page, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    ::PostMessageW(page, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(20, 20));
    ::PostMessageW(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));  // the control: this one gets through
    testing_support::PumpFor(300);
    EXPECT_EQ(pageGot.Got(), std::vector<UINT>{WM_LBUTTONDOWN});
}

TEST_F(GamePageView, ContextMenuRequestStopsAtTheView) {
    // A plain child passes the request up to its parent; the view does not.
    HWND plain = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, m_host, nullptr, nullptr, nullptr);
    ::SendMessageW(plain, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(plain), MAKELPARAM(5, 5));
    ASSERT_EQ(m_hostGot->Got().size(), 1u) << "the host does not see requests of its children";
    ::SendMessageW(m_view.m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_view.m_hWnd), MAKELPARAM(5, 5));
    EXPECT_EQ(m_hostGot->Got().size(), 1u);
    ::DestroyWindow(plain);
}

}  // namespace
