// The effect's own controls on a recording editor: the meter's bar height and colour, the
// knob's filmstrip frame, value text and clicks in both click styles.
#include "effect/KnobTextControl.h"
#include "effect/MeterBar.h"
#include "graphics/FontCache.h"
#include "graphics/tests/GraphicsFixtures.h"
#include "graphics/tests/RecordingGraphics.h"
#include "raster/BlendMode.h"
#include "raster/CachedFont.h"
#include "raster/FillBitmap.h"
#include "raster/tests/TestGlyphSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{

// NaN and the infinities are fed in as levels and knob values that must still draw an empty bar, a
// full bar or the first frame.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Opaque black in the packed alpha, red, green, blue layout that the colour cases below are
// written in.
constexpr PackedPixel kBlack = 0xFF000000u;

// The surface pixel a source-alpha fill of colour leaves on opaque black.
PackedPixel FilledOverBlack(PackedPixel colour)
{
    // Blending on a one-pixel bitmap gives the exact pixel a bar of that colour should leave, so
    // the test doesn't have to restate the blend arithmetic.
    MemBitmap one(1, 1);
    one.PixelData()[0] = kBlack;
    FillBitmapRect(&one, 0, 0, 1, 1, colour, 1.0f, BlendUseSourceAlpha);
    return one.PixelData()[0];
}

// A plug-in with the product's four parameters, in the format given, and an attached
// recording editor of the effect's size.
struct Editor
{
    // The format defaults to VST2; the click-style test passes AAX and RTAS to get the other
    // behaviour. The 224 x 434 surface matches the effect's background image.
    explicit Editor(int32_t format = PluginBase::kFormatVST2)
        : plug(4, "1-1 2-2", 1, 0, format), g(new RecordingGraphics(&plug, 224, 434, 25))
    {
        // The parameters must exist before the knob tests read them through ParamAt and before the
        // controls print their values.
        plug.SetUpEffectParams();
        plug.AttachEditor(g);
    }
    EditorPlugin plug;
    RecordingGraphics* g; // owned by plug
};

// A value style whose font (synthetic glyphs, line height 10) sits in the font cache.
TextStyle CachedValueStyle(ColourRGBA colour)
{
    TextStyle style;
    CopyText(style.face, sizeof style.face, "Knob Test Face");
    style.size = 14;
    style.align = TextStyle::kRight;
    style.colour = colour;
    // The font is inserted only when its key is not already cached, so repeated calls with an
    // equal style reuse one entry and never insert a duplicate.
    const FontKey key(style);
    if (!FontCache::Find(key))
    {
        auto font = std::make_unique<CachedFont>();
        // Synthetic glyphs let value text render with real ink and a known line height without any
        // system font.
        font->SetGlyphSource(std::make_unique<TestGlyphSource>(10), 0);
        FontCache::Insert(key, std::move(font));
    }
    return style;
}

// The effect's knob strip: 101 frames of 64 x 87, each pixel telling its own row.
BitmapRef CoordKnobStrip(MemBitmap* bitmap)
{
    // 8787 rows over 101 frames gives 87 rows per frame, so frame n starts at strip row 87 × n.
    return BitmapRef{bitmap, 64, 8787, 101};
}

// The Amplitude knob's geometry of the effect's editor.
const Bounds kTextBox{15, 109, 70, 124};

} // namespace

