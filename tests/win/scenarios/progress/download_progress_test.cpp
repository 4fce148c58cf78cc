// The unchanged program while an update downloads over a slow line: the busy
// overlay over the popup shows the progress, the windows keep answering,
// quitting midway ends the program and leaves the program copy alone, and a
// server that stops sending is given up while the login stays.
#include "app/settings.h"
#include "app/update_log.h"
#include "framework/internet.h"
#include "res/resource.h"
#include "support/launcher_driver.h"
#include "support/on_screen.h"
#include "support/player_road.h"
#include "support/sim_client.h"
#include "support/skin_support.h"
#include "support/test_support.h"
#include "support/update_log_reader.h"
#include "update/updater.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr unsigned kBuiltInPort = 18080;
constexpr std::size_t kBodySize = 3 * 1024 * 1024;
constexpr int kPopupTitleStrip = 61;

std::string Body() {
    std::string body(kBodySize, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 31 + i / 4096) & 0xFF);
    return body;
}

std::size_t CountTargets(const std::string& part) {
    const auto targets = sim::Targets();
    return static_cast<std::size_t>(std::count_if(
        targets.begin(), targets.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; }));
}

std::wstring WindowText(HWND window) {
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

// The overlay: a visible window of the process that the popup owns.
HWND FindOverlay(DWORD processId, HWND popup) {
    for (HWND window : driver::VisibleWindows(processId))
        if (::GetWindow(window, GW_OWNER) == popup)
            return window;
    return nullptr;
}

// The percentage in "下载更新 42% (1.2/3.0 MB)"; -1 when there is none.
int PercentOf(const std::wstring& text) {
    const auto sign = text.find(L'%');
    if (sign == std::wstring::npos)
        return -1;
    auto start = sign;
    while (start > 0 && std::iswdigit(text[start - 1]))
        --start;
    return start == sign ? -1 : std::stoi(text.substr(start, sign - start));
}

// A window answers within a second.
bool Answers(HWND window) {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0;
}

class DownloadProgressRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ORV_REQUIRE_SIM();
        if (sim::Port() != kBuiltInPort)
            GTEST_SKIP() << "needs the simulator on the built-in port: ORV_SIM_FIXED_PORT=18080";
        m_desktop = skin_support::ShowDesktop(RGB(40, 90, 160));
        ASSERT_NE(m_desktop, nullptr) << "the desktop is not on screen";
    }
    void Announce(const std::string& answer) {
        ASSERT_TRUE(sim::MergeConfig(R"({"version": {"body": "{base}/download/q5orv.exe"},)"
                                     R"( "downloads": {"q5orv.exe": )" +
                                     answer + "}}"));
    }
    std::string BodyAnswer(const std::string& extra) const {
        return R"({"body_b64": )" + sim::Json(sim::Base64(Body())) + extra + "}";
    }
    // Starts the program and waits for its login window and popup.
    void StartLauncher() {
        m_process = Process::Start(ORV_LAUNCHER_EXE, L"\"" ORV_LAUNCHER_EXE L"\"");
        ASSERT_TRUE(m_process.Started());
        m_login = driver::WaitForLoginWindow(m_process.Id(), 60000);
        ASSERT_NE(m_login, nullptr);
        m_popup = driver::WaitForPopup(m_login, 20000);
        ASSERT_NE(m_popup, nullptr);
    }
    // The screen once what the check looks for is on it; a failure when it
    // never shows (the screen is kept anyway).
    void Shot(const std::wstring& name, const on_screen::Check& shown, DWORD milliseconds = 10000) {
        const std::wstring path = std::wstring(ORV_PROGRESS_SHOTS_DIR) + L"\\" + name;
        const std::string failure = on_screen::ShotWhenShown(shown, path, milliseconds);
        EXPECT_EQ(failure, "") << "not on screen for " << Narrow(name);
        if (!failure.empty())
            driver::Screenshot(path);
    }
    // The overlay over the page, the popup's title strip free above it.
    on_screen::Check OverlayShown(HWND overlay) const {
        const HWND popup = m_popup;
        return on_screen::Both([=] { return on_screen::ProgressOverlay(overlay); },
                               [=] { return on_screen::PopupChrome(popup); });
    }
    on_screen::Check LoginShown() const {
        const HWND popup = m_popup;
        return on_screen::Both([=] { return on_screen::PopupChrome(popup); },
                               [=] { return on_screen::LoginPage(popup); });
    }
    std::wstring TempPath() const { return GetAppDataFolder() + L"\\cache\\q5orvtmp.exe"; }
    std::wstring ProgramCopy() const { return GetDataFolder() + L"OrvaliaLauncher.exe"; }

    std::unique_ptr<skin_support::HostWindow> m_desktop;
    skin_support::GdiplusSession m_gdiplus;
    Process m_process;
    HWND m_login = nullptr;
    HWND m_popup = nullptr;
};

