// The platform-neutral text engine with the synthetic glyph source: decoding, the text
// walk, measuring, alignment, clipping and exact glyph blending.
#include "raster/CachedFont.h"
#include "raster/BlendMode.h"
#include "raster/MemBitmap.h"
#include "raster/SystemFont.h"
#include "raster/tests/TestBitmaps.h"
#include "raster/tests/TestGlyphSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr PackedPixel kWhite = 0xFFFFFFFF;
constexpr PackedPixel kBlack = 0xFF000000;
constexpr int kLine = 10; // line height of the test fonts

// Pairs a CachedFont with the synthetic glyph source it owns; `source` keeps a raw pointer after
// ownership moves into the font, so a test can read `renderCalls` and set the failure flags while
// the font lives.
struct Font
{
    CachedFont font;
    TestGlyphSource* source = nullptr;

    explicit Font(int lineHeight = kLine)
    {
        // The pointer is taken before the move, because afterwards `s` no longer holds the source.
        auto s = std::make_unique<TestGlyphSource>(lineHeight);
        source = s.get();
        font.SetGlyphSource(std::move(s), 0);
        // Black text, so the reference images from Expected can use kBlack at full weight.
        font.SetTextColour(kBlack);
    }
};

// Sums cell widths byte by byte, so it holds only for single-byte text; for example, Width("AB")
// is CellWidth('A') + CellWidth('B').
int Width(const std::string& text)
{
    int w = 0;
    for (unsigned char c : text)
        w += TestGlyphSource::CellWidth(c);
    return w;
}

// `result` is DrawTextUtf8's return value, which the measuring cases compare with the height.
struct Measured
{
    int width, height, result;
};

Measured Measure(CachedFont& font, const char* text, int length = -1)
{
    // Starting at (7, 9) rather than at the origin checks that measuring sets right and bottom as
    // left plus width and top plus height; the 7 and 9 are subtracted again below.
    PixelRect r{7, 9, 0, 0};
    const int result = font.DrawTextUtf8(nullptr, text, length, r, kTextMeasure);
    return {r.right - 7, r.bottom - 9, result};
}

void Fill(RasterBitmap& bitmap, PackedPixel colour)
{
    // Writes through RowStride, so any padding past Width is left alone.
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.PixelData()[y * bitmap.RowStride() + x] = colour;
}

PackedPixel At(RasterBitmap& bitmap, int x, int y)
{
    return bitmap.PixelData()[y * bitmap.RowStride() + x];
}

// Expected image: white, with each placed glyph blended channel by channel as
// D = S + (D - S) * (256 - pw) / 256, pw = v + 1 at w = 256, else min(w * v / 256, 256).
struct Placement
{
    // `code` is the glyph code, and `x`, `y` are the top-left of its cell in bitmap coordinates,
    // which may be negative.
    std::uint16_t code;
    int x, y;
};

