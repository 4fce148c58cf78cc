#include "login/lander_login.h"

#include "app/startup_trace.h"
#include "app/update_log.h"
#include "controls/custom_message_box.h"
#include "controls/mem_dc.h"
#include "controls/skin_text.h"
#include "framework/app.h"
#include "framework/dpi.h"
#include "framework/handles.h"
#include "framework/placement.h"
#include "framework/strings.h"
#include "install/first_run.h"
#include "login/login_picture.h"
#include "login/login_popup_dlg.h"
#include "res/resource.h"

#include <windowsx.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// A 32-bit top-down DIB section: what UpdateLayeredWindow needs for per-pixel
// alpha, whatever the screen's own format.
struct AlphaSurface {
    AlphaSurface(HDC compatibleWith, int width, int height)
        : dc(::CreateCompatibleDC(compatibleWith)),
          bitmap(controls::CreateArgbSection(compatibleWith, width, height, &bits)),
          selected(dc.get(), bitmap.get()) {}
    bool ok() const { return dc && bitmap && bits; }

    fw::UniqueMemoryDc dc;
    void* bits = nullptr;  // before the bitmap, which fills it
    fw::UniqueGdi<HBITMAP> bitmap;
    fw::SelectedObject selected;  // declared last: goes back first
};

}  // namespace

CLanderLogin::CLanderLogin() : fw::Dialog(IDD_LOGIN) {}

// The popup goes first: its browser host lives in the popup's window. The
// frame that follows reads the settings the chores unpack.
CLanderLogin::~CLanderLogin() {
    m_popup.reset();
    CompleteFirstRunChores();
}

BOOL CLanderLogin::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    startup_trace::Mark(L"login window");
    ::SetWindowTextW(m_hWnd, fw::LoadResString(IDS_LAUNCHER_TITLE).c_str());
    m_dpi = fw::DpiOfWindow(m_hWnd);
    const login_picture::Composed picture = login_picture::TakeComposed(m_dpi);
    startup_trace::Mark(L"picture composed");
    m_imageWidth = static_cast<std::uint32_t>(picture.width);
    m_imageHeight = static_cast<std::uint32_t>(picture.height);
    // At the picture's size and centred before the picture goes in: the
    // picture is put at the window's place, and Wine may hand a layered
    // window to the window manager as soon as it has one.
    if (!picture.Empty())
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, picture.width, picture.height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    fw::CenterWindow(m_hWnd);
    RedrawLayered(picture);
    // The taskbar button can minimise the window.
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_MINIMIZEBOX);
    // The picture goes on screen first; the page engine and the first-run
    // chores follow a moment later, from the loop, which meanwhile lets the
    // window system map the window and draw it (a posted message would come
    // before that).
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    startup_trace::Mark(L"picture shown");
    ::SetTimer(m_hWnd, kFinishStartTimer, kFinishStartDelayMs, nullptr);
    return TRUE;
}

void CLanderLogin::OnFinishStart() {
    // Not while the quit prompt asks (a close can come as soon as the picture
    // shows): the popup would open over the box. The timer comes back.
    if (m_quitPromptShown)
        return;
    ::KillTimer(m_hWnd, kFinishStartTimer);
    if (m_popup)
        return;
    StartOle();
    CreatePopup();
    m_popup->PlacePopup();
    startup_trace::Mark(L"login page engine");
    // The chores follow the page onto the screen (the popup starts them);
    // a page that never comes does not hold them back for long.
    ::SetTimer(m_hWnd, kChoresLatestTimer, kChoresLatestDelayMs, nullptr);
    if (m_quitAskedEarly) {
        m_quitAskedEarly = false;
        ConfirmQuit();
    }
}

// The page's browser and the chores' shell links need OLE, which the start
// left until the picture was up.
void CLanderLogin::StartOle() {
    if (fw::WinApp* app = fw::WinApp::Current())
        app->StartOle();
    startup_trace::Mark(L"ole");
}

void CLanderLogin::StartFirstRunChores() {
    ::KillTimer(m_hWnd, kChoresLatestTimer);
    StartFirstRunSetup();
}

// Started here if nothing started them yet, and over when this returns.
void CLanderLogin::CompleteFirstRunChores() {
    StartFirstRunSetup();
    FinishFirstRunSetup();
}

