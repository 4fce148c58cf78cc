/*
 * Composes the owner-drawn button's three faces once and then only copies them. SetImages loads
 * the three bitmaps at a DPI. The first WM_CTLCOLORBTN, handled in OnChildNotify, runs BuildFaces:
 * it copies the parent's pixels under the button and lays the normal, pressed and brightened hover
 * images over that copy. WM_DRAWITEM then copies the pressed, hover or normal face to the item's
 * DC. Mouse tracking sets m_hover and repaints. m_prepared gates drawing: DrawItem draws nothing
 * until the faces exist, and a later SetImages clears the flag so the next WM_CTLCOLORBTN builds
 * the faces again.
 */
#include "controls/touch_button.h"

#include "controls/skin_layout.h"
#include "framework/dpi.h"

#include <windowsx.h>

namespace controls {

namespace {
constexpr UINT_PTR kToolId = 1;
constexpr int kToolTipDelay = 2000;
}  // namespace

CTouchButton::~CTouchButton() = default;

void CTouchButton::PreSubclassWindow() {
    // Any button type bits are replaced by BS_OWNERDRAW so the parent is sent WM_DRAWITEM;
    // SWP_FRAMECHANGED makes the changed style take effect.
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CTouchButton::SetImages(UINT normalId, UINT hoverId, UINT pressedId, UINT dpi) {
    // The holders are new on each call. A Load that fails leaves its holder empty but not null, so
    // BuildFaces still runs and that face shows only the background.
    m_hoverImage = std::make_unique<CGdiPlusBitmapResource>();
    m_normalImage = std::make_unique<CGdiPlusBitmapResource>();
    m_pressedImage = std::make_unique<CGdiPlusBitmapResource>();
    // By default at the DPI of the window the button is in (the system's
    // before it has one).
    if (dpi == 0)
        dpi = fw::DpiOfWindow(m_hWnd);
    m_hoverImage->Load(hoverId, dpi);
    m_normalImage->Load(normalId, dpi);
    m_pressedImage->Load(pressedId, dpi);
    m_imageIds[0] = normalId;
    m_imageIds[1] = hoverId;
    m_imageIds[2] = pressedId;
    // Before the first build there is nothing to discard.
    if (m_prepared) {
        // New images (at a new scale the button may have a new size): the
        // faces are composed again over the background as it is then.
        m_background.Reset();
        // m_currentFace points at one of the faces being reset, so it goes back to null and
        // CurrentFace reports None until the rebuild.
        m_currentFace = nullptr;
        m_normalFace.Reset();
        m_pressedFace.Reset();
        m_hoverFace.Reset();
        m_prepared = 0;
        if (m_hWnd)
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

void CTouchButton::ReloadImages(UINT dpi) {
    // A zero normal id means SetImages has not run, so there is nothing to reload.
    if (m_imageIds[0] != 0)
        SetImages(m_imageIds[0], m_imageIds[1], m_imageIds[2], dpi);
}

void CTouchButton::SetToolTipText(const std::wstring& text, bool activate) {
    if (text.empty())
        return;
    if (!m_toolTip) {
        m_toolTip = std::make_unique<fw::ToolTipCtrl>();
        m_toolTip->Create(m_hWnd, 0);
        m_toolTip->Activate(true);
    }
    m_toolTipText = text;
    // The tool is added once, covering the client rectangle as it is at that moment; later calls
    // only change its text.
    if (m_toolTip->GetToolCount() == 0) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        m_toolTip->AddTool(m_hWnd, kToolId, client, text);
    }
    m_toolTip->UpdateTipText(m_hWnd, kToolId, text);
    m_toolTip->SetDelayTime(TTDT_AUTOMATIC, kToolTipDelay);
    m_toolTip->Activate(activate);
}

CTouchButton::Face CTouchButton::CurrentFace() const {
    if (!m_currentFace)
        return Face::None;
    if (m_currentFace == &m_pressedFace)
        return Face::Pressed;
    if (m_currentFace == &m_hoverFace)
        return Face::Hover;
    return Face::Normal;
}

BOOL CTouchButton::PreTranslateMessage(MSG* msg) {
    // A quick second click is a click too, not a double-click notification.
    if (msg->message == WM_LBUTTONDBLCLK)
        msg->message = WM_LBUTTONDOWN;
    if (m_toolTip && m_toolTip->IsWindow())
        m_toolTip->RelayEvent(msg);
    return fw::Wnd::PreTranslateMessage(msg);
}

bool CTouchButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_CTLCOLORBTN:
        BuildFaces(reinterpret_cast<HDC>(wParam));
        // Returning false lets the parent go on answering the colour message after the faces
        // exist.
        return false;  // the parent's colour handling goes on
    case WM_DRAWITEM:
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        *result = TRUE;
        return true;
    default:
        return fw::Wnd::OnChildNotify(message, wParam, lParam, result);
    }
}

void CTouchButton::CaptureBackground(int width, int height) {
    HWND parent = ::GetParent(m_hWnd);
    // The copy is taken once, so the parent's own pixels must be there first:
    // a button can paint before a parent that was shown a moment ago.
    RECT pending{};
    // A nonzero result means part of the parent still waits to be painted; UpdateWindow paints it
    // now, before its pixels are copied.
    if (::GetUpdateRect(parent, &pending, FALSE))
        ::UpdateWindow(parent);
    fw::WindowDc parentDc(parent);
    RECT rect{};
    ::GetWindowRect(m_hWnd, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    m_background.Create(parentDc, width, height);
    ::BitBlt(m_background.get(), 0, 0, width, height, parentDc, rect.left, rect.top, SRCCOPY);
}

void CTouchButton::ComposeFace(BufferDc& face, HDC surface, Gdiplus::Graphics& graphics,
                               const CGdiPlusBitmap* image, bool brighten, int width, int height) {
    // An existing face is kept, so only faces reset by SetImages are composed again.
    if (face)
        return;
    ::BitBlt(surface, 0, 0, width, height, m_background.get(), 0, 0, SRCCOPY);
    if (image && image->Bitmap()) {
        Gdiplus::Bitmap* bitmap = image->Bitmap();
        // The bitmap is drawn at its own pixel size from the corner, not stretched. A 48x48 image
        // on a 60x40 button leaves 12 columns of background and loses 8 rows.
        const Gdiplus::Rect at(0, 0, static_cast<INT>(bitmap->GetWidth()), static_cast<INT>(bitmap->GetHeight()));
        if (brighten) {
            // With this matrix a channel of 100 becomes 100*1.05+12.75=117.75, which rounds to
            // 118.
            auto values = HoverColorMatrix();
            Gdiplus::ColorMatrix matrix{};
            for (int i = 0; i < 25; ++i)
                matrix.m[i / 5][i % 5] = values[i];
            Gdiplus::ImageAttributes attributes;
            attributes.SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeDefault);
            graphics.DrawImage(bitmap, at, 0, 0, at.Width, at.Height, Gdiplus::UnitPixel, &attributes);
        } else {
            graphics.DrawImage(bitmap, at, 0, 0, at.Width, at.Height, Gdiplus::UnitPixel, nullptr);
        }
        // GDI+ may hold drawing back; flushing before the GDI copy ensures the face holds the
        // image.
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    face.Create(surface, width, height);
    ::BitBlt(face.get(), 0, 0, width, height, surface, 0, 0, SRCCOPY);
}

void CTouchButton::BuildFaces(HDC dc) {
    // All three holders exist only after SetImages.
    if (m_prepared || !m_hoverImage || !m_normalImage || !m_pressedImage)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // A client rectangle starts at 0,0, so right and bottom are the size.
    const int width = client.right;
    const int height = client.bottom;
    CMyMemDC surface(dc, client);
    {
        Gdiplus::Graphics graphics(surface.GetSafeHdc());
        if (!m_background)
            CaptureBackground(width, height);
        if (!m_normalFace) {
            ComposeFace(m_normalFace, surface, graphics, m_normalImage.get(), false, width, height);
            ComposeFace(m_pressedFace, surface, graphics, m_pressedImage.get(), false, width, height);
            ComposeFace(m_hoverFace, surface, graphics, m_hoverImage.get(), true, width, height);
        }
    }
    if (!m_currentFace)
        m_currentFace = &m_normalFace;
    m_prepared = 1;
}

void CTouchButton::DrawItem(const DRAWITEMSTRUCT& item) {
    if (!m_prepared)
        return;
    const BufferDc* face = &m_normalFace;
    // Pressed wins over hover while the button is held.
    if (item.itemState & ODS_SELECTED)
        face = &m_pressedFace;
    else if (m_hover)
        face = &m_hoverFace;
    m_currentFace = face;
    const RECT& rect = item.rcItem;
    ::BitBlt(item.hDC, 0, 0, rect.right - rect.left, rect.bottom - rect.top, face->get(), 0, 0, SRCCOPY);
}

void CTouchButton::OnMouseMove(UINT, POINT) {
    if (!m_tracking) {
        TRACKMOUSEEVENT request{};
        request.cbSize = sizeof(request);
        request.dwFlags = TME_HOVER | TME_LEAVE;
        request.hwndTrack = m_hWnd;
        // A 1 ms hover time sends WM_MOUSEHOVER almost as soon as the mouse stops. The hover
        // request then ends, and m_tracking stays 1 until the leave message, so the hover message
        // comes once per visit.
        request.dwHoverTime = 1;
        m_tracking = ::TrackMouseEvent(&request) ? 1 : 0;
    }
    Default();
}

LRESULT CTouchButton::OnMouseHover() {
    m_hover = 1;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    // A fresh tooltip each time the mouse comes to rest.
    m_toolTip.reset();
    SetToolTipText(m_toolTipText, true);
    if (m_toolTip && m_toolTip->IsWindow())
        m_toolTip->Update();
    return 0;
}

LRESULT CTouchButton::OnMouseLeave() {
    m_tracking = 0;
    m_hover = 0;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

BOOL CTouchButton::OnSetCursor() {
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    return TRUE;
}

LRESULT CTouchButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEHOVER:
        return OnMouseHover();
    case WM_MOUSELEAVE:
        return OnMouseLeave();
    case WM_SETCURSOR:
        return OnSetCursor();
    case WM_ERASEBKGND:
        // Skipping the erase means the background is never drawn between the face copies.
        return TRUE;  // the faces cover the client area
    default:
        return fw::Wnd::WindowProc(message, wParam, lParam);
    }
}

}  // namespace controls
