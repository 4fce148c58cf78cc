// The player's road through the shipped program, for tests that drive it
// from outside: the login page shown, a typed login, the frame with its
// game, and the quit through the close prompt.
#pragma once

#include <windows.h>

#include <string>

namespace driver {

// The login page shown in the popup of the login window; null when it never
// showed within the time.
HWND WaitForLoginPage(HWND login, DWORD milliseconds);
// Account, Tab, password, Enter, typed into the page.
void LogIn(HWND page, const std::wstring& account);

struct PlayedRoad {
    HWND login = nullptr;
    HWND frame = nullptr;
    HWND game = nullptr;
    std::string failure;  // what did not show, empty when all did
};
// From the login window of a started launcher to its frame with the game.
PlayedRoad LogInAndPlay(DWORD processId, const std::wstring& account, DWORD milliseconds);
// The frame's close button and OK on the close prompt; true when the
// launcher then ended with exit code 0.
bool CloseFrame(DWORD processId, HANDLE process, HWND frame, DWORD milliseconds);

}  // namespace driver
