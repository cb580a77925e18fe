// Redrawing: dirty union, draw order, clipping to the redraw rectangle, exact surface
// pixels of bitmap draws with each blend, filmstrip frames.
#include "graphics/BitmapCache.h"
#include "graphics/BitmapControl.h"
#include "graphics/tests/GraphicsFixtures.h"
#include "graphics/tests/RecordingGraphics.h"

#include <gtest/gtest.h>

namespace
{

// Fill colour for every fresh surface, so any pixel that still equals it was never written by a
// draw.
constexpr PackedPixel kUntouched = 0xFF123456;

// A control that logs its draw and then draws a bitmap region with fixed arguments.
class RegionControl : public LogControl
{
public:
    // srcX and srcY pick the source pixel shown at the bounds' top-left corner. A null drawBlend
    // reaches DrawBitmapRegion as no blend, which the blend cases show acts like source alpha.
    RegionControl(std::vector<std::string>* log, const char* name, const Bounds& bounds, const BitmapRef& ref,
                  int srcX = 0, int srcY = 0, const Blend* drawBlend = nullptr)
        : LogControl(log, name, bounds), ref(ref), srcX(srcX), srcY(srcY), drawBlend(drawBlend)
    {
    }
    // Logs first and only then draws, so a control that draws nothing still shows up in the log as
    // asked to render.
    bool Render(Graphics& g) override
    {
        LogControl::Render(g);
        // Passes the draw's answer back as the render answer.
        return g.DrawBitmapRegion(ref, bounds, srcX, srcY, drawBlend);
    }
    BitmapRef ref;
    int srcX, srcY;
    // Not owned; it must outlive the control. In the blend test it points into the parameter case.
    const Blend* drawBlend;
};

// A control that draws one frame of a filmstrip.
class FrameControl : public Control
{
public:
    // The frame number is 1-based: frame 1 starts at row 0 in the filmstrip test.
    FrameControl(const Bounds& bounds, const BitmapRef& ref, int frame)
        : Control(nullptr, bounds), ref(ref), frame(frame)
    {
    }
    bool Render(Graphics& g) override { return g.DrawBitmapFrame(ref, bounds, frame, &blend); }
    BitmapRef ref;
    int frame;
};

// Marks every listed control clean, so only controls marked dirty afterwards feed GatherDirty's
// union.
void CleanAll(Graphics& g)
{
    for (int i = 0; i < g.ControlCount(); ++i)
        g.ControlAt(i)->MarkClean();
}

// Describes the whole bitmap. The frames count splits its height into equal strips, and the
// default of 1 makes the whole bitmap one frame.
BitmapRef Ref(RasterBitmap* bitmap, int frames = 1)
{
    return BitmapRef{bitmap, bitmap->Width(), bitmap->Height(), frames};
}

// A fresh editor with a surface filled with kUntouched.
struct Editor
{
    // PrepareSurfaces must come before FillSurface, because Surface() is null until then (see the
    // test with no PrepareSurfaces).
    explicit Editor(int w = 100, int h = 100) : g(nullptr, w, h, 25)
    {
        g.PrepareSurfaces();
        FillSurface(g, kUntouched);
    }
    RecordingGraphics g;
    std::vector<std::string> log;
};

} // namespace

