// The stock controls: values, clamping, dirty and redraw-again rules, drag gearing,
// wheel steps, fader geometry, switch stepping and links.
#include "graphics/BitmapControl.h"
#include "graphics/FaderControl.h"
#include "graphics/KnobControl.h"
#include "graphics/SwitchControl.h"
#include "graphics/TextControl.h"
#include "graphics/URLControl.h"
#include "graphics/tests/GraphicsFixtures.h"
#include "graphics/tests/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{

// Inputs outside 0..1, used to check that a filmstrip frame stays inside the strip.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Fields in order: left, right, shift, control, alt. kControl and kShift each select the finer
// wheel and drag steps.
const MouseState kNone{};
const MouseState kLeft{true, false, false, false, false};
const MouseState kControl{false, false, false, true, false};
const MouseState kShift{false, false, true, false, false};

// A bare Control for testing the base class's rules; Render draws nothing and reports success.
class Plain : public Control
{
public:
    using Control::Control;
    bool Render(Graphics&) override { return true; }
};

// Knobs draw through the effect's own classes; this one draws nothing.
class Knob : public KnobControl
{
public:
    using KnobControl::KnobControl;
    bool Render(Graphics&) override { return true; }
};

// A plug-in with four parameters and an attached recording editor.
struct Editor
{
    // The parameters are set up before the editor is attached, and the surfaces are prepared
    // before any control draws into them.
    Editor() : g(new RecordingGraphics(&plug, 400, 400, 25))
    {
        plug.SetUpEffectParams();
        plug.AttachEditor(g);
        g->PrepareSurfaces();
    }
    // plug is declared before g, so it is constructed before g's initialiser takes its address.
    EditorPlugin plug;
    RecordingGraphics* g; // owned by plug
};

} // namespace

// Hit testing excludes the right and bottom edges, so x 10 misses a control spanning 0..10. Empty
// hit bounds miss everywhere, even at 0,0.
TEST(Control, ZeroHitBoundsAreNeverHit)
{
    Plain c(nullptr, {0, 0, 10, 10}, -1);
    EXPECT_TRUE(c.HitTest(0, 0));
    EXPECT_TRUE(c.HitTest(9, 9));
    EXPECT_FALSE(c.HitTest(10, 9));
    c.SetHitBounds({});
    EXPECT_FALSE(c.HitTest(0, 0));
}

// One wheel notch moves the value by 0.01, or by 0.001 with control or shift, clamped to 0..1. For
// example, 0.5 + 3 × 0.01 = 0.53, and 0.99 + 0.03 clamps to 1.0.
TEST(Control, WheelStepsAreAHundredthOrAThousandthAndClamp)
{
    struct Case
    {
        double start;
        MouseState mods;
        int delta;
        double expected;
    };
    const Case cases[] = {
        {0.5, kNone, 3, 0.53}, {0.5, kControl, 3, 0.503}, {0.5, kShift, 3, 0.503},
        {0.99, kNone, 3, 1.0}, {0.01, kNone, -3, 0.0},    {0.5, kNone, -1, 0.49},
    };
    for (const Case& k : cases)
    {
        // A fresh editor for each case, so hostValues holds only this case's single report.
        Editor e;
        auto* c = e.g->AddControl(new Plain(&e.plug, {0, 0, 10, 10}, 3));
        c->SetValue(k.start);
        c->MouseWheel(0, 0, k.mods, k.delta);
        EXPECT_DOUBLE_EQ(c->Value(), k.expected) << k.start << " " << k.delta;
        ASSERT_EQ(e.plug.hostValues.size(), 1u);
        EXPECT_DOUBLE_EQ(e.plug.hostValues[0].second, k.expected);
    }
}

// A double click restores the default value. Until a host value arrives there is no default, and
// the click changes nothing, tells the host nothing and leaves the control clean.
TEST(Control, DoubleClickRestoresTheFirstHostValueOnceKnown)
{
    Editor e;
    auto* c = e.g->AddControl(new Plain(&e.plug, {0, 0, 10, 10}, 3));
    c->SetValue(0.7);
    c->MarkClean();
    c->MouseDoubleClick(0, 0, kLeft); // defaultValue -1: nothing
    EXPECT_DOUBLE_EQ(c->Value(), 0.7);
    EXPECT_FALSE(c->NeedsRedraw());
    EXPECT_TRUE(e.plug.hostValues.empty());

    c->SetValueFromHost(0.25); // the first value becomes the default
    c->SetValueFromHost(0.9);
    c->MouseDoubleClick(0, 0, kLeft);
    EXPECT_DOUBLE_EQ(c->Value(), 0.25);
    ASSERT_EQ(e.plug.hostValues.size(), 1u);
    EXPECT_EQ(e.plug.hostValues[0], (std::pair<int, double>{3, 0.25}));
}

