#include "login/login_popup_dlg.h"

#include "app/startup_trace.h"
#include "app/window_messages.h"
#include "controls/keyed_bitmap.h"
#include "framework/dpi.h"
#include "login/lander_login.h"
#include "login/login_servers.h"
#include "login/navigate_url.h"
#include "res/resource.h"

#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {

// At 96 DPI; the popup shows them at the login window's scale.
constexpr int kPopupWidth = 690;
constexpr int kPopupHeight = 513;
// Where the popup sits over the login window's picture.
constexpr int kOffsetX = 372;
constexpr int kOffsetY = 86;
// The popup's own title strip and buttons stay above the page.
constexpr int kTitleStripHeight = 61;
struct ButtonPlace {
    int fromRight, width, height;
};
constexpr ButtonPlace kMinimizePlace{85, 28, 28};
constexpr ButtonPlace kClosePlace{57, 28, 26};
constexpr COLORREF kKeyGreen = RGB(0, 255, 0);

constexpr UINT kIdMinimize = IDC_LOGIN_MINIMIZE;
constexpr UINT kIdClose = IDC_LOGIN_CLOSE;
constexpr UINT kPngMinimize[] = {320, 321, 322};
constexpr UINT kPngClose[] = {323, 324, 325};

bool IsCtrlLetterForPage(WPARAM key) {
    return (key == 'A' || key == 'C' || key == 'V' || key == 'X') && ::GetAsyncKeyState(VK_CONTROL) != 0;
}

}  // namespace

CLoginPopupDlg::CLoginPopupDlg(fw::Wnd* parent)
    : fw::Dialog(IDD_LOGIN_POPUP, parent ? parent->GetSafeHwnd() : nullptr),
      m_login(dynamic_cast<CLanderLogin*>(parent)) {}

CLoginPopupDlg::~CLoginPopupDlg() {
    // The host first: it closes the browser, whose windows live in ours.
    m_browser.reset();
    if (m_hWnd)
        DestroyWindow();
}

void CLoginPopupDlg::DoDataExchange() {
    m_btnMinimize.SubclassDlgItem(kIdMinimize, m_hWnd);
    m_btnClose.SubclassDlgItem(kIdClose, m_hWnd);
}

BOOL CLoginPopupDlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    m_scale = ScaleOfPicture();
    // The real place comes from PlacePopup.
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_scale(kPopupWidth), m_scale(kPopupHeight), SWP_NOZORDER);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, kKeyGreen, 255, LWA_COLORKEY | LWA_ALPHA);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    CreateBrowser(client);
    SetUpButtons(client);
    MakeBackgroundBrush();
    return TRUE;
}

// The popup is part of the picture: it takes the login window's scale, also
// when it reaches another monitor a moment before or after the picture.
fw::DpiScale CLoginPopupDlg::ScaleOfPicture() const {
    return m_login ? fw::DpiScale{m_login->PictureDpi()} : fw::ScaleOf(m_hWnd);
}

void CLoginPopupDlg::FollowPictureScale() {
    const fw::DpiScale scale = ScaleOfPicture();
    if (!m_hWnd || scale.dpi == m_scale.dpi)
        return;
    m_scale = scale;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_scale(kPopupWidth), m_scale(kPopupHeight),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (m_browser) {
        m_browser->SetContentRect(ContentRectIn(client));
        // A page still hidden (no document yet) stays hidden.
        if (!::IsRectEmpty(&m_browser->BrowserRect()))
            m_browser->SetBrowserRect(m_browser->ContentRect());
    }
    SetUpButtons(client);
    MakeBackgroundBrush();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    PlacePopup();
}

RECT CLoginPopupDlg::ContentRectIn(const RECT& client) const {
    return RECT{client.left, client.top + m_scale(kTitleStripHeight), client.right, client.bottom};
}

void CLoginPopupDlg::CreateBrowser(const RECT& client) {
    m_browser = std::make_unique<WebFormLogin>();
    m_browser->m_hwndOwner = m_hWnd;
    m_browser->m_updateChecked = 0;
    // The host's rectangle is still empty: activated over the whole client.
    m_browser->ActivateInPlace();
    m_browser->SetContentRect(ContentRectIn(client));
    m_browser->NavigateTo(login::LoginPageUrl());
    // Invisible until the first document completes, so the popup's
    // background shows instead of a blank page.
    m_browser->SetBrowserRect(RECT{0, 0, 0, 0});
}

