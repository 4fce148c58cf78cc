// The game process against a stand-in frame: placement, the frame<->game
// messages, keys, navigation and how the process ends.
#include "app/command_line.h"
#include "app/window_messages.h"
#include "gamewnd/harness.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;
using namespace gamewnd_test;

namespace {

const std::wstring kProgram = ORV_LAUNCHER_EXE;
constexpr int kViewId = 10000;


std::wstring GameCommandLine(const std::wstring& program, HWND frame, const std::wstring& url) {
    return GameProcessCommandLine(program, static_cast<long>(reinterpret_cast<LONG_PTR>(frame)), url);
}

std::string Show(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// A window's rectangle in its parent's client coordinates.
std::string RectIn(HWND hwnd, HWND parent) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return Show(r);
}


class GameWindow : public ::testing::Test {
protected:
    void Start(const std::wstring& url = L"http://127.0.0.1:1/play_gamecode/orv") {
        m_game = Process::Start(kProgram, GameCommandLine(kProgram, m_frame.get(), url));
        ASSERT_TRUE(m_game.Started());
        ASSERT_TRUE(PumpUntil([&] { return !m_frame.Messages(WM_GAMEWND_READY).empty(); }, 30000));
        m_gameWnd = reinterpret_cast<HWND>(m_frame.Messages(WM_GAMEWND_READY).front().wParam);
        // The announcement comes first; the page view follows at once.
        ASSERT_TRUE(PumpUntil([&] { return View() != nullptr; }, 15000));
    }

    HWND View() const { return ::GetDlgItem(m_gameWnd, kViewId); }

    // The game window under the strip (or over the whole client area), the
    // view filling it.
    void ExpectPlaced(bool coverStrip) {
        RECT client{};
        ::GetClientRect(m_frame.get(), &client);
        if (!coverStrip)
            client.top += kFrameTitleStripHeight;
        EXPECT_EQ(RectIn(m_gameWnd, m_frame.get()), Show(client));
        EXPECT_TRUE(::IsWindowVisible(m_gameWnd));
        RECT gameClient{};
        ::GetClientRect(m_gameWnd, &gameClient);
        ASSERT_NE(View(), nullptr);
        EXPECT_EQ(RectIn(View(), m_gameWnd), Show(gameClient));
    }

    bool StillRunning() const { return !m_game.Wait(0); }

