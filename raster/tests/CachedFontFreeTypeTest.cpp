// The text engine with real fonts through FreeType and fontconfig.
#include "raster/BlendMode.h"
#include "raster/CachedFont.h"
#include "raster/GlyphSourceFreeType.h"
#include "raster/MemBitmap.h"
#include "raster/SystemFont.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::unique_ptr<CachedFont> Font(const char* face, int size, int style = 0, int quality = 0)
{
    FontRequest request;
    request.face = face;
    request.size = size;
    request.style = style;
    request.quality = quality;
    return CreateSystemFont(request);
}

int MeasureWidth(CachedFont& font, const std::string& text)
{
    PixelRect r{0, 0, 0, 0};
    font.DrawTextUtf8(nullptr, text.c_str(), -1, r, kTextAlphaWeight | kTextMeasure);
    return r.right;
}
} // namespace

TEST(CachedFontFreeType, ArialResolvesToLiberationSans)
{
    EXPECT_EQ(ResolvedFontFamily("Arial", 0), "Liberation Sans");
    EXPECT_EQ(ResolvedFontFamily("Arial", 1), "Liberation Sans");
}

// Liberation Sans is metric-compatible with Arial: at a cell height of 100 pixels the em is
// 100 * 2048 / 2288 = 89.5 pixels; 'm' advances 1706/2048 em (74.6, whole pixels: 75) and
// 'i' 455/2048 em (19.9: 20). A substitute such as DejaVu Sans would give 84 and 24; the
// hinted advance of 'm' (76) would give 760.
TEST(CachedFontFreeType, ArialAdvancesAreLiberationSansAdvances)
{
    auto font = Font("Arial", 100);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->LineHeight(), 100);
    EXPECT_EQ(MeasureWidth(*font, std::string(10, 'm')), 750);
    EXPECT_EQ(MeasureWidth(*font, std::string(10, 'i')), 200);
    // 12-pixel cells (the editor's labels): em 10.74 pixels, 'm' 8.95 -> 9, '0' 1139/2048
    // em = 5.97 -> 6.
    auto small = Font("Arial", 12);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->LineHeight(), 12);
    EXPECT_EQ(MeasureWidth(*small, "m"), 9);
    EXPECT_EQ(MeasureWidth(*small, "0123456789"), 60);
}

TEST(CachedFontFreeType, GlyphMaskHasInkInsideItsCell)
{
    auto font = Font("Arial", 20);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->LineHeight(), 20);
    EXPECT_EQ(MeasureWidth(*font, "H"), MeasureWidth(*font, "H")); // rendered once, kept
    const GlyphRecord* h = font->FindGlyph('H');
    ASSERT_NE(h, nullptr);
    ASSERT_GT(h->offset, 0);
    EXPECT_EQ(h->height, 20);
    EXPECT_GE(h->width, h->advance);
    EXPECT_LE(h->width, h->advance + 2);
    const std::uint8_t* mask = font->MaskOf(*h);
    int full = 0, empty = 0, topInk = 0, bottomInk = 0;
    for (int i = 0; i < h->width * h->height; ++i)
    {
        full += mask[i] >= 250;
        empty += mask[i] == 0;
    }
    for (int x = 0; x < h->width; ++x)
    {
        topInk += mask[x];
        bottomInk += mask[(h->height - 1) * h->width + x];
    }
    EXPECT_GT(full, 20);  // the two stems of an H at 20 pixels
    EXPECT_GT(empty, 50); // and the space around them
    // The baseline sits at row round(1854 * 17.9 / 2048) = 16: the capital stands on it,
    // with the ascent's top row and the descent's bottom row free.
    EXPECT_EQ(topInk, 0);
    EXPECT_EQ(bottomInk, 0);
    int lowestInkRow = -1;
    for (int y = 0; y < h->height; ++y)
        for (int x = 0; x < h->width; ++x)
            if (mask[y * h->width + x] >= 128)
                lowestInkRow = y;
    EXPECT_EQ(lowestInkRow, 15);

    // A descender reaches below the baseline, still inside the cell.
    MeasureWidth(*font, "g");
    const GlyphRecord* g = font->FindGlyph('g');
    ASSERT_NE(g, nullptr);
    ASSERT_GT(g->offset, 0);
    int gLowest = -1;
    for (int y = 0; y < g->height; ++y)
        for (int x = 0; x < g->width; ++x)
            if (font->MaskOf(*g)[y * g->width + x] > 0)
                gLowest = y;
    EXPECT_GT(gLowest, 16);
    EXPECT_LT(gLowest, 20);

    // A space has a cell and an advance but no ink.
    EXPECT_EQ(MeasureWidth(*font, " "), 5); // 569/2048 em of 17.9 pixels = 4.97
}

TEST(CachedFontFreeType, EmptyTextMeasuresZeroByZero)
{
    auto font = Font("Arial", 16);
    ASSERT_TRUE(font);
    PixelRect r{5, 6, 100, 100};
    font->DrawTextUtf8(nullptr, "", -1, r, kTextAlphaWeight | kTextMeasure);
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);
}

TEST(CachedFontFreeType, TextDrawsIntoABitmapWithinItsBounds)
{
    auto font = Font("Arial", 16);
    ASSERT_TRUE(font);
    MemBitmap bitmap;
    ASSERT_TRUE(bitmap.SetSize(80, 40));
    for (int i = 0; i < 80 * 40; ++i)
        bitmap.PixelData()[i] = 0xFFFFFFFF;
    font->SetTextColour(0xFF000000);
    PixelRect r{10, 10, 70, 30};
    font->DrawTextUtf8(&bitmap, "Gain", -1, r, kTextAlphaWeight);
    int ink = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            if (bitmap.PixelData()[y * bitmap.RowStride() + x] != 0xFFFFFFFF)
            {
                ++ink;
                outside += x < 10 || y < 10 || y >= 26;
            }
    EXPECT_GT(ink, 40);
    EXPECT_EQ(outside, 0);
}

TEST(CachedFontFreeType, BoldIsWiderAndUnknownFacesAreSubstituted)
{
    auto regular = Font("Arial", 20);
    auto bold = Font("Arial", 20, 1);
    ASSERT_TRUE(regular && bold);
    // 'r' is 682/2048 em in the regular face and 797/2048 in the bold one: 5.96 and 6.97
    // of a 17.9-pixel em.
    EXPECT_EQ(MeasureWidth(*regular, "rrrr"), 24);
    EXPECT_EQ(MeasureWidth(*bold, "rrrr"), 28);
    // As CreateFontA, a face nobody has still gives a font, of the closest face.
    auto stand = Font("No Such Face At All", 20);
    ASSERT_TRUE(stand);
    EXPECT_GT(MeasureWidth(*stand, "abc"), 0);
    // Sizes a cached font cannot hold are refused.
    EXPECT_FALSE(Font("Arial", 0));
    EXPECT_FALSE(Font("Arial", kMaxFontLineHeight + 1));
}
