// The translucent busy cover laid over a window while work goes on: dark
// surface, animated icon, a line of text (the cache clearing's by default).
#pragma once

#include <windows.h>

#include "controls/png_image.h"
#include "framework/dialog.h"

#include <cstdint>
#include <string>

namespace controls {

// The animation timer the overlay's user starts on the overlay window.
constexpr UINT_PTR kMenbanTimerId = 5000;
constexpr UINT kMenbanTimerPeriod = 200;

class CMenbanDlg : public fw::Dialog {
public:
    // Created modeless from its template with the frame as parent:
    // `Create(IDD_MENBAN, frame)`.
    explicit CMenbanDlg(HWND parent = nullptr);
    ~CMenbanDlg() override;

    // Shown over this screen rectangle, its icon moving, and activated unless
    // told not to (the keyboard then stays where it is); Hide stops both.
    void ShowOver(const RECT& screen, bool activate = true);
    void Hide();

    // Resource id of the frame shown now (0 before initialisation).
    UINT CurrentFrameId() const;
    // Where the icon is drawn in the client area now.
    RECT IconRect() const;
    // The line shown under the icon, also the window's text; empty gives
    // back the default line.
    void SetText(const std::wstring& text);
    std::wstring Text() const;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void Draw(HDC dc, int width, int height);
    RECT TextRect() const;
    void LoadImages(UINT dpi);
    void OnDpiChanged(UINT dpi);

    PngImagePtr m_texture;
    PngImagePtr m_frame1;
    PngImagePtr m_frame2;
    PngImagePtr m_frame3;
    PngImagePtr m_frame4;
    const PngImage* m_currentFrame = nullptr;
    std::int32_t m_frameCounter = 0;
    std::wstring m_text;
    UINT m_dpi = 96;  // the scale of its images, text and places
};

}  // namespace controls
