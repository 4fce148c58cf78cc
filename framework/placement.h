// Window placement helpers shared by dialogs.
#pragma once

#include <windows.h>

namespace fw {

// Centres a top-level window over `reference` (its owner when null), or over
// the work area of its monitor when there is no visible, non-minimised
// reference; the result is kept inside that work area.
void CenterWindow(HWND hwnd, HWND reference = nullptr);

}  // namespace fw
