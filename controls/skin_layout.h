// Placement arithmetic of the skinned windows, kept apart from the drawing so
// it can be checked on its own.
#pragma once

#include <array>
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

// The overlay's busy icon: centred horizontally, 40 px above the centre.
constexpr IntRect OverlayIconRect(int clientWidth, int clientHeight, int imageWidth, int imageHeight) {
    const int left = FloorHalf(clientWidth - imageWidth);
    const int top = FloorHalf(clientHeight - imageHeight) - 40;
    return {left, top, left + imageWidth, top + imageHeight};
}

// The overlay's text box, 200 x 31, centred; the halves are truncated
// toward zero, so a small window gives negative coordinates.
constexpr FloatBox OverlayTextBox(int clientWidth, int clientHeight) {
    return {static_cast<float>((clientWidth - 200) / 2), static_cast<float>((clientHeight - 31) / 2),
            200.0f, 31.0f};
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
