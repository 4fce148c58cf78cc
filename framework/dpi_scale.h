// Display scale arithmetic. Every pixel figure of the design is a figure at
// 96 DPI; a window shows it at its own DPI, rounded one way everywhere.
#pragma once

namespace fw {

constexpr unsigned kBaseDpi = 96;

// value * dpi / 96, rounded half away from zero as MulDiv rounds: at 96 DPI
// every figure stays exactly as it is.
constexpr int ScaleForDpi(int value, unsigned dpi) {
    const long long product = static_cast<long long>(value) * static_cast<long long>(dpi);
    const long long half = kBaseDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / kBaseDpi : -((-product + half) / kBaseDpi));
}

// The same for figures that may fall between pixels (font sizes, text boxes).
constexpr float ScaleForDpi(float value, unsigned dpi) {
    return value * static_cast<float>(dpi) / static_cast<float>(kBaseDpi);
}

// A window's scale: its DPI, and its figures at that DPI.
struct DpiScale {
    unsigned dpi = kBaseDpi;

    constexpr int operator()(int value) const { return ScaleForDpi(value, dpi); }
    constexpr float operator()(float value) const { return ScaleForDpi(value, dpi); }
    constexpr bool IsBase() const { return dpi == kBaseDpi; }
};

}  // namespace fw
