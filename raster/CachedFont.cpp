/*
 * Draws and measures UTF-8 text with glyph coverage masks cached from a glyph source, or hands the
 * call to native text drawing when the font allows it. DrawTextUtf8 chooses the path. The cached
 * paths walk the text with WalkUtf8 and get each glyph through GlyphFor: RecordFor finds or
 * inserts the record, and RenderInto fills it once. DrawGlyph then combines the clipped mask into
 * the bitmap. Codes below 128 live in a fixed array and higher codes in a sorted growable array,
 * and all masks share one coverage buffer capped at coverageLimit. Setting a new source clears
 * every cached glyph.
 */
#include "raster/CachedFont.h"

#include "raster/BitmapRows.h"
#include "raster/BlendMode.h"
#include "raster/Combine.h"
#include "raster/FillBitmap.h"
#include "raster/FontPlatform.h"
#include "raster/SystemFont.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <utility>

// Decodes one character into a 16-bit code and answers how many bytes it used; it answers 0 only
// for null or empty input. For example, the bytes C3 A9 give ((0xC3<<6)&0x7FF) | 0x29 = 0xE9, and
// 2 is returned.
int DecodeUtf8(const char* bytes, int available, std::uint16_t& code)
{
    if (!bytes || available < 1)
    {
        code = 0;
        return 0;
    }
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned a = u[0];
    // A following byte of a sequence: high bit set and at most 0xC0. Checked one at a time,
    // so a zero byte or the end of the count stops the look-ahead before the next read.
    const auto follows = [&](int i) { return i < available && (u[i] & 0x80) != 0 && u[i] <= 0xC0; };
    if (a >= 0xC2 && a < 0xE0 && follows(1))
    {
        code = static_cast<std::uint16_t>(((a << 6) & 0x7FF) | (u[1] & 0x3F));
        return 2;
    }
    if (a >= 0xE0 && a < 0xF0 && follows(1) && follows(2))
    {
        // The cast keeps the low 16 bits. For example, lead byte 0xE2 gives 0xE2000, and only
        // 0x2000 remains.
        code = static_cast<std::uint16_t>((a << 12) | ((u[1] << 6) & 0xFFF) | (u[2] & 0x3F));
        return 3;
    }
    if (a >= 0xF0 && a < 0xF5 && follows(1) && follows(2) && follows(3))
    {
        // Four-byte sequences fall outside 16 bits and are drawn as a space.
        code = 32;
        return 4;
    }
    // A byte that does not start a complete sequence stands alone as its own code, and one byte is
    // consumed.
    code = static_cast<std::uint16_t>(a);
    return 1;
}

namespace
{
// Calls onChar(code) for each character of text, stopping at the byte count (none when
// length < 0) or at a zero byte, whichever comes first.
template <class OnChar> void WalkUtf8(const char* text, int length, OnChar onChar)
{
    if (!text)
        return;
    // A negative length leaves only the zero byte to end the text.
    const int limit = length < 0 ? INT_MAX : length;
    int pos = 0;
    while (pos < limit && text[pos] != 0)
    {
        std::uint16_t code = 0;
        // Here limit - pos is at least 1 and the pointer is not null, so DecodeUtf8 consumes at
        // least one byte and the loop always advances.
        pos += DecodeUtf8(text + pos, limit - pos, code);
        onChar(code);
    }
}

// Bound on a source's advance, far beyond any glyph of a font the limits accept.
constexpr int kMaxGlyphAdvance = 65535;

int ClampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}
} // namespace

CachedFont::CachedFont() = default;

CachedFont::~CachedFont()
{
    ReleaseFont();
}

void CachedFont::ReleaseFont()
{
    source.reset();
    // The handle is deleted only if the font owns it; a borrowed handle is just forgotten.
    if (gdiFont && (flags & kFontOwnsGdiFont))
        DeleteGdiFont(gdiFont);
    gdiFont = nullptr;
}

void CachedFont::ClearGlyphs()
{
    for (GlyphRecord& g : lowGlyphs)
        g = GlyphRecord{};
    highGlyphs.Free();
    coverage.Free();
}