TEST(MeterBar, BarTopAndColourFollowTheLevel)
{
    struct Case
    {
        double level;
        int top;            // offset of the bar's top from the control's top; 324 = no bar
        PackedPixel colour; // alpha 225, then red, green, blue
    };
    // The bar spans 72 dB over 324 rows, which is 4.5 rows per dB. So -36 dB is 162 rows down and
    // -6 dB is 27. An amplitude of 0.5 is about -6.02 dB, which is 27.09 rows and lands on 27. At
    // -71.9 dB the offset is 323.55 and the expected value is 323, so the fraction is dropped
    // rather than rounded up.
    const Case cases[] = {
        {1.0, 0, 0xE1FF0000u},                            // full scale fills the control, pure red
        {std::pow(10.0, -36.0 / 20.0), 162, 0xE10095FFu}, // half way down, light blue
        {std::pow(10.0, -6.0 / 20.0), 27, 0xE1FF95FEu},   // 4.5 px per dB
        {0.5, 27, 0xE1FF95FFu},
        {std::pow(10.0, -71.9 / 20.0), 323, 0xE10095FFu}, // just above the floor: the last row
        {std::pow(10.0, -72.0 / 20.0), 324, 0xE10095FFu}, // the floor itself: no bar
        {0.0, 324, 0xE10095FFu},                          // silence: no bar
        {std::pow(10.0, -80.0 / 20.0), 324, 0xE10095FFu}, // below the floor
        {4.0, 0, 0xE1FF0000u},                            // above full scale: full and red
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        // At or past the floor, only "324 or more" is required, since any such offset leaves no
        // bar rows inside the control.
        if (c.top < 324)
            EXPECT_EQ(MeterBar::BarTopOffset(c.level, -72.0, 324), c.top);
        else
            EXPECT_GE(MeterBar::BarTopOffset(c.level, -72.0, 324), 324);
        // The colour is checked for every level, including those that draw no bar.
        EXPECT_EQ(MeterBar::BarColour(c.level), c.colour);
    }
}

// Positive infinity falls with the non-numbers and gives an empty bar, while huge finite levels
// clamp to a full red bar.
TEST(MeterBar, LevelsThatAreNotNumbersDrawAnEmptyBarAndHugeOnesAFullRedBar)
{
    for (double level : {kNaN, kInf, -kInf, -0.5, -DBL_MAX, -0.0})
    {
        SCOPED_TRACE(level);
        EXPECT_EQ(MeterBar::BarTopOffset(level, -72.0, 324), 324);
    }
    for (double level : {1e300, DBL_MAX, 1e10})
    {
        SCOPED_TRACE(level);
        EXPECT_EQ(MeterBar::BarTopOffset(level, -72.0, 324), 0);
        EXPECT_EQ(MeterBar::BarColour(level), 0xE1FF0000u);
    }
    // Colours of levels that draw nothing still stay in range: no channel wraps.
    EXPECT_EQ(MeterBar::BarColour(kNaN), 0xE1000000u);
    // Levels far below the floor, and minus infinity, take the same colour as silence.
    EXPECT_EQ(MeterBar::BarColour(-DBL_MAX), 0xE10095FFu);
    EXPECT_EQ(MeterBar::BarColour(-kInf), 0xE10095FFu);
}

// The meter sits at x 104, y 14 and is 13 × 324, so its bottom is row 338. The expected top is 14
// plus the offset from the first test. Row 13 and columns 103 and 117 are just outside the control
// and must stay black.
TEST(MeterBar, RendersOneFillFromTheBarTopToTheBottomOfItsBounds)
{
    struct Case
    {
        double level;
        int top; // surface row of the bar's top; 338 = nothing drawn
    };
    const Case cases[] = {
        {1.0, 14},
        {std::pow(10.0, -36.0 / 20.0), 14 + 162},
        {std::pow(10.0, -6.0 / 20.0), 14 + 27},
        {0.0, 338},
        {kNaN, 338},
        {kInf, 338},
        {1e300, 14},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        Editor e;
        // The meter reads the level through this pointer when it draws, so the atomic must be set
        // before RenderDirty.
        std::atomic<double> level{c.level};
        e.g->AddControl(new MeterBar(&e.plug, 104, 14, 13, 324, &level, -72.0));
        FillSurface(*e.g, kBlack);
        // This returns true even though nothing was changed, because the meter always reports
        // itself dirty.
        EXPECT_TRUE(e.g->RenderDirty({0, 0, 224, 434}));
        const PackedPixel bar = FilledOverBlack(MeterBar::BarColour(c.level));
        for (int y = 13; y <= 338; ++y)
        {
            const bool inBar = y >= c.top && y < 338;
            // Columns 104, 110 and 116 are the bar's left edge, middle and right edge, since 104 +
            // 13 - 1 = 116. ASSERT stops at the first bad pixel instead of flooding the log.
            for (int x : {104, 110, 116})
                ASSERT_EQ(SurfacePixel(*e.g, x, y), inBar ? bar : kBlack) << x << "," << y;
            ASSERT_EQ(SurfacePixel(*e.g, 103, y), kBlack);
            ASSERT_EQ(SurfacePixel(*e.g, 117, y), kBlack);
        }
    }
}

