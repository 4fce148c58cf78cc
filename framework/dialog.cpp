#include "framework/dialog.h"

#include "framework/app.h"
#include "framework/message_loop.h"
#include "framework/placement.h"

namespace fw {
namespace {

bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

}  // namespace

Dialog::Dialog(UINT templateId, HWND parent) : m_templateId(templateId), m_parent(parent) {}

INT_PTR CALLBACK Dialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        return reinterpret_cast<Dialog*>(lParam)->HandleInitDialog(hwnd);
    return FALSE;
}

BOOL Dialog::HandleInitDialog(HWND hwnd) {
    SubclassWindow(hwnd);
    DoDataExchange();
    RECT before{};
    ::GetWindowRect(hwnd, &before);
    m_placeKeeper.MadeAt(POINT{before.left, before.top});
    const BOOL result = OnInitDialog();
    // A modal dialog that did not place itself is shown centred over its
    // owner (over the work area when it has none).
    RECT after{};
    if (m_modal && m_hWnd == hwnd && ::GetWindowRect(hwnd, &after) && after.left == before.left &&
        after.top == before.top && !(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) {
        CenterWindow(hwnd);
        m_placeKeeper.Keep(hwnd);
    }
    return result;
}

bool Dialog::Create(UINT templateId, HWND parent) {
    m_templateId = templateId;
    m_parent = parent;
    HWND hwnd = ::CreateDialogParamW(ResourceModule(), MAKEINTRESOURCEW(templateId), parent,
                                     &Dialog::DialogProc, reinterpret_cast<LPARAM>(this));
    return hwnd != nullptr;
}

INT_PTR Dialog::DoModal() {
    HWND owner = m_parent;
    if (!owner) {
        WinApp* app = WinApp::Current();
        if (app && app->m_pMainWnd && app->m_pMainWnd != this)
            owner = app->m_pMainWnd->m_hWnd;
    }
    if (owner && (::GetWindowLongPtrW(owner, GWL_STYLE) & WS_CHILD))
        owner = ::GetAncestor(owner, GA_ROOT);

    m_modal = true;
    m_continueModal = true;
    m_modalResult = -1;
    DisabledWindow disabledOwner(owner);

    HWND hwnd = ::CreateDialogParamW(ResourceModule(), MAKEINTRESOURCEW(m_templateId), owner,
                                     &Dialog::DialogProc, reinterpret_cast<LPARAM>(this));
    if (hwnd && m_continueModal)
        RunModalLoop();

    // The owner gets its input back before the dialog goes, so the
    // activation falls to it and not to another program.
    disabledOwner.Restore();
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        if (owner && ::IsWindow(owner))
            ::SetActiveWindow(owner);
        ::DestroyWindow(m_hWnd);
    }
    m_modal = false;
    return hwnd ? m_modalResult : -1;
}

void Dialog::RunModalLoop() {
    // A dialog that did not show itself in its initialisation is shown once
    // the queue first runs dry, after the first layout and paint messages.
    bool showWhenIdle = !(::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_VISIBLE);
    MSG msg;
    // The window can also go away under the loop (its owner destroyed).
    while (m_continueModal && m_hWnd) {
        if (showWhenIdle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            showWhenIdle = false;
            ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
            ::UpdateWindow(m_hWnd);
            continue;
        }
        const NextMessage got = GetNextMessage(msg);
        if (got == NextMessage::Quit) {
            // Someone asked the thread to quit: leave the dialog and keep the
            // request for the outer loop.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == NextMessage::Failed)
            break;
        HandleMessage(msg);
    }
}

void Dialog::EndDialog(int result) {
    m_modalResult = result;
    if (m_modal) {
        m_continueModal = false;
        // Wake the modal loop if it is waiting.
        if (m_hWnd)
            ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    } else if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
    }
}

BOOL Dialog::PreTranslateMessage(MSG* msg) {
    // Keyboard and mouse input of the dialog and its controls: the dialog
    // manager's tab, arrow, Enter and Escape handling.
    if (IsInput(msg->message) && m_hWnd && ::IsDialogMessageW(m_hWnd, msg))
        return TRUE;
    return FALSE;
}

LRESULT Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERSIZEMOVE || message == WM_EXITSIZEMOVE)
        m_placeKeeper.OnSizeMove(message == WM_ENTERSIZEMOVE);
    if (message == WM_WINDOWPOSCHANGED) {
        const LRESULT result = Wnd::WindowProc(message, wParam, lParam);
        m_placeKeeper.OnWindowPosChanged(*reinterpret_cast<const WINDOWPOS*>(lParam));
        return result;
    }
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        HWND control = reinterpret_cast<HWND>(lParam);
        // A key or menu (no control), or a click of the button of that id.
        const bool dialogKey = (id == IDOK || id == IDCANCEL) && (!control || HIWORD(wParam) == BN_CLICKED);
        if (dialogKey) {
            // A reflected handler of the button itself goes first.
            LRESULT result = 0;
            Wnd* button = control ? FromHandlePermanent(control) : nullptr;
            if (button && button->OnChildNotify(message, wParam, lParam, &result))
                return result;
            if (id == IDOK)
                OnOK();
            else
                OnCancel();
            return 0;
        }
    }
    return Wnd::WindowProc(message, wParam, lParam);
}

}  // namespace fw
