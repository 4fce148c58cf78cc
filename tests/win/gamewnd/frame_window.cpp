// A frame window in a process of its own, for the tests that kill the frame's
// process under a running game process.
#include <windows.h>

namespace {

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY)
        ::PostQuitMessage(0);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &FrameProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"OrvTestFrameProcess";
    ::RegisterClassW(&wc);
    ::CreateWindowExW(0, wc.lpszClassName, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                      instance, nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    return 0;
}
