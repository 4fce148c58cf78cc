// A tooltip control owned by one window object: created on demand, destroyed
// with its owner object.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace fw {

class ToolTipCtrl {
public:
    ToolTipCtrl() = default;
    ToolTipCtrl(const ToolTipCtrl&) = delete;
    ToolTipCtrl& operator=(const ToolTipCtrl&) = delete;
    ~ToolTipCtrl();

    // A tooltip window owned by `owner`, with the given extra style.
    bool Create(HWND owner, DWORD style = 0);
    void Destroy();

    HWND GetSafeHwnd() const { return m_hWnd; }
    bool IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }

    void Activate(bool active);
    // A tool of `window` covering `rect` (client coordinates of `window`).
    bool AddTool(HWND window, UINT_PTR id, const RECT& rect, const std::wstring& text);
    void UpdateTipText(HWND window, UINT_PTR id, const std::wstring& text);
    int GetToolCount() const;
    void SetDelayTime(DWORD which, int milliseconds);
    void RelayEvent(MSG* msg);
    void Update();

private:
    HWND m_hWnd = nullptr;
};

}  // namespace fw
