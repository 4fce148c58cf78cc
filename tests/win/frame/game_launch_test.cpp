// The frame's game process: refresh, and the game's return after its process
// ended on its own (from the task manager, a fault, while prompts are up,
// in fullscreen or behind the boss key).
#include "frame/frame_checks.h"
#include "frame/frame_layout.h"
#include "frame/frame_session.h"
#include "framework/handles.h"
#include "res/resource.h"
#include "support/launcher_driver.h"
#include "support/sim_client.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace frame_test;
using testing_support::PumpFor;

TEST(Frame, RefreshReloadsTheGameUrlOnceTheGameHasAnnounced) {
    FrameSession frame;
    START_FRAME(frame);
    // Let the first load finish before counting.
    PumpFor(1500);
    ASSERT_TRUE(testing_support::sim::ClearTargets());
    frame.ClickButton(IDC_BTN_REFRESH);
    const std::string target = frame_test::SimGameTarget();
    EXPECT_TRUE(frame.WaitFor(
        [&] {
            const auto targets = testing_support::sim::Targets();
            return std::find(targets.begin(), targets.end(), target) != targets.end();
        },
        5000));
}

// While the first game process is still on its way (here it never comes),
// the refresh starts no second one.
TEST(Frame, RefreshWhileTheGameIsStartingStartsNoSecondGame) {
    ORV_REQUIRE_SIM();
    FrameSession frame;
    FrameOptions options;
    // A game program that cannot start: the game never announces itself.
    options.gameProgram = L"C:\\missing\\nothing.exe";
    options.waitForGame = false;
    ASSERT_TRUE(frame.Start(options)) << frame.Error();
    PumpFor(500);
    ASSERT_TRUE(testing_support::sim::ClearTargets());
    frame.ClickButton(IDC_BTN_REFRESH);
    PumpFor(1000);
    EXPECT_TRUE(testing_support::sim::Targets().empty());
    EXPECT_TRUE(frame.ProcessesStartedSince().empty());
    DWORD code = 0;
    EXPECT_FALSE(frame.Host().Wait(0, &code)) << "the frame ended with " << code;
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));
}

// ---- The game's return after its process ended on its own

constexpr wchar_t kReloading[] = L"\u6e38\u620f\u91cd\u65b0\u52a0\u8f7d\u4e2d\u2026\u2026";

bool EndFromTheTaskManager(HANDLE process) { return ::TerminateProcess(process, 1) != FALSE; }

bool SimServedTheGameAgain() {
    const auto targets = testing_support::sim::Targets();
    return std::find(targets.begin(), targets.end(), frame_test::SimGameTarget()) != targets.end();
}

RECT GameAreaOnScreen(const FrameSession& frame, bool wholeClient) {
    RECT area = GameArea(frame, wholeClient);
    ::MapWindowPoints(frame.Frame(), nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

// Ends the game process from the task manager and waits until its window is
// gone, before the frame has had the time to notice.
void EndGameAndSeeItsWindowGo(const FrameSession& frame) {
    const HWND old = frame.Game();
    ASSERT_TRUE(EndFromTheTaskManager(frame.GameProcess()));
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindow(old); }, 10000)) << "the game window outlived its process";
}

// Ends the game process and follows the one the frame starts in its place;
// `overlay` is the cover seen meanwhile (null when none showed).
void EndGameAndFollowTheNext(FrameSession& frame, bool (*end)(HANDLE), HWND* overlay = nullptr) {
    fw::UniqueKernelHandle old(::OpenProcess(SYNCHRONIZE, FALSE, frame.GameProcessId()));
    ASSERT_TRUE(old);
    ASSERT_TRUE(end(frame.GameProcess()));
    const HWND last = frame.Game();
    HWND seen = nullptr;
    ASSERT_TRUE(frame.WaitFor(
        [&] {
            if (!seen)
                seen = frame.WaitForPrompt(0);
            const HWND next = driver::WaitForGameWindow(frame.Frame(), 0);
            return next && next != last;
        },
        30000))
        << "no game came back; the old window " << (::IsWindow(last) ? "lives" : "is gone");
    ASSERT_TRUE(frame.FollowNextGame(0));
    if (overlay)
        *overlay = seen;
    EXPECT_EQ(::WaitForSingleObject(old.get(), 5000), static_cast<DWORD>(WAIT_OBJECT_0)) << "the old game lives on";
}