// Builds the reference image without CachedFont, row after row with a stride of `width`; `w` is
// the weight in 256ths, and 256 is full weight.
std::vector<PackedPixel> Expected(int width, int height, const std::vector<Placement>& glyphs, PixelRect clip,
                                  PackedPixel colour, int w)
{
    std::vector<PackedPixel> image(static_cast<std::size_t>(width * height), kWhite);
    for (const Placement& p : glyphs)
        for (int gy = 0; gy < kLine; ++gy)
            for (int gx = 0; gx < TestGlyphSource::CellWidth(p.code); ++gx)
            {
                const int x = p.x + gx, y = p.y + gy;
                const int v = TestGlyphSource::Coverage(p.code, gx, gy);
                // Pixels of zero coverage are skipped, and so are pixels outside the clip; this
                // also drops cells that start at negative positions or run past the bitmap.
                if (v == 0 || x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
                    continue;
                // At full weight, v = 100 gives pw = 101, so white becomes 255 * 155 / 256 = 154
                // (0x9A); v = 255 gives pw = 256, the colour itself. At w = 128, v = 255 gives 128
                // * 255 / 256 = 127.
                const int pw = w == 256 ? v + 1 : std::min(w * v / 256, 256);
                PackedPixel& d = image[static_cast<std::size_t>(y * width + x)];
                PackedPixel out = 0;
                for (int shift = 0; shift < 32; shift += 8)
                {
                    const int dc = int((d >> shift) & 0xFF);
                    // The alpha channel always blends toward 255, so the result stays opaque
                    // whatever alpha the text colour has.
                    const int sc = shift == 24 ? 255 : int((colour >> shift) & 0xFF);
                    // dc - sc can be negative, and the division then truncates toward zero; the
                    // mask keeps the result to one byte.
                    out |= PackedPixel((sc + (dc - sc) * (256 - pw) / 256) & 0xFF) << shift;
                }
                d = out;
            }
    return image;
}

void ExpectImage(RasterBitmap& bitmap, const std::vector<PackedPixel>& expected)
{
    // Reports at most the first five wrong pixels in detail, and the count decides the test.
    // `expected` is indexed with Width as its stride.
    int wrong = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (At(bitmap, x, y) != expected[static_cast<std::size_t>(y * bitmap.Width() + x)] &&
                ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << At(bitmap, x, y)
                              << ", expected " << expected[static_cast<std::size_t>(y * bitmap.Width() + x)];
    EXPECT_EQ(wrong, 0);
}
} // namespace

TEST(DecodeUtf8, Table)
{
    // `available` is the count passed in, `used` is how many bytes the decoder consumes, and
    // `code` is the 16-bit result. A sequence that fails consumes one byte and yields that byte's
    // value as the code.
    struct Case
    {
        const char* bytes;
        int available;
        int used;
        int code;
    } cases[] = {
        {"A", 1, 1, 'A'},
        {"\xC3\xA9", 2, 2, 0xE9},
        {"\xDF\xBF", 2, 2, 0x7FF},
        {"\xE2\x82\xAC", 3, 3, 0x20AC},
        {"\xEF\xBF\xBD", 3, 3, 0xFFFD},
        {"\xF0\x9F\x98\x80", 4, 4, 32}, // beyond 16 bits: a space
        {"\xF4\x8F\xBF\xBF", 4, 4, 32},
        {"\xC3\xC0", 2, 2, 0xC0},         // 0xC0 counts as a following byte
        {"\xC1\xA9", 2, 1, 0xC1},         // overlong leads are single bytes
        {"\xF5\x80\x80\x80", 4, 1, 0xF5}, // beyond the lead range
        {"\x80", 1, 1, 0x80},             // lone continuation byte
        {"\xBF\xBF", 2, 1, 0xBF},
        {"\xC3\xA9", 1, 1, 0xC3}, // cut short by the count
        {"\xE2\x82\xAC", 2, 1, 0xE2},
        {"\xF0\x9F\x98\x80", 3, 1, 0xF0},
        {"\xE2\x00\xAC", 3, 1, 0xE2}, // cut short by a zero byte
        {"\xC3\x41", 2, 1, 0xC3},     // following byte without the high bit
        {"\xFF", 1, 1, 0xFF},
    };
    for (const Case& c : cases)
    {
        std::uint16_t code = 0;
        EXPECT_EQ(DecodeUtf8(c.bytes, c.available, code), c.used) << c.bytes;
        EXPECT_EQ(code, c.code) << c.bytes;
    }
    // With zero bytes available nothing is consumed.
    std::uint16_t code = 1;
    EXPECT_EQ(DecodeUtf8("A", 0, code), 0);
}

// Every truncation of every sequence, from a heap block of exactly that many bytes (no
// terminator): the sanitizer presets catch any read past the count.
TEST(DecodeUtf8, NeverReadsPastTheCount)
{
    const std::string sequences[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3\xC0\xC0\xC0"};
    Font f;
    for (const std::string& s : sequences)
        for (std::size_t n = 1; n <= s.size(); ++n)
        {
            // The heap block is exactly `n` bytes and has no terminator, so any read at index `n`
            // or beyond leaves the allocation.
            std::unique_ptr<char[]> block(new char[n]);
            std::memcpy(block.get(), s.data(), n);
            std::uint16_t code = 0;
            const int used = DecodeUtf8(block.get(), static_cast<int>(n), code);
            EXPECT_GE(used, 1);
            EXPECT_LE(used, static_cast<int>(n));
            // The same cut-short blocks also go through measuring and drawing with an explicit
            // count, so the text walk is held to the count as well as the decoder.
            Measure(f.font, block.get(), static_cast<int>(n));
            MemBitmap bitmap(20, 20);
            PixelRect r{0, 0, 20, 20};
            f.font.DrawTextUtf8(&bitmap, block.get(), static_cast<int>(n), r, kTextCentre);
        }
}

TEST(CachedFontMeasure, LinesAndSkippedCharacters)
{
    Font f;
    struct Case
    {
        const char* text;
        int width, height;
    } cases[] = {
        {"", 0, 0},
        {"A", Width("A"), kLine},
        {"AB", Width("AB"), kLine},
        {"AB\r\nCDE", Width("CDE"), 2 * kLine},
        {"ABCD\nE", Width("ABCD"), 2 * kLine},
        {"A\n\n", Width("A"), kLine},   // empty lines add no height by themselves
        {"\nA", Width("A"), 2 * kLine}, // but a glyph below them does
        {"A\tB", Width("AB"), kLine},   // a glyph that renders to nothing is skipped
        {"\xF0\x9F\x98\x80", 3, kLine}, // a 4-byte sequence measures as a space
        {"a \xC3", Width("a ") + TestGlyphSource::CellWidth(0xC3), kLine}, // undecodable: byte codes
    };
    // For measuring, the return value equals the measured height in every case.
    for (const Case& c : cases)
    {
        const Measured m = Measure(f.font, c.text);
        EXPECT_EQ(m.width, c.width) << c.text;
        EXPECT_EQ(m.height, c.height) << c.text;
        EXPECT_EQ(m.result, c.height) << c.text;
    }
}

TEST(CachedFontMeasure, StopsAtTheCountOrTheTerminator)
{
    Font f;
    // The embedded zero ends the text, so no count can reach "DEF".
    const char text[] = "ABC\0DEF";
    EXPECT_EQ(Measure(f.font, text, 2).width, Width("AB"));
    EXPECT_EQ(Measure(f.font, text, 1000).width, Width("ABC")); // count longer than the text
    EXPECT_EQ(Measure(f.font, text, 0).width, 0);
    // A negative count, like -1, reads up to the terminator; a null text measures zero whatever
    // the count.
    EXPECT_EQ(Measure(f.font, text, -5).width, Width("ABC"));
    EXPECT_EQ(Measure(f.font, nullptr, 3).width, 0);
}

TEST(CachedFontMeasure, EachCharacterRenderedOnce)
{
    Font f;
    Measure(f.font, "ABAB\xC3\xA9\xC3\xA9");
    Measure(f.font, "BA\xC3\xA9");
    // Three distinct characters across both calls ('A', 'B' and 0xE9), each rendered only on its
    // first use.
    EXPECT_EQ(f.source->renderCalls, 3);
    const GlyphRecord* e = f.font.FindGlyph(0xE9);
    ASSERT_NE(e, nullptr);
    // Masks are packed in the order of first use: A's mask starts at offset 1, B's follows, then
    // é's. Offsets are 1-based, so 0 can mean "not rendered".
    EXPECT_EQ(e->offset, 1 + Width("AB") * kLine); // masks one after another, 1-based
    EXPECT_EQ(f.font.CoverageBytes(), Width("AB") * kLine + TestGlyphSource::CellWidth(0xE9) * kLine);
    // A record for the tab exists with offset 0 before it is ever used; once rendered to nothing
    // it holds -1, unlike the retry cases in CachedFontLimits, which stay at 0.
    EXPECT_EQ(f.font.FindGlyph('\t')->offset, 0);
    Measure(f.font, "\t");
    EXPECT_EQ(f.font.FindGlyph('\t')->offset, -1);
}

// Black on white at full weight: coverage 255, 100 and 200 give these exact pixels.
TEST(CachedFontDraw, ExactPixelsAtFullWeight)
{
    Font f;
    MemBitmap bitmap(8, kLine);
    Fill(bitmap, kWhite);
    PixelRect r{0, 0, 8, kLine};
    // Drawing returns the height it covered: one line.
    EXPECT_EQ(f.font.DrawTextUtf8(&bitmap, "A", -1, r, 0), kLine);
    for (int y = 0; y < kLine; ++y)
        for (int x = 0; x < TestGlyphSource::CellWidth('A'); ++x)
        {
            const int v = TestGlyphSource::Coverage('A', x, y);
            const PackedPixel expected = v == 255   ? 0xFF000000
                                         : v == 200 ? 0xFF363636
                                         : v == 100 ? 0xFF9A9A9A
                                                    : kWhite;
            EXPECT_EQ(At(bitmap, x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(At(bitmap, 7, 0), kWhite);
}

// A text colour of alpha 128 with kTextAlphaWeight blends at w = trunc(256 * 128/255) = 128.
TEST(CachedFontDraw, TranslucentColourBlendsAtHalfWeight)
{
    Font f;
    // Alpha 0x80 gives w = 256 * 128 / 255 = 128. For v = 255, pw = 127 and white becomes 255 *
    // 129 / 256 = 128 (0x80); v = 200 gives pw = 100 and 0x9B; v = 100 gives pw = 50 and 0xCD.
    f.font.SetTextColour(0x80000000);
    MemBitmap bitmap(8, kLine);
    Fill(bitmap, kWhite);
    PixelRect r{0, 0, 8, kLine};
    f.font.DrawTextUtf8(&bitmap, "A", -1, r, kTextAlphaWeight | kTextNoClip);
    for (int y = 0; y < kLine; ++y)
        for (int x = 0; x < TestGlyphSource::CellWidth('A'); ++x)
        {
            const int v = TestGlyphSource::Coverage('A', x, y);
            const PackedPixel expected = v == 255   ? 0xFF808080
                                         : v == 200 ? 0xFF9B9B9B
                                         : v == 100 ? 0xFFCDCDCD
                                                    : kWhite;
            EXPECT_EQ(At(bitmap, x, y), expected) << x << "," << y;
        }
    // Without the flag the alpha is not applied.
    Fill(bitmap, kWhite);
    f.font.DrawTextUtf8(&bitmap, "A", -1, r, 0);
    EXPECT_EQ(At(bitmap, 1, 2), 0xFF000000u); // coverage 255 at (1, 2) of 'A': (1 + 2 + 65) % 4 == 0
}

TEST(CachedFontDraw, WholeImagesForAlignmentAndClipping)
{
    constexpr int W = 40, H = 30;
    const int wA = TestGlyphSource::CellWidth('A'), wB = TestGlyphSource::CellWidth('B');
    // Alignment uses the widest line for every line, so "B" shares its x with "AAA".
    const int wide = 3 * wA; // "AAA" is the widest line
    struct Case
    {
        const char* name;
        const char* text;
        PixelRect bounds;
        int flags;
        PixelRect clip;
        std::vector<Placement> glyphs;
    } cases[] = {
        {"left",
         "AAA\nB",
         {2, 3, 30, 25},
         0,
         {2, 3, 30, 25},
         {{'A', 2, 3}, {'A', 2 + wA, 3}, {'A', 2 + 2 * wA, 3}, {'B', 2, 13}}},
        // Centre: both lines start at left + (right - widest - left) / 2.
        {"centre",
         "AAA\nB",
         {0, 0, 40, 30},
         kTextCentre,
         {0, 0, 40, 30},
         {{'A', (40 - wide) / 2, 0},
          {'A', (40 - wide) / 2 + wA, 0},
          {'A', (40 - wide) / 2 + 2 * wA, 0},
          {'B', (40 - wide) / 2, 10}}},
        {"right",
         "B\nAAA",
         {0, 5, 37, 30},
         kTextRight,
         {0, 5, 37, 30},
         {{'B', 37 - wide, 5},
          {'A', 37 - wide, 15},
          {'A', 37 - wide + wA, 15},
          {'A', 37 - wide + 2 * wA, 15}}},
        // Clipped to bounds, which are cut to the bitmap; negative starts.
        {"clipped",
         "AB\nAB",
         {-3, -4, 6, 12},
         0,
         {0, 0, 6, 12},
         {{'A', -3, -4}, {'B', -3 + wA, -4}, {'A', -3, 6}, {'B', -3 + wA, 6}}},
        // No clipping: the whole bitmap.
        {"unclipped",
         "AB\nAB",
         {30, 25, 31, 26},
         kTextNoClip,
         {0, 0, W, H},
         {{'A', 30, 25}, {'B', 30 + wA, 25}, {'A', 30, 35}, {'B', 30 + wA, 35}}},
        // Centre alignment wider than the bounds starts left of them.
        {"centre overflow",
         "AAA",
         {10, 0, 12, 10},
         kTextCentre | kTextNoClip,
         {0, 0, W, H},
         {{'A', 10 + (2 - wide) / 2, 0},
          {'A', 10 + (2 - wide) / 2 + wA, 0},
          {'A', 10 + (2 - wide) / 2 + 2 * wA, 0}}},
    };
    (void)wB;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own font and bitmap, so nothing carries over from one case to the
        // next.
        Font f;
        MemBitmap bitmap(W, H);
        Fill(bitmap, kWhite);
        PixelRect r = c.bounds;
        f.font.DrawTextUtf8(&bitmap, c.text, -1, r, c.flags);
        ExpectImage(bitmap, Expected(W, H, c.glyphs, c.clip, kBlack, 256));
    }
}

TEST(CachedFontDraw, ReturnsTheHeightCovered)
{
    Font f;
    MemBitmap bitmap(30, 30);
    PixelRect r{0, 0, 30, 30};
    EXPECT_EQ(f.font.DrawTextUtf8(&bitmap, "AB\nC", -1, r, 0), 2 * kLine);
    // Empty lines alone cover no height.
    EXPECT_EQ(f.font.DrawTextUtf8(&bitmap, "\n\n", -1, r, 0), 0);
    PixelRect empty{5, 5, 5, 20};
    // Zero-width bounds leave an empty clip, so nothing is drawn and 0 comes back.
    EXPECT_EQ(f.font.DrawTextUtf8(&bitmap, "AB", -1, empty, 0), 0); // empty clip
    PixelRect outside{40, 0, 50, 10};
    // Bounds wholly right of the 30-pixel bitmap clip to nothing.
    EXPECT_EQ(f.font.DrawTextUtf8(&bitmap, "AB", -1, outside, 0), 0);
    // Without a bitmap and without kTextMeasure there is nothing to do, and the height is 0.
    EXPECT_EQ(f.font.DrawTextUtf8(nullptr, "AB", -1, r, 0), 0); // no bitmap, not measuring
}

TEST(CachedFontDraw, FourByteSequenceDrawsASpace)
{
    Font f;
    MemBitmap a(32, kLine), b(32, kLine); // width = stride, so b's pixels are its image
    Fill(a, kWhite);
    Fill(b, kWhite);
    f.font.SetBackgroundMode(kTextBackgroundOpaque); // a space's cell is then visible
    f.font.SetBackgroundColour(0xFF00FF00);
    PixelRect r{0, 0, 32, kLine};
    // The 4-byte sequence decodes to a space, so the two texts must give identical images,
    // background cells included.
    f.font.DrawTextUtf8(&a, "x\xF0\x9F\x98\x80y", -1, r, 0);
    f.font.DrawTextUtf8(&b, "x y", -1, r, 0);
    ExpectImage(a, std::vector<PackedPixel>(b.PixelData(), b.PixelData() + 32 * kLine));
    // One pixel into the space's cell, where only the opaque green background lands.
    EXPECT_EQ(At(a, TestGlyphSource::CellWidth('x') + 1, 0), 0xFF00FF00u);
    EXPECT_EQ(f.font.FindGlyph(32)->width, 3);
}

TEST(CachedFontDraw, OpaqueBackgroundFillsTheCellFirst)
{
    Font f;
    f.font.SetBackgroundMode(kTextBackgroundOpaque);
    f.font.SetBackgroundColour(0xFF0000FF);
    MemBitmap bitmap(10, 12);
    Fill(bitmap, kWhite);
    PixelRect r{1, 1, 10, 12};
    f.font.DrawTextUtf8(&bitmap, "A", -1, r, 0);
    const int wA = TestGlyphSource::CellWidth('A');
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 10; ++x)
        {
            const bool inCell = x >= 1 && x < 1 + wA && y >= 1 && y < 1 + kLine;
            const int v = inCell ? TestGlyphSource::Coverage('A', x - 1, y - 1) : 0;
            // Inside the cell the background comes first, then the glyph blends over it at the
            // usual pixel weight.
            PackedPixel expected = inCell ? 0xFF0000FF : kWhite;
            if (v == 255)
                expected = kBlack;
            else if (v == 200)
                expected = 0xFF000036; // blue 255 * 55 / 256 = 54
            else if (v == 100)
                expected = 0xFF00009A;
            EXPECT_EQ(At(bitmap, x, y), expected) << x << "," << y;
        }
}

TEST(CachedFontDraw, BottomUpBitmapGetsTheSameImage)
{
    Font f;
    MemBitmap top(20, 15);
    BottomUpBitmap bottom(20, 15, 23);
    Fill(top, kWhite);
    for (int row = 0; row < 15; ++row)
        for (int x = 0; x < 20; ++x)
            bottom.MemoryRow(row)[x] = kWhite;
    PixelRect r1{1, 2, 20, 15}, r2 = r1;
    f.font.DrawTextUtf8(&top, "AB\nC", -1, r1, 0);
    f.font.DrawTextUtf8(&bottom, "AB\nC", -1, r2, 0);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(bottom.MemoryRow(14 - y)[x], At(top, x, y)) << x << "," << y;
}

TEST(CachedFontDraw, ZeroWeightDrawsNothing)
{
    Font f;
    MemBitmap bitmap(10, 10);
    Fill(bitmap, kWhite);
    PixelRect r{0, 0, 10, 10};
    // A weight of 0.0 leaves nothing to draw, and 0 comes back.
    f.font.SetCombineMode(BlendCopy, 0.0f);
    EXPECT_EQ(f.font.DrawTextUtf8(&bitmap, "A", -1, r, 0), 0);
    f.font.SetCombineMode(BlendCopy, 1.0f);
    f.font.SetTextColour(0x00000000); // alpha 0 with the alpha weight
    EXPECT_EQ(f.font.DrawTextUtf8(&bitmap, "A", -1, r, kTextAlphaWeight), 0);
    // Neither call may touch a single pixel.
    ExpectImage(bitmap, std::vector<PackedPixel>(100, kWhite));
}

TEST(CachedFontGlyphs, HighCodesSortedAndRefusedWithoutUnicode)
{
    Font f;
    // Three distinct codes, one of them repeated; each gets a sorted record and a single render.
    Measure(f.font, "\xE2\x82\xAC\xC3\xBC\xC3\xA9\xC3\xBC"); // 0x20AC, 0xFC, 0xE9
    const std::uint16_t codes[] = {0xE9, 0xFC, 0x20AC};
    for (std::uint16_t code : codes)
    {
        const GlyphRecord* g = f.font.FindGlyph(code);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->code, code);
        EXPECT_GT(g->offset, 0);
    }
    EXPECT_EQ(f.source->renderCalls, 3);
    // A code that was never requested has no record.
    EXPECT_EQ(f.font.FindGlyph(0xE8), nullptr);

    Font ascii;
    // When the source refuses codes above ASCII, é adds no width and leaves no record behind.
    ascii.source->rendersAboveAscii = false;
    EXPECT_EQ(Measure(ascii.font, "A\xC3\xA9").width, Width("A"));
    EXPECT_EQ(ascii.font.FindGlyph(0xE9), nullptr);
}

// A line height of more than 1024 pixels would need a glyph scratch of over 2056 x 2056:
// such a font measures and draws nothing and allocates no masks.
TEST(CachedFontLimits, AbsurdLineHeightIsRefused)
{
    // 1 << 30 also guards the scratch size arithmetic against overflow.
    for (int lineHeight : {1025, 100000, 1 << 30})
    {
        Font f(lineHeight);
        MemBitmap bitmap(10, 10);
        Fill(bitmap, kWhite);
        PixelRect r{0, 0, 10, 10};
        EXPECT_EQ(f.font.DrawTextUtf8(&bitmap, "AB", -1, r, kTextCentre), 0);
        EXPECT_EQ(Measure(f.font, "AB").width, 0);
        EXPECT_EQ(f.source->renderCalls, 0);
        EXPECT_EQ(f.font.CoverageBytes(), 0);
        ExpectImage(bitmap, std::vector<PackedPixel>(100, kWhite));
    }
    // 1024 is the largest accepted line height.
    Font largest(1024);
    EXPECT_EQ(Measure(largest.font, "A").height, 1024);
}

// When the masks cannot grow, the characters that do not fit are not drawn; the font keeps
// drawing what it has, and renders the rest once there is room.
TEST(CachedFontLimits, FailedGrowthLeavesTheFontUsable)
{
    Font f;
    const int maskA = TestGlyphSource::CellWidth('A') * kLine;
    // The limit holds exactly A's mask, so B's cannot be added.
    f.font.SetCoverageLimit(maskA);
    EXPECT_EQ(Measure(f.font, "AB").width, Width("A"));
    // The failed growth leaves B at offset 0, so it is tried again later.
    EXPECT_EQ(f.font.FindGlyph('B')->offset, 0);

    MemBitmap bitmap(20, kLine);
    Fill(bitmap, kWhite);
    PixelRect r{0, 0, 20, kLine};
    f.font.DrawTextUtf8(&bitmap, "AB", -1, r, 0);
    ExpectImage(bitmap, Expected(20, kLine, {{'A', 0, 0}}, {0, 0, 20, kLine}, kBlack, 256));

    // Raising the limit again lets B render on the next draw, placed right after A.
    f.font.SetCoverageLimit(kDefaultCoverageLimit);
    Fill(bitmap, kWhite);
    f.font.DrawTextUtf8(&bitmap, "AB", -1, r, 0);
    ExpectImage(bitmap, Expected(20, kLine, {{'A', 0, 0}, {'B', TestGlyphSource::CellWidth('A'), 0}},
                                 {0, 0, 20, kLine}, kBlack, 256));

    // A source that cannot render now: nothing drawn, tried again later.
    Font failing;
    failing.source->failRendering = true;
    EXPECT_EQ(Measure(failing.font, "A").width, 0);
    EXPECT_EQ(failing.font.FindGlyph('A')->offset, 0);
    failing.source->failRendering = false;
    EXPECT_EQ(Measure(failing.font, "A").width, Width("A"));
}

TEST(CachedFont, SettersAnswerThePreviousValue)
{
    CachedFont font;
    // Defaults: text colour 0, background and effect colour 0xFFFFFFFF, transparent background, no
    // line height and no GDI font.
    EXPECT_EQ(font.SetTextColour(0x12345678), 0u);
    EXPECT_EQ(font.SetTextColour(1), 0x12345678u);
    EXPECT_EQ(font.SetBackgroundColour(2), 0xFFFFFFFFu);
    EXPECT_EQ(font.SetEffectColour(3), 0xFFFFFFFFu);
    EXPECT_EQ(font.SetBackgroundMode(kTextBackgroundOpaque), kTextBackgroundTransparent);
    EXPECT_EQ(font.TextColour(), 1u);
    EXPECT_EQ(font.LineHeight(), 0);
    EXPECT_EQ(font.GdiFont(), nullptr);
    // Without a glyph source nothing is measured or drawn.
    EXPECT_EQ(Measure(font, "AB").width, 0);
}

TEST(FontQuality, WindowsValues)
{
    // Qualities 1 to 3 map to 3, 4 and 5; 0 and any out-of-range value, negative included, map to
    // 0.
    EXPECT_EQ(FontQualityToWindows(0), 0);
    EXPECT_EQ(FontQualityToWindows(1), 3);
    EXPECT_EQ(FontQualityToWindows(2), 4);
    EXPECT_EQ(FontQualityToWindows(3), 5);
    EXPECT_EQ(FontQualityToWindows(7), 0);
    EXPECT_EQ(FontQualityToWindows(-1), 0);
}