// A host value equal to the current one leaves the control clean. A different one marks it dirty
// and also asks for one more redraw.
TEST(Control, HostValueEqualToTheCurrentOneDoesNotMarkDirty)
{
    Plain c(nullptr, {0, 0, 10, 10}, 0);
    c.SetValueFromHost(0.4);
    c.MarkClean();
    c.MarkClean();
    c.SetValueFromHost(0.4);
    EXPECT_FALSE(c.NeedsRedraw());
    c.SetValueFromHost(0.6);
    EXPECT_TRUE(c.NeedsRedraw());
    EXPECT_TRUE(c.RedrawAgain());
}

// Graying sets the blend weight to 0.25, and ungraying sets it back to exactly 1.0; the comparison
// uses no tolerance.
TEST(Control, GrayingAndUngrayingRestoresTheWeightExactly)
{
    Plain c(nullptr, {0, 0, 10, 10}, 0);
    c.SetGrayed(true);
    EXPECT_EQ(c.GetBlend().weight, 0.25f);
    c.SetGrayed(false);
    EXPECT_EQ(c.GetBlend().weight, 1.0f);
    EXPECT_FALSE(c.IsGrayed());
}

// A typed value equal to the current one is ignored. A differing one is clamped (2.0 becomes 1.0),
// asks for another redraw and is reported to the host once.
TEST(Control, EnteredValuesAreAppliedOnlyWhenTheyDiffer)
{
    Editor e;
    auto* c = e.g->AddControl(new Plain(&e.plug, {0, 0, 10, 10}, 3));
    c->SetValue(0.5);
    c->MarkClean();
    c->ApplyEnteredValue(0.5);
    EXPECT_FALSE(c->NeedsRedraw());
    EXPECT_TRUE(e.plug.hostValues.empty());
    c->ApplyEnteredValue(2.0);
    EXPECT_DOUBLE_EQ(c->Value(), 1.0);
    EXPECT_TRUE(c->RedrawAgain());
    ASSERT_EQ(e.plug.hostValues.size(), 1u);
    EXPECT_DOUBLE_EQ(e.plug.hostValues[0].second, 1.0);
    // The host hears the typed value as one edit of its own.
    EXPECT_EQ(e.plug.hostCalls, (std::vector<std::string>{"begin 3", "set 3 1.0000", "end 3"}));
}

// An auxiliary value (parameter 2, starting at 0.1) follows the host like the main value. Indices
// 1 and -1 are out of range: they are ignored, and AuxValueAt answers none for them.
TEST(Control, AuxiliaryValuesFromTheHost)
{
    Plain c(nullptr, {0, 0, 10, 10}, -1);
    ASSERT_TRUE(c.AddAuxValue(2, 0.1));
    c.MarkClean();
    c.SetAuxValueFromHost(0, 0.1);
    EXPECT_FALSE(c.NeedsRedraw());
    c.SetAuxValueFromHost(0, 0.3);
    EXPECT_TRUE(c.NeedsRedraw());
    EXPECT_TRUE(c.RedrawAgain());
    EXPECT_DOUBLE_EQ(c.AuxValueAt(0)->value, 0.3);
    EXPECT_EQ(c.AuxValueAt(0)->paramIndex, 2);
    c.SetAuxValueFromHost(1, 0.5); // no such entry
    c.SetAuxValueFromHost(-1, 0.5);
    EXPECT_EQ(c.AuxValueAt(1), nullptr);
}

TEST(Filmstrip, FrameIsTheNearestOfTheStripAndAlwaysInside)
{
    struct Case
    {
        double value;
        int frame;
    };
    const Case cases[] = {
        {0.0, 1},  {0.5, 51},  {1.0, 101}, {0.004, 1},  {0.005, 2},   {0.995, 101}, {kNaN, 1},
        {-0.5, 1}, {7.0, 101}, {-kInf, 1}, {kInf, 101}, {1e300, 101}, {-1e300, 1},  {0.994, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FilmstripFrame(c.value, 101), c.frame);
    }
    // A strip of one frame, or of none, always answers frame 1.
    EXPECT_EQ(FilmstripFrame(0.7, 1), 1);
    EXPECT_EQ(FilmstripFrame(0.7, 0), 1);
}