// Ended from the task manager or by a fault in it, the game comes back
// within moments: a cover with its own text over the game's area, a new game
// process started the same way, its window the frame's child in its place,
// the game address fetched again, the cover gone.
TEST(FrameGameReturn, AGameEndedFromOutsideComesBackStartedTheSameWay) {
    const struct {
        const char* name;
        bool (*end)(HANDLE);
    } ways[] = {
        {"ended from the task manager", &EndFromTheTaskManager},
        {"a fault in the game process", &driver::CrashFromOutside},
    };
    FrameSession frame;
    START_FRAME(frame);
    const std::wstring commandLine = driver::CommandLineOf(frame.GameProcess());
    ASSERT_FALSE(commandLine.empty());
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        PumpFor(1000);  // the page's first load is not counted
        ASSERT_TRUE(testing_support::sim::ClearTargets());
        const DWORD start = ::GetTickCount();
        HWND overlay = nullptr;
        ASSERT_NO_FATAL_FAILURE(EndGameAndFollowTheNext(frame, way.end, &overlay));
        EXPECT_LT(::GetTickCount() - start, 15000u);
        ASSERT_NE(overlay, nullptr) << "no cover while the game came back";
        wchar_t text[64] = {};
        ::GetWindowTextW(overlay, text, 64);
        EXPECT_STREQ(text, kReloading);
        EXPECT_TRUE(SameRect(WindowRect(overlay), GameAreaOnScreen(frame, false)))
            << Describe(WindowRect(overlay)) << " over " << Describe(GameAreaOnScreen(frame, false));
        EXPECT_EQ(driver::CommandLineOf(frame.GameProcess()), commandLine);
        EXPECT_TRUE(frame.WaitFor([&] { return GameCovers(frame, false); }, 5000));
        EXPECT_TRUE(frame.WaitFor(&SimServedTheGameAgain, 10000)) << "the game address was not fetched again";
        EXPECT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(overlay); }, 5000)) << "the cover stayed";
        EXPECT_TRUE(frame.ProcessesStartedSince().empty()) << "more than one game came back";
    }
    SaveShot(L"game-returned.png");
}

// The refresh pressed in the moment between the game's end and the frame
// noticing it starts the game once, not twice.
TEST(FrameGameReturn, RefreshWithTheGameGoneStartsExactlyOne) {
    FrameSession frame;
    START_FRAME(frame);
    ASSERT_NO_FATAL_FAILURE(EndGameAndSeeItsWindowGo(frame));
    frame.ClickButton(IDC_BTN_REFRESH);
    ASSERT_TRUE(frame.FollowNextGame(20000));
    PumpFor(2000);
    EXPECT_TRUE(frame.ProcessesStartedSince().empty()) << "two games came back";
    EXPECT_TRUE(GameCovers(frame, false));
}

// A game that keeps dying: three restarts within two minutes, then the box.
// OK tries again; Cancel goes the server re-selection's way.
TEST(FrameGameReturn, AfterThreeRestartsTheBoxOffersAnotherTryOrTheServerChoice) {
    for (const UINT answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        FrameSession frame;
        START_FRAME(frame);
        for (int restart = 1; restart <= 3; ++restart) {
            SCOPED_TRACE(restart);
            ASSERT_NO_FATAL_FAILURE(EndGameAndFollowTheNext(frame, &EndFromTheTaskManager));
        }
        ASSERT_TRUE(EndFromTheTaskManager(frame.GameProcess()));
        const HWND box = driver::WaitForQuestion(frame.Host().Id(), L"\u63d0\u793a", 15000);
        ASSERT_NE(box, nullptr) << "no box after the fourth end";
        EXPECT_TRUE(frame.WaitFor([&] { return driver::WaitForGameWindow(frame.Frame(), 0) == nullptr; }, 5000));
        PumpFor(1500);
        EXPECT_TRUE(frame.ProcessesStartedSince().empty()) << "a game was started while asking";
        driver::Answer(box, static_cast<int>(answer));
        ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(box); }, 5000)) << "the box stayed";
        if (answer == IDOK) {
            if (!frame.FollowNextGame(20000)) {
                SaveShot(L"game-return-ok-failed.png");
                FAIL() << "OK did not try again: game processes " << frame.ProcessesStartedSince().size()
                       << ", frame shown " << ::IsWindowVisible(frame.Frame()) << ", other windows "
                       << (frame.WaitForPrompt(0) != nullptr);
            }
            EXPECT_TRUE(frame.WaitFor([&] { return GameCovers(frame, false); }, 5000));
            // The count starts afresh: the next end brings the game back.
            ASSERT_NO_FATAL_FAILURE(EndGameAndFollowTheNext(frame, &EndFromTheTaskManager));
            continue;
        }
        DWORD code = 1;
        ASSERT_TRUE(frame.Host().Wait(20000, &code))
            << "Cancel did not end the frame: frame shown " << ::IsWindowVisible(frame.Frame()) << ", a game "
            << (driver::WaitForGameWindow(frame.Frame(), 0) != nullptr) << ", other windows "
            << (frame.WaitForPrompt(0) != nullptr);
        EXPECT_EQ(code, 0u);
        std::vector<DWORD> fresh;
        EXPECT_TRUE(frame.WaitFor([&] { return !(fresh = frame.ProcessesStartedSince()).empty(); }, 10000));
        ASSERT_EQ(fresh.size(), 1u) << "no fresh launcher";
        fw::UniqueKernelHandle launcher(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, fresh[0]));
        ASSERT_TRUE(launcher);
        EXPECT_NE(driver::WaitForLoginWindow(fresh[0], 30000), nullptr) << "the fresh launcher shows no login";
        ::TerminateProcess(launcher.get(), 0);
        ::WaitForSingleObject(launcher.get(), 3000);
    }
}

