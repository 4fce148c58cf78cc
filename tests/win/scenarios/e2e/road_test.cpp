// The whole program as a player meets it: the unchanged shipped executable in
// a fresh prefix, against the platform simulator on the address built into
// it, driven only from outside (real keys and clicks, window queries, the
// simulator's log, the prefix's files and registry). Each step leaves a
// screenshot under the build folder (or ORV_E2E_SHOTS).
#include "app/settings.h"
#include "frame/frame_layout.h"
#include "res/resource.h"
#include "framework/handles.h"
#include "support/launcher_driver.h"
#include "support/on_screen.h"
#include "support/player_road.h"
#include "support/sim_client.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace testing_support;
using driver::CountTargets;
using driver::LogIn;

namespace {

// The build's program, or the release ORV_ROAD_PROGRAM names (a signed copy).
std::wstring RoadProgram() {
    wchar_t value[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"ORV_ROAD_PROGRAM", value, MAX_PATH) > 0 && value[0])
        return value;
    return ORV_LAUNCHER_EXE;
}

const std::wstring kProgram = RoadProgram();
constexpr DWORD kLong = 30000;

std::wstring FileNameOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Where the screenshots of a road go.
std::wstring ShotsDir(const std::wstring& road) {
    wchar_t value[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"ORV_E2E_SHOTS", value, MAX_PATH) > 0 && value[0])
        return value;
    return std::wstring(ORV_E2E_SHOTS_DIR) + L"\\" + road;
}