void CachedFont::SetFromGdiFont(GdiFontHandle font, int newFlags)
{
    // The source borrows the old font, so it goes first.
    source.reset();
    // Setting the same handle again does not delete it, even when the font owns it.
    if (gdiFont && gdiFont != font && (flags & kFontOwnsGdiFont))
        DeleteGdiFont(gdiFont);
    flags = newFlags;
    gdiFont = font;
    if (font)
        source = MakeGdiGlyphSource(font);
    lineHeight = source ? source->LineHeight() : 0;
    // Cached masks came from the previous source, so all of them are discarded.
    ClearGlyphs();
}

void CachedFont::SetGlyphSource(std::unique_ptr<GlyphSource> newSource, int newFlags)
{
    ReleaseFont();
    flags = newFlags;
    source = std::move(newSource);
    lineHeight = source ? source->LineHeight() : 0;
    ClearGlyphs();
}

PackedPixel CachedFont::SetTextColour(PackedPixel colour)
{
    // The previous colour is returned, so a caller can restore it afterwards.
    return std::exchange(textColour, colour);
}

PackedPixel CachedFont::SetBackgroundColour(PackedPixel colour)
{
    return std::exchange(backgroundColour, colour);
}

PackedPixel CachedFont::SetEffectColour(PackedPixel colour)
{
    return std::exchange(effectColour, colour);
}

int CachedFont::SetBackgroundMode(int mode)
{
    return std::exchange(backgroundMode, mode);
}

void CachedFont::SetCombineMode(int mode, float weight)
{
    combineMode = mode;
    combineWeight = weight;
}

const GlyphRecord* CachedFont::FindGlyph(std::uint16_t code) const
{
    // Every code below 128 has a record, and an offset of 0 there means it has not been rendered
    // yet.
    if (code < 128)
        return &lowGlyphs[code];
    const GlyphRecord* first = highGlyphs.Get();
    const GlyphRecord* last = first + highGlyphs.Count();
    const GlyphRecord* at =
        std::lower_bound(first, last, code, [](const GlyphRecord& g, std::uint16_t c) { return g.code < c; });
    // The binary search relies on highGlyphs being sorted by code, which RecordFor keeps by
    // inserting in place.
    return at != last && at->code == code ? at : nullptr;
}

GlyphRecord* CachedFont::RecordFor(std::uint16_t code)
{
    if (code < 128)
    {
        lowGlyphs[code].code = code;
        return &lowGlyphs[code];
    }
    if (GlyphRecord* found = const_cast<GlyphRecord*>(FindGlyph(code)))
        return found;
    // Sources that render only ASCII get no records above 127, so those codes draw and measure as
    // nothing.
    if (!source || !source->RendersAboveAscii())
        return nullptr;
    // A new record goes in at its sorted place (the same order as appending and sorting).
    const int count = highGlyphs.Count();
    GlyphRecord* first = highGlyphs.Get();
    const int at =
        static_cast<int>(std::lower_bound(first, first + count, code,
                                          [](const GlyphRecord& g, std::uint16_t c) { return g.code < c; }) -
                         first);
    // Resize may move the buffer, so first is read again before the shift.
    if (!highGlyphs.Resize(count + 1))
        return nullptr;
    first = highGlyphs.Get();
    // Moves the tail up one slot to open the gap at the sorted position.
    std::memmove(first + at + 1, first + at, static_cast<std::size_t>(count - at) * sizeof(GlyphRecord));
    first[at] = GlyphRecord{0, 0, 0, 0, code};
    return first + at;
}

bool CachedFont::RenderInto(GlyphRecord& record)
{
    if (!source || lineHeight > kMaxFontLineHeight)
        return false;
    // Caps the glyph size at twice the line height plus 8. For example, a line height of 16 allows
    // 40 x 40 pixels.
    const int maxExtent = std::max(lineHeight, 1) * 2 + 8;
    GlyphImage image;
    if (!source->RenderGlyph(record.code, maxExtent, image))
        return false;
    const int width = std::min(image.width, maxExtent);
    const int height = std::min(image.height, maxExtent);
    if (width < 1 || height < 1 || !image.pixels)
    {
        // The -1 marks a glyph with no pixels. It is not 0, so the glyph is not rendered again,
        // and it is not above 0, so GlyphFor answers null for it.
        record = GlyphRecord{-1, 0, 0, 0, record.code};
        return true;
    }
    const int bytes = width * height;
    const int old = coverage.SizeBytes();
    // The bound is written as bytes > limit - old, so that old + bytes is never computed when it
    // could exceed the limit.
    if (bytes > coverageLimit - old || !coverage.Resize(old + bytes))
        return false;
    std::uint8_t* mask = coverage.Get() + old;
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* row = image.pixels + image.rowStep * y;
        for (int x = 0; x < width; ++x)
            mask[y * width + x] = row[static_cast<std::ptrdiff_t>(x) * image.pixelStep];
    }
    // The offset is stored plus one, so 0 can mean not yet rendered; DrawGlyph subtracts the one
    // again.
    record.offset = old + 1;
    record.width = width;
    record.height = height;
    record.advance = std::clamp(image.advance, 0, kMaxGlyphAdvance);
    return true;
}

