// The launcher's main frame, driven as a player would: real clicks and key
// presses on a frame that hosts the real game process, against the platform
// simulator and the stand-in browser engine.
#include "app/settings.h"
#include "frame/frame_layout.h"
#include "frame/frame_session.h"
#include "framework/handles.h"
#include "res/resource.h"
#include "support/launcher_driver.h"
#include "support/sim_client.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using frame_test::Describe;
using frame_test::FrameOptions;
using frame_test::FrameSession;
using frame_test::RectInClientOf;
using frame_test::SameRect;
using frame_test::WindowRect;
using testing_support::PumpFor;

// Height of the strip across the top of the frame. The game area starts this far down, strip
// captures take this many rows, and InkPixels keeps its scan rows inside it.
constexpr int kStrip = frame_layout::kStripHeight;

// The do/while(0) wrapper lets the macro stand as a single statement, even after an if. The
// simulator check runs before Start is tried. ASSERT_TRUE returns from the enclosing function on
// failure, so the macro only fits in functions returning void. Any extra arguments go to Start
// unchanged.
#define START_FRAME(session, ...)                                   \
    do {                                                            \
        ORV_REQUIRE_SIM();                                          \
        ASSERT_TRUE((session).Start(__VA_ARGS__)) << (session).Error(); \
    } while (0)

// Every button at its place for a client area this wide, and exactly one of
// maximise and restore shown.
void ExpectButtonsLaidOut(const FrameSession& frame, int clientWidth, bool maximised) {
    // Each expected rectangle is measured from the client's right edge, so the buttons follow the
    // width. For example, a spec with fromRight 40 and width 30 in a 1000-wide client spans x 960
    // to 990, with its top at kButtonTop. Every spec is checked, whether it is shown or not.
    for (const auto& spec : frame_layout::kButtons) {
        // Tags any failure inside this iteration with the button's id. Without it, eleven
        // identical messages could not be told apart.
        SCOPED_TRACE("button " + std::to_string(spec.id));
        const RECT expected{clientWidth - spec.fromRight, frame_layout::kButtonTop,
                            clientWidth - spec.fromRight + spec.width, frame_layout::kButtonTop + spec.height};
        // The button is measured relative to the frame's client area, which is the space the
        // expected rectangle is built in.
        const RECT got = RectInClientOf(frame.Button(spec.id), frame.Frame());
        EXPECT_TRUE(SameRect(got, expected)) << Describe(got) << " instead of " << Describe(expected);
    }
    // Restore is shown exactly when the frame is maximised, and maximise exactly when it is not.
    // Together the two lines demand one of the pair, never both or neither.
    EXPECT_EQ(frame.ButtonShown(IDC_BTN_RESTORE), maximised);
    EXPECT_EQ(frame.ButtonShown(IDC_BTN_MAXIMIZE), !maximised);
    // These seven buttons stay shown in both the maximised and the restored state. Only the
    // fullscreen state hides them.
    for (UINT id : {IDC_BTN_CLOSE, IDC_BTN_MINIMIZE, IDC_BTN_SERVER, IDC_BTN_BOSSKEY, IDC_BTN_FULLSCREEN,
                    IDC_BTN_REFRESH, IDC_BTN_CLEARCACHE})
        EXPECT_TRUE(frame.ButtonShown(id)) << id;
}

// The client area the game window covers: below the strip, or all of it.
RECT GameArea(const FrameSession& frame, bool wholeClient) {
    // The client rectangle always starts at 0,0. For example, a 1000x700 client gives {0, kStrip,
    // 1000, 700} with the strip excluded, and {0, 0, 1000, 700} when wholeClient is set.
    RECT client{};
    ::GetClientRect(frame.Frame(), &client);
    if (!wholeClient)
        client.top += kStrip;
    return client;
}

// An exact comparison with no tolerance. It serves both as a WaitFor predicate and inside
// ExpectGameCovers.
bool GameCovers(const FrameSession& frame, bool wholeClient) {
    return SameRect(RectInClientOf(frame.Game(), frame.Frame()), GameArea(frame, wholeClient));
}

// Puts both rectangles in the failure message so that a mismatch shows how far off the game window
// is.
void ExpectGameCovers(const FrameSession& frame, bool wholeClient) {
    const RECT got = RectInClientOf(frame.Game(), frame.Frame());
    EXPECT_TRUE(GameCovers(frame, wholeClient))
        << "game at " << Describe(got) << ", client " << Describe(GameArea(frame, wholeClient));
}

// The whole screen, kept under test-output/frame for a look.
void SaveShot(const wchar_t* name) {
    // The folder is created first so the PNG can be written on a fresh checkout. The capture is
    // the whole screen, not only the frame.
    testing_support::MakeFolders(ORV_FRAME_SHOTS_DIR);
    skin_support::SavePng(skin_support::CaptureScreen(frame_test::ScreenRect()),
                          std::wstring(ORV_FRAME_SHOTS_DIR) + L"\\" + name);
}

// Demands both the zoomed flag and the exact work-area rectangle. A fullscreen frame covering the
// whole screen, or a zoomed frame at another size, fails.
bool IsMaximisedOnWorkArea(HWND frame) {
    return ::IsZoomed(frame) && SameRect(WindowRect(frame), frame_test::WorkArea());
}

// The frame sets its size first, then the game window's and the buttons'
// (the restore button's turn comes last): wait for the whole change, not
// only its first step.
bool SettledMaximised(const FrameSession& frame) {
    // All four conditions are checked in one predicate. A WaitFor on it returns only after the
    // last step (the button swap), not after the frame's resize alone.
    return IsMaximisedOnWorkArea(frame.Frame()) && GameCovers(frame, false) && frame.ButtonShown(IDC_BTN_RESTORE) &&
           !frame.ButtonShown(IDC_BTN_MAXIMIZE);
}

// The mirror of SettledMaximised. It does not check the restored size; callers check 1000x700
// themselves where they need it.
bool SettledRestored(const FrameSession& frame) {
    return !::IsZoomed(frame.Frame()) && GameCovers(frame, false) && frame.ButtonShown(IDC_BTN_MAXIMIZE) &&
           !frame.ButtonShown(IDC_BTN_RESTORE);
}

// The desktop the other tests run on: a panel of cmake/wine-test.sh
// (ORV_PANEL) takes its 40 pixels off the work area, else the work area is
// the whole screen. Without this the panel rows would test a bare desktop.
TEST(FrameDesktop, TheWorkAreaIsTheScreenLessThePanel) {
    // The zero-filled buffer is read as the empty string when nothing is stored in it, which
    // matches the first row. 16 characters are enough for the longest edge name, "bottom".
    wchar_t edge[16] = {};
    ::GetEnvironmentVariableW(L"ORV_PANEL", edge, 16);
    const RECT screen = frame_test::ScreenRect();
    // Each ORV_PANEL value is mapped to the work area it should produce. Each panel takes 40
    // pixels from its edge.
    struct Case {
        const wchar_t* edge;
        RECT work;
    } const cases[] = {
        {L"", screen},
        {L"bottom", {0, 0, screen.right, screen.bottom - 40}},
        {L"top", {0, 40, screen.right, screen.bottom}},
        {L"left", {40, 0, screen.right, screen.bottom}},
    };
    // Compares each row's name with the buffer as whole strings. The first match wins, and there
    // are no duplicates.
    const auto c = std::find_if(std::begin(cases), std::end(cases),
                                [&](const Case& row) { return std::wstring(row.edge) == edge; });
    // An unknown ORV_PANEL value stops the test here, instead of dereferencing the end iterator
    // below.
    ASSERT_NE(c, std::end(cases)) << "no row for this ORV_PANEL";
    EXPECT_TRUE(SameRect(frame_test::WorkArea(), c->work))
        << Describe(frame_test::WorkArea()) << " instead of " << Describe(c->work);
}

