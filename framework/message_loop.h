// The thread's messages taken and handed on in one place: the application's
// loop, a modal dialog's loop and a wait that keeps the windows alive all
// give each message to the pre-translation chain before it is dispatched.
#pragma once

#include <windows.h>

namespace fw {

enum class NextMessage { Message, Quit, Failed };

// Waits for this thread's next message; Quit carries the code in msg.wParam.
NextMessage GetNextMessage(MSG& msg);

// The pre-translation chain first (the application's, else the target window
// and its parents), then translation and dispatch.
void HandleMessage(MSG& msg);

// Handles every message already waiting, without blocking. A quit request
// among them is kept for the loop that owns it: true, with its code.
bool HandleWaitingMessages(int& quitCode);

}  // namespace fw
