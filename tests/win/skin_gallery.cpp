// Renders every skinned window to PNG screenshots for a person to look at,
// and checks the pixels that matter. Usage: skin_gallery OUTPUT_FOLDER
// (a Windows path). Exit code 0 when every check passed.
#include "controls/custom_message_box.h"
#include "controls/menban_dlg.h"
#include "controls/png_image.h"
#include "controls/touch_button.h"
#include "framework/strings.h"
#include "resource.h"
#include "support/skin_support.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace skin_support;

namespace {

// Output folder for every PNG. main sets it from the first argument, or "." when none is given,
// and Save joins file names to it with a backslash.
std::wstring g_out;
// Number of failed checks. A failure never stops the run, so the later shots are still taken, and
// main turns a non-zero count into exit code 1.
int g_failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok)
        ++g_failures;
}

// The write itself is recorded as a check, so a PNG that could not be saved also makes the exit
// code 1.
void Save(const Capture& capture, const wchar_t* name) {
    const std::wstring path = g_out + L"\\" + name;
    const bool saved = SavePng(capture, path);
    // The buffer is zeroed and one byte is held back from the conversion, so the printed name
    // stays terminated.
    char narrow[300] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow, sizeof(narrow) - 1, nullptr, nullptr);
    Check(saved, std::string("wrote ") + narrow);
}

// The title strip of the frame behind its buttons, as the frame paints it.
void PaintStrip(HDC dc, const RECT& client) {
    // Loaded on the first paint only and reused by every later paint. The middle piece is tiled
    // between x 203 and w-92, 30 pixels high: for w 1000 that is 705 pixels wide.
    static auto left = controls::LoadPngImage(203);
    static auto middle = controls::LoadPngImage(172);
    static auto right = controls::LoadPngImage(206);
    Gdiplus::Graphics graphics(dc);
    const int w = client.right;
    controls::DrawImageAt(graphics, left.get(), 0, 0);
    // A middle image that failed to load or has no width leaves the gap unfilled instead of making
    // a brush from it.
    if (middle && middle->Width() > 0) {
        Gdiplus::TextureBrush brush(middle->get(), Gdiplus::WrapModeTile);
        // Moves the tile origin to x 203, so the tiling starts at the left edge of the filled area
        // rather than at the window's edge.
        brush.TranslateTransform(203, 0);
        graphics.FillRectangle(&brush, 203, 0, w - 203 - 92, 30);
    }
    controls::DrawImageAt(graphics, right.get(), w - 92, 0);
}

// ---- message boxes -------------------------------------------------------

struct BoxShot {
    const wchar_t* file;
    // When false, the box keeps the texts it has by default, which the first shot records.
    bool setTexts;
    std::wstring caption;
    std::wstring text;
};

// The timer callback gets no context, so the box and its file name pass through these. They are
// set before DoModal and cleared after it returns.
controls::CCustomMessageBox* g_box = nullptr;
const wchar_t* g_boxFile = nullptr;

// Runs inside DoModal's message loop, 400 ms after the box starts. Killing the timer first makes
// it fire once. Ending the dialog with IDCANCEL makes DoModal return, so the loop moves on to the
// next shot.
void CALLBACK ShootBox(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    if (!g_box || !g_box->m_hWnd)
        return;
    Save(CaptureScreen(ScreenRectOf(g_box->m_hWnd)), g_boxFile);
    g_box->EndDialog(IDCANCEL);
}

