#include "controls/skin_text.h"

namespace controls {
namespace {

std::unique_ptr<Gdiplus::Font> FontFrom(const Gdiplus::FontFamily* family, Gdiplus::REAL pixels, INT style) {
    if (!family || family->GetLastStatus() != Gdiplus::Ok || !family->IsAvailable())
        return nullptr;
    auto font = std::make_unique<Gdiplus::Font>(family, pixels, style, Gdiplus::UnitPixel);
    if (font->GetLastStatus() != Gdiplus::Ok || !font->IsAvailable())
        return nullptr;
    return font;
}

}  // namespace

std::unique_ptr<Gdiplus::Font> CreateSkinFont(const wchar_t* family, Gdiplus::REAL pixels, INT style) {
    {
        // The font keeps its own copy of the family.
        const Gdiplus::FontFamily named(family);
        if (auto font = FontFrom(&named, pixels, style))
            return font;
    }
    // May be null when the system has no sans-serif face at all.
    return FontFrom(Gdiplus::FontFamily::GenericSansSerif(), pixels, style);
}

void DrawSkinText(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font* font,
                  const Gdiplus::RectF& box, const TextStyle& style) {
    if (!font || text.empty())
        return;
    Gdiplus::StringFormat format(0, LANG_NEUTRAL);
    format.SetAlignment(style.alignment);
    format.SetTrimming(style.trimming);
    const Gdiplus::SolidBrush brush{Gdiplus::Color(style.color)};
    // Lines that do not fit stay inside the box, as on Windows.
    Gdiplus::Region previous;
    graphics.GetClip(&previous);
    graphics.SetClip(box, Gdiplus::CombineModeIntersect);
    graphics.DrawString(text.c_str(), -1, font, box, &format, &brush);
    graphics.SetClip(&previous);
}

}  // namespace controls
