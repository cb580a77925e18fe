// The RTAS editor view without a window: the editor rectangle, the custom view the host
// gets and how it draws, a withdrawn window port, the control under the mouse, and the
// library's views made from description texts.
#include "formats/rtas/PluginCustomUI.h"
#include "formats/rtas/PluginDigiView.h"
#include "formats/rtas/tests/RtasViewFixture.h"
#include "graphics/Graphics.h"

#include <string>

namespace
{

// A bounds rectangle covering the whole editor.
Bounds Whole(const Graphics& editor)
{
    return Bounds{0, 0, editor.EditorWidth(), editor.EditorHeight()};
}

// Redraws everything so that no control is dirty any more.
void CleanAll(Graphics& editor)
{
    // Surfaces are prepared only when the editor has none yet, then the whole area is rendered.
    if (!editor.Surface())
        editor.PrepareSurfaces();
    editor.RenderDirty(Whole(editor));
}

// How many controls need no redraw (a meter may ask for one again at once).
int CleanCount(const Graphics& editor)
{
    int clean = 0;
    for (int i = 0; i < editor.ControlCount(); ++i)
        clean += editor.ControlAt(i)->IsDirty() ? 0 : 1;
    return clean;
}

// Index of the first control other than the background bound to a parameter, or -1.
int FirstParamControl(const Graphics& editor)
{
    // Starts at 1 because control 0 is the background, and skips hidden controls so the test can
    // reach the found one with the mouse.
    for (int i = 1; i < editor.ControlCount(); ++i)
        if (editor.ControlAt(i)->ParamIndex() >= 0 && !editor.ControlAt(i)->IsHidden())
            return i;
    return -1;
}

} // namespace

// The editor is 224 wide and 434 high, and the first ViewRect call is what makes the custom UI
// glue.
TEST_F(RtasViewFixture, EditorRectangleIsTheEditorSize)
{
    RtasProcessRef p = Create();
    ASSERT_TRUE(p);
    if (!Plug(p)->Editor())
        GTEST_SKIP() << "this build of the effect has no editor";
    // -1 in every field shows any field that ViewRect leaves unwritten.
    RtasRect rect{-1, -1, -1, -1};
    ASSERT_EQ(ViewRect(p, &rect), kRtasNoErr);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 434);
    EXPECT_EQ(rect.right, 224);
    ASSERT_TRUE(Process(p)->CustomUI());
    EXPECT_EQ(Process(p)->CustomUI()->Editor(), Plug(p)->Editor());
    // The editor reads the host's key map from now on.
    EXPECT_TRUE(Plug(p)->Editor()->hostKeyDown);
    // Asking again keeps the one glue object.
    PluginCustomUI* first = Process(p)->CustomUI();
    ASSERT_EQ(ViewRect(p, &rect), kRtasNoErr);
    EXPECT_EQ(Process(p)->CustomUI(), first);
    // A null process or a null rectangle is refused with kRtasErrBadArgument.
    EXPECT_EQ(ViewRect(nullptr, &rect), kRtasErrBadArgument);
    EXPECT_EQ(ViewRect(p, nullptr), kRtasErrBadArgument);
}

