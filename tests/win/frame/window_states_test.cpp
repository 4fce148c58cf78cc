// The frame's window states, driven as a player would: maximised onto the
// work area, restored, dragged, minimised and brought back, beside a
// taskbar; with the real game process inside and a simulator behind it.
#include "frame/frame_checks.h"
#include "frame/frame_layout.h"
#include "frame/frame_session.h"
#include "res/resource.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <iterator>
#include <string>
#include <thread>

namespace {

using namespace frame_test;
using testing_support::PumpFor;

TEST(FrameDesktop, TheWorkAreaIsTheScreenLessThePanel) {
    // When the variable is not set, the zero-filled buffer selects the first row, whose work area
    // is the whole screen.
    wchar_t edge[16] = {};
    ::GetEnvironmentVariableW(L"ORV_PANEL", edge, 16);
    const RECT screen = frame_test::ScreenRect();
    struct Case {
        const wchar_t* edge;
        RECT work;
    } const cases[] = {
        {L"", screen},
        {L"bottom", {0, 0, screen.right, screen.bottom - 40}},
        {L"top", {0, 40, screen.right, screen.bottom}},
        {L"left", {40, 0, screen.right, screen.bottom}},
    };
    const auto c = std::find_if(std::begin(cases), std::end(cases),
                                [&](const Case& row) { return std::wstring(row.edge) == edge; });
    // A value that matches no row fails here instead of being compared with the wrong work area.
    ASSERT_NE(c, std::end(cases)) << "no row for this ORV_PANEL";
    EXPECT_TRUE(SameRect(frame_test::WorkArea(), c->work))
        << Describe(frame_test::WorkArea()) << " instead of " << Describe(c->work);
}

TEST(Frame, StartsMaximisedOnTheWorkAreaWithTheGameBelowTheStrip) {
    FrameSession frame;
    START_FRAME(frame);
    EXPECT_TRUE(::IsWindowVisible(frame.Frame()));
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame())) << Describe(WindowRect(frame.Frame()));
    // The game's window must be a child of the frame, not a window of its own.
    EXPECT_EQ(::GetParent(frame.Game()), frame.Frame());
    // The game process runs alongside the frame's set-up: its window is put
    // in place once it announces itself.
    frame.WaitFor([&] { return GameCovers(frame, false); }, 10000);
    ExpectGameCovers(frame, false);
    const RECT work = frame_test::WorkArea();
    // Takes the work area's width and true for the maximised layout.
    ExpectButtonsLaidOut(frame, work.right - work.left, true);
    wchar_t title[64] = {};
    ::GetWindowTextW(frame.Frame(), title, 64);
    // The title is compared exactly, including its non-ASCII part.
    EXPECT_STREQ(title, L"Orvalia登录器");
    EXPECT_TRUE(frame.TrayIconPresent());
}

// Moved to a monitor with another scale, the maximised frame keeps the work
// area and lays its strip, buttons and game out at that scale; back, every
// figure is as before.
TEST(Frame, MovedToAnotherScaleTheStripAndTheGameFollowTheScale) {
    FrameSession frame;
    START_FRAME(frame);
    ASSERT_TRUE(frame.WaitFor([&] { return SettledMaximised(frame); }, 10000));
    // A registered message the frame handles; the new DPI travels in wParam.
    const UINT changeScale = ::RegisterWindowMessageW(L"OrvFrameHostChangeScale");
    const RECT work = frame_test::WorkArea();
    // 144 and 192 are 150% and 200% of 96; ending at 96 checks that the layout goes back to the
    // starting figures.
    for (unsigned dpi : {144u, 192u, 96u}) {
        SCOPED_TRACE(dpi);
        ::SendMessageW(frame.Frame(), changeScale, dpi, 0);
        // Polls for up to five seconds until the game's window fits the layout at this DPI.
        EXPECT_TRUE(frame.WaitFor([&] { return GameCovers(frame, false, dpi); }, 5000));
        EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame())) << Describe(WindowRect(frame.Frame()));
        ExpectGameCovers(frame, false, dpi);
        ExpectButtonsLaidOut(frame, work.right - work.left, true, dpi);
        if (dpi == 144)
            SaveShot(L"strip_at_150.png");
    }
}

