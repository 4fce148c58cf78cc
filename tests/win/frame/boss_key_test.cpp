// The boss key and the fullscreen key with real key presses, and the boss
// key taken from the settings.
#include "frame/frame_checks.h"
#include "frame/frame_layout.h"
#include "frame/frame_session.h"
#include "res/resource.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace frame_test;
using testing_support::PumpFor;

// F10 hides the frame and its game window together, and a second F10 shows them at exactly the
// rectangle they had, first from the maximised state the fixture leaves and then from the restored
// state.
TEST_F(FrameHotkeys, BossKeyHidesFrameAndGameAndShowsThemInTheSameState) {
    const RECT before = WindowRect(frame.Frame());
    // This first press goes through the X server, as a player's would. The presses after it use
    // PressChord, whose input still reaches the hotkey of a hidden frame.
    ASSERT_TRUE(frame_test::XdoKey(L"F10"));
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(frame.Frame()); }));
    EXPECT_FALSE(::IsWindowVisible(frame.Game()));
    frame_test::PressChord({VK_F10});
    // Shown() is true only when both the frame and the game window are visible again.
    ASSERT_TRUE(frame.WaitFor([&] { return Shown(); }));
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));
    EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), before));

    // The same from the restored state.
    frame.ClickButton(IDC_BTN_RESTORE);
    // Wait until the frame is no longer zoomed before reading its rectangle, or the rectangle
    // could still be the maximised one.
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsZoomed(frame.Frame()); }));
    const RECT restored = WindowRect(frame.Frame());
    frame_test::PressChord({VK_F10});
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(frame.Frame()); }));
    frame_test::PressChord({VK_F10});
    ASSERT_TRUE(frame.WaitFor([&] { return Shown(); }));
    EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), restored));
    EXPECT_FALSE(::IsZoomed(frame.Frame()));
}

// Both cases run in order on one frame. The maximised case leaves the frame maximised again, so
// the second case first clicks restore.
TEST_F(FrameHotkeys, BossKeyAfterTheMinimiseButtonBringsThePreviousStateToTheFront) {
    struct Case {
        const char* name;
        bool restoredFirst;
    } const cases[] = {{"from maximised", false}, {"from restored", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.restoredFirst) {
            frame.ClickButton(IDC_BTN_RESTORE);
            ASSERT_TRUE(frame.WaitFor([&] { return !::IsZoomed(frame.Frame()); }));
        }
        frame.ClickButton(IDC_BTN_MINIMIZE);
        // IsIconic returns a BOOL; comparing with FALSE gives the lambda a bool.
        ASSERT_TRUE(frame.WaitFor([&] { return ::IsIconic(frame.Frame()) != FALSE; }));
        frame_test::PressChord({VK_F10});
        ASSERT_TRUE(frame.WaitFor([&] { return !::IsIconic(frame.Frame()) && Shown(); }));
        // EXPECT rather than ASSERT, with a 1000 ms wait, so the state checks below still run if
        // activation lags.
        EXPECT_TRUE(frame.WaitFor([&] { return ::GetForegroundWindow() == frame.Frame(); }, 1000));
        if (c.restoredFirst) {
            EXPECT_FALSE(::IsZoomed(frame.Frame()));
            EXPECT_TRUE(frame.ButtonShown(IDC_BTN_MAXIMIZE));
        } else {
            EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));
            EXPECT_TRUE(frame.ButtonShown(IDC_BTN_RESTORE));
        }
    }
}

// SC_MINIMIZE minimises the frame as the taskbar does, without the frame's own button. After
// hiding and showing, the frame must come back still iconic, not restored.
TEST_F(FrameHotkeys, BossKeyHidesAFrameMinimisedFromTheTaskbarAndShowsItMinimised) {
    ::SendMessageW(frame.Frame(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(frame.WaitFor([&] { return ::IsIconic(frame.Frame()) != FALSE; }));
    frame_test::PressChord({VK_F10});
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(frame.Frame()); }));
    frame_test::PressChord({VK_F10});
    ASSERT_TRUE(frame.WaitFor([&] { return ::IsWindowVisible(frame.Frame()) != FALSE; }));
    EXPECT_TRUE(::IsIconic(frame.Frame()));
}

// Full screen means the frame covers the whole screen, every strip button is hidden and the game
// fills the whole client area.
void ExpectFullScreen(const FrameSession& frame) {
    EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), frame_test::ScreenRect())) << Describe(WindowRect(frame.Frame()));
    for (const auto& spec : frame_layout::kButtons)
        EXPECT_FALSE(frame.ButtonShown(spec.id)) << spec.id;
    ExpectGameCovers(frame, true);
}

void ExpectMaximisedWithButtons(const FrameSession& frame) {
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame())) << Describe(WindowRect(frame.Frame()));
    const RECT work = frame_test::WorkArea();
    // The buttons are checked for a client as wide as the work area, with restore shown. The game
    // lies below the strip.
    ExpectButtonsLaidOut(frame, work.right - work.left, true);
    ExpectGameCovers(frame, false);
}

