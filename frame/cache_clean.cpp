#include "frame/cache_clean.h"

#include "app/window_messages.h"

// Filled in with the cache-clearing work; until then the worker only reports
// that it is done, so the frame's overlay always goes away.
DWORD WINAPI CacheCleanThread(LPVOID frameWnd) {
    ::SendMessageW(static_cast<HWND>(frameWnd), WM_COMMAND, ID_CACHE_CLEARED, 0);
    return 0;
}

bool ClearUrlCache() { return false; }

bool PurgeFolder(const std::wstring&) { return false; }
