#include "controls/mem_dc.h"

namespace controls {
namespace {

// Output that is recorded or printed rather than shown: an off-screen copy
// would only turn vector drawing into one bitmap.
bool DrawsDirectly(HDC target) {
    const DWORD type = ::GetObjectType(target);
    return type == OBJ_ENHMETADC || type == OBJ_METADC ||
           ::GetDeviceCaps(target, TECHNOLOGY) == DT_RASPRINTER;
}

}  // namespace

fw::UniqueGdi<HBITMAP> CreateArgbSection(HDC compatibleWith, int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    *bits = nullptr;
    return fw::UniqueGdi<HBITMAP>(::CreateDIBSection(compatibleWith, &info, DIB_RGB_COLORS, bits, nullptr, 0));
}

bool BufferDc::Create(HDC compatibleWith, int width, int height) {
    Reset();
    m_dc.reset(::CreateCompatibleDC(compatibleWith));
    if (!m_dc)
        return false;
    // At least one pixel: a 0 x 0 compatible bitmap is a monochrome stock one.
    m_bitmap.reset(::CreateCompatibleBitmap(compatibleWith, width > 0 ? width : 1, height > 0 ? height : 1));
    if (m_bitmap)
        m_selected = fw::SelectedObject(m_dc.get(), m_bitmap.get());
    m_width = width;
    m_height = height;
    return static_cast<bool>(m_bitmap);
}

void BufferDc::Reset() {
    m_selected.reset();
    m_bitmap.reset();
    m_dc.reset();
    m_width = m_height = 0;
}

CMyMemDC::CMyMemDC(HDC target, RECT rect) : m_target(target), m_bMemDC(!DrawsDirectly(target)) {
    if (!m_bMemDC) {
        m_hDC = target;
        return;
    }
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0)
        ::GetClipBox(target, &rect);
    m_rect = rect;
    m_buffer.Create(target, rect.right - rect.left, rect.bottom - rect.top);
    // Drawing keeps the target's coordinates.
    ::SetWindowOrgEx(m_buffer.get(), rect.left, rect.top, nullptr);
    m_hDC = m_buffer.get();
}

CMyMemDC::~CMyMemDC() {
    if (!m_bMemDC || !m_buffer)
        return;  // the target was only borrowed
    ::BitBlt(m_target, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top,
             m_buffer.get(), m_rect.left, m_rect.top, SRCCOPY);
}

}  // namespace controls
