/*
 * Centres windows over a reference window or their monitor's work area, and keeps a placed window
 * from being dropped back by late system moves. The owner calls MadeAt before the window places
 * itself and Keep once it is placed, then forwards its move-loop and position-change messages.
 * Each position change either is reverted to the kept rectangle or becomes the new kept rectangle.
 */
#include "framework/placement.h"

#include <algorithm>

namespace fw {

void CenterWindow(HWND hwnd, HWND reference) {
    if (!hwnd)
        return;
    if (!reference)
        reference = ::GetWindow(hwnd, GW_OWNER);
    // A hidden or minimised reference gives no useful rectangle, so the window centres on the work
    // area instead.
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
    // E.g. a reference spanning x 100..900 and a window 400 wide give x = 500 - 200 = 300.
    LONG x = (around.left + around.right) / 2 - width / 2;
    LONG y = (around.top + around.bottom) / 2 - height / 2;
    // Keep it on the work area; a window larger than it keeps its top-left.
    x = std::max(area.left, std::min(x, area.right - width));
    // When the window is taller than the area, area.bottom - height falls below area.top and max
    // picks area.top.
    y = std::max(area.top, std::min(y, area.bottom - height));
    ::SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceKeeper::Keep(HWND hwnd) {
    m_hwnd = hwnd;
    ::GetWindowRect(hwnd, &m_placed);
}

void PlaceKeeper::OnWindowPosChanged(const WINDOWPOS& pos) {
    if (!m_hwnd || pos.hwnd != m_hwnd)
        return;
    const LONG width = m_placed.right - m_placed.left;
    const LONG height = m_placed.bottom - m_placed.top;
    const bool sameSize = (pos.flags & SWP_NOSIZE) || (pos.cx == width && pos.cy == height);
    const bool moved = !(pos.flags & SWP_NOMOVE) && (pos.x != m_placed.left || pos.y != m_placed.top);
    // Only a move to (0,0) or to the creation point counts as dropped; a move anywhere else is
    // taken as meant.
    const bool backWhereMade = (pos.x == 0 && pos.y == 0) || (pos.x == m_madeAt.x && pos.y == m_madeAt.y);
    const bool restored = ::IsWindowVisible(m_hwnd) && !::IsIconic(m_hwnd) && !::IsZoomed(m_hwnd);
    // The reverting SetWindowPos sends another WM_WINDOWPOSCHANGED at the kept place; that one is
    // no move, so it falls through and records the rectangle.
    if (moved && sameSize && backWhereMade && restored && !m_inSizeMove) {
        ::SetWindowPos(m_hwnd, nullptr, m_placed.left, m_placed.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    ::GetWindowRect(m_hwnd, &m_placed);
}

}  // namespace fw
