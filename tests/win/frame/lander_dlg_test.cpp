// The frame's strip and its keys: the server's name drawn on the strip, and
// Enter, Escape and F5 on the frame changing nothing.
#include "frame/frame_checks.h"
#include "frame/frame_layout.h"
#include "frame/frame_session.h"
#include "res/resource.h"
#include "support/sim_client.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace frame_test;
using testing_support::PumpFor;

// Counts the pixels whose colour is bright with blue clearly below green, over the columns fromX
// up to toX (cut at the capture's width) and every row except the two at the top and the two at
// the bottom; for example (230, 210, 150) counts, but white (255, 255, 255) does not because its
// blue is not below its green.
int InkPixels(const skin_support::Capture& strip, int fromX, int toX) {
    int count = 0;
    for (int y = 2; y < kStrip - 2; ++y)
        for (int x = fromX; x < toX && x < strip.Width(); ++x) {
            const skin_support::Rgb p = strip.At(x, y);
            if (p.r > 200 && p.g > 190 && p.b > 140 && p.b < p.g)
                ++count;
        }
    return count;
}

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
    // Each case starts its own frame, so the game URL is the only thing that differs between them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameSession frame;
        FrameOptions options;
        options.gameUrl = c.url;
        ASSERT_TRUE(frame.Start(options)) << frame.Error();
        ::RedrawWindow(frame.Frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        PumpFor(500);
        const RECT window = WindowRect(frame.Frame());
        const auto strip = skin_support::CaptureScreen(
            RECT{window.left, window.top, window.right, window.top + kStrip});
        SaveShot(c.shot);
        // "[ S1区 ]" starts 5 pixels after the 203-pixel left picture.
        const int ink = InkPixels(strip, 203, 203 + 90);
        // More than 40 matching pixels counts as text; the case without text must have none at
        // all, so no other part of the picture may match the colour test in these columns.
        if (c.ink)
            EXPECT_GT(ink, 40);
        else
            EXPECT_EQ(ink, 0);
        // The pictures are there in both cases: the strip is not blank.
        EXPECT_GT(strip.Brightness(RECT{0, 0, 200, kStrip}), 0.0);
    }
}

TEST(Frame, EnterEscapeAndF5OnTheFrameChangeNothing) {
    FrameSession frame;
    START_FRAME(frame);
    PumpFor(1500);
    frame.Activate();
    ::SetFocus(nullptr);
    const RECT before = WindowRect(frame.Frame());
    // The recorded targets are cleared first, so anything recorded from here on comes from the
    // keys.
    ASSERT_TRUE(testing_support::sim::ClearTargets());
    for (WORD key : {VK_RETURN, VK_ESCAPE, VK_F5}) {
        SCOPED_TRACE(key);
        skin_support::PressKey(key);
        PumpFor(400);
        DWORD code = 0;
        // Wait with a zero timeout only polls; false means the frame's process is still running.
        ASSERT_FALSE(frame.Host().Wait(0, &code)) << "the frame ended with " << code;
        EXPECT_TRUE(::IsWindowVisible(frame.Frame()));
        EXPECT_TRUE(SameRect(WindowRect(frame.Frame()), before));
        // None of the keys may open a prompt.
        EXPECT_EQ(frame.WaitForPrompt(0), nullptr);
    }
    EXPECT_TRUE(testing_support::sim::Targets().empty()) << "F5 on the frame reloaded the game";
}

}  // namespace
