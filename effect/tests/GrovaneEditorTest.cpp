// Grovane's editor as the effect builds it, on the recording window layer with the
// committed artwork: size, controls and their rectangles, the About overlay, RESET, the
// meters' wiring and the About text of each deliverable.
#include "effect/GrovaneEditor.h"
#include "effect/EditorButtons.h"
#include "effect/Grovane.h"
#include "effect/KnobTextControl.h"
#include "effect/MeterBar.h"
#include "graphics/BitmapCache.h"
#include "graphics/BitmapControl.h"
#include "graphics/FaderControl.h"
#include "graphics/TextControl.h"
#include "graphics/URLControl.h"
#include "graphics/tests/GraphicsFixtures.h"
#include "graphics/tests/RecordingGraphics.h"
#include "raster/BlendMode.h"
#include "raster/BlitBitmap.h"
#include "raster/CachedFont.h"
#include "raster/FillBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

struct Effect
{
    Effect() : plug(&host), g(static_cast<RecordingGraphics*>(plug.Editor())) {}
    TestHost host;
    Grovane plug;
    RecordingGraphics* g; // owned by plug
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

} // namespace

// Runs alone in its own process (see CMakeLists.txt): the bitmap cache is process-wide, so
// only the first editor of a process loads anything.
TEST(GrovaneEditorLoad, LoadsTheNineImagesOnceInTheirOrder)
{
    ASSERT_EQ(BitmapCache::Count(), 0);
    Effect e;
    ASSERT_NE(e.g, nullptr);
    const std::vector<std::pair<int, std::string>> expected = {
        {101, "resources/img/BG.png"},       {102, "resources/img/knobBig2.png"},
        {103, "resources/img/cursor.png"},   {104, "resources/img/about.png"},
        {106, "resources/img/reset.png"},    {105, "resources/img/aboutBG2.png"},
        {109, "resources/img/facebook.png"}, {107, "resources/img/youtube.png"},
        {108, "resources/img/twitter.png"},
    };
    EXPECT_EQ(e.g->loads, expected);
    EXPECT_EQ(BitmapCache::Count(), 9);
    Effect second;
    EXPECT_TRUE(second.g->loads.empty());
}

TEST(GrovaneEditor, IsTheEffectsSizeAndFrameRate)
{
    Effect e;
    ASSERT_NE(e.g, nullptr);
    EXPECT_EQ(e.g->EditorWidth(), 224);
    EXPECT_EQ(e.g->EditorHeight(), 434);
    EXPECT_EQ(e.g->FrameRate(), 25);
    ASSERT_NE(e.g->Surface(), nullptr);
    EXPECT_EQ(e.g->Surface()->Width(), 224);
    EXPECT_EQ(e.g->Surface()->Height(), 434);
}

