// The unchanged program started with no switch in a fresh profile, against the
// simulator at the address built into it: what a player sees and does from
// the first start to the frame, from outside the process.
#include "app/command_line.h"
#include "app/settings.h"
#include "app/update_log.h"
#include "framework/handles.h"
#include "res/resource.h"
#include "support/launcher_driver.h"
#include "support/on_screen.h"
#include "support/picture_pixels.h"
#include "support/player_road.h"
#include "support/sim_client.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace testing_support;

namespace {

constexpr unsigned kBuiltInPort = 18080;
// A colour neither the login picture nor the popup is made of.
constexpr COLORREF kDesktop = RGB(20, 160, 150);
const skin_support::Rgb kDesktopRgb{20, 160, 150};
constexpr POINT kPopupOffset{372, 86};
constexpr SIZE kPopupSize{690, 513};
const RECT kPageInPopup{0, 61, 690, 513};
// The version text's box at the picture's bottom right.
constexpr int kVersionBoxWidth = 60;
constexpr int kVersionBoxHeight = 33;
const skin_support::Rgb kVersionRgb{0xCB, 0xAE, 0x5B};

std::wstring Special(int csidl) {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::wstring RegString(HKEY root, const std::wstring& key, const wchar_t* name, REGSAM extra) {
    fw::UniqueHKey handle;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | extra, handle.put()) != ERROR_SUCCESS)
        return L"<no key>";
    wchar_t text[1024] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (::RegQueryValueExW(handle.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS)
        return L"<no value>";
    return text;
}

RECT RectIn(HWND child, HWND parent) {
    RECT r = driver::WindowRect(child);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

size_t CountTargets(const std::string& part) {
    const auto targets = sim::Targets();
    return static_cast<size_t>(std::count_if(targets.begin(), targets.end(), [&](const std::string& target) {
        return target.find(part) != std::string::npos;
    }));
}

// Pixels of the version text colour in the version box of a login window
// capture, against the bare picture there.
int VersionTextPixels(const skin_support::Capture& login, const picture_pixels::Picture& picture) {
    int count = 0;
    for (int y = login.Height() - kVersionBoxHeight; y < login.Height(); ++y) {
        for (int x = login.Width() - kVersionBoxWidth; x < login.Width(); ++x) {
            if (skin_support::Near(login.At(x, y), kVersionRgb, 40) &&
                !skin_support::Near(picture_pixels::RgbOf(picture.At(x, y)), kVersionRgb, 40))
                ++count;
        }
    }
    return count;
}

skin_support::Capture VersionBox(const skin_support::Capture& login) {
    skin_support::Capture box(kVersionBoxWidth, kVersionBoxHeight);
    for (int y = 0; y < kVersionBoxHeight; ++y)
        for (int x = 0; x < kVersionBoxWidth; ++x)
            box.Data()[y * kVersionBoxWidth + x] =
                login.Raw(login.Width() - kVersionBoxWidth + x, login.Height() - kVersionBoxHeight + y);
    return box;
}

bool SameCapture(const skin_support::Capture& a, const skin_support::Capture& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Raw(x, y) != b.Raw(x, y))
                return false;
    return true;
}

HWND FindPopup(DWORD processId, HWND login) {
    return driver::WaitForWindow(
        processId,
        [&](HWND window) {
            const RECT r = driver::WindowRect(window);
            return ::GetWindow(window, GW_OWNER) == login && r.right - r.left == kPopupSize.cx &&
                   r.bottom - r.top == kPopupSize.cy;
        },
        20000);
}

HWND FindPage(HWND popup) {
    HWND found = nullptr;
    PumpUntil(
        [&] {
            found = ::FindWindowExW(popup, nullptr, L"Shell Embedding", nullptr);
            return found != nullptr;
        },
        20000);
    return found;
}

// The launcher as started from a program file, with its login window, popup
// and page window once they show.
struct Launcher {
    Process process;
    HWND login = nullptr;
    HWND popup = nullptr;
    HWND page = nullptr;
    RECT pageFirstSeen{};

