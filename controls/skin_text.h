// Fonts and strings of the skinned windows, drawn with GDI+.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>

namespace controls {

// A font of `family` at `pixels` (UnitPixel) and `style`; when the family is
// not installed or gives no font, the generic sans-serif family at the same
// size and style. Null only when neither gives a font.
std::unique_ptr<Gdiplus::Font> CreateSkinFont(const wchar_t* family, Gdiplus::REAL pixels, INT style);

struct TextStyle {
    Gdiplus::StringAlignment alignment = Gdiplus::StringAlignmentNear;
    Gdiplus::StringTrimming trimming = Gdiplus::StringTrimmingEllipsisCharacter;
    Gdiplus::ARGB color = 0xFF000000;
};

// Draws `text` wrapped into the layout box; nothing without a font.
void DrawSkinText(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font* font,
                  const Gdiplus::RectF& box, const TextStyle& style);

}  // namespace controls
