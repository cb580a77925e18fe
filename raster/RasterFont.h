#pragma once
// RasterFont: the abstract font that draws and measures UTF-8 text into a RasterBitmap.
// CachedFont (raster/CachedFont.h) is the implementation. [editor thread] No locking.

#include "raster/PackedPixel.h"
#include "raster/PixelRect.h"
#include "raster/RasterBitmap.h"

// The Windows font handle type (HFONT), declared opaquely so that platform-neutral code
// can hold one without the Windows headers.
struct HFONT__;
using GdiFontHandle = HFONT__*;

// Flags of DrawTextUtf8 (the Windows DrawText values where they coincide).
constexpr int kTextCentre = 0x1;             // centre each line horizontally in bounds
constexpr int kTextRight = 0x2;              // align each line to bounds.right
constexpr int kTextNoClip = 0x100;           // clip to the bitmap only, not to bounds
constexpr int kTextMeasure = 0x400;          // measure only: sets bounds.right and bounds.bottom
constexpr int kTextAlphaWeight = 0x40000000; // refuse the native way; weight *= text alpha / 255
// Internal: set when a font measures its own text while drawing; refuses the native way.
constexpr int kTextInternal = static_cast<int>(0x80000000u);

// Flags of SetFromGdiFont / CachedFont::SetGlyphSource.
constexpr int kFontOwnsGdiFont = 0x200;   // the font deletes its Windows font
constexpr int kFontNativeAllowed = 0x400; // GDI may draw text itself where possible

// Background modes (the Windows values).
constexpr int kTextBackgroundTransparent = 1;
constexpr int kTextBackgroundOpaque = 2;

class RasterFont
{
public:
    // The order of these virtual operations is part of the class's contract.
    // Deletes the Windows font when the font owns it.
    virtual ~RasterFont() = default;
    // Adopts a Windows font (none allowed) with kFont... flags; discards every cached glyph.
    virtual void SetFromGdiFont(GdiFontHandle font, int flags) = 0;
    // The colour setters answer the previous value.
    virtual PackedPixel SetTextColour(PackedPixel colour) = 0;
    virtual PackedPixel SetBackgroundColour(PackedPixel colour) = 0;
    // Second colour of glyph effects; kept, not used when drawing.
    virtual PackedPixel SetEffectColour(PackedPixel colour) = 0;
    // kTextBackgroundTransparent or kTextBackgroundOpaque; answers the previous mode.
    virtual int SetBackgroundMode(int mode) = 0;
    // Blend mode word (raster/BlendMode.h) and weight (1.0 = full) used to combine glyphs.
    virtual void SetCombineMode(int mode, float weight) = 0;
    // Draws or measures text: UTF-8, length in bytes or -1 for a zero-terminated text (the
    // walk also stops at a zero byte inside the count). bitmap may be absent only with
    // kTextMeasure. Measuring sets bounds.right = left + width, bounds.bottom = top +
    // height and answers the height; drawing answers the height drawn (cached glyphs) or
    // what Windows DrawText answered (native way); 0 when nothing was drawn.
    virtual int DrawTextUtf8(RasterBitmap* bitmap, const char* text, int length, PixelRect& bounds,
                             int flags) = 0;
    virtual PackedPixel TextColour() const = 0;
    virtual GdiFontHandle GdiFont() const = 0;
    // Line height in pixels (0 without a font).
    virtual int LineHeight() const = 0;

protected:
    RasterFont() = default;
    RasterFont(const RasterFont&) = delete;
    RasterFont& operator=(const RasterFont&) = delete;
};