TEST(GrovaneEditor, NineteenControlsInIndexOrderWithTheirRectangles)
{
    Effect e;
    ASSERT_EQ(e.g->ControlCount(), 19);
    struct Row
    {
        const std::type_info& type;
        Bounds bounds;
        int param;
    };
    const Row rows[] = {
        {typeid(BitmapControl), {0, 0, 224, 434}, -1},   {typeid(MeterBar), {104, 14, 117, 338}, -1},
        {typeid(MeterBar), {144, 14, 157, 338}, -1},     {typeid(FaderControl), {172, 7, 187, 345}, 0},
        {typeid(KnobTextControl), {12, 38, 76, 125}, 2}, {typeid(KnobTextControl), {12, 180, 76, 268}, 1},
        {typeid(TextControl), {50, 399, 70, 414}, -1},   {typeid(KnobTextControl), {12, 328, 76, 415}, 3},
        {typeid(ResetButton), {96, 407, 155, 428}, -1},  {typeid(AboutButton), {0, 0, 224, 434}, -1},
        {typeid(TextControl), {24, 75, 201, 200}, -1},   {typeid(TextControl), {24, 243, 201, 243}, -1},
        {typeid(URLControl), {52, 243, 171, 263}, -1},   {typeid(BitmapControl), {38, 292, 73, 326}, -1},
        {typeid(URLControl), {38, 292, 73, 326}, -1},    {typeid(BitmapControl), {95, 292, 129, 326}, -1},
        {typeid(URLControl), {95, 292, 129, 326}, -1},   {typeid(BitmapControl), {154, 292, 188, 326}, -1},
        {typeid(URLControl), {154, 292, 188, 326}, -1},
    };
    for (int i = 0; i < 19; ++i)
    {
        SCOPED_TRACE(i);
        Control* c = e.g->ControlAt(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(typeid(*c), rows[i].type);
        EXPECT_EQ(c->GetBounds(), rows[i].bounds);
        EXPECT_EQ(c->ParamIndex(), rows[i].param);
        EXPECT_EQ(c->GetBlend().method, i == 0 ? Blend::kOpaqueCopy : Blend::kSourceAlpha);
        EXPECT_EQ(c->GetBlend().weight, 1.0f);
    }
    // The Frequency knob's text box ends a row below its knob frame.
    EXPECT_EQ(e.g->ControlAt(5)->GetBounds().Height(), 88);
    EXPECT_EQ(e.g->ControlAt(4)->GetBounds().Height(), 87);
    EXPECT_EQ(e.g->ControlAt(7)->GetBounds().Height(), 87);
}

TEST(GrovaneEditor, ControlsCarryTheirArtworkStylesAndSettings)
{
    Effect e;
    const auto bitmapOf = [&](int i) { return static_cast<BitmapControl*>(e.g->ControlAt(i))->Bitmap(); };
    EXPECT_EQ(bitmapOf(0).bitmap, BitmapCache::Find(101));
    EXPECT_EQ(bitmapOf(8).bitmap, BitmapCache::Find(106));
    EXPECT_EQ(bitmapOf(8).frames, 2);
    EXPECT_EQ(bitmapOf(9).bitmap, BitmapCache::Find(105));
    EXPECT_EQ(bitmapOf(13).bitmap, BitmapCache::Find(107));
    EXPECT_EQ(bitmapOf(15).bitmap, BitmapCache::Find(109));
    EXPECT_EQ(bitmapOf(17).bitmap, BitmapCache::Find(108));

    auto* fader = static_cast<FaderControl*>(e.g->ControlAt(3));
    EXPECT_EQ(fader->Travel(), 338);
    EXPECT_EQ(fader->HandleLength(), 16);

    const Bounds textBoxes[] = {{15, 109, 70, 124}, {15, 253, 70, 268}, {15, 399, 55, 414}};
    const Bounds knobs[] = {{12, 38, 76, 125}, {12, 180, 76, 267}, {12, 328, 76, 415}};
    int k = 0;
    for (int i : {4, 5, 7})
    {
        auto* knob = static_cast<KnobTextControl*>(e.g->ControlAt(i));
        EXPECT_EQ(knob->TextBounds(), textBoxes[k]);
        EXPECT_EQ(knob->KnobBounds(), knobs[k]);
        EXPECT_EQ(knob->Gearing(), 4.0);
        EXPECT_EQ(knob->GetClickStyle(), KnobTextControl::kClickStandard);
        ++k;
    }

    struct StyleRow
    {
        int index;
        int size;
        ColourRGBA colour;
        int align;
    };
    const StyleRow styles[] = {
        {4, 14, {255, 255, 255, 255}, TextStyle::kRight},
        {6, 14, {255, 255, 255, 255}, TextStyle::kRight},
        {10, 12, {255, 255, 255, 255}, TextStyle::kCentre},
        {11, 14, {255, 100, 150, 255}, TextStyle::kCentre},
    };
    for (const StyleRow& s : styles)
    {
        SCOPED_TRACE(s.index);
        const TextStyle& style = e.g->ControlAt(s.index)->Style();
        EXPECT_STREQ(style.face, "Arial");
        EXPECT_EQ(style.size, s.size);
        EXPECT_EQ(style.colour, s.colour);
        EXPECT_EQ(style.align, s.align);
        EXPECT_EQ(style.style, TextStyle::kNormal);
        EXPECT_EQ(style.orientation, 0);
        EXPECT_EQ(style.quality, TextStyle::kQualityDefault);
        EXPECT_EQ(style.entryBackground, (ColourRGBA{255, 255, 255, 255}));
        EXPECT_EQ(style.entryText, (ColourRGBA{255, 0, 0, 0}));
    }
    EXPECT_STREQ(static_cast<TextControl*>(e.g->ControlAt(6))->Text(), "%");
    EXPECT_STREQ(static_cast<TextControl*>(e.g->ControlAt(10))->Text(), e.plug.AboutText());
    EXPECT_STREQ(static_cast<TextControl*>(e.g->ControlAt(11))->Text(), "tessaly.example");
    EXPECT_STREQ(e.plug.SiteText(), "tessaly.example");

    const char* addresses[] = {"https://tessaly.example/", "https://video.example/@tessaly",
                               "https://friends.example/tessaly", "https://chirp.example/tessaly"};
    int a = 0;
    for (int i : {12, 14, 16, 18})
        EXPECT_STREQ(static_cast<URLControl*>(e.g->ControlAt(i))->Address(), addresses[a++]);

    const Grovane::OverlayIndices& idx = e.plug.AboutOverlayIndices();
    EXPECT_EQ(idx.siteLink, 12);
    EXPECT_EQ(idx.videoIcon, 13);
    EXPECT_EQ(idx.videoLink, 14);
    EXPECT_EQ(idx.socialOneIcon, 15);
    EXPECT_EQ(idx.socialOneLink, 16);
    EXPECT_EQ(idx.socialTwoIcon, 17);
    EXPECT_EQ(idx.socialTwoLink, 18);
}

TEST(GrovaneEditor, OpensWithTheOverlayClosed)
{
    Effect e;
    EXPECT_FALSE(e.plug.AboutVisible());
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(e.g->ControlAt(i)->IsHidden(), i >= 10) << i;
    EXPECT_EQ(e.g->ControlAt(9)->Value(), 0.0);
    EXPECT_EQ(e.g->ControlAt(9)->HitBounds(), (Bounds{156, 407, 212, 426}));
    // The knobs, fader and RESET stay reachable under the closed overlay.
    e.g->HandleMouseDown(40, 60, {});
    EXPECT_EQ(e.g->CaptureIndex(), 4);
    e.g->HandleMouseUp(40, 60, {});
    e.g->HandleMouseDown(120, 415, {});
    EXPECT_EQ(e.g->CaptureIndex(), 8);
    e.g->HandleMouseUp(120, 415, {});
}

TEST(GrovaneEditor, AboutClickOpensTheOverlayAndAClickOutsideItsContentsClosesIt)
{
    Effect e;
    Control* about = e.g->ControlAt(9);
    e.g->HandleMouseDown(180, 415, {});
    e.g->HandleMouseUp(180, 415, {});
    EXPECT_TRUE(e.plug.AboutVisible());
    EXPECT_EQ(about->Value(), 1.0);
    for (int i = 10; i < 19; ++i)
        EXPECT_FALSE(e.g->ControlAt(i)->IsHidden()) << i;
    // The hit area grows with the next redraw.
    EXPECT_EQ(about->HitBounds(), (Bounds{156, 407, 212, 426}));
    Bounds dirty;
    ASSERT_TRUE(e.g->GatherDirty(dirty));
    e.g->RenderDirty(dirty);
    EXPECT_EQ(about->HitBounds(), (Bounds{0, 0, 224, 434}));

    // An icon's link takes its click and the overlay stays open; so does the About text.
    e.g->HandleMouseDown(50, 300, {});
    e.g->HandleMouseUp(50, 300, {});
    ASSERT_EQ(e.g->urls.size(), 1u);
    EXPECT_EQ(e.g->urls[0].url, "https://video.example/@tessaly");
    e.g->HandleMouseDown(100, 100, {});
    e.g->HandleMouseUp(100, 100, {});
    EXPECT_TRUE(e.plug.AboutVisible());

    // Anywhere else, a knob's place included, closes it.
    e.g->HandleMouseDown(40, 60, {});
    e.g->HandleMouseUp(40, 60, {});
    EXPECT_FALSE(e.plug.AboutVisible());
    EXPECT_EQ(about->Value(), 0.0);
    for (int i = 10; i < 19; ++i)
        EXPECT_TRUE(e.g->ControlAt(i)->IsHidden()) << i;
    e.g->RenderDirty({0, 0, 224, 434});
    EXPECT_EQ(about->HitBounds(), (Bounds{156, 407, 212, 426}));
    EXPECT_TRUE(e.host.requests.empty()) << "no parameter edit reached the host";
}

namespace
{

// A copy of w x h pixels of a bitmap, row by row.
std::vector<PackedPixel> Pixels(RasterBitmap& bitmap, int w, int h)
{
    std::vector<PackedPixel> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(bitmap.PixelData()[y * bitmap.RowStride() + x]);
    return pixels;
}

std::vector<PackedPixel> Pixels(Graphics& g)
{
    return Pixels(*g.Surface(), g.EditorWidth(), g.EditorHeight());
}

// pixels with the About overlay drawn over them as its control draws it.
std::vector<PackedPixel> WithOverlay(const std::vector<PackedPixel>& pixels, Graphics& g)
{
    const int w = g.EditorWidth();
    const int h = g.EditorHeight();
    MemBitmap picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.PixelData()[y * picture.RowStride() + x] = pixels[static_cast<std::size_t>(y * w + x)];
    const Control* about = g.ControlAt(9);
    BlitBitmap(&picture, BitmapCache::Find(105), 0, 0, nullptr, about->GetBlend().weight,
               BlendModeWord(about->GetBlend().method));
    return Pixels(picture, w, h);
}

void Feed(Grovane& plug, double level)
{
    std::vector<double> in(1024, level), in2(1024, level), out(1024), out2(1024);
    double* ins[] = {in.data(), in2.data()};
    double* outs[] = {out.data(), out2.data()};
    plug.Process(ins, outs, 1024);
}

// One editor tick: the dirty controls drawn. Answers the rectangle drawn.
Bounds Tick(Graphics& g)
{
    Bounds dirty;
    if (g.GatherDirty(dirty))
        g.RenderDirty(dirty);
    return dirty;
}

} // namespace

// The overlay over the editor, pixel by pixel: under it the controls 0-8 as they were (the
// overlay is translucent), on it 10-18; the meters go on being drawn under it on every
// tick; closed, nothing of it or of 10-18 is left.
TEST(GrovaneEditor, TheAboutOverlayCoversTheControlsAndCarriesItsOwnInPixels)
{
    Effect e;
    RecordingGraphics& g = *e.g;
    const int w = g.EditorWidth();
    Feed(e.plug, 0.5);
    g.RenderDirty({0, 0, 224, 434});
    const std::vector<PackedPixel> closed = Pixels(g);

    g.HandleMouseDown(180, 415, {});
    g.HandleMouseUp(180, 415, {});
    ASSERT_TRUE(e.plug.AboutVisible());
    Tick(g);
    const std::vector<PackedPixel> open = Pixels(g);
    const std::vector<PackedPixel> expected = WithOverlay(closed, g);
    // Which pixels the overlay's contents (controls 10-18) may touch: their bounds, and for
    // the two texts (not clipped to their bounds) the box their text measures, with room
    // for antialiasing.
    std::vector<bool> contents(open.size(), false);
    for (int i = 10; i < 19; ++i)
    {
        Bounds region = g.ControlAt(i)->GetBounds();
        if (i == 10 || i == 11)
        {
            auto* text = static_cast<TextControl*>(g.ControlAt(i));
            TextStyle style = text->Style();
            Bounds measured = region;
            ASSERT_TRUE(g.MeasureText(style, text->Text(), measured));
            region = Union(
                region, Bounds{measured.left - 2, measured.top - 2, measured.right + 2, measured.bottom + 2});
        }
        const Bounds b = Clip(region, Bounds{0, 0, 224, 434});
        int drawn = 0;
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x)
            {
                const auto k = static_cast<std::size_t>(y * w + x);
                contents[k] = true;
                drawn += open[k] != expected[k];
            }
        // The links draw nothing; the texts and icons do.
        if (i == 10 || i == 11 || i == 13 || i == 15 || i == 17)
        {
            EXPECT_GT(drawn, 100) << "control " << i << " is not drawn on the overlay";
        }
    }
    int elsewhere = 0;
    for (std::size_t k = 0; k < open.size(); ++k)
        elsewhere += !contents[k] && open[k] != expected[k];
    EXPECT_EQ(elsewhere, 0)
        << "pixels outside the overlay's contents that are not the overlay over the editor";

    // Ticks with new levels: the meters are drawn again under the overlay each time, and
    // nothing outside them changes (no control reaching into the redrawn part draws over
    // the overlay elsewhere).
    const Bounds meters = Union(g.ControlAt(1)->GetBounds(), g.ControlAt(2)->GetBounds());
    Feed(e.plug, 1.0);
    Tick(g); // 10-18 once more, as their redraw-again asks
    Feed(e.plug, 0.25);
    EXPECT_EQ(Tick(g), meters);
    Feed(e.plug, 1.0);
    EXPECT_EQ(Tick(g), meters);
    const std::vector<PackedPixel> ticked = Pixels(g);
    int otherChanges = 0;
    for (int y = 0; y < 434; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto k = static_cast<std::size_t>(y * w + x);
            otherChanges += !meters.Contains(x, y) && ticked[k] != open[k];
        }
    EXPECT_EQ(otherChanges, 0);

    // Closed: the editor as it was, at the new levels, without a pixel of the overlay or its
    // contents; and the ticked picture was that editor with the overlay over it.
    g.HandleMouseDown(40, 60, {});
    g.HandleMouseUp(40, 60, {});
    ASSERT_FALSE(e.plug.AboutVisible());
    Tick(g);
    const std::vector<PackedPixel> closedAgain = Pixels(g);
    const std::vector<PackedPixel> expectedTicked = WithOverlay(closedAgain, g);
    int leftOver = 0;
    int meterMismatch = 0;
    for (int y = 0; y < 434; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto k = static_cast<std::size_t>(y * w + x);
            if (!meters.Contains(x, y))
                leftOver += closedAgain[k] != closed[k];
            else if (!contents[k])
                meterMismatch += ticked[k] != expectedTicked[k];
        }
    EXPECT_EQ(leftOver, 0);
    EXPECT_EQ(meterMismatch, 0);
}