TEST_F(DownloadProgressRoad, OverlayShowsRisingProgressAndQuittingMidwayKeepsTheProgramCopy) {
    // Slow enough that the screenshots on the way miss no step of the text,
    // also on a machine busy with other tests (a percent every half second).
    Announce(BodyAnswer(R"(, "rate": 65536)"));
    StartLauncher();

    HWND overlay = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (overlay = FindOverlay(m_process.Id(), m_popup)) != nullptr; }, 30000))
        << "no overlay over the popup";
    // Over the popup's page area, its title strip (and close button) free.
    const RECT popup = driver::WindowRect(m_popup);
    const RECT cover = driver::WindowRect(overlay);
    EXPECT_EQ(cover.left, popup.left);
    EXPECT_EQ(cover.right, popup.right);
    EXPECT_EQ(cover.top, popup.top + kPopupTitleStrip);
    EXPECT_EQ(cover.bottom, popup.bottom);
    EXPECT_EQ(on_screen::WaitShown(OverlayShown(overlay), 10000), "") << "the overlay is not on screen";

    std::vector<int> percents;
    std::vector<std::wstring> texts;
    int unanswered = 0;
    int shots = 0;
    const int shotAt[] = {5, 12, 20};
    PumpUntil(
        [&] {
            if (!Answers(m_login) || !Answers(m_popup))
                ++unanswered;
            const std::wstring text = WindowText(overlay);
            const int percent = PercentOf(text);
            if (percent >= 0 && (percents.empty() || percent != percents.back())) {
                percents.push_back(percent);
                texts.push_back(text);
            }
            if (shots < 3 && percent >= shotAt[shots]) {
                Shot(L"progress_" + std::to_wstring(shots + 1) + L".png", OverlayShown(overlay), 2000);
                ++shots;
            }
            PumpFor(200);
            return percent >= 25;
        },
        30000);
    EXPECT_EQ(unanswered, 0) << "a window did not answer within a second";
    ASSERT_FALSE(percents.empty()) << "no percentage in the overlay's text";
    EXPECT_GE(percents.size(), 4u) << "too few steps seen";
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_GE(percents.back(), 25);
    EXPECT_LT(percents.back(), 100);
    EXPECT_EQ(shots, 3);
    // "下载更新 N% (x.y/3.0 MB)"
    EXPECT_NE(texts.back().find(L"下载更新 "), std::wstring::npos) << Narrow(texts.back());
    EXPECT_NE(texts.back().find(L"/3.0 MB)"), std::wstring::npos) << Narrow(texts.back());
    const std::string installed = ReadFileBytes(ProgramCopy());
    ASSERT_FALSE(installed.empty());

    // The close button still asks; OK ends the program in the middle.
    driver::ClickAt(skin_support::CenterOf(::GetDlgItem(m_popup, IDC_LOGIN_CLOSE)));
    HWND box = driver::WaitForQuestion(m_process.Id(), L"关闭提示", 10000);
    ASSERT_NE(box, nullptr) << "no quit prompt";
    Shot(L"progress_quit_prompt.png", [=] { return on_screen::Prompt(box); });
    EXPECT_TRUE(::IsWindowVisible(overlay)) << "the overlay went before the answer";
    driver::Answer(box, IDOK);
    DWORD exitCode = 99;
    ASSERT_TRUE(m_process.Wait(20000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(ReadFileBytes(ProgramCopy()) == installed) << "the program copy changed";
    EXPECT_TRUE(ReadFileBytes(ProgramCopy()) == ReadFileBytes(ORV_LAUNCHER_EXE));
    const std::size_t partial = ReadFileBytes(TempPath()).size();
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, kBodySize);

    // The next start, with nothing newer announced, deletes the partial file.
    ASSERT_TRUE(sim::MergeConfig(R"({"version": {"body": "0"}})"));
    StartLauncher();
    EXPECT_TRUE(PumpUntil([&] { return !FileExists(TempPath()); }, 30000)) << "partial download still there";
    EXPECT_NE(driver::WaitForLoginPage(m_login, 30000), nullptr) << "no login page on screen";
    EXPECT_TRUE(driver::QuitThroughShownPrompt(m_process.Id(), m_login));
}