std::wstring CacheFolder() {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_INTERNET_CACHE, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::wstring CacheFixture() {
    return CacheFolder() + L"\\e2e";
}

std::string SimLog() {
    std::string text = "simulator saw:";
    for (const std::string& target : sim::Targets())
        text += "\n  " + target;
    return text + "\n(simulator at " + Narrow(sim::Base()) + ")";
}

class Road : public ::testing::Test {
protected:
    void SetUp() override { ORV_REQUIRE_SIM(); }

    // The screen once what the check looks for is on it, as a player waits
    // to see it; a failure when it never shows (the screen is kept anyway).
    void Shot(const std::wstring& road, const std::wstring& name, const on_screen::Check& shown) {
        const std::wstring path = ShotsDir(road) + L"\\" + name + L".png";
        const std::string failure = on_screen::ShotWhenShown(shown, path, 10000);
        EXPECT_EQ(failure, "") << "not on screen for " << Narrow(name);
        if (!failure.empty())
            driver::Screenshot(path);
        std::printf("screenshot: %s\n", Narrow(path).c_str());
    }

    static on_screen::Check LoginShown(HWND login) {
        const HWND popup = driver::WaitForPopup(login, 0);
        return on_screen::Both([=] { return on_screen::PopupChrome(popup); },
                               [=] { return on_screen::LoginPage(popup); });
    }
    static on_screen::Check StripShown(HWND frame) {
        return [=] { return on_screen::FrameStrip(frame); };
    }
    static on_screen::Check PromptShown(HWND box) {
        return [=] { return on_screen::Prompt(box); };
    }

    static HWND WaitForLoginPage(HWND login) { return driver::WaitForLoginPage(login, kLong); }

    // Starts the launcher and waits for its login page on screen.
    static void StartAtTheLoginPage(Process& launcher, HWND& login, HWND& page) {
        launcher = Process::Start(kProgram, L"\"" + kProgram + L"\"");
        ASSERT_TRUE(launcher.Started());
        login = driver::WaitForLoginWindow(launcher.Id(), kLong);
        ASSERT_NE(login, nullptr) << "no login window";
        page = WaitForLoginPage(login);
        ASSERT_NE(page, nullptr) << "the login page never showed";
    }

    // A login typed into the page, then the frame closed through its prompt.
    static void LogInAndClose(const Process& launcher, HWND page, const std::wstring& account) {
        LogIn(page, account);
        const HWND frame = driver::WaitForFrame(launcher.Id(), kLong);
        ASSERT_NE(frame, nullptr) << "no frame after the login";
        EXPECT_TRUE(driver::CloseFrame(launcher.Id(), launcher.Handle(), frame, kLong));
    }
};

// First start: installation, login page, update check, a typed login on
// S1区, the frame and its game, refresh, boss key, fullscreen, cache
// clearing, and the close prompt.
TEST_F(Road, FirstStartFromInstallationToClose) {
    const std::wstring road = L"first-start";
    Process launcher;
    HWND login = nullptr, page = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartAtTheLoginPage(launcher, login, page));
    Shot(road, L"1-login", LoginShown(login));

    // The first start installed the program, then checked the version once,
    // both right after the page showed, with no download.
    const std::wstring data = GetDataFolder();
    EXPECT_TRUE(PumpUntil([] { return CountTargets("/getClientVersion.php") > 0; }, kLong)) << SimLog();
    EXPECT_TRUE(FileExists(data + FileNameOf(kProgram))) << "no program copy";
    EXPECT_TRUE(FileExists(data + L"res\\systemset.ini")) << "no default settings";
    EXPECT_EQ(CountTargets("/getClientVersion.php"), 1u) << SimLog();
    EXPECT_EQ(CountTargets("/download/"), 0u);

    LogIn(page, L"e2eplayer");
    const HWND frame = driver::WaitForFrame(launcher.Id(), kLong);
    ASSERT_NE(frame, nullptr) << "no frame after the login";
    const HWND game = driver::WaitForGameWindow(frame, kLong);
    ASSERT_NE(game, nullptr) << "no game window in the frame";
    const std::string gameTarget = "/play_gamecode/orv?gid=hyorv&account=e2eplayer&svname=S1%E5%8C%BA";
    ASSERT_TRUE(PumpUntil([&] { return CountTargets(gameTarget) == 1; }, kLong)) << "the game page was not loaded once";
    EXPECT_TRUE(::IsZoomed(frame));
    EXPECT_TRUE(SameRect(driver::WindowRect(frame), WorkArea()));
    Shot(road, L"2-frame", StripShown(frame));

    // Refresh asks for the game address again.
    driver::ClickAt(skin_support::CenterOf(::GetDlgItem(frame, 1021)));
    EXPECT_TRUE(PumpUntil([&] { return CountTargets(gameTarget) == 2; }, 10000)) << "refresh did not reload";

    // F10 hides frame and game, F10 brings both back maximised.
    driver::PressKey(VK_F10);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindowVisible(frame); }, 5000)) << "F10 did not hide";
    EXPECT_FALSE(::IsWindowVisible(game));
    driver::PressKey(VK_F10);
    EXPECT_TRUE(PumpUntil([&] { return ::IsWindowVisible(frame) != FALSE; }, 5000)) << "F10 did not show";
    EXPECT_TRUE(PumpUntil([&] { return ::IsZoomed(frame) != FALSE; }, 2000)) << "F10 did not bring it back maximised";

    // F11 on the active frame covers the screen; F11 again gives it back.
    driver::Focus(frame);
    driver::PressKey(VK_F11);
    EXPECT_TRUE(PumpUntil([&] { return SameRect(driver::WindowRect(frame), ScreenRect()); }, 5000))
        << "F11 did not cover the screen";
    // Under Wine the game, which covers the whole frame now, is not drawn
    // inside it: only the place is there to check.
    Shot(road, L"3-fullscreen", [&] {
        return SameRect(driver::WindowRect(frame), ScreenRect()) ? std::string() : std::string("not fullscreen");
    });
    driver::PressKey(VK_F11);
    EXPECT_TRUE(PumpUntil([&] { return SameRect(driver::WindowRect(frame), WorkArea()); }, 5000))
        << "F11 did not leave fullscreen";
    // The buttons come back after the frame has its size; a player waits to see them.
    EXPECT_TRUE(PumpUntil([&] { return ::IsWindowVisible(::GetDlgItem(frame, 1030)) != FALSE; }, 5000));
    PumpFor(300);

    // Clearing the cache covers the frame with the overlay until it is done;
    // a cache with some files in it keeps the worker busy long enough to see.
    ASSERT_TRUE(testing_support::FillFolder(CacheFixture(), 5000, 2048));
    driver::ClickAt(skin_support::CenterOf(::GetDlgItem(frame, 1030)));
    HWND overlay = nullptr;
    EXPECT_TRUE(PumpUntil(
        [&] {
            for (HWND w : driver::VisibleWindows(launcher.Id()))
                if (w != frame && SameRect(driver::WindowRect(w), driver::WindowRect(frame)))
                    overlay = w;
            return overlay != nullptr;
        },
        5000))
        << "no overlay over the frame";
    Shot(road, L"4-overlay", [&] { return on_screen::Overlay(overlay, frame); });
    if (overlay)
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindowVisible(overlay); }, kLong)) << "the overlay stayed";
    EXPECT_EQ(testing_support::CountFilesBelow(CacheFixture()), 0u) << "the cache folder was not emptied";
    PumpFor(300);  // the overlay off the screen too, not only hidden

    // Close: the prompt, then OK ends both processes with exit code 0.
    driver::ClickAt(skin_support::CenterOf(::GetDlgItem(frame, 1001)));
    const HWND prompt = driver::WaitForQuestion(launcher.Id(), L"关闭提示", 10000);
    ASSERT_NE(prompt, nullptr) << "no close prompt";
    Shot(road, L"5-close-prompt", PromptShown(prompt));
    driver::Answer(prompt, IDOK);
    DWORD exitCode = 99;
    ASSERT_TRUE(launcher.Wait(kLong, &exitCode)) << "the launcher did not end";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(PumpUntil([&] { return driver::ProcessesOf(FileNameOf(kProgram)).empty(); }, 10000))
        << "a launcher or game process is left";
}

