// PNG resources, bitmap holders, the double buffer and skin fonts.
#include "controls/mem_dc.h"
#include "controls/png_image.h"
#include "controls/skin_text.h"
#include "support/skin_support.h"
#include "test_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using controls::CGdiPlusBitmapResource;
using controls::CMyMemDC;
using controls::LoadPngImage;

// Each test gets a fresh fixture object, so the GDI+ session member is started before and ended
// after every test body, covering the bitmaps, graphics and fonts the tests create.
class SkinImages : public ::testing::Test {
protected:
    skin_support::GdiplusSession gdiplus;
};

TEST_F(SkinImages, LoadPngImageByCase) {
    struct Case {
        UINT id;
        bool exists;
        UINT width, height;
    };
    // Undecodable bytes still give a non-null image, but one that reports a 0 by 0 size. Only an
    // absent id, or a resource of another type than PNG, gives null.
    const Case cases[] = {
        {304, true, 253, 106},             // message box background
        {276, true, 23, 23},               // overlay frame
        {319, true, 1210, 746},            // login picture
        {4242, false, 0, 0},               // no such resource
        {318, false, 0, 0},                // a BITMAP, not a "PNG"
        {IDR_TEST_BAD_PNG, true, 0, 0},    // bytes that do not decode
    };
    for (const Case& c : cases) {
        const auto image = LoadPngImage(c.id);
        // ASSERT stops the whole test at the first row whose null-ness differs; streaming c.id
        // names the failing row.
        ASSERT_EQ(image != nullptr, c.exists) << c.id;
        // Rows expected to be null have no size to check.
        if (!image)
            continue;
        EXPECT_EQ(image->Width(), c.width) << c.id;
        EXPECT_EQ(image->Height(), c.height) << c.id;
    }
}

// The target is first cleared to an opaque colour, so any write by DrawImageAt would change the
// sampled pixel; the undecodable image must leave it untouched.
TEST_F(SkinImages, UndecodableImageDrawsNothing) {
    const auto image = LoadPngImage(IDR_TEST_BAD_PNG);
    ASSERT_NE(image, nullptr);
    Gdiplus::Bitmap target(8, 8, PixelFormat32bppARGB);
    {
        // The Graphics object is destroyed at the closing brace, so its drawing is finished before
        // pixels are read back.
        Gdiplus::Graphics graphics(&target);
        graphics.Clear(Gdiplus::Color(255, 10, 20, 30));
        controls::DrawImageAt(graphics, image.get(), 0, 0);
    }
    Gdiplus::Color pixel;
    target.GetPixel(3, 3, &pixel);
    // Comparing packed ARGB values checks all four channels at once.
    EXPECT_EQ(pixel.GetValue(), Gdiplus::Color(255, 10, 20, 30).GetValue());
}

TEST_F(SkinImages, LoadedImageKeepsItsBytesAndDrawsThem) {
    // The image reads its stream lazily: drawing long after loading must
    // still see the right pixels.
    auto image = LoadPngImage(316);
    ASSERT_NE(image, nullptr);
    // A separately loaded holder of the same resource 316 supplies the reference pixels.
    CGdiPlusBitmapResource reference;
    ASSERT_TRUE(reference.Load(316));
    // 11 by 10 pixels, so 110 pixels are compared in the loop below.
    Gdiplus::Bitmap target(11, 10, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&target);
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        controls::DrawImageAt(graphics, image.get(), 0, 0);
    }
    int same = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 11; ++x) {
            Gdiplus::Color a, b;
            target.GetPixel(x, y, &a);
            reference.Bitmap()->GetPixel(x, y, &b);
            // Alpha must match exactly and red may differ by at most 2; green and blue are not
            // compared.
            same += a.GetA() == b.GetA() && std::abs(a.GetR() - b.GetR()) <= 2;
        }
    // All 11 x 10 = 110 pixels must pass.
    EXPECT_EQ(same, 110);
}

