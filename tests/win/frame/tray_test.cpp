// The frame's tray icon and menu, cache clearing, quitting and the server
// re-selection, clicked as a player would.
#include "frame/frame_checks.h"
#include "frame/frame_layout.h"
#include "frame/frame_session.h"
#include "framework/handles.h"
#include "res/resource.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

namespace {

using namespace frame_test;
using testing_support::PumpFor;

// ---- Tray icon

TEST(FrameTray, LeftClickShowsAHiddenFrameInFrontAndLeavesAMinimisedOneMinimised) {
    FrameSession frame;
    START_FRAME(frame);
    frame.ClickButton(IDC_BTN_BOSSKEY);
    ASSERT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(frame.Frame()); }));
    EXPECT_TRUE(frame.TrayIconPresent());
    ::PostMessageW(frame.Frame(), WM_USER + 1, 0, WM_LBUTTONDOWN);
    ASSERT_TRUE(frame.WaitFor([&] { return ::IsWindowVisible(frame.Frame()) != FALSE; }));
    EXPECT_TRUE(frame.WaitFor([&] { return ::GetForegroundWindow() == frame.Frame(); }, 1000));
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));

    ::SendMessageW(frame.Frame(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(frame.WaitFor([&] { return ::IsIconic(frame.Frame()) != FALSE; }));
    ::PostMessageW(frame.Frame(), WM_USER + 1, 0, WM_LBUTTONDOWN);
    PumpFor(500);
    EXPECT_TRUE(::IsIconic(frame.Frame()));
    EXPECT_TRUE(::IsWindowVisible(frame.Frame()));
}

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

TEST(FrameTray, RightClickOpensTheMenuLeftOfTheCursor) {
    FrameSession frame;
    START_FRAME(frame);
    skin_support::MoveMouse(700, 500);
    PumpFor(100);
    ::PostMessageW(frame.Frame(), WM_USER + 1, 0, WM_RBUTTONUP);
    const HWND menu = WaitForMenu(frame);
    ASSERT_NE(menu, nullptr);
    const RECT r = WindowRect(menu);
    EXPECT_EQ(r.left, 700 - 130) << Describe(r);
    EXPECT_EQ(r.top, 500) << Describe(r);
    frame_test::PressChord({VK_ESCAPE});
    EXPECT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(menu); }));

    // The entries the menu resource gives, in order.
    const fw::UniqueMenu loaded(::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    ASSERT_TRUE(loaded);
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

TEST(FrameTray, ClearCacheCoversTheFrameUntilTheWorkerIsDone) {
    FrameSession frame;
    START_FRAME(frame);
    // The overlay goes away again once the worker reports (later on a busy
    // machine), no prompt takes its place, and the frame lives on.
    const auto coverGone = [&] { return frame.WaitFor([&] { return !frame.WaitForPrompt(0); }, 10000); };
    PickTrayEntry(frame, 1);
    PumpFor(1500);
    EXPECT_TRUE(coverGone());
    DWORD code = 0;
    EXPECT_FALSE(frame.Host().Wait(0, &code));
    frame.ClickButton(IDC_BTN_CLEARCACHE);
    PumpFor(1500);
    EXPECT_TRUE(coverGone());
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));
    // The strip's buttons are drawn again once the cover is gone, not left black.
    const RECT window = WindowRect(frame.Frame());
    const auto strip = skin_support::CaptureScreen(RECT{window.left, window.top, window.right, window.top + kStrip});
    SaveShot(L"after-clear-cache.png");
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
    wchar_t cache[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_INTERNET_CACHE, nullptr, SHGFP_TYPE_CURRENT, cache);
    ASSERT_TRUE(testing_support::FillFolder(std::wstring(cache) + L"\\busy", files, 1024));
}

