// Which role a process plays, decided from its command line alone, and the
// command lines the program writes for its own roles, beside their reader.
// No Windows headers, so the rules are tested natively.
#pragma once

#include <string>

enum class ProcessRole {
    Launcher,
    GameProcess,
    Swap,             // "-d <path>": copy this executable over <path>
    UninstallFirst,   // command line ends in "-u"
    UninstallSecond,  // "-u <path>": the temporary copy removes everything
};

struct GameSwitches {
    long frameWnd = 0;     // 0: no usable frame window handle
    std::wstring gameUrl;  // verbatim, up to the end of the command line
};

struct RoleChoice {
    ProcessRole role = ProcessRole::Launcher;
    std::wstring argument;  // the path after "-d " or "-u "
    GameSwitches game;      // for the game process
};

// The role selection of start-up, first match wins. A swap that returns
// continues with RoleAfterSwap on the same command line.
RoleChoice SelectRole(const std::wstring& commandLine);

// What a process becomes when no role switch applies, or when a swap returned:
// the game process when the switches name a frame window, else the launcher.
RoleChoice RoleAfterSwap(const std::wstring& commandLine);

// The file name the program copy is installed under: the running file's,
// except for a download that carries on as launcher after its swap failed,
// which stands in for the program it was to replace ("-d <path>").
std::wstring InstalledFileName(const std::wstring& commandLine, const std::wstring& runningPath);

// "-frameWnd=<handle> ... -gameurl=<url>" as the frame writes them.
GameSwitches ParseGameSwitches(const std::wstring& commandLine);

// The command lines the program writes for its roles; SelectRole reads each
// back as that role with that argument.
// The game process's: "\"<program>\" -frameWnd=<handle> -gameurl=<url>", the
// handle as a signed 32-bit number, the URL unquoted and whole, however long.
std::wstring GameProcessCommandLine(const std::wstring& program, long frameWnd, const std::wstring& gameUrl);
// The swap's: "-d " and the installed program it replaces.
std::wstring SwapCommandLine(const std::wstring& target);
// The uninstall's second stage: "-u " and the first stage's executable.
std::wstring SecondStageCommandLine(const std::wstring& firstStagePath);
// What the uninstall link passes to the program copy.
constexpr wchar_t kUninstallSwitch[] = L"-u";
// The uninstall entry's command: the quoted program path, then " -u".
std::wstring UninstallCommand(const std::wstring& programCopy);
