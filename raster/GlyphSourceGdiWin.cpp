// The GDI glyph source: each character is drawn by GDI DrawText, white on an opaque black
// background, into a process-wide scratch DIB; the red byte of each pixel is the coverage.
#include "raster/FillBitmap.h"
#include "raster/FontPlatform.h"
#include "raster/SysBitmap.h"

#include <algorithm>
#include <windows.h>

namespace
{
constexpr int kMinGlyphScratch = 256;

// The glyph scratch shared by every font of the process, made on first use and destroyed
// at process exit. [editor thread] No lock.
SysBitmap& GlyphScratch()
{
    static SysBitmap scratch;
    return scratch;
}

// Makes the scratch at least size x size; on resizing its DC is set up again for white
// text on an opaque black background. Answers whether the scratch has pixels now.
bool EnsureGlyphScratch(int size)
{
    SysBitmap& scratch = GlyphScratch();
    if (scratch.Width() < size || scratch.Height() < size || !scratch.PixelData())
    {
        scratch.SetSize(std::max(scratch.Width(), size), std::max(scratch.Height(), size));
        if (HDC dc = scratch.DeviceContext())
        {
            SetTextColor(dc, RGB(255, 255, 255));
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, RGB(0, 0, 0));
        }
    }
    return scratch.PixelData() && scratch.DeviceContext();
}

class GdiGlyphSource final : public GlyphSource
{
public:
    explicit GdiGlyphSource(HFONT font) : font_(font)
    {
        if (!EnsureGlyphScratch(kMinGlyphScratch))
            return;
        HDC dc = GlyphScratch().DeviceContext();
        HGDIOBJ previous = SelectObject(dc, font_);
        TEXTMETRICA metrics{};
        if (GetTextMetricsA(dc, &metrics))
            lineHeight_ = metrics.tmHeight;
        SelectObject(dc, previous);
    }

    int LineHeight() const override { return lineHeight_; }
    bool RendersAboveAscii() const override { return WindowsNtFamily(); }

    bool RenderGlyph(std::uint16_t code, int maxExtent, GlyphImage& out) override
    {
        if (!EnsureGlyphScratch(maxExtent))
            return false;
        SysBitmap& scratch = GlyphScratch();
        ClearBitmap(&scratch);
        HDC dc = scratch.DeviceContext();
        HGDIOBJ previous = SelectObject(dc, font_);

        const wchar_t wide = static_cast<wchar_t>(code);
        const char narrow = static_cast<char>(code);
        const bool unicode = WindowsNtFamily();
        RECT cell{0, 0, 0, 0};
        const UINT measureFlags = DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE;
        if (unicode)
            DrawTextW(dc, &wide, 1, &cell, measureFlags);
        else
            DrawTextA(dc, &narrow, 1, &cell, measureFlags);
        const int w = cell.right;
        int h = cell.bottom;
        // Capital letters often reach past their advance (italics, A, V, W): two more columns.
        int drawWidth = code >= 'A' && code <= 'Z' ? w + 2 : w;
        if (drawWidth > 0 && h > 0)
        {
            RECT draw{0, 0, drawWidth, h};
            if (unicode)
                DrawTextW(dc, &wide, 1, &draw, DT_NOPREFIX | DT_SINGLELINE);
            else
                DrawTextA(dc, &narrow, 1, &draw, DT_NOPREFIX | DT_SINGLELINE);
        }
        GdiFlush(); // the DIB's bytes are read directly below
        drawWidth = std::min(drawWidth, scratch.Width());
        h = std::min(h, scratch.Height());
        SelectObject(dc, previous);

        out = GlyphImage{};
        out.width = std::max(drawWidth, 0);
        out.height = std::max(h, 0);
        out.advance = std::clamp(w, 0, scratch.Width());
        out.pixelStep = 4;
        out.rowStep = static_cast<std::ptrdiff_t>(scratch.RowStride()) * 4;
        out.pixels = reinterpret_cast<const std::uint8_t*>(scratch.PixelData()) + 2; // red byte
        return true;
    }

private:
    HFONT font_;
    int lineHeight_ = 0;
};
} // namespace

std::unique_ptr<GlyphSource> MakeGdiGlyphSource(GdiFontHandle font)
{
    if (!font)
        return nullptr;
    return std::make_unique<GdiGlyphSource>(font);
}
