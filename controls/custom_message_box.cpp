/*
 * Implements the skinned message box dialog. OnInitDialog sizes the box to the scaled 253 by 106
 * units and drops the caption style while keeping the system menu and minimize box. It then places
 * the buttons and loads the background for the current scale. All painting happens in
 * WM_ERASEBKGND through an off-screen buffer: the background image, then the caption and text
 * centred with ellipsis trimming. WM_DPICHANGED rescales and lays everything out again,
 * WM_NCHITTEST lets the body drag the window, and the close button acts as Cancel. The window
 * title gets the caption only at initialisation; texts set later show only at the next paint.
 */
#include "controls/custom_message_box.h"

#include "controls/mem_dc.h"
#include "controls/skin_text.h"
#include "framework/dpi.h"
#include "resource.h"

#include <windowsx.h>

namespace controls {

namespace {

// Box size before scaling; m_scale turns it into pixels for the window's DPI.
constexpr int kBoxWidth = 253;
constexpr int kBoxHeight = 106;
// Opaque ARGB colour (alpha FF) shared by the caption and the text.
constexpr Gdiplus::ARGB kTextColor = 0xFFDAC29D;

}  // namespace

CCustomMessageBox::CCustomMessageBox(HWND owner) : fw::Dialog(IDD_MESSAGE_BOX, owner) {}

CCustomMessageBox::~CCustomMessageBox() = default;

void CCustomMessageBox::SetTexts(std::wstring caption, std::wstring text) {
    m_caption = std::move(caption);
    m_text = std::move(text);
}

void CCustomMessageBox::DoDataExchange() {
    // The three buttons are subclassed onto the template's controls so they draw their own images
    // and can be moved in PlaceButtons.
    m_btnOk.SubclassDlgItem(IDOK, m_hWnd);
    m_btnCancel.SubclassDlgItem(IDCANCEL, m_hWnd);
    m_btnClose.SubclassDlgItem(IDC_MSGBOX_CLOSE, m_hWnd);
}

BOOL CCustomMessageBox::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    // The caption is drawn; the window text carries it too, for the task
    // switcher and for tools that find windows by title.
    ::SetWindowTextW(m_hWnd, m_caption.c_str());
    // The scale is taken once here and kept until WM_DPICHANGED brings another.
    m_scale = fw::ScaleOf(m_hWnd);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_scale(kBoxWidth), m_scale(kBoxHeight), SWP_NOMOVE | SWP_NOZORDER);
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    // Removing WS_CAPTION leaves a borderless box whose drawn background carries the title. The
    // system menu and minimize box stay set.
    style = (style | WS_MINIMIZEBOX | WS_SYSMENU) & ~static_cast<LONG_PTR>(WS_CAPTION);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
    // Layout comes after the resize because PlaceButtons reads the new client size.
    LayOutAtScale();
    return TRUE;
}

