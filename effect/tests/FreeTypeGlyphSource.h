#pragma once
// A glyph source drawing with FreeType from a TrueType file, laid out as the Windows font of
// a text style would be: a cell of `size` rows (ascent plus descent, as GDI's character
// height), the baseline at the font's ascent. Lets native builds draw the editor's texts in
// a face with Arial's metrics (Liberation Sans) for looking at the editor.
// [one thread, like every glyph source]

#include "raster/GlyphSource.h"

#include <memory>
#include <vector>

class FreeTypeGlyphSource final : public GlyphSource
{
public:
    // None when the library or the file cannot be opened.
    static std::unique_ptr<FreeTypeGlyphSource> Open(const char* fontPath, int size);
    ~FreeTypeGlyphSource() override;

    int LineHeight() const override { return lineHeight_; }
    bool RenderGlyph(std::uint16_t code, int maxExtent, GlyphImage& out) override;

private:
    FreeTypeGlyphSource() = default;

    void* library_ = nullptr; // FT_Library
    void* face_ = nullptr;    // FT_Face
    int lineHeight_ = 0;
    int ascent_ = 0;
    std::vector<std::uint8_t> mask_;
};