TEST(Frame, DoubleClickOnTheStripSwapsMaximisedAndRestored) {
    FrameSession frame;
    START_FRAME(frame);
    frame.DoubleClickStrip();
    ASSERT_TRUE(frame.WaitFor([&] { return SettledRestored(frame); })) << Describe(WindowRect(frame.Frame()));
    const RECT restored = WindowRect(frame.Frame());
    const RECT work = frame_test::WorkArea();
    // The restored frame has a fixed size of 1000 by 700.
    EXPECT_EQ(restored.right - restored.left, 1000);
    EXPECT_EQ(restored.bottom - restored.top, 700);
    // Centred (the halves may round either way).
    EXPECT_LE(std::abs((restored.left + restored.right) - (work.left + work.right)), 2) << Describe(restored);
    EXPECT_LE(std::abs((restored.top + restored.bottom) - (work.top + work.bottom)), 2) << Describe(restored);
    ExpectButtonsLaidOut(frame, 1000, false);
    ExpectGameCovers(frame, false);

    // A second double-click goes back to maximised, with the full-width layout.
    frame.DoubleClickStrip();
    ASSERT_TRUE(frame.WaitFor([&] { return SettledMaximised(frame); })) << Describe(WindowRect(frame.Frame()));
    ExpectButtonsLaidOut(frame, work.right - work.left, true);
    ExpectGameCovers(frame, false);
}

// Borderless in both states (the client area is the whole window), and the
// taskbar's menu offers "Size" in neither: it follows WS_THICKFRAME, which
// the restored frame must not have.
TEST(Frame, StaysBorderlessAndUnsizableInBothStates) {
    FrameSession frame;
    START_FRAME(frame);
    struct Case {
        const char* name;
        // Zero means the case starts from the frame's current state without a click.
        UINT buttonFirst;  // 0: none
        bool (*settled)(const FrameSession&);
    } const cases[] = {
        {"maximised", 0, &SettledMaximised},
        {"restored", IDC_BTN_RESTORE, &SettledRestored},
        {"maximised again", IDC_BTN_MAXIMIZE, &SettledMaximised},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.buttonFirst)
            frame.ClickButton(c.buttonFirst);
        ASSERT_TRUE(frame.WaitFor([&] { return c.settled(frame); })) << Describe(WindowRect(frame.Frame()));
        const RECT window = WindowRect(frame.Frame());
        RECT client{};
        ::GetClientRect(frame.Frame(), &client);
        // For a borderless window, the client rectangle is as wide and as tall as the window
        // rectangle.
        EXPECT_EQ(client.right, window.right - window.left);
        EXPECT_EQ(client.bottom, window.bottom - window.top);
        const LONG style = ::GetWindowLongW(frame.Frame(), GWL_STYLE);
        EXPECT_EQ(style & WS_CAPTION, 0);
        EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
        // WS_THICKFRAME is checked only while not maximised.
        if (!::IsZoomed(frame.Frame()))
            EXPECT_EQ(style & WS_THICKFRAME, 0);
    }
}

TEST(Frame, RestoreAndMaximiseButtonsSwapTheStates) {
    FrameSession frame;
    START_FRAME(frame);
    frame.ClickButton(IDC_BTN_RESTORE);
    ASSERT_TRUE(frame.WaitFor([&] { return SettledRestored(frame); })) << Describe(WindowRect(frame.Frame()));
    ExpectButtonsLaidOut(frame, 1000, false);
    // Gives the restored frame time to paint before the screenshot.
    PumpFor(300);
    SaveShot(L"restored.png");
    frame.ClickButton(IDC_BTN_MAXIMIZE);
    ASSERT_TRUE(frame.WaitFor([&] { return SettledMaximised(frame); })) << Describe(WindowRect(frame.Frame()));
    ExpectGameCovers(frame, false);
}

