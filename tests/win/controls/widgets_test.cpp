// The skinned button, message box and overlay driven with real input
// (SendInput) and read back as pixels. They move the one mouse pointer of the
// display, so they run alone (see controls.cmake).
#include "controls/custom_message_box.h"
#include "controls/menban_dlg.h"
#include "controls/png_image.h"
#include "controls/touch_button.h"
#include "resource.h"
#include "support/skin_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace skin_support;
using controls::CTouchButton;

// Waits on a worker thread (the UI thread is inside a modal loop).
bool WaitFor(const std::function<bool()>& done, DWORD milliseconds) {
    // Unsigned subtraction of tick counts still gives the elapsed time when GetTickCount wraps
    // around.
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > milliseconds)
            return false;
        ::Sleep(10);
    }
    return true;
}

// ---- image button ----------------------------------------------------------

constexpr COLORREF kHostColor = RGB(200, 40, 40);

// A host window at (100,100)-(300,200) in a fixed colour, with two subclassed image buttons on it.
// Each test drives them with real mouse input and reads back their faces and pixels.
class SkinButton : public ::testing::Test {
protected:
    SkinButton() : host(RECT{100, 100, 300, 200}, kHostColor) {
        // Width 28 and height 26 here match the 28 x 26 rectangle checked later.
        close.SubclassWindow(host.AddButton(1001, 10, 10, 28, 26));
        close.SetImages(316, 316, 316);
        ok.SubclassWindow(host.AddButton(IDOK, 60, 10, 82, 34));
        ok.SetImages(314, 313, 313);
        // Parks the pointer far below the buttons so neither starts out hovered.
        MoveMouse(5, 1000);
        ::InvalidateRect(host, nullptr, TRUE);
        // Faces must be built before any screenshot, or captures would show an unpainted button.
        PumpUntil([&] { return close.FacesBuilt() && ok.FacesBuilt(); }, 2000);
        PumpFor(50);
    }

    Capture Shot(HWND button) { return CaptureClient(button); }
    // Moves the pointer to the button's centre, waits for the Hover face, then pumps a little more
    // so the repaint lands before a capture.
    void Hover(CTouchButton& button) {
        const POINT at = CenterOf(button);
        MoveMouse(at.x, at.y);
        ASSERT_TRUE(PumpUntil([&] { return button.CurrentFace() == CTouchButton::Face::Hover; }, 2000));
        PumpFor(30);
    }

    // Declared first, so GDI+ starts before the windows and buttons and shuts down after they are
    // destroyed.
    GdiplusSession gdiplus;
    HostWindow host;
    CTouchButton close;
    CTouchButton ok;
};

TEST_F(SkinButton, ShowsNormalHoverAndPressedFaces) {
    const RECT all{0, 0, 82, 34};
    const Capture normal = Shot(ok);
    EXPECT_EQ(ok.CurrentFace(), CTouchButton::Face::Normal);
    Hover(ok);
    const Capture hover = Shot(ok);
    EXPECT_TRUE(ok.IsHovering());
    // Hover must be at least 2% brighter than normal over the whole face.
    EXPECT_GT(hover.Brightness(all), normal.Brightness(all) * 1.02);
    // The hand cursor over the button.
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));

    MouseButton(true);
    ASSERT_TRUE(PumpUntil([&] { return ok.CurrentFace() == CTouchButton::Face::Pressed; }, 2000));
    PumpFor(30);
    const Capture pressed = Shot(ok);
    // Pressed shows image 313, hover the brightened 313: pressed is darker.
    EXPECT_LT(pressed.Brightness(all), hover.Brightness(all));
    EXPECT_GT(pressed.Brightness(all), normal.Brightness(all));

    // Moving out while held: the face follows the control (not selected).
    MoveMouse(5, 1000);
    PumpUntil([&] { return !ok.IsHovering(); }, 2000);
    PumpFor(50);
    MouseButton(false);
    PumpFor(50);
    EXPECT_FALSE(ok.IsHovering());
    EXPECT_EQ(ok.CurrentFace(), CTouchButton::Face::Normal);
    EXPECT_EQ(host.clicks[IDOK], 0);
}

