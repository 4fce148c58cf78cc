// The game page view hosted in the test process: what its pre-translation and
// its context-menu handling keep from the page.
#include "framework/wnd.h"
#include "gamewnd/my_html_view.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testing_support;

namespace {

std::vector<UINT> g_pageGot;
WNDPROC g_pageProc = nullptr;

LRESULT CALLBACK RecordingPageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK || message == WM_LBUTTONDOWN)
        g_pageGot.push_back(message);
    return ::CallWindowProcW(g_pageProc, hwnd, message, wParam, lParam);
}

std::vector<UINT> g_hostGot;

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CONTEXTMENU)
        g_hostGot.push_back(message);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}


class GamePageView : public ::testing::Test {
protected:
    void SetUp() override {
        ::OleInitialize(nullptr);
        WNDCLASSW wc{};
        wc.lpfnWndProc = &HostProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvViewTestHost";
        ::RegisterClassW(&wc);
        m_host = ::CreateWindowExW(0, wc.lpszClassName, L"host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                   nullptr, wc.hInstance, nullptr);
        ASSERT_NE(m_host, nullptr);
        ASSERT_TRUE(m_view.Create(nullptr, L"MyWebBrowser", WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, m_host,
                                  10000));
        g_hostGot.clear();
        g_pageGot.clear();
    }
    void TearDown() override {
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
};

TEST_F(GamePageView, RightButtonPressesNeverReachThePage) {
    HWND page = PageWindow();
    g_pageProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingPageProc)));
    ::PostMessageW(page, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    ::PostMessageW(page, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(20, 20));
    ::PostMessageW(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));  // the control: this one gets through
    testing_support::PumpFor(300);
    ::SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pageProc));
    EXPECT_EQ(g_pageGot, std::vector<UINT>{WM_LBUTTONDOWN});
}

TEST_F(GamePageView, ContextMenuRequestStopsAtTheView) {
    // A plain child passes the request up to its parent; the view does not.
    HWND plain = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, m_host, nullptr, nullptr, nullptr);
    ::SendMessageW(plain, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(plain), MAKELPARAM(5, 5));
    ASSERT_EQ(g_hostGot.size(), 1u) << "the host does not see requests of its children";
    ::SendMessageW(m_view.m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_view.m_hWnd), MAKELPARAM(5, 5));
    EXPECT_EQ(g_hostGot.size(), 1u);
    ::DestroyWindow(plain);
}

}  // namespace