TEST_F(RtasViewFixture, CustomViewHoldsTheDigiViewDrawingThroughTheGlue)
{
    RtasProcessRef p = Create();
    ASSERT_TRUE(p);
    Graphics* editor = Plug(p)->Editor();
    if (!editor)
        GTEST_SKIP() << "this build of the effect has no editor";
    RtasViewRef v = CreateView(p);
    ASSERT_TRUE(v);
    // The view handle is the address of a CCustomView. Its root must be a CNoResourceView whose
    // single child is the PluginDigiView that the process also keeps.
    auto* root = dynamic_cast<CNoResourceView*>(reinterpret_cast<CCustomView*>(v));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Bounds().bottom, 434);
    EXPECT_EQ(root->Bounds().right, 224);
    ASSERT_EQ(root->ChildCount(), 1);
    auto* digi = dynamic_cast<PluginDigiView*>(root->Child(0));
    ASSERT_TRUE(digi);
    EXPECT_EQ(digi, Process(p)->CustomView());
    EXPECT_EQ(digi->Interface(), Process(p)->CustomUI());
    EXPECT_EQ(digi->Bounds().top, 0);
    EXPECT_EQ(digi->Bounds().left, 0);
    EXPECT_EQ(digi->Bounds().bottom, 434);
    EXPECT_EQ(digi->Bounds().right, 224);
    // The glue was made by the view request and already knows the rectangle.
    EXPECT_EQ(Process(p)->EditorRect().bottom, 434);
    EXPECT_EQ(Process(p)->EditorRect().right, 224);

    // The host's draw request marks every control dirty, whatever the area.
    CleanAll(*editor);
    // At least one control must be clean, or the dirty checks below would pass without the draw
    // request doing anything.
    ASSERT_GT(CleanCount(*editor), 0);
    // RtasRect is top, left, bottom, right, as the 434 and 224 checks show, so this area is 10 by
    // 10 well inside the editor.
    const RtasRect area{10, 10, 20, 20};
    ViewRoutine<RtasDrawViewProc>(kRtasDrawView)(v, &area);
    for (int i = 0; i < editor->ControlCount(); ++i)
        EXPECT_TRUE(editor->ControlAt(i)->IsDirty()) << i;
    ViewRoutine<RtasDrawViewProc>(kRtasDrawView)(v, nullptr); // ignored
}

TEST_F(RtasViewFixture, WithdrawnPortKeepsTheGlueAndClearsTheViewFlag)
{
    RtasProcessRef p = Create();
    ASSERT_TRUE(p);
    if (!Plug(p)->Editor())
        GTEST_SKIP() << "this build of the effect has no editor";
    ASSERT_TRUE(CreateView(p));
    // The flag is set first so the test can see the withdrawn port clear it.
    Process(p)->CustomView()->SetStateFlag(true);
    PluginCustomUI* glue = Process(p)->CustomUI();
    // A null port withdraws the window but keeps the glue object, and it clears the stored port.
    ASSERT_EQ(GivePort(p, nullptr), kRtasNoErr);
    EXPECT_EQ(Process(p)->CustomUI(), glue);
    EXPECT_FALSE(Process(p)->CustomView()->StateFlag());
    EXPECT_EQ(Process(p)->ViewPort(), nullptr);
    // Nothing was open: closing answers false.
    EXPECT_FALSE(glue->Close());
    // Open with no parent window creates nothing, so ChildWindow stays null.
    EXPECT_FALSE(glue->Open(nullptr, 0, 0));
    EXPECT_EQ(glue->ChildWindow(), nullptr);
}

TEST_F(RtasViewFixture, PortBeforeAnyViewRequestOpensNothing)
{
    RtasProcessRef p = Create();
    ASSERT_TRUE(p);
    // Any non-null address serves as a port here. It is only stored, because no view request has
    // made the glue yet.
    int port = 0;
    EXPECT_EQ(GivePort(p, &port), kRtasNoErr);
    EXPECT_EQ(Process(p)->CustomUI(), nullptr);
    EXPECT_EQ(Process(p)->ViewPort(), &port);
}