TEST_F(SkinButton, SmallImageSitsTopLeftOverTheCapturedBackground) {
    const Capture face = Shot(close);
    // Points just past the 11 x 10 image on the right (12,2), below it (2,12), and in the far
    // corner must show only the host colour.
    ASSERT_EQ(face.Width(), 28);
    // Outside the 11 x 10 image: the parent's colour.
    const Rgb host{GetRValue(kHostColor), GetGValue(kHostColor), GetBValue(kHostColor)};
    for (POINT p : {POINT{20, 20}, POINT{12, 2}, POINT{2, 12}, POINT{27, 25}})
        EXPECT_TRUE(Near(face.At(p.x, p.y), host, 2)) << p.x << "," << p.y;
    // Inside: the image blended over that colour.
    controls::CGdiPlusBitmapResource image;
    ASSERT_TRUE(image.Load(316));
    // The expected pixels are the image drawn over a plain host-coloured bitmap, compared within a
    // tolerance of 3.
    Gdiplus::Bitmap expected(11, 10, PixelFormat32bppRGB);
    {
        Gdiplus::Graphics graphics(&expected);
        graphics.Clear(Gdiplus::Color(255, host.r, host.g, host.b));
        graphics.DrawImage(image.Bitmap(), 0, 0, 11, 10);
    }
    int differing = 0, inked = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 11; ++x) {
            Gdiplus::Color c;
            expected.GetPixel(x, y, &c);
            const Rgb want{c.GetR(), c.GetG(), c.GetB()};
            differing += !Near(face.At(x, y), want, 3);
            inked += !Near(want, host, 3);
        }
    EXPECT_EQ(differing, 0);
    // More than five pixels must differ from the host colour, so an invisible image cannot pass
    // the comparison.
    EXPECT_GT(inked, 5);

    // Same image for all faces: pressed looks like normal.
    Hover(close);
    MouseButton(true);
    ASSERT_TRUE(PumpUntil([&] { return close.CurrentFace() == CTouchButton::Face::Pressed; }, 2000));
    PumpFor(30);
    const Capture pressed = Shot(close);
    MouseButton(false);
    PumpFor(30);
    const RECT all{0, 0, 28, 26};
    // All three faces use image 316 here, so pressed brightness equals normal exactly.
    EXPECT_EQ(pressed.Brightness(all), face.Brightness(all));
}

// Two quick down-up pairs form a double click; the button must report exactly two clicks to the
// parent, not one or three.
TEST_F(SkinButton, DoubleClickGivesTheParentTwoClicks) {
    Hover(ok);
    MouseButton(true);
    MouseButton(false);
    MouseButton(true);
    MouseButton(false);
    PumpUntil([&] { return host.clicks[IDOK] >= 2; }, 1000);
    PumpFor(100);
    EXPECT_EQ(host.clicks[IDOK], 2);
}

// Each hover must build a new tooltip window and destroy the earlier one; a button without tooltip
// text gets none.
TEST_F(SkinButton, EachHoverMakesAFreshTooltipAndNoTextMakesNone) {
    ok.SetToolTipText(L"刷新");
    Hover(ok);
    const HWND first = ok.ToolTipWindow();
    ASSERT_NE(first, nullptr);
    MoveMouse(5, 1000);
    PumpUntil([&] { return !ok.IsHovering(); }, 2000);
    Hover(ok);
    const HWND second = ok.ToolTipWindow();
    ASSERT_NE(second, nullptr);
    // Either a new window was made or the old handle is gone; the next line checks that the old
    // one is not still alive beside a new one.
    EXPECT_TRUE(second != first || !::IsWindow(first));
    EXPECT_FALSE(::IsWindow(first) && first != second);

    Hover(close);
    EXPECT_EQ(close.ToolTipWindow(), nullptr);
}

// ---- message box -----------------------------------------------------------

class SkinMessageBox : public ::testing::Test {
protected:
    // The owner at (300,200)-(900,600) becomes the application's main window, so the box centres
    // over it.
    SkinMessageBox() : owner(RECT{300, 200, 900, 600}, RGB(30, 60, 90)) {
        app.m_pMainWnd = &owner;
        MoveMouse(5, 1000);
        PumpFor(50);
    }
    // The pointer is cleared before the owner is destroyed, since members are destroyed after the
    // destructor body runs.
    ~SkinMessageBox() override { app.m_pMainWnd = nullptr; }