TEST(GrovaneEditor, ResetRestoresEveryDefaultAndADoubleClickResetsOnce)
{
    Effect e;
    const double defaults[] = {0.0, 80.0, 1.5, 100.0};
    const double moved[] = {12.0, 500.0, 4.0, 30.0};
    for (int i = 0; i < 4; ++i)
    {
        e.plug.ParamAt(i)->SetValue(moved[i]);
        e.plug.ParamChanged(i);
        e.g->SetControlsFromParam(i, moved[i], false);
    }
    e.g->HandleMouseDown(120, 415, {});
    e.g->HandleMouseUp(120, 415, {});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(e.plug.ParamAt(i)->Value(), defaults[i]) << i;
    EXPECT_EQ(e.plug.GainFactor(), 1.0);
    EXPECT_EQ(e.plug.WetAmount(), 1.0);
    EXPECT_EQ(e.g->ControlAt(5)->Value(), e.plug.ParamAt(1)->AsNormalized());
    EXPECT_EQ(e.g->ControlAt(3)->Value(), 0.5);
    EXPECT_EQ(e.g->ControlAt(8)->Value(), 0.0);

    // The second click of a double click arrives as a double click: no second reset.
    e.plug.ParamAt(0)->SetValue(6.0);
    e.g->HandleDoubleClick(120, 415, {});
    EXPECT_EQ(e.plug.ParamAt(0)->Value(), 6.0);
}