void ShootMessageBoxes() {
    const std::wstring launcher = fw::LoadResString(IDS_LAUNCHER_TITLE);
    const std::wstring game = fw::LoadResString(IDS_GAME_TITLE);
    // The last shot gives a caption and text too long to fit, for a person to see how the box
    // shortens them. No pixel is checked for any box.
    const BoxShot shots[] = {
        {L"msgbox_default.png", false, L"", L""},
        {L"msgbox_close_frame.png", true, L"关闭提示", L"是否退出" + launcher + L"？"},
        {L"msgbox_server.png", true, L"选服", L"是否退出当前区服，重新选择新区服？"},
        {L"msgbox_uninstall.png", true, L"卸载", L"您是否确认卸载《" + game + L"》？"},
        {L"msgbox_long.png", true, L"一个很长很长很长很长的标题文字",
         L"这是一段很长的提示文字，它会超过两行的高度，所以最后应当以省略号结束，而不是溢出到按钮上面去。"},
    };
    for (const BoxShot& shot : shots) {
        controls::CCustomMessageBox box;
        if (shot.setTexts)
            box.SetTexts(shot.caption, shot.text);
        g_box = &box;
        g_boxFile = shot.file;
        ::SetTimer(nullptr, 0, 400, &ShootBox);
        box.DoModal();
        g_box = nullptr;
    }
}

// ---- frame buttons ---------------------------------------------------------

struct FrameButton {
    // fromRight is the distance from the host's right edge to the button's left edge. Button 1001
    // is 28 wide with fromRight 28, so it spans x 972 to 1000.
    UINT id;
    UINT normal, hover, pressed;
    int width, height, fromRight;
};

const FrameButton kFrameButtons[] = {
    {1001, 207, 208, 227, 28, 26, 28},  {1008, 220, 213, 228, 28, 26, 57},  {1003, 209, 210, 230, 28, 26, 86},
    {1004, 224, 214, 234, 85, 24, 192}, {1005, 223, 215, 233, 97, 24, 294}, {1030, 252, 253, 261, 85, 24, 384},
    {1021, 226, 219, 236, 78, 24, 458}, {1007, 211, 212, 231, 59, 24, 522}, {1002, 221, 217, 229, 28, 26, 620},
};

void ShootFrameButtons() {
    const int width = 1000;
    const RECT hostRect{100, 100, 100 + width, 130};
    HostWindow host(hostRect, RGB(0, 0, 0));
    host.painter = &PaintStrip;
    std::vector<std::unique_ptr<controls::CTouchButton>> buttons;
    // The button rectangles in host client coordinates, matched to buttons by index. Adding the
    // host's top-left corner gives their place on screen.
    std::vector<RECT> places;
    for (const FrameButton& b : kFrameButtons) {
        HWND hwnd = host.AddButton(b.id, width - b.fromRight, 3, b.width, b.height);
        auto button = std::make_unique<controls::CTouchButton>();
        button->SubclassWindow(hwnd);
        button->SetImages(b.normal, b.hover, b.pressed);
        places.push_back({width - b.fromRight, 3, width - b.fromRight + b.width, 3 + b.height});
        buttons.push_back(std::move(button));
    }
    ::InvalidateRect(host, nullptr, TRUE);
    // Moves the pointer to a point below the strip (which lies at y 100 to 130), so no button
    // shows its hover face in the normal capture.
    MoveMouse(5, 1000);
    PumpFor(300);

    const Capture normal = CaptureScreen(hostRect);
    // Both start as copies of the normal row. Each button's own area is then overwritten with its
    // hover or pressed face.
    Capture hover = normal;
    Capture pressed = normal;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const POINT at = CenterOf(*buttons[i]);
        const RECT place{hostRect.left + places[i].left, hostRect.top + places[i].top,
                         hostRect.left + places[i].right, hostRect.top + places[i].bottom};
        MoveMouse(at.x, at.y);
        // The wait's result is not used, so a face that never changes is still captured. The
        // brightness check below is what catches a missing hover face.
        PumpUntil([&] { return buttons[i]->CurrentFace() == controls::CTouchButton::Face::Hover; }, 1000);
        PumpFor(60);
        hover.Paste(CaptureScreen(place), places[i].left, places[i].top);
        MouseButton(true);
        PumpUntil([&] { return buttons[i]->CurrentFace() == controls::CTouchButton::Face::Pressed; }, 1000);
        PumpFor(60);
        pressed.Paste(CaptureScreen(place), places[i].left, places[i].top);
        // Released before moving on, so the next button is never entered with the mouse held down.
        MouseButton(false);
        PumpFor(30);
        // Only the hover face is checked by pixels. The pressed row is saved for a person to look
        // at.
        Check(hover.Brightness(places[i]) > normal.Brightness(places[i]),
              "hover face brighter than normal, button " + std::to_string(kFrameButtons[i].id));
    }
    MoveMouse(5, 1000);
    PumpFor(100);

    // Three 30-pixel rows, top to bottom: normal, hover and pressed.
    Capture rows(width, 90);
    rows.Paste(normal, 0, 0);
    rows.Paste(hover, 0, 30);
    rows.Paste(pressed, 0, 60);
    Save(rows, L"frame_buttons.png");
}