// The quit prompt during the login is modal to the login window and its
// popup: while it is up, a click on the picture leaves it in front, the
// close buttons open no second one, and each way of declining it leaves the
// login as it was, ready for the player's login.
TEST_F(Road, QuitPromptDuringTheLoginIsModalAndDecliningLeavesTheLogin) {
    const std::wstring road = L"login-quit";
    Process launcher;
    HWND login = nullptr, page = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartAtTheLoginPage(launcher, login, page));
    const HWND popup = driver::WaitForPopup(login, 0);
    ASSERT_EQ(on_screen::WaitShown(LoginShown(login), kLong), "");
    const POINT closeButton = skin_support::CenterOf(::GetDlgItem(popup, IDC_LOGIN_CLOSE));
    const RECT picture = driver::WindowRect(login);
    const POINT onPicture{picture.left + 220, picture.top + 400};  // the title, opaque
    auto prompts = [&] {
        size_t count = 0;
        for (HWND w : driver::VisibleWindows(launcher.Id()))
            count += w != login && w != popup && ::GetDlgItem(w, IDOK) && ::GetDlgItem(w, IDCANCEL);
        return count;
    };

    struct Decline {
        const char* name;
        std::function<void(HWND box)> answer;
    };
    const Decline ways[] = {
        {"Cancel", [](HWND box) { driver::Answer(box, IDCANCEL); }},
        {"Escape", [](HWND) { driver::PressKey(VK_ESCAPE); }},
        {"the box's close button", [](HWND box) { driver::ClickAt(skin_support::CenterOf(::GetDlgItem(box, 1001))); }},
    };
    for (const Decline& way : ways) {
        SCOPED_TRACE(way.name);
        driver::ClickAt(closeButton);
        const HWND box = driver::WaitForQuestion(launcher.Id(), L"关闭提示", 10000);
        ASSERT_NE(box, nullptr) << "no quit prompt";
        if (&way == &ways[0])
            Shot(road, L"1-quit-prompt", PromptShown(box));
        EXPECT_EQ(on_screen::WaitShown(PromptShown(box), 10000), "");
        EXPECT_FALSE(::IsWindowEnabled(login));
        EXPECT_FALSE(::IsWindowEnabled(popup));

        driver::ClickAt(onPicture);
        PumpFor(500);
        EXPECT_EQ(on_screen::Prompt(box), "") << "a click on the picture hid the prompt";
        driver::ClickAt(closeButton);
        ::PostMessageW(login, WM_SYSCOMMAND, SC_CLOSE, 0);  // the taskbar's close
        PumpFor(500);
        EXPECT_EQ(prompts(), 1u) << "a second prompt";

        way.answer(box);
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindowVisible(box); }, 5000)) << "the prompt stayed";
        EXPECT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(login) && ::IsWindowEnabled(popup); }, 2000));
        EXPECT_EQ(on_screen::WaitShown(LoginShown(login), 5000), "");
        EXPECT_EQ(launcher.Wait(0), false) << "the launcher ended";
    }

    LogInAndClose(launcher, page, L"stayer");
}

