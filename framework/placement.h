// Window placement helpers shared by dialogs.
#pragma once

#include <windows.h>

namespace fw {

// Centres a top-level window over `reference` (its owner when null), or over
// the work area of its monitor when there is no visible, non-minimised
// reference; the result is kept inside that work area.
void CenterWindow(HWND hwnd, HWND reference = nullptr);

// Keeps a shown, restored top-level window where it was last put when the
// system's books drop it, at the same size, back at the screen's origin or
// at the place it was made, by themselves: a window manager's late answer
// about an earlier place (seen under Wine, whose books then disagree with
// the screen). Moves inside the system's move loop, a player's drag, go
// where they go. The owner passes on its WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE
// and WM_WINDOWPOSCHANGED.
class PlaceKeeper {
public:
    // Where the window was created, taken before it places itself.
    void MadeAt(POINT place) { m_madeAt = place; }
    // Starts keeping the window's current place.
    void Keep(HWND hwnd);
    void OnSizeMove(bool entering) { m_inSizeMove = entering; }
    void OnWindowPosChanged(const WINDOWPOS& pos);

private:
    HWND m_hwnd = nullptr;
    bool m_inSizeMove = false;
    POINT m_madeAt{};
    RECT m_placed{};
};

}  // namespace fw
