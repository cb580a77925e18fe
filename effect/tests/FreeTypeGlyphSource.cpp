/*
 * Rasterizes glyphs with FreeType into a cell sized like a GDI text cell. Open sets up the library
 * and face, scales the em so that the Windows ascent plus descent equals the requested size, and
 * stores the cell height and baseline row. RenderGlyph then copies each glyph's antialiased
 * coverage into a reused mask, placed on that baseline, and hands out a view of it.
 */
#include "effect/tests/FreeTypeGlyphSource.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

std::unique_ptr<FreeTypeGlyphSource> FreeTypeGlyphSource::Open(const char* fontPath, int size)
{
    std::unique_ptr<FreeTypeGlyphSource> source(new FreeTypeGlyphSource);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return nullptr;
    // Stored before the face opens so that the destructor releases the library when a later step
    // returns null.
    source->library_ = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath, 0, &face) != 0)
        return nullptr;
    source->face_ = face;

    // GDI's character height is the Windows ascent plus descent; the em follows from it.
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const double ascentUnits = os2 ? os2->usWinAscent : face->ascender;
    const double descentUnits = os2 ? os2->usWinDescent : -face->descender;
    // Example: size 16 with 2048 units per em and 2304 ascent-plus-descent units gives an em of 16
    // * 2048 / 2304, about 14.22 pixels.
    const double em = size * face->units_per_EM / (ascentUnits + descentUnits);
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64.0)), 72, 72) != 0)
        return nullptr;
    source->lineHeight_ = size;
    // The baseline row within the cell, so that row ascent_ is where every glyph stands.
    source->ascent_ = static_cast<int>(std::lround(ascentUnits * em / face->units_per_EM));
    return source;
}

FreeTypeGlyphSource::~FreeTypeGlyphSource()
{
    if (face_)
        FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_)
        FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool FreeTypeGlyphSource::RenderGlyph(std::uint16_t code, int maxExtent, GlyphImage& out)
{
    auto face = static_cast<FT_Face>(face_);
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The advance is 26.6 fixed point, and adding 32 before the shift rounds to the nearest pixel,
    // so 458 becomes 7.
    const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const int left = std::max(0, slot->bitmap_left);
    const int width = std::min(maxExtent, std::max(advance, left + static_cast<int>(bitmap.width)));
    const int height = std::min(maxExtent, lineHeight_);
    mask_.assign(static_cast<std::size_t>(std::max(0, width * height)), 0);
    // A glyph rising above the ascent gets a negative top; its rows outside the cell are skipped
    // below.
    const int top = ascent_ - slot->bitmap_top;
    for (int y = 0; y < static_cast<int>(bitmap.rows); ++y)
    {
        const int cy = top + y;
        if (cy < 0 || cy >= height)
            continue;
        for (int x = 0; x < static_cast<int>(bitmap.width); ++x)
        {
            const int cx = left + x;
            if (cx < width)
                mask_[static_cast<std::size_t>(cy * width + cx)] = bitmap.buffer[y * bitmap.pitch + x];
        }
    }
    out = GlyphImage{};
    // The view points into mask_, which the next call overwrites.
    out.pixels = mask_.data();
    out.rowStep = width;
    out.pixelStep = 1;
    out.width = width;
    out.height = height;
    out.advance = advance;
    return true;
}
