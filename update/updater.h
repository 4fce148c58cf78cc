// The self-update: asks the update server whether a newer client exists,
// downloads it and hands over to the swap role of the new executable.
// Errors in update/: bool results; the framework's internet exceptions are
// caught here and written to the update log, never passed on.
#pragma once

#include <string>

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
    // exactly the announced number of bytes arrived.
    void DownloadUpdate(const std::wstring& url);
    // Starts the program in the swap role for the target and ends this
    // process; overridden by tests that stay alive.
    virtual void StartSwap(const std::wstring& program, const std::wstring& target);

    std::wstring m_checkUrl;
    std::wstring m_tempExePath;
    std::wstring m_targetPath;
    std::wstring m_downloadUrl;
};

// The check of one launcher start, against the compiled-in server (string 191).
void RunUpdateCheck();
// The same against another server base, "http://host[:port]" without a slash.
void RunUpdateCheck(const std::wstring& base);
