/*
 * Implements the translucent busy overlay: a layered dialog whose client area is tiled with a
 * texture, shows one of four icon frames and draws a line of text. OnInitDialog loads the images
 * at the window's DPI and starts on frame 1. ShowOver places and shows the window and starts the
 * 200 ms animation timer; Hide stops the timer and hides the window. Each timer tick picks a frame
 * from the counter, repaints only the icon's rectangle and advances the counter. Painting goes
 * through an off-screen buffer, and a DPI change reloads the images while keeping the current
 * step.
 */
#include "controls/menban_dlg.h"

#include "controls/mem_dc.h"
#include "controls/skin_layout.h"
#include "controls/skin_text.h"
#include "framework/dpi.h"
#include "framework/strings.h"
#include "resource.h"

namespace controls {

namespace {

// Of 255, 229 makes the whole window about 90% opaque.
constexpr BYTE kWindowAlpha = 229;
constexpr Gdiplus::ARGB kTextColor = 0xFFFFF5D3;

}  // namespace

CMenbanDlg::CMenbanDlg(HWND parent) : fw::Dialog(IDD_MENBAN, parent) {}

CMenbanDlg::~CMenbanDlg() {
    // The images go with the window object; the window must not paint with
    // them afterwards.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CMenbanDlg::OnInitDialog() {
    LoadImages(fw::DpiOfWindow(m_hWnd));
    m_currentFrame = m_frame1.get();
    m_frameCounter = 1;
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, 0, kWindowAlpha, LWA_ALPHA);
    // With empty text the template's window title stays; Text() still draws the default line.
    if (!m_text.empty())
        ::SetWindowTextW(m_hWnd, m_text.c_str());
    return TRUE;
}

