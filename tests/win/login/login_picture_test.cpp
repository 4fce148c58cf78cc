// The login picture as the login window puts it on screen: the skin's
// picture, premultiplied, with the version text in its corner.
#include "framework/dpi_scale.h"
#include "login/login_picture.h"
#include "support/picture_pixels.h"
#include "support/skin_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Keeps alpha and scales each colour byte by alpha/255, rounded to nearest by the +127; e.g.
// 0x80FF0000 has a = 128, red (255*128+127)/255 = 128, giving 0x80800000.
std::uint32_t Premultiplied(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    auto channel = [&](int shift) { return ((((argb >> shift) & 0xFF) * a + 127) / 255) << shift; };
    return (a << 24) | channel(16) | channel(8) | channel(0);
}

// All four bytes, alpha included, may differ by at most one, so a one-step rounding difference
// between the two premultiplications still counts as the same pixel.
bool Close(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

TEST(LoginPicture, ComposedAsTheSkinShowsItPremultipliedWithTheVersionInItsCorner) {
    skin_support::GdiplusSession gdiplus;
    // At each DPI the skin's picture for that DPI is the reference, and the two must match in size
    // before pixels are compared by index.
    for (const unsigned dpi : {96u, 120u, 144u}) {
        SCOPED_TRACE(dpi);
        const picture_pixels::Picture skin = picture_pixels::LoadPng(319, dpi);
        const login_picture::Composed composed = login_picture::TakeComposed(dpi);
        ASSERT_FALSE(skin.Empty());
        ASSERT_EQ(skin.width, composed.width);
        ASSERT_EQ(skin.height, composed.height);
        const fw::DpiScale scale{dpi};
        // The version's box: from 60 left of the right edge, 33 above the bottom.
        const int boxLeft = composed.width - scale(60);
        // The box runs from (boxLeft, boxTop) to the bottom-right edges; a pixel belongs to it
        // only when both coordinates reach it.
        const int boxTop = composed.height - scale(33);
        // wrong counts mismatches outside the box, which must stay zero; text counts them inside
        // it.
        int wrong = 0, text = 0;
        for (int y = 0; y < composed.height; ++y) {
            for (int x = 0; x < composed.width; ++x) {
                // Pixels are row-major; the row is widened to size_t before the multiply.
                const bool same = Close(composed.pixels[static_cast<size_t>(y) * composed.width + x],
                                        Premultiplied(skin.At(x, y)));
                if (x >= boxLeft && y >= boxTop)
                    text += !same;
                else
                    wrong += !same;
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels outside the version's box that differ from the skin";
        // Requiring more than 20 differing pixels makes a box left identical to the skin fail.
        EXPECT_GT(text, 20) << "no version text in the corner";
    }
}

}  // namespace