TEST(Frame, DraggingTheStripMovesOnlyTheRestoredFrame) {
    FrameSession frame;
    START_FRAME(frame);
    // Presses on the strip, moves in five equal steps (dx 120 gives 24, 48, 72, 96, 120) with
    // pumping between them, then releases, so the frame sees an ordinary drag.
    auto drag = [&](int dx, int dy) {
        const POINT from = frame.StripPoint();
        skin_support::MoveMouse(from.x, from.y);
        skin_support::MouseButton(true);
        PumpFor(100);
        for (int step = 1; step <= 5; ++step) {
            skin_support::MoveMouse(from.x + dx * step / 5, from.y + dy * step / 5);
            PumpFor(60);
        }
        skin_support::MouseButton(false);
        PumpFor(300);
    };
    const RECT maximised = WindowRect(frame.Frame());
    drag(120, 80);
    // The maximised frame must not move at all.
    EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), maximised)) << Describe(WindowRect(frame.Frame()));

    frame.ClickButton(IDC_BTN_RESTORE);
    // Waits only for the maximised state to end before measuring the position before the drag.
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsZoomed(frame.Frame()); }));
    const RECT before = WindowRect(frame.Frame());
    drag(120, 80);
    const RECT after = WindowRect(frame.Frame());
    EXPECT_EQ(after.left - before.left, 120) << Describe(before) << " -> " << Describe(after);
    EXPECT_EQ(after.top - before.top, 80) << Describe(before) << " -> " << Describe(after);
    // The drag moves the frame but keeps its 1000-pixel width.
    EXPECT_EQ(after.right - after.left, 1000);
}

// The same with the player's mouse through the X server, which a window
// manager sees: there a frame that lost its maximised state moves away.
TEST(Frame, DraggingTheStripWithTheMouseMovesOnlyTheRestoredFrame) {
    FrameSession frame;
    START_FRAME(frame);
    struct Case {
        const char* name;
        UINT buttonFirst;  // 0: none
        bool moves;
    } const cases[] = {
        {"maximised: stays on the work area", 0, false},
        {"restored: follows the mouse", IDC_BTN_RESTORE, true},
    };
    constexpr int kDx = 120, kDy = 80;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.buttonFirst) {
            frame.ClickButton(c.buttonFirst);
            ASSERT_TRUE(frame.WaitFor([&] { return SettledRestored(frame); }));
        }
        // The maximised state before the drag, so the test can check that dragging did not change
        // it.
        const bool zoomed = ::IsZoomed(frame.Frame()) != FALSE;
        const RECT before = WindowRect(frame.Frame());
        ASSERT_TRUE(frame_test::XdoDrag(frame.StripPoint(), kDx, kDy));
        // A moving case expects the whole rectangle shifted by 120 and 80; a fixed case expects it
        // unchanged.
        const RECT expected = c.moves ? RECT{before.left + kDx, before.top + kDy, before.right + kDx,
                                             before.bottom + kDy}
                                      : before;
        // Polled for up to three seconds, because the drag is delivered through the X server and
        // not by this thread.
        EXPECT_TRUE(frame.WaitFor([&] { return SameRect(WindowRect(frame.Frame()), expected); }, 3000))
            << Describe(before) << " -> " << Describe(WindowRect(frame.Frame())) << " instead of "
            << Describe(expected);
        EXPECT_EQ(::IsZoomed(frame.Frame()) != FALSE, zoomed);
        if (!c.moves)
            EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame())) << Describe(WindowRect(frame.Frame()));
    }
}

