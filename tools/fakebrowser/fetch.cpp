/*
 * Downloads one HTTP URL on a detached thread and posts the result back to a window. StartFetch
 * fills a heap FetchResult with the navigation number and URL, and Download adds the status, final
 * URL and body, or an error HRESULT. The result passes to the window through the LPARAM only when
 * PostMessageW succeeds; otherwise the thread frees it. g_liveObjects stays raised for the whole
 * life of the thread.
 */
#include "fetch.h"

#include "com.h"

#include "framework/handles.h"

#include <urlmon.h>
#include <wininet.h>

#include <memory>
#include <thread>

namespace orvfb {
namespace {

struct InternetTraits {
    static HINTERNET Invalid() { return nullptr; }
    static bool IsValid(HINTERNET h) { return h != nullptr; }
    static void Close(HINTERNET h) { ::InternetCloseHandle(h); }
};
using UniqueInternet = fw::UniqueHandle<HINTERNET, InternetTraits>;

// A 60-second limit on waiting for response data.
constexpr DWORD kReceiveTimeoutMs = 60000;

// Failed name lookups and failed connections get their own codes; every other WinINet error
// becomes INET_E_DOWNLOAD_FAILURE.
HRESULT ErrorFor(DWORD winInetError) {
    switch (winInetError) {
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
        return INET_E_RESOURCE_NOT_FOUND;
    case ERROR_INTERNET_CANNOT_CONNECT:
        return INET_E_CANNOT_CONNECT;
    default:
        return INET_E_DOWNLOAD_FAILURE;
    }
}

void Download(FetchResult& result) {
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    // The lengths set below are counted in characters and match these buffers.
    wchar_t host[256] = {}, path[4096] = {}, extra[4096] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 4096;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = 4096;
    // Only plain http is accepted. An https URL, or one that fails to parse, ends with
    // INET_E_UNKNOWN_PROTOCOL.
    if (!::InternetCrackUrlW(result.url.c_str(), 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTP) {
        result.error = INET_E_UNKNOWN_PROTOCOL;
        return;
    }
    UniqueInternet session(::InternetOpenW(L"Mozilla/4.0 (compatible; OrvBrowserEngine)", INTERNET_OPEN_TYPE_DIRECT,
                                           nullptr, nullptr, 0));
    // Each handle is null if the step before it failed, so the single check on request covers all
    // three.
    UniqueInternet connection(session ? ::InternetConnectW(session.get(), host, parts.nPort, nullptr, nullptr,
                                                           INTERNET_SERVICE_HTTP, 0, 0)
                                      : nullptr);
    // The path plus its extra info, so a query string such as "?q=1" is sent along with it.
    const std::wstring object = std::wstring(path) + extra;
    // Always fetched from the network, with no cache write, no UI and no cookies.
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                        INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;
    UniqueInternet request(connection ? ::HttpOpenRequestW(connection.get(), L"GET", object.c_str(), nullptr,
                                                           nullptr, nullptr, flags, 0)
                                      : nullptr);
    if (!request) {
        result.error = INET_E_DOWNLOAD_FAILURE;
        return;
    }
    DWORD timeout = kReceiveTimeoutMs;
    ::InternetSetOptionW(request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
    if (!::HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0)) {
        result.error = ErrorFor(::GetLastError());
        return;
    }
    DWORD status = 0, size = sizeof(status);
    if (!::HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) {
        result.error = INET_E_DOWNLOAD_FAILURE;
        return;
    }
    // Every status, 404 included, is stored and the body is still read; result.error is not
    // touched here.
    result.status = status;
    wchar_t finalUrl[4096] = {};
    // The size is given in bytes. After a redirect this gives the final URL; if the query fails,
    // finalUrl keeps the requested URL that StartFetch set.
    DWORD urlSize = sizeof(finalUrl);
    if (::InternetQueryOptionW(request.get(), INTERNET_OPTION_URL, finalUrl, &urlSize)) result.finalUrl = finalUrl;
    char buffer[16384];
    for (;;) {
        DWORD read = 0;
        // A failed read sets the error but leaves whatever was already appended in body.
        if (!::InternetReadFile(request.get(), buffer, sizeof(buffer), &read)) {
            result.error = INET_E_DOWNLOAD_FAILURE;
            return;
        }
        // A successful read of zero bytes means the end of the response.
        if (read == 0) break;
        result.body.append(buffer, read);
    }
}

}  // namespace

void StartFetch(HWND notify, UINT message, unsigned navigation, const std::wstring& url) {
    auto result = std::make_unique<FetchResult>();
    result->navigation = navigation;
    result->url = url;
    result->finalUrl = url;
    // Raised before the thread starts, so the count can't drop to zero while the thread is still
    // running.
    ++g_liveObjects;  // the DLL stays loaded while the thread runs
    std::thread([notify, message, result = std::move(result)]() mutable {
        Download(*result);
        // After a successful post, the receiving window owns the result and must delete it. If the
        // post fails, the reset below frees it; after a release, that reset does nothing.
        if (::PostMessageW(notify, message, 0, reinterpret_cast<LPARAM>(result.get()))) result.release();
        result.reset();
        // Dropped last, after the result has been handled.
        --g_liveObjects;
    }).detach();
}

}  // namespace orvfb
