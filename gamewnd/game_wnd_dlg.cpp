#include "gamewnd/game_wnd_dlg.h"

#include "app/window_messages.h"
#include "framework/dpi.h"
#include "framework/handles.h"
#include "res/resource.h"


#include <algorithm>
#include <utility>

namespace {

constexpr UINT kViewId = 10000;

// What the watchdog needs, copied: it must not read the window object, which
// may be gone by the time the thread looks.
struct WatchedWindows {
    HWND frame;
    HWND game;
};

DWORD WINAPI WatchFrameThread(void* parameter) {
    const std::unique_ptr<WatchedWindows> windows(static_cast<WatchedWindows*>(parameter));
    while (::IsWindow(windows->frame))
        ::Sleep(1000);
    ::PostMessageW(windows->game, WM_CLOSE, 0, 0);
    ::Sleep(1000);
    // Ends the process even when the message loop is stuck or already done.
    // No static destructors run here while the UI thread may still use them.
    ::ExitProcess(0);
}

// MoveWindow with sizes that never go negative (a minimised frame has an
// empty client area).
void MoveTo(HWND hwnd, const RECT& rect, bool repaint) {
    ::MoveWindow(hwnd, rect.left, rect.top, std::max(0L, rect.right - rect.left),
                 std::max(0L, rect.bottom - rect.top), repaint ? TRUE : FALSE);
}

// The frame's strip at the frame's scale: it is drawn by another process.
int StripHeightOf(HWND frame) {
    return fw::ScaleOf(frame)(kFrameTitleStripHeight);
}

}  // namespace

CGameWndDlg::CGameWndDlg(HWND frameWnd, std::wstring gameUrl)
    : fw::Dialog(IDD_GAMEWND), m_frameWnd(frameWnd), m_gameUrl(std::move(gameUrl)) {}

CGameWndDlg::~CGameWndDlg() = default;

void CGameWndDlg::PostNcDestroy() {
    delete this;
}

BOOL CGameWndDlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    if (m_frameWnd) {
        // Placed and announced at once; the page view is made from the
        // message loop. The frame learns of its game window without waiting
        // for the process's start-up (COM, GDI+) or the browser to load, and
        // the view is posted first, so it comes before any request the frame
        // posts in answer.
        FitUnderTitleStrip();
        ::SetParent(m_hWnd, m_frameWnd);
        ::PostMessageW(m_hWnd, kCreateViewMessage, 0, 0);
        ::SendMessageW(m_frameWnd, WM_GAMEWND_READY, reinterpret_cast<WPARAM>(m_hWnd), 0);
    }
    StartWatchdog();
    return TRUE;
}

LRESULT CGameWndDlg::OnCreateView() {
    // A frame may close its game window while the announcement is on its way.
    if (!m_view && !m_closed) {
        CreateView();
        FitViewToClient();
        NavigateToGame();
    }
    return 0;
}

void CGameWndDlg::CreateView() {
    m_view = std::make_unique<CMyHtmlView>();
    const RECT empty{0, 0, 0, 0};
    if (!m_view->Create(nullptr, L"MyWebBrowser", WS_CHILD | WS_VISIBLE, empty, m_hWnd, kViewId))
        m_view.reset();
}

void CGameWndDlg::NavigateToGame() {
    if (m_view)
        m_view->Navigate(m_gameUrl);
}

void CGameWndDlg::FitUnderTitleStrip() {
    RECT client{};
    ::GetClientRect(m_frameWnd, &client);
    client.top += StripHeightOf(m_frameWnd);
    MoveTo(m_hWnd, client, true);
}

void CGameWndDlg::FitViewToClient() {
    if (!m_view || !m_view->m_hWnd)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    MoveTo(m_view->m_hWnd, client, false);
}

void CGameWndDlg::StartWatchdog() {
    auto windows = std::make_unique<WatchedWindows>(WatchedWindows{m_frameWnd, m_hWnd});
    fw::UniqueKernelHandle thread(::CreateThread(nullptr, 0, &WatchFrameThread, windows.get(), 0, nullptr));
    if (thread)
        windows.release();  // the thread owns it now
}

BOOL CGameWndDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN) {
        // Escape and Enter belong to the page, never to the dialog's keys.
        if (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)
            return FALSE;
        if (msg->wParam == VK_F5) {
            NavigateToGame();
            return TRUE;
        }
    }
    return fw::Dialog::PreTranslateMessage(msg);
}

LRESULT CGameWndDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), SIZE{LOWORD(lParam), HIWORD(lParam)});
        return 0;
    case WM_GAMEWND_RELOAD:
        return OnGameReload();
    case WM_GAMEWND_RESIZE:
        return OnGameResize(wParam != 0, static_cast<int>(lParam));
    case kCreateViewMessage:
        return OnCreateView();
    default:
        return fw::Dialog::WindowProc(message, wParam, lParam);
    }
}

void CGameWndDlg::OnClose() {
    m_closed = true;
    if (m_view) {
        m_view->DestroyWindow();
        m_view.reset();
    }
    // The window stays; the message loop ends and the process exits the
    // normal way.
    ::PostQuitMessage(0);
}

void CGameWndDlg::OnSize(UINT, SIZE) {
    Default();
    FitViewToClient();
}

LRESULT CGameWndDlg::OnGameReload() {
    NavigateToGame();
    return 0;
}

LRESULT CGameWndDlg::OnGameResize(bool coverTitleStrip, int stripHeight) {
    if (!m_frameWnd)
        return 0;
    RECT client{};
    ::GetClientRect(m_frameWnd, &client);
    // The frame knows its strip best; a height out of reason is worked out here.
    if (stripHeight <= 0 || stripHeight > client.bottom)
        stripHeight = StripHeightOf(m_frameWnd);
    if (!coverTitleStrip)
        client.top += stripHeight;
    MoveTo(m_hWnd, client, false);
    if (!::IsWindowVisible(m_hWnd))
        ::ShowWindow(m_hWnd, SW_SHOW);
    return 0;
}