    bool Start(const std::wstring& program) {
        process = Process::Start(program, L"\"" + program + L"\"");
        return process.Started() && Attach(process.Id());
    }
    bool Attach(DWORD processId) {
        login = driver::WaitForLoginWindow(processId, 60000);
        popup = login ? FindPopup(processId, login) : nullptr;
        page = popup ? FindPage(popup) : nullptr;
        if (page)
            pageFirstSeen = RectIn(page, popup);
        return page != nullptr;
    }
    // The page moves into place when its first document completes, and
    // then shows in the popup.
    bool WaitForPage() {
        return PumpUntil(
                   [&] {
                       const RECT now = RectIn(page, popup);
                       return ::EqualRect(&now, &kPageInPopup) != FALSE;
                   },
                   30000) &&
               on_screen::WaitShown(Shown(), 30000).empty();
    }
    // The popup's title strip and buttons, and the login page in it.
    on_screen::Check Shown() const {
        const HWND shownPopup = popup;
        return on_screen::Both([=] { return on_screen::PopupChrome(shownPopup); },
                               [=] { return on_screen::LoginPage(shownPopup); });
    }
    POINT PagePoint(int x, int y) const { return driver::ScreenPoint(page, POINT{x, y}); }
    // A click on the page, away from its fields, gives it the keyboard.
    void ClickIntoPage() {
        const RECT r = driver::WindowRect(page);
        driver::ClickAt(POINT{r.right - 40, r.bottom - 40});
        PumpFor(300);
    }
    bool PopupKeepsItsOffset() const {
        const RECT l = driver::WindowRect(login);
        const RECT p = driver::WindowRect(popup);
        return p.left == l.left + kPopupOffset.x && p.top == l.top + kPopupOffset.y &&
               p.right - p.left == kPopupSize.cx && p.bottom - p.top == kPopupSize.cy;
    }
    bool BothShown() const {
        return ::IsWindowVisible(login) && !::IsIconic(login) && ::IsWindowVisible(popup);
    }
};

class ShippedLogin : public testing::Test {
protected:
    void SetUp() override {
        ORV_REQUIRE_SIM();
        if (sim::Port() != kBuiltInPort)
            GTEST_SKIP() << "needs the simulator on the built-in port: ORV_SIM_FIXED_PORT=18080";
        // A plain desktop of a known colour behind everything the program shows.
        m_desktop = skin_support::ShowDesktop(kDesktop);
        ASSERT_NE(m_desktop, nullptr) << "the desktop is not on screen";
        m_picture = picture_pixels::LoadPng(319);
        ASSERT_FALSE(m_picture.Empty());
    }

    // The window's place on the screen (the whole screen for null) once what
    // the check looks for is on it (and still is after the capture), saved
    // under the name when one is given; a failure when it never shows.
    skin_support::Capture Shot(HWND window, const on_screen::Check& shown, const wchar_t* name = nullptr) {
        auto area = [&] { return window ? driver::WindowRect(window) : ScreenRect(); };
        skin_support::Capture shot;
        const std::string failure = on_screen::WaitShown(
            [&] {
                const std::string before = shown();
                if (!before.empty())
                    return before;
                shot = skin_support::CaptureScreen(area());
                return shown();
            },
            10000);
        EXPECT_EQ(failure, "") << "not on screen for " << (name ? Narrow(name) : std::string("a capture"));
        if (!failure.empty())
            shot = skin_support::CaptureScreen(area());
        if (name)
            skin_support::SavePng(shot, std::wstring(ORV_LOGIN_SHOTS_DIR) + L"\\" + name);
        return shot;
    }

    // Shows the quit prompt the way given and answers Cancel: everything
    // stays as it was.
    void ExpectCancelLeavesAllAsItWas(Launcher& launcher, const std::function<void()>& ask) {
        const RECT loginBefore = driver::WindowRect(launcher.login);
        ask();
        HWND box = driver::WaitForShownQuestion(launcher.process.Id(), L"关闭提示", 10000);
        ASSERT_NE(box, nullptr) << "no quit prompt on screen";
        driver::Answer(box, IDCANCEL);
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 10000));
        EXPECT_FALSE(launcher.process.Wait(500));
        EXPECT_TRUE(launcher.BothShown());
        EXPECT_EQ(on_screen::WaitShown(launcher.Shown(), 5000), "") << "the login is not on screen again";
        const RECT loginAfter = driver::WindowRect(launcher.login);
        EXPECT_TRUE(::EqualRect(&loginBefore, &loginAfter));
        EXPECT_TRUE(launcher.PopupKeepsItsOffset());
    }

    std::unique_ptr<skin_support::HostWindow> m_desktop;
    skin_support::GdiplusSession m_gdiplus;
    picture_pixels::Picture m_picture;
    Launcher m_launcher;
};

