#include "controls/skin_layout.h"

#include <gtest/gtest.h>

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
