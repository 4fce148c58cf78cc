#include "update/updater.h"

#include "framework/text.h"
#include "app/command_line.h"
#include "app/settings.h"
#include "app/update_log.h"
#include "framework/app.h"
#include "framework/handles.h"
#include "framework/internet.h"
#include "framework/strings.h"
#include "framework/process.h"
#include "res/resource.h"
#include "update/reply_rules.h"
#include "update/signature.h"
#include "update/update_request.h"

#include <windows.h>
#include <shlobj.h>
#include <wininet.h>

#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr UINT kBufferSize = 1024;
// Downloads move in larger pieces: a 1 KiB read per call costs most of the
// throughput under the system's per-call overhead. Wine returns a read only
// once its buffer is full, so the piece is also the step of the progress.
constexpr UINT kDownloadChunk = 64 * 1024;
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

// Creates the download file when missing and returns the bytes already in it.
std::uint64_t ExistingDownloadLength(const std::wstring& path) {
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                      FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.get(), &size))
        return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

// What the download's worker and the waiting thread share. Both hold it, so
// the waiting side may give up and leave first; after Abandon the worker
// writes nothing to the log and only unwinds.
struct Transfer {
    enum class Outcome { Running, Stopped, Transferred, Failed };

    Transfer(std::wstring url, std::wstring path)
        : url(std::move(url)), path(std::move(path)),
          done(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), lastActivity(::GetTickCount()) {}

    // A log line of the worker, unless the waiting side has given up.
    void Log(const std::wstring& text) {
        std::lock_guard<std::mutex> hold(lock);
        if (!abandoned)
            WriteUpdateLog(text);
    }
    bool Abandoned() {
        std::lock_guard<std::mutex> hold(lock);
        return abandoned;
    }
    void Progress(std::uint64_t bytes, long length) {
        std::lock_guard<std::mutex> hold(lock);
        received = bytes;
        announced = length;
        lastActivity = ::GetTickCount();
    }
    void Finish(Outcome how, std::wstring message = {}) {
        {
            std::lock_guard<std::mutex> hold(lock);
            outcome = how;
            error = std::move(message);
        }
        ::SetEvent(done.get());
    }
    // Closing the handles ends a read or a request blocked in them on
    // Windows (not under Wine). The close itself can wait for the blocked
    // call, so it happens on a thread of its own.
    static void Abandon(const std::shared_ptr<Transfer>& t) {
        {
            std::lock_guard<std::mutex> hold(t->lock);
            t->abandoned = true;
        }
        try {
            std::thread([t] {
                // Set once by the worker and never reset; their Close may
                // come from any thread.
                fw::HttpFile* response = nullptr;
                fw::InternetSession* session = nullptr;
                {
                    std::lock_guard<std::mutex> hold(t->lock);
                    response = t->response.get();
                    session = t->session.get();
                }
                if (response)
                    response->Close();
                if (session)
                    session->Close();
            }).detach();
        } catch (const std::system_error&) {
        }
    }

    const std::wstring url;
    const std::wstring path;
    const fw::UniqueKernelHandle done;

    std::mutex lock;
    bool abandoned = false;
    std::unique_ptr<fw::InternetSession> session;
    std::unique_ptr<fw::HttpFile> response;
    Outcome outcome = Outcome::Running;
    std::wstring error;
    long announced = 0;
    std::uint64_t existing = 0;
    std::uint64_t received = 0;
    DWORD lastActivity;
};

