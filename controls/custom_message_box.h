// The skinned yes/no question of the launcher: caption, one or two lines of
// text, OK, Cancel and a close button.
#pragma once

#include <windows.h>

#include "controls/png_image.h"
#include "controls/touch_button.h"
#include "framework/dialog.h"
#include "framework/dpi_scale.h"

#include <string>

namespace controls {

class CCustomMessageBox : public fw::Dialog {
public:
    // Owned by `owner` while shown; without one, by the application's main
    // window, if there is one.
    explicit CCustomMessageBox(HWND owner = nullptr);
    ~CCustomMessageBox() override;

    void SetTexts(std::wstring caption, std::wstring text);

    const std::wstring& Caption() const { return m_caption; }
    const std::wstring& Text() const { return m_text; }

protected:
    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL OnEraseBkgnd(HDC dc);
    LRESULT OnNcHitTest(POINT screenPoint);
    void OnBtnClose();
    void LayOutAtScale();
    void PlaceButtons();
    void OnDpiChanged(UINT dpi, const RECT& suggested);

    CTouchButton m_btnOk;
    CTouchButton m_btnCancel;
    CTouchButton m_btnClose;
    PngImagePtr m_background;
    fw::DpiScale m_scale;
    std::wstring m_caption = L"温馨提示";
    std::wstring m_text;
};

}  // namespace controls
