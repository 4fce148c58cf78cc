/*
 * Shows, moves and removes the download overlay as the updater reports progress. Begin creates it
 * over the popup's area; each Update moves it to follow the popup and rewrites its text; End hides
 * and destroys it. A missing or destroyed popup window leaves no overlay, and Update and End then
 * do nothing.
 */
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
    // Not activated: the keyboard stays with the popup.
    m_overlay.ShowOver(AreaOnScreen(), false);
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
    m_overlay.Hide();
    m_overlay.DestroyWindow();
}

RECT UpdateProgressOverlay::AreaOnScreen() const {
    RECT area = m_area;
    ::MapWindowPoints(m_popup, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

void UpdateProgressOverlay::Place() {
    if (!::IsWindow(m_popup))
        return;
    const RECT area = AreaOnScreen();
    RECT now{};
    ::GetWindowRect(m_overlay.m_hWnd, &now);
    if (::EqualRect(&now, &area))
        return;
    ::SetWindowPos(m_overlay.m_hWnd, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace login
