// orv_engine_host.exe URL [--exit-after=MS] [--size=WxH]
// Embeds the registered WebBrowser in a window, navigates to URL, prints
// every browser event on stdout and keeps the page on screen (for a person,
// or for screenshots) until the window is closed or the time is up.
#include "support/engine_host.h"

#include "support/test_support.h"

#include <exdispid.h>

#include <cstdio>
#include <string>

namespace {

const char* EventName(DISPID id) {
    switch (id) {
    case DISPID_BEFORENAVIGATE2: return "BeforeNavigate2";
    case DISPID_NAVIGATECOMPLETE2: return "NavigateComplete2";
    case DISPID_DOCUMENTCOMPLETE: return "DocumentComplete";
    case DISPID_NAVIGATEERROR: return "NavigateError";
    case DISPID_DOWNLOADBEGIN: return "DownloadBegin";
    case DISPID_DOWNLOADCOMPLETE: return "DownloadComplete";
    case DISPID_TITLECHANGE: return "TitleChange";
    default: return nullptr;
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: orv_engine_host URL [--exit-after=MS] [--size=WxH]\n");
        return 2;
    }
    DWORD exitAfter = INFINITE;
    int width = 1024, height = 768;
    for (int i = 2; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg.rfind(L"--exit-after=", 0) == 0) exitAfter = static_cast<DWORD>(_wtoi(arg.c_str() + 13));
        if (arg.rfind(L"--size=", 0) == 0) swscanf(arg.c_str() + 7, L"%dx%d", &width, &height);
    }
    testing_support::EngineHost host(width, height);
    if (!host.Created() || !host.Navigate(argv[1])) {
        std::fprintf(stderr, "no browser could be embedded\n");
        return 1;
    }
    size_t printed = 0;
    const DWORD start = ::GetTickCount();
    testing_support::PumpUntil(
        [&] {
            for (; printed < host.events.size(); ++printed) {
                const auto& e = host.events[printed];
                if (const char* name = EventName(e.id)) {
                    std::printf("%s %s", name, testing_support::Narrow(e.url).c_str());
                    if (e.id == DISPID_NAVIGATEERROR) std::printf(" %ld", static_cast<long>(e.status));
                    std::printf("\n");
                    std::fflush(stdout);
                }
            }
            return !::IsWindow(host.Window()) || (exitAfter != INFINITE && ::GetTickCount() - start > exitAfter);
        },
        INFINITE);
    return 0;
}
