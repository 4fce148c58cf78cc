#include "update/updater.h"

#include "app/command_line.h"
#include "app/settings.h"
#include "app/update_log.h"
#include "framework/handles.h"
#include "framework/internet.h"
#include "framework/message_loop.h"
#include "framework/process.h"
#include "framework/strings.h"
#include "res/resource.h"
#include "update/download_transfer.h"
#include "update/reply_rules.h"
#include "update/signature.h"
#include "update/update_request.h"

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr UINT kBufferSize = 1024;
constexpr DWORD kConnectTimeoutMs = 5000;
// How often the waiting thread looks at the transfer between messages.
constexpr DWORD kProgressPeriodMs = 100;

void LogException(const fw::Exception& e) {
    WriteUpdateLog(L"Try Download File Exception");
    WriteUpdateLog(e.GetErrorMessage(255));
}

void LogStatus(DWORD status) {
    WriteUpdateLog(L"Http QueryInfoStatusCode:" + std::to_wstring(static_cast<long>(status)));
}

// The reply's bytes up to the first zero byte, in the thread's ANSI code page.
std::wstring AnsiText(const std::string& bytes) {
    const std::string text = bytes.substr(0, bytes.find('\0'));
    if (text.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), static_cast<int>(text.size()),
                                             nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

// Size of an existing file, opened only to read it; false when it cannot be.
bool SizeOfFile(const std::wstring& path, std::uint64_t& size) {
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER value{};
    if (!file || !::GetFileSizeEx(file.get(), &value))
        return false;
    size = static_cast<std::uint64_t>(value.QuadPart);
    return true;
}

void DeleteOversizedLog() {
    const std::wstring path = UpdateLogPath();
    std::uint64_t size = 0;
    if (SizeOfFile(path, size) && UpdateLogTooLarge(size))
        ::DeleteFileW(path.c_str());
}

// The rollback guard, after the signature (which covers only the bytes):
// a refusal is logged, deleted and closed like a refused signature.
bool DownloadVersionHolds(const std::wstring& path) {
    const std::wstring downloaded = GetFileVersionString(path);
    const std::wstring running = GetFileVersionString(fw::ModulePath());
    if (DownloadVersionNewer(downloaded, running))
        return true;
    WriteUpdateLog(L"Version check failed:the download is version " + downloaded + L", running " + running);
    ::DeleteFileW(path.c_str());
    WriteUpdateLog(kUpdateLogSeparator);
    return false;
}

// Keeps this thread's windows alive until the worker finishes; false when
// no byte came for the stall limit and the transfer was abandoned.
bool WaitForTransfer(const std::shared_ptr<DownloadTransfer>& transfer, DownloadProgress* progress) {
    if (progress)
        progress->Begin();
    bool quit = false;
    int quitCode = 0;
    bool finished = false;
    std::uint64_t shownReceived = ~std::uint64_t{0};
    long shownAnnounced = -1;
    const HANDLE done = transfer->Done();
    for (;;) {
        const DWORD woke =
            ::MsgWaitForMultipleObjectsEx(1, &done, kProgressPeriodMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) {
            finished = true;
            break;
        }
        quit = fw::HandleWaitingMessages(quitCode) || quit;
        const DownloadTransfer::Progress now = transfer->Now();
        if (::GetTickCount() - now.lastActivity >= kDownloadStallLimitMs) {
            if (::WaitForSingleObject(done, 0) == WAIT_OBJECT_0) {
                finished = true;
                break;
            }
            DownloadTransfer::Abandon(transfer);
            break;
        }
        // The wait's period throttles the updates to a few a second.
        if (progress && (now.received != shownReceived || now.announced != shownAnnounced)) {
            progress->Update(now.received, now.announced > 0 ? static_cast<std::uint64_t>(now.announced) : 0);
            shownReceived = now.received;
            shownAnnounced = now.announced;
        }
    }
    if (progress)
        progress->End();
    if (quit)
        ::PostQuitMessage(quitCode);
    return finished;
}

}  // namespace

CUpdater::CUpdater(const std::wstring& tempName) {
    const std::wstring cache = GetAppDataFolder() + L"\\cache";
    if (::GetFileAttributesW(cache.c_str()) == INVALID_FILE_ATTRIBUTES)
        ::CreateDirectoryW(cache.c_str(), nullptr);
    m_tempExePath = cache + tempName;
    if (::GetFileAttributesW(m_tempExePath.c_str()) != INVALID_FILE_ATTRIBUTES)
        ::DeleteFileW(m_tempExePath.c_str());
    m_targetPath = GetDataFolder() + ProgramCopyName();
}

