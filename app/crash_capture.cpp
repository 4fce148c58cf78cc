#include "app/crash_capture.h"

#include "app/crash_files.h"
#include "app/settings.h"
#include "app/update_log.h"
#include "controls/custom_message_box.h"
#include "framework/handles.h"

#include <windows.h>
#include <dbghelp.h>

#include <cstdlib>
#include <exception>
#include <string>

namespace crash_capture {
namespace {

// Set before any crash, read by the filter only.
const wchar_t* g_role = L"launcher";
Farewell g_farewell = Farewell::TellThePlayer;
LONG g_entered = 0;

// What the process ends with when the exception has no code of its own: a
// C++ exception that nothing caught.
constexpr DWORD kUncaughtCppException = 0xE0434F52;

using MiniDumpWriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

std::wstring CrashFolder() {
    return GetDataFolder() + L"crash\\";
}

DumpTime Now() {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    return DumpTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

// The dump's path, or empty when none could be written.
std::wstring WriteDump(EXCEPTION_POINTERS* exception) {
    // From the system folder only: a crash is no moment to load a stranger's DLL.
    const fw::UniqueLibrary dbghelp(::LoadLibraryExW(L"dbghelp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    const auto write = dbghelp ? reinterpret_cast<MiniDumpWriteDumpFn>(reinterpret_cast<void*>(
                                     ::GetProcAddress(dbghelp.get(), "MiniDumpWriteDump")))
                               : nullptr;
    if (!write)
        return {};
    const std::wstring folder = CrashFolder();
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + CrashDumpName(Now(), g_role, ::GetCurrentProcessId());
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
    if (!file)
        return {};
    MINIDUMP_EXCEPTION_INFORMATION where{::GetCurrentThreadId(), exception, FALSE};
    // Stacks, modules and the faulting context; no heap.
    const auto type = static_cast<MINIDUMP_TYPE>(MiniDumpNormal | MiniDumpWithThreadInfo);
    if (!write(::GetCurrentProcess(), ::GetCurrentProcessId(), file.get(), type, exception ? &where : nullptr,
               nullptr, nullptr)) {
        file.reset();
        ::DeleteFileW(path.c_str());
        return {};
    }
    return path;
}

void RemoveOldDumps() {
    const std::wstring folder = CrashFolder();
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const fw::UniqueFind find(::FindFirstFileW((folder + L"*.dmp").c_str(), &found));
    if (!find)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (::FindNextFileW(find.get(), &found));
    for (const std::wstring& name : DumpsToRemove(names))
        ::DeleteFileW((folder + name).c_str());
}

// The box is small: it names the folder; the dump's whole path is in the
// update log.
void SayTheProgramCloses(bool dumpWritten) {
    controls::CCustomMessageBox box(nullptr);
    box.SetTexts(L"程序错误", dumpWritten ? L"程序遇到错误，需要关闭。\n错误报告已存入crash文件夹。"
                                          : L"程序遇到错误，需要关闭。");
    box.DoModal();
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception && exception->ExceptionRecord ? exception->ExceptionRecord->ExceptionCode
                                                               : kUncaughtCppException;
    // A second fault (while writing, or on another thread meanwhile) ends
    // the process as it is: no second attempt.
    if (::InterlockedExchange(&g_entered, 1) != 0)
        ::TerminateProcess(::GetCurrentProcess(), code);
    try {
        const std::wstring dump = WriteDump(exception);
        if (!dump.empty()) {
            RemoveOldDumps();
            WriteUpdateLog(L"Crash dump written:" + dump);
        }
        if (g_farewell == Farewell::TellThePlayer)
            SayTheProgramCloses(!dump.empty());
    } catch (...) {
    }
    ::TerminateProcess(::GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

// A C++ exception nothing caught reaches the same filter.
[[noreturn]] void OnTerminate() {
    ::RaiseException(kUncaughtCppException, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    std::abort();
}

}  // namespace

void Install(const wchar_t* role, Farewell farewell) {
    g_role = role;
    g_farewell = farewell;
    ::SetUnhandledExceptionFilter(&OnUnhandledException);
    std::set_terminate(&OnTerminate);
}

}  // namespace crash_capture
