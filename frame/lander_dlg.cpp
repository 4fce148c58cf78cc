// The main frame's window itself: its strip and buttons, painting and the
// message dispatch. The window states, the game process, the boss key and
// the tray and prompts have their own files.
#include "frame/lander_dlg.h"

#include "app/startup_trace.h"
#include "app/window_messages.h"
#include "controls/mem_dc.h"
#include "controls/skin_text.h"
#include "frame/frame_layout.h"
#include "frame/frame_rules.h"
#include "framework/dpi.h"
#include "framework/placement.h"
#include "framework/strings.h"
#include "login/lander_login.h"
#include "res/resource.h"


namespace {


constexpr UINT IDB_PNG_TITLE_LEFT = 203;
constexpr UINT IDB_PNG_TITLE_MIDDLE = 172;
constexpr UINT IDB_PNG_TITLE_RIGHT = 206;
constexpr Gdiplus::ARGB kServerNameColor = 0xFFFFF3CD;

// Fills a rectangle with an image tiled from the rectangle's own corner.
void FillTiled(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    Gdiplus::TextureBrush brush(image, Gdiplus::WrapModeTile);
    brush.TranslateTransform(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y));
    graphics.FillRectangle(&brush, x, y, width, height);
}

}  // namespace

CLander_Q5Dlg::CLander_Q5Dlg() : fw::Dialog(IDD_LANDER_Q5_DIALOG) {}

CLander_Q5Dlg::~CLander_Q5Dlg() {
    if (m_overlay && m_overlay->m_hWnd)
        m_overlay->DestroyWindow();
    m_overlay.reset();
    RemoveTrayIcon();
    for (controls::CTouchButton& button : m_buttons)
        button.DestroyWindow();
}

controls::CTouchButton& CLander_Q5Dlg::Button(unsigned id) {
    size_t i = 0;
    while (i + 1 < frame_layout::kButtons.size() && frame_layout::kButtons[i].id != id)
        ++i;
    return m_buttons[i];
}

void CLander_Q5Dlg::DoDataExchange() {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i].SubclassDlgItem(frame_layout::kButtons[i].id, m_hWnd);
}

BOOL CLander_Q5Dlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    startup_trace::Mark(L"frame window");
    m_scale = fw::ScaleOf(m_hWnd);
    const std::wstring title = fw::LoadResString(IDS_LAUNCHER_TITLE);
    ::SetWindowTextW(m_hWnd, title.c_str());
    // A borderless window of 1000 x 700 that still has a taskbar menu.
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_scale(frame_layout::kRestoredWidth),
                   m_scale(frame_layout::kRestoredHeight), SWP_NOMOVE | SWP_NOZORDER);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX);

    // Quitting the login ends the process, so the frame only goes on after a
    // successful login. While the player types, the frame gets its pictures
    // ready, so that the way from the submit to the game is shorter.
    ::SetTimer(m_hWnd, IDT_PREPARE, kPrepareDelayMs, nullptr);
    m_gameUrl = RunLogin();
    ::KillTimer(m_hWnd, IDT_PREPARE);
    startup_trace::Mark(L"login closed");
    m_serverName = ServerNameFromUrl(m_gameUrl);
    // The game's process starts first: its start is the longest part of the
    // way to the game, and the frame makes itself ready meanwhile. Its window
    // is placed again once announced, whatever the frame did meanwhile.
    StartGameLaunch();

    // Before the frame shows: where the shell's tray is a window of its own
    // (Wine without a tray in the panel), it then stays below the frame.
    m_trayIcon.reset(static_cast<HICON>(::LoadImageW(fw::ResourceModule(), MAKEINTRESOURCEW(IDI_APP),
                                                     IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                                     ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR)));
    AddTrayIcon(title, m_hWnd, m_trayIcon.get());
    PrepareChrome();
    SetupToolTips();

    // The restored placement: 1000 x 700, centred.
    fw::CenterWindow(m_hWnd);
    MaximiseOntoWorkArea();
    startup_trace::Mark(L"frame maximised");
    m_accel = ::LoadAcceleratorsW(fw::ResourceModule(), MAKEINTRESOURCEW(IDR_ACCELERATOR));
    RegisterHotkeys();
    // The overlay comes from the loop: the game's announcement, sent while
    // the frame makes itself ready, is answered first and the game shows
    // sooner.
    ::PostMessageW(m_hWnd, WM_FINISH_SETUP, 0, 0);
    return TRUE;
}

