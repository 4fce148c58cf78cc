// The download's worker and what it shares with the thread that waits for
// it: the worker fetches the body into the file on a thread of its own; the
// waiting side watches its progress, may give up on it, and judges the
// result once the worker has ended. Both hold the transfer, so the waiting
// side may leave first; once abandoned the worker writes nothing to the log
// and only unwinds.
#pragma once

#include "framework/handles.h"
#include "framework/internet.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class DownloadTransfer {
public:
    enum class Outcome { Running, Stopped, Transferred, Failed };

    struct Progress {
        std::uint64_t received = 0;
        long announced = 0;  // the server's length; 0 or less when it gave none
        DWORD lastActivity = 0;
    };

    // What the worker left, stable once Done() is signalled.
    struct Result {
        Outcome outcome = Outcome::Running;
        std::wstring error;  // the exception's message of a Failed transfer
        long announced = 0;
        std::uint64_t existing = 0;  // bytes the file held before this transfer
        std::uint64_t received = 0;
    };

    // The worker started on url into the file at path; null when it cannot
    // be, with the system's error code in error.
    static std::shared_ptr<DownloadTransfer> Start(std::wstring url, std::wstring path, DWORD& error);

    DownloadTransfer(const DownloadTransfer&) = delete;
    DownloadTransfer& operator=(const DownloadTransfer&) = delete;

    // Signalled once the worker has ended.
    HANDLE Done() const { return m_done.get(); }
    Progress Now();
    Result Ended();
    // Gives up on the transfer. Closing the handles ends a read or a request
    // blocked in them on Windows (not under Wine); the close itself can wait
    // for the blocked call, so it happens on a thread of its own.
    static void Abandon(const std::shared_ptr<DownloadTransfer>& transfer);

private:
    DownloadTransfer(std::wstring url, std::wstring path);

    // The worker's body; whether the download is accepted is decided by the
    // waiting side once this has finished.
    static void Run(std::shared_ptr<DownloadTransfer> t);
    void Transfer();
    // A log line of the worker, unless the waiting side has given up.
    void Log(const std::wstring& text);
    bool Abandoned();
    void SetProgress(std::uint64_t bytes, long length);
    void Finish(Outcome how, std::wstring message = {});

    const std::wstring m_url;
    const std::wstring m_path;
    const fw::UniqueKernelHandle m_done;

    std::mutex m_lock;
    bool m_abandoned = false;
    // Set once by the worker and never reset; their Close may come from any
    // thread.
    std::unique_ptr<fw::InternetSession> m_session;
    std::unique_ptr<fw::HttpFile> m_response;
    Progress m_progress;
    Result m_result;
};
