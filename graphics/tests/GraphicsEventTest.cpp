// Mouse and key dispatch: the target search, capture, begin/end edits, and events that
// find no control, a stale capture or a control gone in between.
#include "graphics/tests/GraphicsFixtures.h"
#include "graphics/tests/RecordingGraphics.h"

#include <gtest/gtest.h>

namespace
{

using Log = std::vector<std::string>;

// Only the left-button flag is set; kRight below sets only the right one.
const MouseState kLeft{true, false, false, false, false};
const MouseState kRight{false, true, false, false, false};

// A bound control that rebuilds the editor when the button is released over it (as a
// layout switch would).
class RebuildOnUp : public LogControl
{
public:
    RebuildOnUp(Log* log, Graphics* g, const Bounds& b, int param)
        : LogControl(log, "rebuild", b, param), g(g)
    {
    }
    void MouseUp(int x, int y, const MouseState& mods) override
    {
        LogControl::MouseUp(x, y, mods);
        // This call deletes the control running this method, so no member is used after it.
        g->SetEditorSize(50, 50); // deletes this control
    }
    Graphics* g;
};

struct Editor
{
    // Parameters are set up at once so that bound controls have a parameter to edit. VST2 is the
    // default format.
    explicit Editor(int32_t format = PluginBase::kFormatVST2)
        : plug(4, "1-1 2-2", 1, 0, format), g(&plug, 100, 100, 25)
    {
        plug.SetUpEffectParams();
    }
    // Controls get the plug-in, so a bound control (param ≥ 0) reaches its begin and end edit
    // calls. The default of -1 leaves it unbound.
    LogControl* Add(const char* name, const Bounds& b, int param = -1)
    {
        return static_cast<LogControl*>(g.AddControl(new LogControl(&log, name, b, param, &plug)));
    }
    EditorPlugin plug;
    RecordingGraphics g;
    Log log;
};

} // namespace

TEST(GraphicsEvents, AClickInAnOverlapGoesToTheControlAddedLater)
{
    Editor e;
    e.Add("a", {0, 0, 50, 50});
    e.Add("b", {25, 25, 75, 75});
    e.g.HandleMouseDown(30, 30, kLeft);
    e.g.HandleMouseDown(10, 10, kLeft);
    e.g.HandleMouseDown(60, 60, kLeft);
    e.g.HandleMouseDown(90, 90, kLeft);
    // The search runs from the last-added control backwards. A click that hits nothing ends any
    // capture.
    EXPECT_EQ(e.log, (Log{"b.down@30,30", "a.down@10,10", "b.down@60,60"}));
    EXPECT_EQ(e.g.CaptureIndex(), -1); // the last click hit nothing
}

TEST(GraphicsEvents, GrayedAndHiddenControlsNeverReceiveClicksWheelOrKeys)
{
    for (bool hide : {false, true})
    {
        Editor e;
        e.Add("back", {0, 0, 100, 100});
        e.Add("under", {0, 0, 50, 50});
        LogControl* top = e.Add("top", {0, 0, 50, 50});
        if (hide)
            top->SetHidden(true);
        else
            top->SetGrayed(true);
        e.g.HandleMouseDown(5, 5, kLeft);
        e.g.HandleMouseUp(5, 5, kLeft);
        e.g.HandleDoubleClick(5, 5, kLeft);
        e.g.HandleWheel(5, 5, {}, 2);
        EXPECT_TRUE(e.g.HandleKey(5, 5, kKeyUp));
        // Skipping the hidden or grayed "top" lands on "under", the next control back, not on
        // "back".
        EXPECT_EQ(e.log, (Log{"under.down@5,5", "under.up@5,5", "under.double@5,5", "under.wheel2@5,5",
                              "under.key1@5,5"}))
            << (hide ? "hidden" : "grayed");
    }
}

TEST(GraphicsEvents, ADragReachesTheCapturedControlOncePerNewPosition)
{
    Editor e;
    e.Add("a", {0, 0, 50, 50});
    e.Add("b", {50, 0, 100, 50});
    e.g.HandleMouseDrag(20, 20, kLeft); // no capture yet
    e.g.HandleMouseDown(30, 30, kLeft);
    e.g.HandleMouseDrag(35, 30, kLeft);
    e.g.HandleMouseDrag(35, 30, kLeft); // same position: not reported again
    e.g.HandleMouseDrag(70, 28, kLeft); // over b, still a's drag
    e.g.HandleMouseUp(70, 28, kLeft);   // released over b: a gets it
    e.g.HandleMouseDrag(80, 28, kLeft); // capture ended
    // Deltas count from the last reported position: (35-30, 30-30) = (5,0), then (70-35, 28-30) =
    // (35,-2). A drag with no capture, or a repeat of the same position, is dropped.
    EXPECT_EQ(e.log,
              (Log{"a.down@30,30", "a.drag@35,30", "a.d5,0", "a.drag@70,28", "a.d35,-2", "a.up@70,28"}));
}

