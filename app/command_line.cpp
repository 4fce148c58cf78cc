/*
 * Decides a process's role from its command line and writes the command lines each role is started
 * with. SelectRole looks only at the first and last two characters, and the first match wins.
 * Otherwise it hands over to RoleAfterSwap, which reads the frame handle and URL with
 * ParseGameSwitches. InstalledFileName runs the same selection again to pick a file name.
 */
#include "app/command_line.h"

#include "framework/text.h"

#include <cstdint>

namespace {

// Text from the fourth character on; empty when there is none.
std::wstring FromFourth(const std::wstring& s) {
    // Skips the two-letter switch and its space, so "-d C:\a.exe" gives "C:\a.exe"; a text of
    // three characters or fewer gives empty.
    return s.size() > 3 ? s.substr(3) : std::wstring();
}

}  // namespace

GameSwitches ParseGameSwitches(const std::wstring& commandLine) {
    static const std::wstring kFrame = L"-frameWnd=";
    static const std::wstring kUrl = L"-gameurl=";

    GameSwitches result;
    std::wstring working = commandLine;
    const auto frame = working.find(kFrame);
    if (frame != std::wstring::npos) {
        // The URL search that follows only sees the text after the frame value, so a -gameurl=
        // placed before -frameWnd= is not found.
        working = working.substr(frame + kFrame.size());
        const auto space = working.find(L' ');
        // If there is no space after the value, frameWnd stays 0.
        if (space != std::wstring::npos) {
            result.frameWnd = fw::LeadingNumber(working.substr(0, space));
            working = working.substr(space);
        }
    }
    const auto url = working.find(kUrl);
    // Everything after the switch is taken, spaces included, so the URL must come last.
    if (url != std::wstring::npos)
        result.gameUrl = working.substr(url + kUrl.size());
    return result;
}

RoleChoice RoleAfterSwap(const std::wstring& commandLine) {
    RoleChoice choice;
    choice.game = ParseGameSwitches(commandLine);
    choice.role = choice.game.frameWnd != 0 ? ProcessRole::GameProcess : ProcessRole::Launcher;
    return choice;
}

RoleChoice SelectRole(const std::wstring& commandLine) {
    // Shorter than two characters: the text itself is both head and tail.
    const std::wstring head = commandLine.size() < 2 ? commandLine : commandLine.substr(0, 2);
    const std::wstring tail =
        commandLine.size() < 2 ? commandLine : commandLine.substr(commandLine.size() - 2);

    // For example, "-d C:\a.exe" is a swap with argument "C:\a.exe". The bare "-d" skips both
    // branches and falls through to RoleAfterSwap.
    if (head == L"-d" && commandLine != L"-d") {
        RoleChoice choice;
        choice.role = ProcessRole::Swap;
        choice.argument = FromFourth(commandLine);
        return choice;
    }
    if (head != L"-d") {
        // A trailing "-u" wins over a leading one: "-u" alone is the first stage, and "-u
        // C:\t.exe" is the second.
        if (tail == L"-u") {
            RoleChoice choice;
            choice.role = ProcessRole::UninstallFirst;
            return choice;
        }
        if (head == L"-u") {
            RoleChoice choice;
            choice.role = ProcessRole::UninstallSecond;
            choice.argument = FromFourth(commandLine);
            return choice;
        }
    }
    return RoleAfterSwap(commandLine);
}

std::wstring InstalledFileName(const std::wstring& commandLine, const std::wstring& runningPath) {
    const RoleChoice choice = SelectRole(commandLine);
    if (choice.role == ProcessRole::Swap) {
        const std::wstring target = fw::FileNameOf(choice.argument);
        if (!target.empty())
            return target;
    }
    return fw::FileNameOf(runningPath);
}

std::wstring GameProcessCommandLine(const std::wstring& program, long frameWnd, const std::wstring& gameUrl) {
    // Handles are 32-bit values on the command line, sign and all.
    const auto handle = static_cast<std::int32_t>(frameWnd);
    return L"\"" + program + L"\" -frameWnd=" + std::to_wstring(handle) + L" -gameurl=" + gameUrl;
}

std::wstring SwapCommandLine(const std::wstring& target) {
    return L"-d " + target;
}

std::wstring SecondStageCommandLine(const std::wstring& firstStagePath) {
    return L"-u " + firstStagePath;
}

std::wstring UninstallCommand(const std::wstring& programCopy) {
    // Quoted: a profile path with a space would otherwise start another program.
    return L"\"" + programCopy + L"\" " + kUninstallSwitch;
}
