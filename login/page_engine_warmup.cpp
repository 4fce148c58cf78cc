#include "login/page_engine_warmup.h"

#include "framework/browser_events.h"

#include <windows.h>

#include <cwchar>
#include <future>
#include <string>

namespace page_engine_warmup {

namespace {

// The browser's in-process server as the class registration names it.
std::wstring BrowserServerPath() {
    // Spelled out here rather than by OLE, which this thread is loading.
    const GUID& id = fw::kClsidWebBrowser;
    wchar_t key[96] = {};
    std::swprintf(key, ARRAYSIZE(key), L"CLSID\\{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}\\InprocServer32",
                  static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                  id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    wchar_t path[MAX_PATH] = {};
    DWORD size = sizeof(path);
    if (::RegGetValueW(HKEY_CLASSES_ROOT, key, nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr,
                       path, &size) != ERROR_SUCCESS)
        return {};
    return path;
}

void LoadEngineModules() {
    // Loaded and never freed: the page's browser takes them next, and a
    // module is only mapped once.
    ::LoadLibraryW(L"ole32.dll");
    ::LoadLibraryW(L"oleaut32.dll");
    const std::wstring server = BrowserServerPath();
    if (!server.empty())
        ::LoadLibraryW(server.c_str());
}

std::future<void>& Pending() {
    static std::future<void> pending;
    return pending;
}

}  // namespace

void Start() {
    if (!Pending().valid())
        Pending() = std::async(std::launch::async, &LoadEngineModules);
}

void Settle() {
    if (Pending().valid())
        Pending().get();
}

}  // namespace page_engine_warmup