const GlyphRecord* CachedFont::GlyphFor(std::uint16_t code)
{
    GlyphRecord* record = RecordFor(code);
    if (!record)
        return nullptr;
    // A failed render leaves the offset at 0, so the glyph is tried again on the next request.
    if (record->offset == 0 && !RenderInto(*record))
        return nullptr;
    return record->offset > 0 ? record : nullptr;
}

namespace
{
std::atomic<bool> nativeUnderWine{false};
} // namespace

void AllowNativeTextUnderWine(bool allow)
{
    nativeUnderWine.store(allow, std::memory_order_relaxed);
}

int CachedFont::DrawTextUtf8(RasterBitmap* bitmap, const char* text, int length, PixelRect& bounds,
                             int callFlags)
{
    // A null bitmap is accepted only for measuring.
    if (!bitmap && !(callFlags & kTextMeasure))
        return 0;
    const bool internal = (callFlags & kTextInternal) != 0;
    // The internal flag only blocks the native path and is not passed on.
    callFlags &= ~kTextInternal;
    // The native path needs a GDI font, permission on the font, a call that is neither internal
    // nor alpha-weighted, and either no Wine or permission to run natively under Wine.
    if ((flags & kFontNativeAllowed) && gdiFont && !internal && !(callFlags & kTextAlphaWeight) &&
        (!RunningUnderWine() || nativeUnderWine.load(std::memory_order_relaxed)))
        return DrawTextNative(*this, bitmap, text, length, bounds, callFlags);
    if (callFlags & kTextMeasure)
        return MeasureCached(text, length, bounds);
    return DrawCached(bitmap, text, length, bounds, callFlags);
}

int CachedFont::MeasureCached(const char* text, int length, PixelRect& bounds)
{
    std::int64_t x = 0, y = 0, width = 0, height = 0;
    if (lineHeight <= kMaxFontLineHeight)
        WalkUtf8(text, length,
                 [&](std::uint16_t code)
                 {
                     if (code == '\r')
                         return;
                     if (code == '\n')
                     {
                         x = 0;
                         y += lineHeight;
                         return;
                     }
                     if (const GlyphRecord* g = GlyphFor(code))
                     {
                         x += g->advance;
                         width = std::max(width, x);
                         // Width is the longest line's advance, and height is the lowest glyph
                         // bottom measured from the first line's top.
                         height = std::max(height, y + g->height);
                     }
                 });
    bounds.right = ClampToInt(std::int64_t{bounds.left} + width);
    bounds.bottom = ClampToInt(std::int64_t{bounds.top} + height);
    return ClampToInt(height);
}

