/*
 * Checks what the program's windows look like on the screen. Each check captures the screen
 * rectangle a window covers and either compares it with the skin's pictures, loaded at the current
 * DPI, or counts light pixels or pixels of a given ink colour. It returns a text naming the first
 * thing missing, or an empty text when everything shows. The helpers in the unnamed namespace
 * share the DPI scaling, the face tolerance and the percentage text. Both chains checks, and
 * WaitShown and ShotWhenShown poll a check through PumpUntil until it passes or the time runs out.
 */
#include "support/on_screen.h"

#include "frame/frame_layout.h"
#include "framework/dpi.h"
#include "res/resource.h"
#include "support/picture_pixels.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <algorithm>
#include <cstdio>

using picture_pixels::OpaqueShareShown;
using picture_pixels::Picture;
using skin_support::Capture;

namespace on_screen {
namespace {

// Where the popup's title strip ends and the page begins (at 96 DPI).
constexpr int kPopupStripHeight = 61;

// The program runs in this test's prefix, at its display scale: the skin's
// figures and pictures are checked as they show at that scale.
UINT Dpi() {
    return fw::SystemDpi();
}
// Every pixel place and size in this file is written at 96 DPI and goes through here, so the
// checks hold at any display scale.
int Scaled(int value) {
    return fw::ScaleForDpi(value, Dpi());
}
// A hover face is the normal one brightened a little: both pass.
constexpr int kFaceTolerance = 30;
// A button passes only when strictly more than this share of its face's opaque pixels match.
constexpr double kFaceShare = 0.8;

// Rounds to whole percents, so 0.956 becomes "96 %" and 1.0 becomes "100 %"; the 16-character
// buffer holds any share from 0 to 1.
std::string Percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.0f %%", share * 100);
    return text;
}

// The capture is what the screen shows inside the window's rectangle, including any window that
// covers it there.
Capture WindowOnScreen(HWND window) {
    return skin_support::CaptureScreen(skin_support::ScreenRectOf(window));
}

// A child's place in its top-level window's capture.
POINT OffsetIn(HWND child, HWND top) {
    // Both rectangles are in screen coordinates, so the difference is the child's place in a
    // capture of the top window: a child at (520,140) in a top window at (500,100) gives (20,40).
    RECT c{}, t{};
    ::GetWindowRect(child, &c);
    ::GetWindowRect(top, &t);
    return POINT{c.left - t.left, c.top - t.top};
}

// The share of the image's opaque pixels that show at the child's place.
double FaceShown(const Capture& shot, HWND child, HWND top, UINT png) {
    // The image is compared only within the child's own size, so a picture larger than the button
    // is cut at the button's edge.
    const POINT at = OffsetIn(child, top);
    const RECT r = skin_support::ScreenRectOf(child);
    return OpaqueShareShown(shot, at.x, at.y, picture_pixels::LoadPng(png, Dpi()), r.right - r.left, r.bottom - r.top,
                            kFaceTolerance);
}

// The normal face, or the hover face when the pointer rests on the button.
std::string FaceFailure(const Capture& shot, HWND child, HWND top, UINT png, UINT hoverPng, const char* what) {
    // A null or hidden button fails by name, so it is never compared against whatever else lies at
    // that place.
    if (!child || !::IsWindowVisible(child))
        return std::string(what) + " is not there";
    // The larger of the two shares counts, so the button passes whichever face it shows: a normal
    // share of 0.85 and a hover share of 0.3 give 0.85, which passes.
    const double shown = std::max(FaceShown(shot, child, top, png), FaceShown(shot, child, top, hoverPng));
    return shown > kFaceShare ? std::string() : std::string(what) + " face shows " + Percent(shown);
}

// The share of light pixels (a page's background) below the given row.
double LightShare(const Capture& shot, int top) {
    // Only every fourth pixel in each direction is sampled, a sixteenth of the area, and a pixel
    // counts as light only when all three channels exceed 200.
    int light = 0, all = 0;
    for (int y = top; y < shot.Height(); y += 4) {
        for (int x = 0; x < shot.Width(); x += 4) {
            const skin_support::Rgb p = shot.At(x, y);
            light += p.r > 200 && p.g > 200 && p.b > 200;
            ++all;
        }
    }
    // An empty sample, for example a starting row at or below the capture's height, gives 0, so
    // the callers' thresholds fail.
    return all ? static_cast<double>(light) / all : 0.0;
}

// Pixels within the tolerance of the colour inside the rectangle.
int InkIn(const Capture& shot, const RECT& area, skin_support::Rgb ink, int tolerance) {
    // The rectangle is clamped to the capture, so an area partly outside it counts only existing
    // pixels, and an area wholly outside counts 0.
    int count = 0;
    for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, shot.Height()); ++y)
        for (int x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, shot.Width()); ++x)
            count += skin_support::Near(shot.At(x, y), ink, tolerance);
    return count;
}

