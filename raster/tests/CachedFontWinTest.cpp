// The text engine with real GDI fonts (under Wine: Liberation Sans standing in for Arial).
#include "raster/BlendMode.h"
#include "raster/CachedFont.h"
#include "raster/FontPlatform.h"
#include "raster/MemBitmap.h"
#include "raster/SysBitmap.h"
#include "raster/SystemFont.h"
#include "raster/tests/PngFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>

namespace
{
constexpr PackedPixel kWhite = 0xFFFFFFFF;

// Checked here on its own, so that WineAnswer can compare it with RunningUnderWine.
bool WineLoaded()
{
    // Wine's ntdll exports wine_get_version; Windows' does not.
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

std::unique_ptr<CachedFont> Font(const char* face, int size, int style = 0, int quality = 0)
{
    FontRequest request;
    request.face = face;
    request.size = size;
    request.style = style;
    request.quality = quality;
    return CreateSystemFont(request);
}

void Fill(RasterBitmap& bitmap, PackedPixel colour)
{
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.PixelData()[y * bitmap.RowStride() + x] = colour;
}

PackedPixel At(RasterBitmap& bitmap, int x, int y)
{
    return bitmap.PixelData()[y * bitmap.RowStride() + x];
}

// Compares pixel by pixel over a's size, so b must be at least as large as a.
bool SameImage(RasterBitmap& a, RasterBitmap& b)
{
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (At(a, x, y) != At(b, x, y))
                return false;
    return true;
}

// Counts the pixels that differ from the background colour.
int InkPixels(RasterBitmap& bitmap, PackedPixel background)
{
    int n = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            n += At(bitmap, x, y) != background;
    return n;
}

// kTextAlphaWeight is the default, and kTextMeasure is always added; with left at 0, r.right is
// the width.
int MeasureWidth(CachedFont& font, const std::string& text, int flags = kTextAlphaWeight)
{
    PixelRect r{0, 0, 0, 0};
    font.DrawTextUtf8(nullptr, text.c_str(), -1, r, flags | kTextMeasure);
    return r.right;
}

std::string Face(CachedFont& font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // The font is selected into a memory device context to read its face name; the previous object
    // goes back in before the context is deleted.
    HGDIOBJ previous = SelectObject(dc, font.GdiFont());
    // The zeroed buffer keeps the name terminated even if GetTextFaceA writes nothing.
    char face[64] = {};
    GetTextFaceA(dc, sizeof face, face);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return face;
}
} // namespace

TEST(CachedFontWin, WineAnswer)
{
    // The engine's answer must match this independent check, and asking it twice must give the
    // same result.
    EXPECT_EQ(RunningUnderWine(), WineLoaded());
    EXPECT_EQ(RunningUnderWine(), RunningUnderWine()); // asked once, answered alike
    EXPECT_TRUE(WindowsNtFamily());
}

TEST(CachedFontWin, GlyphMasksFromAGdiFont)
{
    auto font = Font("Arial", 20);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->LineHeight(), 20);
    EXPECT_EQ(MeasureWidth(*font, "H"), MeasureWidth(*font, "H")); // rendered once, kept
    const GlyphRecord* h = font->FindGlyph('H');
    ASSERT_NE(h, nullptr);
    ASSERT_GT(h->offset, 0);
    EXPECT_EQ(h->height, 20);
    EXPECT_EQ(h->width, h->advance + 2); // capitals get two more columns
    const std::uint8_t* mask = font->MaskOf(*h);
    int full = 0, empty = 0;
    for (int i = 0; i < h->width * h->height; ++i)
    {
        full += mask[i] >= 250;
        empty += mask[i] == 0;
    }
    EXPECT_GT(full, 20);  // the two stems of an H at 20 pixels
    EXPECT_GT(empty, 50); // and the space around them
    // The cell's left and right borders of H carry no full ink in the middle row... but
    // the stems do: some column of the middle row is fully covered.
    bool stem = false;
    for (int x = 0; x < h->width; ++x)
        stem = stem || mask[(h->height / 2) * h->width + x] >= 250;
    EXPECT_TRUE(stem);

    // A character beyond ASCII through DrawTextW.
    EXPECT_GT(MeasureWidth(*font, "\xC3\xA9"), 0);
    EXPECT_GT(font->FindGlyph(0xE9)->offset, 0);
}

// Liberation Sans is metric-compatible with Arial: at a cell height of 100 pixels the em is
// 100 * 2048 / 2288 = 89.5 pixels, 'm' advances 1706/2048 em (74.6 px) and 'i' 455/2048 em
// (19.9 px). A substitute such as DejaVu Sans would give 83.7 and 23.9.
TEST(CachedFontWin, ArialComesOutWithArialMetrics)
{
    auto font = Font("Arial", 100);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->LineHeight(), 100);
    // Prints the face actually chosen, for the test log.
    std::printf("Arial is drawn with \"%s\"\n", Face(*font).c_str());
    const int m = MeasureWidth(*font, std::string(10, 'm'));
    const int i = MeasureWidth(*font, std::string(10, 'i'));
    // Allows 10 pixels either way around the 746 and 199 that Arial metrics give for ten
    // characters.
    EXPECT_GE(m, 740);
    EXPECT_LE(m, 760);
    EXPECT_GE(i, 190);
    EXPECT_LE(i, 210);
}

