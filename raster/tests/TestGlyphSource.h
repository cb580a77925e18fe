#pragma once
// A synthetic glyph source for tests and the text-walk fuzz target: exact, platform-free
// glyphs whose masks and metrics follow from the code alone.
//   space (32): a 3 x lineHeight cell without ink, advance 3;
//   tab (9):    renders to nothing (0 x 0);
//   any other:  (4 + code % 3) x lineHeight cell, advance = width, coverage Coverage().

#include "raster/GlyphSource.h"

#include <cstdint>
#include <vector>

class TestGlyphSource final : public GlyphSource
{
public:
    explicit TestGlyphSource(int lineHeight = 10) : lineHeight_(lineHeight) {}

    static int CellWidth(std::uint16_t code)
    {
        if (code == ' ')
            return 3;
        if (code == '\t')
            return 0;
        return 4 + code % 3;
    }
    // Coverage of mask pixel (x, y) of code: a mix of 0, 100, 200 and 255.
    static int Coverage(std::uint16_t code, int x, int y)
    {
        if (code == ' ' || code == '\t')
            return 0;
        if ((x + y + code) % 4 == 0)
            return 255;
        return (x + 2 * y + code) % 3 * 100;
    }

    int LineHeight() const override { return lineHeight_; }
    bool RendersAboveAscii() const override { return rendersAboveAscii; }

    bool RenderGlyph(std::uint16_t code, int maxExtent, GlyphImage& out) override
    {
        ++renderCalls;
        if (failRendering)
            return false;
        const int width = CellWidth(code);
        const int height = width > 0 ? lineHeight_ : 0;
        // Like GDI drawing into its scratch: the cell is clamped to what the caller accepts.
        const int w = width < maxExtent ? width : maxExtent;
        const int h = height < maxExtent ? height : maxExtent;
        mask_.assign(static_cast<std::size_t>(w > 0 && h > 0 ? w * h : 0), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mask_[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(Coverage(code, x, y));
        out = GlyphImage{};
        out.pixels = mask_.data();
        out.rowStep = w;
        out.pixelStep = 1;
        out.width = w;
        out.height = h;
        out.advance = width;
        return true;
    }

    bool rendersAboveAscii = true;
    bool failRendering = false;
    int renderCalls = 0;

private:
    int lineHeight_;
    std::vector<std::uint8_t> mask_;
};