// The login window minimised with the popup's button and restored from the
// taskbar: the popup goes and comes back with it, on top of it, with its
// page, where a click reaches it.
TEST_F(Road, LoginWindowMinimisedAndRestoredKeepsItsPageOnTop) {
    const std::wstring road = L"login-moves";
    Process launcher;
    HWND login = nullptr, page = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartAtTheLoginPage(launcher, login, page));
    const HWND popup = driver::WaitForPopup(login, 0);
    auto popupAtItsPlace = [&] {
        const RECT l = driver::WindowRect(login), p = driver::WindowRect(popup);
        return p.left == l.left + 372 && p.top == l.top + 86 && p.right - p.left == 690 && p.bottom - p.top == 513;
    };

    driver::ClickAt(skin_support::CenterOf(::GetDlgItem(popup, IDC_LOGIN_MINIMIZE)));
    EXPECT_TRUE(PumpUntil([&] { return ::IsIconic(login) && !::IsWindowVisible(popup); }, 5000))
        << "the minimise button did not minimise both";
    ::PostMessageW(login, WM_SYSCOMMAND, SC_RESTORE, 0);  // the taskbar's restore
    EXPECT_TRUE(PumpUntil([&] { return !::IsIconic(login) && ::IsWindowVisible(popup); }, 5000))
        << "the restore did not bring both back";
    EXPECT_TRUE(popupAtItsPlace());
    Shot(road, L"1-restored", LoginShown(login));

    // The page takes a real click and the keys after it.
    LogInAndClose(launcher, page, L"mover");
}

// Server re-selection: a new login on S2区 in a fresh launcher, whose strip
// names the new server, with exactly one game process.
TEST_F(Road, ServerReselectionLogsInAgainOnTheNewServer) {
    const std::wstring road = L"server";
    Process launcher;
    HWND login = nullptr, page = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartAtTheLoginPage(launcher, login, page));
    LogIn(page, L"first");
    HWND frame = driver::WaitForFrame(launcher.Id(), kLong);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(driver::WaitForGameWindow(frame, kLong), nullptr);
    // The player clicks the button once the strip is on screen.
    ASSERT_EQ(on_screen::WaitShown(StripShown(frame), kLong), "");

    driver::ClickAt(skin_support::CenterOf(::GetDlgItem(frame, 1007)));
    const HWND prompt = driver::WaitForQuestion(launcher.Id(), L"选服", 10000);
    ASSERT_NE(prompt, nullptr) << "no server prompt";
    Shot(road, L"1-server-prompt", PromptShown(prompt));
    driver::Answer(prompt, IDOK);
    ASSERT_TRUE(launcher.Wait(kLong)) << "the old launcher did not end";

    // The fresh launcher: another process of the same program, at its login.
    DWORD fresh = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (DWORD pid : driver::ProcessesOf(FileNameOf(kProgram)))
                if (driver::WaitForLoginWindow(pid, 0))
                    fresh = pid;
            return fresh != 0;
        },
        kLong))
        << "no fresh login";
    login = driver::WaitForLoginWindow(fresh, kLong);
    page = WaitForLoginPage(login);
    ASSERT_NE(page, nullptr);
    LogIn(page, L"second", true);
    frame = driver::WaitForFrame(fresh, kLong);
    if (!frame)
        driver::Screenshot(ShotsDir(road) + L"\\x-no-frame.png");
    ASSERT_NE(frame, nullptr) << SimLog();
    ASSERT_NE(driver::WaitForGameWindow(frame, kLong), nullptr);
    EXPECT_TRUE(PumpUntil(
        [] { return CountTargets("/play_gamecode/orv?gid=hyorv&account=second&svname=S2%E5%8C%BA") == 1; }, kLong))
        << "the new login did not choose S2区";
    Shot(road, L"2-new-server", StripShown(frame));
    EXPECT_EQ(driver::ProcessesOf(FileNameOf(kProgram)).size(), 2u) << "one launcher and one game process";

    driver::ClickAt(skin_support::CenterOf(::GetDlgItem(frame, 1001)));
    const HWND close = driver::WaitForQuestion(fresh, L"关闭提示", 10000);
    ASSERT_NE(close, nullptr);
    driver::Answer(close, IDOK);
    EXPECT_TRUE(PumpUntil([&] { return driver::ProcessesOf(FileNameOf(kProgram)).empty(); }, kLong));
}

