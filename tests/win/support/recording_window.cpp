/*
 * Creates a real top-level window whose procedure records the messages a filter accepts, stamping
 * each with NowMs time and whether it was sent from another thread. The constructor passes `this`
 * through the creation parameters, and Proc stores it in the window's user data on WM_NCCREATE.
 * Recording only starts at that point. Every message, recorded or not, then goes on to
 * DefWindowProc.
 */
#include "support/recording_window.h"

#include <utility>

namespace testing_support {

namespace {

constexpr wchar_t kClass[] = L"OrvTestRecordingWindow";

}  // namespace

double NowMs() {
    LARGE_INTEGER frequency, now;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&now);
    // Counter ticks scaled to milliseconds. For example, 25,000,000 ticks at 10,000,000 per second
    // give 2500.0.
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

RecordingWindow::RecordingWindow(Filter records, DWORD style, const RECT& rect) : m_records(std::move(records)) {
    // The class is registered once per process by this static initializer. If registration fails,
    // every later instance keeps a null window.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &RecordingWindow::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        return ::RegisterClassW(&wc) != 0;
    }();
    if (!registered)
        return;
    m_hwnd = ::CreateWindowExW(0, kClass, L"", style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
}

RecordingWindow::~RecordingWindow() {
    // Guards against a window that was never created or that something already destroyed.
    if (::IsWindow(m_hwnd))
        ::DestroyWindow(m_hwnd);
}

std::vector<RecordingWindow::Received> RecordingWindow::Messages(UINT message) const {
    std::vector<Received> found;
    for (const Received& r : m_received)
        if (r.message == message)
            found.push_back(r);
    return found;
}

LRESULT CALLBACK RecordingWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Messages that arrive before WM_NCCREATE find no pointer here, so they are never recorded.
    auto* self = reinterpret_cast<RecordingWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && self->m_records && self->m_records(message, wParam, lParam)) {
        // InSendMessage is true only while handling a message sent from another thread, which is
        // how `fromAnotherThread` is set.
        const Received received{message, wParam, lParam, NowMs(), ::InSendMessage() != FALSE};
        self->m_received.push_back(received);
        if (self->m_onRecorded)
            self->m_onRecorded(received);
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace testing_support
