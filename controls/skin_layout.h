// Placement arithmetic of the skinned windows, kept apart from the drawing so
// it can be checked on its own.
#pragma once

#include "framework/dpi_scale.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace controls {

struct IntRect {
    int left, top, right, bottom;
};

struct FloatBox {
    float x, y, width, height;
};

// Floor of value / 2, also for negative values.
constexpr int FloorHalf(int value) {
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

// The overlay's busy icon: centred horizontally, 40 px (at 96 DPI) above
// the centre.
constexpr IntRect OverlayIconRect(int clientWidth, int clientHeight, int imageWidth, int imageHeight,
                                  unsigned dpi = fw::kBaseDpi) {
    const int left = FloorHalf(clientWidth - imageWidth);
    const int top = FloorHalf(clientHeight - imageHeight) - fw::ScaleForDpi(40, dpi);
    return {left, top, left + imageWidth, top + imageHeight};
}

// The overlay's text box, 200 x 31 at 96 DPI, centred; the halves are
// truncated toward zero, so a small window gives negative coordinates.
constexpr FloatBox OverlayTextBox(int clientWidth, int clientHeight, unsigned dpi = fw::kBaseDpi) {
    const int width = fw::ScaleForDpi(200, dpi);
    const int height = fw::ScaleForDpi(31, dpi);
    return {static_cast<float>((clientWidth - width) / 2), static_cast<float>((clientHeight - height) / 2),
            static_cast<float>(width), static_cast<float>(height)};
}

// The skin is drawn at 1x, 1.5x and 2x; the image of resource id N at the
// larger scales is N + 1000 and N + 2000.
constexpr unsigned kSkinVariantIdStep = 1000;

// The drawn scale nearest to the DPI (96, 144 or 192); half way between
// two, the larger, as shrinking keeps edges sharper than growing.
constexpr int SkinVariantFor(unsigned dpi) {
    return dpi < 120 ? 0 : dpi < 168 ? 1 : 2;
}

constexpr unsigned SkinResourceId(unsigned id, unsigned dpi) {
    return id + kSkinVariantIdStep * static_cast<unsigned>(SkinVariantFor(dpi));
}

struct PixelSize {
    int width = 0, height = 0;
};

// Width and height from a PNG's header chunk; zero when the bytes are not a
// PNG that starts with one.
inline PixelSize PngHeaderSize(const unsigned char* bytes, std::size_t size) {
    static constexpr unsigned char kStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (!bytes || size < sizeof(kStart) + 8)
        return {};
    for (std::size_t i = 0; i < sizeof(kStart); ++i)
        if (bytes[i] != kStart[i])
            return {};
    auto read = [&](std::size_t at) {
        return (static_cast<std::uint32_t>(bytes[at]) << 24) | (static_cast<std::uint32_t>(bytes[at + 1]) << 16) |
               (static_cast<std::uint32_t>(bytes[at + 2]) << 8) | bytes[at + 3];
    };
    const std::uint32_t width = read(16), height = read(20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return {};
    return {static_cast<int>(width), static_cast<int>(height)};
}

constexpr int kOverlayFrameCount = 4;

// The frame (1..4) a tick shows for the counter; a counter out of range
// starts over at frame 1 and is reset to 1.
constexpr int OverlayFrameForCounter(std::int32_t& counter) {
    if (counter < 1 || counter > kOverlayFrameCount)
        counter = 1;
    return counter;
}

// The hover face's colour matrix (GDI+ row order): red, green and blue
// scaled by 1.05 and raised by 0.05, alpha unchanged.
constexpr std::array<float, 25> HoverColorMatrix() {
    return {1.05f, 0, 0, 0, 0,
            0, 1.05f, 0, 0, 0,
            0, 0, 1.05f, 0, 0,
            0, 0, 0, 1, 0,
            0.05f, 0.05f, 0.05f, 0, 1};
}

// One 8-bit channel after the hover matrix, as GDI+ clamps it.
constexpr int HoverChannel(int value) {
    const float scaled = value * 1.05f + 0.05f * 255.0f;
    return scaled >= 255.0f ? 255 : static_cast<int>(scaled + 0.5f);
}

}  // namespace controls
