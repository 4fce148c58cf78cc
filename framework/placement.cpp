#include "framework/placement.h"

#include <algorithm>

namespace fw {

void CenterWindow(HWND hwnd, HWND reference) {
    if (!hwnd)
        return;
    if (!reference)
        reference = ::GetWindow(hwnd, GW_OWNER);
    if (reference && (!::IsWindowVisible(reference) || ::IsIconic(reference)))
        reference = nullptr;

    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(reference ? reference : hwnd, MONITOR_DEFAULTTOPRIMARY),
                      &monitor);
    const RECT area = monitor.rcWork;
    RECT around = area;
    if (reference)
        ::GetWindowRect(reference, &around);

    RECT self{};
    ::GetWindowRect(hwnd, &self);
    const LONG width = self.right - self.left;
    const LONG height = self.bottom - self.top;
    LONG x = (around.left + around.right) / 2 - width / 2;
    LONG y = (around.top + around.bottom) / 2 - height / 2;
    // Keep it on the work area; a window larger than it keeps its top-left.
    x = std::max(area.left, std::min(x, area.right - width));
    y = std::max(area.top, std::min(y, area.bottom - height));
    ::SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace fw
