// The steps of a player's road through the shipped program that several
// end-to-end tests take: the login page drawn, a typed login on a chosen
// server, the frame with its game, the quit through the close prompt, the
// game address the simulator then serves, and the processes behind the
// windows.
#pragma once

#include <windows.h>

#include <string>

namespace driver {

// The login page shown in the popup of this login window: its browser grew
// out of its zero size and the page is on screen. Null when it did not show
// in time.
HWND WaitForLoginPage(HWND login, DWORD milliseconds);

// Account, Tab, password, Enter, typed into the page; the server list keeps
// its first entry (S1区) unless `nextServer` picks the next one (S2区).
void LogIn(HWND page, const std::wstring& account, bool nextServer = false);
// The same up to the Enter that submits.
void FillLogin(HWND page, const std::wstring& account, bool nextServer = false);

// The game address the login page submits for the account on S1区 or S2区,
// as the simulator logs it.
std::string GameTarget(const std::string& account, bool secondServer = false);

// How many requests the simulator logged whose target starts with the text.
size_t CountTargets(const std::string& prefix);


struct PlayedRoad {
    HWND login = nullptr;
    HWND frame = nullptr;
    HWND game = nullptr;
    std::string failure;  // what did not show, empty when all did
};
// The question box of the process with this caption, once a player sees
// it; null when it did not show in time.
HWND WaitForShownQuestion(DWORD processId, const std::wstring& caption, DWORD milliseconds);
// Asks the window to close as the taskbar's close does and clicks OK on the
// quit prompt once it is on screen; true when the process then ended with
// exit code 0.
bool QuitThroughShownPrompt(DWORD processId, HWND window, DWORD milliseconds = 20000);

// From the login window of a started launcher to its frame with the game,
// its strip on screen; on S2区 when `nextServer` is set.
PlayedRoad LogInAndPlay(DWORD processId, const std::wstring& account, DWORD milliseconds, bool nextServer = false);
// The frame's close button and OK on the close prompt, each clicked once it
// is on screen; true when the launcher then ended with exit code 0.
bool CloseFrame(DWORD processId, HANDLE process, HWND frame, DWORD milliseconds);

}  // namespace driver
