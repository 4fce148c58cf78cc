// A window object bound to an HWND: message routing through one virtual
// WindowProc, the pre-translation hook, and binding of template controls.
#pragma once

#include <windows.h>

namespace fw {

// Takes a window's mouse and keyboard input away for a scope, as a modal
// dialog does to its owner, and gives it back only if the window had it.
class DisabledWindow {
public:
    explicit DisabledWindow(HWND window) : m_window(window && ::IsWindowEnabled(window) ? window : nullptr) {
        if (m_window)
            ::EnableWindow(m_window, FALSE);
    }
    ~DisabledWindow() { Restore(); }
    DisabledWindow(const DisabledWindow&) = delete;
    DisabledWindow& operator=(const DisabledWindow&) = delete;

    // Gives the input back now (before the scope ends, where order matters).
    void Restore() {
        if (m_window && ::IsWindow(m_window))
            ::EnableWindow(m_window, TRUE);
        m_window = nullptr;
    }

private:
    HWND m_window;
};

class Wnd {
public:
    Wnd() = default;
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;
    virtual ~Wnd();

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object bound to a window of this process, or null.
    static Wnd* FromHandlePermanent(HWND hwnd);

    // Binds the object to an existing window and routes its messages here.
    bool SubclassWindow(HWND hwnd);
    // Binds the control with this id of a dialog or window (the data exchange
    // of a template's control to an object).
    bool SubclassDlgItem(UINT id, HWND parent);
    HWND UnsubclassWindow();

    // Called by SubclassWindow once the object holds the handle and before
    // messages are routed to it (a control adjusts its styles here).
    virtual void PreSubclassWindow() {}

    // Offered each queued message before it is translated and dispatched;
    // true when the message was handled and must not be dispatched.
    virtual BOOL PreTranslateMessage(MSG* msg);

    // Messages a parent sends about this control (owner drawing, colours,
    // commands) come back here first; true when handled, with the result.
    virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    bool DestroyWindow();

    HWND m_hWnd = nullptr;

protected:
    // One place for every message; classes switch on the message and call
    // their handlers, and pass the rest to Default.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The processing the window had before it was bound here.
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    // The same for the message being handled, so typed handlers need not
    // keep the raw parameters to pass them on.
    LRESULT Default();
    // Called after WM_NCDESTROY, when the handle is already gone.
    virtual void PostNcDestroy() {}

    void Bind(HWND hwnd);
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend class WinApp;
    WNDPROC m_previousProc = nullptr;
};

// The message offered to its target window and then to each parent up to the
// top-level window; true when one of them handled it.
bool WalkPreTranslateTree(MSG* msg);

}  // namespace fw
