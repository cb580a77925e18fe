#pragma once
// CachedFont: draws UTF-8 text into any RasterBitmap, in one of two ways.
// - Cached glyphs: each character is rendered once by the font's GlyphSource into an
//   8-bit coverage mask, kept, and blended into the destination with the combine rules of
//   raster/Combine.h. Platform-neutral; this is the only way off Windows.
// - Native (Windows): GDI DrawText draws the text itself, into the bitmap's device context
//   or into a process-wide scratch bitmap that is blitted back. Taken only for a font made
//   from a Windows font with kFontNativeAllowed, without kTextAlphaWeight, and not under
//   Wine (unless AllowNativeTextUnderWine).
//
// Text walk (both measuring and cached drawing): characters come from DecodeUtf8; a
// carriage return is skipped, a line feed starts a new line lineHeight pixels lower, any
// other character with a glyph advances the pen by its advance. Alignment (kTextCentre,
// kTextRight) shifts the whole text by the widest line, so every line starts at the same x.
//
// Limits: a font whose line height is above kMaxFontLineHeight (1024) pixels draws and
// measures nothing; the coverage masks of one font together are limited to the coverage
// limit (SetCoverageLimit). A character that cannot be stored, for that limit or a failed
// allocation, is not drawn; the font stays usable.
//
// Threads: [editor thread] only; fonts share process-wide scratch bitmaps without a lock.
// Ownership: the font owns its glyph source, and its Windows font with kFontOwnsGdiFont.

#include "core/GrowBuffer.h"
#include "raster/GlyphSource.h"
#include "raster/RasterFont.h"

#include <cstdint>
#include <memory>

constexpr int kMaxFontLineHeight = 1024;
constexpr int kDefaultCoverageLimit = 16 * 1024 * 1024; // bytes of masks per font

// Decodes one character of UTF-8 at bytes, which holds at least `available` readable bytes
// (a zero byte ends a text too: it is never taken as part of a sequence). Answers the bytes
// used (1 to 4; 0 only when available < 1) and sets code:
// - lead 0xC2-0xDF and one byte 0x80-0xC0: 2 bytes, ((a << 6) & 0x7FF) | (b & 0x3F);
// - lead 0xE0-0xEF and two such bytes: 3 bytes, (a << 12 | (b << 6) & 0xFFF | c & 0x3F)
//   kept to 16 bits;
// - lead 0xF0-0xF4 and three such bytes: 4 bytes, code 32 (a space stands in for
//   characters beyond 16 bits);
// - anything else, including a sequence cut short by `available`: 1 byte, code = a.
int DecodeUtf8(const char* bytes, int available, std::uint16_t& code);

// One character's glyph. offset is the 1-based byte position of the mask in the font's
// coverage buffer; 0 = not rendered yet; -1 = renders to nothing.
struct GlyphRecord
{
    std::int32_t offset = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t advance = 0;
    std::uint16_t code = 0;
};

// Whether this process runs under Wine: the registry key HKEY_LOCAL_MACHINE\Software\Wine
// exists. Looked up once per process; false off Windows. [any thread]
bool RunningUnderWine();

// Lets the native way be taken under Wine too (by default Wine gets the cached glyphs), so
// that a test can draw text as every Windows user sees it and compare it with the cached
// way. Process-wide; off at start. [editor thread]
void AllowNativeTextUnderWine(bool allow);

class CachedFont : public RasterFont
{
public:
    CachedFont();
    ~CachedFont() override;

    // Windows: adopts font (none clears it) and makes a GDI glyph source for it. Elsewhere
    // only the handle is kept and no glyph source exists. Discards every cached glyph.
    void SetFromGdiFont(GdiFontHandle font, int flags) override;
    PackedPixel SetTextColour(PackedPixel colour) override;
    PackedPixel SetBackgroundColour(PackedPixel colour) override;
    PackedPixel SetEffectColour(PackedPixel colour) override;
    int SetBackgroundMode(int mode) override;
    void SetCombineMode(int mode, float weight) override;
    int DrawTextUtf8(RasterBitmap* bitmap, const char* text, int length, PixelRect& bounds,
                     int flags) override;
    PackedPixel TextColour() const override { return textColour; }
    GdiFontHandle GdiFont() const override { return gdiFont; }
    int LineHeight() const override { return lineHeight; }

    // Adopts a non-GDI glyph source (none allowed), releasing any Windows font as
    // SetFromGdiFont(none) would; flags as there (kFontNativeAllowed has no effect without
    // a Windows font). Discards every cached glyph.
    void SetGlyphSource(std::unique_ptr<GlyphSource> source, int flags);

    // Largest total of mask bytes this font keeps (default kDefaultCoverageLimit).
    void SetCoverageLimit(int bytes) { coverageLimit = bytes < 0 ? 0 : bytes; }
    int CoverageBytes() const { return coverage.SizeBytes(); }
    // The record of code, or none when the font has not met it yet (inspection).
    const GlyphRecord* FindGlyph(std::uint16_t code) const;
    // The mask of a record with offset > 0 (width x height bytes), else none (inspection).
    const std::uint8_t* MaskOf(const GlyphRecord& glyph) const
    {
        return glyph.offset > 0 ? coverage.Get() + (glyph.offset - 1) : nullptr;
    }

    // Read by the native way (CachedFontWin.cpp).
    PackedPixel BackgroundColour() const { return backgroundColour; }
    int BackgroundMode() const { return backgroundMode; }
    float CombineWeight() const { return combineWeight; }
    int Flags() const { return flags; }

private:
    int MeasureCached(const char* text, int length, PixelRect& bounds);
    int DrawCached(RasterBitmap* bitmap, const char* text, int length, PixelRect& bounds, int flags);
    // The glyph of code rendered and stored, or none when it has no mask to draw.
    const GlyphRecord* GlyphFor(std::uint16_t code);
    GlyphRecord* RecordFor(std::uint16_t code);
    bool RenderInto(GlyphRecord& record);
    // Draws one glyph with its top-left at (x, y), clipped to clip; weight is the call's
    // combine weight and w its integer form.
    void DrawGlyph(RasterBitmap& bitmap, const GlyphRecord& glyph, std::int64_t x, std::int64_t y,
                   const PixelRect& clip, float weight, int w);
    void ReleaseFont();
    void ClearGlyphs();

    PackedPixel textColour = 0;
    PackedPixel backgroundColour = 0xFFFFFFFF;
    PackedPixel effectColour = 0xFFFFFFFF;
    int backgroundMode = kTextBackgroundTransparent;
    int combineMode = 0;
    float combineWeight = 1.0f;
    int flags = 0;
    int lineHeight = 0;
    GlyphRecord lowGlyphs[128];
    GrowBuffer<GlyphRecord> highGlyphs{4096};
    GrowBuffer<std::uint8_t> coverage{65536};
    int coverageLimit = kDefaultCoverageLimit;
    GdiFontHandle gdiFont = nullptr;
    std::unique_ptr<GlyphSource> source;
};
