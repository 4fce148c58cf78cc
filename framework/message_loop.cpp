/*
 * Retrieves and dispatches the thread's messages, sending each one through
 * WinApp::PumpPreTranslate before TranslateMessage and DispatchMessageW.
 */
#include "framework/message_loop.h"

#include "framework/app.h"

namespace fw {

NextMessage GetNextMessage(MSG& msg) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0)
        return NextMessage::Quit;
    // GetMessageW returns -1 on error, 0 for WM_QUIT and nonzero otherwise.
    return got == -1 ? NextMessage::Failed : NextMessage::Message;
}

void HandleMessage(MSG& msg) {
    // A message consumed by pre-translation is neither translated nor dispatched.
    if (WinApp::PumpPreTranslate(&msg))
        return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

bool HandleWaitingMessages(int& quitCode) {
    bool quit = false;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            // Draining goes on after WM_QUIT; when several are waiting, the last one's code is
            // kept.
            continue;
        }
        HandleMessage(msg);
    }
    return quit;
}

}  // namespace fw