TEST_F(ShippedLogin, FirstStartInstallsAndShowsThePictureOverTheDesktop) {
    ASSERT_TRUE(m_launcher.Start(ORV_LAUNCHER_EXE));
    EXPECT_TRUE(::IsRectEmpty(&m_launcher.pageFirstSeen) || ::EqualRect(&m_launcher.pageFirstSeen, &kPageInPopup))
        << "the page showed before its document completed";
    ASSERT_TRUE(m_launcher.WaitForPage());

    // The installation, in this prefix.
    const std::wstring data = Special(CSIDL_APPDATA) + L"\\zaro\\orv";
    const std::wstring copy = data + L"\\OrvaliaLauncher.exe";
    const std::wstring group = Special(CSIDL_PROGRAMS) + L"\\zaro\\Orvalia";
    for (const std::wstring& file :
         {data + L"\\res\\systemset.ini", data + L"\\res\\uninstall.ico", copy,
          Special(CSIDL_DESKTOPDIRECTORY) + L"\\zaro\u300aOrvalia\u300b.lnk", group + L"\\Orvalia.lnk",
          group + L"\\\u5378\u8f7d-zaroOrvalia.lnk"})
        EXPECT_TRUE(PumpUntil([&] { return FileExists(file); }, 10000)) << Narrow(file);
    EXPECT_TRUE(ReadFileBytes(copy) == ReadFileBytes(ORV_LAUNCHER_EXE)) << "the program copy is not the program";
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE,
                        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zaroOrvalia", L"UninstallString",
                        KEY_WOW64_64KEY),
              UninstallCommand(copy));

    // Geometry.
    const RECT login = driver::WindowRect(m_launcher.login);
    EXPECT_EQ(1210, login.right - login.left);
    EXPECT_EQ(746, login.bottom - login.top);
    EXPECT_TRUE(m_launcher.PopupKeepsItsOffset());

    // Pixels: the desktop through the picture's clear parts, the picture's
    // own pixels elsewhere (outside the popup and the version text).
    const auto shot = Shot(m_launcher.login, m_launcher.Shown(), L"shipped_login.png");
    const RECT popupArea{kPopupOffset.x, kPopupOffset.y, kPopupOffset.x + kPopupSize.cx,
                         kPopupOffset.y + kPopupSize.cy};
    int clear = 0, clearShown = 0, solid = 0, solidShown = 0;
    for (int y = 0; y < m_picture.height; y += 3) {
        for (int x = 0; x < m_picture.width; x += 3) {
            const POINT at{x, y};
            if (::PtInRect(&popupArea, at) ||
                (x >= m_picture.width - kVersionBoxWidth && y >= m_picture.height - kVersionBoxHeight))
                continue;
            const std::uint32_t pixel = m_picture.At(x, y);
            if ((pixel >> 24) == 0) {
                ++clear;
                clearShown += skin_support::Near(shot.At(x, y), kDesktopRgb, 3);
            } else if ((pixel >> 24) == 0xFF) {
                ++solid;
                solidShown += skin_support::Near(shot.At(x, y), picture_pixels::RgbOf(pixel), 12);
            }
        }
    }
    ASSERT_GT(clear, 0);
    ASSERT_GT(solid, 0);
    EXPECT_GT(static_cast<double>(clearShown) / clear, 0.98);
    EXPECT_GT(static_cast<double>(solidShown) / solid, 0.95);

    // The popup: its key-green pixels let the picture under them through,
    // the rest of its title strip is bitmap 318 pixel for pixel.
    const auto background = picture_pixels::LoadBitmapResource(IDB_POPUP_BACKGROUND);
    ASSERT_EQ(kPopupSize.cx, background.width);
    int key = 0, keyThrough = 0, strip = 0, stripShown = 0;
    const RECT minimize = RectIn(::GetDlgItem(m_launcher.popup, IDC_LOGIN_MINIMIZE), m_launcher.popup);
    const RECT close = RectIn(::GetDlgItem(m_launcher.popup, IDC_LOGIN_CLOSE), m_launcher.popup);
    for (int y = 0; y < kPageInPopup.top; ++y) {
        for (int x = 0; x < kPopupSize.cx; ++x) {
            const POINT at{x, y};
            if (::PtInRect(&minimize, at) || ::PtInRect(&close, at))
                continue;
            const auto onScreen = shot.At(kPopupOffset.x + x, kPopupOffset.y + y);
            const std::uint32_t pixel = background.At(x, y);
            if ((pixel & 0xFFFFFF) == 0x00FF00) {
                ++key;
                const std::uint32_t under = m_picture.At(kPopupOffset.x + x, kPopupOffset.y + y);
                keyThrough += (under >> 24) == 0xFF && skin_support::Near(onScreen, picture_pixels::RgbOf(under), 12);
            } else {
                ++strip;
                stripShown += skin_support::Near(onScreen, picture_pixels::RgbOf(pixel), 12);
            }
        }
    }
    ASSERT_GT(key, 0);
    EXPECT_EQ(keyThrough, key);
    EXPECT_GT(static_cast<double>(stripShown) / strip, 0.98);
    for (const auto& button : {std::make_pair(minimize, 320u), std::make_pair(close, 323u)}) {
        EXPECT_GT(picture_pixels::OpaqueShareShown(shot, kPopupOffset.x + button.first.left,
                                                   kPopupOffset.y + button.first.top,
                                                   picture_pixels::LoadPng(button.second),
                                                   button.first.right - button.first.left,
                                                   button.first.bottom - button.first.top),
                  0.9)
            << "button face " << button.second;
    }

    // The version text "1.0.1.0" at the bottom right.
    EXPECT_EQ(GetFileVersionString(ORV_LAUNCHER_EXE), L"1.0.1.0");
    EXPECT_GT(VersionTextPixels(shot, m_picture), 10);
}

