#include "update/updater.h"

#include "app/settings.h"
#include "app/update_log.h"
#include "framework/app.h"
#include "framework/handles.h"
#include "framework/internet.h"
#include "framework/strings.h"
#include "res/resource.h"
#include "update/reply_rules.h"
#include "update/signature.h"

#include <windows.h>
#include <shlobj.h>
#include <wininet.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kBufferSize = 1024;
// Downloads move in larger pieces: a 1 KiB read per call costs most of the
// throughput under the system's per-call overhead.
constexpr UINT kDownloadChunk = 1024 * 1024;
constexpr DWORD kConnectTimeoutMs = 5000;
// A server that stops sending ends the request instead of holding the login.
constexpr DWORD kReceiveTimeoutMs = 15000;

// Always from the server: a cached version reply would hide a new build, and
// the downloaded program has no business in the browser cache.
constexpr DWORD kRequestFlags =
    INTERNET_FLAG_TRANSFER_ASCII | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

// The framework's default agent: the application's name.
std::wstring AgentName() {
    if (fw::WinApp* app = fw::WinApp::Current(); app && !app->m_appName.empty())
        return app->m_appName;
    std::wstring name = FileNameOfPath(fw::ModulePath());
    const auto dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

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

// Creates the download file when missing and returns the bytes already in it.
std::uint64_t ExistingDownloadLength(const std::wstring& path) {
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                      FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.get(), &size))
        return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace

CUpdater::CUpdater(const std::wstring& tempName) {
    const std::wstring cache = GetAppDataFolder() + L"\\cache";
    if (::GetFileAttributesW(cache.c_str()) == INVALID_FILE_ATTRIBUTES)
        ::CreateDirectoryW(cache.c_str(), nullptr);
    m_tempExePath = cache + tempName;
    if (::GetFileAttributesW(m_tempExePath.c_str()) != INVALID_FILE_ATTRIBUTES)
        ::DeleteFileW(m_tempExePath.c_str());
    m_targetPath = GetDataFolder() + FileNameOfPath(fw::ModulePath());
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
        fw::InternetSession session(AgentName(), 1);
        // Wine ignores this option; Windows bounds the connection wait with it.
        session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeoutMs);
        session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, kReceiveTimeoutMs);
        std::unique_ptr<fw::HttpFile> file = session.OpenURL(url, 1, kRequestFlags);
        // Wine bounds reads only by the request's own time-out.
        file->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, kReceiveTimeoutMs);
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
    try {
        fw::InternetSession session(AgentName(), 1);
        session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, kReceiveTimeoutMs);
        std::unique_ptr<fw::HttpFile> response = session.OpenURL(url, 1, kRequestFlags);
        // Wine bounds reads only by the request's own time-out.
        response->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, kReceiveTimeoutMs);
        DWORD status = 0;
        response->QueryInfoStatusCode(status);
        LogStatus(status);
        if (status >= 400)
            return;

        std::wstring lengthText;
        response->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, lengthText);
        const long announced = LeadingNumber(lengthText);
        WriteUpdateLog(L"Content length:" + std::to_wstring(announced));

        const std::uint64_t existing = ExistingDownloadLength(m_tempExePath);
        if (announced >= 0 && existing == static_cast<std::uint64_t>(announced)) {
            WriteUpdateLog(L"ERROR!Before download dwFileSize == dwToatlSize,exit");
            return;
        }

        fw::File file;
        if (!file.Open(m_tempExePath, fw::File::modeCreate | fw::File::modeNoTruncate | fw::File::modeWrite))
            return;
        file.SeekToEnd();
        std::uint64_t received = 0;
        std::vector<char> buffer(kDownloadChunk);
        for (;;) {
            const UINT read = response->Read(buffer.data(), kDownloadChunk);
            if (read == 0)
                break;
            file.Write(buffer.data(), read);
            received += read;
        }
        // The file is opened without sharing: close it before it is hashed
        // and handed over.
        file.Close();
        response->Close();

        if (!DownloadComplete(existing, received, announced))
            return;
        WriteUpdateLog(L"Finish download,file size=" + std::to_wstring(announced));
        std::wstring digest;
        GetFileMd5(m_tempExePath, digest);
        WriteUpdateLog(L"Finish download,file md5=" + digest);
        if (!DownloadSignatureHolds(url, m_tempExePath))
            return;
        StartSwap(m_tempExePath, m_targetPath);
    } catch (const fw::Exception& e) {
        LogException(e);
    }
}

void CUpdater::StartSwap(const std::wstring& program, const std::wstring& target) {
    std::wstring commandLine = SwapCommandLine(target);
    SECURITY_ATTRIBUTES processAttributes{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    SECURITY_ATTRIBUTES threadAttributes{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    {
        fw::UniqueProcessInformation started;
        ::CreateProcessW(program.c_str(), &commandLine[0], &processAttributes, &threadAttributes, FALSE,
                         CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr, &startup, started.put());
    }
    // The new executable takes over from here, started or not.
    ::ExitProcess(0);
}

void RunUpdateCheck() {
    RunUpdateCheck(fw::LoadResString(IDS_UPDATE_BASE));
}

void RunUpdateCheck(const std::wstring& base) {
    DeleteOversizedLog();
    CUpdater updater(fw::LoadResString(IDS_UPDATE_TMP_NAME));
    const std::wstring path = fw::LoadResString(IDS_UPDATE_REQUEST);
    const std::wstring version = GetFileVersionString(fw::ModulePath());
    WriteUpdateLog(VersionCheckUrl(base, path, version));
    if (updater.CheckVersion(base, path, version))
        updater.DownloadUpdate(updater.m_downloadUrl);
}
