#pragma once
// GlyphSource: where a CachedFont gets its glyphs from. One source stands for one font
// (face, size, style) of one rendering system: GDI on Windows (GlyphSourceGdiWin.cpp),
// another rasteriser elsewhere, or a synthetic source in tests.
//
// Contract of a glyph:
// - The mask is 8-bit coverage, 0 = background, 255 = full ink, laid out row by row from
//   the top. Its top-left corner sits at the pen position, and the pen's y is the TOP of
//   the text line (not the baseline): a source places each glyph inside a cell whose top is
//   the line's top, exactly as GDI DrawText draws a single character into (0, 0, w, h). A
//   source keeps the baseline at the same row of every cell of its font.
// - Width and height are the mask's size in pixels (a height of LineHeight() is usual).
//   Either may be 0 when the character has no ink and no cell (it is then skipped).
// - advance is how far the pen moves right after the glyph, in whole pixels; it may be
//   smaller than the mask width (letters that overhang their cell).
// - Pixel (x, y) of the mask is pixels[y * rowStep + x * pixelStep], so a source can hand
//   over one channel of a 32-bit bitmap without copying (GDI: red byte, pixelStep 4).
//   The bytes stay valid until the next call on the same source.
//
// Threads: a source is used by its font only, on the editor's user-interface thread.

#include <cstddef>
#include <cstdint>

struct GlyphImage
{
    const std::uint8_t* pixels = nullptr;
    std::ptrdiff_t rowStep = 0; // bytes from one mask row to the next
    int pixelStep = 1;          // bytes from one mask pixel to the next in a row
    int width = 0;
    int height = 0;
    int advance = 0;
};

class GlyphSource
{
public:
    virtual ~GlyphSource() = default;

    // The font's line height in pixels (GDI: tmHeight): the distance between the tops of
    // two lines.
    virtual int LineHeight() const = 0;

    // Whether characters from 128 up can be rendered (false for GDI outside the NT family).
    virtual bool RendersAboveAscii() const { return true; }

    // Renders one character (a UTF-16 code unit; 32 stands for characters beyond 16 bits).
    // Answers true with a width or height below 1 for a character that renders to nothing
    // (remembered and skipped for good); answers false when it cannot render now (no font,
    // no scratch memory): the character is not drawn and is tried again later. maxExtent
    // is the largest cell the caller accepts (the caller clamps width and height to it).
    virtual bool RenderGlyph(std::uint16_t code, int maxExtent, GlyphImage& out) = 0;

protected:
    GlyphSource() = default;
    GlyphSource(const GlyphSource&) = delete;
    GlyphSource& operator=(const GlyphSource&) = delete;
};
