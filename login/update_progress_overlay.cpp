#include "login/update_progress_overlay.h"

#include "res/resource.h"
#include "update/progress_text.h"

namespace login {

void UpdateProgressOverlay::Begin() {
    if (!m_popup || !::IsWindow(m_popup))
        return;
    m_overlay.SetText(DownloadProgressText(0, 0));
    if (!m_overlay.Create(IDD_MENBAN, m_popup))
        return;
    Place();
    ::SetTimer(m_overlay.m_hWnd, controls::kMenbanTimerId, controls::kMenbanTimerPeriod, nullptr);
    // Not activated: the keyboard stays with the popup.
    ::ShowWindow(m_overlay.m_hWnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(m_overlay.m_hWnd);
}

void UpdateProgressOverlay::Update(std::uint64_t received, std::uint64_t announced) {
    if (!m_overlay.m_hWnd)
        return;
    Place();
    m_overlay.SetText(DownloadProgressText(received, announced));
}

void UpdateProgressOverlay::End() {
    if (!m_overlay.m_hWnd)
        return;
    ::KillTimer(m_overlay.m_hWnd, controls::kMenbanTimerId);
    ::ShowWindow(m_overlay.m_hWnd, SW_HIDE);
    m_overlay.DestroyWindow();
}

void UpdateProgressOverlay::Place() {
    if (!::IsWindow(m_popup))
        return;
    POINT topLeft{m_area.left, m_area.top};
    ::ClientToScreen(m_popup, &topLeft);
    RECT now{};
    ::GetWindowRect(m_overlay.m_hWnd, &now);
    const int width = m_area.right - m_area.left;
    const int height = m_area.bottom - m_area.top;
    if (now.left == topLeft.x && now.top == topLeft.y && now.right - now.left == width &&
        now.bottom - now.top == height)
        return;
    ::SetWindowPos(m_overlay.m_hWnd, nullptr, topLeft.x, topLeft.y, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace login