// Quitting while a game is on its way back leaves no game process behind.
TEST(FrameGameReturn, QuitWhileTheGameComesBackLeavesNoGameProcess) {
    FrameSession frame;
    START_FRAME(frame);
    ASSERT_NO_FATAL_FAILURE(EndGameAndSeeItsWindowGo(frame));
    frame.ClickButton(IDC_BTN_CLOSE);
    const HWND prompt = driver::WaitForQuestion(frame.Host().Id(), L"\u5173\u95ed\u63d0\u793a", 5000);
    ASSERT_NE(prompt, nullptr);
    driver::Answer(prompt, IDOK);
    DWORD code = 1;
    ASSERT_TRUE(frame.Host().Wait(20000, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(frame.WaitFor([&] { return frame.ProcessesStartedSince().empty(); }, 10000))
        << "a game process outlived the frame";
}

// A game that ends while a question is up comes back once it is answered,
// not under it (its cover would hide the question).
TEST(FrameGameReturn, AGameEndedWhileTheQuitPromptIsUpComesBackAfterCancel) {
    FrameSession frame;
    START_FRAME(frame);
    frame.ClickButton(IDC_BTN_CLOSE);
    const HWND prompt = driver::WaitForQuestion(frame.Host().Id(), L"\u5173\u95ed\u63d0\u793a", 5000);
    ASSERT_NE(prompt, nullptr);
    ASSERT_NO_FATAL_FAILURE(EndGameAndSeeItsWindowGo(frame));
    PumpFor(1500);
    EXPECT_TRUE(frame.ProcessesStartedSince().empty()) << "a game started under the prompt";
    EXPECT_TRUE(::IsWindowVisible(prompt));
    driver::Answer(prompt, IDCANCEL);
    ASSERT_TRUE(frame.FollowNextGame(20000)) << "the game did not come back after Cancel";
    EXPECT_TRUE(frame.WaitFor([&] { return GameCovers(frame, false); }, 5000));
}

// The game that comes back takes the frame's state: fullscreen, or hidden
// by the boss key (it stays hidden until the key brings the frame back).
TEST_F(FrameHotkeys, AGameThatComesBackInFullScreenCoversTheWholeClient) {
    frame_test::PressChord({VK_F11});
    ASSERT_TRUE(frame.WaitFor([&] { return SameRect(WindowRect(frame.Frame()), frame_test::ScreenRect()); }));
    ASSERT_TRUE(frame.WaitFor([&] { return GameCovers(frame, true); }));
    HWND overlay = nullptr;
    ASSERT_NO_FATAL_FAILURE(EndGameAndFollowTheNext(frame, &EndFromTheTaskManager, &overlay));
    if (overlay)
        EXPECT_TRUE(SameRect(WindowRect(overlay), GameAreaOnScreen(frame, true))) << Describe(WindowRect(overlay));
    EXPECT_TRUE(frame.WaitFor([&] { return GameCovers(frame, true); }, 5000))
        << Describe(RectInClientOf(frame.Game(), frame.Frame()));
    EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), frame_test::ScreenRect()));
    frame_test::PressChord({VK_F11});
    EXPECT_TRUE(frame.WaitFor([&] { return SettledMaximised(frame); }, 5000));
}

TEST_F(FrameHotkeys, AGameThatComesBackWhileTheBossKeyHidesTheFrameStaysHidden) {
    frame_test::PressChord({VK_F10});
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(frame.Frame()); }));
    HWND overlay = nullptr;
    ASSERT_NO_FATAL_FAILURE(EndGameAndFollowTheNext(frame, &EndFromTheTaskManager, &overlay));
    EXPECT_EQ(overlay, nullptr) << "a cover showed over a hidden frame";
    PumpFor(1000);
    EXPECT_FALSE(::IsWindowVisible(frame.Frame()));
    EXPECT_FALSE(::IsWindowVisible(frame.Game()));
    frame_test::PressChord({VK_F10});
    ASSERT_TRUE(frame.WaitFor([&] { return Shown(); }));
    EXPECT_TRUE(frame.WaitFor([&] { return SettledMaximised(frame); }, 5000));
}

}  // namespace