// The overlay's light text in its box at the middle.
std::string OverlayTextFailure(const Capture& shot) {
    const int w = shot.Width(), h = shot.Height();
    // The box is 200 by 31 at 96 DPI, centred in the capture: for a 1000 by 600 capture at 96 DPI
    // it spans x 400 to 600 and y 284 to 315.
    const int bw = Scaled(200), bh = Scaled(31);
    const RECT text{(w - bw) / 2, (h - bh) / 2, (w - bw) / 2 + bw, (h - bh) / 2 + bh};
    const int ink = InkIn(shot, text, skin_support::Rgb{0xE8, 0xE0, 0xC0}, 40);
    // Fewer than 20 pixels near the text colour, within 40, counts as no text drawn.
    return ink < 20 ? "the overlay's text shows " + std::to_string(ink) + " pixels of ink" : std::string();
}

}  // namespace

std::string LoginPage(HWND popup) {
    if (!popup || !::IsWindowVisible(popup))
        return "no login popup";
    // Sampling starts below the title strip, so the strip's dark pixels do not lower the share;
    // more than half light passes.
    const double share = LightShare(WindowOnScreen(popup), Scaled(kPopupStripHeight));
    return share > 0.5 ? std::string() : "the login page covers " + Percent(share) + " of the popup";
}

std::string Page(HWND page) {
    if (!page || !::IsWindowVisible(page))
        return "no page window shown";
    RECT r{};
    ::GetWindowRect(page, &r);
    // A page 100 pixels high or less fails before sampling, because a window not yet grown to its
    // size could still be light all over.
    if (r.bottom - r.top <= 100)
        return "the page window is " + std::to_string(r.bottom - r.top) + " pixels high";
    const double share = LightShare(WindowOnScreen(page), 0);
    return share > 0.5 ? std::string() : "the page shows light on " + Percent(share);
}

std::string PopupChrome(HWND popup) {
    if (!popup || !::IsWindowVisible(popup))
        return "no login popup";
    // The session is held for the whole check, since the pictures below are decoded through GDI+.
    skin_support::GdiplusSession gdiplus;
    const Capture shot = WindowOnScreen(popup);
    const Picture background = picture_pixels::LoadBitmapResource(IDB_POPUP_BACKGROUND, Dpi());
    const HWND minimize = ::GetDlgItem(popup, IDC_LOGIN_MINIMIZE);
    const HWND close = ::GetDlgItem(popup, IDC_LOGIN_CLOSE);
    int strip = 0, shown = 0;
    // The background bitmap is compared pixel by pixel over the strip's height, bounded by the
    // capture and the bitmap. Key-green pixels are skipped, and so are the last 90 scaled columns,
    // where the buttons sit. At least 95% of the rest must match within 12.
    for (int y = 0; y < std::min({Scaled(kPopupStripHeight), shot.Height(), background.height}); ++y) {
        for (int x = 0; x < std::min(background.width, shot.Width()); ++x) {
            const std::uint32_t pixel = background.At(x, y);
            if ((pixel & 0xFFFFFF) == 0x00FF00 || x > background.width - Scaled(90))  // key green; the buttons' corner
                continue;
            ++strip;
            shown += skin_support::Near(shot.At(x, y), picture_pixels::RgbOf(pixel), 12);
        }
    }
    // When nothing was compared, the share is 0 and the check fails.
    const double share = strip ? static_cast<double>(shown) / strip : 0.0;
    if (share < 0.95)
        return "the popup's title strip shows " + Percent(share);
    // The minimise button is checked first; if it fails, that failure is returned and the close
    // button is not checked.
    std::string failure = FaceFailure(shot, minimize, popup, 320, 321, "the popup's minimise button");
    return failure.empty() ? FaceFailure(shot, close, popup, 323, 324, "the popup's close button") : failure;
}