TEST_F(DownloadProgressRoad, ServerThatStopsSendingIsGivenUpAndTheLoginStays) {
    Announce(BodyAnswer(R"(, "stall_after": 400000)"));
    StartLauncher();
    ASSERT_TRUE(PumpUntil([] { return CountTargets("/download/q5orv.exe") > 0; }, 30000));
    const DWORD asked = ::GetTickCount();
    HWND overlay = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (overlay = FindOverlay(m_process.Id(), m_popup)) != nullptr; }, 10000));
    EXPECT_EQ(on_screen::WaitShown(OverlayShown(overlay), 10000), "") << "the overlay is not on screen";
    const std::wstring timeOut = fw::InternetException(ERROR_INTERNET_TIMEOUT).GetErrorMessage(255);
    int unanswered = 0;
    const bool gaveUp = PumpUntil(
        [&] {
            // Throughout the wait. Not while the overlay goes: without a
            // window manager Wine holds a hidden window for two seconds.
            if (::GetTickCount() - asked < kDownloadStallLimitMs - 1000 && (!Answers(m_login) || !Answers(m_popup)))
                ++unanswered;
            const auto texts = updatelog::Texts();
            return !texts.empty() && texts.back() == timeOut;
        },
        kDownloadStallLimitMs + 15000);
    const DWORD took = ::GetTickCount() - asked;
    ASSERT_TRUE(gaveUp) << updatelog::Lines(updatelog::Texts());
    EXPECT_LT(took, kDownloadStallLimitMs + 8000);
    EXPECT_GE(took, kDownloadStallLimitMs - 1000);
    EXPECT_EQ(unanswered, 0);
    const auto texts = updatelog::Texts();
    ASSERT_GE(texts.size(), 5u);
    const std::vector<std::wstring> tail(texts.end() - 5, texts.end());
    EXPECT_EQ(tail, (std::vector<std::wstring>{L"ExcuUpdate,URL=" + sim::Base() + L"/download/q5orv.exe",
                                               L"Http QueryInfoStatusCode:200",
                                               L"Content length:" + std::to_wstring(kBodySize),
                                               L"Try Download File Exception", timeOut}))
        << updatelog::Lines(texts);

    // The overlay goes, the login stays and goes on with the installed build.
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(overlay) || !::IsWindowVisible(overlay); }, 3000));
    Shot(L"progress_stall_given_up.png", LoginShown());
    EXPECT_TRUE(::IsWindowVisible(m_login));
    EXPECT_TRUE(Answers(m_login));
    EXPECT_FALSE(m_process.Wait(0)) << "the launcher ended";
    EXPECT_TRUE(driver::ProcessesOf(L"q5orvtmp.exe").empty()) << "a swap started";
    EXPECT_TRUE(ReadFileBytes(ProgramCopy()) == ReadFileBytes(ORV_LAUNCHER_EXE));
    // The worker still waits on the silent server; quitting is not held up.
    EXPECT_TRUE(driver::QuitThroughShownPrompt(m_process.Id(), m_login));
}

}  // namespace
