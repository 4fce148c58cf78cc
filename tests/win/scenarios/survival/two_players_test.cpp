// A player with two accounts runs two launchers side by side: the first from
// the installed program copy, the second from a newer build started from
// elsewhere, whose first-run chores try to replace that copy while the first
// runs from it. Both log in on different servers and play; each frame's
// buttons act on its own game; the boss key belongs to the first; quitting
// one leaves the other playing.
#include "app/settings.h"
#include "framework/handles.h"
#include "support/launcher_driver.h"
#include "support/on_screen.h"
#include "support/player_road.h"
#include "support/sim_client.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

using namespace testing_support;

namespace {

const std::wstring kProgram = ORV_LAUNCHER_EXE;
const std::wstring kNextBuild = ORV_LAUNCHER_NEXT_EXE;
const wchar_t kProgramName[] = L"OrvaliaLauncher.exe";
constexpr DWORD kLong = 30000;
constexpr int kRefreshButton = 1021;
constexpr int kMinimizeButton = 1003;

bool Running(DWORD processId) {
    fw::UniqueKernelHandle process(::OpenProcess(SYNCHRONIZE, FALSE, processId));
    return process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

bool Ends(DWORD processId, DWORD milliseconds) {
    fw::UniqueKernelHandle process(::OpenProcess(SYNCHRONIZE, FALSE, processId));
    return !process || ::WaitForSingleObject(process.get(), milliseconds) == WAIT_OBJECT_0;
}

// Where a frame is and in which state, for a failure's message.
std::string FrameState(HWND frame) {
    RECT r{};
    ::GetWindowRect(frame, &r);
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")" + (::IsIconic(frame) ? " minimised" : "") +
           (::IsZoomed(frame) ? " maximised" : "") + (::IsWindowVisible(frame) ? "" : " hidden");
}

// One launcher of the two, logged in, with its frame and game.
struct Player {
    std::string account;
    bool secondServer = false;
    Process launcher;
    HWND frame = nullptr;
    HWND game = nullptr;
    DWORD gameId = 0;

    size_t GameLoads() const { return driver::CountTargets(driver::GameTarget(account, secondServer)); }
};

class TwoPlayers : public ::testing::Test {
protected:
    void SetUp() override { ORV_REQUIRE_SIM(); }
    void TearDown() override {
        for (DWORD id : driver::ProcessesOf(kProgramName)) {
            fw::UniqueKernelHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
            if (process) {
                ::TerminateProcess(process.get(), 255);
                ::WaitForSingleObject(process.get(), 5000);
            }
        }
    }

    static void StartAndLogIn(Player& player, const std::wstring& program) {
        player.launcher = Process::Start(program, L"\"" + program + L"\"");
        ASSERT_TRUE(player.launcher.Started());
        const driver::PlayedRoad road =
            driver::LogInAndPlay(player.launcher.Id(), std::wstring(player.account.begin(), player.account.end()),
                                 kLong, player.secondServer);
        ASSERT_EQ(road.failure, "");
        player.frame = road.frame;
        player.game = road.game;
        player.gameId = testing_support::ProcessIdOf(player.game);
        ASSERT_TRUE(PumpUntil([&] { return player.GameLoads() == 1; }, kLong)) << "the game was not loaded once";
    }

    // A real click on a button of the frame, once its strip is on screen; it
    // must land on that very button, not on the other launcher's frame over
    // it (both strips look alike on screen: the games' loads tell them apart).
    static void ClickButton(const Player& player, int id) {
        const HWND button = ::GetDlgItem(player.frame, id);
        ASSERT_EQ(on_screen::WaitShown(StripShown(player), 10000), "") << player.account;
        // A frame restored from the taskbar is fitted again a moment later:
        // the button's place is read again until it is there.
        POINT center{};
        ASSERT_TRUE(PumpUntil(
            [&] {
                center = skin_support::CenterOf(button);
                return ::WindowFromPoint(center) == button;
            },
            10000))
            << "button " << id << " of " << player.account << " at " << center.x << "," << center.y
            << " is covered by " << ::WindowFromPoint(center) << "; frame " << FrameState(player.frame);
        driver::ClickAt(center);
    }

    static on_screen::Check StripShown(const Player& player) {
        const HWND frame = player.frame;
        return [=] { return on_screen::FrameStrip(frame); };
    }

    // The screen once what the check looks for is on it.
    static void Shot(const std::wstring& name, const on_screen::Check& shown) {
        const std::wstring path = std::wstring(ORV_SURVIVAL_SHOTS_DIR) + L"\\two-players\\" + name + L".png";
        const std::string failure = on_screen::ShotWhenShown(shown, path, 10000);
        EXPECT_EQ(failure, "") << "not on screen for " << Narrow(name);
        if (!failure.empty())
            driver::Screenshot(path);
    }

    // Each player's game loaded as often as given, and no more after a while.
    static void ExpectLoads(const Player& first, size_t firstLoads, const Player& second, size_t secondLoads) {
        EXPECT_TRUE(PumpUntil([&] { return first.GameLoads() >= firstLoads && second.GameLoads() >= secondLoads; },
                              10000));
        PumpFor(1000);
        EXPECT_EQ(first.GameLoads(), firstLoads) << first.account;
        EXPECT_EQ(second.GameLoads(), secondLoads) << second.account;
    }
};

TEST_F(TwoPlayers, PlaySideBySideAndQuitApart) {
    const std::wstring copy = GetDataFolder() + kProgramName;
    ASSERT_TRUE(MakeFolders(GetDataFolder() + L"res"));
    ASSERT_TRUE(::CopyFileW(kProgram.c_str(), copy.c_str(), FALSE));
    const std::string oldBuild = ReadFileBytes(kProgram);
    const std::string nextBuild = ReadFileBytes(kNextBuild);
    // The newer build as a player downloads it again and starts it, under
    // the program's own name: its first-run chores aim at the same copy.
    const std::wstring downloaded = MakeScratchFolder(L"Downloads") + L"\\" + kProgramName;
    ASSERT_TRUE(::CopyFileW(kNextBuild.c_str(), downloaded.c_str(), FALSE));

    Player first{"alpha"};
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(first, copy));
    Player second{"beta", true};
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(second, downloaded));