TEST(GraphicsRedraw, DirtyUnionIsRedrawnBackgroundFirstThenIntersectingControlsInListOrder)
{
    Editor e;
    // Resource 7001 yields a 100×100 coordinate bitmap, so each background pixel reveals which
    // position it was copied from.
    e.g.images[7001] = [] { return static_cast<RasterBitmap*>(MakeCoordBitmap(100, 100)); };
    std::unique_ptr<MemBitmap> red(MakeSolidBitmap(10, 10, 0xFFFF0000));
    auto* a = e.g.AddControl(new RegionControl(&e.log, "a", {10, 10, 20, 20}, Ref(red.get())));
    auto* b = e.g.AddControl(new LogControl(&e.log, "b", {50, 5, 60, 15}));
    e.g.AddControl(new LogControl(&e.log, "far", {70, 70, 80, 80}));
    e.g.AddControl(new LogControl(&e.log, "between", {30, 8, 40, 12}));
    // Added last but placed at index 0 (see the build tests), so it is drawn before every control.
    ASSERT_NE(e.g.AddBackground(7001, "background.png"), nullptr);
    CleanAll(e.g);
    a->MarkDirty(false);
    b->MarkDirty(false);

    Bounds dirty;
    ASSERT_TRUE(e.g.GatherDirty(dirty));
    // Union of a {10,10,20,20} and b {50,5,60,15}: left 10, top 5, right 60, bottom 20. The clean
    // controls add nothing.
    EXPECT_EQ(dirty, (Bounds{10, 5, 60, 20}));
    EXPECT_TRUE(e.g.RenderDirty(dirty));

    // "far" lies outside the rectangle and is skipped. "between" is clean but intersects the
    // rectangle, so it is redrawn too, after a and b in list order.
    EXPECT_EQ(e.log, (std::vector<std::string>{"a.render", "b.render", "between.render"}));
    // The paint request records exactly one rectangle: the union.
    ASSERT_EQ(e.g.painted.size(), 1u);
    EXPECT_EQ(e.g.painted[0], (Bounds{10, 5, 60, 20}));
    // The background was drawn inside the rectangle only, and before control a.
    EXPECT_EQ(SurfacePixel(e.g, 10, 5), MakePackedPixel(255, 0, 5, 10));
    EXPECT_EQ(SurfacePixel(e.g, 59, 19), MakePackedPixel(255, 0, 19, 59));
    // Red because control a draws after the opaque background it covers.
    EXPECT_EQ(SurfacePixel(e.g, 15, 15), 0xFFFF0000u);
    // Right and bottom edges are exclusive. Column 60 and row 20 stay untouched, as does column 9
    // to the left.
    EXPECT_EQ(SurfacePixel(e.g, 60, 10), kUntouched);
    EXPECT_EQ(SurfacePixel(e.g, 9, 10), kUntouched);
    EXPECT_EQ(SurfacePixel(e.g, 30, 20), kUntouched);
    Bounds none;
    // RenderDirty leaves every control clean, so nothing is gathered on the next pass.
    EXPECT_FALSE(e.g.GatherDirty(none));
    EXPECT_TRUE(none.Empty());
}

TEST(GraphicsRedraw, TouchingTheRightOrBottomEdgeIsAskedAndDrawsNothingTouchingTheLeftIsNot)
{
    Editor e;
    std::unique_ptr<MemBitmap> red(MakeSolidBitmap(10, 10, 0xFFFF0000));
    e.g.AddControl(new RegionControl(&e.log, "right", {20, 10, 30, 20}, Ref(red.get())));
    e.g.AddControl(new RegionControl(&e.log, "below", {10, 20, 20, 30}, Ref(red.get())));
    e.g.AddControl(new RegionControl(&e.log, "left", {0, 10, 10, 20}, Ref(red.get())));
    e.g.AddControl(new RegionControl(&e.log, "above", {10, 0, 20, 10}, Ref(red.get())));
    // "right" and "below" start exactly at the rectangle's right and bottom edges, so they are
    // asked to render. Their draws clip to an empty area. "left" and "above" end exactly at its
    // left and top edges and are not asked at all.
    EXPECT_TRUE(e.g.RenderDirty({10, 10, 20, 20}));
    EXPECT_EQ(e.log, (std::vector<std::string>{"right.render", "below.render"}));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(SurfacePixel(e.g, x, y), kUntouched) << x << "," << y;
}

TEST(GraphicsRedraw, HiddenDirtyControlIsNotDrawnButBecomesClean)
{
    Editor e;
    auto* shown = e.g.AddControl(new LogControl(&e.log, "shown", {0, 0, 10, 10}));
    auto* hidden = e.g.AddControl(new LogControl(&e.log, "hidden", {0, 0, 10, 10}));
    CleanAll(e.g);
    // Marks the control dirty for two cycles, per the trailing comment and the checks below.
    hidden->SetHidden(true); // dirty now and on the next cycle
    shown->MarkDirty(false);

    Bounds dirty;
    ASSERT_TRUE(e.g.GatherDirty(dirty));
    e.g.RenderDirty(dirty);
    EXPECT_EQ(e.log, std::vector<std::string>{"shown.render"});
    EXPECT_FALSE(shown->NeedsRedraw());
    // A hidden control is never rendered, but its dirty state still runs its course.
    EXPECT_TRUE(hidden->NeedsRedraw()); // the second of its two cycles

    e.log.clear();
    Bounds again;
    ASSERT_TRUE(e.g.GatherDirty(again));
    e.g.RenderDirty(again);
    // The second cycle's dirty rectangle is the hidden control's bounds, and shown is redrawn
    // because it overlaps them.
    EXPECT_EQ(e.log, std::vector<std::string>{"shown.render"}); // overlaps the hidden one
    EXPECT_FALSE(hidden->NeedsRedraw());
}

