// Off-screen drawing surfaces: a memory DC with its own bitmap, and the
// double buffer that puts its content on a target DC when it goes away.
#pragma once

#include <windows.h>

#include "framework/handles.h"

namespace controls {

// A 32-bit top-down DIB section (rows from the top, one 0xAARRGGBB value per
// pixel) whatever the screen's own format, with its pixels in *bits; null
// when it cannot be made. What per-pixel alpha and pixel reading need.
fw::UniqueGdi<HBITMAP> CreateArgbSection(HDC compatibleWith, int width, int height, void** bits);

// A memory DC compatible with a DC, with a compatible bitmap of a given size
// selected; the bitmap is selected out before both are freed.
class BufferDc {
public:
    BufferDc() = default;
    BufferDc(HDC compatibleWith, int width, int height) { Create(compatibleWith, width, height); }
    BufferDc(const BufferDc&) = delete;
    BufferDc& operator=(const BufferDc&) = delete;
    ~BufferDc() { Reset(); }

    bool Create(HDC compatibleWith, int width, int height);
    void Reset();

    HDC get() const { return m_dc.get(); }
    explicit operator bool() const { return static_cast<bool>(m_dc); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    fw::UniqueMemoryDc m_dc;
    fw::UniqueGdi<HBITMAP> m_bitmap;
    fw::SelectedObject m_selected;  // goes first: the bitmap is selected out before it is freed
    int m_width = 0;
    int m_height = 0;
};

// Double buffer over a target DC. Drawing at the target's coordinates inside
// the rectangle lands in an off-screen bitmap that is copied to the target
// when the object goes away. An all-zero rectangle means the target's clip
// box. On a printer or metafile target drawing goes straight to the target.
class CMyMemDC {
public:
    CMyMemDC(HDC target, RECT rect);
    CMyMemDC(const CMyMemDC&) = delete;
    CMyMemDC& operator=(const CMyMemDC&) = delete;
    ~CMyMemDC();

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    bool IsMemDC() const { return m_bMemDC; }
    const RECT& Rect() const { return m_rect; }

private:
    HDC m_target;
    RECT m_rect{};
    bool m_bMemDC;
    BufferDc m_buffer;
    HDC m_hDC = nullptr;  // where drawing goes: the memory DC or the target
};

}  // namespace controls