// ---- overlay -------------------------------------------------------------

void PaintSample(HDC dc, const RECT& client) {
    PaintStrip(dc, RECT{0, 0, client.right, 30});
    // Bands of 20 pixels below the strip give the overlay a varied background. At y 30 the band is
    // RGB(150,140,140); at y 50 it is RGB(210,140,100).
    for (int y = 30; y < client.bottom; y += 20) {
        const RECT band{0, y, client.right, y + 20};
        HBRUSH brush = ::CreateSolidBrush(RGB(60 + (y * 3) % 160, 140, 200 - (y * 2) % 150));
        ::FillRect(dc, &band, brush);
        ::DeleteObject(brush);
    }
}

void ShootOverlay() {
    const RECT frameRect{80, 80, 880, 580};
    HostWindow sample(frameRect, RGB(0, 0, 0));
    sample.painter = [](HDC dc, const RECT& client) { PaintSample(dc, client); };
    ::InvalidateRect(sample, nullptr, TRUE);
    PumpFor(200);
    controls::CMenbanDlg overlay;
    // Created hidden, then placed over the sample and given its timer before it is shown. The 700
    // ms pump lets the timer run before the capture.
    overlay.Create(IDD_MENBAN, sample);
    ::ShowWindow(overlay, SW_HIDE);
    ::SetWindowPos(overlay, nullptr, frameRect.left, frameRect.top, frameRect.right - frameRect.left,
                   frameRect.bottom - frameRect.top, SWP_NOZORDER);
    ::SetTimer(overlay, controls::kMenbanTimerId, controls::kMenbanTimerPeriod, nullptr);
    ::ShowWindow(overlay, SW_SHOW);
    PumpFor(700);
    const Capture shot = CaptureScreen(frameRect);
    Save(shot, L"overlay.png");
    const Capture surface = CaptureClient(overlay);
    // The overlay's own client area must be within 4 of RGB(25,25,25) at pixel (10,10).
    Check(Near(surface.At(10, 10), Rgb{25, 25, 25}, 4), "overlay surface about RGB(25,25,25)");
    ::KillTimer(overlay, controls::kMenbanTimerId);
    ::ShowWindow(overlay, SW_HIDE);
}

// ---- login picture and popup ---------------------------------------------

const COLORREF kBackdrop = RGB(40, 90, 200);