// Checks the state right after Start with default options. The frame is visible and maximised on
// the work area, the game window is its child below the strip, the buttons are laid out for the
// work area's width, the title is exact, and the tray icon is present.
TEST(Frame, StartsMaximisedOnTheWorkAreaWithTheGameBelowTheStrip) {
    FrameSession frame;
    START_FRAME(frame);
    EXPECT_TRUE(::IsWindowVisible(frame.Frame()));
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame())) << Describe(WindowRect(frame.Frame()));
    // The game runs in its own process. Its window must nevertheless have been made a child of the
    // frame.
    EXPECT_EQ(::GetParent(frame.Game()), frame.Frame());
    ExpectGameCovers(frame, false);
    const RECT work = frame_test::WorkArea();
    // The frame is borderless, so its client width equals the maximised window's width, which is
    // the work area's width.
    ExpectButtonsLaidOut(frame, work.right - work.left, true);
    wchar_t title[64] = {};
    ::GetWindowTextW(frame.Frame(), title, 64);
    // An exact match of the whole title, including the non-ASCII part.
    EXPECT_STREQ(title, L"Orvalia登录器");
    EXPECT_TRUE(frame.TrayIconPresent());
}

// A double click on the strip toggles between the two states. Each toggle is checked only after it
// has fully settled.
TEST(Frame, DoubleClickOnTheStripSwapsMaximisedAndRestored) {
    FrameSession frame;
    START_FRAME(frame);
    frame.DoubleClickStrip();
    // Waits for the whole change to restored, including the button swap, before measuring
    // anything.
    ASSERT_TRUE(frame.WaitFor([&] { return SettledRestored(frame); })) << Describe(WindowRect(frame.Frame()));
    const RECT restored = WindowRect(frame.Frame());
    const RECT work = frame_test::WorkArea();
    // The restored frame has a fixed size of 1000x700, whatever the work area is.
    EXPECT_EQ(restored.right - restored.left, 1000);
    EXPECT_EQ(restored.bottom - restored.top, 700);
    // Centred (the halves may round either way).
    EXPECT_LE(std::abs((restored.left + restored.right) - (work.left + work.right)), 2) << Describe(restored);
    EXPECT_LE(std::abs((restored.top + restored.bottom) - (work.top + work.bottom)), 2) << Describe(restored);
    // The client width is 1000 because the client area is the whole window.
    ExpectButtonsLaidOut(frame, 1000, false);
    ExpectGameCovers(frame, false);

    // A second double click goes back to maximised, with the buttons laid out for the work area
    // again.
    frame.DoubleClickStrip();
    ASSERT_TRUE(frame.WaitFor([&] { return SettledMaximised(frame); })) << Describe(WindowRect(frame.Frame()));
    ExpectButtonsLaidOut(frame, work.right - work.left, true);
    ExpectGameCovers(frame, false);
}

// Borderless in both states (the client area is the whole window), and the
// taskbar's menu offers "Size" in neither: it follows WS_THICKFRAME, which
// the restored frame must not have.
TEST(Frame, StaysBorderlessAndUnsizableInBothStates) {
    // All the cases run on one frame, one after another. Each row starts from the state the
    // previous row left behind.
    FrameSession frame;
    START_FRAME(frame);
    struct Case {
        const char* name;
        UINT buttonFirst;  // 0: none
        bool (*settled)(const FrameSession&);
    } const cases[] = {
        {"maximised", 0, &SettledMaximised},
        {"restored", IDC_BTN_RESTORE, &SettledRestored},
        {"maximised again", IDC_BTN_MAXIMIZE, &SettledMaximised},
    };
    // The first row clicks nothing and checks the state the frame starts in.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.buttonFirst)
            frame.ClickButton(c.buttonFirst);
        ASSERT_TRUE(frame.WaitFor([&] { return c.settled(frame); })) << Describe(WindowRect(frame.Frame()));
        const RECT window = WindowRect(frame.Frame());
        RECT client{};
        ::GetClientRect(frame.Frame(), &client);
        // A client area the size of the whole window means no border or caption takes any room.
        EXPECT_EQ(client.right, window.right - window.left);
        EXPECT_EQ(client.bottom, window.bottom - window.top);
        const LONG style = ::GetWindowLongW(frame.Frame(), GWL_STYLE);
        // Neither a caption nor a maximise box may be in the style, in either state.
        EXPECT_EQ(style & WS_CAPTION, 0);
        EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
        // WS_THICKFRAME is only checked while the frame is not zoomed. The maximised frame is
        // allowed to carry it.
        if (!::IsZoomed(frame.Frame()))
            EXPECT_EQ(style & WS_THICKFRAME, 0);
    }
}

// The same swap as the double click, but driven by the two buttons.
TEST(Frame, RestoreAndMaximiseButtonsSwapTheStates) {
    FrameSession frame;
    START_FRAME(frame);
    frame.ClickButton(IDC_BTN_RESTORE);
    ASSERT_TRUE(frame.WaitFor([&] { return SettledRestored(frame); })) << Describe(WindowRect(frame.Frame()));
    ExpectButtonsLaidOut(frame, 1000, false);
    // Gives the frame time to repaint after the swap, so the screenshot shows the finished
    // restored state.
    PumpFor(300);
    SaveShot(L"restored.png");
    frame.ClickButton(IDC_BTN_MAXIMIZE);
    ASSERT_TRUE(frame.WaitFor([&] { return SettledMaximised(frame); })) << Describe(WindowRect(frame.Frame()));
    ExpectGameCovers(frame, false);
}

// Synthetic mouse input, dragging the strip while maximised and again while restored.
TEST(Frame, DraggingTheStripMovesOnlyTheRestoredFrame) {
    FrameSession frame;
    START_FRAME(frame);
    // Presses on the strip, moves in five equal steps, and releases. There is a pump after each
    // step so the frame handles every move. The integer steps are exact for 120 and 80: 24 and 16
    // pixels per step.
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
    // The maximised frame's rectangle is kept, so the drag can be shown to leave it unchanged.
    const RECT maximised = WindowRect(frame.Frame());
    drag(120, 80);
    EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), maximised)) << Describe(WindowRect(frame.Frame()));

    frame.ClickButton(IDC_BTN_RESTORE);
    // Only waits for the zoomed flag to clear. That is enough here because only the position is
    // measured.
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsZoomed(frame.Frame()); }));
    const RECT before = WindowRect(frame.Frame());
    drag(120, 80);
    const RECT after = WindowRect(frame.Frame());
    // The restored frame must follow the drag exactly, by 120 pixels right and 80 pixels down, and
    // keep its 1000-pixel width.
    EXPECT_EQ(after.left - before.left, 120) << Describe(before) << " -> " << Describe(after);
    EXPECT_EQ(after.top - before.top, 80) << Describe(before) << " -> " << Describe(after);
    EXPECT_EQ(after.right - after.left, 1000);
}

// The same with the player's mouse through the X server, which a window
// manager sees: there a frame that lost its maximised state moves away.
TEST(Frame, DraggingTheStripWithTheMouseMovesOnlyTheRestoredFrame) {
    // Each case starts from the state the previous one left. The restored case clicks restore
    // first and waits for the full settle.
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
    // The same delta as the synthetic drag. The expected rectangle is shifted by exactly these
    // amounts.
    constexpr int kDx = 120, kDy = 80;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.buttonFirst) {
            frame.ClickButton(c.buttonFirst);
            ASSERT_TRUE(frame.WaitFor([&] { return SettledRestored(frame); }));
        }
        // The zoomed flag is recorded before the drag. Comparing with FALSE turns the BOOL into a
        // bool, so it compares cleanly after the drag.
        const bool zoomed = ::IsZoomed(frame.Frame()) != FALSE;
        const RECT before = WindowRect(frame.Frame());
        ASSERT_TRUE(frame_test::XdoDrag(frame.StripPoint(), kDx, kDy));
        // A moving case shifts all four edges by the delta, keeping the size. A case that does not
        // move expects the rectangle unchanged.
        const RECT expected = c.moves ? RECT{before.left + kDx, before.top + kDy, before.right + kDx,
                                             before.bottom + kDy}
                                      : before;
        // Polls for up to 1000 ms, since the window's new position may be reported some time after
        // the drag ends.
        EXPECT_TRUE(frame.WaitFor([&] { return SameRect(WindowRect(frame.Frame()), expected); }, 1000))
            << Describe(before) << " -> " << Describe(WindowRect(frame.Frame())) << " instead of "
            << Describe(expected);
        // A drag must never change the zoomed flag, in either direction.
        EXPECT_EQ(::IsZoomed(frame.Frame()) != FALSE, zoomed);
        // In the maximised case, the frame must still be zoomed and still on the work area, not
        // only in the same place.
        if (!c.moves)
            EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame())) << Describe(WindowRect(frame.Frame()));
    }
}