void CLoginPopupDlg::SetUpButtons(const RECT& client) {
    auto place = [&](HWND button, const ButtonPlace& at) {
        ::SetWindowPos(button, nullptr, client.right - m_scale(at.fromRight), 0, m_scale(at.width),
                       m_scale(at.height), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(m_btnMinimize, kMinimizePlace);
    m_btnMinimize.SetImages(kPngMinimize[0], kPngMinimize[1], kPngMinimize[2], m_scale.dpi);
    place(m_btnClose, kClosePlace);
    m_btnClose.SetImages(kPngClose[0], kPngClose[1], kPngClose[2], m_scale.dpi);
}

void CLoginPopupDlg::MakeBackgroundBrush() {
    const fw::UniqueGdi<HBITMAP> bitmap = controls::LoadKeyedBitmap(IDB_POPUP_BACKGROUND, m_scale.dpi, kKeyGreen);
    if (bitmap)
        m_bkBrush.reset(::CreatePatternBrush(bitmap.get()));
}

void CLoginPopupDlg::PlacePopup() {
    if (!m_hWnd || !m_login || !m_login->m_hWnd)
        return;
    RECT r{};
    ::GetWindowRect(m_login->m_hWnd, &r);
    // Minimised by ShowWindow rather than by the system menu, the owner keeps
    // its popups shown under Wine: hidden here, as the system does elsewhere.
    if (::IsIconic(m_login->m_hWnd)) {
        ::ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    ::MoveWindow(m_hWnd, r.left + m_scale(kOffsetX), r.top + m_scale(kOffsetY), m_scale(kPopupWidth),
                 m_scale(kPopupHeight), TRUE);
    // Shown only once the login window is: a window manager stacks the window
    // mapped last on top, and a popup mapped before its owner ends up under
    // the opaque picture. The owner's show comes back here.
    if (!::IsWindowVisible(m_hWnd) && ::IsWindowVisible(m_login->m_hWnd))
        ::ShowWindow(m_hWnd, SW_SHOW);
}

BOOL CLoginPopupDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message != WM_KEYDOWN)
        return fw::Dialog::PreTranslateMessage(msg);
    const WPARAM key = msg->wParam;
    if (key == VK_RETURN)
        return FALSE;  // reaches the page through normal dispatch (submits the form)
    if (key == VK_SPACE || key == VK_ESCAPE)
        return TRUE;  // swallowed: neither the page nor the dialog gets it
    if (key == VK_TAB || IsCtrlLetterForPage(key))
        return ForwardKeyToPage(msg);
    return fw::Dialog::PreTranslateMessage(msg);
}

BOOL CLoginPopupDlg::ForwardKeyToPage(MSG* msg) {
    IWebBrowser2* browser = m_browser ? m_browser->GetWebBrowser() : nullptr;
    ComPtr<IDispatch> document;
    ComPtr<IOleInPlaceActiveObject> active;
    if (!browser || FAILED(browser->get_Document(&document)) || !document ||
        FAILED(document.As(&active)))
        return fw::Dialog::PreTranslateMessage(msg);
    // The reference above keeps the browser alive through the call.
    ComPtr<IWebBrowser2> keep(browser);
    MSG toPage{};
    toPage.hwnd = m_browser->FindBrowserWindow();
    toPage.message = WM_KEYDOWN;
    toPage.wParam = msg->wParam;
    toPage.lParam = msg->lParam;
    return active->TranslateAccelerator(&toPage) == S_OK ? TRUE : FALSE;
}

void CLoginPopupDlg::OnBtnMinimize() {
    // The popup, owned by the login window, is hidden with it.
    if (m_login && m_login->m_hWnd)
        ::ShowWindow(m_login->m_hWnd, SW_MINIMIZE);
}

void CLoginPopupDlg::ConfirmQuit() {
    if (m_login)
        m_login->ConfirmQuit();
}

void CLoginPopupDlg::OnLoginNavigated() {
    if (!m_login || !IsGameAddress(g_navigateUrl))
        return;
    startup_trace::Mark(L"login submitted");
    m_login->m_gameUrl = g_navigateUrl;
    m_login->EndDialog(0);
}

LRESULT CLoginPopupDlg::OnSysCommand(UINT command) {
    if ((command & 0xFFF0) == SC_CLOSE) {
        ConfirmQuit();
        return 0;
    }
    return Default();
}

LRESULT CLoginPopupDlg::OnCtlColor(UINT message, HDC dc, HWND window) {
    // Through the framework, not straight to the dialog procedure: the image
    // buttons compose their faces when their colour request is reflected.
    const LRESULT result =
        fw::Dialog::WindowProc(message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
    if (window == m_hWnd && m_bkBrush)
        return reinterpret_cast<LRESULT>(m_bkBrush.get());
    return result;
}

// The popup moves only with the picture. Moved on its own while shown (under
// Wine a window manager's late answer can put it back at the corner where it
// was made), it goes back to its place on the picture.
void CLoginPopupDlg::OnWindowPosChanged(const WINDOWPOS& pos) {
    Default();
    if ((pos.flags & (SWP_NOMOVE | SWP_HIDEWINDOW)) || !m_login || !::IsWindowVisible(m_hWnd) ||
        ::IsIconic(m_login->m_hWnd))
        return;
    RECT login{};
    ::GetWindowRect(m_login->m_hWnd, &login);
    if (pos.x != login.left + m_scale(kOffsetX) || pos.y != login.top + m_scale(kOffsetY))
        PlacePopup();
}

LRESULT CLoginPopupDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (lParam == 0 && LOWORD(wParam) == ID_LOGIN_NAVIGATED) {
            OnLoginNavigated();
            return 0;
        }
        if (lParam == 0 && LOWORD(wParam) == ID_LOGIN_PAGE_SHOWN) {
            if (m_login)
                m_login->StartFirstRunChores();
            return 0;
        }
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kIdMinimize) {
            OnBtnMinimize();
            return 0;
        }
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kIdClose) {
            ConfirmQuit();
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        return OnSysCommand(static_cast<UINT>(wParam));
    case WM_WINDOWPOSCHANGED:
        OnWindowPosChanged(*reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_DPICHANGED:
        // Glued to the picture: its place and scale come from the login
        // window, not from the rectangle the system suggests.
        FollowPictureScale();
        return 0;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORMSGBOX:
        return OnCtlColor(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    default:
        break;
    }
    return fw::Dialog::WindowProc(message, wParam, lParam);
}