TEST(GraphicsRedraw, AControlThatRebuildsTheEditorWhileDrawingEndsTheRedrawSafely)
{
    // Draws once, then empties the editor (and so deletes itself).
    class Rebuilder : public LogControl
    {
    public:
        using LogControl::LogControl;
        bool Render(Graphics& g) override
        {
            LogControl::Render(g);
            // This call deletes the control running this method, so nothing below may touch a
            // member.
            g.SetEditorSize(100, 100);
            return true;
        }
    };
    Editor e;
    e.g.AddControl(new Rebuilder(&e.log, "rebuilder", {0, 0, 10, 10}));
    e.g.AddControl(new LogControl(&e.log, "after", {0, 0, 10, 10}));
    EXPECT_TRUE(e.g.RenderDirty({0, 0, 10, 10}));
    // The redraw stops as soon as the list is emptied. "after" is never reached, and the answer is
    // still true.
    EXPECT_EQ(e.log, std::vector<std::string>{"rebuilder.render"});
    EXPECT_EQ(e.g.ControlCount(), 0);
}

TEST(GraphicsRedraw, NoControlsDrawsNothingAndAnswersTrue)
{
    Editor e;
    Bounds dirty;
    // Without controls, nothing is dirty.
    EXPECT_FALSE(e.g.GatherDirty(dirty));
    // A redraw with nothing to draw answers true without asking for a paint.
    EXPECT_TRUE(e.g.RenderDirty({0, 0, 100, 100}));
    EXPECT_TRUE(e.g.painted.empty());
}

TEST(GraphicsRedraw, AnswerIsThePaintAnswer)
{
    Editor e;
    e.g.AddControl(new LogControl(&e.log, "c", {0, 0, 10, 10}));
    e.g.paintAnswer = false;
    // RenderDirty hands back RecordingGraphics's paint answer unchanged.
    EXPECT_FALSE(e.g.RenderDirty({0, 0, 10, 10}));
}

TEST(GraphicsDraw, RegionIsClippedToTheRedrawRectangleWithTheSourceOffsetKept)
{
    Editor e;
    std::unique_ptr<MemBitmap> coords(MakeCoordBitmap(50, 50));
    e.g.AddControl(new RegionControl(&e.log, "r", {10, 10, 30, 30}, Ref(coords.get()), 5, 7));
    // Redraw rectangle ∩ control bounds = {15,12,30,30}. The source offset (5,7) still counts from
    // the control's corner (10,10), not from the clipped corner.
    e.g.RenderDirty({15, 12, 40, 40});
    // Target (15, 12, 30, 30); surface (x, y) shows source (5 + x - 10, 7 + y - 10).
    EXPECT_EQ(SurfacePixel(e.g, 15, 12), MakePackedPixel(255, 0, 9, 10));
    // Surface (29,29) maps to source (5+19, 7+19) = (24,26), giving blue 24 and green 26.
    EXPECT_EQ(SurfacePixel(e.g, 29, 29), MakePackedPixel(255, 0, 26, 24));
    // One pixel beyond each edge of the clipped target, all four edges checked.
    EXPECT_EQ(SurfacePixel(e.g, 14, 12), kUntouched);
    EXPECT_EQ(SurfacePixel(e.g, 15, 11), kUntouched);
    EXPECT_EQ(SurfacePixel(e.g, 30, 29), kUntouched);
    EXPECT_EQ(SurfacePixel(e.g, 29, 30), kUntouched);
}