std::string FrameStrip(HWND frame) {
    if (!frame || !::IsWindowVisible(frame))
        return "no frame";
    skin_support::GdiplusSession gdiplus;
    const Capture shot = WindowOnScreen(frame);
    const Picture leftPicture = picture_pixels::LoadPng(203, Dpi());
    // The left picture is laid at the capture's origin over its own width and the strip's scaled
    // height, and 90% of its opaque pixels must match.
    const double left =
        OpaqueShareShown(shot, 0, 0, leftPicture, leftPicture.width, Scaled(frame_layout::kStripHeight));
    if (left < 0.9)
        return "the strip's left picture shows " + Percent(left);
    // The server name, light on the strip's dark middle.
    const int ink =
        InkIn(shot, RECT{Scaled(208), Scaled(4), Scaled(330), Scaled(26)}, skin_support::Rgb{0xFF, 0xF3, 0xCD}, 40);
    if (ink < 20)
        return "the server name shows " + std::to_string(ink) + " pixels of ink";
    // A hidden button is skipped, and so is an absent one, since IsWindowVisible is false for a
    // null handle; the first visible button with a wrong face ends the check.
    for (const frame_layout::ButtonSpec& spec : frame_layout::kButtons) {
        const HWND button = ::GetDlgItem(frame, static_cast<int>(spec.id));
        if (!::IsWindowVisible(button))
            continue;
        const std::string failure =
            FaceFailure(shot, button, frame, spec.normal, spec.hover, ("strip button " + std::to_string(spec.id)).c_str());
        if (!failure.empty())
            return failure;
    }
    return {};
}

std::string Overlay(HWND overlay, HWND frame) {
    if (!overlay || !::IsWindowVisible(overlay))
        return "no overlay";
    skin_support::GdiplusSession gdiplus;
    const Capture shot = WindowOnScreen(overlay);
    const std::string text = OverlayTextFailure(shot);
    if (!text.empty())
        return text;
    // The strip's picture under the cover is darkened, not shown as it is.
    const POINT at = OffsetIn(frame, overlay);
    const Picture left = picture_pixels::LoadPng(203, Dpi());
    const double strip =
        OpaqueShareShown(shot, at.x, at.y, left, left.width, Scaled(frame_layout::kStripHeight));
    // Here a low share means success: less than 20% of the strip's picture matching shows that the
    // cover darkens it.
    return strip < 0.2 ? std::string() : "the strip shows through the overlay (" + Percent(strip) + ")";
}

std::string ProgressOverlay(HWND overlay) {
    if (!overlay || !::IsWindowVisible(overlay))
        return "no progress overlay";
    const Capture shot = WindowOnScreen(overlay);
    const std::string text = OverlayTextFailure(shot);
    if (!text.empty())
        return text;
    // The light login page under the cover is darkened.
    const double page = LightShare(shot, 0);
    // The whole overlay is sampled, so more than a tenth of light pixels means the page below is
    // not darkened.
    return page > 0.1 ? "the login page shows through the overlay (" + Percent(page) + ")" : std::string();
}