// Uninstall as a player does it, from the start menu's uninstall shortcut,
// after a first start installed the program; a new start installs it again.
TEST_F(Road, UninstallFromTheStartMenuRemovesTheInstallationAndAStartInstallsAgain) {
    const std::wstring road = L"uninstall";
    ::CoInitialize(nullptr);
    const std::wstring data = GetDataFolder();
    const std::wstring copy = data + FileNameOf(kProgram);
    wchar_t programs[MAX_PATH] = {}, desktop[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, programs);
    ::SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop);
    const std::wstring group = std::wstring(programs) + L"\\zaro\\Orvalia";
    const std::wstring uninstallLink = group + L"\\\u5378\u8f7d-zaroOrvalia.lnk";
    const std::vector<std::wstring> installed = {
        copy, data + L"res\\systemset.ini", group + L"\\Orvalia.lnk", uninstallLink,
        std::wstring(desktop) + L"\\zaro\u300aOrvalia\u300b.lnk"};
    const wchar_t entry[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zaroOrvalia";
    auto entryPresent = [&] { return RegString(HKEY_LOCAL_MACHINE, entry, L"Path", KEY_WOW64_64KEY) != L"<no key>"; };
    auto startAndQuit = [&](const char* when) {
        SCOPED_TRACE(when);
        Process launcher = Process::Start(kProgram, L"\"" + kProgram + L"\"");
        ASSERT_TRUE(launcher.Started());
        const HWND login = driver::WaitForLoginWindow(launcher.Id(), kLong);
        ASSERT_NE(login, nullptr);
        for (const auto& file : installed)
            EXPECT_TRUE(PumpUntil([&] { return FileExists(file); }, 10000)) << Narrow(file);
        EXPECT_TRUE(entryPresent());
        EXPECT_TRUE(driver::QuitThroughPrompt(launcher.Id(), login));
    };
    ASSERT_NO_FATAL_FAILURE(startAndQuit("first start"));

    // The shortcut's own target and arguments, started as the shell starts them.
    const LinkInfo link = ReadLink(uninstallLink);
    ASSERT_TRUE(link.read);
    Process first = Process::Start(link.target, L"\"" + link.target + L"\" " + link.arguments);
    ASSERT_TRUE(first.Started());
    const HWND question = driver::WaitForQuestion(first.Id(), L"\u5378\u8f7d", kLong);
    ASSERT_NE(question, nullptr) << "no uninstall question";
    Shot(road, L"1-question", PromptShown(question));
    driver::ClickAt(skin_support::CenterOf(::GetDlgItem(question, IDOK)));
    ASSERT_TRUE(first.Wait(kLong)) << "the first stage did not end";
    // The second stage runs from the temporary copy and ends by itself.
    EXPECT_TRUE(PumpUntil([] { return driver::ProcessesOf(L"q5vrtmpu.exe").empty(); }, kLong));
    for (const auto& gone : installed)
        EXPECT_FALSE(FileExists(gone)) << Narrow(gone);
    EXPECT_FALSE(FolderExists(data + L"res"));
    EXPECT_FALSE(FolderExists(group));
    EXPECT_FALSE(entryPresent());

    ASSERT_NO_FATAL_FAILURE(startAndQuit("start after the uninstall"));
    ::CoUninitialize();
}

