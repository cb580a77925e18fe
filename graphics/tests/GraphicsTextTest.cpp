// Text through the graphics core: font lookup in the process-wide cache, the measured
// rectangle for each alignment, and the colour's alpha reaching the glyph blend. Fonts
// here use the synthetic glyph source, so every figure is known exactly.
#include "graphics/FontCache.h"
#include "graphics/TextControl.h"
#include "graphics/tests/GraphicsFixtures.h"
#include "graphics/tests/RecordingGraphics.h"
#include "raster/CachedFont.h"
#include "raster/tests/TestGlyphSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// A style of face `face` whose font (line height 10) sits in the font cache. Glyph widths:
// 'A' 6, 'B' 4 (4 + code % 3).
TextStyle CachedTestStyle(const char* face, int size = 12)
{
    TextStyle style;
    CopyText(style.face, sizeof style.face, face);
    style.size = size;
    const FontKey key(style);
    if (!FontCache::Find(key))
    {
        auto font = std::make_unique<CachedFont>();
        font->SetGlyphSource(std::make_unique<TestGlyphSource>(10), 0);
        FontCache::Insert(key, std::move(font));
    }
    return style;
}

} // namespace

TEST(GraphicsText, MeasuredRectangleFollowsTheAlignment)
{
    RecordingGraphics g(nullptr, 100, 100, 25);
    struct Case
    {
        int align;
        const char* text;
        Bounds in;
        Bounds out;
    };
    const Case cases[] = {
        {TextStyle::kLeft, "AB", {20, 30, 71, 40}, {20, 30, 30, 40}},
        {TextStyle::kCentre, "AB", {20, 30, 71, 40}, {40, 30, 50, 40}}, // 91 / 2 = 45, less 5
        {TextStyle::kRight, "AB", {20, 30, 71, 40}, {61, 30, 71, 40}},
        {TextStyle::kCentre, "A", {20, 30, 71, 40}, {42, 30, 48, 40}},
        {TextStyle::kCentre, "AB", {-21, 0, 0, 5}, {-15, 0, -5, 10}}, // -21 / 2 truncates to -10
        {TextStyle::kLeft, "AB\nA", {0, 0, 1, 1}, {0, 0, 10, 20}},
        {TextStyle::kRight, "", {1, 2, 3, 4}, {1, 2, 3, 4}}, // empty text: untouched
    };
    for (const Case& c : cases)
    {
        TextStyle style = CachedTestStyle("Test Measure");
        style.align = c.align;
        Bounds b = c.in;
        EXPECT_TRUE(g.MeasureText(style, c.text, b));
        EXPECT_EQ(b, c.out) << c.align << " '" << c.text << "' -> " << b.left << "," << b.top << ","
                            << b.right << "," << b.bottom;
    }
    TextStyle style = CachedTestStyle("Test Measure");
    Bounds b{1, 2, 3, 4};
    EXPECT_TRUE(g.MeasureText(style, nullptr, b));
    EXPECT_EQ(b, (Bounds{1, 2, 3, 4}));
}

TEST(GraphicsText, TheFontIsFoundByKeyAndKeptInTheStyle)
{
    RecordingGraphics g(nullptr, 100, 100, 25);
    TextStyle style = CachedTestStyle("Test Lookup", 14);
    CachedFont* cached = FontCache::Find(FontKey(14, 0, 0, "Test Lookup"));
    ASSERT_NE(cached, nullptr);
    style.colour = ColourRGBA{255, 10, 20, 30};
    style.quality = TextStyle::kQualityClearType; // not part of the key
    style.align = TextStyle::kRight;              // nor this
    Bounds b{0, 0, 50, 50};
    EXPECT_TRUE(g.MeasureText(style, "A", b));
    EXPECT_EQ(style.cachedFont, cached);
    EXPECT_EQ(cached->TextColour(), 0xFF0A141Eu);
    const TextStyle copy = style;
    EXPECT_EQ(copy.cachedFont, cached);
}

TEST(GraphicsText, FaceNamesAreKeyedByTheirFirst31Characters)
{
    const std::string longFace = "Face name longer than thirty-one characters";
    const std::string otherTail = longFace.substr(0, 31) + " and then some";
    struct Case
    {
        FontKey a, b;
        bool equal;
    };
    const Case cases[] = {
        {FontKey(12, 0, 0, longFace.c_str()), FontKey(12, 0, 0, otherTail.c_str()), true},
        {FontKey(12, 0, 0, longFace.c_str()), FontKey(12, 0, 0, longFace.substr(0, 31).c_str()), true},
        {FontKey(12, 0, 0, longFace.c_str()), FontKey(12, 0, 0, longFace.substr(0, 30).c_str()), false},
        {FontKey(12, 0, 0, "Verdana"), FontKey(13, 0, 0, "Verdana"), false},
        {FontKey(12, 0, 0, "Verdana"), FontKey(12, 90, 0, "Verdana"), false},
        {FontKey(12, 0, 0, "Verdana"), FontKey(12, 0, 1, "Verdana"), false},
        {FontKey(12, 0, 0, nullptr), FontKey(12, 0, 0, ""), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.face << " / " << c.b.face;
    EXPECT_EQ(std::string(FontKey(12, 0, 0, longFace.c_str()).face), longFace.substr(0, 31));

    // Inserted under the long name, found under another name with the same 31 characters,
    // both directly and through a style's face (which holds only 31).
    auto font = std::make_unique<CachedFont>();
    CachedFont* kept = FontCache::Insert(FontKey(11, 0, 0, longFace.c_str()), std::move(font));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(FontCache::Find(FontKey(11, 0, 0, otherTail.c_str())), kept);
    TextStyle style;
    CopyText(style.face, sizeof style.face, otherTail.c_str());
    style.size = 11;
    EXPECT_EQ(FontCache::Find(FontKey(style)), kept);
    // A late second font under the same key gives way to the first.
    EXPECT_EQ(FontCache::Insert(FontKey(11, 0, 0, otherTail.c_str()), std::make_unique<CachedFont>()), kept);
}

TEST(GraphicsText, TranslucentColoursBlendTheGlyphsByTheirAlpha)
{
    struct Case
    {
        int alpha;
        PackedPixel fullCoverage;
    };
    // Full coverage of 'A' at mask (3, 0). Alpha 255: the text colour itself. Alpha 128:
    // w = trunc(128 / 255 * 256) = 128, pixel weight 128 * 255 / 256 = 127, so each channel
    // goes 0 + 255 * (256 - 127) / 256 = 128 of the way back from black to white.
    for (const Case& c : {Case{255, 0xFF000000}, Case{128, 0xFF808080}})
    {
        RecordingGraphics g(nullptr, 100, 100, 25);
        g.PrepareSurfaces();
        FillSurface(g, 0xFFFFFFFF);
        TextStyle style = CachedTestStyle("Test Alpha");
        style.align = TextStyle::kLeft;
        style.colour = ColourRGBA{c.alpha, 0, 0, 0};
        g.AddControl(new TextControl(nullptr, {10, 10, 60, 30}, style, "A"));
        EXPECT_TRUE(g.RenderDirty({0, 0, 100, 100}));
        EXPECT_EQ(SurfacePixel(g, 13, 10), c.fullCoverage) << c.alpha;
        EXPECT_EQ(SurfacePixel(g, 11, 10), 0xFFFFFFFFu); // no coverage there
        EXPECT_EQ(SurfacePixel(g, 9, 10), 0xFFFFFFFFu);
    }
}