TEST(GraphicsEvents, ABoundControlIsEditedBetweenBeginAndEnd)
{
    Editor e;
    e.Add("bound", {0, 0, 50, 50}, 2);
    e.Add("free", {50, 0, 100, 50});
    e.g.HandleMouseDown(10, 10, kLeft);
    // Capture holds the index of the clicked control.
    EXPECT_EQ(e.g.CaptureIndex(), 0);
    EXPECT_EQ(e.plug.beginEdits, std::vector<int>{2});
    EXPECT_TRUE(e.plug.endEdits.empty());
    e.g.HandleMouseUp(10, 10, kLeft);
    EXPECT_EQ(e.plug.endEdits, std::vector<int>{2});
    EXPECT_EQ(e.g.CaptureIndex(), -1);

    e.g.HandleMouseDown(60, 10, kLeft);
    e.g.HandleMouseUp(60, 10, kLeft);
    // An unbound control neither begins nor ends an edit.
    EXPECT_EQ(e.plug.beginEdits.size(), 1u);
    EXPECT_EQ(e.plug.endEdits.size(), 1u);
}

TEST(GraphicsEvents, ARightClickInAFormatOneHostShowsTheHostMenuInstead)
{
    Editor e(PluginBase::kFormatVST3);
    e.Add("bound", {0, 0, 50, 50}, 1);
    e.Add("free", {50, 0, 100, 50});
    e.g.HandleMouseDown(10, 12, kRight);
    // A VST3 right click on a bound control opens the host menu with its parameter and the click
    // point. The control gets no down event, no edit begins, and nothing is captured.
    EXPECT_EQ(e.plug.hostMenus, (std::vector<std::tuple<int, int, int>>{{1, 10, 12}}));
    EXPECT_TRUE(e.plug.beginEdits.empty());
    EXPECT_EQ(e.g.CaptureIndex(), -1);
    e.g.HandleMouseDown(60, 12, kRight); // unbound: an ordinary click
    e.g.HandleMouseDown(10, 12, kLeft);  // left button: an ordinary click
    EXPECT_EQ(e.log, (Log{"free.down@60,12", "bound.down@10,12"}));
    EXPECT_EQ(e.plug.hostMenus.size(), 1u);

    Editor vst2;
    vst2.Add("bound", {0, 0, 50, 50}, 1);
    vst2.g.HandleMouseDown(10, 12, kRight);
    EXPECT_TRUE(vst2.plug.hostMenus.empty());
    // In VST2 the same right click is an ordinary click.
    EXPECT_EQ(vst2.log, Log{"bound.down@10,12"});
}

TEST(GraphicsEvents, DoubleClickEndsTheCaptureAndIsNotCaptured)
{
    Editor e;
    e.Add("a", {0, 0, 50, 50});
    e.g.HandleMouseDown(10, 10, kLeft);
    // The control receives the double click, yet the call answers false and the capture ends, so
    // the drag below is dropped.
    EXPECT_FALSE(e.g.HandleDoubleClick(12, 12, kLeft));
    EXPECT_EQ(e.g.CaptureIndex(), -1);
    e.g.HandleMouseDrag(20, 20, kLeft);
    EXPECT_EQ(e.log, (Log{"a.down@10,10", "a.double@12,12"}));
    EXPECT_FALSE(e.g.HandleDoubleClick(90, 90, kLeft));
}

TEST(GraphicsEvents, WheelAndKeysGoToTheCapturedControlElseTheTarget)
{
    Editor e;
    e.Add("background", {0, 60, 100, 100}); // index 0 never takes keys
    e.Add("a", {0, 0, 50, 50});
    e.Add("b", {50, 0, 100, 50});
    e.g.HandleWheel(60, 10, {}, -1);
    e.g.HandleMouseDown(10, 10, kLeft);
    e.g.HandleWheel(60, 10, {}, 3);
    EXPECT_TRUE(e.g.HandleKey(60, 10, DigitKey(7)));
    // Without a capture the wheel goes to the control under the pointer. Once a is captured, the
    // wheel and key go to a, even over b.
    EXPECT_EQ(e.log, (Log{"b.wheel-1@60,10", "a.down@10,10", "a.wheel3@60,10", "a.key12@60,10"}));
}

