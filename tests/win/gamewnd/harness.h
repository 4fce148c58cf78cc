// What the game window tests stand in for: the launcher's frame window, a
// web server that records what the browser asks for, and a debugger-output
// listener.
#pragma once

#include "framework/handles.h"
#include "support/recording_window.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gamewnd_test {

// A top-level window of the test process in the frame's place: it records
// the messages of the private range that it receives.
class TestFrame : public testing_support::RecordingWindow {
public:
    explicit TestFrame(int width = 800, int height = 600);
    using Received = testing_support::RecordingWindow::Received;
    // Run inside the frame's handling of WM_GAMEWND_READY, while the game
    // process still waits for the answer.
    void OnReady(std::function<void(HWND game)> action);
};

// Records the messages of a given set that a window receives, for as long as
// it lives: a subclass of the window, removed again on destruction.
class MessageRecorder {
public:
    MessageRecorder(HWND hwnd, std::vector<UINT> watched);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<UINT>& Got() const { return m_got; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                 DWORD_PTR self);
    HWND m_hwnd;
    std::vector<UINT> m_watched;
    std::vector<UINT> m_got;
};

using testing_support::NowMs;

// HTTP on 127.0.0.1: answers every request with the page set for its path
// (a small default page otherwise) and records each request target.
class PageServer {
public:
    PageServer();
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    bool Running() const { return m_socket != ~static_cast<UINT_PTR>(0); }
    std::wstring Base() const;  // "http://127.0.0.1:PORT"
    void SetPage(const std::string& path, const std::string& html);
    // Request targets in arrival order (favicon requests left out).
    std::vector<std::string> Targets() const;
    // The same, a line each, for failure messages.
    std::string TargetList() const;

private:
    void Serve();
    void Answer(UINT_PTR client);

    UINT_PTR m_socket = ~static_cast<UINT_PTR>(0);
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_pages;
    std::vector<std::string> m_targets;
    std::thread m_thread;
};

// Percent-decoding of a request target, to compare it with the URL given.
std::string PercentDecoded(const std::string& text);

// Collects what processes write to the debugger output (the DBWIN shared
// buffer protocol), as text decoded with the given code page.
class DebugOutputListener {
public:
    explicit DebugOutputListener(UINT codePage);
    ~DebugOutputListener();
    DebugOutputListener(const DebugOutputListener&) = delete;
    DebugOutputListener& operator=(const DebugOutputListener&) = delete;

    bool Listening() const { return m_listening; }
    // Lines of this process id, in order.
    std::vector<std::wstring> From(DWORD processId) const;

private:
    void Run();

    UINT m_codePage;
    fw::UniqueKernelHandle m_mapping;
    const char* m_view = nullptr;
    fw::UniqueKernelHandle m_bufferReady;
    fw::UniqueKernelHandle m_dataReady;
    bool m_listening = false;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::vector<std::pair<DWORD, std::wstring>> m_lines;
    std::thread m_thread;
};

}  // namespace gamewnd_test