// Minimise and restore are sent as system commands, as the taskbar would send them. SendMessageW
// returns only once the frame has handled each one.
TEST(Frame, RestoredFromTheTaskbarAfterMinimiseIsFittedAgain) {
    FrameSession frame;
    START_FRAME(frame);
    ::SendMessageW(frame.Frame(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(frame.WaitFor([&] { return ::IsIconic(frame.Frame()) != FALSE; }));
    ::SendMessageW(frame.Frame(), WM_SYSCOMMAND, SC_RESTORE, 0);
    // After the restore, the frame must be maximised on the work area again, with the game and
    // buttons in place, within a second.
    EXPECT_TRUE(frame.WaitFor([&] { return SettledMaximised(frame); }, 1000)) << Describe(WindowRect(frame.Frame()));
    ExpectGameCovers(frame, false);
}

// A window of the taskbar's class where the system's taskbar would be. Like
// the real one it answers messages on a thread of its own: the frame's tray
// icon is sent to the window of this class (WM_COPYDATA) while the frame
// starts, when the test's thread waits for the frame without pumping.
class StandInTaskbar {
public:
    // Runs the window on its own thread and blocks until that thread has created it, or failed to.
    // m_rect is set in the initialiser list before the thread starts, because Run reads it. The
    // promise lives on this constructor's stack; Run uses it only up to set_value, which happens
    // before get returns.
    explicit StandInTaskbar(const RECT& r) : m_rect(r) {
        std::promise<HWND> created;
        std::future<HWND> window = created.get_future();
        m_thread = std::thread([this, &created] { Run(created); });
        m_hwnd = window.get();
    }
    // WM_CLOSE reaches DefWindowProcW, which destroys the window. Proc then posts the quit on
    // WM_DESTROY, GetMessageW returns 0, Run returns, and join completes. When creation failed,
    // Run has already returned and join does not wait.
    ~StandInTaskbar() {
        if (m_hwnd)
            ::PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
        m_thread.join();
    }
    // Null when the window could not be created. The test asserts on this before starting a frame.
    HWND get() const { return m_hwnd; }

private:
    // Everything goes to the default handling, except that destroying the window ends this
    // thread's message loop.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_DESTROY)
            ::PostQuitMessage(0);
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // Uses the system taskbar's class name, so that lookups by that class find this window. The
    // result of RegisterClassW is not checked. On a later construction in the same process, the
    // class registered the first time is still there and creation uses it.
    void Run(std::promise<HWND>& created) {
        WNDCLASSW cls{};
        cls.lpfnWndProc = &Proc;
        cls.hInstance = ::GetModuleHandleW(nullptr);
        cls.lpszClassName = L"Shell_TrayWnd";
        cls.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
        ::RegisterClassW(&cls);
        // WS_EX_TOOLWINDOW keeps the window off the taskbar itself. The popup style gives a
        // borderless window exactly at the requested rectangle.
        const HWND hwnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP | WS_VISIBLE,
                                            m_rect.left, m_rect.top, m_rect.right - m_rect.left,
                                            m_rect.bottom - m_rect.top, nullptr, nullptr, cls.hInstance, nullptr);
        // Set before the null check, so the constructor is released even when creation fails.
        created.set_value(hwnd);
        if (!hwnd)
            return;
        MSG msg;
        // Stops on WM_QUIT (return 0) and also on error (return -1).
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

    // Read by Run on the worker thread. It is written only in the constructor, before the thread
    // starts.
    RECT m_rect;
    // Written after future.get returns. Run never reads it; it only passes the handle through the
    // promise.
    HWND m_hwnd = nullptr;
    // Declared last and assigned in the constructor's body. The destructor joins it, so the object
    // never outlives its thread.
    std::thread m_thread;
};

// Each row pairs a taskbar position with the work area the frame is told about. The frame's
// maximised rectangle must be exactly that work area.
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
        // Declared before the frame, so the frame is destroyed first and the taskbar window after
        // it, at the end of each iteration.
        StandInTaskbar taskbar(c.taskbar);
        ASSERT_NE(taskbar.get(), nullptr);
        FrameSession frame;
        FrameOptions options;
        // The work area is passed as "left,top,right,bottom". For example, the left-taskbar row
        // gives "64,0," followed by the screen's right and bottom.
        options.workArea = std::to_wstring(c.work.left) + L"," + std::to_wstring(c.work.top) + L"," +
                           std::to_wstring(c.work.right) + L"," + std::to_wstring(c.work.bottom);
        ASSERT_TRUE(frame.Start(options)) << frame.Error();
        // Checked straight after Start, since the frame starts maximised.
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
int InkPixels(const skin_support::Capture& strip, int fromX, int toX) {
    // Scans rows 2 to kStrip-3, skipping two rows at each edge. Columns run from fromX up to toX,
    // cut off at the capture's width. A pixel counts when it is bright in red and green, with blue
    // above 140 but below green. For example, (250,240,180) counts, while white (255,255,255)
    // fails the blue-below-green rule.
    int count = 0;
    for (int y = 2; y < kStrip - 2; ++y)
        for (int x = fromX; x < toX && x < strip.Width(); ++x) {
            const skin_support::Rgb p = strip.At(x, y);
            if (p.r > 200 && p.g > 190 && p.b > 140 && p.b < p.g)
                ++count;
        }
    return count;
}

// Each case starts its own frame with a different game address. The first has a server name, the
// second none.
TEST(Frame, StripShowsTheServerNameFromTheGameUrl) {
    ORV_REQUIRE_SIM();
    struct Case {
        const char* name;
        std::wstring url;
        bool ink;
        const wchar_t* shot;
    } const cases[] = {
        {"svname=S1%E5%8C%BA shows [ S1区 ]", frame_test::SimGameUrl(), true, L"maximised.png"},
        {"no svname, no text", testing_support::sim::Base() + L"/play_gamecode/orv?gid=hyorv&account=x", false,
         L"maximised-no-server.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameSession frame;
        FrameOptions options;
        options.gameUrl = c.url;
        // This test does not use START_FRAME, because it passes options; the simulator check at
        // its top stands in for the macro's.
        ASSERT_TRUE(frame.Start(options)) << frame.Error();
        ::RedrawWindow(frame.Frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        PumpFor(500);
        const RECT window = WindowRect(frame.Frame());
        // The frame's window rectangle is on screen, so its top kStrip rows are the strip. Capture
        // coordinates therefore start at the frame's left edge.
        const auto strip = skin_support::CaptureScreen(
            RECT{window.left, window.top, window.right, window.top + kStrip});
        SaveShot(c.shot);
        // "[ S1区 ]" starts 5 pixels after the 203-pixel left picture.
        const int ink = InkPixels(strip, 203, 203 + 90);
        // More than 40 pale-yellow pixels count as text drawn. None at all are allowed when the
        // address has no server name.
        if (c.ink)
            EXPECT_GT(ink, 40);
        else
            EXPECT_EQ(ink, 0);
        // The pictures are there in both cases: the strip is not blank.
        EXPECT_GT(strip.Brightness(RECT{0, 0, 200, kStrip}), 0.0);
    }
}

// Counting uses the simulator's record of requested targets. Clearing it after the first load
// means only the refresh's fetch can satisfy the wait.
TEST(Frame, RefreshReloadsTheGameUrlOnceTheGameHasAnnounced) {
    FrameSession frame;
    START_FRAME(frame);
    // Let the first load finish before counting.
    PumpFor(1500);
    ASSERT_TRUE(testing_support::sim::ClearTargets());
    frame.ClickButton(IDC_BTN_REFRESH);
    const std::string target = frame_test::SimGameTarget();
    // Polls for up to 5 s until the game's target shows up among the requests.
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
    // This test calls Start with options, so it checks for the simulator itself.
    ORV_REQUIRE_SIM();
    FrameSession frame;
    FrameOptions options;
    // A game program that cannot start: the game never announces itself.
    options.gameProgram = L"C:\\missing\\nothing.exe";
    // Start returns without waiting for a game window that will never appear.
    options.waitForGame = false;
    ASSERT_TRUE(frame.Start(options)) << frame.Error();
    PumpFor(500);
    ASSERT_TRUE(testing_support::sim::ClearTargets());
    frame.ClickButton(IDC_BTN_REFRESH);
    PumpFor(1000);
    // Neither a page fetch nor a new process may follow the refresh. Either would mean a second
    // start.
    EXPECT_TRUE(testing_support::sim::Targets().empty());
    EXPECT_TRUE(frame.ProcessesStartedSince().empty());
    DWORD code = 0;
    // Wait with a timeout of 0 only checks whether the frame's process has ended. The exit code is
    // printed only if it has.
    EXPECT_FALSE(frame.Host().Wait(0, &code)) << "the frame ended with " << code;
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));
}

// Each key is pressed on the same frame in turn. After each one the frame must still run, stay
// visible, keep its rectangle and show no prompt.
TEST(Frame, EnterEscapeAndF5OnTheFrameChangeNothing) {
    FrameSession frame;
    START_FRAME(frame);
    PumpFor(1500);
    // The frame is activated so the keys reach it. Focus is then cleared so no child window, such
    // as the game's, takes them.
    frame.Activate();
    ::SetFocus(nullptr);
    const RECT before = WindowRect(frame.Frame());
    ASSERT_TRUE(testing_support::sim::ClearTargets());
    for (WORD key : {VK_RETURN, VK_ESCAPE, VK_F5}) {
        SCOPED_TRACE(key);
        skin_support::PressKey(key);
        PumpFor(400);
        DWORD code = 0;
        ASSERT_FALSE(frame.Host().Wait(0, &code)) << "the frame ended with " << code;
        EXPECT_TRUE(::IsWindowVisible(frame.Frame()));
        EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), before));
        EXPECT_EQ(frame.WaitForPrompt(0), nullptr);
    }
    // Checked once after all three keys. Any fetch of a target means one of the keys, in practice
    // F5, reloaded the game.
    EXPECT_TRUE(testing_support::sim::Targets().empty()) << "F5 on the frame reloaded the game";
}