void CMenbanDlg::ShowOver(const RECT& screen, bool activate) {
    // Does nothing before the window exists.
    if (!m_hWnd)
        return;
    ::SetWindowPos(m_hWnd, nullptr, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
                   SWP_NOZORDER | (activate ? 0 : SWP_NOACTIVATE));
    ::SetTimer(m_hWnd, kMenbanTimerId, kMenbanTimerPeriod, nullptr);
    ::ShowWindow(m_hWnd, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
    // Drawn at once: the work it covers may be over before a paint would come.
    ::UpdateWindow(m_hWnd);
}

void CMenbanDlg::Hide() {
    if (!m_hWnd)
        return;
    ::KillTimer(m_hWnd, kMenbanTimerId);
    ::ShowWindow(m_hWnd, SW_HIDE);
}

UINT CMenbanDlg::CurrentFrameId() const {
    // Frames are told apart by pointer. A set frame that is none of the first three maps to frame
    // 4.
    if (!m_currentFrame)
        return 0;
    if (m_currentFrame == m_frame1.get())
        return IDB_PNG_MENBAN_FRAME1;
    if (m_currentFrame == m_frame2.get())
        return IDB_PNG_MENBAN_FRAME2;
    if (m_currentFrame == m_frame3.get())
        return IDB_PNG_MENBAN_FRAME3;
    return IDB_PNG_MENBAN_FRAME4;
}

void CMenbanDlg::LoadImages(UINT dpi) {
    // Every image is replaced here, so m_currentFrame must be pointed at one of the new frames
    // afterwards.
    m_dpi = dpi;
    m_texture = LoadPngImage(IDB_PNG_MENBAN_TEXEL, dpi);
    m_frame1 = LoadPngImage(IDB_PNG_MENBAN_FRAME1, dpi);
    m_frame2 = LoadPngImage(IDB_PNG_MENBAN_FRAME2, dpi);
    m_frame3 = LoadPngImage(IDB_PNG_MENBAN_FRAME3, dpi);
    m_frame4 = LoadPngImage(IDB_PNG_MENBAN_FRAME4, dpi);
}

// Moved to a monitor with another scale: the same step of the icon, drawn
// at that scale. Its place is the owner's to give.
void CMenbanDlg::OnDpiChanged(UINT dpi) {
    if (dpi == m_dpi)
        return;
    // The step is kept as a resource id, because LoadImages replaces the image the current pointer
    // refers to.
    const UINT step = CurrentFrameId();
    LoadImages(dpi);
    // An id of 0 and frame 1 both lead back to frame 1.
    m_currentFrame = step == IDB_PNG_MENBAN_FRAME2   ? m_frame2.get()
                     : step == IDB_PNG_MENBAN_FRAME3 ? m_frame3.get()
                     : step == IDB_PNG_MENBAN_FRAME4 ? m_frame4.get()
                                                     : m_frame1.get();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

RECT CMenbanDlg::IconRect() const {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Without a frame, the icon box is worked out for a 0 by 0 image.
    const int imageWidth = m_currentFrame ? static_cast<int>(m_currentFrame->Width()) : 0;
    const int imageHeight = m_currentFrame ? static_cast<int>(m_currentFrame->Height()) : 0;
    const IntRect icon = OverlayIconRect(client.right, client.bottom, imageWidth, imageHeight, m_dpi);
    return {icon.left, icon.top, icon.right, icon.bottom};
}

std::wstring CMenbanDlg::Text() const {
    // The default line is read from the resources each time, so an empty m_text stays
    // distinguishable from a line that was set.
    return m_text.empty() ? fw::LoadResString(IDS_CLEARING_CACHE, fw::ResourceModule()) : m_text;
}

void CMenbanDlg::SetText(const std::wstring& text) {
    // The same text causes no retitling and no repaint.
    if (text == m_text)
        return;
    m_text = text;
    // Before the window exists only the text is kept; OnInitDialog applies it.
    if (!m_hWnd)
        return;
    ::SetWindowTextW(m_hWnd, Text().c_str());
    // Only the text's box: the icon keeps its own timer's pace.
    const RECT box = TextRect();
    ::InvalidateRect(m_hWnd, &box, FALSE);
}

RECT CMenbanDlg::TextRect() const {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The casts truncate. For example, a box at x 10.6 with width 50.2 gives left 9 and right 62.
    const FloatBox box = OverlayTextBox(client.right, client.bottom, m_dpi);
    // Whole pixels around the box, so antialiased edges are repainted too.
    return {static_cast<LONG>(box.x) - 1, static_cast<LONG>(box.y) - 1, static_cast<LONG>(box.x + box.width) + 2,
            static_cast<LONG>(box.y + box.height) + 2};
}

void CMenbanDlg::Draw(HDC dc, int width, int height) {
    const RECT client{0, 0, width, height};
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    Gdiplus::Graphics graphics(dc);
    if (m_texture && m_texture->Width() > 0) {
        Gdiplus::TextureBrush texture(m_texture->get(), Gdiplus::WrapModeTile);
        // A zero translation keeps the tiling anchored at the client area's top left.
        texture.TranslateTransform(0, 0);
        graphics.FillRectangle(&texture, 0, 0, width, height);
    }
    if (m_currentFrame) {
        const IntRect icon = OverlayIconRect(width, height, static_cast<int>(m_currentFrame->Width()),
                                             static_cast<int>(m_currentFrame->Height()), m_dpi);
        DrawImageAt(graphics, m_currentFrame, icon.left, icon.top);
    }
    // The font is 14 at 96 DPI, scaled to m_dpi like the rest of the layout.
    const auto font = CreateSkinFont(L"arial", fw::ScaleForDpi(14.0f, m_dpi), Gdiplus::FontStyleRegular);
    TextStyle style;
    style.alignment = Gdiplus::StringAlignmentCenter;
    style.trimming = Gdiplus::StringTrimmingEllipsisWord;
    style.color = kTextColor;
    const FloatBox box = OverlayTextBox(width, height, m_dpi);
    DrawSkinText(graphics, Text(), font.get(),
                 Gdiplus::RectF(box.x, box.y, box.width, box.height), style);
}

void CMenbanDlg::OnPaint() {
    fw::PaintDc dc(m_hWnd);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // WM_ERASEBKGND is skipped and the whole client area is drawn into the buffer, then copied
    // once, so the tiles and icon do not flicker.
    BufferDc buffer(dc, client.right, client.bottom);
    Draw(buffer.get(), client.right, client.bottom);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, buffer.get(), 0, 0, SRCCOPY);
}

void CMenbanDlg::OnTimer(UINT_PTR id) {
    if (id != kMenbanTimerId)
        return;
    const PngImage* frames[kOverlayFrameCount] = {m_frame1.get(), m_frame2.get(), m_frame3.get(), m_frame4.get()};
    // OverlayFrameForCounter gives a 1-based frame number, hence the -1 to index the array.
    m_currentFrame = frames[OverlayFrameForCounter(m_frameCounter) - 1];
    const RECT icon = IconRect();
    ::InvalidateRect(m_hWnd, &icon, TRUE);
    ::UpdateWindow(m_hWnd);
    // The counter advances after the frame is chosen, so the first tick after initialisation uses
    // counter 1.
    ++m_frameCounter;
}

LRESULT CMenbanDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        // Returning TRUE without erasing leaves all drawing to OnPaint, which covers the whole
        // client area.
        return TRUE;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_TIMER:
        // OnTimer ignores timers other than the overlay's own.
        OnTimer(wParam);
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(LOWORD(wParam));
        return 0;
    default:
        return fw::Dialog::WindowProc(message, wParam, lParam);
    }
}

}  // namespace controls
