/*
 * Loads a colour-keyed BITMAP resource sized for a DPI without spoiling its key colour. At the
 * base DPI the plain resource is returned. Otherwise a PNG drawn for that scale is preferred, with
 * the 96-DPI bitmap as the fallback, and a picture already at the wanted size is returned as is.
 * Any other picture is stretched twice, once filtered and once nearest-neighbour, and the two are
 * merged pixel by pixel around key pixels of the nearest copy.
 */
#include "controls/keyed_bitmap.h"

#include "controls/mem_dc.h"
#include "controls/png_image.h"
#include "controls/skin_layout.h"
#include "framework/app.h"
#include "framework/dpi_scale.h"

#include <cstdint>
#include <vector>

namespace controls {
namespace {

fw::UniqueGdi<HBITMAP> LoadBitmapResource(UINT id, UINT flags) {
    return fw::UniqueGdi<HBITMAP>(
        static_cast<HBITMAP>(::LoadImageW(fw::ResourceModule(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, flags)));
}

// The larger scales are kept as lossless PNGs: as bitmaps they would make
// the program megabytes larger. Needs GDI+.
fw::UniqueGdi<HBITMAP> LoadDrawnScale(UINT id) {
    CGdiPlusBitmapResource png;
    HBITMAP bitmap = nullptr;
    // Transparent PNG pixels are blended onto opaque black when the HBITMAP is made. Any failure
    // gives a null handle, so the caller falls back to the base bitmap.
    if (!png.Load(id) || !png.Bitmap() || png.Bitmap()->GetHBITMAP(Gdiplus::Color(0, 0, 0), &bitmap) != Gdiplus::Ok)
        return {};
    return fw::UniqueGdi<HBITMAP>(bitmap);
}

SIZE SizeOf(HBITMAP bitmap) {
    BITMAP info{};
    // A null or unreadable bitmap reports 0 by 0.
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info))
        return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

// A top-down 32-bit DIB section of that size with its pixels.
struct Surface {
    Surface(int width, int height) : width(width), height(height) {
        void* pixels = nullptr;
        // A failed section leaves bits null, which LoadKeyedBitmap checks before drawing into it.
        bitmap = CreateArgbSection(nullptr, width, height, &pixels);
        bits = static_cast<std::uint32_t*>(pixels);
    }
    // 32-bit rows need no padding, so pixel (x, y) sits at y * width + x from the top row.
    std::uint32_t& At(int x, int y) { return bits[static_cast<size_t>(y) * width + x]; }

    int width, height;
    fw::UniqueGdi<HBITMAP> bitmap;
    std::uint32_t* bits = nullptr;
};

// Draws `source` over the whole surface, filtered or nearest.
void StretchInto(Surface& target, HBITMAP source, SIZE from, int mode) {
    fw::UniqueMemoryDc sourceDc(::CreateCompatibleDC(nullptr));
    fw::UniqueMemoryDc targetDc(::CreateCompatibleDC(nullptr));
    fw::SelectedObject inSource(sourceDc.get(), source);
    // The GDI batch is flushed at the end so the stretched pixels are in the section before the
    // caller reads them through bits.
    fw::SelectedObject inTarget(targetDc.get(), target.bitmap.get());
    ::SetStretchBltMode(targetDc.get(), mode);
    ::SetBrushOrgEx(targetDc.get(), 0, 0, nullptr);
    ::StretchBlt(targetDc.get(), 0, 0, target.width, target.height, sourceDc.get(), 0, 0, from.cx, from.cy, SRCCOPY);
    ::GdiFlush();
}

std::uint32_t DibColour(COLORREF colour) {
    // DIB pixels keep blue in the low byte and red in bits 16 to 23, the reverse of COLORREF. For
    // example, RGB(255, 128, 0) becomes 0x00FF8000.
    return (static_cast<std::uint32_t>(GetRValue(colour)) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

bool NextToKey(Surface& nearest, int x, int y, std::uint32_t key) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            // Checks the 3 by 3 block around the pixel, the pixel itself included, clipped at the
            // edges, with the alpha byte masked off.
            if (nx >= 0 && ny >= 0 && nx < nearest.width && ny < nearest.height &&
                (nearest.At(nx, ny) & 0xFFFFFF) == key)
                return true;
        }
    return false;
}

}  // namespace

fw::UniqueGdi<HBITMAP> LoadKeyedBitmap(UINT id, UINT dpi, COLORREF key) {
    // At the base DPI the resource comes back unscaled, as a device-dependent bitmap.
    if (dpi == fw::kBaseDpi)
        return LoadBitmapResource(id, 0);
    fw::UniqueGdi<HBITMAP> base = LoadBitmapResource(id, LR_CREATEDIBSECTION);
    if (!base)
        return base;
    const SIZE baseSize = SizeOf(base.get());
    // The wanted size is the 96-DPI size scaled, whichever picture is drawn from.
    const SIZE target{fw::ScaleForDpi(static_cast<int>(baseSize.cx), dpi),
                      fw::ScaleForDpi(static_cast<int>(baseSize.cy), dpi)};
    fw::UniqueGdi<HBITMAP> drawn = LoadDrawnScale(SkinResourceId(id, dpi));
    if (!drawn)
        drawn = std::move(base);
    const SIZE drawnSize = SizeOf(drawn.get());
    // An exact drawn scale needs no filtering and keeps its own pixels.
    if (drawnSize.cx == target.cx && drawnSize.cy == target.cy)
        return drawn;

    Surface filtered(target.cx, target.cy);
    Surface nearest(target.cx, target.cy);
    // If either section cannot be made, the picture is returned unstretched at its own size.
    if (!filtered.bits || !nearest.bits)
        return drawn;
    StretchInto(filtered, drawn.get(), drawnSize, HALFTONE);
    StretchInto(nearest, drawn.get(), drawnSize, COLORONCOLOR);
    const std::uint32_t keyColour = DibColour(key);
    // Each pixel touching a key pixel in the nearest copy takes its nearest colour. Key pixels
    // stay exact, and their neighbours carry no filtered blend of the key.
    for (int y = 0; y < target.cy; ++y)
        for (int x = 0; x < target.cx; ++x)
            if (NextToKey(nearest, x, y, keyColour))
                filtered.At(x, y) = nearest.At(x, y);
    return std::move(filtered.bitmap);
}

}  // namespace controls