// The game page's process ends under the player (ended from the task
// manager, then a fault in it): the game comes back in the frame, started
// the same way, without a new login; quitting while it comes back leaves no
// game process behind.
TEST_F(Road, GameWhoseProcessEndsComesBackWithoutANewLogin) {
    const std::wstring road = L"game-return";
    const std::wstring reloading = L"\u6e38\u620f\u91cd\u65b0\u52a0\u8f7d\u4e2d\u2026\u2026";
    ASSERT_TRUE(MakeFolders(ShotsDir(road)));
    Process launcher = Process::Start(kProgram, L"\"" + kProgram + L"\"");
    ASSERT_TRUE(launcher.Started());
    const driver::PlayedRoad played = driver::LogInAndPlay(launcher.Id(), L"returner", kLong);
    ASSERT_EQ(played.failure, "");
    const std::string gameTarget = driver::GameTarget("returner");
    size_t loads = 1;
    ASSERT_TRUE(PumpUntil([&] { return CountTargets(gameTarget) == loads; }, kLong)) << SimLog();
    auto openGame = [](HWND window) { return driver::OpenToControl(testing_support::ProcessIdOf(window)); };
    HWND game = played.game;
    fw::UniqueKernelHandle process = openGame(game);
    ASSERT_TRUE(process);
    const std::wstring commandLine = driver::CommandLineOf(process.get());
    ASSERT_FALSE(commandLine.empty());

    const struct {
        const wchar_t* name;
        bool (*end)(HANDLE);
    } ways[] = {
        {L"1-ended", [](HANDLE p) { return ::TerminateProcess(p, 1) != FALSE; }},
        {L"2-fault", &driver::CrashFromOutside},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(Narrow(way.name));
        ASSERT_TRUE(way.end(process.get()));
        // The cover with its text while the next game process starts. (Wine
        // takes longer to put a layered window on the screen than the game
        // takes to come back, so its pixels are not looked for here.)
        HWND overlay = nullptr, next = nullptr;
        ASSERT_TRUE(PumpUntil(
            [&] {
                if (!overlay)
                    overlay = driver::FindWindowOf(launcher.Id(), L"#32770", reloading);
                next = driver::WaitForGameWindow(played.frame, 0);
                return next && next != game;
            },
            kLong))
            << "the game did not come back";
        EXPECT_NE(overlay, nullptr) << "no cover while the game came back";
        EXPECT_EQ(::WaitForSingleObject(process.get(), 10000), static_cast<DWORD>(WAIT_OBJECT_0)) << "the old game lives";
        game = next;
        process = openGame(game);
        ASSERT_TRUE(process);
        EXPECT_EQ(driver::CommandLineOf(process.get()), commandLine);
        EXPECT_EQ(::GetParent(game), played.frame);
        RECT area{};
        ::GetClientRect(played.frame, &area);
        area.top += frame_layout::kStripHeight;
        EXPECT_TRUE(PumpUntil(
            [&] {
                RECT placed = driver::WindowRect(game);
                ::MapWindowPoints(nullptr, played.frame, reinterpret_cast<POINT*>(&placed), 2);
                return SameRect(placed, area);
            },
            5000))
            << "the game is not in its place below the strip";
        ++loads;
        EXPECT_TRUE(PumpUntil([&] { return CountTargets(gameTarget) == loads; }, kLong)) << SimLog();
        if (overlay)
            EXPECT_TRUE(PumpUntil([&] { return !::IsWindowVisible(overlay); }, 10000)) << "the cover stayed";
        Shot(road, std::wstring(way.name) + L"-back", StripShown(played.frame));
    }
    EXPECT_EQ(driver::ProcessesOf(FileNameOf(kProgram)).size(), 2u) << "one launcher and one game";

    // Quit while the game is on its way back.
    ASSERT_TRUE(::TerminateProcess(process.get(), 1));
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(game); }, 10000));
    EXPECT_TRUE(driver::QuitThroughShownPrompt(launcher.Id(), played.frame));
    EXPECT_TRUE(PumpUntil([&] { return driver::ProcessesOf(FileNameOf(kProgram)).empty(); }, 10000))
        << "a game process outlived the launcher";
}

}  // namespace
