// What the frame's test files share: the frame started under a simulator,
// the checks of its buttons, its game area and its states, a shot of the
// screen, and the fixture of the tests that press the global hotkeys.
#pragma once

#include "app/settings.h"
#include "frame/frame_layout.h"
#include "framework/dpi_scale.h"
#include "frame/frame_session.h"
#include "res/resource.h"
#include "support/sim_client.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace frame_test {

constexpr int kStrip = frame_layout::kStripHeight;

#define START_FRAME(session, ...)                                   \
    do {                                                            \
        ORV_REQUIRE_SIM();                                          \
        ASSERT_TRUE((session).Start(__VA_ARGS__)) << (session).Error(); \
    } while (0)

// Every button at its place for a client area this wide, and exactly one of
// maximise and restore shown.
// At a display scale, every figure times dpi / 96 as the program rounds it.
inline void ExpectButtonsLaidOut(const FrameSession& frame, int clientWidth, bool maximised,
                                 unsigned dpi = fw::kBaseDpi) {
    const fw::DpiScale s{dpi};
    for (const auto& spec : frame_layout::kButtons) {
        SCOPED_TRACE("button " + std::to_string(spec.id));
        const RECT expected{clientWidth - s(spec.fromRight), s(frame_layout::kButtonTop),
                            clientWidth - s(spec.fromRight) + s(spec.width),
                            s(frame_layout::kButtonTop) + s(spec.height)};
        const RECT got = RectInClientOf(frame.Button(spec.id), frame.Frame());
        EXPECT_TRUE(SameRect(got, expected)) << Describe(got) << " instead of " << Describe(expected);
    }
    EXPECT_EQ(frame.ButtonShown(IDC_BTN_RESTORE), maximised);
    EXPECT_EQ(frame.ButtonShown(IDC_BTN_MAXIMIZE), !maximised);
    for (UINT id : {IDC_BTN_CLOSE, IDC_BTN_MINIMIZE, IDC_BTN_SERVER, IDC_BTN_BOSSKEY, IDC_BTN_FULLSCREEN,
                    IDC_BTN_REFRESH, IDC_BTN_CLEARCACHE})
        EXPECT_TRUE(frame.ButtonShown(id)) << id;
}

// The client area the game window covers: below the strip, or all of it.
inline RECT GameArea(const FrameSession& frame, bool wholeClient, unsigned dpi = fw::kBaseDpi) {
    RECT client{};
    ::GetClientRect(frame.Frame(), &client);
    if (!wholeClient)
        client.top += fw::ScaleForDpi(kStrip, dpi);
    return client;
}

inline bool GameCovers(const FrameSession& frame, bool wholeClient, unsigned dpi = fw::kBaseDpi) {
    return SameRect(RectInClientOf(frame.Game(), frame.Frame()), GameArea(frame, wholeClient, dpi));
}

inline void ExpectGameCovers(const FrameSession& frame, bool wholeClient, unsigned dpi = fw::kBaseDpi) {
    const RECT got = RectInClientOf(frame.Game(), frame.Frame());
    EXPECT_TRUE(GameCovers(frame, wholeClient, dpi))
        << "game at " << Describe(got) << ", client " << Describe(GameArea(frame, wholeClient, dpi));
}

// The whole screen, kept under test-output/frame for a look.
inline void SaveShot(const wchar_t* name) {
    testing_support::MakeFolders(ORV_FRAME_SHOTS_DIR);
    skin_support::SavePng(skin_support::CaptureScreen(frame_test::ScreenRect()),
                          std::wstring(ORV_FRAME_SHOTS_DIR) + L"\\" + name);
}

inline bool IsMaximisedOnWorkArea(HWND frame) {
    return ::IsZoomed(frame) && SameRect(WindowRect(frame), frame_test::WorkArea());
}

// The frame sets its size first, then the game window's and the buttons'
// (the restore button's turn comes last): wait for the whole change, not
// only its first step.
inline bool SettledMaximised(const FrameSession& frame) {
    return IsMaximisedOnWorkArea(frame.Frame()) && GameCovers(frame, false) && frame.ButtonShown(IDC_BTN_RESTORE) &&
           !frame.ButtonShown(IDC_BTN_MAXIMIZE);
}

inline bool SettledRestored(const FrameSession& frame) {
    return !::IsZoomed(frame.Frame()) && GameCovers(frame, false) && frame.ButtonShown(IDC_BTN_MAXIMIZE) &&
           !frame.ButtonShown(IDC_BTN_RESTORE);
}

// The desktop the other tests run on: a panel of cmake/wine-test.sh
// (ORV_PANEL) takes its 40 pixels off the work area, else the work area is

// A frame started with F10 and F11 as its keys, in front.
class FrameHotkeys : public ::testing::Test {
protected:
    void SetUp() override {
        ORV_REQUIRE_SIM();
        frame_test::WriteHotkeySettings(L"F10", L"F11");
        wchar_t boss[260] = {};
        ReadSetting(L"Setting", L"screentoggle", L"", boss);
        ASSERT_STREQ(boss, L"F10");
        ASSERT_TRUE(frame.Start()) << frame.Error();
        frame.Activate();
    }
    bool Shown() const { return ::IsWindowVisible(frame.Frame()) && ::IsWindowVisible(frame.Game()); }
    FrameSession frame;
};

}  // namespace frame_test
