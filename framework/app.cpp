/*
 * Holds the one current application object and runs a program through it: AppMain fills in the
 * instance and name, calls InitInstance, then the message loop, whose messages first pass through
 * PreTranslateMessage. The profile methods read and write strings and numbers under the key path
 * ProfileKeyPath builds, opening a fresh registry key on each call. Resources are looked up in the
 * module ResourceModule picks.
 */
#include "framework/app.h"

#include "framework/handles.h"
#include "framework/message_loop.h"
#include "framework/strings.h"
#include "framework/text.h"
#include "framework/wnd.h"

namespace fw {
namespace {

// Set by the construction of an application object, so the one constructed last is the current
// one.
WinApp* g_app = nullptr;

}  // namespace

WinApp::WinApp() {
    g_app = this;
}

// Cleared only by the current object, so destroying an older object leaves a newer one in place.
WinApp::~WinApp() {
    if (g_app == this)
        g_app = nullptr;
}

void WinApp::StartOle() {
    if (!m_ole)
        m_ole.emplace();
}

WinApp* WinApp::Current() {
    return g_app;
}

HINSTANCE ResourceModule() {
    WinApp* app = WinApp::Current();
    return app && app->m_hInstance ? app->m_hInstance : ::GetModuleHandleW(nullptr);
}

ResourceBytes FindResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
    HRSRC info = ::FindResourceW(module, name, type);
    if (!info)
        return {};
    const DWORD size = ::SizeofResource(module, info);
    // A resource of size zero is not loaded and reads as missing.
    HGLOBAL loaded = size ? ::LoadResource(module, info) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data)
        return {};
    return {data, size};
}

bool WinApp::PumpPreTranslate(MSG* msg) {
    WinApp* app = Current();
    // Without an application object, the window tree is still walked, so modal loops keep their
    // pre-translation.
    return app ? app->PreTranslateMessage(msg) != FALSE : WalkPreTranslateTree(msg);
}

BOOL WinApp::PreTranslateMessage(MSG* msg) {
    return WalkPreTranslateTree(msg) ? TRUE : FALSE;
}

int WinApp::Run() {
    MSG msg;
    for (;;) {
        const NextMessage got = GetNextMessage(msg);
        // Only WM_QUIT sets the exit code; any other end of the loop keeps the code already
        // stored.
        if (got == NextMessage::Quit)
            m_exitCode = static_cast<int>(msg.wParam);
        if (got != NextMessage::Message)
            break;
        HandleMessage(msg);
    }
    return ExitInstance();
}

void WinApp::SetRegistryKey(const std::wstring& key) {
    m_registryKey = key;
}

std::wstring WinApp::ProfileKeyPath() const {
    return L"Software\\" + m_registryKey + L"\\" + m_appName;
}

namespace {

// Reading opens without creating, so a missing section falls back to the default; writing creates
// it. The caller tests the returned key for emptiness.
UniqueHKey OpenSection(const std::wstring& path, bool create) {
    UniqueHKey key;
    if (create) {
        ::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr);
    } else {
        ::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put());
    }
    return key;
}

}  // namespace

std::wstring WinApp::GetProfileString(const std::wstring& section, const std::wstring& entry,
                                      const std::wstring& defaultValue) const {
    UniqueHKey key = OpenSection(ProfileKeyPath() + L"\\" + section, false);
    if (!key)
        return defaultValue;
    DWORD type = 0, size = 0;
    if (::RegQueryValueExW(key.get(), entry.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return defaultValue;
    // The first query only measures. One extra character of room covers a value stored without a
    // terminator.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(key.get(), entry.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(&value[0]), &size) != ERROR_SUCCESS)
        return defaultValue;
    // The size now holds the bytes actually read; for example "ab" stored with its zero is 6
    // bytes, so 3 characters, and the trailing zero is then dropped.
    value.resize(size / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0')
        value.pop_back();
    return value;
}

bool WinApp::WriteProfileString(const std::wstring& section, const std::wstring& entry,
                                const std::wstring& value) const {
    UniqueHKey key = OpenSection(ProfileKeyPath() + L"\\" + section, true);
    if (!key)
        return false;
    return ::RegSetValueExW(key.get(), entry.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// A negative default comes back converted to UINT, for example -1 as 0xFFFFFFFF.
UINT WinApp::GetProfileInt(const std::wstring& section, const std::wstring& entry, int defaultValue) const {
    UniqueHKey key = OpenSection(ProfileKeyPath() + L"\\" + section, false);
    if (!key)
        return static_cast<UINT>(defaultValue);
    DWORD type = 0, value = 0, size = sizeof(value);
    if (::RegQueryValueExW(key.get(), entry.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                           &size) != ERROR_SUCCESS || type != REG_DWORD)
        return static_cast<UINT>(defaultValue);
    return value;
}

bool WinApp::WriteProfileInt(const std::wstring& section, const std::wstring& entry, int value) const {
    UniqueHKey key = OpenSection(ProfileKeyPath() + L"\\" + section, true);
    if (!key)
        return false;
    const DWORD data = static_cast<DWORD>(value);
    return ::RegSetValueExW(key.get(), entry.c_str(), 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&data), sizeof(data)) == ERROR_SUCCESS;
}

int AppMain(HINSTANCE instance) {
    WinApp* app = WinApp::Current();
    if (!app)
        return -1;
    app->m_hInstance = instance;
    // With no name set, the executable's file name without extension is used, and it becomes part
    // of the profile path.
    if (app->m_appName.empty())
        app->m_appName = FileStemOf(ModulePath());
    // A failed start skips the loop and returns ExitInstance's code.
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}

}  // namespace fw