// The bounds are the position plus one frame's size. A 2 × 20 strip of 2 frames has frames 10
// high, so position 5,6 gives 5,6,7,16, and the value switches frames at 0.5. With 0 frames the
// whole strip height is used.
TEST(BitmapControl, TwoFramesSwitchAtOneHalf)
{
    std::unique_ptr<MemBitmap> strip(MakeCoordBitmap(2, 20));
    BitmapControl c(nullptr, 5, 6, -1, BitmapRef{strip.get(), 2, 20, 2});
    EXPECT_EQ(c.GetBounds(), (Bounds{5, 6, 7, 16}));
    c.SetValue(0.49);
    EXPECT_EQ(c.FrameForValue(), 1);
    c.SetValue(0.5);
    EXPECT_EQ(c.FrameForValue(), 2);
    c.SetValue(std::nan(""));
    EXPECT_EQ(c.FrameForValue(), 1);
    BitmapControl zeroFrames(nullptr, 0, 0, -1, BitmapRef{strip.get(), 2, 20, 0});
    EXPECT_EQ(zeroFrames.GetBounds(), (Bounds{0, 0, 2, 20}));
    EXPECT_EQ(zeroFrames.FrameForValue(), 1);
}

// Three frames step by 1 / 2: 0.5, then 1.0, then 1.5, which passes 1.001 and wraps to 0.0. The
// double click steps once more, to 0.5. Each step reports to the host, four reports in all.
TEST(SwitchControl, ThreeFramesStepAHalfAndWrap)
{
    Editor e;
    auto* s = static_cast<SwitchControl*>(
        e.g->AddControl(new SwitchControl(&e.plug, 0, 0, 3, BitmapRef{nullptr, 10, 30, 3})));
    std::vector<double> seen;
    for (int i = 0; i < 3; ++i)
    {
        s->MouseDown(0, 0, kLeft);
        seen.push_back(s->Value());
    }
    s->MouseDoubleClick(0, 0, kLeft);
    seen.push_back(s->Value());
    EXPECT_EQ(seen, (std::vector<double>{0.5, 1.0, 0.0, 0.5}));
    EXPECT_EQ(e.plug.hostValues.size(), 4u);

    // Two frames step by 1: 0 goes to 1, then 2 wraps to 0.
    SwitchControl two(nullptr, 0, 0, -1, BitmapRef{nullptr, 10, 20, 2});
    two.MouseDown(0, 0, kLeft);
    EXPECT_DOUBLE_EQ(two.Value(), 1.0);
    two.MouseDown(0, 0, kLeft);
    EXPECT_DOUBLE_EQ(two.Value(), 0.0);
}

// A vertical knob 50 high with dY -10 gives -10 / -50 / 1 = +0.2. Gearing 2 halves that to 0.1,
// and control or shift makes it 0.02. A drag along the other axis does nothing, and dY -100 would
// give 2.5 but is clamped to 1.0.
TEST(KnobControl, DragGearingAndModifiers)
{
    struct Case
    {
        int direction;
        double gearing;
        int dX, dY;
        MouseState mods;
        double expected;
    };
    // Bounds 40 wide, 50 high; start 0.5.
    const Case cases[] = {
        {KnobControl::kVertical, 1.0, 0, -10, kNone, 0.7}, // up raises: -10 / -50
        {KnobControl::kVertical, 1.0, 0, 10, kNone, 0.3},
        {KnobControl::kVertical, 2.0, 0, -10, kNone, 0.6},
        {KnobControl::kVertical, 1.0, 0, -10, kControl, 0.52}, // ten times finer
        {KnobControl::kVertical, 1.0, 0, -10, kShift, 0.52},
        {KnobControl::kVertical, 1.0, 30, 0, kNone, 0.5},  // sideways moves nothing
        {KnobControl::kHorizontal, 1.0, 4, 0, kNone, 0.6}, // 4 / 40
        {KnobControl::kHorizontal, 1.0, 0, -10, kNone, 0.5},
        {KnobControl::kVertical, 1.0, 0, -100, kNone, 1.0}, // clamped
    };
    for (const Case& k : cases)
    {
        Editor e;
        auto* knob = e.g->AddControl(new Knob(&e.plug, {0, 0, 40, 50}, 1, k.direction, k.gearing));
        knob->SetValue(0.5);
        knob->MouseDrag(0, 0, k.dX, k.dY, k.mods);
        EXPECT_NEAR(knob->Value(), k.expected, 1e-12) << k.direction << " " << k.dX << "," << k.dY;
        ASSERT_EQ(e.plug.hostValues.size(), 1u);
    }
    // The divisions are made in the order given: dy / (top - bottom) / g.
    Knob odd(nullptr, {0, 0, 10, 7}, -1, KnobControl::kVertical, 3.0);
    odd.SetValue(0.0);
    odd.MouseDrag(0, 0, 0, -1, kNone);
    // The comparison is exact, so the result must come from the same two divisions in the same
    // order; 1 / 21 computed directly may differ in the last bit.
    EXPECT_EQ(odd.Value(), -1.0 / -7.0 / 3.0);
}

