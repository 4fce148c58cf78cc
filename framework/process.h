// Starting another program: one call for the launcher's every start of a
// process (game process, swap, fresh launcher, uninstall stage).
#pragma once

#include "framework/handles.h"

#include <windows.h>

#include <string>

namespace fw {

struct ProcessStart {
    std::wstring application;  // empty: the command line's first word names it
    std::wstring commandLine;  // empty: none (the program sees its own path)
    DWORD creationFlags = CREATE_DEFAULT_ERROR_MODE;
    // The new process's and thread's handles may be inherited by what that
    // process starts in turn (security attributes with bInheritHandle set).
    bool inheritableHandles = true;
    int showCommand = -1;  // a show command for its first window, or -1: none
};

// Starts the program; this process's handles are never inherited and
// nothing waits for it. The new process's handle, or an empty one when it
// did not start (GetLastError says why).
UniqueKernelHandle StartProcess(const ProcessStart& start);

}  // namespace fw
