#include "framework/wnd.h"

#include "framework/app.h"

#include <mutex>
#include <unordered_map>

namespace fw {
namespace {

// Window objects of this process by handle. Worker threads may look up while
// the user-interface thread binds, hence the lock.
std::mutex g_mapLock;

// The message each thread is handling, innermost first.
thread_local const MSG* t_currentMessage = nullptr;

// Makes a message the current one for the time it is handled.
class CurrentMessage {
public:
    CurrentMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        : m_msg{hwnd, message, wParam, lParam, 0, {}}, m_outer(t_currentMessage) {
        t_currentMessage = &m_msg;
    }
    CurrentMessage(const CurrentMessage&) = delete;
    CurrentMessage& operator=(const CurrentMessage&) = delete;
    ~CurrentMessage() { t_currentMessage = m_outer; }

private:
    MSG m_msg;
    const MSG* m_outer;
};
std::unordered_map<HWND, Wnd*>& HandleMap() {
    static std::unordered_map<HWND, Wnd*> map;
    return map;
}

}  // namespace

Wnd::~Wnd() {
    if (m_hWnd) {
        // The window outlives its object: stop routing its messages here.
        if (m_previousProc)
            UnsubclassWindow();
        else {
            std::lock_guard<std::mutex> lock(g_mapLock);
            HandleMap().erase(m_hWnd);
        }
    }
}

Wnd* Wnd::FromHandlePermanent(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mapLock);
    const auto found = HandleMap().find(hwnd);
    return found == HandleMap().end() ? nullptr : found->second;
}

void Wnd::Bind(HWND hwnd) {
    m_hWnd = hwnd;
    std::lock_guard<std::mutex> lock(g_mapLock);
    HandleMap()[hwnd] = this;
}

bool Wnd::SubclassWindow(HWND hwnd) {
    if (!hwnd || m_hWnd || FromHandlePermanent(hwnd))
        return false;
    Bind(hwnd);
    PreSubclassWindow();
    m_previousProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Wnd::SubclassProc)));
    return true;
}

bool Wnd::SubclassDlgItem(UINT id, HWND parent) {
    return SubclassWindow(::GetDlgItem(parent, static_cast<int>(id)));
}

HWND Wnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    if (!hwnd)
        return nullptr;
    if (m_previousProc) {
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
        m_previousProc = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(g_mapLock);
        HandleMap().erase(hwnd);
    }
    m_hWnd = nullptr;
    return hwnd;
}

bool Wnd::DestroyWindow() {
    return m_hWnd && ::DestroyWindow(m_hWnd);
}

BOOL Wnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

bool Wnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return false;
}

LRESULT Wnd::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_previousProc)
        return ::CallWindowProcW(m_previousProc, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT Wnd::Default() {
    const MSG* current = t_currentMessage;
    if (!current || current->hwnd != m_hWnd)
        return 0;
    return Default(current->message, current->wParam, current->lParam);
}

namespace {

// The child a parent's message is about, for reflection to its object.
HWND NotifyingChild(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DRAWITEM:
        return wParam ? reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr;
    case WM_MEASUREITEM:
        return wParam ? ::GetDlgItem(parent, static_cast<int>(wParam)) : nullptr;
    case WM_COMMAND:
        return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
        return reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return reinterpret_cast<HWND>(lParam);
    default:
        return nullptr;
    }
}

}  // namespace

LRESULT Wnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND child = NotifyingChild(m_hWnd, message, wParam, lParam);
    if (child && child != m_hWnd) {
        if (Wnd* object = FromHandlePermanent(child)) {
            LRESULT result = 0;
            if (object->OnChildNotify(message, wParam, lParam, &result))
                return result;
        }
    }
    return Default(message, wParam, lParam);
}

LRESULT CALLBACK Wnd::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* object = FromHandlePermanent(hwnd);
    if (!object)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    CurrentMessage current(hwnd, message, wParam, lParam);
    if (message != WM_NCDESTROY)
        return object->WindowProc(message, wParam, lParam);

    // The last message: let the window finish, unbind, then tell the object.
    const LRESULT result = object->WindowProc(message, wParam, lParam);
    WinApp* app = WinApp::Current();
    if (app && app->m_pMainWnd == object) {
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    object->UnsubclassWindow();
    object->PostNcDestroy();
    return result;
}

bool WalkPreTranslateTree(MSG* msg) {
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        if (Wnd* object = Wnd::FromHandlePermanent(hwnd)) {
            if (object->PreTranslateMessage(msg))
                return true;
        }
        // Stop at the top-level window; parents of a child in another
        // process are never bound here and are skipped by the lookup.
        if (!(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD))
            break;
    }
    return false;
}

}  // namespace fw
