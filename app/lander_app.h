// The application object: the common start-up (GDI+ included) for every
// role, and the one role the command line selects.
// Errors in app/: functions return bool or the system's own result type;
// only the swap role catches the framework's exceptions, and logs them.
#pragma once

#include "app/command_line.h"
#include "framework/app.h"

#include <cstdint>

class CLander_Q5App : public fw::WinApp {
public:
    CLander_Q5App();
    ~CLander_Q5App() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    // What every role has before its own work: the registry key, GDI+ and,
    // unless the role starts it later itself, OLE. Runs once.
    void RunCommonStartUp(bool withOle = true);
    void CaptureCrashesAs(ProcessRole role);
    bool RunGameProcess(long frameWnd, const std::wstring& gameUrl);
    void RunLauncher();

    ULONG_PTR m_gdiplusToken = 0;
    bool m_startedUp = false;
};

extern CLander_Q5App theApp;