// The worker: fetches the body into the file. Whether the download is
// accepted is decided by the waiting thread once this has finished.
void RunTransfer(std::shared_ptr<Transfer> t) {
    try {
        {
            std::lock_guard<std::mutex> hold(t->lock);
            if (t->abandoned)
                return;
            t->session = OpenUpdateSession();
        }
        std::unique_ptr<fw::HttpFile> opened = t->session->OpenURL(t->url, 1, kUpdateRequestFlags);
        fw::HttpFile* response = opened.get();
        {
            std::lock_guard<std::mutex> hold(t->lock);
            if (t->abandoned)
                return;
            t->response = std::move(opened);
        }
        DWORD status = 0;
        response->QueryInfoStatusCode(status);
        t->Log(L"Http QueryInfoStatusCode:" + std::to_wstring(static_cast<long>(status)));
        if (status >= 400)
            return t->Finish(Transfer::Outcome::Stopped);

        std::wstring lengthText;
        response->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, lengthText);
        const long announced = fw::LeadingNumber(lengthText);
        t->Log(L"Content length:" + std::to_wstring(announced));
        t->Progress(0, announced);

        const std::uint64_t existing = ExistingDownloadLength(t->path);
        if (announced >= 0 && existing == static_cast<std::uint64_t>(announced)) {
            t->Log(L"ERROR!Before download dwFileSize == dwToatlSize,exit");
            return t->Finish(Transfer::Outcome::Stopped);
        }

        fw::File file;
        if (t->Abandoned() ||
            !file.Open(t->path, fw::File::modeCreate | fw::File::modeNoTruncate | fw::File::modeWrite))
            return t->Finish(Transfer::Outcome::Stopped);
        file.SeekToEnd();
        std::uint64_t received = 0;
        std::vector<char> buffer(kDownloadChunk);
        for (;;) {
            const UINT read = response->Read(buffer.data(), kDownloadChunk);
            if (read == 0 || t->Abandoned())
                break;
            file.Write(buffer.data(), read);
            received += read;
            t->Progress(received, announced);
        }
        // The file is opened without sharing: close it before it is hashed
        // and handed over.
        file.Close();
        response->Close();
        {
            std::lock_guard<std::mutex> hold(t->lock);
            t->existing = existing;
        }
        t->Finish(Transfer::Outcome::Transferred);
    } catch (const fw::Exception& e) {
        t->Finish(Transfer::Outcome::Failed, e.GetErrorMessage(255));
    } catch (const std::exception&) {
        t->Finish(Transfer::Outcome::Failed, fw::FileException(ERROR_NOT_ENOUGH_MEMORY).GetErrorMessage(255));
    }
}

// Every message waiting for this thread, as the modal loops handle them. A
// quit request is kept for the loop that owns it.
void PumpWaitingMessages(bool& quit, int& quitCode) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            continue;
        }
        if (!fw::WinApp::PumpPreTranslate(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

// Keeps this thread's windows alive until the worker finishes; false when
// no byte came for the stall limit and the transfer was abandoned.
bool WaitForTransfer(const std::shared_ptr<Transfer>& shared, DownloadProgress* progress) {
    Transfer& t = *shared;
    if (progress)
        progress->Begin();
    bool quit = false;
    int quitCode = 0;
    bool finished = false;
    std::uint64_t shownReceived = ~std::uint64_t{0};
    long shownAnnounced = -1;
    for (;;) {
        const HANDLE done = t.done.get();
        const DWORD woke =
            ::MsgWaitForMultipleObjectsEx(1, &done, kProgressPeriodMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) {
            finished = true;
            break;
        }
        PumpWaitingMessages(quit, quitCode);
        std::uint64_t received = 0;
        long announced = 0;
        DWORD lastActivity = 0;
        {
            std::lock_guard<std::mutex> hold(t.lock);
            received = t.received;
            announced = t.announced;
            lastActivity = t.lastActivity;
        }
        if (::GetTickCount() - lastActivity >= kDownloadStallLimitMs) {
            if (::WaitForSingleObject(done, 0) == WAIT_OBJECT_0) {
                finished = true;
                break;
            }
            Transfer::Abandon(shared);
            break;
        }
        // The wait's period throttles the updates to a few a second.
        if (progress && (received != shownReceived || announced != shownAnnounced)) {
            progress->Update(received, announced > 0 ? static_cast<std::uint64_t>(announced) : 0);
            shownReceived = received;
            shownAnnounced = announced;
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
    auto transfer = std::make_shared<Transfer>(url, m_tempExePath);
    if (!transfer->done.get()) {
        // Nothing to wait for: the transfer cannot even be started.
        LogException(fw::FileException(::GetLastError()));
        return;
    }
    try {
        std::thread(RunTransfer, transfer).detach();
    } catch (const std::system_error&) {
        LogException(fw::FileException(ERROR_NOT_ENOUGH_MEMORY));
        return;
    }
    if (!WaitForTransfer(transfer, m_progress)) {
        // The worker may still be blocked in the system; it owns what it
        // uses and writes nothing more once the transfer is abandoned.
        LogException(fw::InternetException(ERROR_INTERNET_TIMEOUT));
        return;
    }

    // The worker has finished: its results are stable from here on.
    if (transfer->outcome == Transfer::Outcome::Failed) {
        WriteUpdateLog(L"Try Download File Exception");
        WriteUpdateLog(transfer->error);
        // A failed download is never resumed; a cut one that filled the disk
        // would otherwise keep it full until the next start.
        ::DeleteFileW(m_tempExePath.c_str());
        return;
    }
    if (transfer->outcome != Transfer::Outcome::Transferred ||
        !DownloadComplete(transfer->existing, transfer->received, transfer->announced))
        return;
    WriteUpdateLog(L"Finish download,file size=" + std::to_wstring(transfer->announced));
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
