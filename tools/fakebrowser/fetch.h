// Page download on a worker thread, reported back to a window.
#pragma once

#include <windows.h>

#include <string>

namespace orvfb {

struct FetchResult {
    unsigned navigation = 0;
    std::wstring url;       // as requested
    std::wstring finalUrl;  // after redirects
    DWORD status = 0;       // HTTP status, 0 when no answer came
    HRESULT error = S_OK;   // INET_E_* when the request failed
    std::string body;
};

// Downloads url on a thread of its own and posts `message` to `notify`
// with the FetchResult* in lParam; the receiver owns it. Results that
// cannot be posted are freed by the thread.
void StartFetch(HWND notify, UINT message, unsigned navigation, const std::wstring& url);

}  // namespace orvfb