TEST(MeterBar, AlwaysAsksToBeRedrawnAndTakesNoParameter)
{
    std::atomic<double> level{0.25};
    MeterBar meter(nullptr, 144, 14, 13, 324, &level, -72.0);
    // Bounds come from x, y, width and height, so the right edge is 144 + 13 = 157 and the bottom
    // is 14 + 324 = 338.
    EXPECT_EQ(meter.GetBounds(), (Bounds{144, 14, 157, 338}));
    EXPECT_EQ(meter.ParamIndex(), -1);
    meter.MarkClean();
    // MarkClean does not stop the next redraw request, not even a second time, because the meter's
    // level changes without any notice to the control.
    EXPECT_TRUE(meter.NeedsRedraw());
    meter.MarkClean();
    EXPECT_TRUE(meter.NeedsRedraw());
}

TEST(KnobTextControl, BoundsHoldTheKnobFrameAndTheTextBox)
{
    MemBitmap strip(64, 8787);
    const TextStyle style = CachedValueStyle({255, 255, 255, 255});
    struct Case
    {
        Bounds text;
        int knobX, knobY;
        Bounds knob, whole;
    };
    // The knob frame is 64 × 87 from its corner, so (12, 38) gives (76, 125). The whole bounds are
    // the union with the text box. In the second case the text bottom of 268 is one row past the
    // knob's 267, and the third case stretches the union to the origin.
    const Case cases[] = {
        {{15, 109, 70, 124}, 12, 38, {12, 38, 76, 125}, {12, 38, 76, 125}},
        {{15, 253, 70, 268}, 12, 180, {12, 180, 76, 267}, {12, 180, 76, 268}}, // text one row lower
        {{0, 0, 100, 10}, 12, 38, {12, 38, 76, 125}, {0, 0, 100, 125}},
    };
    for (const Case& c : cases)
    {
        // A null plug-in is enough here, because only geometry and settings are read.
        KnobTextControl knob(nullptr, c.text, c.knobX, c.knobY, 2, CoordKnobStrip(&strip), style, 4.0);
        EXPECT_EQ(knob.KnobBounds(), c.knob);
        EXPECT_EQ(knob.TextBounds(), c.text);
        EXPECT_EQ(knob.GetBounds(), c.whole);
        EXPECT_EQ(knob.HitBounds(), c.whole);
        EXPECT_EQ(knob.Direction(), KnobControl::kVertical);
        EXPECT_EQ(knob.Gearing(), 4.0);
    }
}

