// The VST2 adapter's editor opcodes driving the real editor window: the rectangle, opening
// into a host's window, idle calls, closing, and a drag in the window reaching the host as
// an automated edit. The editor is made once with the instance; only its window comes and
// goes.
#include "tools/tests/fixtures/EditorFixturePlugin.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <vector>

namespace
{

struct HostEvent
{
    VstInt32 opcode;
    VstInt32 index;
    float opt;
};
// Global because RecordingHost is a plain callback with no context pointer; SetUp clears it so
// each test sees only its own events.
std::vector<HostEvent> hostEvents;

VstIntPtr VSTCALLBACK RecordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    // Only the three edit-gesture opcodes are kept, so the vector holds just begin, automate and
    // end calls; every other host request is answered 0 and dropped.
    if (opcode == audioMasterBeginEdit || opcode == audioMasterAutomate || opcode == audioMasterEndEdit)
        hostEvents.push_back({opcode, index, opt});
    return 0;
}

// Counts children at any depth of parent whose class name is PluginWndClass, so it reads 1 while
// an editor window is open in the host and 0 after a close.
int EditorWindowsIn(HWND parent)
{
    struct Count
    {
        int n = 0;
    } count;
    // The lambda captures nothing, so it converts to the enumeration callback; the counter reaches
    // it through the LPARAM.
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM context) -> BOOL
        {
            char name[64] = {};
            // The copy is capped at 64 characters including the terminator, so a longer class name
            // is cut short and does not match.
            GetClassNameA(child, name, sizeof name);
            if (std::string(name) == "PluginWndClass")
                ++reinterpret_cast<Count*>(context)->n;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count.n;
}

struct VstEditor : ::testing::Test
{
    void SetUp() override
    {
        hostEvents.clear();
        // The parent handed to effEditOpen, created visible so the editor's child window is made
        // inside a shown window.
        host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 250, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        // The factory builds the fixture plug-in with the callback VstPluginEntry passes in, so
        // its host calls reach RecordingHost.
        effect = VstPluginEntry(
            RecordingHost, [](audioMasterCallback h) -> PluginVST* { return new EditorFixturePlugin(h); });
        ASSERT_NE(effect, nullptr);
        // The editor object exists from here on; effEditOpen and effEditClose only make and
        // destroy its window.
        Dispatch(effOpen);
    }
    void TearDown() override
    {
        // A test that closed the instance itself sets effect to null, so effClose is not sent
        // twice.
        if (effect)
            Dispatch(effClose);
        DestroyWindow(host);
    }
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* data = nullptr)
    {
        return effect->dispatcher(effect, opcode, index, value, data, 0.0f);
    }
    PluginVST* Plug() { return PluginVST::FromEffect(effect); }

    HWND host = nullptr;
    AEffect* effect = nullptr;
};

} // namespace

TEST_F(VstEditor, TheRecordAnnouncesTheEditorAndItsRectangle)
{
    EXPECT_EQ(effect->flags & effFlagsHasEditor, effFlagsHasEditor);
    ERect* rect = nullptr;
    // The data argument is the address of an ERect pointer, which the adapter points at its
    // rectangle while answering 1.
    ASSERT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, WinTestEditor::kHeight);
    EXPECT_EQ(rect->right, WinTestEditor::kWidth);
    // With no data pointer the adapter has nowhere to write and answers 0.
    EXPECT_EQ(Dispatch(effEditGetRect), 0); // no place to store it
}

