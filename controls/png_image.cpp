#include "controls/png_image.h"

#include "framework/app.h"

#include <cstring>

using Microsoft::WRL::ComPtr;

namespace controls {
namespace {

// The bytes of a "PNG" resource, or an empty view.
struct ResourceBytes {
    const void* data = nullptr;
    DWORD size = 0;
};

ResourceBytes FindPngResource(HMODULE module, UINT id) {
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    if (!info)
        return {};
    const DWORD size = ::SizeofResource(module, info);
    if (size == 0)
        return {};
    HGLOBAL loaded = ::LoadResource(module, info);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data)
        return {};
    return {data, size};
}

// Unlocks a movable block on every path out unless released.
class BlockLock {
public:
    explicit BlockLock(HGLOBAL block) : m_block(block), m_data(::GlobalLock(block)) {}
    ~BlockLock() {
        if (m_data)
            ::GlobalUnlock(m_block);
    }
    void* data() const { return m_data; }
    void keep() { m_data = nullptr; }

private:
    HGLOBAL m_block;
    void* m_data;
};

}  // namespace

HINSTANCE ResourceModule() {
    fw::WinApp* app = fw::WinApp::Current();
    return app && app->m_hInstance ? app->m_hInstance : ::GetModuleHandleW(nullptr);
}

PngImage::PngImage(fw::UniqueGlobal block, ComPtr<IStream> stream, std::unique_ptr<Gdiplus::Image> image)
    : m_block(std::move(block)), m_stream(std::move(stream)), m_image(std::move(image)) {}

PngImagePtr LoadPngImage(UINT id) {
    const ResourceBytes bytes = FindPngResource(ResourceModule(), id);
    if (!bytes.data)
        return nullptr;
    fw::UniqueGlobal block(::GlobalAlloc(GMEM_FIXED, bytes.size));
    if (!block)
        return nullptr;
    // A fixed block's handle is its address.
    std::memcpy(block.get(), bytes.data, bytes.size);
    ComPtr<IStream> stream;
    if (FAILED(::CreateStreamOnHGlobal(block.get(), FALSE, &stream)))
        return nullptr;
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream.Get(), FALSE));
    if (!image)
        return nullptr;
    return std::make_unique<PngImage>(std::move(block), std::move(stream), std::move(image));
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
    if (m_hBuffer) {
        ::GlobalUnlock(m_hBuffer.get());
        m_hBuffer.reset();
    }
}

bool CGdiPlusBitmapResource::Load(UINT id) {
    Empty();
    const ResourceBytes bytes = FindPngResource(::GetModuleHandleW(nullptr), id);
    if (!bytes.data)
        return false;
    fw::UniqueGlobal block(::GlobalAlloc(GMEM_MOVEABLE, bytes.size));
    if (!block)
        return false;
    BlockLock lock(block.get());
    if (!lock.data())
        return false;
    std::memcpy(lock.data(), bytes.data, bytes.size);
    ComPtr<IStream> stream;
    if (FAILED(::CreateStreamOnHGlobal(block.get(), FALSE, &stream)))
        return false;
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream.Get(), FALSE));
    // The bitmap holds its own reference to the stream.
    stream.Reset();
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok)
        return false;
    lock.keep();
    m_pBitmap = std::move(bitmap);
    m_hBuffer = std::move(block);
    return true;
}

}  // namespace controls
