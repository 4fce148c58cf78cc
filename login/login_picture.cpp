/*
 * Decodes the skin's login picture at a given DPI, writes the program's version into its corner,
 * and returns the result as premultiplied ARGB rows. The work can start early on its own thread
 * through StartComposing. TakeComposed then collects that result if its DPI matches; if not, or if
 * nothing was started, it composes on the caller's thread. All three entry points share one
 * function-local future.
 */
#include "login/login_picture.h"

#include "app/update_log.h"
#include "controls/png_image.h"
#include "controls/skin_text.h"
#include "framework/dpi.h"
#include "framework/strings.h"

#include <windows.h>
#include <gdiplus.h>

#include <future>

namespace login_picture {

namespace {

constexpr UINT kPngLoginPicture = 319;
constexpr Gdiplus::ARGB kVersionColor = 0xFFCBAE5B;

}  // namespace

void DrawVersionText(Gdiplus::Graphics& graphics, int width, int height, unsigned dpi) {
    const fw::DpiScale scale{dpi};
    const auto font = controls::CreateSkinFont(L"arial", scale(10.0f), Gdiplus::FontStyleRegular);
    controls::TextStyle style;
    style.alignment = Gdiplus::StringAlignmentNear;
    style.trimming = Gdiplus::StringTrimmingEllipsisCharacter;
    style.color = kVersionColor;
    // The box starts 60 scaled units left of the right edge and reaches past it, so the ellipsis
    // trimming is what keeps long version text inside the surface.
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(width - scale(60)), static_cast<Gdiplus::REAL>(height - scale(33)),
                             scale(200.0f), scale(31.0f));
    controls::DrawSkinText(graphics, GetFileVersionString(fw::ModulePath()), font.get(), box, style);
}

namespace {

// The decoded picture converted into the rows as they are: drawing it at its
// own size would cost a resampling pass over every pixel for the same result.
bool CopyPremultiplied(Gdiplus::Image* image, Composed& composed) {
    // Metafile images cannot be locked as pixel rows; they take the drawing path in Compose
    // instead.
    if (image->GetType() != Gdiplus::ImageTypeBitmap)
        return false;
    Gdiplus::BitmapData rows{};
    rows.Width = static_cast<UINT>(composed.width);
    rows.Height = static_cast<UINT>(composed.height);
    rows.Stride = composed.width * 4;
    rows.PixelFormat = PixelFormat32bppPARGB;
    rows.Scan0 = composed.pixels.data();
    Gdiplus::Rect all(0, 0, composed.width, composed.height);
    auto* bitmap = static_cast<Gdiplus::Bitmap*>(image);
    // With ImageLockModeUserInputBuf, GDI+ converts the decoded bitmap into composed.pixels in the
    // requested format, at the stride of 4 bytes per pixel set above.
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                         PixelFormat32bppPARGB, &rows) != Gdiplus::Ok)
        return false;
    bitmap->UnlockBits(&rows);
    return true;
}

Composed Compose(unsigned dpi) {
    Composed composed;
    composed.dpi = dpi;
    const controls::PngImagePtr image = controls::LoadPngImage(kPngLoginPicture, dpi);
    if (!image || image->Width() == 0 || image->Height() == 0)
        return composed;
    composed.width = static_cast<int>(image->Width());
    composed.height = static_cast<int>(image->Height());
    // Widened to size_t before multiplying, so a large width times height cannot overflow int.
    composed.pixels.assign(static_cast<size_t>(composed.width) * composed.height, 0);
    // GDI+ writes premultiplied ARGB straight into the rows.
    Gdiplus::Bitmap target(composed.width, composed.height, composed.width * 4, PixelFormat32bppPARGB,
                           reinterpret_cast<BYTE*>(composed.pixels.data()));
    // The Graphics draws into the same buffer that CopyPremultiplied fills, so the version text
    // lands on top of the copied picture.
    Gdiplus::Graphics graphics(&target);
    if (!CopyPremultiplied(image->get(), composed)) {
        // The three points are the upper-left, upper-right and lower-left corners of the
        // destination, which draws the image at its full size.
        const Gdiplus::Point corners[3] = {{0, 0}, {composed.width, 0}, {0, composed.height}};
        graphics.DrawImage(image->get(), corners, 3);
    }
    // A layered window shown this way is never painted, so the version text
    // goes into the picture itself.
    DrawVersionText(graphics, composed.width, composed.height, dpi);
    return composed;
}

std::future<Composed>& Pending() {
    static std::future<Composed> pending;
    return pending;
}

}  // namespace

void StartComposing() {
    if (!Pending().valid())
        Pending() = std::async(std::launch::async, &Compose, fw::SystemDpi());
}

Composed TakeComposed(unsigned dpi) {
    if (Pending().valid()) {
        // get() leaves the future invalid, so the thread's picture is handed out only once.
        Composed composed = Pending().get();
        if (composed.dpi == dpi)
            return composed;
    }
    // For example, a picture composed on the thread at 96 DPI for a window at 144 DPI is thrown
    // away, and the picture is composed again here at 144.
    return Compose(dpi);
}

void Abandon() {
    if (Pending().valid())
        Pending().get();
}

}  // namespace login_picture