TEST_F(VstEditor, OpenIdleCloseCyclesKeepOneEditorAndItsControls)
{
    Graphics* editor = Plug()->Editor();
    ASSERT_NE(editor, nullptr);
    // Taken before any window opens, so each cycle can show that a window's life neither adds nor
    // drops controls.
    const int controls = editor->ControlCount();
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        ASSERT_EQ(Dispatch(effEditOpen, 0, 0, host), 1) << "cycle " << cycle;
        EXPECT_EQ(EditorWindowsIn(host), 1);
        EXPECT_EQ(Dispatch(effEditIdle), 0);
        EXPECT_EQ(Dispatch(effIdle), 0);
        EXPECT_EQ(Dispatch(effEditClose), 1);
        EXPECT_EQ(EditorWindowsIn(host), 0);
        EXPECT_EQ(Plug()->Editor(), editor);
        EXPECT_EQ(editor->ControlCount(), controls);
        // Null after close shows the editor object outlives its window.
        EXPECT_EQ(editor->NativeWindow(), nullptr);
    }
    // Opening twice leaves one window; closing twice is harmless.
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, host), 1);
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, host), 1);
    EXPECT_EQ(EditorWindowsIn(host), 1);
    EXPECT_EQ(Dispatch(effEditClose), 1);
    EXPECT_EQ(Dispatch(effEditClose), 1);
    EXPECT_EQ(EditorWindowsIn(host), 0);
    // Zero here shows neither of the two opens left a window behind.
    EXPECT_EQ(GraphicsWin::OpenWindowCount(), 0);
    // A parent that is no window opens nothing.
    EXPECT_EQ(Dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(GraphicsWin::OpenWindowCount(), 0);
}

TEST_F(VstEditor, ClosingTheInstanceWithItsEditorOpenDestroysTheWindow)
{
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, host), 1);
    auto window = static_cast<HWND>(Plug()->Editor()->NativeWindow());
    ASSERT_TRUE(IsWindow(window));
    Dispatch(effClose);
    // Cleared so TearDown does not send effClose a second time.
    effect = nullptr;
    // effClose alone, without effEditClose, destroyed the editor window.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GraphicsWin::OpenWindowCount(), 0);
}

TEST_F(VstEditor, ADragOnTheFaderReachesTheHostAsAnAutomatedEdit)
{
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, host), 1);
    auto window = static_cast<HWND>(Plug()->Editor()->NativeWindow());
    // Mix is bound to the fader: travel 120 from y 10, handle 10; y 75 is the middle.
    const int x = WinTestEditor::kFaderX + 5;
    // y 15 is the handle's centre at the top of the travel, where the formula gives 1 - ((15 - 10)
    // - 5) / 110 = 1.
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 15));
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 75));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, 75));
    // At least begin, one automate and end; moves may add more automate calls in between.
    ASSERT_GE(hostEvents.size(), 3u);
    EXPECT_EQ(hostEvents.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(hostEvents.front().index, 3);
    EXPECT_EQ(hostEvents.back().opcode, audioMasterEndEdit);
    EXPECT_EQ(hostEvents.back().index, 3);
    // The entry before EndEdit is the last automate, carrying the value at release.
    const HostEvent& last = hostEvents[hostEvents.size() - 2];
    EXPECT_EQ(last.opcode, audioMasterAutomate);
    // 1 - ((75 - 10) - 5) / (120 - 10)
    EXPECT_FLOAT_EQ(last.opt, static_cast<float>(1.0 - 60.0 / 110.0));
    // The plug-in's own parameter holds the same value, so the drag set it and did not only report
    // it.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 3), static_cast<float>(1.0 - 60.0 / 110.0));
    Dispatch(effEditClose);
}

TEST(VstEditorNone, WithoutAnEditorTheOpcodesAnswerZero)
{
    auto* effect = VstPluginEntry(
        nullptr,
        [](audioMasterCallback h) -> PluginVST*
        { return new PluginVST(h, 1, "1-1", 1, "Bare", "", "", 1, 1, 1, 0, false, false, false); });
    ASSERT_NE(effect, nullptr);
    // The flag is clear, and each editor opcode below answers 0, leaving rect untouched.
    EXPECT_EQ(effect->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    EXPECT_EQ(effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f), 0);
    EXPECT_EQ(rect, nullptr);
    // A real window, so a 0 from effEditOpen comes from the missing editor and not from a bad
    // parent.
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
    EXPECT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f), 0);
    EXPECT_EQ(effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f), 0);
    // This test makes its own instance outside the fixture, so it must close it itself.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    DestroyWindow(host);
}