TEST(GraphicsDraw, EmptyOrDegenerateBoundsDrawNothing)
{
    Editor e;
    std::unique_ptr<MemBitmap> red(MakeSolidBitmap(10, 10, 0xFFFF0000));
    // Non-empty for the editor (it is rendered), but a block without area for the blit.
    auto* degenerate = new RegionControl(&e.log, "degenerate", {5, 5, 5, 5}, Ref(red.get()));
    e.g.AddControl(degenerate);
    e.g.RenderDirty({0, 0, 100, 100});
    EXPECT_EQ(e.log, std::vector<std::string>{"degenerate.render"});
    // An empty target, and one entirely off the surface, each answer true and write no pixel.
    EXPECT_TRUE(e.g.DrawBitmapRegion(Ref(red.get()), Bounds{}, 0, 0, nullptr));
    EXPECT_TRUE(e.g.DrawBitmapRegion(Ref(red.get()), Bounds{-20, -20, -10, -10}, 0, 0, nullptr));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(SurfacePixel(e.g, x, y), kUntouched) << x << "," << y;
}

// Exact pixels of each blend over destination 0xC80000FF (alpha 200, blue 255).
struct BlendCase
{
    // Used as the generated test name.
    const char* name;
    PackedPixel source;
    Blend blend;
    // When false, the case passes a null blend instead of &blend.
    bool useBlend;
    PackedPixel expected;
};

// Parameterised suite: each BlendCase runs as its own test.
class GraphicsBlend : public testing::TestWithParam<BlendCase>
{
};

TEST_P(GraphicsBlend, DrawsTheExactPixel)
{
    const BlendCase& c = GetParam();
    // A 4×4 editor whose surface is then refilled with the shared destination colour. The whole
    // surface is one control.
    Editor e(4, 4);
    FillSurface(e.g, 0xC80000FF);
    std::unique_ptr<MemBitmap> src(MakeSolidBitmap(4, 4, c.source));
    e.g.AddControl(
        new RegionControl(&e.log, "r", {0, 0, 4, 4}, Ref(src.get()), 0, 0, c.useBlend ? &c.blend : nullptr));
    e.g.RenderDirty({0, 0, 4, 4});
    // On failure, prints the actual pixel in hex for comparison with expected.
    EXPECT_EQ(SurfacePixel(e.g, 1, 1), c.expected) << std::hex << SurfacePixel(e.g, 1, 1);
}

