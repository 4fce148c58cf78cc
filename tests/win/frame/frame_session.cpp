#include "frame/frame_session.h"

#include "app/settings.h"
#include "framework/handles.h"
#include "support/launcher_driver.h"
#include "support/sim_client.h"
#include "support/skin_support.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>

namespace frame_test {

using testing_support::Process;

std::wstring SimGameUrl() {
    return testing_support::sim::Base() + L"/play_gamecode/orv?gid=hyorv&account=x&svname=S1%E5%8C%BA";
}

std::string SimGameTarget() {
    return "/play_gamecode/orv?gid=hyorv&account=x&svname=S1%E5%8C%BA";
}

void WriteHotkeySettings(const wchar_t* bossKey, const wchar_t* fullScreen) {
    const std::wstring path = SettingsFilePath();
    testing_support::MakeFolders(GetDataFolder() + L"res");
    ::DeleteFileW(path.c_str());
    WriteSetting(L"Setting", L"other", L"1");
    if (bossKey)
        WriteSetting(L"Setting", L"screentoggle", bossKey);
    if (fullScreen)
        WriteSetting(L"Setting", L"fullscreen", fullScreen);
}

RECT WindowRect(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r;
}

RECT RectInClientOf(HWND hwnd, HWND parent) {
    RECT r = WindowRect(hwnd);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}


std::string Describe(const RECT& r) {
    char text[96];
    std::snprintf(text, sizeof(text), "(%ld, %ld, %ld, %ld)", r.left, r.top, r.right, r.bottom);
    return text;
}

FrameSession::~FrameSession() {
    m_host.Kill();
    if (m_gameProcess) {
        ::TerminateProcess(m_gameProcess.get(), 1);
        ::WaitForSingleObject(m_gameProcess.get(), 3000);
    }
}

namespace {

// Xvfb runs no window manager, but Wine treats an activated top-level window
// as managed and leaves the size of a maximised one to that manager: the X
// window keeps its old 1000 x 700 and Wine copies that size back onto the
// maximised frame. Unmanaged, the frame gets the sizes it sets, as on Windows
// or under a window manager. Read by the host's display driver at its start.
// With a window manager (ORV_WINDOW_MANAGER) the frame stays managed, as the
// shipped program's is on a player's desktop.
void LetTheHostSizeItsOwnWindows() {
    if (::GetEnvironmentVariableW(L"ORV_WINDOW_MANAGER", nullptr, 0) != 0)
        return;
    static const wchar_t kNo[] = L"N";
    ::RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\orv_frame_host.exe\\X11 Driver",
                      L"Managed", REG_SZ, kNo, sizeof(kNo));
}

std::wstring FileName(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<DWORD> FrameSession::ProcessesStartedSince() const {
    std::vector<DWORD> except = m_launchersBefore;
    except.push_back(m_gamePid);
    return ProcessesNamed(FileName(ORV_LAUNCHER_EXE), except);
}

bool FrameSession::FollowNextGame(DWORD milliseconds) {
    const HWND last = m_game;
    HWND next = nullptr;
    if (!WaitFor(
            [&] {
                next = driver::WaitForGameWindow(m_frame, 0);
                return next && next != last;
            },
            milliseconds))
        return false;
    m_game = next;
    ::GetWindowThreadProcessId(m_game, &m_gamePid);
    m_gameProcess = driver::OpenToControl(m_gamePid);
    return static_cast<bool>(m_gameProcess);
}

bool FrameSession::Start(const FrameOptions& options) {
    LetTheHostSizeItsOwnWindows();
    m_launchersBefore = ProcessesNamed(FileName(ORV_LAUNCHER_EXE), {});
    std::wstring line = L"\"" ORV_FRAME_HOST_EXE L"\"";
    if (!options.workArea.empty())
        line += L" --workarea=" + options.workArea;
    line += L" \"" + (options.gameProgram.empty() ? std::wstring(ORV_LAUNCHER_EXE) : options.gameProgram) + L"\" ";
    line += options.gameUrl.empty() ? SimGameUrl() : options.gameUrl;
    m_host = Process::Start(ORV_FRAME_HOST_EXE, line);
    if (!m_host.Started()) {
        m_error = "the frame host did not start";
        return false;
    }
    m_frame = testing_support::WaitForTopLevelWindow(m_host.Id(), 15000);
    if (!m_frame) {
        m_error = "the frame host showed no window";
        return false;
    }
    if (!options.waitForGame)
        return true;
    m_game = driver::WaitForGameWindow(m_frame, 20000);
    if (!m_game) {
        m_error = "no game window became the frame's child";
        return false;
    }
    ::GetWindowThreadProcessId(m_game, &m_gamePid);
    m_gameProcess = driver::OpenToControl(m_gamePid);
    // The announcement follows the reparenting at once; let it arrive.
    testing_support::PumpFor(300);
    return true;
}

POINT FrameSession::StripPoint(int x) const {
    POINT p{x, 15};
    ::ClientToScreen(m_frame, &p);
    return p;
}

void FrameSession::ClickButton(UINT id) const {
    const POINT centre = skin_support::CenterOf(Button(id));
    skin_support::ClickAt(centre.x, centre.y);
    testing_support::PumpFor(200);
}

void FrameSession::DoubleClickStrip() const {
    // With a player's pause between the clicks: in the restored state the
    // first press starts the system's move loop, which would swallow a
    // second click queued right behind it.
    const POINT p = StripPoint();
    skin_support::ClickAt(p.x, p.y);
    testing_support::PumpFor(60);
    skin_support::ClickAt(p.x, p.y);
    testing_support::PumpFor(300);
}

void FrameSession::Activate() const {
    const POINT p = StripPoint();
    skin_support::ClickAt(p.x, p.y);
    WaitFor([&] { return ::GetForegroundWindow() == m_frame; }, 2000);
}

HWND FrameSession::WaitForPrompt(DWORD milliseconds) const {
    return driver::WaitForWindow(m_host.Id(), [&](HWND window) { return window != m_frame; }, milliseconds);
}

void FrameSession::Answer(HWND prompt, UINT buttonId) const {
    const POINT centre = skin_support::CenterOf(::GetDlgItem(prompt, static_cast<int>(buttonId)));
    skin_support::ClickAt(centre.x, centre.y);
    testing_support::PumpFor(300);
}

bool FrameSession::TrayIconPresent() const {
    // A modification that changes nothing succeeds only for a known icon.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = m_frame;
    data.uID = 0;
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void PressChord(const std::vector<WORD>& keys) {
    // Through Wine's own input, not the X server's: a hidden frame's hotkey
    // must still work, and an X key with the focus on the root reaches no
    // Wine window.
    std::vector<INPUT> inputs;
    auto add = [&](WORD key, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (WORD key : keys)
        add(key, false);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        add(*it, true);
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    testing_support::PumpFor(300);
}

std::vector<DWORD> ProcessesNamed(const std::wstring& exeName, const std::vector<DWORD>& except) {
    std::vector<DWORD> found = driver::ProcessesOf(exeName);
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](DWORD pid) { return std::find(except.begin(), except.end(), pid) != except.end(); }),
                found.end());
    return found;
}

}  // namespace frame_test

namespace frame_test {

bool Xdo(const std::wstring& commands) {
    // The driver waits until xdotool is done; the frame then takes a moment.
    const bool done = driver::Xdo(commands);
    testing_support::PumpFor(300);
    return done;
}

bool XdoKey(const std::wstring& keys) {
    return Xdo(L"key " + keys);
}

bool XdoDrag(POINT from, int dx, int dy) {
    // In steps with a player's pace, so the press is taken before the moves.
    std::wstring commands = L"mousemove " + std::to_wstring(from.x) + L" " + std::to_wstring(from.y) +
                            L" mousedown 1 sleep 0.1";
    for (int step = 1; step <= 5; ++step)
        commands += L" mousemove " + std::to_wstring(from.x + dx * step / 5) + L" " +
                    std::to_wstring(from.y + dy * step / 5) + L" sleep 0.06";
    return Xdo(commands + L" mouseup 1");
}

}  // namespace frame_test
