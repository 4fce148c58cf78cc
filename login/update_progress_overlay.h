// The busy overlay over the login popup's page area while an update
// downloads, with the percentage and megabytes in its text. The popup's
// title strip stays free, so its close button still offers to quit.
#pragma once

#include "controls/menban_dlg.h"
#include "update/updater.h"

#include <windows.h>

namespace login {

class UpdateProgressOverlay : public DownloadProgress {
public:
    // area: the part of the popup to cover, in the popup's client coordinates.
    UpdateProgressOverlay(HWND popup, const RECT& area) : m_popup(popup), m_area(area) {}

    void Begin() override;
    void Update(std::uint64_t received, std::uint64_t announced) override;
    void End() override;

private:
    // Follows the popup when the login window is dragged.
    void Place();
    RECT AreaOnScreen() const;

    HWND m_popup;
    RECT m_area;
    controls::CMenbanDlg m_overlay;
};

}  // namespace login
