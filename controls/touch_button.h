// The skinned push button: three PNG faces (normal, hover, pressed) drawn
// over the parent's pixels under it, a hand cursor and an optional tooltip.
#pragma once

#include <windows.h>

#include "controls/mem_dc.h"
#include "controls/png_image.h"
#include "framework/tooltip.h"
#include "framework/wnd.h"

#include <memory>
#include <string>

namespace controls {

class CTouchButton : public fw::Wnd {
public:
    enum class Face { None, Normal, Hover, Pressed };

    CTouchButton() = default;
    ~CTouchButton() override;

    // Resource ids of the three faces. Called before the first paint; a later
    // call replaces the images and rebuilds the faces on the next paint.
    // Drawn at `dpi`; 0: at the DPI of the window the button is in.
    void SetImages(UINT normalId, UINT hoverId, UINT pressedId, UINT dpi = 0);
    // The faces again at another scale (the button moved to another monitor).
    void ReloadImages(UINT dpi);
    // An empty text does nothing.
    void SetToolTipText(const std::wstring& text, bool activate = true);

    BOOL PreTranslateMessage(MSG* msg) override;
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PreSubclassWindow() override;

    // State a test or a gallery can look at.
    bool IsHovering() const { return m_hover != 0; }
    bool FacesBuilt() const { return m_prepared != 0; }
    Face CurrentFace() const;
    HWND ToolTipWindow() const { return m_toolTip ? m_toolTip->GetSafeHwnd() : nullptr; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void DrawItem(const DRAWITEMSTRUCT& item);

private:
    void BuildFaces(HDC dc);
    void CaptureBackground(int width, int height);
    void ComposeFace(BufferDc& face, HDC surface, Gdiplus::Graphics& graphics,
                     const CGdiPlusBitmap* image, bool brighten, int width, int height);
    void OnMouseMove(UINT keys, POINT point);
    LRESULT OnMouseHover();
    LRESULT OnMouseLeave();
    BOOL OnSetCursor();

    int m_prepared = 0;
    int m_hover = 0;
    int m_tracking = 0;
    UINT m_imageIds[3] = {};  // normal, hover, pressed
    std::unique_ptr<CGdiPlusBitmapResource> m_hoverImage;
    std::unique_ptr<CGdiPlusBitmapResource> m_normalImage;
    std::unique_ptr<CGdiPlusBitmapResource> m_pressedImage;
    std::wstring m_toolTipText;
    std::unique_ptr<fw::ToolTipCtrl> m_toolTip;
    BufferDc m_background;
    BufferDc m_normalFace;
    BufferDc m_pressedFace;
    BufferDc m_hoverFace;
    const BufferDc* m_currentFace = nullptr;
};

}  // namespace controls
