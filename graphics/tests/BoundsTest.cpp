#include "graphics/Bounds.h"

#include <gtest/gtest.h>

TEST(Bounds, EmptyOnlyWhenAllZero)
{
    EXPECT_TRUE(Bounds{}.Empty());
    EXPECT_FALSE((Bounds{0, 0, 0, 1}.Empty()));
    EXPECT_FALSE((Bounds{5, 5, 5, 5}.Empty()));
    EXPECT_FALSE(Bounds{}.Contains(0, 0));
}

TEST(Bounds, UnionOfTwoDirtyRectangles)
{
    EXPECT_EQ(Union({10, 10, 20, 20}, {50, 5, 60, 15}), (Bounds{10, 5, 60, 20}));
    EXPECT_EQ(Union({}, {1, 2, 3, 4}), (Bounds{1, 2, 3, 4}));
    EXPECT_EQ(Union({1, 2, 3, 4}, {}), (Bounds{1, 2, 3, 4}));
}

TEST(Bounds, TouchingAtTheRightOrBottomEdgeIntersects)
{
    const Bounds redraw{10, 10, 20, 20};
    // A control whose left edge equals the redraw rectangle's right edge is asked...
    EXPECT_TRUE(Intersects(redraw, {20, 10, 30, 20}));
    // ...one whose right edge equals its left edge is not.
    EXPECT_FALSE(Intersects(redraw, {0, 10, 10, 20}));
    EXPECT_TRUE(Intersects(redraw, {10, 20, 20, 30}));
    EXPECT_FALSE(Intersects(redraw, {}));
    EXPECT_EQ(Clip(redraw, {15, 5, 40, 12}), (Bounds{15, 10, 20, 12}));
    EXPECT_EQ(Clip(redraw, {0, 10, 10, 20}), Bounds{});
}

// The two layers' emptiness rules side by side: the editor's (all zeros) and the raster
// layer's (no area), and what crossing the boundary makes of each rectangle.
TEST(Bounds, CrossingToTheRasterLayerKeepsEachLayersEmptiness)
{
    struct Case
    {
        Bounds editor;
        bool editorEmpty;
        bool hasArea;
        Bounds back; // ToBounds(ToPixelRect(editor))
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, true, false, {}},
        {{0, 0, 1, 1}, false, true, {0, 0, 1, 1}},
        {{5, 5, 5, 5}, false, false, {}}, // degenerate: hit and unioned, never drawn
        {{0, 0, 0, 7}, false, false, {}},
        {{10, 10, 4, 20}, false, false, {}}, // inverted
        {{-8, -6, -2, -1}, false, true, {-8, -6, -2, -1}},
    };
    for (const Case& c : cases)
    {
        const PixelRect r = ToPixelRect(c.editor);
        EXPECT_EQ(r.left, c.editor.left);
        EXPECT_EQ(r.top, c.editor.top);
        EXPECT_EQ(r.right, c.editor.right);
        EXPECT_EQ(r.bottom, c.editor.bottom);
        EXPECT_EQ(c.editor.Empty(), c.editorEmpty);
        EXPECT_EQ(r.right > r.left && r.bottom > r.top, c.hasArea);
        EXPECT_EQ(ToBounds(r), c.back)
            << c.editor.left << "," << c.editor.top << "," << c.editor.right << "," << c.editor.bottom;
    }
    // A degenerate rectangle still takes part in the editor's unions.
    EXPECT_EQ(Union({5, 5, 5, 5}, {10, 10, 20, 20}), (Bounds{5, 5, 20, 20}));
    EXPECT_TRUE(Intersects({5, 5, 5, 5}, {0, 0, 10, 10}));
}