TEST_F(RtasViewFixture, ControlUnderTheMouseIsTakenOnce)
{
    RtasProcessRef p = Create();
    ASSERT_TRUE(p);
    Graphics* editor = Plug(p)->Editor();
    if (!editor)
        GTEST_SKIP() << "this build of the effect has no editor";
    // Nothing has been recorded yet, so the host is told control 0.
    EXPECT_EQ(UnderMouse(p), 0);
    const int index = FirstParamControl(*editor);
    ASSERT_GE(index, 1);
    const Control* control = editor->ControlAt(index);
    const Bounds& b = control->HitBounds();
    const int param = control->ParamIndex();
    // A point of this control that no later control covers.
    int x = -1;
    int y = -1;
    // Rows run top to bottom and columns left to right. The scan stops at the first point whose
    // topmost visible, ungrayed control is index.
    for (int yy = b.top; yy < b.bottom && x < 0; ++yy)
        for (int xx = b.left; xx < b.right && x < 0; ++xx)
        {
            int hit = -1;
            // Later controls are searched first because they lie on top of earlier ones.
            for (int i = editor->ControlCount() - 1; i >= 0 && hit < 0; --i)
                if (!editor->ControlAt(i)->IsHidden() && !editor->ControlAt(i)->IsGrayed() &&
                    editor->ControlAt(i)->HitTest(xx, yy))
                    hit = i;
            if (hit == index)
            {
                x = xx;
                y = yy;
            }
        }
    ASSERT_GE(x, 0);
    EXPECT_EQ(editor->RecordParamUnderMouse(x, y), param);
    // Host control numbers are the parameter index plus 2, so parameter 0 is reported as 2. This
    // call takes the record, so the next call answers 0 and paramUnderMouse is back to -1.
    EXPECT_EQ(UnderMouse(p), param + 2);
    EXPECT_EQ(UnderMouse(p), 0);
    EXPECT_EQ(editor->paramUnderMouse, -1);
    EXPECT_EQ(ViewRoutine<RtasControlUnderMouseProc>(kRtasControlUnderMouse)(p, nullptr),
              kRtasErrBadArgument);
}

TEST_F(RtasViewFixture, RecordParamUnderMouseIgnoresTheBackgroundAndEmptyPlaces)
{
    RtasProcessRef p = Create();
    ASSERT_TRUE(p);
    Graphics* editor = Plug(p)->Editor();
    if (!editor)
        GTEST_SKIP() << "this build of the effect has no editor";
    // A stale record is replaced by -1 for places with no parameter.
    const struct
    {
        int x;
        int y;
    } places[] = {{-50, -50}, {5000, 5000}, {0, 0}};
    for (const auto& at : places)
    {
        // A stale 3 is set before each place, so a result of -1 proves the record was replaced.
        editor->paramUnderMouse = 3;
        // Finds the topmost visible, ungrayed control at the place, the same search as in the test
        // above.
        const int index = [&]
        {
            for (int i = editor->ControlCount() - 1; i >= 0; --i)
                if (!editor->ControlAt(i)->IsHidden() && !editor->ControlAt(i)->IsGrayed() &&
                    editor->ControlAt(i)->HitTest(at.x, at.y))
                    return i;
            return -1;
        }();
        if (index >= 1 && editor->ControlAt(index)->ParamIndex() >= 0)
            continue; // (0, 0) is a parameter's control in this layout: not a case here
        EXPECT_EQ(editor->RecordParamUnderMouse(at.x, at.y), -1) << at.x << "," << at.y;
        // After a -1 record the host is told control 0.
        EXPECT_EQ(UnderMouse(p), 0);
    }
}

TEST_F(RtasViewFixture, ViewOutlivingItsProcessDrawsNothing)
{
    RtasProcessRef p = Create();
    ASSERT_TRUE(p);
    if (!Plug(p)->Editor())
        GTEST_SKIP() << "this build of the effect has no editor";
    RtasViewRef v = CreateView(p);
    ASSERT_TRUE(v);
    auto* root = dynamic_cast<CNoResourceView*>(reinterpret_cast<CCustomView*>(v));
    ASSERT_TRUE(root);
    // The process is deleted while its view lives. processes is cleared so TearDown does not
    // delete it a second time; the view is still deleted there.
    ViewRoutine<RtasDeleteProcessProc>(kRtasDeleteProcess)(p);
    processes.clear();
    auto* digi = dynamic_cast<PluginDigiView*>(root->Child(0));
    ASSERT_TRUE(digi);
    // Deleting the process cut the view's link to the glue, so the draw request below has nothing
    // to draw through.
    EXPECT_EQ(digi->Interface(), nullptr);
    const RtasRect area{0, 0, 434, 224};
    ViewRoutine<RtasDrawViewProc>(kRtasDrawView)(v, &area);
}

