// Text that needs a font the platform cannot make (FreeType refuses a cell height of 0)
// fails and caches nothing.
#include "graphics/FontCache.h"
#include "graphics/tests/GraphicsFixtures.h"
#include "graphics/tests/RecordingGraphics.h"

#include <gtest/gtest.h>

TEST(GraphicsTextPosix, AFontThatCannotBeMadeFailsTheDrawAndCachesNothing)
{
    RecordingGraphics g(nullptr, 100, 100, 25);
    g.PrepareSurfaces();
    FillSurface(g, 0xFFFFFFFF);
    TextStyle style;
    CopyText(style.face, sizeof style.face, "No Such System Font");
    style.size = 0;
    const int before = FontCache::Count();
    EXPECT_FALSE(g.DrawTextInRect(style, "text", {0, 0, 100, 100}));
    Bounds b{1, 2, 3, 4};
    EXPECT_FALSE(g.MeasureText(style, "text", b));
    EXPECT_EQ(b, (Bounds{1, 2, 3, 4}));
    EXPECT_EQ(style.cachedFont, nullptr);
    EXPECT_EQ(FontCache::Count(), before);
    EXPECT_TRUE(g.DrawTextInRect(style, "", {0, 0, 100, 100})); // nothing to draw: no font needed
    EXPECT_EQ(SurfacePixel(g, 50, 50), 0xFFFFFFFFu);
}