// ---- Boss key and fullscreen with real key presses

class FrameHotkeys : public ::testing::Test {
protected:
    // Boss key F10 and fullscreen key F11 are written before the frame starts, so the frame reads
    // them at startup. A fatal failure here keeps the test body from running.
    void SetUp() override {
        ORV_REQUIRE_SIM();
        frame_test::WriteHotkeySettings(L"F10", L"F11");
        wchar_t boss[260] = {};
        // Reads the written value back from the Setting section, proving the settings hold F10
        // before the frame is started on them.
        ReadSetting(L"Setting", L"screentoggle", L"", boss);
        ASSERT_STREQ(boss, L"F10");
        ASSERT_TRUE(frame.Start()) << frame.Error();
        // The fullscreen key only acts on the active frame, as
        // FullScreenKeyDoesNothingWhileAnotherWindowIsActive shows, so every fixture test starts
        // with it in front.
        frame.Activate();
    }
    // Both windows must be visible. The boss key hides the game along with the frame.
    bool Shown() const { return ::IsWindowVisible(frame.Frame()) && ::IsWindowVisible(frame.Game()); }
    FrameSession frame;
};

// The first hide goes through the X server's keyboard, the first show through PressChord. Both
// paths must reach the frame.
TEST_F(FrameHotkeys, BossKeyHidesFrameAndGameAndShowsThemInTheSameState) {
    const RECT before = WindowRect(frame.Frame());
    ASSERT_TRUE(frame_test::XdoKey(L"F10"));
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(frame.Frame()); }));
    EXPECT_FALSE(::IsWindowVisible(frame.Game()));
    frame_test::PressChord({VK_F10});
    ASSERT_TRUE(frame.WaitFor([&] { return Shown(); }));
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));
    // The frame comes back in the same place and state it was hidden in.
    EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), before));

    // The same from the restored state.
    frame.ClickButton(IDC_BTN_RESTORE);
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsZoomed(frame.Frame()); }));
    // The restored rectangle is recorded so the second round trip can be compared with it exactly.
    const RECT restored = WindowRect(frame.Frame());
    frame_test::PressChord({VK_F10});
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(frame.Frame()); }));
    frame_test::PressChord({VK_F10});
    ASSERT_TRUE(frame.WaitFor([&] { return Shown(); }));
    EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), restored));
    EXPECT_FALSE(::IsZoomed(frame.Frame()));
}

// Both cases run on one frame. The second starts from the maximised state the first one brought
// back, then clicks restore.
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
        ASSERT_TRUE(frame.WaitFor([&] { return ::IsIconic(frame.Frame()) != FALSE; }));
        frame_test::PressChord({VK_F10});
        // The boss key must both un-minimise the frame and show it. Foreground is checked
        // separately, with its own timeout.
        ASSERT_TRUE(frame.WaitFor([&] { return !::IsIconic(frame.Frame()) && Shown(); }));
        EXPECT_TRUE(frame.WaitFor([&] { return ::GetForegroundWindow() == frame.Frame(); }, 1000));
        // The state before the minimise comes back, seen both in the zoom state and in which of
        // restore and maximise is shown.
        if (c.restoredFirst) {
            EXPECT_FALSE(::IsZoomed(frame.Frame()));
            EXPECT_TRUE(frame.ButtonShown(IDC_BTN_MAXIMIZE));
        } else {
            EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));
            EXPECT_TRUE(frame.ButtonShown(IDC_BTN_RESTORE));
        }
    }
}

// Unlike the minimise button in the previous test, a minimise from the system command survives the
// boss key's round trip: the frame comes back still iconic.
TEST_F(FrameHotkeys, BossKeyHidesAFrameMinimisedFromTheTaskbarAndShowsItMinimised) {
    ::SendMessageW(frame.Frame(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(frame.WaitFor([&] { return ::IsIconic(frame.Frame()) != FALSE; }));
    frame_test::PressChord({VK_F10});
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(frame.Frame()); }));
    frame_test::PressChord({VK_F10});
    ASSERT_TRUE(frame.WaitFor([&] { return ::IsWindowVisible(frame.Frame()) != FALSE; }));
    EXPECT_TRUE(::IsIconic(frame.Frame()));
}

// Fullscreen means the frame covers the whole screen, including any panel, every strip button is
// hidden, and the game fills the whole client area.
void ExpectFullScreen(const FrameSession& frame) {
    EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), frame_test::ScreenRect())) << Describe(WindowRect(frame.Frame()));
    for (const auto& spec : frame_layout::kButtons)
        EXPECT_FALSE(frame.ButtonShown(spec.id)) << spec.id;
    ExpectGameCovers(frame, true);
}

// The state fullscreen leaves to. It is always maximised, even when fullscreen was entered from
// restored.
void ExpectMaximisedWithButtons(const FrameSession& frame) {
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame())) << Describe(WindowRect(frame.Frame()));
    const RECT work = frame_test::WorkArea();
    ExpectButtonsLaidOut(frame, work.right - work.left, true);
    ExpectGameCovers(frame, false);
}

