// The launcher's main frame window: it runs the login, then hosts the game
// process's window below its title strip, with the strip's buttons, the boss
// key and fullscreen, the tray icon and the quit and server prompts.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "controls/menban_dlg.h"
#include "controls/png_image.h"
#include "controls/touch_button.h"
#include "frame/frame_layout.h"
#include "framework/dialog.h"
#include "framework/dpi_scale.h"
#include "framework/handles.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Timer that fits a frame restored from the taskbar back onto the work area.
constexpr UINT_PTR IDT_REFIT = 102;
// Timer that checks whether the game window still lives.
constexpr UINT_PTR IDT_GAME_WATCH = 103;
// Timer that has the frame ready its pictures while the login waits.
constexpr UINT_PTR IDT_PREPARE = 104;
constexpr UINT kPrepareDelayMs = 1500;
// The launch thread hands over the handle of the game process it started.
constexpr UINT WM_GAME_STARTED = WM_APP + 1;
// Posted to itself at the end of its initialisation: the overlay.
constexpr UINT WM_FINISH_SETUP = WM_APP + 2;
// Global hotkey ids registered for the frame.
constexpr int HOTKEY_BOSS = 2;
constexpr int HOTKEY_FULLSCREEN = 3;
// The shell's tray icon notification.
constexpr UINT WM_TRAYICON = WM_USER + 1;

class CLander_Q5Dlg : public fw::Dialog {
public:
    CLander_Q5Dlg();
    ~CLander_Q5Dlg() override;

    BOOL PreTranslateMessage(MSG* msg) override;

    // Used again by the boss key when it brings the frame back.
    void OnBtnMaximize();
    void OnBtnRestore();

protected:
    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Runs the login window modally and returns its game URL. Tests replace
    // it to start the frame with a URL of their own.
    virtual std::wstring RunLogin();
    // The executable started as the game process and as a fresh launcher:
    // this program. A test host, which is another program, names the
    // launcher here.
    virtual std::wstring ProgramPath() const;

    std::wstring m_gameUrl;

private:
    // Strip, buttons, painting, dispatch (lander_dlg.cpp)
    // The strip button of this id (frame_layout::kButtons).
    controls::CTouchButton& Button(unsigned id);
    // The strip's pictures, loaded during the login or right after it.
    void PrepareChrome();
    void LoadStripPictures();
    // The strip's height at the frame's scale; the game's window keeps it free.
    int StripHeight() const { return m_scale(frame_layout::kStripHeight); }
    // The rest of the set-up, from the loop once the frame is shown.
    void OnFinishSetup();
    void SetupToolTips();
    void LayoutButtons();
    void InvalidateTitleStrip();
    void InvalidateRestoredStrip();
    void ResizeGameWindow(WPARAM coverTitleStrip);
    BOOL OnEraseBkgnd(HDC dc);
    void OnPaint();
    void PaintTitleStrip(HDC target);
    void OnLButtonDown();
    void OnLButtonDblClk();
    void OnTimer(UINT_PTR id);
    void OnCommand(UINT id, UINT code, HWND control);

    // Window states: maximised, restored, minimised, fullscreen (window_states.cpp)
    void ShowStripButtons();
    void FitToWorkArea();
    void MaximiseOntoWorkArea();
    void RestoreToPlacement();
    void SetSizingFrame(bool sizing);
    void SendSysCommand(UINT command);
    void OnBtnMinimize();
    void OnBtnFullScreen();
    void EnterFullScreen();
    void LeaveFullScreen();
    void OnSysCommand(UINT command);
    void OnDpiChanged(UINT dpi, const RECT& suggested);

    // Game process and protocol (game_launch.cpp)
    void StartGameLaunch();
    void OnSize();
    void OnGameWndReady(HWND gameWnd);
    void OnGameStarted(HANDLE process);
    void OnBtnRefresh();
    void CloseGameWindow();
    // The game's return when its process ends on its own.
    void WatchGame();
    void OnGameLost();
    void RestartGame();
    void AskAfterRepeatedLosses();
    void ShowRestartOverlay();
    RECT GameAreaOnScreen() const;

    // Boss key and fullscreen keys (boss_key.cpp)
    void RegisterHotkeys();
    void OnHotKey(int id);
    void OnBtnBossKey();

    // Tray, quitting, server re-selection, cache clearing (tray.cpp)
    void AddTrayIcon(const std::wstring& tip, HWND window, HICON icon);
    void RemoveTrayIcon();
    LRESULT OnTrayIcon(WPARAM iconId, LPARAM mouseMessage);
    void ShowTrayMenu();
    void OnTrayShowHide();
    void OnBtnClose();
    bool ConfirmClose();
    void OnBtnServer();
    void ReselectServer();
    void StartNewLauncher();
    void CreateOverlay();
    void OnBtnClearCache();
    void OnCacheCleared();

    // One per entry of frame_layout::kButtons, in its order.
    std::array<controls::CTouchButton, frame_layout::kButtons.size()> m_buttons;
    // The window states; written only in window_states.cpp.
    bool m_fullScreen = false;
    bool m_maximized = false;
    int m_minimizedByButton = 0;  // minimised with the strip's own button
    NOTIFYICONDATAW m_trayData{};
    bool m_trayAdded = false;
    std::unique_ptr<controls::CMenbanDlg> m_overlay;
    bool m_chromePrepared = false;
    fw::DpiScale m_scale;  // of the monitor the frame is on
    HWND m_gameWnd = nullptr;  // a window of the game process, once announced
    bool m_gameAwaited = false;   // a game process started, its window not yet announced
    fw::UniqueKernelHandle m_gameProcess;  // watched for its end, never waited on
    DWORD m_gameLaunchTick = 0;
    bool m_gameEnding = false;    // the frame ends it: never restarted again
    bool m_gameRestartShown = false;
    bool m_gameLossAsked = false;
    std::vector<std::uint32_t> m_gameRestarts;  // ticks of the recent restarts
    std::wstring m_serverName;
    controls::PngImagePtr m_titleLeft;
    controls::PngImagePtr m_titleMiddle;
    controls::PngImagePtr m_titleRight;
    HACCEL m_accel = nullptr;     // resource table: nothing to free
    fw::UniqueIcon m_trayIcon;    // kept for as long as the tray shows it
};
