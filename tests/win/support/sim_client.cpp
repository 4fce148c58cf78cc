// winsock2.h must come before anything that pulls in windows.h.
#include <winsock2.h>

#include "support/sim_client.h"

#include "framework/internet.h"

#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace testing_support {
namespace sim {

namespace {

// One control call; the body of the answer, and false for a status >= 400.
bool Control(const wchar_t* verb, const std::wstring& path, const std::string& body, std::string* answer) {
    // Each call opens its own session, connection and request, with no proxy; the wrappers release
    // all three on every return.
    fw::UniqueInternet session(::InternetOpenW(L"orv-tests", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    fw::UniqueInternet connection(::InternetConnectW(session.get(), L"127.0.0.1",
                                                     static_cast<INTERNET_PORT>(Port()), nullptr, nullptr,
                                                     INTERNET_SERVICE_HTTP, 0, 0));
    fw::UniqueInternet request(::HttpOpenRequestW(connection.get(), verb, path.c_str(), nullptr, nullptr,
                                                  nullptr,
                                                  INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0));
    if (!request)
        return false;
    static const wchar_t kHeaders[] = L"Content-Type: application/json\r\n";
    // A header length of -1 tells WinINet that the headers are null-terminated.
    if (!::HttpSendRequestW(request.get(), kHeaders, static_cast<DWORD>(-1),
                            const_cast<char*>(body.data()), static_cast<DWORD>(body.size())))
        return false;
    DWORD status = 0, size = sizeof(status), index = 0;
    ::HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, &index);
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    // The whole body is read whatever the status, so a refused call still hands its error text to
    // `answer`.
    while (::InternetReadFile(request.get(), buffer, sizeof(buffer), &read) && read > 0)
        text.append(buffer, read);
    if (answer)
        *answer = text;
    return status > 0 && status < 400;
}

}  // namespace

unsigned Port() {
    const char* text = std::getenv("ORV_SIM_PORT");
    // A value that is not a number parses as 0, which makes Available() false, the same as an
    // unset variable.
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 0;
}

bool Available() {
    return Port() != 0;
}

std::wstring Base() {
    return L"http://127.0.0.1:" + std::to_wstring(Port());
}

bool Configure(const std::string& json) {
    return Control(L"POST", L"/__control/config", json, nullptr);
}

bool MergeConfig(const std::string& json) {
    return Control(L"POST", L"/__control/config?merge=1", json, nullptr);
}

std::vector<std::string> Targets() {
    std::string text;
    // A failed call leaves `text` empty, so the result is an empty list.
    Control(L"GET", L"/__control/log?format=text", "", &text);
    std::vector<std::string> targets;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto space = line.find(' ');
        if (space != std::string::npos)
            targets.push_back(line.substr(space + 1));
    }
    return targets;
}

bool ClearTargets() {
    return Control(L"POST", L"/__control/log/clear", "", nullptr);
}

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Each full 3-byte group becomes 4 digits, taken 6 bits at a time from a 24-bit value.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    // One leftover byte gives 2 digits and "=="; two leftover bytes give 3 digits and "=". For
    // example, 4 bytes give 4 + 4 = 8 characters, ending in "==".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

unsigned ClosedPort() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, and getsockname then reads back which one it
    // picked.
    address.sin_port = 0;
    unsigned port = 0;
    // If the socket or the bind fails, the result is 0.
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        int length = sizeof(address);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        port = ::ntohs(address.sin_port);
    }
    // Bound but never listening: a connection is refused.
    ::closesocket(s);
    return port;
}

}  // namespace sim
}  // namespace testing_support
