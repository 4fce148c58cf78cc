// Clearing of the browser's cache on a worker thread: the URL cache's
// entries (cookies excepted), then the files of the cache folder.
#pragma once

#include <windows.h>

#include <string>

// Worker routine; its parameter is the frame's window, which receives
// ID_CACHE_CLEARED (sent) when both passes are over. Returns 0.
DWORD WINAPI CacheCleanThread(LPVOID frameWnd);

// Deletes every URL-cache entry that is not a cookie; false when the cache
// could not be enumerated.
bool ClearUrlCache();

// Deletes everything below the folder except its desktop.ini files and any
// link or junction, which is neither entered nor removed; the folder itself
// stays. False only when the folder cannot be listed.
bool PurgeFolder(const std::wstring& folder);