// Worked by hand from D = S + (D - S) * k / 256 (truncating toward zero):
// - alpha 128, full weight: k = 255 - 128 = 127; R 255 + (0 - 255) * 127 / 256 = 129,
//   B 0 + 255 * 127 / 256 = 126; alpha min(255, 200 + 128) = 255.
// - grayed (w 64) over alpha 255: w' = 64 * 256 / 256 = 64, k = 192; R 255 - 191 = 64,
//   B 0 + 255 * 192 / 256 = 191; alpha min(255, 200 + 64) = 255.
// - add (w' 256): R clamp(0 + 100) = 100, B clamp(255 + 0) = 255, alpha clamp(200 + 255).
INSTANTIATE_TEST_SUITE_P(
    Methods, GraphicsBlend,
    testing::Values(
        BlendCase{"OpaqueCopyTakesAlphaToo", 0x80FF0000, {Blend::kOpaqueCopy, 1.0f}, true, 0x80FF0000},
        BlendCase{"SourceAlpha128", 0x80FF0000, {Blend::kSourceAlpha, 1.0f}, true, 0xFF81007E},
        BlendCase{"NoBlendIsSourceAlpha", 0x80FF0000, {}, false, 0xFF81007E},
        BlendCase{"UnknownMethodIsSourceAlpha", 0x80FF0000, {99, 1.0f}, true, 0xFF81007E},
        BlendCase{
            "SourceAlphaZeroLeavesTheDestination", 0x00FF0000, {Blend::kSourceAlpha, 1.0f}, true, 0xC80000FF},
        BlendCase{"GrayedQuarterWeight", 0xFFFF0000, {Blend::kSourceAlpha, 0.25f}, true, 0xFF4000BF},
        BlendCase{"AddWithSourceAlpha", 0xFF640000, {Blend::kAdd, 1.0f}, true, 0xFF6400FF}),
    [](const testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST(GraphicsDraw, DrawingBeforeTheSurfaceExistsOrWithoutABitmapDoesNothing)
{
    // Without PrepareSurfaces there is no surface. Draws become no-ops, but controls are still
    // rendered and answer true.
    RecordingGraphics g(nullptr, 100, 100, 25); // no PrepareSurfaces
    std::unique_ptr<MemBitmap> red(MakeSolidBitmap(10, 10, 0xFFFF0000));
    std::vector<std::string> log;
    g.AddControl(new RegionControl(&log, "r", {0, 0, 10, 10}, Ref(red.get())));
    // A default BitmapRef has no bitmap, and drawing it changes nothing.
    g.AddControl(new RegionControl(&log, "none", {0, 0, 10, 10}, BitmapRef{}));
    EXPECT_TRUE(g.RenderDirty({0, 0, 100, 100}));
    EXPECT_EQ(log, (std::vector<std::string>{"r.render", "none.render"}));
    // A null bitmap in a frame draw also answers true.
    EXPECT_TRUE(g.DrawBitmapFrame(BitmapRef{nullptr, 10, 100, 10}, {0, 0, 10, 10}, 5, nullptr));
    EXPECT_EQ(g.Surface(), nullptr);
}

// Start row = trunc(height * (frame - 1) / frames + 0.5). Example: 100 rows in 3 frames, frame 3:
// 66.67 + 0.5 → 67.
TEST(GraphicsDraw, FilmstripFrameOffsetsRoundToNearestRow)
{
    // 640 rows in 64 frames: frame 64 starts at trunc(640 * 63 / 64 + 0.5) = 630.
    std::unique_ptr<MemBitmap> strip(MakeCoordBitmap(4, 640));
    struct Case
    {
        int height, frames, frame, row;
    };
    const Case cases[] = {{640, 64, 1, 0}, {640, 64, 2, 10}, {640, 64, 64, 630},
                          {100, 3, 2, 33}, {100, 3, 3, 67},  {640, 1, 5, 0}};
    for (const Case& c : cases)
    {
        Editor e(4, 10);
        BitmapRef ref{strip.get(), 4, c.height, c.frames};
        e.g.AddControl(new FrameControl({0, 0, 4, 10}, ref, c.frame));
        e.g.RenderDirty({0, 0, 4, 10});
        // Coordinate bitmap encoding: row = R << 8 | G, and blue is the column (2 here).
        EXPECT_EQ(SurfacePixel(e.g, 2, 0), MakePackedPixel(255, c.row >> 8, c.row & 0xFF, 2))
            << c.height << "/" << c.frames << " frame " << c.frame;
    }
}

TEST(GraphicsDraw, BitmapControlDrawsTheFrameOfItsValue)
{
    std::unique_ptr<MemBitmap> strip(MakeCoordBitmap(4, 640));
    EditorPlugin plug;
    struct Case
    {
        double value;
        int row;
    };
    // Frame trunc(63 * v + 0.5) + 1 of 64, 10 rows each.
    for (const Case& c : {Case{0.0, 0}, Case{1.0, 630}, Case{0.5, 320}, Case{0.49, 310}, Case{-3.0, 0}})
    {
        Editor e(4, 10);
        auto* knob = new BitmapControl(&plug, 0, 0, 0, BitmapRef{strip.get(), 4, 640, 64});
        // Bounds take one frame's size: 4 wide, 640 / 64 = 10 tall.
        EXPECT_EQ(knob->GetBounds(), (Bounds{0, 0, 4, 10}));
        knob->SetValue(c.value);
        e.g.AddControl(knob);
        e.g.RenderDirty({0, 0, 4, 10});
        // The bottom-right pixel, (3,9), shows row c.row + 9 of the strip.
        EXPECT_EQ(SurfacePixel(e.g, 3, 9), MakePackedPixel(255, (c.row + 9) >> 8, (c.row + 9) & 0xFF, 3))
            << c.value;
    }
}

TEST(GraphicsBuild, BackgroundIsAnOpaqueBitmapControlInsertedFirst)
{
    RecordingGraphics g(nullptr, 100, 100, 25);
    g.images[7002] = [] { return static_cast<RasterBitmap*>(MakeCoordBitmap(80, 60)); };
    std::vector<std::string> log;
    g.AddControl(new LogControl(&log, "first", {0, 0, 10, 10}));
    // Inserted ahead of the control added first, as index 0.
    auto* bg = dynamic_cast<BitmapControl*>(g.AddBackground(7002, "bg.png"));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(g.ControlAt(0), bg);
    EXPECT_EQ(g.ControlCount(), 2);
    // Bounds match the 80×60 bitmap. The control has no parameter (-1) and copies opaquely at full
    // weight.
    EXPECT_EQ(bg->GetBounds(), (Bounds{0, 0, 80, 60}));
    EXPECT_EQ(bg->ParamIndex(), -1);
    EXPECT_EQ(bg->GetBlend().method, Blend::kOpaqueCopy);
    EXPECT_EQ(bg->GetBlend().weight, 1.0f);
    EXPECT_EQ(bg->Bitmap().frames, 1);
}

TEST(GraphicsBuild, BitmapsAreDecodedOncePerProcessByResourceId)
{
    RecordingGraphics first(nullptr, 100, 100, 25);
    RecordingGraphics second(nullptr, 100, 100, 25);
    auto make = [] { return static_cast<RasterBitmap*>(MakeCoordBitmap(12, 30)); };
    first.images[7003] = make;
    second.images[7003] = make;
    // The cache is shared by the whole process, so the count is compared against its value before
    // this test.
    const int before = BitmapCache::Count();
    const BitmapRef a = first.LoadBitmapResource(7003, "knob.png", 3);
    // A different editor and file name, same id: served from the cache with no second load.
    const BitmapRef b = second.LoadBitmapResource(7003, "another-name.png", 5);
    const BitmapRef c = first.LoadBitmapResource(7003, "knob.png", 1);
    ASSERT_NE(a.bitmap, nullptr);
    EXPECT_EQ(a.bitmap, b.bitmap);
    EXPECT_EQ(a.bitmap, c.bitmap);
    EXPECT_EQ(first.loads.size(), 1u);
    EXPECT_TRUE(second.loads.empty());
    EXPECT_EQ(BitmapCache::Count(), before + 1);
    EXPECT_EQ(a.width, 12);
    EXPECT_EQ(a.height, 30);
    EXPECT_EQ(a.frames, 3);
    // The per-reference frames counts differ even though both references share one bitmap.
    EXPECT_EQ(b.frames, 5);
}

TEST(GraphicsBuild, AMissingImageGivesAnEmptyReferenceAndIsTriedAgain)
{
    RecordingGraphics g(nullptr, 100, 100, 25);
    // A load with no image yields a null bitmap and zero size.
    const BitmapRef missing = g.LoadBitmapResource(7004, "missing.png", 2);
    EXPECT_EQ(missing.bitmap, nullptr);
    EXPECT_EQ(missing.width, 0);
    EXPECT_EQ(missing.height, 0);
    g.LoadBitmapResource(7004, "missing.png", 2);
    // Failures are not cached, so the second call loads again.
    EXPECT_EQ(g.loads.size(), 2u);
}

TEST(GraphicsBuild, ASecondInsertionUnderOneIdKeepsTheFirstBitmap)
{
    RasterBitmap* first = BitmapCache::Insert(7005, new MemBitmap(2, 2));
    ASSERT_NE(first, nullptr);
    // The late copy is deleted (a leak would show under the address sanitizer).
    EXPECT_EQ(BitmapCache::Insert(7005, new MemBitmap(3, 3)), first);
    EXPECT_EQ(BitmapCache::Find(7005), first);
    // A null insert returns null and leaves nothing under the id.
    EXPECT_EQ(BitmapCache::Insert(7006, nullptr), nullptr);
    EXPECT_EQ(BitmapCache::Find(7006), nullptr);
}

TEST(GraphicsBuild, SetEditorSizeEmptiesTheListAndRemakesTheSurface)
{
    EditorPlugin plug;
    RecordingGraphics g(&plug, 100, 100, 25);
    g.PrepareSurfaces();
    std::vector<std::string> log;
    g.AddControl(new LogControl(&log, "a", {0, 0, 10, 10}));
    g.AddControl(new LogControl(&log, "b", {0, 0, 10, 10}));
    // Deletes both controls, resizes the editor, remakes the surface at the new size and tells the
    // plug-in once.
    g.SetEditorSize(120, 40);
    EXPECT_EQ(g.ControlCount(), 0);
    EXPECT_EQ(g.EditorWidth(), 120);
    EXPECT_EQ(g.EditorHeight(), 40);
    ASSERT_NE(g.Surface(), nullptr);
    EXPECT_EQ(g.Surface()->Width(), 120);
    EXPECT_EQ(g.Surface()->Height(), 40);
    EXPECT_EQ(plug.resizes, (std::vector<std::pair<int, int>>{{120, 40}}));
    // Draws nothing, because the list is empty.
    EXPECT_TRUE(g.RenderDirty({0, 0, 120, 40}));
    EXPECT_TRUE(log.empty());
}
