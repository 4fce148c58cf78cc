// The application object: start-up, the message loop with its pre-translation
// chain, shut-down, and the application's registry profile.
#pragma once

#include "framework/com_owners.h"

#include <windows.h>

#include <optional>
#include <string>

namespace fw {

class Wnd;

class WinApp {
public:
    WinApp();
    virtual ~WinApp();

    static WinApp* Current();

    // False ends the process after ExitInstance, without a message loop.
    virtual BOOL InitInstance() { return TRUE; }
    // Its result is the process's exit code.
    virtual int ExitInstance() { return m_exitCode; }
    // The message loop; returns ExitInstance's result once WM_QUIT arrives.
    virtual int Run();
    // Offered every queued message before dispatch; the default walks the
    // target window and its parents.
    virtual BOOL PreTranslateMessage(MSG* msg);

    // The application's own profile lives under HKCU\Software\<key>\<app name>.
    void SetRegistryKey(const std::wstring& key);
    std::wstring GetProfileString(const std::wstring& section, const std::wstring& entry,
                                  const std::wstring& defaultValue = L"") const;
    bool WriteProfileString(const std::wstring& section, const std::wstring& entry,
                            const std::wstring& value) const;
    UINT GetProfileInt(const std::wstring& section, const std::wstring& entry, int defaultValue) const;
    bool WriteProfileInt(const std::wstring& section, const std::wstring& entry, int value) const;
    std::wstring ProfileKeyPath() const;

    // OLE on the application's thread (what hosting a browser control
    // needs): started by the first call, ended by EndOle.
    void StartOle();
    void EndOle() { m_ole.reset(); }

    // The loops of the application and of modal dialogs hand each message
    // here first; true when it was handled.
    static bool PumpPreTranslate(MSG* msg);

    HINSTANCE m_hInstance = nullptr;
    Wnd* m_pMainWnd = nullptr;
    std::wstring m_appName;  // the executable's file name without extension
    std::wstring m_registryKey;

protected:
    int m_exitCode = 0;

private:
    std::optional<OleScope> m_ole;
};

// The module that holds the program's resources: the application's instance,
// or the executable when there is no application object.
HINSTANCE ResourceModule();

// The bytes of a resource, valid for as long as the module is loaded; an
// empty view when it is missing or cannot be loaded.
struct ResourceBytes {
    const void* data = nullptr;
    DWORD size = 0;
};
ResourceBytes FindResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type);

// The body of wWinMain: InitInstance, then Run or ExitInstance.
int AppMain(HINSTANCE instance);

}  // namespace fw