TEST(KnobTextControl, DrawsTheFrameOfItsValueAndNeverOutsideTheStrip)
{
    std::unique_ptr<MemBitmap> strip(MakeCoordBitmap(64, 8787));
    struct Case
    {
        double value;
        int sourceRow; // first strip row drawn at the knob's top
    };
    // Values 0, 0.5 and 1 pick frames 0, 50 and 100, which start at strip rows 0, 50 × 87 = 4350
    // and 100 × 87 = 8700. NaN falls back to frame 0.
    const Case cases[] = {{0.0, 0}, {0.5, 4350}, {1.0, 8700}, {kNaN, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        Editor e;
        auto* knob = static_cast<KnobTextControl*>(
            e.g->AddControl(new KnobTextControl(&e.plug, kTextBox, 12, 38, -1, CoordKnobStrip(strip.get()),
                                                CachedValueStyle({255, 255, 255, 255}), 4.0)));
        knob->SetValue(c.value);
        FillSurface(*e.g, kBlack);
        e.g->RenderDirty({0, 0, 224, 434});
        // Rows 0 and 86 are the first and last rows of the drawn frame. With surface columns 12
        // and 75 (strip columns 0 and 63), they show that a whole 64 × 87 frame is copied from the
        // right strip row.
        for (int row : {0, 86})
        {
            const int y = c.sourceRow + row;
            // The coordinate strip encodes each pixel's strip row as a high and a low byte, plus
            // its column, so a wrong frame or offset shows up directly.
            EXPECT_EQ(SurfacePixel(*e.g, 12, 38 + row), MakePackedPixel(255, y >> 8, y & 0xFF, 0));
            EXPECT_EQ(SurfacePixel(*e.g, 75, 38 + row), MakePackedPixel(255, y >> 8, y & 0xFF, 63));
        }
        // The pixel just above the knob and the one just right of it stay black, so the copy never
        // reaches past the knob's bounds.
        EXPECT_EQ(SurfacePixel(*e.g, 12, 37), kBlack);
        EXPECT_EQ(SurfacePixel(*e.g, 76, 38), kBlack);
    }
}

// The surface after drawing text with style into bounds on opaque black, for comparison.
std::vector<PackedPixel> TextAlone(TextStyle style, const char* text, const Bounds& bounds)
{
    RecordingGraphics g(nullptr, 224, 434, 25);
    // The surfaces are prepared before they are filled or drawn on.
    g.PrepareSurfaces();
    FillSurface(g, kBlack);
    g.DrawTextInRect(style, text, bounds);
    RasterBitmap* s = g.Surface();
    std::vector<PackedPixel> pixels;
    // Pixels are pushed row by row in the same order as SurfaceOf, so index p in either vector is
    // x = p % 224, y = p / 224.
    for (int y = 0; y < 434; ++y)
        for (int x = 0; x < 224; ++x)
            pixels.push_back(s->PixelData()[y * s->RowStride() + x]);
    return pixels;
}

std::vector<PackedPixel> SurfaceOf(Graphics& g)
{
    std::vector<PackedPixel> pixels;
    for (int y = 0; y < 434; ++y)
        for (int x = 0; x < 224; ++x)
            pixels.push_back(SurfacePixel(g, x, y));
    return pixels;
}

TEST(KnobTextControl, PrintsTheParameterValueWithoutItsLabel)
{
    // A transparent strip: only the text reaches the surface.
    MemBitmap strip(64, 8787);
    ClearBitmap(&strip);
    const Bounds textBox{15, 253, 70, 268};
    struct Case
    {
        int param;
        double plain;
        const char* text;
        bool grayed;
    };
    // Each value prints with no label in the parameter's own format. Param 1 shows 80 as "80.00",
    // param 3 shows 100 as "100.0" and param 2 shows 1.5 as "1.50". The grayed case checks that
    // text still prints, only fainter.
    const Case cases[] = {
        {1, 80.0, "80.00", false},
        {3, 100.0, "100.0", false},
        {2, 1.5, "1.50", false},
        {1, 2000.0, "2000.00", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Editor e;
        const TextStyle style = CachedValueStyle({200, 255, 255, 255});
        auto* knob = static_cast<KnobTextControl*>(e.g->AddControl(
            new KnobTextControl(&e.plug, textBox, 12, 180, c.param, CoordKnobStrip(&strip), style, 4.0)));
        // The value is set on the parameter, not the control, so the printed text must come from
        // the parameter at render time.
        e.plug.ParamAt(c.param)->SetValue(c.plain);
        knob->SetGrayed(c.grayed);
        FillSurface(*e.g, kBlack);
        e.g->RenderDirty({0, 0, 224, 434});
        TextStyle expected = style;
        // Grayed text is drawn with alpha 127 in place of the style's own 200.
        expected.colour.A = c.grayed ? 127 : 200;
        const std::vector<PackedPixel> drawn = SurfaceOf(*e.g), alone = TextAlone(expected, c.text, textBox);
        int differing = 0;
        // Every differing pixel is counted, but only the first five are reported.
        for (std::size_t p = 0; p < drawn.size(); ++p)
            if (drawn[p] != alone[p] && differing++ < 5)
                ADD_FAILURE() << "pixel " << p % 224 << "," << p / 224 << ": " << std::hex << drawn[p]
                              << " vs " << alone[p];
        EXPECT_EQ(differing, 0);
        // The reference must contain ink; otherwise two blank surfaces would compare equal and the
        // test would prove nothing.
        EXPECT_NE(std::count(alone.begin(), alone.end(), kBlack), static_cast<long>(alone.size()))
            << "no ink";
        EXPECT_EQ(knob->Style().colour.A, c.grayed ? 127 : 200);
        // Back to the style's own alpha once no longer grayed.
        knob->SetGrayed(false);
        e.g->RenderDirty({0, 0, 224, 434});
        // Un-graying and rendering again brings back alpha 200, so graying never overwrites the
        // style's own alpha.
        EXPECT_EQ(knob->Style().colour.A, 200);
    }
}

TEST(KnobTextControl, ClickInTheTextBoxOpensTheEntryAndLeavesTheValue)
{
    Editor e;
    MemBitmap strip(64, 8787);
    auto* knob = static_cast<KnobTextControl*>(e.g->AddControl(new KnobTextControl(
        &e.plug, kTextBox, 12, 38, 2, CoordKnobStrip(&strip), CachedValueStyle({255, 255, 255, 255}), 4.0)));
    const double before = knob->Value();
    e.plug.record = true;
    // (15, 109) is the text box's top-left pixel and (69, 123) its last inside pixel, so both
    // corners of the box open an entry.
    for (auto [x, y] : {std::pair{15, 109}, std::pair{69, 123}})
    {
        e.g->HandleMouseDown(x, y, {});
        e.g->HandleMouseUp(x, y, {});
    }
    ASSERT_EQ(e.g->entries.size(), 2u);
    for (const auto& entry : e.g->entries)
    {
        EXPECT_EQ(entry.control, knob);
        EXPECT_EQ(entry.bounds, kTextBox);
        EXPECT_EQ(entry.param, e.plug.ParamAt(2));
        // The entry starts with the printed value text, the same "1.50" the print test shows for
        // parameter 2 at 1.5.
        EXPECT_EQ(entry.text, "1.50");
    }
    EXPECT_EQ(knob->Value(), before);
    // hostValues stays empty here, while the knob-click test below, with the same record flag,
    // expects three entries. Opening the entry sends nothing to the host.
    EXPECT_TRUE(e.plug.hostValues.empty());
    // The control asks to be redrawn once the entry has opened.
    EXPECT_TRUE(knob->RedrawAgain());
}

TEST(KnobTextControl, ClickOnTheKnobSendsTheUnchangedValueAsAnEdit)
{
    Editor e;
    MemBitmap strip(64, 8787);
    auto* knob = static_cast<KnobTextControl*>(e.g->AddControl(new KnobTextControl(
        &e.plug, kTextBox, 12, 38, 2, CoordKnobStrip(&strip), CachedValueStyle({255, 255, 255, 255}), 4.0)));
    const double before = knob->Value();
    e.plug.record = true;
    // Just outside the text box (its right and bottom edges are exclusive), and the knob.
    for (auto [x, y] : {std::pair{70, 115}, std::pair{40, 124}, std::pair{40, 60}})
    {
        e.g->HandleMouseDown(x, y, {});
        e.g->HandleMouseUp(x, y, {});
    }
    EXPECT_TRUE(e.g->entries.empty());
    ASSERT_EQ(e.plug.hostValues.size(), 3u);
    for (const auto& [param, normalized] : e.plug.hostValues)
    {
        EXPECT_EQ(param, 2);
        EXPECT_EQ(normalized, before);
    }
    // Each click brackets its unchanged value with one begin edit and one end edit.
    EXPECT_EQ(e.plug.beginEdits, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(e.plug.endEdits, (std::vector<int>{2, 2, 2}));
}

TEST(KnobTextControl, WithoutAParameterAClickInTheTextBoxDoesNothing)
{
    Editor e;
    MemBitmap strip(64, 8787);
    auto* knob = static_cast<KnobTextControl*>(e.g->AddControl(new KnobTextControl(
        &e.plug, kTextBox, 12, 38, -1, CoordKnobStrip(&strip), CachedValueStyle({255, 255, 255, 255}), 4.0)));
    // Cleaning first means RedrawAgain below can only be true if the click itself asked for a
    // redraw.
    knob->MarkClean();
    e.g->HandleMouseDown(20, 115, {});
    EXPECT_TRUE(e.g->entries.empty());
    EXPECT_FALSE(knob->RedrawAgain());
}

TEST(KnobTextControl, DragOfFourHeightsSweepsTheRange)
{
    Editor e;
    MemBitmap strip(64, 8787);
    auto* knob = static_cast<KnobTextControl*>(e.g->AddControl(new KnobTextControl(
        &e.plug, kTextBox, 12, 38, 2, CoordKnobStrip(&strip), CachedValueStyle({255, 255, 255, 255}), 4.0)));
    knob->SetValue(0.0);
    e.g->HandleMouseDown(40, 60, {});
    // With gearing 4, a drag of four frame heights (4 × 87 = 348 px) up sweeps the whole 0..1
    // range, so 174 px gives half. Dragging up raises the value.
    e.g->HandleMouseDrag(40, 60 - 174, {}); // two heights of 87: half the range
    EXPECT_DOUBLE_EQ(knob->Value(), 0.5);
    e.g->HandleMouseDrag(40, 60 - 348, {});
    EXPECT_DOUBLE_EQ(knob->Value(), 1.0);
    e.g->HandleMouseUp(40, 60 - 348, {});
}

TEST(KnobTextControl, DoubleClickAndAltClickFollowTheClickStyle)
{
    struct Case
    {
        int32_t format;
        int style;
        bool doubleClickOpensEntry;
        bool altClickRestoresDefault;
    };
    // VST2 and AAX take the standard click style, and RTAS takes the RTAS style.
    const Case cases[] = {
        {PluginBase::kFormatVST2, KnobTextControl::kClickStandard, false, false},
        {PluginBase::kFormatAAX, KnobTextControl::kClickStandard, false, false},
        {PluginBase::kFormatRTAS, KnobTextControl::kClickRtas, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        Editor e(c.format);
        MemBitmap strip(64, 8787);
        auto* knob = static_cast<KnobTextControl*>(
            e.g->AddControl(new KnobTextControl(&e.plug, kTextBox, 12, 38, 2, CoordKnobStrip(&strip),
                                                CachedValueStyle({255, 255, 255, 255}), 4.0)));
        EXPECT_EQ(knob->GetClickStyle(), c.style);
        // The default is 0.25; the second call moves the knob to 0.75, so a restore to the default
        // is visible.
        e.g->SetControlsFromParam(2, 0.25, true); // first host value: the default
        e.g->SetControlsFromParam(2, 0.75, true);

        MouseState alt;
        alt.alt = true;
        e.g->HandleMouseDown(40, 60, alt);
        e.g->HandleMouseUp(40, 60, alt);
        // Only the RTAS style treats Alt-click as a restore of the default. The standard style
        // leaves 0.75 in place.
        EXPECT_EQ(knob->Value(), c.altClickRestoresDefault ? 0.25 : 0.75);

        // The value is set back to 0.75, since the Alt-click may have reset it, so the
        // double-click result can be told apart.
        e.g->SetControlsFromParam(2, 0.75, true);
        e.g->HandleDoubleClick(40, 60, {});
        // In the RTAS style a double-click opens the entry and keeps the value. In the standard
        // style it restores the default, 0.25, and opens nothing.
        if (c.doubleClickOpensEntry)
        {
            ASSERT_EQ(e.g->entries.size(), 1u);
            EXPECT_EQ(e.g->entries[0].bounds, kTextBox);
            EXPECT_EQ(knob->Value(), 0.75);
        }
        else
        {
            EXPECT_TRUE(e.g->entries.empty());
            EXPECT_EQ(knob->Value(), 0.25);
        }
        // A click in the text box opens the entry in either style.
        e.g->entries.clear();
        // (20, 115) lies inside the text box.
        e.g->HandleMouseDown(20, 115, {});
        EXPECT_EQ(e.g->entries.size(), 1u);
    }
}