TEST_F(ShippedLogin, UpdatesAreCheckedOnceThoughSeveralDocumentsComplete) {
    // A login page whose form leads to a second page, which leads to itself.
    const std::string form = R"(<form action="{base}/next" method="get"><input type="text" name="q" value=""></form>)";
    ASSERT_TRUE(sim::Configure(R"({"login": {"body": )" + sim::Json("<html><body>" + form + "</body></html>") +
                               R"(, "content_type": "text/html; charset=utf-8"}, "routes": {"/next": {"body": )" +
                               sim::Json("<html><body>" + form + "</body></html>") +
                               R"(, "content_type": "text/html; charset=utf-8"}}})"));
    ASSERT_TRUE(m_launcher.Start(ORV_LAUNCHER_EXE));
    ASSERT_TRUE(m_launcher.WaitForPage());
    for (size_t documents = 1; documents <= 2; ++documents) {
        m_launcher.ClickIntoPage();
        driver::PressKey(VK_TAB);
        PumpFor(200);
        driver::PressKey(VK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return CountTargets("/next") == documents; }, 15000)) << documents;
    }
    PumpFor(1500);  // the last document completes
    EXPECT_EQ(1u, CountTargets("/getClientVersion.php?p=zaro&g=orv&v=1.0.1.0"));
    EXPECT_EQ(1u, CountTargets("/getClientVersion.php"));
}

TEST_F(ShippedLogin, KeystrokesLogInAndTheFrameTakesTheGameAddress) {
    ASSERT_TRUE(m_launcher.Start(ORV_LAUNCHER_EXE));
    ASSERT_TRUE(m_launcher.WaitForPage());
    m_launcher.ClickIntoPage();
    driver::PressKey(VK_TAB);  // the account box, its text selected
    driver::TypeText(L"hero");
    driver::PressKey(VK_TAB);
    driver::TypeText(L"pw");
    driver::PressKey(VK_RETURN);

    HWND frame = driver::WaitForFrame(m_launcher.process.Id(), 30000);
    ASSERT_NE(frame, nullptr) << "no frame after the login";
    EXPECT_FALSE(::IsWindow(m_launcher.login) && ::IsWindowVisible(m_launcher.login));
    Shot(frame, [=] { return on_screen::FrameStrip(frame); }, L"shipped_frame_after_login.png");
    // The login's own navigation was cancelled; only the game page, started
    // by the frame, may fetch the address.
    const auto targets = sim::Targets();
    const auto game = std::find_if(targets.begin(), targets.end(), [](const std::string& target) {
        return target.find("play_gamecode") != std::string::npos;
    });
    EXPECT_LE(CountTargets("play_gamecode"), 1u);
    if (game != targets.end())
        EXPECT_EQ(0u, game->find("/play_gamecode/orv?gid=hyorv&account=hero&svname=")) << *game;
}