// The WaitFor only catches the frame's resize. The pump gives the game window and buttons time to
// follow before they are checked.
TEST_F(FrameHotkeys, FullScreenKeyTogglesTheActiveFrame) {
    frame_test::PressChord({VK_F11});
    ASSERT_TRUE(frame.WaitFor([&] { return SameRect(WindowRect(frame.Frame()), frame_test::ScreenRect()); }));
    PumpFor(300);
    ExpectFullScreen(frame);
    SaveShot(L"fullscreen.png");

    frame_test::PressChord({VK_F11});
    ASSERT_TRUE(frame.WaitFor([&] { return IsMaximisedOnWorkArea(frame.Frame()); }));
    PumpFor(300);
    ExpectMaximisedWithButtons(frame);
}

TEST_F(FrameHotkeys, FullScreenKeyDoesNothingWhileAnotherWindowIsActive) {
    // A green window at 100,100 to 500,400 takes the foreground. The click at its centre, 300,250,
    // makes it the active window through real input.
    skin_support::HostWindow other(RECT{100, 100, 500, 400}, RGB(0, 128, 0));
    ::SetForegroundWindow(other.m_hWnd);
    skin_support::ClickAt(300, 250);
    ASSERT_TRUE(frame.WaitFor([&] { return ::GetForegroundWindow() == other.m_hWnd; }));
    const RECT before = WindowRect(frame.Frame());
    frame_test::PressChord({VK_F11});
    PumpFor(500);
    // The frame kept its rectangle and still shows restore, so it is still maximised and not
    // fullscreen.
    EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), before)) << Describe(WindowRect(frame.Frame()));
    EXPECT_TRUE(frame.ButtonShown(IDC_BTN_RESTORE));
}

// Fullscreen is entered from the restored state through the button. Leaving it with F11 must not
// go back to restored.
TEST_F(FrameHotkeys, FullScreenEnteredFromRestoredIsLeftMaximised) {
    frame.ClickButton(IDC_BTN_RESTORE);
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsZoomed(frame.Frame()); }));
    frame.ClickButton(IDC_BTN_FULLSCREEN);
    ASSERT_TRUE(frame.WaitFor([&] { return SameRect(WindowRect(frame.Frame()), frame_test::ScreenRect()); }));
    ExpectFullScreen(frame);
    // The frame is activated again before F11, since the key acts only on the active frame.
    frame.Activate();
    frame_test::PressChord({VK_F11});
    ASSERT_TRUE(frame.WaitFor([&] { return IsMaximisedOnWorkArea(frame.Frame()); }));
    PumpFor(300);
    ExpectMaximisedWithButtons(frame);
}

// Alt+F4 in fullscreen brings up the quit prompt. Cancel keeps the frame running, and it ends up
// maximised with its buttons, not still fullscreen.
TEST_F(FrameHotkeys, AltF4InFullScreenAsksAndCancelLeavesFullScreen) {
    frame_test::PressChord({VK_F11});
    ASSERT_TRUE(frame.WaitFor([&] { return SameRect(WindowRect(frame.Frame()), frame_test::ScreenRect()); }));
    frame.Activate();
    frame_test::PressChord({VK_MENU, VK_F4});
    // Waits up to 3 s for the prompt window the frame puts up.
    const HWND prompt = frame.WaitForPrompt(3000);
    ASSERT_NE(prompt, nullptr);
    frame.Answer(prompt, IDCANCEL);
    ASSERT_TRUE(frame.WaitFor([&] { return IsMaximisedOnWorkArea(frame.Frame()); }));
    PumpFor(300);
    ExpectMaximisedWithButtons(frame);
    DWORD code = 0;
    // A timeout of 0 just checks that the frame's process has not ended.
    EXPECT_FALSE(frame.Host().Wait(0, &code));
}

// Each case rewrites the settings and starts its own frame, which is destroyed at the end of the
// iteration.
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
        // A null setting leaves screentoggle out, and then the boss key is '0'. The fullscreen key
        // stays F11 in every case.
        frame_test::WriteHotkeySettings(c.setting, L"F11");
        FrameSession frame;
        ASSERT_TRUE(frame.Start()) << frame.Error();
        // F10 is pressed first to show it is not a fixed boss key. The frame must stay visible.
        frame_test::PressChord({VK_F10});
        PumpFor(400);
        EXPECT_TRUE(::IsWindowVisible(frame.Frame())) << "F10 is not the boss key here";
        // The chord from the row hides the frame, and the same chord shows it again.
        frame_test::PressChord(c.chord);
        EXPECT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(frame.Frame()); }));
        frame_test::PressChord(c.chord);
        EXPECT_TRUE(frame.WaitFor([&] { return ::IsWindowVisible(frame.Frame()) != FALSE; }));
    }
}

// ---- Tray icon

TEST(FrameTray, LeftClickShowsAHiddenFrameInFrontAndLeavesAMinimisedOneMinimised) {
    // The boss-key button hides the frame, but the tray icon must remain so the frame can be
    // brought back.
    FrameSession frame;
    START_FRAME(frame);
    frame.ClickButton(IDC_BTN_BOSSKEY);
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(frame.Frame()); }));
    EXPECT_TRUE(frame.TrayIconPresent());
    ::PostMessageW(frame.Frame(), WM_USER + 1, 0, WM_LBUTTONDOWN);
    ASSERT_TRUE(frame.WaitFor([&] { return ::IsWindowVisible(frame.Frame()) != FALSE; }));
    // Shown again and brought to the front, within a second, back in the maximised state.
    EXPECT_TRUE(frame.WaitFor([&] { return ::GetForegroundWindow() == frame.Frame(); }, 1000));
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));

    ::SendMessageW(frame.Frame(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(frame.WaitFor([&] { return ::IsIconic(frame.Frame()) != FALSE; }));
    ::PostMessageW(frame.Frame(), WM_USER + 1, 0, WM_LBUTTONDOWN);
    PumpFor(500);
    EXPECT_TRUE(::IsIconic(frame.Frame()));
    EXPECT_TRUE(::IsWindowVisible(frame.Frame()));
}

// "#32768" is the class of popup menus. The return value of WaitFor is ignored. On timeout this
// returns whatever the last lookup found, which may be null or a hidden menu.
HWND WaitForMenu(const FrameSession& frame) {
    HWND menu = nullptr;
    frame.WaitFor([&] {
        menu = ::FindWindowW(L"#32768", nullptr);
        return menu && ::IsWindowVisible(menu);
    });
    return menu;
}

// Opens the tray menu with the cursor at a known place and picks an entry
// by its position with the keyboard.
void PickTrayEntry(const FrameSession& frame, int position) {
    skin_support::MoveMouse(700, 500);
    ::PostMessageW(frame.Frame(), WM_USER + 1, 0, WM_RBUTTONUP);
    ASSERT_NE(WaitForMenu(frame), nullptr);
    for (int i = 0; i <= position; ++i)
        frame_test::PressChord({VK_DOWN});
    frame_test::PressChord({VK_RETURN});
}

// Opens the tray menu and checks two things: its placement relative to the cursor, then the
// entries in the menu resource.
TEST(FrameTray, RightClickOpensTheMenuLeftOfTheCursor) {
    FrameSession frame;
    START_FRAME(frame);
    skin_support::MoveMouse(700, 500);
    // Lets the cursor move take effect before the menu is asked for, so the menu sees the new
    // position.
    PumpFor(100);
    ::PostMessageW(frame.Frame(), WM_USER + 1, 0, WM_RBUTTONUP);
    const HWND menu = WaitForMenu(frame);
    ASSERT_NE(menu, nullptr);
    const RECT r = WindowRect(menu);
    // The left edge must be 130 pixels left of the cursor's x (700 gives 570), and the top at the
    // cursor's y (500).
    EXPECT_EQ(r.left, 700 - 130) << Describe(r);
    EXPECT_EQ(r.top, 500) << Describe(r);
    // Escape closes the menu, and the test waits until it is hidden before reading the resource.
    frame_test::PressChord({VK_ESCAPE});
    EXPECT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(menu); }));

    // The entries the menu resource gives, in order.
    const fw::UniqueMenu loaded(::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    ASSERT_TRUE(loaded);
    // The tray menu is the resource's first popup. Its three positions match the positions
    // PickTrayEntry is given: 0, 1 and 2.
    HMENU popup = ::GetSubMenu(loaded.get(), 0);
    ASSERT_EQ(::GetMenuItemCount(popup), 3);
    const struct {
        UINT id;
        const wchar_t* text;
    } entries[] = {{ID_TRAY_SHOWHIDE, L"隐藏/显示(F10)"}, {ID_TRAY_CLEARCACHE, L"清理缓存"}, {ID_TRAY_EXIT, L"退出"}};
    for (int i = 0; i < 3; ++i) {
        wchar_t text[64] = {};
        ::GetMenuStringW(popup, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        EXPECT_EQ(::GetMenuItemID(popup, i), entries[i].id);
        EXPECT_STREQ(text, entries[i].text);
    }
}

// With the boss key set to Ctrl+Shift+B, the menu's show/hide entry still hides the frame and
// shows it again maximised.
TEST(FrameTray, ShowHideEntryTogglesTheFrameWhateverTheBossKey) {
    ORV_REQUIRE_SIM();
    frame_test::WriteHotkeySettings(L"Ctrl+Shift+B", L"F11");
    FrameSession frame;
    ASSERT_TRUE(frame.Start()) << frame.Error();
    PickTrayEntry(frame, 0);
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(frame.Frame()); }));
    PickTrayEntry(frame, 0);
    ASSERT_TRUE(frame.WaitFor([&] { return ::IsWindowVisible(frame.Frame()) != FALSE; }));
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));
}