// A vertical knob whose top equals its bottom has no extent, and the other has zero gearing; both
// keep 0.5.
TEST(KnobControl, AControlWithoutExtentDoesNotMove)
{
    Knob flat(nullptr, {0, 5, 10, 5}, -1, KnobControl::kVertical, 1.0);
    flat.SetValue(0.5);
    flat.MouseDrag(0, 0, 0, 0, kNone);
    EXPECT_EQ(flat.Value(), 0.5);
    Knob stuck(nullptr, {0, 0, 10, 10}, -1, KnobControl::kVertical, 0.0);
    stuck.SetValue(0.5);
    stuck.MouseDrag(0, 0, 0, -3, kNone);
    EXPECT_EQ(stuck.Value(), 0.5);
}

TEST(FaderControl, HandleCentreFollowsThePointer)
{
    // Vertical, travel 338, handle 16, top 7.
    const BitmapRef handle{nullptr, 13, 16, 1};
    struct Case
    {
        int y;
        double value;
    };
    // A press at y sets 1 - ((y - 7) - 8) / 322. So y 15 gives 1.0, 176 gives 0.5 and 337 gives
    // 0.0, while y 0 and 400 lie off the track and clamp. The drag then follows the pointer's
    // position, since its dX and dY are zero.
    for (const Case& k : {Case{15, 1.0}, Case{337, 0.0}, Case{176, 0.5}, Case{0, 1.0}, Case{400, 0.0}})
    {
        Editor e;
        auto* f =
            static_cast<FaderControl*>(e.g->AddControl(new FaderControl(&e.plug, 100, 7, 338, 0, handle, 0)));
        EXPECT_EQ(f->GetBounds(), (Bounds{100, 7, 113, 345}));
        EXPECT_EQ(f->HandleLength(), 16);
        f->MouseDown(105, k.y, kLeft);
        EXPECT_DOUBLE_EQ(f->Value(), k.value) << k.y;
        f->MouseDrag(105, 176, 0, 0, kLeft);
        EXPECT_DOUBLE_EQ(f->Value(), 0.5);
    }
    // Horizontal: value = ((x - left) - h / 2) / (travel - h), h the handle width.
    FaderControl across(nullptr, 10, 20, 110, -1, BitmapRef{nullptr, 10, 8, 1}, FaderControl::kHorizontal);
    EXPECT_EQ(across.GetBounds(), (Bounds{10, 20, 120, 28}));
    // x 65 gives ((65 - 10) - 5) / (110 - 10) = 0.5.
    across.MoveHandleTo(65, 0);
    EXPECT_DOUBLE_EQ(across.Value(), 0.5);
    // 119,27 is the last pixel inside bounds 10,20,120,28.
    EXPECT_TRUE(across.HitTest(119, 27));
}