// A window with per-pixel alpha showing PNG 319, as the login window does.
HWND ShowLoginPicture(const POINT& at, Gdiplus::Bitmap& picture) {
    const int w = static_cast<int>(picture.GetWidth()), h = static_cast<int>(picture.GetHeight());
    HWND hwnd = ::CreateWindowExW(WS_EX_LAYERED, L"STATIC", L"", WS_POPUP, at.x, at.y, w, h, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    BITMAPINFO info{};
    // The negative height makes a top-down DIB, so row y of the DIB matches row y of the GDI+
    // scan.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP dib = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = ::SelectObject(memory, dib);
    Gdiplus::BitmapData data{};
    Gdiplus::Rect all(0, 0, w, h);
    // Premultiplied ARGB is locked because UpdateLayeredWindow with AC_SRC_ALPHA blends
    // premultiplied pixels. Rows are copied one at a time because the GDI+ stride may differ from
    // w*4.
    picture.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data);
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<BYTE*>(bits) + y * w * 4, static_cast<BYTE*>(data.Scan0) + y * data.Stride, w * 4);
    picture.UnlockBits(&data);
    POINT origin{0, 0};
    SIZE size{w, h};
    // A constant alpha of 255 leaves each pixel's own alpha in charge of the blend.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(hwnd, screen, const_cast<POINT*>(&at), &size, memory, &origin, 0, &blend, ULW_ALPHA);
    ::SelectObject(memory, previous);
    ::DeleteObject(dib);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    // The caller owns the window and destroys it.
    return hwnd;
}

void ShootLoginPicture() {
    const RECT screenRect{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    HostWindow backdrop(screenRect, kBackdrop);
    PumpFor(100);
    // The unique_ptr keeps the resource alive while the picture reference from it is used below.
    auto resource = std::make_unique<controls::CGdiPlusBitmapResource>();
    if (!resource->Load(319)) {
        Check(false, "login picture 319 loads");
        return;
    }
    Gdiplus::Bitmap& picture = *resource->Bitmap();
    const POINT at{20, 20};
    HWND window = ShowLoginPicture(at, picture);
    PumpFor(300);
    const int w = static_cast<int>(picture.GetWidth()), h = static_cast<int>(picture.GetHeight());
    const RECT area{at.x, at.y, at.x + w, at.y + h};
    const Capture shot = CaptureScreen(area);
    Save(shot, L"login_picture.png");

    // A clear pixel shows the backdrop; an opaque one shows the picture.
    int clearChecked = 0, opaqueChecked = 0, clearOk = 0, opaqueOk = 0;
    const Rgb under{GetRValue(kBackdrop), GetGValue(kBackdrop), GetBValue(kBackdrop)};
    // Every 7th pixel both ways is sampled. Partly transparent pixels are skipped, since their
    // blended colour is not worked out.
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 7) {
            Gdiplus::Color c;
            picture.GetPixel(x, y, &c);
            if (c.GetA() == 0) {
                ++clearChecked;
                clearOk += Near(shot.At(x, y), under, 3);
            } else if (c.GetA() == 255) {
                ++opaqueChecked;
                opaqueOk += Near(shot.At(x, y), Rgb{c.GetR(), c.GetG(), c.GetB()}, 3);
            }
        }
    // Each check also needs at least one sampled pixel of its kind, so a picture with none of them
    // fails.
    Check(clearChecked > 0 && clearOk == clearChecked, "login picture: transparent pixels show what lies beneath");
    Check(opaqueChecked > 0 && opaqueOk == opaqueChecked, "login picture: opaque pixels show the picture");
    ::DestroyWindow(window);
}