// The cache is cleared twice, from the tray entry at position 1 and then from the button. After
// each, no prompt or cover may remain and the frame must still run.
TEST(FrameTray, ClearCacheCoversTheFrameUntilTheWorkerIsDone) {
    FrameSession frame;
    START_FRAME(frame);
    PickTrayEntry(frame, 1);
    // The overlay goes away again once the worker reports; the frame lives on.
    PumpFor(1500);
    EXPECT_EQ(frame.WaitForPrompt(0), nullptr);
    DWORD code = 0;
    EXPECT_FALSE(frame.Host().Wait(0, &code));
    frame.ClickButton(IDC_BTN_CLEARCACHE);
    PumpFor(1500);
    EXPECT_EQ(frame.WaitForPrompt(0), nullptr);
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));
    // The strip's buttons are drawn again once the cover is gone, not left black.
    const RECT window = WindowRect(frame.Frame());
    // The client area is the whole window and starts at its top-left, so the buttons' client
    // rectangles index straight into this capture.
    const auto strip = skin_support::CaptureScreen(RECT{window.left, window.top, window.right, window.top + kStrip});
    SaveShot(L"after-clear-cache.png");
    // Only buttons that are shown are measured. Brightness is divided by the area, giving an
    // average per pixel that must exceed 40.
    for (const auto& spec : frame_layout::kButtons) {
        if (!frame.ButtonShown(spec.id))
            continue;
        SCOPED_TRACE("button " + std::to_string(spec.id));
        const RECT r = RectInClientOf(frame.Button(spec.id), frame.Frame());
        const double perPixel = strip.Brightness(r) / ((r.right - r.left) * (r.bottom - r.top));
        EXPECT_GT(perPixel, 40.0) << Describe(r);
    }
}

// Files in the browser cache keep the worker busy for a while.
void FillCacheFolder(int files) {
    // Gets the browser cache folder from the shell and creates a "busy" folder under it. The
    // return value of SHGetFolderPathW is not checked.
    wchar_t cache[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_INTERNET_CACHE, nullptr, SHGFP_TYPE_CURRENT, cache);
    const std::wstring folder = std::wstring(cache) + L"\\busy";
    testing_support::MakeFolders(folder);
    // Writes files f0.htm to f(n-1).htm of 1024 bytes each. For example, 3000 files make about 3
    // MB for the worker to remove.
    for (int i = 0; i < files; ++i)
        testing_support::WriteFileBytes(folder + L"\\f" + std::to_wstring(i) + L".htm", std::string(1024, 'x'));
}

// From the click to the worker's end the overlay lies exactly over the
// frame while the frame still answers; two clearings at once both end and
// the overlay goes away.
TEST(FrameTray, OverlayCoversTheFrameWhileClearingsRunAndTheFrameAnswers) {
    FrameSession frame;
    START_FRAME(frame);
    // Fills the cache before the click, so the clearing lasts long enough to be observed.
    FillCacheFolder(3000);
    frame.ClickButton(IDC_BTN_CLEARCACHE);
    HWND overlay = nullptr;
    // WaitForPrompt(0) is polled for the cover window. The handle is kept so the same window can
    // be watched until it goes.
    ASSERT_TRUE(frame.WaitFor([&] { return (overlay = frame.WaitForPrompt(0)) != nullptr; }, 3000));
    // The cover lies exactly over the frame's window rectangle.
    EXPECT_TRUE(SameRect(WindowRect(overlay), WindowRect(frame.Frame())))
        << Describe(WindowRect(overlay)) << " over " << Describe(WindowRect(frame.Frame()));
    // A second clearing from the tray while the first runs.
    PickTrayEntry(frame, 1);
    // WM_NULL does nothing. A nonzero return within 1000 ms proves the frame's thread is still
    // handling messages during the clearing.
    DWORD_PTR answer = 0;
    EXPECT_NE(::SendMessageTimeoutW(frame.Frame(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer), 0)
        << "the frame does not answer while the cache is cleared";
    // Allows up to 60 s for both clearings to finish and the cover to be hidden.
    EXPECT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(overlay); }, 60000)) << "the overlay stayed";
    DWORD code = 0;
    EXPECT_FALSE(frame.Host().Wait(0, &code));
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));
}

// ---- Quitting