TEST(CachedFontWin, EmptyTextMeasuresZero)
{
    auto font = Font("Arial", 16);
    ASSERT_TRUE(font);
    for (int flags : {0, kTextAlphaWeight})
    {
        PixelRect r{5, 6, 100, 100};
        font->DrawTextUtf8(nullptr, "", -1, r, flags | kTextMeasure);
        // Empty text leaves right and bottom at left and top, a zero extent, with or without the
        // alpha weight.
        EXPECT_EQ(r.right, 5);
        EXPECT_EQ(r.bottom, 6);
    }
}

// Colour alpha 128, combine weight 1.0: w = trunc(256 * 128 / 255) = 128, and each mask byte
// v blends at min(128 * v / 256, 256).
TEST(CachedFontWin, TranslucentColourBlendsAtWeight128)
{
    auto font = Font("Arial", 24);
    ASSERT_TRUE(font);
    font->SetTextColour(0x80102030);
    MemBitmap bitmap(40, 30);
    Fill(bitmap, kWhite);
    PixelRect r{0, 0, 40, 30};
    font->DrawTextUtf8(&bitmap, "W", -1, r, kTextAlphaWeight | kTextNoClip);
    const GlyphRecord* g = font->FindGlyph('W');
    ASSERT_NE(g, nullptr);
    ASSERT_GT(g->offset, 0);
    const std::uint8_t* mask = font->MaskOf(*g);
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            // The cell is drawn at (0, 0), so the mask lines up with bitmap coordinates; pixels
            // outside the cell must stay white.
            const int v = x < g->width && y < g->height ? mask[y * g->width + x] : 0;
            // Full weight 128 and v at most 255 keep pw below 256, so the min of the formula above
            // is never needed.
            const int pw = 128 * v / 256;
            const auto mix = [pw](int s) { return s + (255 - s) * (256 - pw) / 256; };
            const PackedPixel expected =
                v == 0 || pw == 0 ? kWhite : MakePackedPixel(mix(255), mix(0x10), mix(0x20), mix(0x30));
            inked += v > 0;
            ASSERT_EQ(At(bitmap, x, y), expected) << x << "," << y << " coverage " << v;
        }
    EXPECT_GT(inked, 30);
    // Full coverage (v = 255, pw = 127) gives 0x10 + 0xEF * 129 / 256 = 0x88 and so on.
    int full = 0;
    for (int y = 0; y < g->height; ++y)
        for (int x = 0; x < g->width && x < 40; ++x)
            if (mask[y * g->width + x] == 255)
            {
                ++full;
                EXPECT_EQ(At(bitmap, x, y), 0xFF889098u);
            }
    EXPECT_GT(full, 0);
}

TEST(CachedFontWin, CentredLinesStartAtTheSameX)
{
    auto font = Font("Arial", 16);
    ASSERT_TRUE(font);
    font->SetTextColour(0xFF000000);
    MemBitmap centred(120, 40), manual(120, 40);
    Fill(centred, kWhite);
    Fill(manual, kWhite);
    PixelRect r{0, 2, 120, 40};
    font->DrawTextUtf8(&centred, "WWW\ni", -1, r, kTextCentre | kTextAlphaWeight);
    const int widest = MeasureWidth(*font, "WWW");
    // Centring places every line at the x of the widest line, so drawing each line there by hand
    // must give the same image.
    const int x = (120 - widest) / 2;
    // The second line starts one line height below the first.
    PixelRect first{x, 2, 120, 40}, second{x, 2 + font->LineHeight(), 120, 40};
    font->DrawTextUtf8(&manual, "WWW", -1, first, kTextAlphaWeight);
    font->DrawTextUtf8(&manual, "i", -1, second, kTextAlphaWeight);
    EXPECT_TRUE(SameImage(centred, manual));
    EXPECT_GT(InkPixels(centred, kWhite), 50);
}

TEST(CachedFontWin, FourByteSequenceDrawsASpace)
{
    auto font = Font("Arial", 16);
    ASSERT_TRUE(font);
    font->SetTextColour(0xFF000000);
    MemBitmap a(80, 20), b(80, 20);
    Fill(a, kWhite);
    Fill(b, kWhite);
    PixelRect ra{0, 0, 80, 20}, rb = ra;
    // The 4-byte sequence decodes to a space, so both images must match.
    font->DrawTextUtf8(&a, "a\xF0\x9F\x98\x80z", -1, ra, kTextAlphaWeight);
    font->DrawTextUtf8(&b, "a z", -1, rb, kTextAlphaWeight);
    EXPECT_TRUE(SameImage(a, b));
    EXPECT_EQ(MeasureWidth(*font, "\xF0\x9F\x98\x80"), MeasureWidth(*font, " "));
    EXPECT_GT(MeasureWidth(*font, " "), 0);
}

