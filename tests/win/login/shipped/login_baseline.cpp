// The benchmark's baseline: the least a program can do to show the login
// picture - load PNG 319 from its resources and put it on screen with
// UpdateLayeredWindow, then wait to be closed.
#include "baseline_picture.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    int result = 1;
    if (baseline_picture::Show(instance)) {
        MSG msg;
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
            ::DispatchMessageW(&msg);
        result = 0;
    }
    Gdiplus::GdiplusShutdown(token);
    return result;
}
