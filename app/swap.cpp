/*
 * Runs the swap role: the running executable puts its own image over the target through
 * ReplaceFileWhole, retrying for up to ten seconds while the target is locked, then logs the
 * outcome. On success it starts the target and the process ends inside StartTargetAndExit without
 * returning. On failure the copy's error code is logged and the function returns. A framework
 * exception raised anywhere in the role is caught and its message logged, so it does not escape.
 */
#include "app/swap.h"

#include "app/update_log.h"
#include "framework/handles.h"
#include "framework/internet.h"
#include "framework/strings.h"
#include "framework/process.h"

#include <windows.h>

#include <cstdlib>

namespace {

// The updater that started us may still hold the target while it ends.
constexpr DWORD kCopyRetryMs = 10000;
// At 200 ms a step, the ten-second window allows about fifty attempts.
constexpr DWORD kCopyRetryStepMs = 200;

// These three errors mean another process still has the target open. Any other error is final and
// stops the retrying at once.
bool TargetBusy(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION;
}

// The target replaced whole, retried while the target is in use; the last
// error is left for the caller when it fails.
bool CopyOverTarget(const std::wstring& source, const std::wstring& target) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (ReplaceFileWhole(source, target))
            return true;
        // The error is saved before the tick count is read so it can be set again for the caller,
        // who reads it after the loop.
        const DWORD error = ::GetLastError();
        // The unsigned subtraction gives the right elapsed time even if the tick count wraps
        // between the two reads.
        if (!TargetBusy(error) || ::GetTickCount() - start >= kCopyRetryMs) {
            ::SetLastError(error);
            return false;
        }
        ::Sleep(kCopyRetryStepMs);
    }
}

[[noreturn]] void StartTargetAndExit(const std::wstring& target) {
    fw::ProcessStart start;
    start.application = target;
    fw::StartProcess(start);
    // The process ends right after the start, so the target runs on its own and nothing here waits
    // for it.
    std::exit(0);
}

}  // namespace

void RunSwapRole(const std::wstring& target) {
    try {
        const std::wstring self = fw::ModulePath();
        if (CopyOverTarget(self, target)) {
            std::wstring digest;
            GetFileMd5(target, digest);
            WriteUpdateLog(L"Finish download,current file md5=" + digest);
            WriteUpdateLog(L"Update success.Current Version:" + GetFileVersionString(target));
            WriteUpdateLog(kUpdateLogSeparator);
            StartTargetAndExit(target);
        }
        // This is reached only when the copy failed. CopyOverTarget set the last error again just
        // before returning, and nothing since has changed it.
        const DWORD error = ::GetLastError();
        WriteUpdateLog(L"Update failure.Error Code:" + std::to_wstring(static_cast<long>(error)));
        WriteUpdateLog(kUpdateLogSeparator);
    } catch (const fw::Exception& e) {
        WriteUpdateLog(L"Try Commond -d Exception");
        WriteUpdateLog(e.GetErrorMessage(255));
    }
}
