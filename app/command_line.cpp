#include "app/command_line.h"

#include <cstdint>

namespace {

bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// Text from the fourth character on; empty when there is none.
std::wstring FromFourth(const std::wstring& s) {
    return s.size() > 3 ? s.substr(3) : std::wstring();
}

std::wstring FileNameOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

long ParseHandleText(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    constexpr std::int64_t kMax = INT32_MAX;
    constexpr std::int64_t kMin = INT32_MIN;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > kMax + 1)
            value = kMax + 1;  // keeps the sum bounded; saturated below
    }
    if (negative)
        value = -value;
    if (value > kMax)
        value = kMax;
    if (value < kMin)
        value = kMin;
    return static_cast<long>(value);
}

GameSwitches ParseGameSwitches(const std::wstring& commandLine) {
    static const std::wstring kFrame = L"-frameWnd=";
    static const std::wstring kUrl = L"-gameurl=";

    GameSwitches result;
    std::wstring working = commandLine;
    const auto frame = working.find(kFrame);
    if (frame != std::wstring::npos) {
        working = working.substr(frame + kFrame.size());
        const auto space = working.find(L' ');
        if (space != std::wstring::npos) {
            result.frameWnd = ParseHandleText(working.substr(0, space));
            working = working.substr(space);
        }
    }
    const auto url = working.find(kUrl);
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

    if (head == L"-d" && commandLine != L"-d") {
        RoleChoice choice;
        choice.role = ProcessRole::Swap;
        choice.argument = FromFourth(commandLine);
        return choice;
    }
    if (head != L"-d") {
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
        const std::wstring target = FileNameOf(choice.argument);
        if (!target.empty())
            return target;
    }
    return FileNameOf(runningPath);
}