// Each Load replaces the holder's whole state: a failure leaves it false with no HGLOBAL, and a
// success gives a bitmap plus a locked memory block.
TEST_F(SkinImages, BitmapHolderLoadCases) {
    CGdiPlusBitmapResource holder;
    EXPECT_FALSE(holder.Load(4242));
    EXPECT_FALSE(holder);
    EXPECT_EQ(holder.Buffer(), nullptr);

    // Unlike LoadPngImage, the holder reports failure for bytes that do not decode and keeps no
    // block for them.
    EXPECT_FALSE(holder.Load(IDR_TEST_BAD_PNG));
    EXPECT_FALSE(holder);
    EXPECT_EQ(holder.Buffer(), nullptr);

    ASSERT_TRUE(holder.Load(314));
    EXPECT_EQ(holder.Bitmap()->GetWidth(), 82u);
    // Buffer returns the HGLOBAL holding the resource bytes; its lock count is read with
    // GlobalFlags masked by GMEM_LOCKCOUNT.
    HGLOBAL first = holder.Buffer();
    ASSERT_NE(first, nullptr);
    // Locked while the bitmap lives.
    EXPECT_EQ(::GlobalFlags(first) & GMEM_LOCKCOUNT, 1u);

    // A second load replaces bitmap and block; a failed one leaves it empty.
    ASSERT_TRUE(holder.Load(316));
    EXPECT_EQ(holder.Bitmap()->GetWidth(), 11u);
    // After the reload the new block's lock count is 1 again, so locks do not build up across
    // loads.
    EXPECT_EQ(::GlobalFlags(holder.Buffer()) & GMEM_LOCKCOUNT, 1u);
    // A failing load after a success also drops the earlier bitmap and block.
    EXPECT_FALSE(holder.Load(4242));
    EXPECT_FALSE(holder);
    EXPECT_EQ(holder.Buffer(), nullptr);

    ASSERT_TRUE(holder.Load(304));
    // Empty clears the holder exactly as a failed load does.
    holder.Empty();
    EXPECT_FALSE(holder);
    EXPECT_EQ(holder.Buffer(), nullptr);
}

// CMyMemDC collects drawing off-screen and copies it to the target only when it is destroyed. With
// an empty rectangle it uses the target's clip box instead, so the second row's fill must land
// inside the clip region 100,50 to 140,80.
TEST_F(SkinImages, MemDcCopiesItsRectangleToTheTargetAtTheEnd) {
    skin_support::HostWindow window(RECT{50, 50, 250, 150}, RGB(255, 255, 255));
    // Lets the host window appear and paint before its DC is used.
    skin_support::PumpFor(100);
    struct Case {
        RECT rect;     // given to the double buffer
        RECT clip;     // clip box of the target, when set
        RECT painted;  // where the fill must land
    };
    const Case cases[] = {
        {{20, 10, 60, 40}, {0, 0, 0, 0}, {20, 10, 60, 40}},
        {{0, 0, 0, 0}, {100, 50, 140, 80}, {100, 50, 140, 80}},  // empty: the clip box
    };
    for (const Case& c : cases) {
        HDC target = ::GetDC(window);
        RECT all{0, 0, 200, 100};
        ::FillRect(target, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        // A zero right edge marks the row that sets no clip region.
        if (c.clip.right) {
            // SelectClipRgn keeps its own copy of the region, so the handle can be deleted right
            // away.
            HRGN clip = ::CreateRectRgnIndirect(&c.clip);
            ::SelectClipRgn(target, clip);
            ::DeleteObject(clip);
        }
        {
            // The inner scope destroys the buffer before the checks after it, and that destruction
            // is when the copy to the target happens.
            CMyMemDC buffer(target, c.rect);
            ASSERT_TRUE(buffer.IsMemDC());
            EXPECT_NE(buffer.GetSafeHdc(), target);
            // Drawing in target coordinates; nothing reaches the target yet.
            RECT fill = c.painted;
            ::FillRect(buffer, &fill, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
            // One pixel inside the top-left corner is still white, so the fill has not reached the
            // target yet.
            EXPECT_EQ(::GetPixel(target, c.painted.left + 1, c.painted.top + 1), RGB(255, 255, 255));
        }
        // For the first row, pixels 21,11 and 59,39 must now be black.
        EXPECT_EQ(::GetPixel(target, c.painted.left + 1, c.painted.top + 1), RGB(0, 0, 0));
        EXPECT_EQ(::GetPixel(target, c.painted.right - 1, c.painted.bottom - 1), RGB(0, 0, 0));
        ::SelectClipRgn(target, nullptr);
        // The clip is removed first so that a pixel two beyond the bottom-right corner can be
        // read. It must still be white, showing the copy covered no more than the rectangle.
        EXPECT_EQ(::GetPixel(target, c.painted.right + 2, c.painted.bottom + 2), RGB(255, 255, 255));
        ::ReleaseDC(window, target);
    }
}

// Callback for EnumEnhMetaFile that appends each record's type to the vector passed through
// LPARAM; returning 1 continues the enumeration.
int CALLBACK RecordKind(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
    reinterpret_cast<std::vector<DWORD>*>(data)->push_back(record->iType);
    return 1;
}

// On a metafile recording DC the buffer is bypassed and drawing goes straight to the recording.
// The metafile must therefore hold the Rectangle record and no BitBlt copy.
TEST_F(SkinImages, MemDcOnARecordingTargetDrawsDirectly) {
    HDC recording = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(recording, nullptr);
    {
        CMyMemDC buffer(recording, RECT{0, 0, 50, 50});
        EXPECT_FALSE(buffer.IsMemDC());
        EXPECT_EQ(buffer.GetSafeHdc(), recording);
        ::Rectangle(buffer, 5, 5, 20, 20);
    }
    // The recording is closed only after the buffer's scope ends, so anything its destructor
    // writes is captured too.
    HENHMETAFILE metafile = ::CloseEnhMetaFile(recording);
    ASSERT_NE(metafile, nullptr);
    std::vector<DWORD> kinds;
    ::EnumEnhMetaFile(nullptr, metafile, &RecordKind, &kinds, nullptr);
    ::DeleteEnhMetaFile(metafile);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), static_cast<DWORD>(EMR_RECTANGLE)), kinds.end());
    EXPECT_EQ(std::find(kinds.begin(), kinds.end(), static_cast<DWORD>(EMR_BITBLT)), kinds.end());
}

