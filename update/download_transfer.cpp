/*
 * Runs one update download on a detached worker thread and shares its state with the waiting
 * thread under one mutex. Start creates a manual-reset event and launches Run, which calls
 * Transfer: open the session and request, check the status, and compare the announced length with
 * what the file already holds. Transfer then appends chunks to the file while publishing progress,
 * and Finish records the outcome and sets the event. Both threads hold the object through
 * shared_ptr. Abandon sets a flag that the worker checks between steps, and closes the session and
 * response on a further thread.
 */
#include "update/download_transfer.h"

#include "app/update_log.h"
#include "framework/text.h"
#include "update/update_request.h"

#include <wininet.h>

#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Downloads move in larger pieces: a 1 KiB read per call costs most of the
// throughput under the system's per-call overhead. Wine returns a read only
// once its buffer is full, so the piece is also the step of the progress.
constexpr UINT kDownloadChunk = 64 * 1024;

// Creates the download file when missing and returns the bytes already in it.
std::uint64_t ExistingDownloadLength(const std::wstring& path) {
    // OPEN_ALWAYS creates an empty file when none exists. A file that cannot be opened or sized
    // counts as 0 bytes. The handle closes on return, so the later unshared open can succeed.
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                      FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.get(), &size))
        return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace

// A manual-reset event that starts unsignalled, so once it is set, every wait on Done() returns.
// lastActivity starts here, so inactivity is measured from construction until the first chunk
// arrives.
DownloadTransfer::DownloadTransfer(std::wstring url, std::wstring path)
    : m_url(std::move(url)), m_path(std::move(path)), m_done(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    m_progress.lastActivity = ::GetTickCount();
}

// The constructor is private, which rules out make_shared, so plain new is used. The thread
// receives its own copy of the shared_ptr, which keeps the object alive after the caller lets go.
// std::thread reports a failure to start as system_error.
std::shared_ptr<DownloadTransfer> DownloadTransfer::Start(std::wstring url, std::wstring path, DWORD& error) {
    std::shared_ptr<DownloadTransfer> transfer(new DownloadTransfer(std::move(url), std::move(path)));
    if (!transfer->m_done) {
        // Nothing to wait for: the transfer cannot even be started.
        error = ::GetLastError();
        return nullptr;
    }
    try {
        std::thread(Run, transfer).detach();
    } catch (const std::system_error&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    return transfer;
}

DownloadTransfer::Progress DownloadTransfer::Now() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_progress;
}

// Before Done() is signalled, this returns an outcome of Running.
DownloadTransfer::Result DownloadTransfer::Ended() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_result;
}

// The flag is set first, so a worker that has not yet stored its session or response sees it and
// returns without storing them. The pointers are read under the lock, but Close is called outside
// it, so a Close that waits on a blocked read does not hold the lock the worker needs. If no
// thread can be started, the flag alone stops the worker at its next check.
void DownloadTransfer::Abandon(const std::shared_ptr<DownloadTransfer>& t) {
    {
        std::lock_guard<std::mutex> hold(t->m_lock);
        t->m_abandoned = true;
    }
    try {
        std::thread([t] {
            fw::HttpFile* response = nullptr;
            fw::InternetSession* session = nullptr;
            {
                std::lock_guard<std::mutex> hold(t->m_lock);
                response = t->m_response.get();
                session = t->m_session.get();
            }
            if (response)
                response->Close();
            if (session)
                session->Close();
        }).detach();
    } catch (const std::system_error&) {
    }
}

void DownloadTransfer::Log(const std::wstring& text) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_abandoned)
        WriteUpdateLog(text);
}

bool DownloadTransfer::Abandoned() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_abandoned;
}

// Each chunk refreshes lastActivity, which lets the waiting side tell a stalled transfer from a
// slow one.
void DownloadTransfer::SetProgress(std::uint64_t bytes, long length) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_progress.received = bytes;
    m_progress.announced = length;
    m_progress.lastActivity = ::GetTickCount();
}

// The Result is completed under the lock before the event is set, so a waiter woken by Done()
// reads a full Result through Ended.
void DownloadTransfer::Finish(Outcome how, std::wstring message) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_result.outcome = how;
        m_result.error = std::move(message);
        m_result.received = m_progress.received;
        m_result.announced = m_progress.announced;
    }
    ::SetEvent(m_done.get());
}

// Taking the shared_ptr by value keeps the object alive for the worker's whole run. Any
// std::exception that is not an fw::Exception, such as bad_alloc, is reported with the
// out-of-memory message.
void DownloadTransfer::Run(std::shared_ptr<DownloadTransfer> t) {
    try {
        t->Transfer();
    } catch (const fw::Exception& e) {
        t->Finish(Outcome::Failed, e.GetErrorMessage(255));
    } catch (const std::exception&) {
        t->Finish(Outcome::Failed, fw::FileException(ERROR_NOT_ENOUGH_MEMORY).GetErrorMessage(255));
    }
}

// OpenURL can block, so it runs outside the lock. If Abandon came meanwhile, the response is not
// stored and is destroyed on return.
void DownloadTransfer::Transfer() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_abandoned)
            return;
        m_session = OpenUpdateSession();
    }
    std::unique_ptr<fw::HttpFile> opened = m_session->OpenURL(m_url, 1, kUpdateRequestFlags);
    fw::HttpFile* response = opened.get();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_abandoned)
            return;
        m_response = std::move(opened);
    }
    DWORD status = 0;
    response->QueryInfoStatusCode(status);
    Log(L"Http QueryInfoStatusCode:" + std::to_wstring(static_cast<long>(status)));
    if (status >= 400)
        return Finish(Outcome::Stopped);

    std::wstring lengthText;
    response->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, lengthText);
    const long announced = fw::LeadingNumber(lengthText);
    Log(L"Content length:" + std::to_wstring(announced));
    SetProgress(0, announced);

    // If the file already holds exactly the announced bytes, nothing is read. Example: announced
    // 5000 and existing 5000 gives Stopped.
    const std::uint64_t existing = ExistingDownloadLength(m_path);
    if (announced >= 0 && existing == static_cast<std::uint64_t>(announced)) {
        Log(L"ERROR!Before download dwFileSize == dwToatlSize,exit");
        return Finish(Outcome::Stopped);
    }

    fw::File file;
    // modeNoTruncate plus SeekToEnd appends after the bytes already present. The waiting side
    // later accepts the download only if existing plus received equals announced.
    if (Abandoned() || !file.Open(m_path, fw::File::modeCreate | fw::File::modeNoTruncate | fw::File::modeWrite))
        return Finish(Outcome::Stopped);
    file.SeekToEnd();
    std::uint64_t received = 0;
    std::vector<char> buffer(kDownloadChunk);
    for (;;) {
        const UINT read = response->Read(buffer.data(), kDownloadChunk);
        // Abandonment is checked after each read, so a chunk read after giving up is not written.
        if (read == 0 || Abandoned())
            break;
        file.Write(buffer.data(), read);
        received += read;
        SetProgress(received, announced);
    }
    // The file is opened without sharing: close it before it is hashed and
    // handed over.
    file.Close();
    response->Close();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // existing is stored before Finish, so it is part of the Result the waiter reads.
        m_result.existing = existing;
    }
    Finish(Outcome::Transferred);
}