    // Runs the box with `script` on a worker thread once the box shows.
    INT_PTR Run(controls::CCustomMessageBox& box, const std::function<void(HWND)>& script) {
        std::thread worker([&] {
            if (WaitFor([&] { return box.m_hWnd && ::IsWindowVisible(box.m_hWnd); }, 5000)) {
                ::Sleep(150);
                script(box.m_hWnd);
            }
            // Never leave the modal loop hanging.
            WaitFor([&] { return !box.m_hWnd; }, 3000);
            if (box.m_hWnd)
                ::PostMessageW(box.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        });
        const INT_PTR result = box.DoModal();
        worker.join();
        return result;
    }

    GdiplusSession gdiplus;
    fw::WinApp app;
    HostWindow owner;
};

POINT ClientToScreenAt(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(hwnd, &p);
    return p;
}

TEST_F(SkinMessageBox, KeysAndButtonsGiveOkOrCancel) {
    struct Case {
        const char* what;
        std::function<void(HWND)> act;
        INT_PTR result;
    };
    auto clickItem = [](int id) {
        return [id](HWND box) {
            const POINT at = CenterOf(::GetDlgItem(box, id));
            ClickAt(at.x, at.y);
        };
    };
    // The title-bar close button ends the box with IDCANCEL, the same as Escape and Cancel.
    const Case cases[] = {
        {"Enter", [](HWND) { PressKey(VK_RETURN); }, IDOK},
        {"Escape", [](HWND) { PressKey(VK_ESCAPE); }, IDCANCEL},
        {"OK", clickItem(IDOK), IDOK},
        {"Cancel", clickItem(IDCANCEL), IDCANCEL},
        {"close", clickItem(IDC_MSGBOX_CLOSE), IDCANCEL},
    };
    for (const Case& c : cases) {
        controls::CCustomMessageBox box;
        box.SetTexts(L"关闭提示", L"是否退出Orvalia登录器？");
        EXPECT_EQ(Run(box, c.act), c.result) << c.what;
    }
}

TEST_F(SkinMessageBox, DefaultCaptionSizeAndPlaceOverItsOwner) {
    controls::CCustomMessageBox box;
    // With no texts set, the box uses a default caption and an empty body text.
    EXPECT_EQ(box.Caption(), L"温馨提示");
    EXPECT_EQ(box.Text(), L"");
    RECT placed{}, client{}, closeRect{}, okRect{}, cancelRect{};
    Capture shot;
    Run(box, [&](HWND hwnd) {
        ::GetWindowRect(hwnd, &placed);
        ::GetClientRect(hwnd, &client);
        closeRect = ScreenRectOf(::GetDlgItem(hwnd, IDC_MSGBOX_CLOSE));
        okRect = ScreenRectOf(::GetDlgItem(hwnd, IDOK));
        cancelRect = ScreenRectOf(::GetDlgItem(hwnd, IDCANCEL));
        shot = CaptureClient(hwnd);
        PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(placed.right - placed.left, 253);
    EXPECT_EQ(placed.bottom - placed.top, 106);
    EXPECT_EQ(client.right, 253);
    EXPECT_EQ(client.bottom, 106);
    // Centred over the owner (300,200)-(900,600).
    EXPECT_NEAR((placed.left + placed.right) / 2, 600, 1);
    EXPECT_NEAR((placed.top + placed.bottom) / 2, 400, 1);
    EXPECT_EQ(closeRect.left - placed.left, 228);
    EXPECT_EQ(closeRect.top - placed.top, 10);
    EXPECT_EQ(okRect.left - placed.left, 45);
    EXPECT_EQ(okRect.top - placed.top, 61);
    EXPECT_EQ(cancelRect.left - placed.left, 137);
    EXPECT_EQ(okRect.right - okRect.left, 82);

    // The caption is drawn in the text colour inside its rectangle; the text
    // rectangle stays plain without text.
    ASSERT_FALSE(shot.Empty());
    int captionInk = 0, textInk = 0;
    // The caption band, x 85 to 185 and y 7 to 32, must hold pixels near this colour. The text
    // band, x 28 to 248 and y 40 to 60, must hold none when the body text is empty.
    const Rgb gold{0xDA, 0xC2, 0x9D};
    for (int y = 7; y < 32; ++y)
        for (int x = 85; x < 185; ++x)
            captionInk += Near(shot.At(x, y), gold, 40);
    for (int y = 40; y < 60; ++y)
        for (int x = 28; x < 248; ++x)
            textInk += Near(shot.At(x, y), gold, 40);
    EXPECT_GT(captionInk, 20);
    EXPECT_EQ(textInk, 0);
}

TEST_F(SkinMessageBox, DraggedByItsBodyButNotByItsButtons) {
    controls::CCustomMessageBox box;
    RECT before{}, afterBody{}, afterButton{};
    const INT_PTR result = Run(box, [&](HWND hwnd) {
        // Presses, moves in four even steps and releases, with pauses so the box processes each
        // move.
        auto drag = [](POINT from, int dx, int dy) {
            MoveMouse(from.x, from.y);
            ::Sleep(50);
            MouseButton(true);
            ::Sleep(50);
            for (int step = 1; step <= 4; ++step) {
                MoveMouse(from.x + dx * step / 4, from.y + dy * step / 4);
                ::Sleep(40);
            }
            MouseButton(false);
            ::Sleep(150);
        };
        ::GetWindowRect(hwnd, &before);
        // Dragging from client point (20,40) by (40,30) must move the window by exactly (40,30).
        drag(ClientToScreenAt(hwnd, 20, 40), 40, 30);
        ::GetWindowRect(hwnd, &afterBody);
        // Pressing OK and moving away neither moves the box nor clicks.
        drag(CenterOf(::GetDlgItem(hwnd, IDOK)), 0, 80);
        ::GetWindowRect(hwnd, &afterButton);
        PressKey(VK_ESCAPE);
    });
    // IDCANCEL, from the final Escape, shows that pressing OK and dragging off it did not click
    // it.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(afterBody.left - before.left, 40);
    EXPECT_EQ(afterBody.top - before.top, 30);
    EXPECT_EQ(afterButton.left, afterBody.left);
    EXPECT_EQ(afterButton.top, afterBody.top);
}

// ---- overlay ---------------------------------------------------------------

class SkinOverlay : public ::testing::Test {
protected:
    // A 400 x 300 overlay is created over a frame at (100,100)-(500,400) and left hidden; Start
    // and Stop set the animation timer and visibility.
    SkinOverlay() : frame(RECT{100, 100, 500, 400}, RGB(240, 240, 240)) {
        MoveMouse(5, 1000);
        overlay.Create(IDD_MENBAN, frame);
        ::ShowWindow(overlay, SW_HIDE);
        ::SetWindowPos(overlay, nullptr, 100, 100, 400, 300, SWP_NOZORDER);
    }
    void Start() {
        ::SetTimer(overlay, controls::kMenbanTimerId, controls::kMenbanTimerPeriod, nullptr);
        ::ShowWindow(overlay, SW_SHOW);
        PumpFor(30);
    }
    void Stop() {
        ::KillTimer(overlay, controls::kMenbanTimerId);
        ::ShowWindow(overlay, SW_HIDE);
    }
    // The frame ids in the order they become current, with their times.
    std::vector<std::pair<UINT, DWORD>> Watch(DWORD milliseconds) {
        // Records the current frame id and each later change with its tick time. The predicate
        // never returns true, so it watches for the full duration.
        std::vector<std::pair<UINT, DWORD>> seen{{overlay.CurrentFrameId(), ::GetTickCount()}};
        PumpUntil(
            [&] {
                if (overlay.CurrentFrameId() != seen.back().first)
                    seen.push_back({overlay.CurrentFrameId(), ::GetTickCount()});
                return false;
            },
            milliseconds);
        return seen;
    }
    // Paints cyan straight onto the overlay, so a later repaint shows up as lost cyan.
    void Mark(const RECT& area) {
        HDC dc = ::GetDC(overlay);
        HBRUSH brush = ::CreateSolidBrush(RGB(0, 200, 255));
        ::FillRect(dc, &area, brush);
        ::DeleteObject(brush);
        ::ReleaseDC(overlay, dc);
    }
    bool Marked(int x, int y) { return Near(CaptureClient(overlay).At(x, y), Rgb{0, 200, 255}, 2); }

    GdiplusSession gdiplus;
    HostWindow frame;
    controls::CMenbanDlg overlay;
};

TEST_F(SkinOverlay, DarkSurfaceAndFramesEveryTwoHundredMilliseconds) {
    Start();
    const auto seen = Watch(1500);
    const Capture surface = CaptureClient(overlay);
    Stop();
    EXPECT_TRUE(Near(surface.At(5, 5), Rgb{25, 25, 25}, 3));
    EXPECT_TRUE(Near(surface.At(395, 295), Rgb{25, 25, 25}, 3));
    // The overlay is a layered window with constant alpha 229.
    EXPECT_EQ(::GetWindowLongPtrW(overlay, GWL_EXSTYLE) & WS_EX_LAYERED, WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    ::GetLayeredWindowAttributes(overlay, nullptr, &alpha, &flags);
    EXPECT_EQ(alpha, 229);

    ASSERT_GE(seen.size(), 5u);
    // Ids cycle through four frames and wrap back to the first.
    const UINT order[] = {276, 277, 278, 279, 276};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(seen[i].first, order[i]) << i;
    // Frame 1 stays for two ticks at first, then one tick each (timers are
    // coarse under load: check the pace, not the exact moment).
    EXPECT_NEAR(static_cast<int>(seen[1].second - seen[0].second), 400, 200);
    EXPECT_NEAR(static_cast<int>(seen[4].second - seen[1].second), 600, 200);
}

TEST_F(SkinOverlay, TickRepaintsOnlyTheIconAndOtherTimersChangeNothing) {
    Start();
    PumpFor(100);
    const RECT icon = overlay.IconRect();
    EXPECT_EQ(icon.right - icon.left, 23);
    // The 23 x 23 icon is centred across, (400-23)/2 = 188, and sits 40 above centre: (300-23)/2 -
    // 40 = 98.
    EXPECT_EQ(icon.left, (400 - 23) / 2);
    EXPECT_EQ(icon.top, (300 - 23) / 2 - 40);
    const RECT text{100, 140, 300, 170};
    Mark(RECT{icon.left - 3, icon.top - 3, icon.right + 3, icon.bottom + 3});
    Mark(text);

    // Another timer of the overlay: no frame change, no repaint.
    ::KillTimer(overlay, controls::kMenbanTimerId);
    const UINT frameBefore = overlay.CurrentFrameId();
    ::SetTimer(overlay, 77, 20, nullptr);
    PumpFor(300);
    ::KillTimer(overlay, 77);
    EXPECT_EQ(overlay.CurrentFrameId(), frameBefore);
    EXPECT_TRUE(Marked(icon.left + 11, icon.top + 11));

    // The animation timer: the icon is repainted, the text is not.
    ::SetTimer(overlay, controls::kMenbanTimerId, controls::kMenbanTimerPeriod, nullptr);
    PumpFor(300);
    // Under the animation timer the icon area loses its mark, while the text band and the ring
    // just outside the icon keep theirs: only the icon rectangle is invalidated.
    EXPECT_FALSE(Marked(icon.left + 1, icon.top + 1));
    EXPECT_TRUE(Marked(150, 150));
    EXPECT_TRUE(Marked(icon.right + 1, icon.bottom + 1));  // just outside the icon
    EXPECT_TRUE(Marked(icon.left - 2, icon.top - 2));
    Stop();
}

TEST_F(SkinOverlay, ShowingAgainContinuesWhereItStopped) {
    Start();
    auto seen = Watch(700);  // 276, 277, maybe 278
    Stop();
    const UINT stoppedAt = overlay.CurrentFrameId();
    // After 700 ms the animation has moved past the first frame, so continuing can be told apart
    // from restarting.
    ASSERT_NE(stoppedAt, 276u);
    PumpFor(500);
    // While hidden, with the timer killed, the frame does not advance.
    EXPECT_EQ(overlay.CurrentFrameId(), stoppedAt);  // nothing moves while hidden
    Start();
    seen = Watch(350);
    Stop();
    ASSERT_GE(seen.size(), 2u);
    // After restarting, the next frame follows the one stopped at, and the last frame wraps to the
    // first.
    EXPECT_EQ(seen[1].first, stoppedAt == 279 ? 276u : stoppedAt + 1);
}

}  // namespace