TEST(GraphicsEvents, AKeyOverTheBackgroundIsUnhandled)
{
    Editor e;
    e.Add("background", {0, 0, 100, 100}); // index 0, and it would take the key
    e.Add("knob", {10, 10, 20, 20});
    // The control at index 0 is never offered a key, so a key over it goes unhandled.
    EXPECT_FALSE(e.g.HandleKey(50, 50, LetterKey('A')));
    EXPECT_TRUE(e.g.HandleKey(15, 15, LetterKey('A')));
    // No control at the point: unhandled.
    EXPECT_FALSE(e.g.HandleKey(150, 150, kKeySpace)); // outside every control
    EXPECT_EQ(e.log, Log{"knob.key15@15,15"});
    EXPECT_EQ(LetterKey('Z'), 40);
}

TEST(GraphicsEvents, EventsWithoutControlsDoNothing)
{
    Editor e;
    e.g.HandleMouseDown(1, 1, kLeft);
    e.g.HandleMouseDrag(2, 2, kLeft);
    e.g.HandleMouseUp(2, 2, kLeft);
    e.g.HandleWheel(2, 2, {}, 1);
    EXPECT_FALSE(e.g.HandleDoubleClick(2, 2, kLeft));
    EXPECT_FALSE(e.g.HandleKey(2, 2, kKeySpace));
    EXPECT_EQ(e.g.CaptureIndex(), -1);
    EXPECT_TRUE(e.plug.beginEdits.empty());
    EXPECT_TRUE(e.plug.endEdits.empty());
}

TEST(GraphicsEvents, ACaptureGoneWithSetEditorSizeDoesNothing)
{
    Editor e;
    e.Add("a", {0, 0, 50, 50}, 1);
    e.g.HandleMouseDown(10, 10, kLeft);
    ASSERT_EQ(e.g.CaptureIndex(), 0);
    // Emptying the list also clears the capture, and the edit begun by the click is never ended.
    e.g.SetEditorSize(100, 100);
    EXPECT_EQ(e.g.CaptureIndex(), -1);
    e.g.HandleMouseDrag(20, 20, kLeft);
    e.g.HandleWheel(20, 20, {}, 1);
    EXPECT_FALSE(e.g.HandleKey(20, 20, kKeySpace));
    e.g.HandleMouseUp(20, 20, kLeft);
    EXPECT_EQ(e.log, Log{"a.down@10,10"});
    EXPECT_TRUE(e.plug.endEdits.empty());

    // A window layer that kept a stale index in the protected field changes nothing.
    e.Add("new", {0, 0, 50, 50});
    // An out-of-range index: drags are dropped, and the wheel goes to the control under the
    // pointer.
    e.g.captureIndex = 5;
    e.g.HandleMouseDrag(30, 30, kLeft);
    e.g.HandleWheel(30, 30, {}, 2); // falls back to the target
    EXPECT_EQ(e.log, (Log{"a.down@10,10", "new.wheel2@30,30"}));
}

TEST(GraphicsEvents, AControlThatMovedIndexSinceTheClickIsNotDragged)
{
    Editor e;
    e.g.images[7101] = [] { return static_cast<RasterBitmap*>(MakeSolidBitmap(100, 100, 0xFF000000)); };
    e.Add("a", {0, 0, 50, 50});
    e.Add("b", {0, 0, 20, 20});
    e.g.HandleMouseDown(30, 30, kLeft); // a, index 0
    e.g.AddBackground(7101, "bg.png");  // a is index 1 now, index 0 the background
    // a has moved to index 1, so its drag is dropped rather than sent to the background, which now
    // sits at the old index.
    e.g.HandleMouseDrag(35, 35, kLeft);
    e.g.HandleMouseDown(10, 10, kLeft);
    e.g.HandleMouseDrag(12, 12, kLeft);
    EXPECT_EQ(e.log, (Log{"a.down@30,30", "b.down@10,10", "b.drag@12,12", "b.d2,2"}));
}

TEST(GraphicsEvents, AControlThatRemovesItselfOnReleaseStillEndsItsEdit)
{
    Editor e;
    e.g.AddControl(new RebuildOnUp(&e.log, &e.g, {0, 0, 50, 50}, 3));
    e.g.HandleMouseDown(10, 10, kLeft);
    e.g.HandleMouseUp(10, 10, kLeft);
    EXPECT_EQ(e.log, (Log{"rebuild.down@10,10", "rebuild.up@10,10"}));
    EXPECT_EQ(e.plug.beginEdits, std::vector<int>{3});
    // End edit still arrives once, although the control deleted itself on release.
    EXPECT_EQ(e.plug.endEdits, std::vector<int>{3});
    EXPECT_EQ(e.g.ControlCount(), 0);
    e.g.HandleMouseDrag(11, 11, kLeft);
    e.g.HandleMouseUp(11, 11, kLeft);
    // The capture died with the control, so later events end nothing more.
    EXPECT_EQ(e.plug.endEdits.size(), 1u);
}
