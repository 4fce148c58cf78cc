// Pixels of the program's own pictures (PNG and bitmap resources), to hold a
// screenshot against what should be on screen.
#pragma once

#include "support/skin_support.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace picture_pixels {

// Straight (not premultiplied) 0xAARRGGBB, top-down; empty when missing.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;

    std::uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
    bool Empty() const { return argb.empty(); }
};

// Needs a GDI+ session. At another DPI than 96, the picture as the program
// shows it at that DPI.
Picture LoadPng(UINT id, UINT dpi = 96);
// A bitmap resource, every pixel opaque; at another DPI, the colour-keyed
// skin bitmap as the program shows it there.
Picture LoadBitmapResource(UINT id, UINT dpi = 96);

// Of the picture's fully opaque pixels inside (0, 0, width, height), the
// share found on the capture at (atX, atY) within the tolerance; 0 when the
// area holds no opaque pixel.
double OpaqueShareShown(const skin_support::Capture& shot, int atX, int atY, const Picture& picture, int width,
                        int height, int tolerance = 12);

skin_support::Rgb RgbOf(std::uint32_t argb);

}  // namespace picture_pixels