// Where around the window's place (as Wine reports it) the picture shows best
// on the screen: tells a window drawn elsewhere from one not drawn at all.
std::string BestPlaceNear(HWND window, const Picture& picture) {
    // The window's rectangle is widened by 96 pixels on each side, and the picture is slid over it
    // in steps of 8, 25 positions per axis. The best offset is reported relative to Wine's place
    // for the window: 0,0 means the window is drawn where Wine says, and a high share elsewhere
    // means it is drawn off by that much.
    constexpr int kSlack = 96;
    const RECT r = skin_support::ScreenRectOf(window);
    const Capture around =
        skin_support::CaptureScreen(RECT{r.left - kSlack, r.top - kSlack, r.right + kSlack, r.bottom + kSlack});
    double best = 0;
    POINT at{0, 0};
    for (int dy = 0; dy <= 2 * kSlack; dy += 8) {
        for (int dx = 0; dx <= 2 * kSlack; dx += 8) {
            const double share = OpaqueShareShown(around, dx, dy, picture, picture.width, picture.height);
            if (share > best) {
                best = share;
                // A step dx of 96 is offset 0, so dx 104 reports 8 pixels to the right.
                at = POINT{dx - kSlack, dy - kSlack};
            }
        }
    }
    // The text also says whether this window is the foreground one, which can explain another
    // window covering it.
    return "Wine has it at " + std::to_string(r.left) + "," + std::to_string(r.top) + "; it shows best " +
           std::to_string(at.x) + "," + std::to_string(at.y) + " from there (" + Percent(best) + "), foreground " +
           (::GetForegroundWindow() == window ? "it" : "another window");
}

std::string Prompt(HWND box) {
    if (!box || !::IsWindowVisible(box))
        return "no question box";
    skin_support::GdiplusSession gdiplus;
    const Capture shot = WindowOnScreen(box);
    // Text and buttons lie over part of the background.
    const Picture picture = picture_pixels::LoadPng(IDB_PNG_MSGBOX_BACKGROUND, Dpi());
    // The whole box is compared; when the share stays below 60%, BestPlaceNear tells a box drawn
    // elsewhere from one not drawn at all.
    const double background = OpaqueShareShown(shot, 0, 0, picture, shot.Width(), shot.Height());
    if (background < 0.6)
        return "the box's background shows " + Percent(background) + " (" + BestPlaceNear(box, picture) + ")";
    // The caption area is 100 by 25 at 96 DPI near the top, and at least 15 pixels must lie within
    // 30 of the caption colour.
    const int caption =
        InkIn(shot, RECT{Scaled(85), Scaled(7), Scaled(185), Scaled(32)}, skin_support::Rgb{0xDA, 0xC2, 0x9D}, 30);
    if (caption < 15)
        return "the box's caption shows " + std::to_string(caption) + " pixels of ink";
    // OK is checked before Cancel, and the first failure is the one returned.
    const std::string failure = FaceFailure(shot, ::GetDlgItem(box, IDOK), box, IDB_PNG_MSGBOX_OK, IDB_PNG_MSGBOX_OK_LIT, "the OK button");
    return failure.empty() ? FaceFailure(shot, ::GetDlgItem(box, IDCANCEL), box, IDB_PNG_MSGBOX_CANCEL, IDB_PNG_MSGBOX_CANCEL_LIT,
                                         "the Cancel button")
                           : failure;
}

// Both checks are copied into the closure, and the second runs only when the first passes, so
// nested chains report the earliest failure and skip later captures.
Check Both(Check first, Check second) {
    return [first, second] {
        const std::string failure = first();
        return failure.empty() ? second() : failure;
    };
}

std::string WaitShown(const Check& check, DWORD milliseconds) {
    // The text is overwritten on each poll, so it ends empty on success or holds the last failure
    // when time ran out.
    std::string failure;
    testing_support::PumpUntil(
        [&] {
            failure = check();
            return failure.empty();
        },
        milliseconds);
    return failure;
}

std::string ShotWhenShown(const Check& check, const std::wstring& path, DWORD milliseconds) {
    // The capture covers the primary screen's size as reported by GetSystemMetrics, from the
    // origin.
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    Capture shot;
    std::string failure;
    // The order is check, capture, check again. A capture counts only when the check passed both
    // before and after it; if the second check fails, polling goes on and a later capture replaces
    // this one.
    testing_support::PumpUntil(
        [&] {
            failure = check();
            if (!failure.empty())
                return false;
            shot = skin_support::CaptureScreen(screen);
            failure = check();
            return failure.empty();
        },
        milliseconds);
    // Nothing is saved when the check never passed.
    if (!failure.empty())
        return failure;
    // Folders are made from the text before the last slash or backslash; a bare file name makes
    // none.
    const auto slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        testing_support::MakeFolders(path.substr(0, slash));
    skin_support::GdiplusSession gdiplus;
    return skin_support::SavePng(shot, path) ? std::string() : "the screenshot could not be saved";
}

}  // namespace on_screen
