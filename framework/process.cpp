/*
 * Starts a program described by a ProcessStart through CreateProcessW and hands back only the new
 * process's handle.
 */
#include "framework/process.h"

#include <vector>

namespace fw {

UniqueKernelHandle StartProcess(const ProcessStart& start) {
    // bInheritHandle TRUE here makes the new process and thread handles inheritable by what the
    // started program launches; this is separate from the FALSE passed for this process's own
    // handles.
    SECURITY_ATTRIBUTES processAttributes{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    SECURITY_ATTRIBUTES threadAttributes{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (start.showCommand >= 0) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(start.showCommand);
    }
    // Writable and whole, however long: the system may change it in place.
    std::vector<wchar_t> commandLine(start.commandLine.begin(), start.commandLine.end());
    // The copy is null-terminated and writable because CreateProcessW takes a mutable C string
    // rather than the string's own buffer.
    commandLine.push_back(L'\0');
    UniqueProcessInformation started;
    // An empty application or command line is passed as null, so CreateProcessW takes the program
    // from the other one.
    if (!::CreateProcessW(start.application.empty() ? nullptr : start.application.c_str(),
                          start.commandLine.empty() ? nullptr : commandLine.data(),
                          start.inheritableHandles ? &processAttributes : nullptr,
                          start.inheritableHandles ? &threadAttributes : nullptr, FALSE, start.creationFlags, nullptr,
                          nullptr, &startup, started.put()))
        return UniqueKernelHandle();
    return UniqueKernelHandle(started.release_process());
}

}  // namespace fw
