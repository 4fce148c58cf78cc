#include "controls/png_image.h"

#include "controls/skin_layout.h"
#include "framework/app.h"
#include "framework/dpi_scale.h"

#include <cstring>

using Microsoft::WRL::ComPtr;

namespace controls {
namespace {

// The resource's bytes copied into a global block of their own, with a stream
// over the copy. GDI+ may read the bytes again for as long as the image
// lives, so the copy (kept locked) goes with the image rather than the
// resource.
struct StreamOverCopy {
    fw::LockedGlobal block;
    ComPtr<IStream> stream;
};

bool CopyPngResource(UINT id, UINT allocFlags, StreamOverCopy* copy) {
    const fw::ResourceBytes bytes = fw::FindResourceBytes(fw::ResourceModule(), MAKEINTRESOURCEW(id), L"PNG");
    if (!bytes.data)
        return false;
    fw::LockedGlobal block(fw::UniqueGlobal(::GlobalAlloc(allocFlags, bytes.size)));
    if (!block)
        return false;
    std::memcpy(block.data(), bytes.data, bytes.size);
    ComPtr<IStream> stream;
    if (FAILED(::CreateStreamOnHGlobal(block.get(), FALSE, &stream)))
        return false;
    copy->block = std::move(block);
    copy->stream = std::move(stream);
    return true;
}

// The 96-DPI image's size, read from its header without decoding it.
PixelSize BaseSizeOf(UINT id) {
    const fw::ResourceBytes bytes = fw::FindResourceBytes(fw::ResourceModule(), MAKEINTRESOURCEW(id), L"PNG");
    return PngHeaderSize(static_cast<const unsigned char*>(bytes.data), bytes.size);
}

// The nearest drawn scale of `id` for `dpi` and the size it must show at;
// the 96-DPI image when that scale was not drawn.
UINT DrawnIdFor(UINT id, UINT dpi, PixelSize* target) {
    const PixelSize base = BaseSizeOf(id);
    *target = {fw::ScaleForDpi(base.width, dpi), fw::ScaleForDpi(base.height, dpi)};
    const UINT scaled = SkinResourceId(id, dpi);
    if (scaled != id && BaseSizeOf(scaled).width > 0)
        return scaled;
    return id;
}

// A copy of the image at exactly that size, filtered as finely as GDI+ can;
// edge pixels repeat rather than fade into nothing.
std::unique_ptr<Gdiplus::Bitmap> ResampledTo(Gdiplus::Image* image, PixelSize size) {
    if (!image || size.width <= 0 || size.height <= 0)
        return nullptr;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(size.width, size.height, PixelFormat32bppPARGB);
    if (bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Graphics graphics(bitmap.get());
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
    Gdiplus::ImageAttributes edges;
    edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    graphics.DrawImage(image, Gdiplus::Rect(0, 0, size.width, size.height), 0, 0,
                       static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()), Gdiplus::UnitPixel,
                       &edges);
    return bitmap;
}

bool HasSize(Gdiplus::Image* image, PixelSize size) {
    return image && static_cast<int>(image->GetWidth()) == size.width &&
           static_cast<int>(image->GetHeight()) == size.height;
}

}  // namespace

PngImage::PngImage(fw::LockedGlobal block, ComPtr<IStream> stream, std::unique_ptr<Gdiplus::Image> image)
    : m_block(std::move(block)), m_stream(std::move(stream)), m_image(std::move(image)) {}

PngImagePtr LoadPngImage(UINT id) {
    // A fixed block never moves under the stream.
    StreamOverCopy copy;
    if (!CopyPngResource(id, GMEM_FIXED, &copy))
        return nullptr;
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(copy.stream.Get(), FALSE));
    if (!image)
        return nullptr;
    return std::make_unique<PngImage>(std::move(copy.block), std::move(copy.stream), std::move(image));
}

PngImagePtr LoadPngImage(UINT id, UINT dpi) {
    if (dpi == fw::kBaseDpi)
        return LoadPngImage(id);
    PixelSize target;
    PngImagePtr drawn = LoadPngImage(DrawnIdFor(id, dpi, &target));
    if (!drawn || HasSize(drawn->get(), target) || target.width == 0)
        return drawn;
    std::unique_ptr<Gdiplus::Bitmap> resampled = ResampledTo(drawn->get(), target);
    if (!resampled)
        return drawn;
    return std::make_unique<PngImage>(fw::LockedGlobal(), nullptr, std::move(resampled));
}

void DrawImageAt(Gdiplus::Graphics& graphics, const PngImage* image, int x, int y) {
    if (!image || !image->get())
        return;
    const UINT width = image->Width();
    const UINT height = image->Height();
    if (width == 0 || height == 0)
        return;
    graphics.DrawImage(image->get(), x, y, static_cast<INT>(width), static_cast<INT>(height));
}

CGdiPlusBitmapResource::~CGdiPlusBitmapResource() {
    Empty();
}

void CGdiPlusBitmapResource::Empty() {
    // The bitmap may read the block until it is gone.
    m_pBitmap.reset();
    m_hBuffer.reset();
}

bool CGdiPlusBitmapResource::Load(UINT id) {
    Empty();
    StreamOverCopy copy;
    if (!CopyPngResource(id, GMEM_MOVEABLE, &copy))
        return false;
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(copy.stream.Get(), FALSE));
    // The bitmap holds its own reference to the stream.
    copy.stream.Reset();
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok)
        return false;
    m_pBitmap = std::move(bitmap);
    m_hBuffer = std::move(copy.block);
    return true;
}

bool CGdiPlusBitmapResource::Load(UINT id, UINT dpi) {
    if (dpi == fw::kBaseDpi)
        return Load(id);
    PixelSize target;
    if (!Load(DrawnIdFor(id, dpi, &target)))
        return false;
    if (HasSize(m_pBitmap.get(), target) || target.width == 0)
        return true;
    std::unique_ptr<Gdiplus::Bitmap> resampled = ResampledTo(m_pBitmap.get(), target);
    if (!resampled)
        return true;
    // The copy reads nothing from the block.
    Empty();
    m_pBitmap = std::move(resampled);
    return true;
}

}  // namespace controls
