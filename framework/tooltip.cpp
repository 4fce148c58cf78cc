/*
 * Wraps one tooltip window handle, and each method sends a single common-controls message to it.
 * Every method except Create first checks for a window; without one it does nothing, and AddTool
 * and GetToolCount then return false and 0. Create destroys any earlier window before making a new
 * one. Tools are added without subclass flags, so the owner must pass its mouse messages through
 * RelayEvent for tips to appear.
 */
#include "framework/tooltip.h"

namespace fw {
namespace {

// A window and id pair is the key the control uses to find a tool, so AddTool and UpdateTipText
// must pass the same pair.
TTTOOLINFOW ToolInfo(HWND window, UINT_PTR id) {
    TTTOOLINFOW info{};
    // The size of the common-controls-5 record: accepted by every version.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = window;
    info.uId = id;
    return info;
}

}  // namespace

ToolTipCtrl::~ToolTipCtrl() {
    Destroy();
}

bool ToolTipCtrl::Create(HWND owner, DWORD style) {
    // Any earlier tooltip is destroyed first, so calling Create twice leaves only one window.
    Destroy();
    // The tooltip class has to be registered before CreateWindowExW can make a window of it.
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&classes);
    m_hWnd = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    return m_hWnd != nullptr;
}

void ToolTipCtrl::Destroy() {
    // The tooltip may already have gone with its owner window; the handle is cleared either way.
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

void ToolTipCtrl::Activate(bool active) {
    if (m_hWnd)
        ::SendMessageW(m_hWnd, TTM_ACTIVATE, active ? TRUE : FALSE, 0);
}

bool ToolTipCtrl::AddTool(HWND window, UINT_PTR id, const RECT& rect, const std::wstring& text) {
    if (!m_hWnd)
        return false;
    TTTOOLINFOW info = ToolInfo(window, id);
    info.uFlags = 0;  // the owner relays its mouse messages (RelayEvent)
    info.rect = rect;
    info.lpszText = const_cast<wchar_t*>(text.c_str());
    return ::SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != FALSE;
}

void ToolTipCtrl::UpdateTipText(HWND window, UINT_PTR id, const std::wstring& text) {
    if (!m_hWnd)
        return;
    TTTOOLINFOW info = ToolInfo(window, id);
    info.lpszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(m_hWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

int ToolTipCtrl::GetToolCount() const {
    return m_hWnd ? static_cast<int>(::SendMessageW(m_hWnd, TTM_GETTOOLCOUNT, 0, 0)) : 0;
}

void ToolTipCtrl::SetDelayTime(DWORD which, int milliseconds) {
    if (m_hWnd)
        ::SendMessageW(m_hWnd, TTM_SETDELAYTIME, which, MAKELPARAM(milliseconds, 0));
}

void ToolTipCtrl::RelayEvent(MSG* msg) {
    if (m_hWnd)
        ::SendMessageW(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

void ToolTipCtrl::Update() {
    if (m_hWnd)
        ::SendMessageW(m_hWnd, TTM_UPDATE, 0, 0);
}

}  // namespace fw