    TestFrame m_frame;
    Process m_game;
    HWND m_gameWnd = nullptr;
};

TEST_F(GameWindow, AnnouncesItselfOnceAsChildUnderTheTitleStrip) {
    Start();
    PumpFor(1500);  // a second announcement would have come by now
    ASSERT_EQ(m_frame.Messages(WM_GAMEWND_READY).size(), 1u);
    EXPECT_EQ(m_frame.Messages(WM_GAMEWND_READY).front().lParam, 0);
    ASSERT_TRUE(::IsWindow(m_gameWnd));
    DWORD owner = 0;
    ::GetWindowThreadProcessId(m_gameWnd, &owner);
    EXPECT_EQ(owner, m_game.Id());
    EXPECT_EQ(::GetParent(m_gameWnd), m_frame.get());
    EXPECT_TRUE(::GetWindowLongPtrW(m_gameWnd, GWL_STYLE) & WS_CHILD);
    ExpectPlaced(false);

    HWND view = View();
    ASSERT_NE(view, nullptr);
    wchar_t name[64] = {};
    ::GetWindowTextW(view, name, 64);
    EXPECT_STREQ(name, L"MyWebBrowser");
    EXPECT_TRUE(::GetWindowLongPtrW(view, GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_TRUE(::IsWindowVisible(view));
}

TEST_F(GameWindow, ResizeFollowsTheFrame) {
    Start();
    struct Step {
        const char* what;
        int frameWidth, frameHeight;  // 0: leave the frame as it is
        bool hideFirst;
        WPARAM wParam;
    };
    const Step steps[] = {
        {"cover the whole client area", 0, 0, false, 1},
        {"back under the strip", 0, 0, false, 0},
        {"frame made smaller", 640, 400, false, 0},
        {"frame made larger, fullscreen", 1024, 700, false, 1},
        {"any non-zero value covers the strip", 0, 0, false, 7},
        {"a hidden game window is shown again", 900, 650, true, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.frameWidth)
            ::SetWindowPos(m_frame.get(), nullptr, 0, 0, step.frameWidth, step.frameHeight,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (step.hideFirst) {
            ::ShowWindow(m_gameWnd, SW_HIDE);
            ASSERT_TRUE(PumpUntil([&] { return !::IsWindowVisible(m_gameWnd); }, 5000));
        }
        EXPECT_EQ(::SendMessageW(m_gameWnd, WM_GAMEWND_RESIZE, step.wParam, 0), 0);
        ExpectPlaced(step.wParam != 0);
    }
}

TEST_F(GameWindow, EscapeEnterAndDialogCommandsNeverCloseIt) {
    Start();
    HWND view = View();
    ASSERT_NE(view, nullptr);
    // The browser's own windows inside the view take the keys in real use.
    std::vector<HWND> targets = {m_gameWnd, view};
    for (HWND inner = ::GetWindow(view, GW_CHILD); inner; inner = ::GetWindow(inner, GW_CHILD))
        targets.push_back(inner);
    for (HWND target : targets) {
        for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
            ::PostMessageW(target, WM_KEYDOWN, key, 1);
            ::PostMessageW(target, WM_CHAR, key == VK_ESCAPE ? 27 : 13, 1);
            ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
        }
    }
    ::PostMessageW(m_gameWnd, WM_COMMAND, IDOK, 0);
    ::PostMessageW(m_gameWnd, WM_COMMAND, IDCANCEL, 0);
    PumpFor(1500);
    EXPECT_TRUE(StillRunning());
    EXPECT_TRUE(::IsWindow(m_gameWnd));
    EXPECT_TRUE(::IsWindowVisible(m_gameWnd));
    EXPECT_EQ(View(), view);
}

TEST_F(GameWindow, FrameCloseEndsTheProcessThroughItsMessageLoop) {
    Start();
    ASSERT_NE(View(), nullptr);
    const double sent = NowMs();
    ::SendMessageW(m_gameWnd, WM_CLOSE, 0, 0);
    // The page view is gone by the time the frame's call returns.
    EXPECT_EQ(View(), nullptr);
    DWORD exitCode = 1;
    ASSERT_TRUE(PumpUntil([&] { return m_game.Wait(0, &exitCode); }, 10000));
    EXPECT_EQ(exitCode, 0u);
    // The frame is still there: only the message loop can have ended it, and
    // well before the watchdog's second.
    EXPECT_LT(NowMs() - sent, 900.0);
    EXPECT_TRUE(::IsWindow(m_frame.get()));
}

TEST_F(GameWindow, SecondCloseOnlyQuitsAgain) {
    Start();
    ::SendMessageW(m_gameWnd, WM_CLOSE, 0, 0);
    ::PostMessageW(m_gameWnd, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(PumpUntil([&] { return m_game.Wait(0, &exitCode); }, 10000));
    EXPECT_EQ(exitCode, 0u);
}

// The frame in a process of its own, so that process can be killed.
TEST(GameProcessLifetime, KillingTheFrameProcessEndsTheGameWithinTwoSeconds) {
    Process frameProcess = Process::Start(ORV_GAMEWND_FRAME_EXE, L"\"" ORV_GAMEWND_FRAME_EXE L"\"");
    ASSERT_TRUE(frameProcess.Started());
    HWND frame = WaitForTopLevelWindow(frameProcess.Id(), 20000);
    ASSERT_NE(frame, nullptr);
    Process game = Process::Start(kProgram, GameCommandLine(kProgram, frame, L"http://127.0.0.1:1/g"));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(PumpUntil([&] { return ::FindWindowExW(frame, nullptr, L"#32770", nullptr) != nullptr; }, 30000));
    PumpFor(300);

    const double killed = NowMs();
    frameProcess.Kill();
    DWORD exitCode = 1;
    ASSERT_TRUE(PumpUntil([&] { return game.Wait(0, &exitCode); }, 10000));
    const double took = NowMs() - killed;
    std::printf("game process ended %.0f ms after its frame was killed\n", took);
    EXPECT_LT(took, 2500.0);
    EXPECT_EQ(exitCode, 0u);
}

TEST(GameProcessLifetime, HandleThatIsNoWindowEndsWithinASecond) {
    // The game window is up once a window of the process exists; from then
    // on the watchdog has a second to find the frame missing, and one more.
    const double start = NowMs();
    Process game = Process::Start(kProgram, GameProcessCommandLine(kProgram, 12345678, L"http://127.0.0.1:1/"));
    ASSERT_TRUE(game.Started());
    DWORD exitCode = 1;
    ASSERT_TRUE(PumpUntil([&] { return game.Wait(0, &exitCode); }, 10000));
    const double took = NowMs() - start;
    std::printf("game process with no frame ended after %.0f ms, start-up included\n", took);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_LT(took, 3500.0);
}

// Navigation seen from the server side: every navigation of the page view is
// a request for its address.
class GameNavigation : public GameWindow {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.Running()); }

    size_t CountOf(const std::string& target) const {
        const auto targets = m_server.Targets();
        return static_cast<size_t>(std::count(targets.begin(), targets.end(), target));
    }
    bool WaitForCount(const std::string& target, size_t count) {
        return PumpUntil([&] { return CountOf(target) >= count; }, 15000);
    }

    PageServer m_server;
};

TEST_F(GameNavigation, UrlWithSpacesAmpersandsAndQuotesArrivesWhole) {
    // Everything after "-gameurl=" is the URL, switches-like text included.
    const std::string tail = "/play_gamecode/orv?gid=hyorv&account=a b&name=\"q\" -frameWnd=5&svname=S1";
    Start(m_server.Base() + std::wstring(tail.begin(), tail.end()));
    ASSERT_TRUE(PumpUntil([&] { return !m_server.Targets().empty(); }, 15000));
    EXPECT_EQ(PercentDecoded(m_server.Targets().front()), tail) << m_server.TargetList();
}

TEST_F(GameNavigation, ReloadAndF5GoToTheCommandLineUrl) {
    const std::string game = "/play_gamecode/orv?gid=hyorv&svname=S1";
    Start(m_server.Base() + std::wstring(game.begin(), game.end()));
    ASSERT_TRUE(WaitForCount(game, 1)) << m_server.TargetList();

    ::PostMessageW(m_gameWnd, WM_GAMEWND_RELOAD, 0, 0);
    ASSERT_TRUE(WaitForCount(game, 2)) << m_server.TargetList();

    // F5 in the page: offered to the view's browser first, then taken by the
    // game window.
    HWND view = View();
    ASSERT_NE(view, nullptr);
    ::PostMessageW(view, WM_KEYDOWN, VK_F5, 1);
    ASSERT_TRUE(WaitForCount(game, 3)) << m_server.TargetList();
    ::PostMessageW(m_gameWnd, WM_KEYDOWN, VK_F5, 1);
    ASSERT_TRUE(WaitForCount(game, 4)) << m_server.TargetList();
    PumpFor(500);
    EXPECT_EQ(CountOf(game), 4u) << m_server.TargetList();
}

// A frame may answer the announcement at once, before the game process has
// finished starting up and before its page view exists.
TEST_F(GameNavigation, RequestsSentInsideTheAnnouncementAreHonoured) {
    const std::string game = "/play_gamecode/orv?gid=hyorv&svname=S2";
    m_frame.OnReady([](HWND gameWnd) {
        ::SendMessageW(gameWnd, WM_GAMEWND_RESIZE, 1, 0);
        ::SendMessageW(gameWnd, WM_GAMEWND_RELOAD, 0, 0);
    });
    Start(m_server.Base() + std::wstring(game.begin(), game.end()));
    ASSERT_TRUE(WaitForCount(game, 1)) << m_server.TargetList();
    ExpectPlaced(true);
    PumpFor(500);
    EXPECT_EQ(CountOf(game), 1u) << m_server.TargetList();
}

TEST_F(GameNavigation, CloseInsideTheAnnouncementEndsTheProcessThroughItsLoop) {
    m_frame.OnReady([](HWND gameWnd) { ::SendMessageW(gameWnd, WM_CLOSE, 0, 0); });
    m_game = Process::Start(kProgram, GameCommandLine(kProgram, m_frame.get(), m_server.Base() + L"/g"));
    ASSERT_TRUE(m_game.Started());
    DWORD exitCode = 1;
    ASSERT_TRUE(PumpUntil([&] { return m_game.Wait(0, &exitCode); }, 15000));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(m_frame.Messages(WM_GAMEWND_READY).size(), 1u);
}

TEST(GameWindowBenchmark, ReadyTimeAgainstAMinimalChildProgram) {
    // Alternating runs in the same prefix and session, medians compared.
    // Process start-up under Wine varies by tens of milliseconds from run to
    // run, so many runs, and each process is gone (with this thread pumping,
    // so its last messages to the frame are answered) before the next starts.
    // One frame serves every run: without a window manager, destroying a
    // window makes Wine wait two seconds for the X server.
    TestFrame frame;
    auto timeToReady = [&frame](const std::wstring& program) {
        const size_t before = frame.Messages(WM_GAMEWND_READY).size();
        const double start = NowMs();
        Process process = Process::Start(program, GameCommandLine(program, frame.get(), L"http://127.0.0.1:1/g"));
        if (!process.Started() ||
            !PumpUntil([&] { return frame.Messages(WM_GAMEWND_READY).size() > before; }, 30000))
            return -1.0;
        const auto ready = frame.Messages(WM_GAMEWND_READY).back();
        ::PostMessageW(reinterpret_cast<HWND>(ready.wParam), WM_CLOSE, 0, 0);
        PumpUntil([&] { return process.Wait(0); }, 5000);
        PumpFor(200);
        return ready.atMs - start;
    };
    constexpr int kRuns = 51;
    const MedianComparison m = CompareMedians(
        kRuns, [&] { return timeToReady(kProgram); }, [&] { return timeToReady(ORV_GAMEWND_BASELINE_EXE); });
    ASSERT_GT(m.fastestSubject, 0.0);
    ASSERT_GT(m.fastestBaseline, 0.0);
    std::printf("start to WM_GAMEWND_READY, median of %d: game process %.1f ms, minimal child program %.1f ms, "
                "ratio %.2f (goal <= 1.5); fastest runs %.1f ms and %.1f ms\n",
                kRuns, m.subject, m.baseline, m.ratio, m.fastestSubject, m.fastestBaseline);
}

}  // namespace
