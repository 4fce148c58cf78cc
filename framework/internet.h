// WinInet and file access as small owning classes whose failures surface as
// exceptions carrying the system's own message text, so that one catch can log
// what went wrong.
// Errors: these classes throw fw::Exception subclasses; the rest of the
// framework reports with the system's own results (BOOL, HRESULT, null handles).
#pragma once

#include "framework/handles.h"

#include <windows.h>
#include <wininet.h>

#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace fw {

// Base of the framework's exceptions: an error code and its message.
class Exception : public std::exception {
public:
    explicit Exception(DWORD error) : m_error(error) {}
    DWORD ErrorCode() const { return m_error; }
    // The message, cut to maxChars characters.
    std::wstring GetErrorMessage(std::size_t maxChars = 255) const;
    const char* what() const noexcept override { return "fw::Exception"; }

protected:
    virtual std::wstring Message() const = 0;

private:
    DWORD m_error;
};

// A WinInet failure; the text comes from wininet.dll's message table.
class InternetException : public Exception {
public:
    using Exception::Exception;

protected:
    std::wstring Message() const override;
};

// A failed file operation; the text is the system's message for the error.
class FileException : public Exception {
public:
    using Exception::Exception;

protected:
    std::wstring Message() const override;
};

namespace traits {
struct Internet {
    static HINTERNET Invalid() { return nullptr; }
    static bool IsValid(HINTERNET h) { return h != nullptr; }
    static void Close(HINTERNET h) { ::InternetCloseHandle(h); }
};
struct UrlCacheFind {
    static HANDLE Invalid() { return nullptr; }
    static bool IsValid(HANDLE h) { return h != nullptr; }
    static void Close(HANDLE h) { ::FindCloseUrlCache(h); }
};
}  // namespace traits
using UniqueInternet = UniqueHandle<HINTERNET, traits::Internet>;
// A search of the URL cache (FindFirstUrlCacheEntry).
using UniqueUrlCacheFind = UniqueHandle<HANDLE, traits::UrlCacheFind>;

// The response of one request opened by InternetSession::OpenURL.
// Close may come from another thread while a Read blocks: the system then
// ends that Read with an error, and later calls fail.
class HttpFile {
public:
    // Owns the request and, when it was opened through one, its connection.
    explicit HttpFile(HINTERNET request, HINTERNET connection = nullptr)
        : m_connection(connection), m_request(request) {}
    HttpFile(const HttpFile&) = delete;
    HttpFile& operator=(const HttpFile&) = delete;

    // False when the response carries no status.
    bool QueryInfoStatusCode(DWORD& status) const;
    // One header as text (HTTP_QUERY_*); false when it is missing.
    bool QueryInfo(DWORD level, std::wstring& value) const;
    // Up to count bytes of the body; 0 at its end. Throws InternetException.
    UINT Read(void* buffer, UINT count);
    // An option of this request (time-outs of its reads). Throws
    // InternetException.
    void SetOption(DWORD option, DWORD value);
    void Close();

private:
    HINTERNET Handle() const;

    mutable std::mutex m_lock;
    // Declared first: the request closes before its connection.
    UniqueInternet m_connection;
    UniqueInternet m_request;
};

// Close may come from another thread, as for HttpFile.
class InternetSession {
public:
    // Agent name, context and InternetOpen flags; the system's proxy settings.
    // Throws InternetException when WinInet cannot be opened.
    explicit InternetSession(const std::wstring& agent, DWORD_PTR context = 1, DWORD flags = 0);

    void SetOption(DWORD option, DWORD value);
    // Sends a GET for the URL and waits for the response headers; the
    // session's time-outs apply to the request's reads. Throws
    // InternetException when the request fails or no status line came back.
    std::unique_ptr<HttpFile> OpenURL(const std::wstring& url, DWORD_PTR context = 1,
                                      DWORD flags = INTERNET_FLAG_TRANSFER_ASCII,
                                      const std::wstring& headers = L"");
    void Close();

private:
    HINTERNET Handle() const;

    mutable std::mutex m_lock;
    UniqueInternet m_session;
    DWORD_PTR m_context;
    // Time-outs given to the session, set again on each request.
    std::map<DWORD, DWORD> m_requestOptions;
};

// A file opened for writing, in the manner of a framework file object: open
// failures are reported by the result, write failures by FileException.
class File {
public:
    enum OpenFlags : unsigned {
        modeWrite = 0x1,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
    };

    bool Open(const std::wstring& path, unsigned flags);
    void SeekToEnd();
    void Write(const void* data, UINT count);
    void Close() { m_file.reset(); }

private:
    UniqueFile m_file;
};

}  // namespace fw