    // Two launchers, two games, each game in its own frame.
    const DWORD ids[] = {first.launcher.Id(), first.gameId, second.launcher.Id(), second.gameId};
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = i + 1; j < 4; ++j)
            EXPECT_NE(ids[i], ids[j]);
    EXPECT_EQ(::GetParent(first.game), first.frame);
    EXPECT_EQ(::GetParent(second.game), second.frame);
    for (DWORD id : ids)
        EXPECT_TRUE(Running(id)) << id;
    // The copy the first runs from is one build whole, whatever the
    // second's attempt to replace it did.
    const std::string copyBytes = ReadFileBytes(copy);
    EXPECT_TRUE(copyBytes == oldBuild || copyBytes == nextBuild) << "program copy cut: " << copyBytes.size();
    std::printf("program copy after the second start: %s build\n", copyBytes == oldBuild ? "old" : "new");
    Shot(L"1-second-in-front", StripShown(second));

    // Each frame's refresh reloads its own game only: the second's, in
    // front; then the first's, once the second is minimised with its button.
    ASSERT_NO_FATAL_FAILURE(ClickButton(second, kRefreshButton));
    ExpectLoads(first, 1, second, 2);
    ASSERT_NO_FATAL_FAILURE(ClickButton(second, kMinimizeButton));
    ASSERT_TRUE(PumpUntil([&] { return ::IsIconic(second.frame) != FALSE; }, 5000)) << "the second did not minimise";
    Shot(L"2-first-after-the-second-minimised", StripShown(first));
    ASSERT_NO_FATAL_FAILURE(ClickButton(first, kRefreshButton));
    ExpectLoads(first, 2, second, 2);

    // The first holds the boss key; the second's registration failed
    // silently, so F10 hides and shows the first alone (the second, had it
    // the key, would come back from its minimised state).
    driver::PressKey(VK_F10);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindowVisible(first.frame); }, 5000)) << "F10 did not hide the first";
    PumpFor(1000);
    EXPECT_TRUE(::IsWindowVisible(second.frame) && ::IsIconic(second.frame)) << "F10 reached the second";
    driver::PressKey(VK_F10);
    EXPECT_TRUE(PumpUntil([&] { return ::IsWindowVisible(first.frame) != FALSE; }, 5000)) << "F10 did not show";
    EXPECT_TRUE(::IsWindowVisible(second.frame) && ::IsIconic(second.frame)) << "F10 reached the second";

    // Quitting the first ends its launcher and game; the second plays on.
    ASSERT_TRUE(driver::QuitThroughShownPrompt(first.launcher.Id(), first.frame)) << "the first did not quit";
    EXPECT_TRUE(Ends(first.gameId, 5000)) << "the first's game stayed";
    PumpFor(2500);  // longer than the game's watch on its frame
    EXPECT_TRUE(Running(second.launcher.Id()));
    EXPECT_TRUE(Running(second.gameId)) << "the second's game ended with the first";
    EXPECT_EQ(::GetParent(second.game), second.frame);
    // Back from the taskbar, as a player restores it.
    ::PostMessageW(second.frame, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsIconic(second.frame); }, 5000)) << "the second did not come back";
    ASSERT_NO_FATAL_FAILURE(ClickButton(second, kRefreshButton));
    ExpectLoads(first, 2, second, 3);
    // Its boss key was never registered, and is not taken up later.
    driver::PressKey(VK_F10);
    PumpFor(1500);
    EXPECT_TRUE(::IsWindowVisible(second.frame)) << "the second took up the boss key";

    ASSERT_TRUE(driver::QuitThroughShownPrompt(second.launcher.Id(), second.frame)) << "the second did not quit";
    EXPECT_TRUE(Ends(second.gameId, 5000)) << "the second's game stayed";
    const std::string finalCopy = ReadFileBytes(copy);
    EXPECT_TRUE(finalCopy == oldBuild || finalCopy == nextBuild) << "program copy cut: " << finalCopy.size();
}

}  // namespace