// From the click to the worker's end the overlay lies exactly over the
// frame while the frame still answers; two clearings at once both end and
// the overlay goes away.
TEST(FrameTray, OverlayCoversTheFrameWhileClearingsRunAndTheFrameAnswers) {
    FrameSession frame;
    START_FRAME(frame);
    ASSERT_NO_FATAL_FAILURE(FillCacheFolder(3000));
    frame.ClickButton(IDC_BTN_CLEARCACHE);
    HWND overlay = nullptr;
    ASSERT_TRUE(frame.WaitFor([&] { return (overlay = frame.WaitForPrompt(0)) != nullptr; }, 3000));
    EXPECT_TRUE(SameRect(WindowRect(overlay), WindowRect(frame.Frame())))
        << Describe(WindowRect(overlay)) << " over " << Describe(WindowRect(frame.Frame()));
    // A second clearing from the tray while the first runs.
    PickTrayEntry(frame, 1);
    DWORD_PTR answer = 0;
    // Within the five seconds after which the system itself calls a window
    // hung: on a machine busy with other tests a reply can take a second.
    EXPECT_NE(::SendMessageTimeoutW(frame.Frame(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0)
        << "the frame does not answer while the cache is cleared";
    EXPECT_TRUE(frame.WaitFor([&] { return !::IsWindowVisible(overlay); }, 60000)) << "the overlay stayed";
    DWORD code = 0;
    EXPECT_FALSE(frame.Host().Wait(0, &code));
    EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));
}

// ---- Quitting

TEST(FrameClose, EveryCloseRequestAsksAndCancelChangesNothing) {
    ORV_REQUIRE_SIM();
    struct Case {
        const char* name;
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
        c.request(frame);
        const HWND prompt = frame.WaitForPrompt(3000);
        ASSERT_NE(prompt, nullptr);
        frame.Answer(prompt, c.answer);
        EXPECT_TRUE(frame.WaitFor([&] { return !::IsWindow(prompt) || !::IsWindowVisible(prompt); }));
        DWORD code = 0;
        EXPECT_FALSE(frame.Host().Wait(300, &code));
        EXPECT_TRUE(IsMaximisedOnWorkArea(frame.Frame()));
        EXPECT_TRUE(frame.TrayIconPresent());
        EXPECT_EQ(::WaitForSingleObject(frame.GameProcess(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    }
}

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
        DWORD code = 1;
        // Hiding and destroying a window each cost Wine without a window
        // manager up to two seconds.
        ASSERT_TRUE(frame.Host().Wait(20000, &code))
            << "frame window " << ::IsWindow(frame.Frame()) << ::IsWindowVisible(frame.Frame()) << ", prompt "
            << ::IsWindow(prompt) << ::IsWindowVisible(prompt) << ", game ended "
            << (::WaitForSingleObject(frame.GameProcess(), 0) == WAIT_OBJECT_0);
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(::WaitForSingleObject(frame.GameProcess(), 3000), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_FALSE(frame.TrayIconPresent());
    }
}

TEST(FrameClose, KillingTheLauncherEndsTheGameWithinTwoSeconds) {
    FrameSession frame;
    START_FRAME(frame);
    frame.Host().Kill();
    const DWORD start = ::GetTickCount();
    ASSERT_EQ(::WaitForSingleObject(frame.GameProcess(), 4000), static_cast<DWORD>(WAIT_OBJECT_0));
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
    frame.WaitFor([&] {
        fresh = frame.ProcessesStartedSince();
        return !fresh.empty();
    });
    ASSERT_EQ(fresh.size(), 1u);
    fw::UniqueKernelHandle launcher(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, fresh[0]));
    ASSERT_TRUE(launcher);
    // Still running: it waits in its login window.
    EXPECT_EQ(::WaitForSingleObject(launcher.get(), 1000), static_cast<DWORD>(WAIT_TIMEOUT));
    ::TerminateProcess(launcher.get(), 0);
    ::WaitForSingleObject(launcher.get(), 3000);
}

}  // namespace
