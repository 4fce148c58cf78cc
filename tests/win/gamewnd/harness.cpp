// Sockets before the windows header that the harness pulls in.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "gamewnd/harness.h"

#include "app/window_messages.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

namespace gamewnd_test {

// Records only messages from WM_USER up to, but not including, 0xC000, where registered window
// messages begin. This keeps the private messages a game process sends the frame.
TestFrame::TestFrame(int width, int height)
    // A pop-up: no frame of its own, so its client area is the whole window.
    : RecordingWindow([](UINT message, WPARAM, LPARAM) { return message >= WM_USER && message < 0xC000; },
                      WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, width, height}) {}

// Reacts only to WM_GAMEWND_READY, whose wParam carries the game's window handle; an empty action
// is ignored.
void TestFrame::OnReady(std::function<void(HWND game)> action) {
    OnRecorded([action = std::move(action)](const Received& r) {
        if (r.message == WM_GAMEWND_READY && action)
            action(reinterpret_cast<HWND>(r.wParam));
    });
}

// Stores this as the subclass data, so the recorder must stay at one address for as long as the
// subclass is installed; the destructor removes it.
MessageRecorder::MessageRecorder(HWND hwnd, std::vector<UINT> watched) : m_hwnd(hwnd), m_watched(std::move(watched)) {
    ::SetWindowSubclass(m_hwnd, &MessageRecorder::Proc, 0, reinterpret_cast<DWORD_PTR>(this));
}

MessageRecorder::~MessageRecorder() {
    ::RemoveWindowSubclass(m_hwnd, &MessageRecorder::Proc, 0);
}

// Appends watched messages to m_got in arrival order and passes every message on, so the window
// behaves as it would without the recorder.
LRESULT CALLBACK MessageRecorder::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR self) {
    auto* recorder = reinterpret_cast<MessageRecorder*>(self);
    if (std::find(recorder->m_watched.begin(), recorder->m_watched.end(), message) != recorder->m_watched.end())
        recorder->m_got.push_back(message);
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

PageServer::PageServer() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back into m_port.
    address.sin_port = 0;
    int length = sizeof(address);
    // Any failure closes the socket and returns before m_socket is set or the thread starts.
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(s, 16) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(s);
        return;
    }
    m_port = ntohs(address.sin_port);
    m_socket = s;
    // Started last, since Serve reads m_socket.
    m_thread = std::thread([this] { Serve(); });
}

PageServer::~PageServer() {
    m_stop = true;
    // Closing the listening socket makes the blocking accept fail, which is how Serve's loop ends
    // before the join.
    if (Running())
        ::closesocket(static_cast<SOCKET>(m_socket));
    if (m_thread.joinable())
        m_thread.join();
    ::WSACleanup();
}

std::wstring PageServer::Base() const {
    return L"http://127.0.0.1:" + std::to_wstring(m_port);
}

void PageServer::SetPage(const std::string& path, const std::string& html) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_pages[path] = html;
}

std::vector<std::string> PageServer::Targets() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_targets;
}

std::string PageServer::TargetList() const {
    std::string all;
    for (const auto& target : Targets())
        all += target + "\n";
    return all;
}

// Answers one connection fully, then closes it, before accepting the next.
void PageServer::Serve() {
    while (!m_stop) {
        SOCKET client = ::accept(static_cast<SOCKET>(m_socket), nullptr, nullptr);
        if (client == INVALID_SOCKET)
            return;
        Answer(client);
        ::closesocket(client);
    }
}

void PageServer::Answer(UINT_PTR client) {
    const SOCKET s = static_cast<SOCKET>(client);
    DWORD timeout = 5000;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    std::string request;
    char buffer[4096];
    // Reads until the headers end, the connection closes, the 5 s receive timeout passes, or 64
    // KiB have arrived.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const int got = ::recv(s, buffer, sizeof(buffer), 0);
        if (got <= 0)
            break;
        request.append(buffer, static_cast<size_t>(got));
    }
    const size_t lineEnd = request.find("\r\n");
    const std::string line = request.substr(0, lineEnd);
    const size_t first = line.find(' ');
    const size_t last = line.rfind(' ');
    // A request line needs two separate spaces. For "GET /three?from=two&n=1 HTTP/1.1" the target
    // is "/three?from=two&n=1".
    if (first == std::string::npos || last <= first)
        return;
    const std::string target = line.substr(first + 1, last - first - 1);
    std::string body = "<html><body><p>page</p></body></html>";
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Favicon requests are answered but not recorded, so Targets counts only page loads.
        if (target.find("favicon.ico") == std::string::npos)
            m_targets.push_back(target);
        // The query is dropped for the page lookup, so the example above serves the page set for
        // "/three". Unknown paths get the default body, and every reply is 200 OK.
        const std::string path = target.substr(0, target.find('?'));
        const auto page = m_pages.find(path);
        if (page != m_pages.end())
            body = page->second;
    }
    // no-store and Connection: close make each navigation a fresh request that the server sees and
    // records.
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" +
                              body;
    ::send(s, reply.data(), static_cast<int>(reply.size()), 0);
    ::shutdown(s, SD_SEND);
}

// Turns each '%' followed by two hex digits into that byte; every other character passes through,
// including a lone '%'. For example, "a%20b" becomes "a b".
std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

DebugOutputListener::DebugOutputListener(UINT codePage) : m_codePage(codePage) {
    // These are the well-known debug-output shared buffer and its two events, which
    // OutputDebugString writers use.
    m_mapping.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"DBWIN_BUFFER"));
    m_bufferReady.reset(::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY"));
    m_dataReady.reset(::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY"));
    if (!m_mapping || !m_bufferReady || !m_dataReady)
        return;
    m_view = static_cast<const char*>(::MapViewOfFile(m_mapping.get(), FILE_MAP_READ, 0, 0, 4096));
    if (!m_view)
        return;
    m_listening = true;
    m_thread = std::thread([this] { Run(); });
}

DebugOutputListener::~DebugOutputListener() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_view)
        ::UnmapViewOfFile(m_view);
}

// Setting buffer-ready lets a writer fill the buffer; after each line is read it is set again, so
// the next writer can go.
void DebugOutputListener::Run() {
    // The buffer holds the writer's process id, then its text, zero-ended.
    ::SetEvent(m_bufferReady.get());
    while (!m_stop) {
        // The 50 ms wait lets the loop notice m_stop.
        if (::WaitForSingleObject(m_dataReady.get(), 50) != WAIT_OBJECT_0)
            continue;
        DWORD processId = 0;
        std::memcpy(&processId, m_view, sizeof(processId));
        const char* text = m_view + sizeof(DWORD);
        // Bounded by the 4092 bytes after the id, so a text without its zero stays inside the
        // view.
        const int length = static_cast<int>(strnlen(text, 4096 - sizeof(DWORD)));
        std::wstring wide(static_cast<size_t>(length), L'\0');
        // Each byte yields at most one UTF-16 unit, so length units suffice; a failed conversion
        // stores an empty line.
        const int made = ::MultiByteToWideChar(m_codePage, 0, text, length, &wide[0], length);
        wide.resize(static_cast<size_t>(made > 0 ? made : 0));
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_lines.emplace_back(processId, wide);
        }
        ::SetEvent(m_bufferReady.get());
    }
}

// Copies the lines of one process in arrival order, under the same lock the reader thread takes.
std::vector<std::wstring> DebugOutputListener::From(DWORD processId) const {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::wstring> lines;
    for (const auto& line : m_lines)
        if (line.first == processId)
            lines.push_back(line.second);
    return lines;
}

}  // namespace gamewnd_test