// Moved to a monitor with another scale: the box drawn again at that scale,
// where the system suggests.
void CCustomMessageBox::OnDpiChanged(UINT dpi, const RECT& suggested) {
    // At the same DPI there is nothing to redo, even if the suggested rectangle differs.
    if (dpi == m_scale.dpi)
        return;
    m_scale = fw::DpiScale{dpi};
    ::SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, m_scale(kBoxWidth), m_scale(kBoxHeight),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    LayOutAtScale();
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The buttons and the background at the box's scale.
void CCustomMessageBox::LayOutAtScale() {
    PlaceButtons();
    m_background = LoadPngImage(IDB_PNG_MSGBOX_BACKGROUND, m_scale.dpi);
}

// Close sits near the top right, 25 scaled units in from the right edge. OK and Cancel share a row
// 45 units above the bottom, at 45 and 137 units from the left. Every value goes through the same
// scale as the box.
void CCustomMessageBox::PlaceButtons() {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const fw::DpiScale& s = m_scale;
    ::SetWindowPos(m_btnClose, nullptr, client.right - s(25), s(10), s(28), s(26), SWP_NOZORDER);
    m_btnClose.SetImages(IDB_PNG_MSGBOX_CLOSE, IDB_PNG_MSGBOX_CLOSE, IDB_PNG_MSGBOX_CLOSE, s.dpi);
    ::SetWindowPos(m_btnOk, nullptr, s(45), client.bottom - s(45), s(82), s(34), SWP_NOZORDER);
    m_btnOk.SetImages(IDB_PNG_MSGBOX_OK, IDB_PNG_MSGBOX_OK_LIT, IDB_PNG_MSGBOX_OK_LIT, s.dpi);
    ::SetWindowPos(m_btnCancel, nullptr, s(137), client.bottom - s(45), s(82), s(34), SWP_NOZORDER);
    m_btnCancel.SetImages(IDB_PNG_MSGBOX_CANCEL, IDB_PNG_MSGBOX_CANCEL_LIT, IDB_PNG_MSGBOX_CANCEL_LIT, s.dpi);
}

BOOL CCustomMessageBox::OnEraseBkgnd(HDC dc) {
    // The whole box is painted here, double-buffered, on the erase DC (it is
    // clipped to what needs painting).
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The buffer matches the client area. Drawing into it and copying once at the end keeps the
    // box from flickering.
    BufferDc buffer(dc, client.right, client.bottom);
    {
        // Graphics is scoped so that it is destroyed, finishing its drawing, before the buffer is
        // copied to the screen.
        Gdiplus::Graphics graphics(buffer.get());
        DrawImageAt(graphics, m_background.get(), 0, 0);
        const fw::DpiScale& s = m_scale;
        // Fonts are made on each paint at the current scale, so a DPI change leaves no cached font
        // to rebuild.
        const auto captionFont = CreateSkinFont(L"微软雅黑", s(15.0f), Gdiplus::FontStyleBold);
        const auto textFont = CreateSkinFont(L"arial", s(11.0f), Gdiplus::FontStyleRegular);
        TextStyle style;
        style.alignment = Gdiplus::StringAlignmentCenter;
        style.trimming = Gdiplus::StringTrimmingEllipsisCharacter;
        style.color = kTextColor;
        // The caption box spans 85 to 185 units across the top, and the text box spans 28 to 248
        // units below it.
        DrawSkinText(graphics, m_caption, captionFont.get(), Gdiplus::RectF(s(85.0f), s(7.0f), s(100.0f), s(25.0f)),
                     style);
        DrawSkinText(graphics, m_text, textFont.get(), Gdiplus::RectF(s(28.0f), s(33.0f), s(220.0f), s(30.0f)),
                     style);
    }
    ::BitBlt(dc, 0, 0, client.right, client.bottom, buffer.get(), 0, 0, SRCCOPY);
    // Returning TRUE marks the background as erased, so nothing else clears over the drawn
    // picture.
    return TRUE;
}

LRESULT CCustomMessageBox::OnNcHitTest(POINT) {
    // Caption-less: the body drags the box. Buttons are windows of their
    // own and never reach this.
    const LRESULT hit = Default();
    // Turning client hits into HTCAPTION lets the system move the window on a drag. Any other hit
    // code passes through unchanged.
    return hit == HTCLIENT ? HTCAPTION : hit;
}

void CCustomMessageBox::OnBtnClose() {
    OnCancel();
}

LRESULT CCustomMessageBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        // The DC to paint on arrives in wParam.
        return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    case WM_DPICHANGED:
        // LOWORD of wParam is the new DPI, and lParam points to the suggested window rectangle.
        OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_NCHITTEST:
        return OnNcHitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_COMMAND:
        // Only the close button is handled here. OK, Cancel and other commands go to the base
        // dialog.
        if (LOWORD(wParam) == IDC_MSGBOX_CLOSE && HIWORD(wParam) == BN_CLICKED) {
            OnBtnClose();
            return 0;
        }
        break;
    default:
        break;
    }
    return fw::Dialog::WindowProc(message, wParam, lParam);
}

}  // namespace controls