int CachedFont::DrawCached(RasterBitmap* bitmap, const char* text, int length, PixelRect& bounds,
                           int callFlags)
{
    if (lineHeight > kMaxFontLineHeight || !bitmap->PixelData())
        return 0;
    float weight = combineWeight;
    // Scales the weight by the text colour's alpha. For example, a weight of 1.0 with alpha 128
    // gives about 0.502.
    if (callFlags & kTextAlphaWeight)
        weight = combineWeight * (static_cast<float>(PixelA(textColour)) / 255.0f);
    if (weight == 0.0f)
        return 0;

    std::int64_t startX = bounds.left;
    const std::int64_t startY = bounds.top;
    // Centring places the measured width midway. For example, bounds 10..110 and a width of 40
    // give startX = 10 + (110 - 40 - 10)/2 = 40.
    if (callFlags & (kTextCentre | kTextRight))
    {
        PixelRect measured = bounds;
        MeasureCached(text, length, measured);
        const std::int64_t width = std::int64_t{measured.right} - measured.left;
        if (callFlags & kTextCentre)
            startX = bounds.left + (std::int64_t{bounds.right} - width - bounds.left) / 2;
        else
            startX = bounds.right - width;
    }

    // With kTextNoClip, glyphs are clipped only to the bitmap, not to bounds.
    PixelRect clip{0, 0, bitmap->Width(), bitmap->Height()};
    if (!(callFlags & kTextNoClip))
    {
        clip.left = std::max(bounds.left, 0);
        clip.top = std::max(bounds.top, 0);
        clip.right = std::min(bounds.right, bitmap->Width());
        clip.bottom = std::min(bounds.bottom, bitmap->Height());
    }
    if (clip.left >= clip.right || clip.top >= clip.bottom)
        return 0;

    // A small weight can round to w = 0. The opaque background is still filled in that case, but
    // no glyph pixels are drawn.
    const int w = BlendWeightToInt(weight);
    std::int64_t x = startX, y = startY, bottom = startY;
    WalkUtf8(text, length,
             [&](std::uint16_t code)
             {
                 if (code == '\r')
                     return;
                 if (code == '\n')
                 {
                     x = startX;
                     y += lineHeight;
                     return;
                 }
                 const GlyphRecord* g = GlyphFor(code);
                 if (!g)
                     return;
                 DrawGlyph(*bitmap, *g, x, y, clip, weight, w);
                 bottom = std::max(bottom, y + g->height);
                 x += g->advance;
             });
    // Answers the height drawn, from the starting top to the lowest glyph bottom.
    return ClampToInt(bottom - startY);
}

void CachedFont::DrawGlyph(RasterBitmap& bitmap, const GlyphRecord& glyph, std::int64_t x, std::int64_t y,
                           const PixelRect& clip, float weight, int w)
{
    // The 64-bit positions let text run far off the bitmap without wrapping before clipping.
    const std::int64_t left = std::max<std::int64_t>(x, clip.left);
    const std::int64_t top = std::max<std::int64_t>(y, clip.top);
    const std::int64_t right = std::min<std::int64_t>(x + glyph.width, clip.right);
    const std::int64_t bottom = std::min<std::int64_t>(y + glyph.height, clip.bottom);
    if (left >= right || top >= bottom)
        return;
    const int cellX = static_cast<int>(left), cellY = static_cast<int>(top);
    const int cellW = static_cast<int>(right - left), cellH = static_cast<int>(bottom - top);
    // The background covers only the glyph's visible cell and ignores source alpha.
    if (backgroundMode == kTextBackgroundOpaque)
        FillBitmapRect(&bitmap, cellX, cellY, cellW, cellH, backgroundColour, weight,
                       combineMode & ~BlendUseSourceAlpha);
    if (w == 0)
        return;
    const int rule = combineMode & BlendRuleMask;
    const int r = PixelR(textColour), g = PixelG(textColour), b = PixelB(textColour);
    // Points at the first visible mask byte: the glyph's start, plus the rows clipped above and
    // the columns clipped on the left.
    const std::uint8_t* mask =
        coverage.Get() + (glyph.offset - 1) + static_cast<std::ptrdiff_t>(top - y) * glyph.width + (left - x);
    const BitmapRows rows = RowsAt(bitmap, cellX, cellY);
    for (int row = 0; row < cellH; ++row)
    {
        PackedPixel* d = rows.Row(row);
        const std::uint8_t* m = mask + static_cast<std::ptrdiff_t>(row) * glyph.width;
        for (int i = 0; i < cellW; ++i)
        {
            const int v = m[i];
            if (v == 0)
                continue;
            // Coverage v sets the per-pixel weight. At w = 256, full coverage 255 gives 256. At w
            // = 128, it gives 128*255/256 = 127.
            const int pw = w == 256 ? v + 1 : std::min(w * v / 256, 256);
            CombinePixel(rule, d[i], r, g, b, 255, pw);
        }
    }
}

int FontQualityToWindows(int quality)
{
    // DEFAULT_QUALITY, NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY, CLEARTYPE_QUALITY.
    static constexpr int kWindowsQuality[] = {0, 3, 4, 5};
    // A quality outside 0..3 maps to 0.
    return quality >= 0 && quality <= 3 ? kWindowsQuality[quality] : 0;
}