TEST(FrameClose, EveryCloseRequestAsksAndCancelChangesNothing) {
    // All four requests run on one frame. Each cancel must leave it exactly as it was before the
    // next request.
    ORV_REQUIRE_SIM();
    struct Case {
        const char* name;
        // A captureless lambda converts to this plain function pointer, so each row carries its
        // own way of asking to close.
        void (*request)(const FrameSession&);
        UINT answer;
    } const cases[] = {
        {"close button, Cancel", [](const FrameSession& f) { f.ClickButton(IDC_BTN_CLOSE); }, IDCANCEL},
        {"close button, the box's close", [](const FrameSession& f) { f.ClickButton(IDC_BTN_CLOSE); },
         IDC_MSGBOX_CLOSE},
        {"tray exit, Cancel", [](const FrameSession& f) { PickTrayEntry(f, 2); }, IDCANCEL},
        {"Alt+F4, Cancel",
         [](const FrameSession& f) {
             f.Activate();
             frame_test::PressChord({VK_MENU, VK_F4});
         },
         IDCANCEL},
    };
    FrameSession frame;
    ASSERT_TRUE(frame.Start()) << frame.Error();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Raises the quit prompt in this row's way, then answers it with the row's button.
        c.request(frame);
        const HWND prompt = frame.WaitForPrompt(3000);
        ASSERT_NE(prompt, nullptr);
        frame.Answer(prompt, c.answer);
        // The prompt is considered gone whether it was destroyed or only hidden.
        EXPECT_TRUE(frame.WaitFor([&] { return !::IsWindow(prompt) || !::IsWindowVisible(prompt); }));
        DWORD code = 0;
        // Gives the frame 300 ms to end. It must not.
        EXPECT_FALSE(frame.Host().Wait(300, &code));
        EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));
        EXPECT_TRUE(frame.TrayIconPresent());
        // The game process still runs: a wait with timeout 0 times out.
        EXPECT_EQ(::WaitForSingleObject(frame.GameProcess(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    }
}

// A new frame is started for each case, since OK ends it.
TEST(FrameClose, OkRemovesTheTrayIconEndsTheGameAndExitsWithZero) {
    ORV_REQUIRE_SIM();
    struct Case {
        const char* name;
        void (*request)(const FrameSession&);
    } const cases[] = {
        {"close button", [](const FrameSession& f) { f.ClickButton(IDC_BTN_CLOSE); }},
        {"tray exit", [](const FrameSession& f) { PickTrayEntry(f, 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameSession frame;
        ASSERT_TRUE(frame.Start()) << frame.Error();
        c.request(frame);
        const HWND prompt = frame.WaitForPrompt(3000);
        ASSERT_NE(prompt, nullptr);
        frame.Answer(prompt, IDOK);
        // Starts at 1 so that a Wait that never fills it in cannot pass the check for 0.
        DWORD code = 1;
        // Hiding and destroying a window each cost Wine without a window
        // manager up to two seconds.
        ASSERT_TRUE(frame.Host().Wait(20000, &code))
            << "frame window " << ::IsWindow(frame.Frame()) << ::IsWindowVisible(frame.Frame()) << ", prompt "
            << ::IsWindow(prompt) << ::IsWindowVisible(prompt) << ", game ended "
            << (::WaitForSingleObject(frame.GameProcess(), 0) == WAIT_OBJECT_0);
        // The frame exits with 0. The game process must end within 3 s, and the tray icon must be
        // removed.
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(::WaitForSingleObject(frame.GameProcess(), 3000), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_FALSE(frame.TrayIconPresent());
    }
}

// The launcher is killed with no chance to clean up. The game must still end, and the elapsed time
// is measured.
TEST(FrameClose, KillingTheLauncherEndsTheGameWithinTwoSeconds) {
    FrameSession frame;
    START_FRAME(frame);
    frame.Host().Kill();
    const DWORD start = ::GetTickCount();
    // Waits up to 4000 ms so that a late end is reported by the timing check below instead of
    // hanging the test.
    ASSERT_EQ(::WaitForSingleObject(frame.GameProcess(), 4000), static_cast<DWORD>(WAIT_OBJECT_0));
    // Unsigned subtraction of the tick counts stays correct even if the counter wraps between the
    // two reads.
    EXPECT_LE(::GetTickCount() - start, 2500u);
}

// ---- Server re-selection

TEST(FrameServer, CancelChangesNothing) {
    FrameSession frame;
    START_FRAME(frame);
    frame.ClickButton(IDC_BTN_SERVER);
    const HWND prompt = frame.WaitForPrompt(3000);
    ASSERT_NE(prompt, nullptr);
    frame.Answer(prompt, IDCANCEL);
    DWORD code = 0;
    EXPECT_FALSE(frame.Host().Wait(500, &code));
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));
    EXPECT_EQ(::WaitForSingleObject(frame.GameProcess(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(frame.ProcessesStartedSince().empty());
}

// OK on the server-choice prompt hides the frame, ends the game, and ends the frame with 0.
// Exactly one new process then starts, and it keeps running.
TEST(FrameServer, OkHidesTheFrameEndsTheGameAndStartsAFreshLauncher) {
    FrameSession frame;
    START_FRAME(frame);
    frame.ClickButton(IDC_BTN_SERVER);
    const HWND prompt = frame.WaitForPrompt(3000);
    ASSERT_NE(prompt, nullptr);
    frame.Answer(prompt, IDOK);
    // Hidden before anything else happens; Wine without a window manager
    // takes up to two seconds to report a hidden window.
    EXPECT_TRUE(frame.WaitFor([&] { return !::IsWindow(frame.Frame()) || !::IsWindowVisible(frame.Frame()); }, 5000));
    EXPECT_EQ(::WaitForSingleObject(frame.GameProcess(), 3000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 1;
    ASSERT_TRUE(frame.Host().Wait(20000, &code));
    EXPECT_EQ(code, 0u);
    // The fresh launcher: the shipped program in the launcher role.
    std::vector<DWORD> fresh;
    // WaitFor's result is ignored here. The size check below fails if no process appeared.
    frame.WaitFor([&] {
        fresh = frame.ProcessesStartedSince();
        return !fresh.empty();
    });
    // Exactly one process started since the session began, which is the fresh launcher.
    ASSERT_EQ(fresh.size(), 1u);
    // The handle needs terminate rights, since the test ends the launcher itself, and synchronize
    // rights so it can be waited on.
    fw::UniqueKernelHandle launcher(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, fresh[0]));
    ASSERT_TRUE(launcher);
    // Still running: it waits in its login window.
    EXPECT_EQ(::WaitForSingleObject(launcher.get(), 1000), static_cast<DWORD>(WAIT_TIMEOUT));
    ::TerminateProcess(launcher.get(), 0);
    ::WaitForSingleObject(launcher.get(), 3000);
}

// ---- The game's return after its process ended on its own

constexpr wchar_t kReloading[] = L"\u6e38\u620f\u91cd\u65b0\u52a0\u8f7d\u4e2d\u2026\u2026";

// Exit code 1. Its signature matches driver::CrashFromOutside, so both can fill the table of ways
// to end the game.
bool EndFromTheTaskManager(HANDLE process) { return ::TerminateProcess(process, 1) != FALSE; }

// Used after ClearTargets, so only a fetch made after that point counts.
bool SimServedTheGameAgain() {
    const auto targets = testing_support::sim::Targets();
    return std::find(targets.begin(), targets.end(), frame_test::SimGameTarget()) != targets.end();
}

// MapWindowPoints with two points converts both corners from the frame's client coordinates to
// screen coordinates, matching WindowRect of the cover.
RECT GameAreaOnScreen(const FrameSession& frame, bool wholeClient) {
    RECT area = GameArea(frame, wholeClient);
    ::MapWindowPoints(frame.Frame(), nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

// Ends the game process from the task manager and waits until its window is
// gone, before the frame has had the time to notice.
void EndGameAndSeeItsWindowGo(const FrameSession& frame) {
    // The handle is taken before the process ends. Afterwards the game window can only be checked
    // for being destroyed.
    const HWND old = frame.Game();
    ASSERT_TRUE(EndFromTheTaskManager(frame.GameProcess()));
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindow(old); }, 10000)) << "the game window outlived its process";
}

// Ends the game process and follows the one the frame starts in its place;
// `overlay` is the cover seen meanwhile (null when none showed).
void EndGameAndFollowTheNext(FrameSession& frame, bool (*end)(HANDLE), HWND* overlay = nullptr) {
    // A handle of its own to the old process, held across FollowNextGame, so the final wait
    // watches exactly that process.
    fw::UniqueKernelHandle old(::OpenProcess(SYNCHRONIZE, FALSE, frame.GameProcessId()));
    ASSERT_TRUE(old);
    ASSERT_TRUE(end(frame.GameProcess()));
    const HWND last = frame.Game();
    // The first cover seen is kept. It is polled inside the same predicate because the cover may
    // be gone by the time the new window is found.
    HWND seen = nullptr;
    ASSERT_TRUE(frame.WaitFor(
        [&] {
            if (!seen)
                seen = frame.WaitForPrompt(0);
            // Any game window under the frame other than the last one means a new game has
            // arrived. The wait allows up to 30 s.
            const HWND next = driver::WaitForGameWindow(frame.Frame(), 0);
            return next && next != last;
        },
        30000))
        << "no game came back; the old window " << (::IsWindow(last) ? "lives" : "is gone");
    // A timeout of 0: the new window is already there. The session just takes on the new game.
    ASSERT_TRUE(frame.FollowNextGame(0));
    if (overlay)
        *overlay = seen;
    // The old process must have ended within 5 s. A replacement alongside a live old game fails
    // here.
    EXPECT_EQ(::WaitForSingleObject(old.get(), 5000), static_cast<DWORD>(WAIT_OBJECT_0)) << "the old game lives on";
}

// Ended from the task manager or by a fault in it, the game comes back
// within moments: a cover with its own text over the game's area, a new game
// process started the same way, its window the frame's child in its place,
// the game address fetched again, the cover gone.
TEST(FrameGameReturn, AGameEndedFromOutsideComesBackStartedTheSameWay) {
    // Both ways run on the same frame. The second ends the game that came back after the first.
    const struct {
        const char* name;
        bool (*end)(HANDLE);
    } ways[] = {
        {"ended from the task manager", &EndFromTheTaskManager},
        {"a fault in the game process", &driver::CrashFromOutside},
    };
    FrameSession frame;
    START_FRAME(frame);
    // The command line is captured once from the first game. Every game that comes back must have
    // been started with exactly the same one.
    const std::wstring commandLine = driver::CommandLineOf(frame.GameProcess());
    ASSERT_FALSE(commandLine.empty());
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Each iteration clears the simulator's record afterwards. The next fetch can then only
        // come from the game's return.
        PumpFor(1000);  // the page's first load is not counted
        ASSERT_TRUE(testing_support::sim::ClearTargets());
        const DWORD start = ::GetTickCount();
        HWND overlay = nullptr;
        ASSERT_NO_FATAL_FAILURE(EndGameAndFollowTheNext(frame, way.end, &overlay));
        // The whole return, from the end of the old process to the new game window, must take less
        // than 15 s.
        EXPECT_LT(::GetTickCount() - start, 15000u);
        ASSERT_NE(overlay, nullptr) << "no cover while the game came back";
        wchar_t text[64] = {};
        ::GetWindowTextW(overlay, text, 64);
        EXPECT_STREQ(text, kReloading);
        // The cover lies over the game's area below the strip, in screen coordinates, not over the
        // whole frame.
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
    // The game window is gone before the frame reacts, and refresh is clicked at that moment.
    // After following one new game, 2 s pass without any further process.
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
    // Each answer runs on a new frame, because Cancel ends it.
    for (const UINT answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        FrameSession frame;
        START_FRAME(frame);
        // The first three ends each bring the game back normally.
        for (int restart = 1; restart <= 3; ++restart) {
            SCOPED_TRACE(restart);
            ASSERT_NO_FATAL_FAILURE(EndGameAndFollowTheNext(frame, &EndFromTheTaskManager));
        }
        // The fourth end is not followed. A box must appear instead, found by the host's process
        // id and the box's title.
        ASSERT_TRUE(EndFromTheTaskManager(frame.GameProcess()));
        const HWND box = driver::WaitForQuestion(frame.Host().Id(), L"\u63d0\u793a", 15000);
        ASSERT_NE(box, nullptr) << "no box after the fourth end";
        // While the box is up, no game window is under the frame, and for 1.5 s no process starts.
        EXPECT_TRUE(frame.WaitFor([&] { return driver::WaitForGameWindow(frame.Frame(), 0) == nullptr; }, 5000));
        PumpFor(1500);
        EXPECT_TRUE(frame.ProcessesStartedSince().empty()) << "a game was started while asking";
        driver::Answer(box, static_cast<int>(answer));
        ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(box); }, 5000)) << "the box stayed";
        // OK must start a game again. Otherwise a screenshot and the state of the frame are
        // recorded before failing.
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
            // Skips the checks meant for Cancel.
            continue;
        }
        // Starts at 1 so that an unfilled code cannot pass the check for 0.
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
        // The fresh launcher must reach its login window within 30 s. It is then terminated, so
        // that nothing outlives the test.
        EXPECT_NE(driver::WaitForLoginWindow(fresh[0], 30000), nullptr) << "the fresh launcher shows no login";
        ::TerminateProcess(launcher.get(), 0);
        ::WaitForSingleObject(launcher.get(), 3000);
    }
}

// Quitting while a game is on its way back leaves no game process behind.
TEST(FrameGameReturn, QuitWhileTheGameComesBackLeavesNoGameProcess) {
    // The game window is gone and the frame has not yet restarted the game when close is clicked
    // and OK is given.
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
    // Polls for up to 10 s until no process started during the session is left running.
    EXPECT_TRUE(frame.WaitFor([&] { return frame.ProcessesStartedSince().empty(); }, 10000))
        << "a game process outlived the frame";
}

// A game that ends while a question is up comes back once it is answered,
// not under it (its cover would hide the question).
TEST(FrameGameReturn, AGameEndedWhileTheQuitPromptIsUpComesBackAfterCancel) {
    // The quit prompt is raised first. The game is then ended while the prompt is still up.
    FrameSession frame;
    START_FRAME(frame);
    frame.ClickButton(IDC_BTN_CLOSE);
    const HWND prompt = driver::WaitForQuestion(frame.Host().Id(), L"\u5173\u95ed\u63d0\u793a", 5000);
    ASSERT_NE(prompt, nullptr);
    ASSERT_NO_FATAL_FAILURE(EndGameAndSeeItsWindowGo(frame));
    PumpFor(1500);
    // No game may start in 1.5 s while the prompt is up, and the prompt must still be shown.
    EXPECT_TRUE(frame.ProcessesStartedSince().empty()) << "a game started under the prompt";
    EXPECT_TRUE(::IsWindowVisible(prompt));
    driver::Answer(prompt, IDCANCEL);
    // Cancel releases the restart. A new game must follow within 20 s and fill the area below the
    // strip.
    ASSERT_TRUE(frame.FollowNextGame(20000)) << "the game did not come back after Cancel";
    EXPECT_TRUE(frame.WaitFor([&] { return GameCovers(frame, false); }, 5000));
}

// The game that comes back takes the frame's state: fullscreen, or hidden
// by the boss key (it stays hidden until the key brings the frame back).
TEST_F(FrameHotkeys, AGameThatComesBackInFullScreenCoversTheWholeClient) {
    // The frame and game are put into fullscreen first, and the test waits for both.
    frame_test::PressChord({VK_F11});
    ASSERT_TRUE(frame.WaitFor([&] { return SameRect(WindowRect(frame.Frame()), frame_test::ScreenRect()); }));
    ASSERT_TRUE(frame.WaitFor([&] { return GameCovers(frame, true); }));
    HWND overlay = nullptr;
    ASSERT_NO_FATAL_FAILURE(EndGameAndFollowTheNext(frame, &EndFromTheTaskManager, &overlay));
    // A cover may not be seen in fullscreen. When one is, it must span the whole client area in
    // screen coordinates.
    if (overlay)
        EXPECT_TRUE(SameRect(WindowRect(overlay), GameAreaOnScreen(frame, true))) << Describe(WindowRect(overlay));
    EXPECT_TRUE(frame.WaitFor([&] { return GameCovers(frame, true); }, 5000))
        << Describe(RectInClientOf(frame.Game(), frame.Frame()));
    // The frame is still fullscreen. F11 then leaves to a fully settled maximised state.
    EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), frame_test::ScreenRect()));
    frame_test::PressChord({VK_F11});
    EXPECT_TRUE(frame.WaitFor([&] { return SettledMaximised(frame); }, 5000));
}

// The frame is hidden with the boss key before the game is ended. No cover may appear over the
// hidden frame.
TEST_F(FrameHotkeys, AGameThatComesBackWhileTheBossKeyHidesTheFrameStaysHidden) {
    frame_test::PressChord({VK_F10});
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(frame.Frame()); }));
    HWND overlay = nullptr;
    ASSERT_NO_FATAL_FAILURE(EndGameAndFollowTheNext(frame, &EndFromTheTaskManager, &overlay));
    EXPECT_EQ(overlay, nullptr) << "a cover showed over a hidden frame";
    // The frame and the new game window both stay hidden for 1 s after the return.
    PumpFor(1000);
    EXPECT_FALSE(::IsWindowVisible(frame.Frame()));
    EXPECT_FALSE(::IsWindowVisible(frame.Game()));
    // The boss key shows both again, and the frame settles maximised with the game below the
    // strip.
    frame_test::PressChord({VK_F10});
    ASSERT_TRUE(frame.WaitFor([&] { return Shown(); }));
    EXPECT_TRUE(frame.WaitFor([&] { return SettledMaximised(frame); }, 5000));
}

}  // namespace
