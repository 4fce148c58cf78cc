// The DPI a window is shown at, on systems with and without per-monitor
// scale.
#pragma once

#include "framework/dpi_scale.h"

#include <windows.h>

namespace fw {

// The DPI of the monitor the window is on (per-monitor aware), or the
// system's on systems that know only that one.
UINT DpiOfWindow(HWND window);
// The system's DPI: where a window is about to be made.
UINT SystemDpi();
inline DpiScale ScaleOf(HWND window) { return DpiScale{DpiOfWindow(window)}; }

}  // namespace fw
