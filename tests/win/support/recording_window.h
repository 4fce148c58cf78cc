// A top-level window of the test's thread standing in for one of the
// program's windows (the frame, the login popup): it records the messages a
// filter picks, with their time and whether another thread sent them, and
// runs an optional action on each inside its handling.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace testing_support {

// A millisecond clock with sub-millisecond resolution.
double NowMs();

class RecordingWindow {
public:
    struct Received {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        double atMs;             // on the NowMs clock
        bool fromAnotherThread;  // sent (not posted) by another thread
    };
    using Filter = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

    RecordingWindow(Filter records, DWORD style, const RECT& rect);
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    HWND get() const { return m_hwnd; }
    const std::vector<Received>& All() const { return m_received; }
    std::vector<Received> Messages(UINT message) const;
    // Runs on each recorded message, while its sender may still wait.
    void OnRecorded(std::function<void(const Received&)> action) { m_onRecorded = std::move(action); }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    Filter m_records;
    std::function<void(const Received&)> m_onRecorded;
    std::vector<Received> m_received;
    HWND m_hwnd = nullptr;
};

}  // namespace testing_support
