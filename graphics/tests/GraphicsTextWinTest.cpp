// Text through a real Windows font: made once per key, kept in the cache, drawn and
// measured with the font's own metrics.
#include "graphics/FontCache.h"
#include "graphics/tests/GraphicsFixtures.h"
#include "graphics/tests/RecordingGraphics.h"
#include "raster/CachedFont.h"

#include <gtest/gtest.h>

namespace
{

// Pixels of the surface inside b that are no longer white.
int InkedPixels(Graphics& g, const Bounds& b)
{
    int n = 0;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            n += SurfacePixel(g, x, y) != 0xFFFFFFFFu;
    return n;
}

} // namespace

TEST(GraphicsTextWin, AFontIsMadeOncePerKeyAndDrawsInsideItsRectangle)
{
    RecordingGraphics g(nullptr, 200, 100, 25);
    g.PrepareSurfaces();
    FillSurface(g, 0xFFFFFFFF);
    TextStyle style;
    CopyText(style.face, sizeof style.face, "Arial");
    style.size = 17;
    style.align = TextStyle::kLeft;
    const int before = FontCache::Count();

    ASSERT_TRUE(g.DrawTextInRect(style, "Grovane", {20, 30, 180, 60}));
    ASSERT_NE(style.cachedFont, nullptr);
    EXPECT_NE(style.cachedFont->GdiFont(), nullptr);
    EXPECT_EQ(style.cachedFont->Flags(), kFontOwnsGdiFont | kFontNativeAllowed);
    EXPECT_EQ(FontCache::Count(), before + 1);
    EXPECT_GT(InkedPixels(g, {20, 30, 180, 60}), 50);
    EXPECT_EQ(InkedPixels(g, {0, 0, 200, 29}), 0);
    EXPECT_EQ(InkedPixels(g, {0, 0, 19, 100}), 0);

    // Another style with the same key (colour and quality differ) shares the font.
    TextStyle other = style;
    other.cachedFont = nullptr;
    other.colour = ColourRGBA{128, 255, 0, 0};
    other.quality = TextStyle::kQualityNonAntialiased;
    Bounds measured{20, 30, 180, 60};
    ASSERT_TRUE(g.MeasureText(other, "Grovane", measured));
    EXPECT_EQ(other.cachedFont, style.cachedFont);
    EXPECT_EQ(FontCache::Count(), before + 1);
    EXPECT_EQ(measured.left, 20);
    EXPECT_GT(measured.right, 20 + 40);
    EXPECT_LT(measured.right, 180);
    EXPECT_EQ(measured.bottom - measured.top, style.cachedFont->LineHeight());
}

TEST(GraphicsTextWin, ALongFaceNameMakesOneFontForItsFirst31Characters)
{
    RecordingGraphics g(nullptr, 100, 100, 25);
    g.PrepareSurfaces();
    TextStyle a;
    CopyText(a.face, sizeof a.face, "Some Face Name That Is Long Enough To Be Cut");
    TextStyle b;
    CopyText(b.face, sizeof b.face, "Some Face Name That Is Long EnoXXXXXXX");
    const int before = FontCache::Count();
    Bounds r{0, 0, 100, 20};
    ASSERT_TRUE(g.MeasureText(a, "x", r));
    ASSERT_TRUE(g.MeasureText(b, "x", r));
    EXPECT_EQ(a.cachedFont, b.cachedFont);
    EXPECT_EQ(FontCache::Count(), before + 1);
}