TEST(Frame, RestoredFromTheTaskbarAfterMinimiseIsFittedAgain) {
    FrameSession frame;
    START_FRAME(frame);
    ::SendMessageW(frame.Frame(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(frame.WaitFor([&] { return ::IsIconic(frame.Frame()) != FALSE; }));
    ::SendMessageW(frame.Frame(), WM_SYSCOMMAND, SC_RESTORE, 0);
    // Restoring from the minimised state must give the maximised frame on the work area within one
    // second.
    EXPECT_TRUE(frame.WaitFor([&] { return SettledMaximised(frame); }, 1000)) << Describe(WindowRect(frame.Frame()));
    ExpectGameCovers(frame, false);
}

// A window of the taskbar's class where the system's taskbar would be. Like
// the real one it answers messages on a thread of its own: the frame's tray
// icon is sent to the window of this class (WM_COPYDATA) while the frame
// starts, when the test's thread waits for the frame without pumping.
class StandInTaskbar {
public:
    // The constructor blocks on the future until the thread has tried to create the window, so
    // m_hwnd is set, or null, before it returns; the promise is a local captured by reference,
    // which is valid because Run sets it before this get() returns.
    explicit StandInTaskbar(const RECT& r) : m_rect(r) {
        std::promise<HWND> created;
        std::future<HWND> window = created.get_future();
        m_thread = std::thread([this, &created] { Run(created); });
        m_hwnd = window.get();
    }
    // WM_CLOSE reaches DefWindowProcW, which destroys the window; WM_DESTROY then posts the quit
    // message that ends Run's loop, so join returns; if creation failed, Run has already returned.
    ~StandInTaskbar() {
        if (m_hwnd)
            ::PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
        m_thread.join();
    }
    HWND get() const { return m_hwnd; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_DESTROY)
            ::PostQuitMessage(0);
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // Registers a class under the taskbar's class name so the frame can find this window by class.
    void Run(std::promise<HWND>& created) {
        WNDCLASSW cls{};
        cls.lpfnWndProc = &Proc;
        cls.hInstance = ::GetModuleHandleW(nullptr);
        cls.lpszClassName = L"Shell_TrayWnd";
        cls.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
        ::RegisterClassW(&cls);
        const HWND hwnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP | WS_VISIBLE,
                                            m_rect.left, m_rect.top, m_rect.right - m_rect.left,
                                            m_rect.bottom - m_rect.top, nullptr, nullptr, cls.hInstance, nullptr);
        // The value is set before the null check, so the constructor is woken even when creation
        // fails.
        created.set_value(hwnd);
        if (!hwnd)
            return;
        MSG msg;
        // The loop stops on WM_QUIT (0) and also on an error (-1).
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

    RECT m_rect;
    HWND m_hwnd = nullptr;
    std::thread m_thread;
};

TEST(Frame, MaximisedFrameSitsBesideTheTaskbar) {
    ORV_REQUIRE_SIM();
    const RECT screen = frame_test::ScreenRect();
    struct Case {
        const char* name;
        RECT taskbar;
        RECT work;
    } const cases[] = {
        {"taskbar at the top", {0, 0, screen.right, 40}, {0, 40, screen.right, screen.bottom}},
        {"taskbar at the left", {0, 0, 64, screen.bottom}, {64, 0, screen.right, screen.bottom}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The taskbar exists before the frame starts, and since it is declared first it is
        // destroyed after the frame at the end of each case.
        StandInTaskbar taskbar(c.taskbar);
        ASSERT_NE(taskbar.get(), nullptr);
        FrameSession frame;
        FrameOptions options;
        // Passed as "left,top,right,bottom"; on a 1920x1080 screen the top case gives
        // "0,40,1920,1080".
        options.workArea = std::to_wstring(c.work.left) + L"," + std::to_wstring(c.work.top) + L"," +
                           std::to_wstring(c.work.right) + L"," + std::to_wstring(c.work.bottom);
        ASSERT_TRUE(frame.Start(options)) << frame.Error();
        EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), c.work)) << Describe(WindowRect(frame.Frame()));
        // Again after a round trip through the restored state.
        frame.DoubleClickStrip();
        frame.DoubleClickStrip();
        EXPECT_TRUE(frame.WaitFor([&] { return SameRect(WindowRect(frame.Frame()), c.work); }))
            << Describe(WindowRect(frame.Frame()));
        ExpectGameCovers(frame, false);
    }
}

// Pixels of the strip that have the server name's pale yellow ink.

}  // namespace
