/*
 * Turns the program's picture resources into plain arrays of 32-bit ARGB pixels and measures how
 * much of a picture appears in a screen capture. LoadPng and LoadBitmapResource both end in
 * FromBitmap, which copies GDI+ pixels row by row into a Picture. OpaqueShareShown then walks the
 * picture's fully opaque pixels against the capture.
 */
#include "support/picture_pixels.h"

#include "controls/keyed_bitmap.h"

#include "controls/png_image.h"
#include "framework/handles.h"

#include <algorithm>

namespace picture_pixels {

// The channels are unpacked as 32-bit ARGB stores them, and alpha is dropped: 0xFF336699 gives r
// 0x33, g 0x66 and b 0x99.
skin_support::Rgb RgbOf(std::uint32_t argb) {
    return skin_support::Rgb{static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                             static_cast<int>(argb & 0xFF)};
}

namespace {

Picture FromBitmap(Gdiplus::Bitmap& bitmap) {
    Picture picture;
    const int width = static_cast<int>(bitmap.GetWidth());
    const int height = static_cast<int>(bitmap.GetHeight());
    // An empty bitmap, or a failed lock, gives a Picture with no size and no pixels, so callers'
    // loops do nothing and their shares come out 0.
    if (width <= 0 || height <= 0)
        return picture;
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data{};
    // Locking as PixelFormat32bppARGB has GDI+ convert whatever format the bitmap holds into one
    // ARGB value per pixel.
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return picture;
    picture.width = width;
    picture.height = height;
    picture.argb.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Each row is found from Scan0 plus y times Stride, because the stride can include padding
        // or be negative for bottom-up data.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
        std::copy(row, row + width, picture.argb.begin() + static_cast<size_t>(y) * width);
    }
    bitmap.UnlockBits(&data);
    return picture;
}

}  // namespace

Picture LoadPng(UINT id, UINT dpi) {
    controls::CGdiPlusBitmapResource resource;
    if (!resource.Load(id, dpi) || !resource.Bitmap())
        return {};
    return FromBitmap(*resource.Bitmap());
}

Picture LoadBitmapResource(UINT id, UINT dpi) {
    // At 96 DPI the bitmap is loaded as it is; at any other DPI, LoadKeyedBitmap gets the DPI and
    // pure green as the key colour.
    fw::UniqueGdi<HBITMAP> handle =
        dpi == 96 ? fw::UniqueGdi<HBITMAP>(static_cast<HBITMAP>(::LoadImageW(
                        ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)))
                  : controls::LoadKeyedBitmap(id, dpi, RGB(0, 255, 0));
    if (!handle)
        return {};
    Gdiplus::Bitmap bitmap(handle.get(), nullptr);
    Picture picture = FromBitmap(bitmap);
    // Every pixel is made opaque so that OpaqueShareShown, which counts only alpha 0xFF, weighs
    // all of them; key-green pixels stay green for callers to skip.
    for (auto& pixel : picture.argb)
        pixel |= 0xFF000000;
    return picture;
}

double OpaqueShareShown(const skin_support::Capture& shot, int atX, int atY, const Picture& picture, int width,
                        int height, int tolerance) {
    int opaque = 0;
    int shown = 0;
    for (int y = 0; y < std::min(height, picture.height); ++y) {
        for (int x = 0; x < std::min(width, picture.width); ++x) {
            const std::uint32_t pixel = picture.At(x, y);
            // Partly transparent pixels are skipped, because their colour on screen depends on
            // what lies beneath.
            if ((pixel >> 24) != 0xFF)
                continue;
            const int sx = atX + x;
            const int sy = atY + y;
            // Pixels that fall outside the capture count neither way, so a picture partly off the
            // capture is judged on its part inside; if none is inside, the share is 0.
            if (sx < 0 || sy < 0 || sx >= shot.Width() || sy >= shot.Height())
                continue;
            ++opaque;
            if (skin_support::Near(shot.At(sx, sy), RgbOf(pixel), tolerance))
                ++shown;
        }
    }
    return opaque ? static_cast<double>(shown) / opaque : 0.0;
}

}  // namespace picture_pixels
