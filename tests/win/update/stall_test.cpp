// A download whose server stops sending: the wait is bounded, the log says
// why, and the waiting thread kept handling its messages meanwhile.
#include "app/settings.h"
#include "app/update_log.h"
#include "framework/internet.h"
#include "support/sim_client.h"
#include "support/test_support.h"
#include "support/update_log_reader.h"
#include "support/updater_test.h"
#include "update/update_request.h"
#include "update/updater.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Byte i is (i*13) mod 256; for example, byte 20 is 260 & 0xFF = 4. Since 13 is odd, the pattern
// runs through all 256 values before repeating.
std::string Body(std::size_t size) {
    std::string body;
    for (std::size_t i = 0; i < size; ++i)
        body += static_cast<char>((i * 13) & 0xFF);
    return body;
}

// The elapsed time is truncated to whole milliseconds to compare with the DWORD limits.
DWORD MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// The message text the log is expected to carry when WinInet reports a time-out.
std::wstring TimeOutText() {
    return fw::InternetException(ERROR_INTERNET_TIMEOUT).GetErrorMessage(255);
}

// Counts the timer ticks its thread handles.
class TickCounter {
public:
    // Creates a message-only STATIC window whose user data serves as the tick count, starting at
    // 0, plus a 100 ms timer. A timer with a callback fires only while this thread dispatches
    // messages, so the count shows whether DownloadUpdate kept pumping.
    TickCounter() : m_window(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {
        ::SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        ::SetTimer(m_window, 1, 100, &TickCounter::OnTick);
    }
    ~TickCounter() { ::DestroyWindow(m_window); }
    LONG_PTR Ticks() const { return ::GetWindowLongPtrW(m_window, GWLP_USERDATA); }

private:
    // Adds one to the window's user data on each tick.
    static void CALLBACK OnTick(HWND window, UINT, UINT_PTR, DWORD) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, ::GetWindowLongPtrW(window, GWLP_USERDATA) + 1);
    }
    HWND m_window;
};

class UpdateStall : public UpdaterTest {};

TEST_F(UpdateStall, SilentServerIsGivenUpAfterTheBoundAndTheLoginGoesOn) {
    struct Case {
        const char* name;
        std::string answer;
        std::vector<std::wstring> headLines;
    };
    const std::vector<Case> cases = {
        {"body stops", R"({"body_b64": )" + sim::Json(sim::Base64(Body(200000))) + R"(, "stall_after": 50000})",
         {L"Http QueryInfoStatusCode:200", L"Content length:200000"}},
        {"no answer at all", R"({"action": "stall"})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        updatelog::Remove();
        ASSERT_TRUE(sim::Configure(R"({"downloads": {"q5orv.exe": )" + c.answer + "}}"));
        RecordingUpdater updater;
        TickCounter ticks;
        const auto start = std::chrono::steady_clock::now();
        updater.DownloadUpdate(Url());
        const DWORD took = MillisecondsSince(start);

        // The wait must last at least the stall limit, with 200 ms of slack, and end within 5 s
        // after it.
        EXPECT_GE(took, kDownloadStallLimitMs - 200);
        EXPECT_LT(took, kDownloadStallLimitMs + 5000);
        EXPECT_FALSE(updater.swapped);
        // The thread kept handling its messages: about ten ticks a second.
        EXPECT_GT(ticks.Ticks(), static_cast<LONG_PTR>(kDownloadStallLimitMs / 100 / 2));
        std::vector<std::wstring> expected = {L"ExcuUpdate,URL=" + Url()};
        expected.insert(expected.end(), c.headLines.begin(), c.headLines.end());
        expected.push_back(L"Try Download File Exception");
        expected.push_back(TimeOutText());
        EXPECT_EQ(updatelog::Texts(), expected) << updatelog::Lines(updatelog::Texts());
        // The abandoned worker writes nothing afterwards, and the request's
        // own time-out frees it and the file it holds soon after.
        const std::wstring download = updater.m_tempExePath;
        // The delete succeeds only once no handle blocks it. Waiting allows for the rest of the
        // receive time-out plus 5 s; a file already gone also counts.
        EXPECT_TRUE(PumpUntil(
            [&] { return ::DeleteFileW(download.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND; },
            kUpdateReceiveTimeoutMs - kDownloadStallLimitMs + 5000))
            << "the worker still holds the download";
        // The log must be unchanged after the worker lets go.
        EXPECT_EQ(updatelog::Texts(), expected) << updatelog::Lines(updatelog::Texts());
    }
}

}  // namespace