// The native way, called directly (under Wine DrawTextUtf8 never takes it): into a device
// context and through the native scratch, with the same text size either way.
TEST(CachedFontWin, NativeWayDrawsAndMeasures)
{
    auto font = Font("Arial", 16);
    ASSERT_TRUE(font);
    font->SetTextColour(0xFF000000);
    SysBitmap device(100, 20);
    MemBitmap heap(100, 20);
    Fill(device, kWhite);
    Fill(heap, kWhite);
    PixelRect byDc{0, 0, 100, 20}, byScratch = byDc;
    // Measured once through a bitmap that has a device context and once with no bitmap, through
    // the native scratch; both must agree on width and height.
    DrawTextNative(*font, &device, "Hello", -1, byDc, kTextMeasure);
    DrawTextNative(*font, nullptr, "Hello", -1, byScratch, kTextMeasure);
    EXPECT_GT(byDc.right, 20);
    EXPECT_EQ(byDc.right, byScratch.right);
    EXPECT_EQ(byDc.bottom, byScratch.bottom);

    PixelRect r1{0, 0, 100, 20}, r2 = r1;
    EXPECT_GT(DrawTextNative(*font, &device, "Hello", -1, r1, kTextNoClip), 0);
    // A heap bitmap with no device context goes through the native scratch, here with é in the
    // text.
    EXPECT_GT(DrawTextNative(*font, &heap, "Hello \xC3\xA9", -1, r2, kTextNoClip), 0);
    EXPECT_GT(InkPixels(device, kWhite), 30);
    EXPECT_GT(InkPixels(heap, kWhite), 30);
    // A block far beyond the native scratch limit is refused, not allocated.
    PixelRect huge{0, 0, 1 << 30, 1 << 30};
    EXPECT_EQ(DrawTextNative(*font, &heap, "Hello", -1, huge, 0), 0);
}

TEST(CachedFontWin, AbsurdSizeIsRefused)
{
    // The font is created, but its line height is too large to cache: it measures and draws
    // nothing and allocates no masks.
    auto font = Font("Arial", 5000);
    ASSERT_TRUE(font);
    MemBitmap bitmap(20, 20);
    Fill(bitmap, kWhite);
    PixelRect r{0, 0, 20, 20};
    EXPECT_EQ(font->DrawTextUtf8(&bitmap, "W", -1, r, kTextAlphaWeight), 0);
    EXPECT_EQ(MeasureWidth(*font, "W"), 0);
    EXPECT_EQ(font->CoverageBytes(), 0);
    EXPECT_EQ(InkPixels(bitmap, kWhite), 0);
}

// Renders a sample to the PNG file named by GROVANE_FONT_SAMPLE_PNG, for looking at.
TEST(CachedFontWin, SampleImage)
{
    const char* path = std::getenv("GROVANE_FONT_SAMPLE_PNG");
    // Only runs when a path is given.
    if (!path)
        GTEST_SKIP() << "GROVANE_FONT_SAMPLE_PNG not set";
    constexpr int W = 320, H = 200;
    MemBitmap bitmap(W, H);
    Fill(bitmap, 0xFFF0F0E8);
    struct Line
    {
        const char* face;
        int size, style, quality;
        PackedPixel colour;
        int flags;
        const char* text;
    } lines[] = {
        {"Arial", 16, 0, 2, 0xFF000000, 0, "Arial 16: Grovane low end"},
        {"Arial", 16, 1, 2, 0xFF203080, kTextCentre, "Bold, centred\nsecond line"},
        {"Verdana", 12, 0, 0, 0xFF000000, kTextRight, "Verdana 12, right: 80.00 Hz"},
        {"Arial", 20, 2, 2, 0x80C00000, kTextAlphaWeight,
         "Italic alpha 128 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80!"},
        {"Arial", 40, 0, 2, 0xFF000000, kTextCentre, "AVWg"},
    };
    int y = 4;
    for (const Line& line : lines)
    {
        auto font = Font(line.face, line.size, line.style, line.quality);
        ASSERT_TRUE(font);
        font->SetTextColour(line.colour);
        PixelRect r{4, y, W - 4, H};
        // Each line starts below the previous one, at the height it covered plus a 4-pixel gap.
        y += font->DrawTextUtf8(&bitmap, line.text, -1, r, line.flags | kTextAlphaWeight) + 4;
    }
    pngfixture::Encoding e;
    e.width = W;
    e.height = H;
    e.colourType = 2;
    for (int row = 0; row < H; ++row)
    {
        std::vector<std::uint8_t> samples;
        for (int x = 0; x < W; ++x)
        {
            const PackedPixel p = At(bitmap, x, row);
            // Three samples per pixel, in red, green and blue order.
            samples.insert(samples.end(),
                           {std::uint8_t(PixelR(p)), std::uint8_t(PixelG(p)), std::uint8_t(PixelB(p))});
        }
        e.rows.push_back(samples);
    }
    const std::vector<std::uint8_t> png = pngfixture::Encode(e);
    ASSERT_FALSE(png.empty());
    // Opened in binary mode, so the PNG bytes are written unchanged.
    FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}
