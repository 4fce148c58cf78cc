#include "support/sim_client.h"

#include "support/test_support.h"

#include "framework/handles.h"

#include <windows.h>
#include <wininet.h>

namespace testing_support {
namespace {

std::wstring Env(const wchar_t* name) {
    wchar_t buffer[1024] = {};
    DWORD n = ::GetEnvironmentVariableW(name, buffer, 1024);
    return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

struct InternetTraits {
    static HINTERNET Invalid() { return nullptr; }
    static bool IsValid(HINTERNET h) { return h != nullptr; }
    static void Close(HINTERNET h) { ::InternetCloseHandle(h); }
};
using UniqueInternet = fw::UniqueHandle<HINTERNET, InternetTraits>;

}  // namespace

bool SimAvailable() { return !Env(L"ORV_SIM_PORT").empty(); }

std::wstring SimBase() { return L"http://127.0.0.1:" + Env(L"ORV_SIM_PORT"); }

std::vector<std::string> SimRequestTargets() {
    // The log path is a Linux path; Wine's Z: drive is the Linux root.
    std::wstring path = L"Z:" + Env(L"ORV_SIM_LOG");
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    const std::string log = ReadFileBytes(path);
    std::vector<std::string> targets;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        const size_t space = line.find(' ');
        if (space != std::string::npos) targets.push_back(line.substr(space + 1));
        start = end + 1;
    }
    return targets;
}

bool SimSetConfig(const std::string& json, bool merge) {
    const std::wstring port = Env(L"ORV_SIM_PORT");
    UniqueInternet session(::InternetOpenW(L"orv-tests", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    UniqueInternet connection(session ? ::InternetConnectW(session.get(), L"127.0.0.1",
                                                           static_cast<INTERNET_PORT>(_wtoi(port.c_str())), nullptr,
                                                           nullptr, INTERNET_SERVICE_HTTP, 0, 0)
                                      : nullptr);
    UniqueInternet request(connection ? ::HttpOpenRequestW(connection.get(), L"POST",
                                                           merge ? L"/__control/config?merge=1" : L"/__control/config",
                                                           nullptr, nullptr, nullptr,
                                                           INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0)
                                      : nullptr);
    const wchar_t headers[] = L"Content-Type: application/json\r\n";
    if (!request || !::HttpSendRequestW(request.get(), headers, static_cast<DWORD>(-1L),
                                        const_cast<char*>(json.data()), static_cast<DWORD>(json.size())))
        return false;
    DWORD status = 0, size = sizeof(status);
    return ::HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) &&
           status == 200;
}

}  // namespace testing_support