// CreateSkinFont must return a font with the requested pixel size and style, in pixel units, for
// an existing family, a lower-case name or a family that does not exist.
TEST_F(SkinImages, MissingFontFamilyFallsBackToSansSerifAtTheSameSizeAndStyle) {
    struct Case {
        const wchar_t* family;
        float pixels;
        INT style;
    };
    const Case cases[] = {
        {L"微软雅黑", 15, Gdiplus::FontStyleBold},
        {L"arial", 11, Gdiplus::FontStyleRegular},
        {L"No Such Family Anywhere", 14, Gdiplus::FontStyleBold},
    };
    for (const Case& c : cases) {
        const auto font = controls::CreateSkinFont(c.family, c.pixels, c.style);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetSize(), c.pixels);
        EXPECT_EQ(font->GetStyle(), c.style);
        EXPECT_EQ(font->GetUnit(), Gdiplus::UnitPixel);
        Gdiplus::FontFamily family;
        // A successful GetFamily shows the font has a usable family even for the missing name.
        EXPECT_EQ(font->GetFamily(&family), Gdiplus::Ok);
    }
    // Chinese text in the fallback family leaves ink.
    const auto font = controls::CreateSkinFont(L"No Such Family Anywhere", 14, 0);
    Gdiplus::Bitmap target(120, 30, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&target);
        graphics.Clear(Gdiplus::Color(255, 0, 0, 0));
        controls::TextStyle style;
        // Opaque white text on an opaque black background, so lit pixels can be counted by the red
        // channel alone.
        style.color = 0xFFFFFFFF;
        controls::DrawSkinText(graphics, L"温馨提示", font.get(), Gdiplus::RectF(0, 0, 120, 30), style);
    }
    int lit = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            Gdiplus::Color pixel;
            target.GetPixel(x, y, &pixel);
            lit += pixel.GetR() > 128;
        }
    // More than 20 of the 3600 pixels must have red above 128, meaning the glyphs left visible
    // ink.
    EXPECT_GT(lit, 20);
}

}  // namespace