TEST(FaderControl, HandleIsDrawnAlongTheTrack)
{
    std::unique_ptr<MemBitmap> knob(MakeSolidBitmap(13, 16, 0xFF00FF00));
    struct Case
    {
        double value;
        int top;
    };
    // Top 7 + trunc(322 * (1 - v)).
    for (const Case& k : {Case{1.0, 7}, Case{0.5, 168}, Case{0.0, 329}, Case{0.3, 232}})
    {
        Editor e;
        FillSurface(*e.g, 0xFF000000);
        auto* f = static_cast<FaderControl*>(
            e.g->AddControl(new FaderControl(&e.plug, 100, 7, 338, 0, BitmapRef{knob.get(), 13, 16, 1}, 0)));
        f->SetValue(k.value);
        // For 0.3, 322 × 0.7 = 225.4 truncates to 225, so the handle's top is 7 + 225 = 232 and it
        // covers rows 232 to 247.
        EXPECT_EQ(f->HandleBounds(), (Bounds{100, k.top, 113, k.top + 16}));
        e.g->RenderDirty(f->GetBounds());
        // The probes check that two opposite corners of the handle are green, and that the rows
        // just above and just below keep the black fill.
        EXPECT_EQ(SurfacePixel(*e.g, 100, k.top), 0xFF00FF00u) << k.value;
        EXPECT_EQ(SurfacePixel(*e.g, 112, k.top + 15), 0xFF00FF00u);
        EXPECT_EQ(SurfacePixel(*e.g, 100, k.top - 1), 0xFF000000u);
        EXPECT_EQ(SurfacePixel(*e.g, 100, k.top + 16), 0xFF000000u);
    }
    FaderControl across(nullptr, 10, 20, 110, -1, BitmapRef{nullptr, 10, 8, 1}, FaderControl::kHorizontal);
    across.SetValue(0.25); // right by trunc(100 * 0.25)
    // Left edge 10 + 25 = 35, and the handle is 10 wide.
    EXPECT_EQ(across.HandleBounds(), (Bounds{35, 20, 45, 28}));
}

TEST(FaderControl, ARightClickOpensTheValueEntryAndAHandleAsLongAsTheTrackStaysPut)
{
    Editor e;
    auto* f = static_cast<FaderControl*>(
        e.g->AddControl(new FaderControl(&e.plug, 100, 7, 338, 0, BitmapRef{nullptr, 13, 16, 1}, 0)));
    f->SetValue(0.25);
    f->MouseDown(105, 15, MouseState{false, true, false, false, false});
    // The right press opens the entry without moving the value.
    EXPECT_EQ(f->Value(), 0.25);
    ASSERT_EQ(e.g->entries.size(), 1u);
    // The 50 × 16 entry is centred on the fader's bounds rather than on its handle: the centre is
    // 106,176, so 106 - 25 = 81 and 176 - 8 = 168.
    EXPECT_EQ(e.g->entries[0].bounds, (Bounds{81, 168, 131, 184}));

    FaderControl full(nullptr, 0, 0, 16, -1, BitmapRef{nullptr, 13, 16, 1}, 0);
    full.SetValue(0.25);
    // A track exactly as long as its 16-pixel handle leaves no travel, so moving the handle keeps
    // the value at 0.25.
    full.MoveHandleTo(5, 3);
    EXPECT_EQ(full.Value(), 0.25);
}

TEST(TextControl, EmptyTextDrawsNothingAndAnswersTrue)
{
    Editor e;
    auto* t =
        static_cast<TextControl*>(e.g->AddControl(new TextControl(&e.plug, {0, 0, 50, 20}, TextStyle{}, "")));
    // A text control is bound to no parameter, so its index is -1.
    EXPECT_EQ(t->ParamIndex(), -1);
    EXPECT_TRUE(t->Render(*e.g));
    t->MarkClean();
    t->SetText("abc");
    EXPECT_STREQ(t->Text(), "abc");
    // SetText marks the control dirty even after it was cleaned.
    EXPECT_TRUE(t->NeedsRedraw());
}

TEST(URLControl, AClickOpensTheAddressWithoutCaptionOrTexts)
{
    Editor e;
    auto* link = e.g->AddControl(new URLControl(&e.plug, {0, 0, 50, 10}, "https://example.com/grovane"));
    auto* empty = e.g->AddControl(new URLControl(&e.plug, {0, 20, 50, 30}, ""));
    EXPECT_TRUE(link->Render(*e.g));
    // Only the press over the link reaches LaunchURL; the press at 5,25 lands on the control with
    // an empty address and records nothing.
    e.g->HandleMouseDown(5, 5, kLeft);
    e.g->HandleMouseDown(5, 25, kLeft);
    ASSERT_EQ(e.g->urls.size(), 1u);
    EXPECT_EQ(e.g->urls[0].url, "https://example.com/grovane");
    EXPECT_EQ(e.g->urls[0].caption, "");
    EXPECT_FALSE(e.g->urls[0].confirmText);
    EXPECT_FALSE(e.g->urls[0].errorText);
    EXPECT_NE(empty, nullptr);

    // A 300-byte address keeps only its first 255 bytes, which leaves room for the terminator in
    // the 256-byte field.
    const std::string longAddress(300, 'x');
    URLControl truncated(nullptr, {0, 0, 1, 1}, longAddress.c_str());
    EXPECT_EQ(std::string(truncated.Address()), std::string(255, 'x'));
}