void CLanderLogin::CreatePopup() {
    m_popup = std::make_unique<CLoginPopupDlg>(this);
    // Its own initialisation creates the browser and starts the login page.
    m_popup->Create(IDD_LOGIN_POPUP, m_hWnd);
}

void CLanderLogin::RedrawLayered(const login_picture::Composed& picture) {
    // Without a picture the window keeps its template look: there is nothing
    // to make layered.
    if (picture.Empty())
        return;
    const int width = picture.width;
    const int height = picture.height;
    fw::WindowDc windowDc(m_hWnd);
    AlphaSurface surface(windowDc, width, height);
    if (!surface.ok())
        return;
    std::memcpy(surface.bits, picture.pixels.data(), picture.pixels.size() * sizeof(picture.pixels[0]));
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED))
        ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    POINT position{window.left, window.top};
    SIZE size{width, height};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, windowDc, &position, &size, surface.dc.get(), &source, 0xFFFFFFFF, &blend,
                          ULW_ALPHA);
}

void CLanderLogin::ConfirmQuit() {
    if (m_quitPromptShown)
        return;
    // Asked while the start is still on its way (the picture only just
    // shown): the question comes once the popup is there, over the whole
    // login, and not before the window system has the picture in place.
    if (!m_popup) {
        m_quitAskedEarly = true;
        return;
    }
    // The box stands on the popup, over the page (on the login window while
    // the popup is hidden), and stays in front of both: the box's modal loop
    // takes the input of its owner, this takes the other's.
    const HWND popup = m_popup ? m_popup->GetSafeHwnd() : nullptr;
    const HWND owner = popup && ::IsWindowVisible(popup) ? popup : m_hWnd;
    fw::DisabledWindow other(owner == popup ? m_hWnd : popup);
    const std::wstring title = fw::LoadResString(IDS_LAUNCHER_TITLE);
    controls::CCustomMessageBox box(owner);
    box.SetTexts(L"关闭提示", L"是否退出" + title + L"？");
    m_quitPromptShown = true;
    const INT_PTR answer = box.DoModal();
    m_quitPromptShown = false;
    if (answer == IDOK) {
        // A player who quits at the picture still leaves an installed start.
        CompleteFirstRunChores();
        std::exit(0);  // the whole process, at once: no window is closed first
    }
}

LRESULT CLanderLogin::OnSysCommand(UINT command) {
    if ((command & 0xFFF0) == SC_CLOSE)
        ConfirmQuit();
    // A declined prompt ends here too: the close reaches OnCancel, which
    // does nothing.
    return Default();
}

LRESULT CLanderLogin::OnNcHitTest(POINT) {
    const LRESULT hit = Default();
    return hit == HTCLIENT ? HTCAPTION : hit;
}

void CLanderLogin::OnPaint() {
    fw::PaintDc paint(m_hWnd);
    if (!paint.get())
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    Gdiplus::Graphics graphics(paint.get());
    login_picture::DrawVersionText(graphics, client.right, client.bottom, m_dpi);
}

// Moved to a monitor with another scale: the picture drawn again at that
// scale, where the system suggests, and the popup with it.
void CLanderLogin::OnDpiChanged(UINT dpi, const RECT& suggested) {
    if (dpi == m_dpi)
        return;
    m_dpi = dpi;
    const login_picture::Composed picture = login_picture::TakeComposed(m_dpi);
    if (!picture.Empty())
        ::SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, picture.width, picture.height,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    RedrawLayered(picture);
    if (m_popup)
        m_popup->FollowPictureScale();
}

void CLanderLogin::OnWindowPosChanged(const WINDOWPOS&) {
    Default();
    if (m_popup)
        m_popup->PlacePopup();
}

LRESULT CLanderLogin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SYSCOMMAND:
        return OnSysCommand(static_cast<UINT>(wParam));
    case WM_NCHITTEST:
        return OnNcHitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_WINDOWPOSCHANGED:
        OnWindowPosChanged(*reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_TIMER:
        if (wParam == kFinishStartTimer) {
            OnFinishStart();
            return 0;
        }
        if (wParam == kChoresLatestTimer) {
            StartFirstRunChores();
            return 0;
        }
        return fw::Dialog::WindowProc(message, wParam, lParam);
    default:
        return fw::Dialog::WindowProc(message, wParam, lParam);
    }
}