TEST(GrovaneEditor, MetersShowTheInputAndOutputLevels)
{
    Effect e;
    // Mix 0 and Gain -6 dB: the output is the input at half amplitude.
    e.plug.ParamAt(Grovane::kMix)->SetValue(0.0);
    e.plug.ParamChanged(Grovane::kMix);
    e.plug.ParamAt(Grovane::kGain)->SetValue(20.0 * std::log10(0.5));
    e.plug.ParamChanged(Grovane::kGain);
    std::vector<double> in(1024, 1.0), out(1024, 0.0), in2(1024, 1.0), out2(1024, 0.0);
    double* ins[] = {in.data(), in2.data()};
    double* outs[] = {out.data(), out2.data()};
    e.plug.Process(ins, outs, 1024);
    ASSERT_EQ(e.plug.InputLevel(), 1.0);
    ASSERT_NEAR(e.plug.OutputLevel(), 0.5, 1e-12);

    e.g->RenderDirty({0, 0, 224, 434});
    // Each slot shows its bar over the background artwork: the bar colour filled over the
    // background's pixel, rows above the bar's top untouched.
    RasterBitmap* bg = BitmapCache::Find(101);
    ASSERT_NE(bg, nullptr);
    const auto expect = [&](int x, int y, double level)
    {
        MemBitmap one(1, 1);
        one.PixelData()[0] = bg->PixelData()[y * bg->RowStride() + x];
        if (level > 0.0)
            FillBitmapRect(&one, 0, 0, 1, 1, MeterBar::BarColour(level), 1.0f, BlendUseSourceAlpha);
        EXPECT_EQ(SurfacePixel(*e.g, x, y), one.PixelData()[0]) << x << "," << y;
    };
    expect(110, 14, 1.0);
    expect(110, 337, 1.0);
    expect(150, 14 + 26, 0.0);
    expect(150, 14 + 27, e.plug.OutputLevel());
    expect(150, 337, e.plug.OutputLevel());
}