TEST_F(RtasViewFixture, OnlyTheNewestViewDrawsThroughTheGlue)
{
    RtasProcessRef p = Create();
    ASSERT_TRUE(p);
    if (!Plug(p)->Editor())
        GTEST_SKIP() << "this build of the effect has no editor";
    RtasViewRef first = CreateView(p);
    RtasViewRef second = CreateView(p);
    ASSERT_TRUE(first && second);
    // Each view's root holds its PluginDigiView as child 0.
    auto child = [](RtasViewRef v)
    {
        return dynamic_cast<PluginDigiView*>(
            dynamic_cast<CNoResourceView*>(reinterpret_cast<CCustomView*>(v))->Child(0));
    };
    // Making the second view took the glue from the first, whose interface is now null.
    EXPECT_EQ(child(first)->Interface(), nullptr);
    EXPECT_EQ(child(second)->Interface(), Process(p)->CustomUI());
}

TEST(RtasCustomUI, ReservedSlotsAndNoOwner)
{
    PluginCustomUI glue(nullptr);
    int32_t third = 7;
    glue.ReservedSlot5();
    glue.ReservedSlot6();
    // ReservedSlot7 writes 0 through a non-null third pointer, replacing the 7, and it also
    // accepts a null pointer.
    glue.ReservedSlot7(nullptr, nullptr, &third);
    EXPECT_EQ(third, 0);
    glue.ReservedSlot7(nullptr, nullptr, nullptr);
    int16_t l = 9, t = 9, r = 9, b = 9;
    // With no owner every edge comes back 0, replacing the 9s.
    glue.GetRect(&l, &t, &r, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(b, 0);
    glue.Draw(0, 0, 10, 10); // no editor: nothing
    EXPECT_FALSE(glue.Close());
}

// ---- The library's views ----

namespace
{
// Counts factory calls. Each case resets it, so a child that was made must come from exactly one
// call.
int gMade = 0;
CCustomView* CountingFactory()
{
    ++gMade;
    return new CCustomView();
}
// Lets a description name a registered class that yields no view, in which case no child is added.
CCustomView* NoViewFactory()
{
    return nullptr;
}
} // namespace

TEST_F(RtasViewFixture, DescriptionsNameARegisteredClass)
{
    CEffectGroup* group = RtasCurrentGroup();
    ASSERT_TRUE(group);
    group->RegisterCustomView("Counting", CountingFactory);
    group->RegisterCustomView("NoView", NoViewFactory);
    // A name of forty letters, registered under no class, followed by the id part.
    const std::string longName = "!" + std::string(40, 'A') + "[('NoID')]";
    const struct
    {
        const char* text;
        bool made;
    } cases[] = {
        {"!Counting[('NoID')]", true},
        {"!Counting", true},
        {"Counting[('NoID')]", false}, // no '!'
        {"!", false},
        {"![('NoID')]", false},
        {"!Unknown[('NoID')]", false},
        {"!NoView[('NoID')]", false},
        {longName.c_str(), false},
        {nullptr, false},
    };
    for (const auto& c : cases)
    {
        CNoResourceView root;
        gMade = 0;
        // RtasRect is top, left, bottom, right, so the child is checked for top 1 and right 4.
        const RtasRect bounds{1, 2, 3, 4};
        CCustomView* child = root.CreateChildFromDescription(c.text, bounds);
        EXPECT_EQ(child != nullptr, c.made) << (c.text ? c.text : "(none)");
        EXPECT_EQ(root.ChildCount(), c.made ? 1 : 0);
        if (child)
        {
            EXPECT_EQ(gMade, 1);
            EXPECT_EQ(child->Bounds().top, 1);
            EXPECT_EQ(child->Bounds().right, 4);
        }
    }
    // A full view makes no more children.
    CNoResourceView root;
    for (int i = 0; i < CNoResourceView::kMaxChildren; ++i)
        EXPECT_TRUE(root.CreateChildFromDescription("!Counting", RtasRect{}));
    // After kMaxChildren children the next description is refused and the count stays at the
    // maximum.
    EXPECT_EQ(root.CreateChildFromDescription("!Counting", RtasRect{}), nullptr);
    EXPECT_EQ(root.ChildCount(), CNoResourceView::kMaxChildren);
}