bool CUpdater::CheckVersion(const std::wstring& base, const std::wstring& path,
                            const std::wstring& version) {
    m_checkUrl = VersionCheckUrl(base, path, version);
    const std::wstring reply = HttpGetText(m_checkUrl);
    WriteUpdateLog(L"Server response check version msg:" + reply);
    if (!ReplyAnnouncesUpdate(reply)) {
        WriteUpdateLog(L"Finish Update.");
        WriteUpdateLog(kUpdateLogSeparator);
        return false;
    }
    m_downloadUrl = reply;
    return true;
}

std::wstring CUpdater::HttpGetText(const std::wstring& url) {
    std::string body;
    try {
        std::unique_ptr<fw::InternetSession> session = OpenUpdateSession();
        // Wine ignores this option; Windows bounds the connection wait with it.
        session->SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeoutMs);
        std::unique_ptr<fw::HttpFile> file = session->OpenURL(url, 1, kUpdateRequestFlags);
        DWORD status = 0;
        file->QueryInfoStatusCode(status);
        LogStatus(status);
        if (status >= 400)
            return {};
        // The reply is read whole, however long, one buffer at a time.
        char buffer[kBufferSize];
        for (;;) {
            const UINT read = file->Read(buffer, kBufferSize);
            if (read == 0)
                break;
            body.append(buffer, read);
        }
        return AnsiText(body);
    } catch (const fw::Exception& e) {
        LogException(e);
        return {};
    }
}

void CUpdater::DownloadUpdate(const std::wstring& url) {
    WriteUpdateLog(L"ExcuUpdate,URL=" + url);
    DWORD startError = 0;
    const auto transfer = DownloadTransfer::Start(url, m_tempExePath, startError);
    if (!transfer) {
        LogException(fw::FileException(startError));
        return;
    }
    if (!WaitForTransfer(transfer, m_progress)) {
        // The worker may still be blocked in the system; it owns what it
        // uses and writes nothing more once the transfer is abandoned.
        LogException(fw::InternetException(ERROR_INTERNET_TIMEOUT));
        return;
    }

    const DownloadTransfer::Result result = transfer->Ended();
    if (result.outcome == DownloadTransfer::Outcome::Failed) {
        WriteUpdateLog(L"Try Download File Exception");
        WriteUpdateLog(result.error);
        // A failed download is never resumed; a cut one that filled the disk
        // would otherwise keep it full until the next start.
        ::DeleteFileW(m_tempExePath.c_str());
        return;
    }
    if (result.outcome != DownloadTransfer::Outcome::Transferred ||
        !DownloadComplete(result.existing, result.received, result.announced))
        return;
    WriteUpdateLog(L"Finish download,file size=" + std::to_wstring(result.announced));
    std::wstring digest;
    GetFileMd5(m_tempExePath, digest);
    WriteUpdateLog(L"Finish download,file md5=" + digest);
    if (!DownloadSignatureHolds(url, m_tempExePath) || !DownloadVersionHolds(m_tempExePath))
        return;
    StartSwap(m_tempExePath, m_targetPath);
}

void CUpdater::StartSwap(const std::wstring& program, const std::wstring& target) {
    fw::ProcessStart start;
    start.application = program;
    start.commandLine = SwapCommandLine(target);
    fw::StartProcess(start);
    // The new executable takes over from here, started or not.
    ::ExitProcess(0);
}

void RunUpdateCheck(DownloadProgress* progress) {
    RunUpdateCheck(fw::LoadResString(IDS_UPDATE_BASE), progress);
}

void RunUpdateCheck(const std::wstring& base, DownloadProgress* progress) {
    DeleteOversizedLog();
    CUpdater updater(fw::LoadResString(IDS_UPDATE_TMP_NAME));
    const std::wstring path = fw::LoadResString(IDS_UPDATE_REQUEST);
    const std::wstring version = GetFileVersionString(fw::ModulePath());
    WriteUpdateLog(VersionCheckUrl(base, path, version));
    updater.m_progress = progress;
    if (updater.CheckVersion(base, path, version))
        updater.DownloadUpdate(updater.m_downloadUrl);
}
