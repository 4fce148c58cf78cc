// Messages between the launcher's frame and the game process's window. Both
// processes are this program, so one header keeps the numbers in step.
#pragma once

#include <windows.h>

// Game window -> frame, sent once: wParam is the game window's handle.
constexpr UINT WM_GAMEWND_READY = WM_USER + 2001;
// Frame -> game window, posted: navigate to the command line's game URL again.
constexpr UINT WM_GAMEWND_RELOAD = WM_USER + 2002;
// Frame -> game window, sent: wParam 0 keeps the title strip free, any other
// value covers the frame's whole client area; lParam is the strip's height
// at the frame's display scale (0: the game window works it out).
constexpr UINT WM_GAMEWND_RESIZE = WM_USER + 2003;

// Height of the frame's title strip that the game window leaves free.
constexpr int kFrameTitleStripHeight = 30;

// Commands (WM_COMMAND ids, lParam 0) sent within the launcher process.
// Login browser host -> login popup: a navigation, its URL in g_navigateUrl.
constexpr UINT ID_LOGIN_NAVIGATED = 10001;
// Cache-clearing worker -> frame: the clearing is over.
constexpr UINT ID_CACHE_CLEARED = 10002;
// Login browser host -> login popup: the first document is on screen.
constexpr UINT ID_LOGIN_PAGE_SHOWN = 10003;