// The popup's background bitmap on a colour-keyed layered window.
class PopupSample : public fw::Wnd {
public:
    // Pixels of the bitmap in pure green become see-through through the colour key. Subclassing
    // routes painting to WindowProc below.
    explicit PopupSample(const POINT& at) {
        m_bitmap.reset(static_cast<HBITMAP>(
            ::LoadImageW(fw::ResourceModule(), MAKEINTRESOURCEW(IDB_POPUP_BACKGROUND), IMAGE_BITMAP, 0, 0, 0)));
        HWND hwnd = ::CreateWindowExW(WS_EX_LAYERED, L"STATIC", L"", WS_POPUP, at.x, at.y, 690, 513, nullptr,
                                      nullptr, ::GetModuleHandleW(nullptr), nullptr);
        SubclassWindow(hwnd);
        ::SetLayeredWindowAttributes(hwnd, RGB(0, 255, 0), 255, LWA_COLORKEY | LWA_ALPHA);
        ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        ::UpdateWindow(hwnd);
    }
    // Destroys the window only if it still exists.
    ~PopupSample() override {
        if (m_hWnd)
            ::DestroyWindow(m_hWnd);
    }

protected:
    // Copies the bitmap 1:1 onto the 690x513 window. Erasing is reported as done, so no background
    // fill is painted under the bitmap.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            PAINTSTRUCT paint{};
            HDC dc = ::BeginPaint(m_hWnd, &paint);
            HDC memory = ::CreateCompatibleDC(dc);
            HGDIOBJ previous = ::SelectObject(memory, m_bitmap.get());
            ::BitBlt(dc, 0, 0, 690, 513, memory, 0, 0, SRCCOPY);
            ::SelectObject(memory, previous);
            ::DeleteDC(memory);
            ::EndPaint(m_hWnd, &paint);
            return 0;
        }
        if (message == WM_ERASEBKGND)
            return TRUE;
        return fw::Wnd::WindowProc(message, wParam, lParam);
    }

private:
    fw::UniqueGdi<HBITMAP> m_bitmap;
};

void ShootPopup() {
    const RECT screenRect{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    HostWindow backdrop(screenRect, kBackdrop);
    PumpFor(100);
    const POINT at{100, 100};
    PopupSample popup(at);
    PumpFor(300);
    const Capture shot = CaptureScreen(RECT{at.x, at.y, at.x + 690, at.y + 513});
    Save(shot, L"popup.png");
    // Any exact pure-green pixel in the capture means the colour key did not cut it out.
    int green = 0, backdropCorner = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x) {
            const Rgb c = shot.At(x, y);
            green += (c.r == 0 && c.g == 255 && c.b == 0);
        }
    const Rgb under{GetRValue(kBackdrop), GetGValue(kBackdrop), GetBValue(kBackdrop)};
    // The check relies on the bitmap's top-left pixel being key green, so the blue backdrop must
    // show through there.
    backdropCorner = Near(shot.At(0, 0), under, 3);
    Check(green == 0, "popup: no key green visible (" + std::to_string(green) + " pixels)");
    Check(backdropCorner != 0, "popup: the cut-out corner shows what lies beneath");
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    // Copied into the wstring before LocalFree releases the argument block.
    g_out = argc > 1 ? argv[1] : L".";
    ::LocalFree(argv);
    for (wchar_t& c : g_out)
        if (c == L'/')
            c = L'\\';
    ::SHCreateDirectoryExW(nullptr, g_out.c_str(), nullptr);
    ::SetProcessDPIAware();
    // GDI+ must stay started through every Shoot call, so the session lives for the whole of main.
    GdiplusSession gdiplus;
    const DWORD start = ::GetTickCount();
    // Each shot runs after the previous one has finished, and the elapsed time is printed after
    // each.
    ShootMessageBoxes();
    std::printf("ShootMessageBoxes done at %lu ms\n", static_cast<unsigned long>(::GetTickCount() - start));
    ShootFrameButtons();
    std::printf("ShootFrameButtons done at %lu ms\n", static_cast<unsigned long>(::GetTickCount() - start));
    ShootOverlay();
    std::printf("ShootOverlay done at %lu ms\n", static_cast<unsigned long>(::GetTickCount() - start));
    ShootLoginPicture();
    std::printf("ShootLoginPicture done at %lu ms\n", static_cast<unsigned long>(::GetTickCount() - start));
    ShootPopup();
    std::printf("ShootPopup done at %lu ms\n", static_cast<unsigned long>(::GetTickCount() - start));
    std::printf("rendered in %lu ms\n", static_cast<unsigned long>(::GetTickCount() - start));
    std::printf("%d failure(s)\n", g_failures);
    // 0 only when every check, including every file write, passed.
    return g_failures == 0 ? 0 : 1;
}
