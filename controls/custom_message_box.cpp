#include "controls/custom_message_box.h"

#include "controls/mem_dc.h"
#include "controls/skin_text.h"
#include "resource.h"

#include <windowsx.h>

namespace controls {

namespace {

constexpr int kBoxWidth = 253;
constexpr int kBoxHeight = 106;
constexpr Gdiplus::ARGB kTextColor = 0xFFDAC29D;

}  // namespace

CCustomMessageBox::CCustomMessageBox(HWND owner) : fw::Dialog(IDD_MESSAGE_BOX, owner) {}

CCustomMessageBox::~CCustomMessageBox() = default;

void CCustomMessageBox::SetTexts(std::wstring caption, std::wstring text) {
    m_caption = std::move(caption);
    m_text = std::move(text);
}

void CCustomMessageBox::DoDataExchange() {
    m_btnOk.SubclassDlgItem(IDOK, m_hWnd);
    m_btnCancel.SubclassDlgItem(IDCANCEL, m_hWnd);
    m_btnClose.SubclassDlgItem(IDC_MSGBOX_CLOSE, m_hWnd);
}

BOOL CCustomMessageBox::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    // The caption is drawn; the window text carries it too, for the task
    // switcher and for tools that find windows by title.
    ::SetWindowTextW(m_hWnd, m_caption.c_str());
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, kBoxWidth, kBoxHeight, SWP_NOMOVE | SWP_NOZORDER);
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    style = (style | WS_MINIMIZEBOX | WS_SYSMENU) & ~static_cast<LONG_PTR>(WS_CAPTION);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
    PlaceButtons();
    m_background = LoadPngImage(IDB_PNG_MSGBOX_BACKGROUND);
    return TRUE;
}

void CCustomMessageBox::PlaceButtons() {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ::SetWindowPos(m_btnClose, nullptr, client.right - 25, 10, 28, 26, SWP_NOZORDER);
    m_btnClose.SetImages(IDB_PNG_MSGBOX_CLOSE, IDB_PNG_MSGBOX_CLOSE, IDB_PNG_MSGBOX_CLOSE);
    ::SetWindowPos(m_btnOk, nullptr, 45, client.bottom - 45, 82, 34, SWP_NOZORDER);
    m_btnOk.SetImages(IDB_PNG_MSGBOX_OK, IDB_PNG_MSGBOX_OK_LIT, IDB_PNG_MSGBOX_OK_LIT);
    ::SetWindowPos(m_btnCancel, nullptr, 137, client.bottom - 45, 82, 34, SWP_NOZORDER);
    m_btnCancel.SetImages(IDB_PNG_MSGBOX_CANCEL, IDB_PNG_MSGBOX_CANCEL_LIT, IDB_PNG_MSGBOX_CANCEL_LIT);
}

BOOL CCustomMessageBox::OnEraseBkgnd(HDC dc) {
    // The whole box is painted here, double-buffered, on the erase DC (it is
    // clipped to what needs painting).
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    BufferDc buffer(dc, client.right, client.bottom);
    {
        Gdiplus::Graphics graphics(buffer.get());
        DrawImageAt(graphics, m_background.get(), 0, 0);
        const auto captionFont = CreateSkinFont(L"微软雅黑", 15, Gdiplus::FontStyleBold);
        const auto textFont = CreateSkinFont(L"arial", 11, Gdiplus::FontStyleRegular);
        TextStyle style;
        style.alignment = Gdiplus::StringAlignmentCenter;
        style.trimming = Gdiplus::StringTrimmingEllipsisCharacter;
        style.color = kTextColor;
        DrawSkinText(graphics, m_caption, captionFont.get(), Gdiplus::RectF(85, 7, 100, 25), style);
        DrawSkinText(graphics, m_text, textFont.get(), Gdiplus::RectF(28, 33, 220, 30), style);
    }
    ::BitBlt(dc, 0, 0, client.right, client.bottom, buffer.get(), 0, 0, SRCCOPY);
    return TRUE;
}

LRESULT CCustomMessageBox::OnNcHitTest(POINT) {
    // Caption-less: the body drags the box. Buttons are windows of their
    // own and never reach this.
    const LRESULT hit = Default();
    return hit == HTCLIENT ? HTCAPTION : hit;
}

void CCustomMessageBox::OnBtnClose() {
    OnCancel();
}

LRESULT CCustomMessageBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    case WM_NCHITTEST:
        return OnNcHitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_COMMAND:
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