TEST_F(FrameHotkeys, FullScreenKeyTogglesTheActiveFrame) {
    frame_test::PressChord({VK_F11});
    ASSERT_TRUE(frame.WaitFor([&] { return SameRect(WindowRect(frame.Frame()), frame_test::ScreenRect()); }));
    // The frame's size changes first and the game window and buttons follow it, so pump a little
    // longer before checking them.
    PumpFor(300);
    ExpectFullScreen(frame);
    SaveShot(L"fullscreen.png");

    frame_test::PressChord({VK_F11});
    ASSERT_TRUE(frame.WaitFor([&] { return IsMaximisedOnWorkArea(frame.Frame()); }));
    PumpFor(300);
    ExpectMaximisedWithButtons(frame);
}

// The full-screen key acts only on the active frame. With another window in front, F11 must leave
// the frame's rectangle and buttons as they were.
TEST_F(FrameHotkeys, FullScreenKeyDoesNothingWhileAnotherWindowIsActive) {
    skin_support::HostWindow other(RECT{100, 100, 500, 400}, RGB(0, 128, 0));
    ::SetForegroundWindow(other.m_hWnd);
    skin_support::ClickAt(300, 250);
    ASSERT_TRUE(frame.WaitFor([&] { return ::GetForegroundWindow() == other.m_hWnd; }));
    const RECT before = WindowRect(frame.Frame());
    frame_test::PressChord({VK_F11});
    // No change is expected, so there is nothing to wait for; pump a fixed time instead.
    PumpFor(500);
    EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), before)) << Describe(WindowRect(frame.Frame()));
    // The restore button still shown means the frame stayed maximised.
    EXPECT_TRUE(frame.ButtonShown(IDC_BTN_RESTORE));
}

TEST_F(FrameHotkeys, FullScreenEnteredFromRestoredIsLeftMaximised) {
    frame.ClickButton(IDC_BTN_RESTORE);
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsZoomed(frame.Frame()); }));
    // The frame enters full screen from the restored state, yet leaving it with F11 gives the
    // maximised state.
    frame.ClickButton(IDC_BTN_FULLSCREEN);
    ASSERT_TRUE(frame.WaitFor([&] { return SameRect(WindowRect(frame.Frame()), frame_test::ScreenRect()); }));
    ExpectFullScreen(frame);
    // The frame must be active for F11 to reach it, as the test above shows.
    frame.Activate();
    frame_test::PressChord({VK_F11});
    ASSERT_TRUE(frame.WaitFor([&] { return IsMaximisedOnWorkArea(frame.Frame()); }));
    PumpFor(300);
    ExpectMaximisedWithButtons(frame);
}

// Alt+F4 in full screen raises a prompt. Cancel drops full screen to the maximised layout and
// leaves the host running, with Wait given no time still false.
TEST_F(FrameHotkeys, AltF4InFullScreenAsksAndCancelLeavesFullScreen) {
    frame_test::PressChord({VK_F11});
    ASSERT_TRUE(frame.WaitFor([&] { return SameRect(WindowRect(frame.Frame()), frame_test::ScreenRect()); }));
    frame.Activate();
    frame_test::PressChord({VK_MENU, VK_F4});
    const HWND prompt = frame.WaitForPrompt(3000);
    ASSERT_NE(prompt, nullptr);
    frame.Answer(prompt, IDCANCEL);
    ASSERT_TRUE(frame.WaitFor([&] { return IsMaximisedOnWorkArea(frame.Frame()); }));
    PumpFor(300);
    ExpectMaximisedWithButtons(frame);
    DWORD code = 0;
    EXPECT_FALSE(frame.Host().Wait(0, &code));
}

// No fixture here: each case writes its own settings and starts its own session. When screentoggle
// is missing, the 0 key becomes the boss key.
TEST(FrameHotkeySettings, TheBossKeyComesFromTheSettings) {
    ORV_REQUIRE_SIM();
    struct Case {
        const char* name;
        const wchar_t* setting;  // null: key missing
        std::vector<WORD> chord;
    } const cases[] = {
        {"missing screentoggle: the 0 key", nullptr, {'0'}},
        {"Ctrl+Shift+B", L"Ctrl+Shift+B", {VK_CONTROL, VK_SHIFT, 'B'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The full-screen key stays F11. A null setting leaves screentoggle out of the file.
        frame_test::WriteHotkeySettings(c.setting, L"F11");
        // A new session per case, so the previous case's host is killed by its destructor before
        // the next one starts.
        FrameSession frame;
        ASSERT_TRUE(frame.Start()) << frame.Error();
        frame_test::PressChord({VK_F10});
        // F10 is not bound in either case, so nothing changes to wait for; a fixed pump gives any
        // wrong hiding time to show.
        PumpFor(400);
        EXPECT_TRUE(::IsWindowVisible(frame.Frame())) << "F10 is not the boss key here";
        frame_test::PressChord(c.chord);
        EXPECT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(frame.Frame()); }));
        frame_test::PressChord(c.chord);
        EXPECT_TRUE(frame.WaitFor([&] { return ::IsWindowVisible(frame.Frame()) != FALSE; }));
    }
}

}  // namespace