TEST_F(ShippedLogin, EveryWayToCloseAsksAndOnlyOkEndsTheProgram) {
    ASSERT_TRUE(m_launcher.Start(ORV_LAUNCHER_EXE));
    ASSERT_TRUE(m_launcher.WaitForPage());
    Launcher& launcher = m_launcher;
    const struct {
        const char* name;
        std::function<void()> ask;
    } ways[] = {
        {"Alt+F4 on the login window",
         [&] {
             driver::Focus(launcher.login);
             driver::PressKey(VK_F4, {VK_MENU});
         }},
        {"Alt+F4 on the page in the popup",
         [&] {
             launcher.ClickIntoPage();
             driver::PressKey(VK_F4, {VK_MENU});
         }},
        {"the popup's close button",
         [&] { driver::ClickAt(skin_support::CenterOf(::GetDlgItem(launcher.popup, IDC_LOGIN_CLOSE))); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ExpectCancelLeavesAllAsItWas(launcher, way.ask);
    }
    // Enter and Escape on the login window change nothing either.
    driver::Focus(launcher.login);
    driver::PressKey(VK_RETURN);
    driver::PressKey(VK_ESCAPE);
    PumpFor(500);
    EXPECT_TRUE(launcher.BothShown());

    driver::ClickAt(skin_support::CenterOf(::GetDlgItem(launcher.popup, IDC_LOGIN_CLOSE)));
    HWND box = driver::WaitForQuestion(launcher.process.Id(), L"关闭提示", 10000);
    ASSERT_NE(box, nullptr);
    Shot(box, [=] { return on_screen::Prompt(box); }, L"shipped_quit_prompt.png");
    driver::Answer(box, IDOK);
    DWORD exitCode = 99;
    ASSERT_TRUE(launcher.process.Wait(20000, &exitCode));
    EXPECT_EQ(0u, exitCode);
}

// The picture shows before the popup and its page: a close asked at once
// brings the prompt in front, the popup waits behind it, and Cancel lets the
// login carry on to its page.
TEST_F(ShippedLogin, CloseAskedAsSoonAsThePictureShowsKeepsThePromptInFront) {
    Process process = Process::Start(ORV_LAUNCHER_EXE, L"\"" ORV_LAUNCHER_EXE L"\"");
    ASSERT_TRUE(process.Started());
    const HWND login = driver::WaitForLoginWindow(process.Id(), 30000);
    ASSERT_NE(login, nullptr);
    ::PostMessageW(login, WM_SYSCOMMAND, SC_CLOSE, 0);
    HWND box = driver::WaitForShownQuestion(process.Id(), L"关闭提示", 10000);
    ASSERT_NE(box, nullptr) << "no quit prompt on screen";
    PumpFor(500);  // longer than the start waits before it goes on
    EXPECT_EQ(on_screen::Prompt(box), "") << "the prompt went behind another window";
    driver::Answer(box, IDCANCEL);
    EXPECT_NE(driver::WaitForLoginPage(login, 30000), nullptr) << "the login did not go on to its page";
    EXPECT_TRUE(driver::QuitThroughShownPrompt(process.Id(), login));
}

TEST_F(ShippedLogin, DraggingMovesBothAndMinimisingHidesBoth) {
    ASSERT_TRUE(m_launcher.Start(ORV_LAUNCHER_EXE));
    ASSERT_TRUE(m_launcher.WaitForPage());
    // A solid point of the picture left of the popup, shown on screen (a
    // panel may lie over part of the picture).
    const RECT before = driver::WindowRect(m_launcher.login);
    const skin_support::Capture shown = skin_support::CaptureScreen(before);
    POINT grip{-1, -1};
    for (int y = 400; y > 200 && grip.x < 0; y -= 50) {
        for (int x = 40; x < kPopupOffset.x && grip.x < 0; ++x) {
            const std::uint32_t pixel = m_picture.At(x, y);
            if ((pixel >> 24) == 0xFF && skin_support::Near(shown.At(x, y), picture_pixels::RgbOf(pixel), 12))
                grip = POINT{x, y};
        }
    }
    ASSERT_GE(grip.x, 0) << "no part of the picture left of the popup is on screen";
    const POINT from{before.left + grip.x, before.top + grip.y};
    driver::Drag(from, POINT{from.x - 60, from.y - 40});
    ASSERT_TRUE(PumpUntil([&] { return driver::WindowRect(m_launcher.login).left == before.left - 60; }, 5000));
    const RECT after = driver::WindowRect(m_launcher.login);
    EXPECT_EQ(before.top - 40, after.top);
    EXPECT_TRUE(PumpUntil([&] { return m_launcher.PopupKeepsItsOffset(); }, 3000));
    EXPECT_EQ(on_screen::WaitShown(m_launcher.Shown(), 5000), "") << "the login is not on screen after the drag";

    driver::ClickAt(skin_support::CenterOf(::GetDlgItem(m_launcher.popup, IDC_LOGIN_MINIMIZE)));
    // Without a window manager Wine keeps the owned popup's visible flag, so
    // the popup is looked for on screen, as a player would.
    auto popupGone = [&] {
        return on_screen::PopupChrome(m_launcher.popup).empty() ? std::string("the popup is on screen")
                                                                 : std::string();
    };
    EXPECT_TRUE(PumpUntil([&] { return ::IsIconic(m_launcher.login) && popupGone().empty(); }, 5000))
        << "login iconic " << ::IsIconic(m_launcher.login);
    Shot(nullptr, popupGone, L"shipped_minimised.png");
    // Restored from the taskbar, where the pointer then is.
    driver::MoveTo(POINT{5, ScreenRect().bottom - 5});
    ::PostMessageW(m_launcher.login, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(PumpUntil([&] { return m_launcher.BothShown(); }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return m_launcher.PopupKeepsItsOffset(); }, 3000));
    Shot(m_launcher.login, m_launcher.Shown(), L"shipped_login_restored.png");
}

TEST_F(ShippedLogin, NewerClientIsDownloadedSwappedAndShowsItsVersion) {
    // First start: no newer client; the version text of this build.
    ASSERT_TRUE(m_launcher.Start(ORV_LAUNCHER_EXE));
    ASSERT_TRUE(m_launcher.WaitForPage());
    const auto oldShot = Shot(m_launcher.login, m_launcher.Shown());
    ASSERT_GT(VersionTextPixels(oldShot, m_picture), 10);
    ASSERT_TRUE(driver::QuitThroughShownPrompt(m_launcher.process.Id(), m_launcher.login));

    // Second start: the server announces the newer build.
    ASSERT_TRUE(sim::MergeConfig(R"({"version": {"body": "{base}/download/q5orv.exe"},)"
                                 R"( "downloads": {"q5orv.exe": {"file": )" +
                                 sim::Json(ORV_LAUNCHER_NEXT_EXE_UNIX) + "}}}"));
    ASSERT_TRUE(sim::ClearTargets());
    const std::wstring copy = GetDataFolder() + L"OrvaliaLauncher.exe";
    Process first = Process::Start(ORV_LAUNCHER_EXE, L"\"" ORV_LAUNCHER_EXE L"\"");
    ASSERT_TRUE(first.Started());
    // Once the download is asked for, the server knows nothing newer, as it
    // would once the newer build is the current one.
    ASSERT_TRUE(PumpUntil([] { return CountTargets("/download/q5orv.exe") > 0; }, 60000));
    ASSERT_TRUE(sim::MergeConfig(R"({"version": {"body": "0"}})"));
    // The swap starts the program copy, now the newer build, as launcher.
    HWND restarted = WaitForProgramWindow(copy, 90000);
    ASSERT_NE(restarted, nullptr) << "the program copy did not start again";
    EXPECT_TRUE(ReadFileBytes(copy) == ReadFileBytes(ORV_LAUNCHER_NEXT_EXE));
    EXPECT_EQ(GetFileVersionString(copy), L"1.0.2.0");
    DWORD processId = 0;
    ::GetWindowThreadProcessId(restarted, &processId);
    Launcher next;
    ASSERT_TRUE(next.Attach(processId));
    ASSERT_TRUE(next.WaitForPage());
    const auto newShot = Shot(next.login, next.Shown(), L"shipped_login_updated.png");
    EXPECT_GT(VersionTextPixels(newShot, m_picture), 10);
    EXPECT_FALSE(SameCapture(VersionBox(oldShot), VersionBox(newShot))) << "the version text did not change";
    // The newer build asks with its own version and is told nothing newer.
    EXPECT_EQ(1u, CountTargets("/download/q5orv.exe"));
    EXPECT_TRUE(PumpUntil([] { return CountTargets("/getClientVersion.php?p=zaro&g=orv&v=1.0.2.0") == 1; }, 10000));
    EXPECT_TRUE(driver::QuitThroughShownPrompt(processId, next.login));
}

}  // namespace
