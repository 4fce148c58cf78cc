// The application object: GDI+ for every role, then the one role the command
// line selects.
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
    bool RunGameProcess(long frameWnd, const std::wstring& gameUrl);
    void RunLauncher();

    ULONG_PTR m_gdiplusToken = 0;
};

extern CLander_Q5App theApp;
