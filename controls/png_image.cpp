#include "controls/png_image.h"

#include "framework/app.h"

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

}  // namespace controls