void CLander_Q5Dlg::OnFinishSetup() {
    CreateOverlay();
    startup_trace::Mark(L"frame set up");
}

// The strip's pictures, once, during the login or after it. No window is
// made here: during the login one could take the focus from the page.
void CLander_Q5Dlg::PrepareChrome() {
    if (m_chromePrepared)
        return;
    m_chromePrepared = true;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const frame_layout::ButtonSpec& spec = frame_layout::kButtons[i];
        m_buttons[i].SetImages(spec.normal, spec.hover, spec.pressed, m_scale.dpi);
    }
    LoadStripPictures();
}

void CLander_Q5Dlg::LoadStripPictures() {
    m_titleLeft = controls::LoadPngImage(IDB_PNG_TITLE_LEFT, m_scale.dpi);
    m_titleMiddle = controls::LoadPngImage(IDB_PNG_TITLE_MIDDLE, m_scale.dpi);
    m_titleRight = controls::LoadPngImage(IDB_PNG_TITLE_RIGHT, m_scale.dpi);
}

std::wstring CLander_Q5Dlg::RunLogin() {
    CLanderLogin login;
    login.DoModal();
    return login.GetGameUrl();
}

std::wstring CLander_Q5Dlg::ProgramPath() const {
    return fw::ModulePath();
}

void CLander_Q5Dlg::SetupToolTips() {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const frame_layout::ButtonSpec& spec = frame_layout::kButtons[i];
        if (spec.toolTip)
            m_buttons[i].SetToolTipText(spec.toolTip, true);
    }
}

