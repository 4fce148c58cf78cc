// The self-update: asks the update server whether a newer client exists,
// downloads it and hands over to the swap role of the new executable.
// Errors in update/: bool results; the framework's internet exceptions are
// caught here and written to the update log, never passed on.
#pragma once

#include <cstdint>
#include <string>

// How long a download may go without a byte before it is given up.
constexpr unsigned long kDownloadStallLimitMs = 15000;

// Told about a running download, always on the thread that called
// DownloadUpdate, between the worker's start and its end.
class DownloadProgress {
public:
    virtual ~DownloadProgress() = default;
    virtual void Begin() = 0;
    // announced is 0 when the server gave no length (yet).
    virtual void Update(std::uint64_t received, std::uint64_t announced) = 0;
    virtual void End() = 0;
};

class CUpdater {
public:
    // tempName is the downloaded file's name with its leading backslash
    // (string 118). Makes AppData\cache and deletes a leftover download.
    explicit CUpdater(const std::wstring& tempName);
    virtual ~CUpdater() = default;

    // True when the server announced an update; m_downloadUrl holds it then.
    bool CheckVersion(const std::wstring& base, const std::wstring& path, const std::wstring& version);
    // The response body as text; empty on failure or an error status.
    std::wstring HttpGetText(const std::wstring& url);
    // Fetches the new executable; hands over (ending the process) only when
    // exactly the announced number of bytes arrived, its signature holds and
    // its file version is newer than the running program's. The transfer runs on a
    // thread of its own while this thread keeps handling its messages; a
    // transfer without a byte for kDownloadStallLimitMs is given up.
    void DownloadUpdate(const std::wstring& url);
    // Starts the program in the swap role for the target and ends this
    // process; overridden by tests that stay alive.
    virtual void StartSwap(const std::wstring& program, const std::wstring& target);

    std::wstring m_checkUrl;
    std::wstring m_tempExePath;
    std::wstring m_targetPath;
    std::wstring m_downloadUrl;
    // Shown while the download runs; none when null.
    DownloadProgress* m_progress = nullptr;
};

// The check of one launcher start, against the compiled-in server (string 191).
void RunUpdateCheck(DownloadProgress* progress = nullptr);
// The same against another server base, "http://host[:port]" without a slash.
void RunUpdateCheck(const std::wstring& base, DownloadProgress* progress = nullptr);
