// What a player sees of the shipped program's windows, read off the screen
// (the X server's pixels, whatever the window order says): each check names
// what is missing, or returns an empty text when all of it is there.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace on_screen {

using Check = std::function<std::string()>;

// The login page drawn inside the popup, below its title strip: a light
// page, not the login picture's dark panel.
std::string LoginPage(HWND popup);
// A page window of the engine (of any program) grown to its size and drawn:
// over half of it light page.
std::string Page(HWND page);
// The popup's title strip (bitmap 318 outside its key green) and the faces
// of its minimise and close buttons.
std::string PopupChrome(HWND popup);
// The frame's title strip: its left picture, the server name in light ink,
// and the face of every visible strip button.
std::string FrameStrip(HWND frame);
// The cache overlay over the frame: its text in the middle and the strip
// darkened under it.
std::string Overlay(HWND overlay, HWND frame);
// The download's overlay over the popup's page: its progress text in the
// middle and the light page darkened under it.
std::string ProgressOverlay(HWND overlay);
// A question box: its background, its caption ink and its OK and Cancel faces.
std::string Prompt(HWND box);

// All of the checks, the first failure named.
Check Both(Check first, Check second);

// Waits, as a player waits to see it, until the check passes; then the
// picture is on screen. Returns the last failure when it never did.
std::string WaitShown(const Check& check, DWORD milliseconds);

// Waits until the check passes, then saves the whole screen as a PNG file
// (folders made as needed); the check passes again after the capture, so
// the picture shows it. Returns the last failure when it never did.
std::string ShotWhenShown(const Check& check, const std::wstring& path, DWORD milliseconds);

}  // namespace on_screen
