/*
 * Turns WinInet and file failures into exceptions whose text comes from wininet.dll's message
 * table or the system's, and wraps WinInet sessions, requests and files. InternetSession::OpenURL
 * cracks the URL: http and https go through a connection and a request, with the session's
 * remembered time-outs set on the request before it is sent, and any other scheme goes through
 * InternetOpenUrlW. Either way, the HttpFile it returns owns the request and any connection.
 * HttpFile and InternetSession read their handles under a mutex, and Close moves them out under
 * that mutex and closes them only after the lock is released.
 */
#include "framework/internet.h"

#include "framework/strings.h"

#include <vector>

namespace fw {

namespace {

std::wstring TrimLineBreaks(std::wstring text) {
    // Drops trailing CR, LF and spaces only; line breaks inside a multi-line message stay.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text;
}

// The message of a WinInet error. Most come from wininet.dll's own table;
// the ones shared with the system fall back to the system's.
std::wstring WinInetMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
        ::GetModuleHandleW(L"wininet.dll"), error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    // FormatMessageW returns 0 on failure, so a missing entry gives an empty string here, which
    // sends the lookup on to the system's table below.
    std::wstring message(text ? text : L"", length);
    if (text)
        ::LocalFree(text);
    message = TrimLineBreaks(message);
    if (message.empty())
        message = SystemMessage(error);
    return message;
}

}  // namespace

std::wstring Exception::GetErrorMessage(std::size_t maxChars) const {
    std::wstring message = Message();
    // A code that neither table knows still yields loggable text, e.g. code 42 gives "Error 42".
    if (message.empty())
        message = L"Error " + std::to_wstring(m_error);
    // With the default limit, a 300-character message keeps its first 255.
    if (message.size() > maxChars)
        message.resize(maxChars);
    return message;
}

std::wstring InternetException::Message() const {
    return WinInetMessage(ErrorCode());
}

std::wstring FileException::Message() const {
    return TrimLineBreaks(SystemMessage(ErrorCode()));
}

HINTERNET HttpFile::Handle() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_request.get();
}

void HttpFile::Close() {
    // WinInet keeps the request alive for a call still inside it; the handle
    // leaves our hands first so no later call of ours can use it.
    UniqueInternet request, connection;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Both handles move out under the lock, so any later Handle() call gets null; the closing
        // itself happens after the lock is released.
        request = std::move(m_request);
        connection = std::move(m_connection);
    }
    // The explicit reset closes the request before the connection; left to scope end, the locals
    // would go in reverse declaration order, connection first.
    request.reset();
}

bool HttpFile::QueryInfoStatusCode(DWORD& status) const {
    DWORD size = sizeof(status);
    // Index 0 asks for the first occurrence of the header.
    DWORD index = 0;
    return ::HttpQueryInfoW(Handle(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                            &size, &index) != FALSE;
}

bool HttpFile::QueryInfo(DWORD level, std::wstring& value) const {
    // Starts at 64 characters and grows to whatever size WinInet reports it needs.
    std::vector<wchar_t> buffer(64);
    for (;;) {
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        DWORD index = 0;
        if (::HttpQueryInfoW(Handle(), level, buffer.data(), &size, &index)) {
            // On success, size holds the bytes written without the terminator, hence the division.
            value.assign(buffer.data(), size / sizeof(wchar_t));
            return true;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return false;
        // On ERROR_INSUFFICIENT_BUFFER, size holds the bytes needed; e.g. 200 bytes gives 100
        // characters plus 1 for the terminator, and the loop asks again.
        buffer.resize(size / sizeof(wchar_t) + 1);
    }
}

UINT HttpFile::Read(void* buffer, UINT count) {
    DWORD read = 0;
    if (!::InternetReadFile(Handle(), buffer, count, &read)) {
        const DWORD error = ::GetLastError();
        // Wine reports a read that timed out with the socket's own code.
        throw InternetException(error == WSAETIMEDOUT ? ERROR_INTERNET_TIMEOUT : error);
    }
    // A successful read of 0 bytes marks the end of the body.
    return read;
}

void HttpFile::SetOption(DWORD option, DWORD value) {
    if (!::InternetSetOptionW(Handle(), option, &value, sizeof(value)))
        throw InternetException(::GetLastError());
}

InternetSession::InternetSession(const std::wstring& agent, DWORD_PTR context, DWORD flags)
    : m_session(::InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, flags)),
      m_context(context) {
    if (!m_session)
        throw InternetException(::GetLastError());
}

HINTERNET InternetSession::Handle() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_session.get();
}

// The handle closes when closing leaves scope, after the lock is released; later Handle() calls
// return null.
void InternetSession::Close() {
    UniqueInternet closing;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        closing = std::move(m_session);
    }
}