// Moved without drawing, then the strip and its buttons drawn once: each
// drawn move had the frame erase and draw its whole strip again.
void CLander_Q5Dlg::LayoutButtons() {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const frame_layout::ButtonSpec& spec = frame_layout::kButtons[i];
        ::SetWindowPos(m_buttons[i], nullptr, client.right - m_scale(spec.fromRight), m_scale(frame_layout::kButtonTop),
                       m_scale(spec.width), m_scale(spec.height), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    RECT strip = client;
    strip.bottom = strip.top + StripHeight();
    ::RedrawWindow(m_hWnd, &strip, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CLander_Q5Dlg::InvalidateTitleStrip() {
    RECT strip{};
    ::GetClientRect(m_hWnd, &strip);
    strip.bottom = strip.top + StripHeight();
    ::InvalidateRect(m_hWnd, &strip, TRUE);
}

void CLander_Q5Dlg::InvalidateRestoredStrip() {
    const RECT strip{0, 0, m_scale(frame_layout::kRestoredWidth), StripHeight()};
    ::InvalidateRect(m_hWnd, &strip, TRUE);
}

// The erase comes from the paint DC's BeginPaint below (or a redraw that
// erases now); its DC is already clipped to what needs painting.
BOOL CLander_Q5Dlg::OnEraseBkgnd(HDC dc) {
    if (!m_titleLeft || !m_titleMiddle || !m_titleRight || m_fullScreen)
        return TRUE;
    PaintTitleStrip(dc);
    return TRUE;
}

// All drawing happens in the erase handler, which BeginPaint sends; the
// paint DC also validates the update region, so WM_PAINT does not repeat.
void CLander_Q5Dlg::OnPaint() {
    fw::PaintDc dc(m_hWnd);
}

void CLander_Q5Dlg::PaintTitleStrip(HDC target) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int width = client.right - client.left;
    if (width <= 0)
        return;
    controls::BufferDc buffer(target, width, StripHeight());
    if (!buffer)
        return;
    {
        Gdiplus::Graphics graphics(buffer.get());
        Gdiplus::Image* left = m_titleLeft->get();
        Gdiplus::Image* middle = m_titleMiddle->get();
        Gdiplus::Image* right = m_titleRight->get();
        const int leftWidth = static_cast<int>(left->GetWidth());
        const int rightWidth = static_cast<int>(right->GetWidth());
        FillTiled(graphics, left, 0, 0, leftWidth, static_cast<int>(left->GetHeight()));
        FillTiled(graphics, middle, leftWidth, 0, width - leftWidth - rightWidth,
                  static_cast<int>(middle->GetHeight()));
        FillTiled(graphics, right, width - rightWidth, 0, rightWidth, static_cast<int>(right->GetHeight()));

        if (!m_serverName.empty()) {
            graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
            // Same fallback as the rest of the skin's text, so a system
            // without this family still shows the server.
            const auto font = controls::CreateSkinFont(L"微软雅黑", m_scale(14.0f), Gdiplus::FontStyleRegular);
            if (font) {
                const Gdiplus::SolidBrush brush{Gdiplus::Color(kServerNameColor)};
                const std::wstring text = L"[ " + m_serverName + L" ]";
                const Gdiplus::RectF origin(static_cast<Gdiplus::REAL>(leftWidth + m_scale(5)),
                                            static_cast<Gdiplus::REAL>(m_scale(4)), 0, 0);
                graphics.DrawString(text.c_str(), -1, font.get(), origin, nullptr, &brush);
            }
        }
    }
    ::BitBlt(target, 0, 0, width, StripHeight(), buffer.get(), 0, 0, SRCCOPY);
}

void CLander_Q5Dlg::OnLButtonDown() {
    // A caption-less window: the strip drags the restored frame.
    if (!::IsZoomed(m_hWnd))
        ::PostMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    Default();
}

void CLander_Q5Dlg::OnLButtonDblClk() {
    if (::IsZoomed(m_hWnd))
        RestoreToPlacement();
    else
        MaximiseOntoWorkArea();
    Default();
}

void CLander_Q5Dlg::OnTimer(UINT_PTR id) {
    if (id == IDT_REFIT) {
        FitToWorkArea();
        ::KillTimer(m_hWnd, IDT_REFIT);
    } else if (id == IDT_GAME_WATCH) {
        WatchGame();
        return;
    } else if (id == IDT_PREPARE) {
        ::KillTimer(m_hWnd, IDT_PREPARE);
        PrepareChrome();
        return;
    }
    Default();
}

BOOL CLander_Q5Dlg::PreTranslateMessage(MSG* msg) {
    // Enter and Escape never become the dialog's OK or cancel.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return FALSE;
    if (m_accel && ::TranslateAcceleratorW(m_hWnd, m_accel, msg))
        return TRUE;
    return fw::Dialog::PreTranslateMessage(msg);
}

void CLander_Q5Dlg::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDCANCEL: LeaveFullScreen(); break;
    case IDC_BTN_CLOSE: OnBtnClose(); break;
    case IDC_BTN_RESTORE: OnBtnRestore(); break;
    case IDC_BTN_MINIMIZE: OnBtnMinimize(); break;
    case IDC_BTN_FULLSCREEN: OnBtnFullScreen(); break;
    case IDC_BTN_BOSSKEY: OnBtnBossKey(); break;
    case IDC_BTN_SERVER: OnBtnServer(); break;
    case IDC_BTN_MAXIMIZE: OnBtnMaximize(); break;
    case IDC_BTN_REFRESH: OnBtnRefresh(); break;
    case IDC_BTN_CLEARCACHE: OnBtnClearCache(); break;
    case ID_CACHE_CLEARED: OnCacheCleared(); break;
    case ID_TRAY_SHOWHIDE: OnTrayShowHide(); break;
    case ID_TRAY_CLEARCACHE: OnBtnClearCache(); break;
    case ID_TRAY_EXIT: OnBtnClose(); break;
    case ID_ACCEL_REFRESH: break;  // F5 belongs to the game window
    default:
        fw::Dialog::WindowProc(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
        break;
    }
}

LRESULT CLander_Q5Dlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    case WM_LBUTTONDOWN:
        OnLButtonDown();
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk();
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam));
        return 0;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    case WM_HOTKEY:
        OnHotKey(static_cast<int>(wParam));
        Default(message, wParam, lParam);
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_SIZE:
        OnSize();
        return 0;
    case WM_ACTIVATE:
        return 0;  // the dialog's focus handling on activation stays out
    case WM_NCCALCSIZE:
        return 0;  // no frame, sizing style or not: the client area is the whole window
    case WM_TRAYICON:
        return OnTrayIcon(wParam, lParam);
    case WM_GAMEWND_READY:
        OnGameWndReady(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_GAME_STARTED:
        OnGameStarted(reinterpret_cast<HANDLE>(lParam));
        return 0;
    case WM_FINISH_SETUP:
        OnFinishSetup();
        return 0;
    default:
        return fw::Dialog::WindowProc(message, wParam, lParam);
    }
}
