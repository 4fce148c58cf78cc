#include "controls/skin_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using controls::OverlayFrameForCounter;
using controls::OverlayIconRect;
using controls::OverlayTextBox;

TEST(SkinLayout, OverlayIconSitsCentredFortyPixelsAboveTheMiddle) {
    struct Case {
        int width, height;
        int left, top;
    };
    // Odd differences round down, also below zero.
    const Case cases[] = {
        {1000, 700, 488, 298},
        {1001, 701, 489, 299},
        {24, 24, 0, -40},
        {22, 22, -1, -41},
        {0, 0, -12, -52},
    };
    for (const Case& c : cases) {
        const auto icon = OverlayIconRect(c.width, c.height, 23, 23);
        EXPECT_EQ(icon.left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(icon.top, c.top) << c.width << "x" << c.height;
        EXPECT_EQ(icon.right - icon.left, 23);
        EXPECT_EQ(icon.bottom - icon.top, 23);
    }
}

TEST(SkinLayout, OverlayTextBoxHalvesTruncateTowardZero) {
    struct Case {
        int width, height;
        float x, y;
    };
    const Case cases[] = {
        {1000, 700, 400, 334},
        {201, 32, 0, 0},
        {199, 30, 0, 0},   // -1 / 2 and -1 / 2 are 0, not -1
        {100, 10, -50, -10},
        {97, 0, -51, -15},
    };
    for (const Case& c : cases) {
        const auto box = OverlayTextBox(c.width, c.height);
        EXPECT_EQ(box.x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(box.y, c.y) << c.width << "x" << c.height;
        EXPECT_EQ(box.width, 200);
        EXPECT_EQ(box.height, 31);
    }
}

TEST(SkinLayout, OverlayFramesCycleAndStartOverWhenTheCounterRunsOut) {
    // The overlay shows frame 1 from its start, then each tick picks the
    // counter's frame and counts on.
    std::int32_t counter = 1;
    std::vector<int> shown;
    for (int tick = 0; tick < 9; ++tick) {
        shown.push_back(OverlayFrameForCounter(counter));
        ++counter;
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 1}));

    for (std::int32_t odd : {0, -7, 5, 1000}) {
        std::int32_t value = odd;
        EXPECT_EQ(OverlayFrameForCounter(value), 1) << odd;
        EXPECT_EQ(value, 1) << odd;
    }
}

}  // namespace

namespace {

TEST(DisplayScale, FiguresScaleAsMulDivRoundsAndStayPutAt96) {
    struct Case {
        int value;
        unsigned dpi;
        int scaled;
    };
    const Case cases[] = {
        {1210, 96, 1210}, {746, 96, 746}, {-40, 96, -40},  // nothing moves at 96 DPI
        {30, 120, 38},    {1, 120, 1},    {5, 120, 6},     // 37.5, 1.25, 6.25: halves go up
        {61, 144, 92},    {513, 144, 770}, {1, 144, 2},    // 91.5, 769.5, 1.5
        {-3, 144, -5},    {-1, 144, -2},                   // half away from zero below zero too
        {690, 192, 1380}, {0, 192, 0},    {7, 168, 12},    // 12.25
        {1000000, 480, 5000000},                           // no overflow at large figures
    };
    for (const Case& c : cases)
        EXPECT_EQ(fw::ScaleForDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
    EXPECT_FLOAT_EQ(fw::ScaleForDpi(14.0f, 144), 21.0f);
    EXPECT_FLOAT_EQ(fw::ScaleForDpi(10.0f, 96), 10.0f);
}

TEST(DisplayScale, TheSkinDrawnNearestToTheDpiIsPicked) {
    struct Case {
        unsigned dpi;
        unsigned id;
    };
    // 1x below 120, 1.5x from 120 (half way: the larger), 2x from 168.
    const Case cases[] = {{96, 319}, {110, 319}, {119, 319}, {120, 1319}, {144, 1319},
                          {167, 1319}, {168, 2319}, {192, 2319}, {288, 2319}};
    for (const Case& c : cases)
        EXPECT_EQ(controls::SkinResourceId(319, c.dpi), c.id) << c.dpi;
}

TEST(DisplayScale, PngHeaderGivesTheSizeOnlyForAPngHeader) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0, 0, 0x04, 0xBA, 0, 0, 0x02, 0xEA, 8, 6, 0, 0, 0};
    const controls::PixelSize size = controls::PngHeaderSize(png.data(), png.size());
    EXPECT_EQ(size.width, 1210);
    EXPECT_EQ(size.height, 746);

    struct Case {
        const char* what;
        size_t at;
        unsigned char value;
        size_t length;
    };
    const Case broken[] = {
        {"short", 0, 0x89, 20},      {"not a PNG", 1, 'Q', png.size()},   {"another chunk first", 12, 'i', png.size()},
        {"zero width", 19, 0, png.size()}, {"width over 2^31", 16, 0x80, png.size()},
    };
    for (const Case& c : broken) {
        std::vector<unsigned char> bytes = png;
        bytes[c.at] = c.value;
        if (c.what == std::string("zero width"))
            bytes[18] = 0;
        const controls::PixelSize got = controls::PngHeaderSize(bytes.data(), c.length);
        EXPECT_EQ(got.width, 0) << c.what;
        EXPECT_EQ(got.height, 0) << c.what;
    }
    EXPECT_EQ(controls::PngHeaderSize(nullptr, 100).width, 0);
}

TEST(DisplayScale, OverlayPlacesScaleWithTheDpiAndStayAt96) {
    const auto atBase = controls::OverlayIconRect(1000, 700, 23, 23);
    EXPECT_EQ(atBase.top, 298);
    const auto at144 = controls::OverlayIconRect(1500, 1050, 35, 35, 144);
    EXPECT_EQ(at144.left, 732);
    EXPECT_EQ(at144.top, 507 - 60);
    const auto box = controls::OverlayTextBox(1500, 1050, 144);
    EXPECT_FLOAT_EQ(box.width, 300.0f);
    EXPECT_FLOAT_EQ(box.height, 47.0f);  // 46.5 up
    EXPECT_FLOAT_EQ(box.x, 600.0f);
    EXPECT_FLOAT_EQ(box.y, 501.0f);
}

}  // namespace