TEST(GrovaneEditorAbout, TextOfEachDeliverableLineByLine)
{
    struct Case
    {
        int format;
        const char* name;
        int bits;
        const char* third;
    };
    const Case cases[] = {
        {PluginBase::kFormatVST2, "VST2", 64, "Format: VST 2 - 64 Bit"},
        {PluginBase::kFormatAAX, "AAX", 32, "Format: AAX - 32 Bit"},
        {PluginBase::kFormatRTAS, "RTAS", 32, "Format: RTAS - 32 Bit"},
        {PluginBase::kFormatStandalone, "Standalone", 64, "Format: Standalone - 64 Bit"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string text = grovane_editor::AboutText(c.format, c.name, 0x10201, c.bits);
        const std::vector<std::string> expected = {"Grovane ",
                                                   "v1.2.1",
                                                   c.third,
                                                   "",
                                                   "2026 Tessaly",
                                                   "All rights reserved.",
                                                   "",
                                                   "Credits",
                                                   "Signal design: A. Tessaly",
                                                   "Interface: B. Tessaly",
                                                   "Testing: C. Tessaly"};
        EXPECT_EQ(Lines(text), expected);
        EXPECT_NE(text.back(), '\n');
    }
    EXPECT_EQ(Lines(grovane_editor::AboutText(PluginBase::kFormatVST2, "VST2", 0x030A0F, 64))[1], "v3.10.15");
    // The plug-in's own text, built for the test adapter on this machine's word size.
    TestHost host;
    Grovane plug(&host);
    EXPECT_EQ(Lines(plug.AboutText())[2],
              std::string("Format: Standalone - ") + (sizeof(void*) == 8 ? "64" : "32") + " Bit");
}

#ifdef _WIN32
namespace
{

// The box of the pixels that differ from colour, or an empty box.
struct InkBox
{
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive; right < left when empty
    bool Empty() const { return right < left; }
};

InkBox InkOf(const std::vector<PackedPixel>& pixels, int w, int h, PackedPixel background)
{
    InkBox box{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((pixels[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF) != (background & 0xFFFFFF))
            {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

} // namespace

// The editor's texts as GDI draws them for every Windows user (the native way, taken here
// under Wine on request) against the cached glyphs Wine gets: the ink of each text lies in
// the same box within a pixel. The pixels inside differ by antialiasing only; the figures
// are printed.
TEST(GrovaneEditorText, NativeTextMatchesTheCachedGlyphsInkBoxes)
{
    Effect e;
    RecordingGraphics& g = *e.g;
    const int w = g.EditorWidth();
    const int h = g.EditorHeight();
    constexpr PackedPixel kBackground = 0xFF203040;
    struct Text
    {
        const char* name;
        TextStyle style;
        std::string text;
        Bounds bounds;
    };
    std::vector<Text> texts;
    for (int index : {4, 5, 7})
    {
        auto* knob = static_cast<KnobTextControl*>(g.ControlAt(index));
        char value[PluginParam::kFormatSize] = {};
        e.plug.ParamAt(knob->ParamIndex())->FormatCurrent(value, sizeof value);
        texts.push_back({"value", knob->Style(), value, knob->TextBounds()});
    }
    for (int index : {6, 10, 11})
    {
        auto* text = static_cast<TextControl*>(g.ControlAt(index));
        texts.push_back({index == 6    ? "percent"
                         : index == 10 ? "about"
                                       : "site",
                         text->Style(), text->Text(), text->GetBounds()});
    }
    auto draw = [&](Text& t, bool native)
    {
        FillSurface(g, kBackground);
        AllowNativeTextUnderWine(native);
        TextStyle style = t.style;
        EXPECT_TRUE(g.DrawTextInRect(style, t.text.c_str(), t.bounds));
        AllowNativeTextUnderWine(false);
        return Pixels(g);
    };
    for (Text& t : texts)
    {
        const std::vector<PackedPixel> cached = draw(t, false);
        const std::vector<PackedPixel> native = draw(t, true);
        const InkBox a = InkOf(cached, w, h, kBackground);
        const InkBox b = InkOf(native, w, h, kBackground);
        ASSERT_FALSE(a.Empty()) << t.text;
        ASSERT_FALSE(b.Empty()) << t.text;
        // The pixels inside the two boxes together: how many differ, and by how much.
        int differing = 0;
        int largest = 0;
        long long total = 0;
        for (int y = std::min(a.top, b.top); y <= std::max(a.bottom, b.bottom); ++y)
            for (int x = std::min(a.left, b.left); x <= std::max(a.right, b.right); ++x)
            {
                const PackedPixel p = cached[static_cast<std::size_t>(y * w + x)];
                const PackedPixel q = native[static_cast<std::size_t>(y * w + x)];
                const int d = std::max({std::abs(static_cast<int>(PixelR(p)) - static_cast<int>(PixelR(q))),
                                        std::abs(static_cast<int>(PixelG(p)) - static_cast<int>(PixelG(q))),
                                        std::abs(static_cast<int>(PixelB(p)) - static_cast<int>(PixelB(q)))});
                differing += d > 0;
                largest = std::max(largest, d);
                total += d;
            }
        const int area = (std::max(a.right, b.right) - std::min(a.left, b.left) + 1) *
                         (std::max(a.bottom, b.bottom) - std::min(a.top, b.top) + 1);
        std::string shown = t.text.substr(0, 12);
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        std::printf("%-7s %-12s cached ink %3d..%3d x %3d..%3d  native ink %3d..%3d x %3d..%3d  "
                    "differing %4d of %5d pixels, largest %3d, mean %.2f\n",
                    t.name, shown.c_str(), a.left, a.right, a.top, a.bottom, b.left, b.right, b.top, b.bottom,
                    differing, area, largest, static_cast<double>(total) / area);
        EXPECT_LE(std::abs(a.left - b.left), 1) << t.text;
        // The About text's widest line (27 characters) ends 2 pixels further right in the
        // cached way than GDI draws it: the glyphs' whole-pixel advances add up over a long
        // line. Its other lines differ in placement by design: GDI centres each line, the
        // cached way starts every line where the widest one starts.
        EXPECT_LE(std::abs(a.right - b.right),
                  t.style.align == TextStyle::kCentre && t.name == std::string("about") ? 2 : 1)
            << t.text;
        EXPECT_LE(std::abs(a.top - b.top), 1) << t.text;
        EXPECT_LE(std::abs(a.bottom - b.bottom), 1) << t.text;
    }
}
#endif
