// The application object: the common start-up (GDI+ included) for every
// role, and the one role the command line selects.
#pragma once

#include "framework/app.h"

#include <cstdint>

class CLander_Q5App : public fw::WinApp {
public:
    CLander_Q5App();
    ~CLander_Q5App() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    // What every role has before its own work: common controls, OLE, the
    // registry key, GDI+. Runs once.
    void RunCommonStartUp();
    bool RunGameProcess(long frameWnd, const std::wstring& gameUrl);
    void RunLauncher();

    ULONG_PTR m_gdiplusToken = 0;
    bool m_startedUp = false;
};

extern CLander_Q5App theApp;
