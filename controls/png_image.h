// PNG skin images from the program's resources, and the bitmap holders the
// image button keeps its faces in.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <wrl/client.h>

#include "framework/app.h"
#include "framework/handles.h"

#include <memory>

namespace controls {

// A GDI+ image decoded from a resource, with the stream and memory block it
// reads from for as long as it lives. Members are declared so that the image
// goes first, then the stream, then the block.
class PngImage {
public:
    PngImage(fw::LockedGlobal block, Microsoft::WRL::ComPtr<IStream> stream,
             std::unique_ptr<Gdiplus::Image> image);
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    Gdiplus::Image* get() const { return m_image.get(); }
    Gdiplus::Image* operator->() const { return m_image.get(); }
    // 0 when the bytes could not be decoded.
    UINT Width() const { return m_image->GetWidth(); }
    UINT Height() const { return m_image->GetHeight(); }

private:
    fw::LockedGlobal m_block;
    Microsoft::WRL::ComPtr<IStream> m_stream;
    std::unique_ptr<Gdiplus::Image> m_image;
};

using PngImagePtr = std::unique_ptr<PngImage>;

// The "PNG" resource `id` as an image; null when the resource is missing,
// empty or cannot be read. Bytes that do not decode give an image of size 0
// that draws nothing.
PngImagePtr LoadPngImage(UINT id);
// The image of `id` for a window at `dpi`: its 96-DPI size scaled, from the
// drawn scale nearest to the DPI (resampled when that scale is not exact).
// At 96 DPI the same as LoadPngImage(id).
PngImagePtr LoadPngImage(UINT id, UINT dpi);

// Draws an image at (x, y) at its own pixel size; nothing for a null image.
void DrawImageAt(Gdiplus::Graphics& graphics, const PngImage* image, int x, int y);

// Owns one GDI+ bitmap.
class CGdiPlusBitmap {
public:
    CGdiPlusBitmap() = default;
    CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
    CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;
    virtual ~CGdiPlusBitmap() = default;

    Gdiplus::Bitmap* Bitmap() const { return m_pBitmap.get(); }
    explicit operator bool() const { return m_pBitmap != nullptr; }

protected:
    std::unique_ptr<Gdiplus::Bitmap> m_pBitmap;
};

// A bitmap decoded from a "PNG" resource of the executable. The bytes stay in
// a locked movable block for the bitmap's life: GDI+ may read them again.
class CGdiPlusBitmapResource : public CGdiPlusBitmap {
public:
    CGdiPlusBitmapResource() = default;
    ~CGdiPlusBitmapResource() override;

    // True when the holder now owns a decoded bitmap; otherwise it is empty.
    bool Load(UINT id);
    // The same for a window at `dpi`, as LoadPngImage(id, dpi) picks it.
    bool Load(UINT id, UINT dpi);
    // Frees the bitmap, then unlocks and frees the block.
    void Empty();

    HGLOBAL Buffer() const { return m_hBuffer.get(); }

private:
    fw::LockedGlobal m_hBuffer;
};

}  // namespace controls