void InternetSession::SetOption(DWORD option, DWORD value) {
    if (!::InternetSetOptionW(Handle(), option, &value, sizeof(value)))
        throw InternetException(::GetLastError());
    // Only the two time-outs are remembered, keyed by option, so a repeated call replaces the
    // earlier value; OpenURL copies them onto each http request.
    if (option == INTERNET_OPTION_RECEIVE_TIMEOUT || option == INTERNET_OPTION_SEND_TIMEOUT)
        m_requestOptions[option] = value;
}

namespace {

// http stays false for a URL that could not be cracked or is not http or https; the other fields
// then keep their defaults.
struct UrlParts {
    bool http = false;
    bool secure = false;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring object;  // path and query
};

UrlParts CrackHttpUrl(const std::wstring& url) {
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    // Non-zero lengths with null pointers make InternetCrackUrlW return pointers into url plus the
    // part lengths, so nothing is copied until the assigns below.
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
    UrlParts result;
    if (!::InternetCrackUrlW(url.c_str(), 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) || !parts.lpszHostName)
        return result;
    result.http = true;
    result.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    result.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    result.port = parts.nPort;
    if (parts.lpszUrlPath)
        result.object.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The extra info follows the path, so object reads like "/a/b?x=1".
    if (parts.lpszExtraInfo)
        result.object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (result.object.empty())
        result.object = L"/";
    return result;
}

}  // namespace

std::unique_ptr<HttpFile> InternetSession::OpenURL(const std::wstring& url, DWORD_PTR context,
                                                   DWORD flags, const std::wstring& headers) {
    // A zero context falls back to the one given to the session.
    context = context ? context : m_context;
    const UrlParts parts = CrackHttpUrl(url);
    HINTERNET request = nullptr;
    UniqueInternet connection;
    // Other schemes, and URLs that could not be cracked, go through InternetOpenUrlW, which opens
    // and sends in one call, without the remembered time-outs.
    if (!parts.http) {
        request = ::InternetOpenUrlW(Handle(), url.c_str(), headers.empty() ? nullptr : headers.c_str(),
                                     static_cast<DWORD>(headers.size()), flags, context);
    } else {
        // Opened step by step so that the time-outs sit on the request before
        // it is sent: Wine bounds a request's reads only then.
        connection.reset(::InternetConnectW(Handle(), parts.host.c_str(), parts.port, nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, context));
        if (!connection)
            throw InternetException(::GetLastError());
        // INTERNET_FLAG_SECURE is added for https, so the caller's flags need not carry it.
        UniqueInternet opened(::HttpOpenRequestW(connection.get(), L"GET", parts.object.c_str(), nullptr, nullptr,
                                                 nullptr, flags | (parts.secure ? INTERNET_FLAG_SECURE : 0),
                                                 context));
        if (!opened)
            throw InternetException(::GetLastError());
        // Each remembered time-out is copied onto the request before it is sent.
        for (auto [option, value] : m_requestOptions)
            ::InternetSetOptionW(opened.get(), option, &value, sizeof(value));
        if (!::HttpSendRequestW(opened.get(), headers.empty() ? nullptr : headers.c_str(),
                                static_cast<DWORD>(headers.size()), nullptr, 0))
            throw InternetException(::GetLastError());
        // Released so both branches meet at one raw handle; in this branch it is never null here.
        request = opened.release();
    }
    if (!request)
        throw InternetException(::GetLastError());
    // The HttpFile takes both handles; the connection is null on the InternetOpenUrlW path.
    auto file = std::make_unique<HttpFile>(request, connection.release());
    // A connection closed before any status line is a failed request, as
    // Windows reports it; Wine hands it back as a response without status.
    DWORD status = 0;
    // When this throws, the HttpFile is destroyed, closing its request and connection.
    if (!file->QueryInfoStatusCode(status) || status == 0)
        throw InternetException(ERROR_HTTP_INVALID_SERVER_RESPONSE);
    return file;
}

bool File::Open(const std::wstring& path, unsigned flags) {
    // Without modeCreate the file must exist; modeCreate alone creates or truncates
    // (CREATE_ALWAYS), and with modeNoTruncate it keeps an existing file's contents (OPEN_ALWAYS).
    DWORD disposition = OPEN_EXISTING;
    if (flags & modeCreate)
        disposition = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    const DWORD access = (flags & modeWrite) ? GENERIC_WRITE : GENERIC_READ;
    // Share mode 0: no other handle can open the file while this one is open.
    m_file.reset(::CreateFileW(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                               nullptr));
    return static_cast<bool>(m_file);
}

void File::SeekToEnd() {
    LARGE_INTEGER zero{};
    // A zero distance from FILE_END puts the next Write after the last byte, for appending.
    if (!::SetFilePointerEx(m_file.get(), zero, nullptr, FILE_END))
        throw FileException(::GetLastError());
}

void File::Write(const void* data, UINT count) {
    DWORD written = 0;
    if (!::WriteFile(m_file.get(), data, count, &written, nullptr))
        throw FileException(::GetLastError());
    // A WriteFile that succeeds but writes fewer bytes than asked is reported as a full disk.
    if (written != count)
        throw FileException(ERROR_DISK_FULL);
}

}  // namespace fw
