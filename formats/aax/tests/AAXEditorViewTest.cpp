// The AAX editor view in this process: the editor object made by the registered factory,
// its initialisation, view size, view containers with and without a native window, editor
// resizes reaching the container, the editor-through-host rule for a drag, and the
// object counts. Windowless: the windows themselves are exercised in
// AAXEditorWinTest.cpp.

#include "tools/AAXHost.h"
#include "effect/Grovane.h"
#include "formats/aax/AAXDescription.h"
#include "formats/aax/AAX_CEffectGUI_Plugin.h"
#include "graphics/tests/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// A window layer that records what the view asks of the editor's window.
class WindowRecorder : public RecordingGraphics
{
public:
    using RecordingGraphics::RecordingGraphics;
    void* AttachToParent(void* parent) override
    {
        attaches.push_back(parent);
        window = parent;
        return parent;
    }
    void DetachWindow() override
    {
        ++detaches;
        window = nullptr;
    }
    void* NativeWindow() override { return window; }
    std::vector<void*> attaches;
    int detaches = 0;
    void* window = nullptr;
};

// A plug-in whose editor is a WindowRecorder, or that has no editor.
class WindowlessPlugin : public PluginAAX
{
public:
    explicit WindowlessPlugin(bool withEditor)
        : PluginAAX(nullptr, 0, "1-1 2-2", 1, "Windowless", "", "Tessaly", 1, 0x54657374, 0x54737961, 0,
                    false, false, false)
    {
        if (withEditor)
        {
            recorder = new WindowRecorder(this, 200, 120, 25);
            AttachEditor(recorder);
        }
    }
    WindowRecorder* recorder = nullptr; // owned by the core
};

AAX_CEffectGUI_Plugin* View(IACFUnknown* gui)
{
    return static_cast<AAX_CEffectGUI_Plugin*>(static_cast<AAX_IEffectGUI*>(gui));
}

void* const kParent = reinterpret_cast<void*>(uintptr_t{0x5150});

class AAXEditorView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(DescribeEffect(&collection, EffectDescription()), kAAXSuccess);
        effect = collection.Effect();
        ASSERT_EQ(effect->components.size(), 2u);
        liveBefore = CACFUnknown::LiveObjects();
    }

    HostCollection collection;
    const HostEffect* effect = nullptr;
    int32_t liveBefore = 0;
};

// The plug-in's editor is borrowed and sized; the object is counted until released.
TEST_F(AAXEditorView, TheFactoryMakesAViewOfThePluginsEditor)
{
    HostInstance instance(*effect, *effect->components[1]);
    ASSERT_EQ(instance.Initialize(), kAAXSuccess);
    {
        HostEditor editor(*effect, instance);
        ASSERT_TRUE(editor.Created());
        EXPECT_EQ(CACFUnknown::LiveObjects(), liveBefore + 2);
        void* same = nullptr;
        ASSERT_EQ(editor.gui->QueryInterface(kIIDEffectGUI, &same), kAAXSuccess);
        EXPECT_EQ(same, editor.gui);
        editor.gui->Release();
        EXPECT_EQ(editor.gui->QueryInterface(kIIDEffectParameters, &same), kAAXErrorNullObject);
        EXPECT_EQ(same, nullptr);

        // Before Initialize there is no editor: the size is not written.
        EXPECT_EQ(View(editor.gui)->Editor(), nullptr);
        EXPECT_EQ(editor.ViewSize().horz, -1.0f);
        EXPECT_EQ(editor.gui->GetViewSize(nullptr), kAAXErrorNullObject);

        ASSERT_EQ(editor.Initialize(), kAAXSuccess);
        auto* plug = PluginAAX::FromParameters(static_cast<AAX_CPluginParameters*>(instance.parameters));
        ASSERT_NE(plug->Editor(), nullptr);
        EXPECT_EQ(View(editor.gui)->Editor(), plug->Editor());
        const AAX_Point size = editor.ViewSize();
        EXPECT_EQ(size.horz, 224.0f);
        EXPECT_EQ(size.vert, 434.0f);

        // Host-driven drawing, timer, notifications and mouse do nothing for this view.
        const AAX_Point at{10.0f, 10.0f};
        EXPECT_EQ(editor.gui->Draw(nullptr), kAAXSuccess);
        EXPECT_EQ(editor.gui->TimerWakeup(), kAAXSuccess);
        EXPECT_EQ(editor.gui->ParameterUpdated("1"), kAAXSuccess);
        EXPECT_EQ(editor.gui->MouseDown(at, 0), kAAXErrorUnimplemented);
        EXPECT_EQ(editor.gui->MouseDrag(at, 0), kAAXErrorUnimplemented);
        EXPECT_EQ(editor.gui->MouseUp(at, 0), kAAXErrorUnimplemented);

        // Uninitialize forgets the editor; the plug-in keeps it.
        ASSERT_EQ(editor.gui->Uninitialize(), kAAXSuccess);
        EXPECT_EQ(View(editor.gui)->Editor(), nullptr);
        EXPECT_EQ(editor.ViewSize().vert, -1.0f);
        EXPECT_NE(plug->Editor(), nullptr);
    }
    EXPECT_EQ(CACFUnknown::LiveObjects(), liveBefore + 1);
}

// Something that is not one of this library's plug-ins gives the view no editor.
TEST_F(AAXEditorView, AnObjectThatIsNoPluginGivesNoEditor)
{
    HostInstance instance(*effect, *effect->components[1]);
    HostEditor editor(*effect, instance);
    ASSERT_TRUE(editor.Created());
    HostCollection notParameters; // answers only kIIDCollection
    EXPECT_EQ(editor.gui->Initialize(&instance.controller, &notParameters, nullptr), kAAXErrorNullObject);
    EXPECT_EQ(editor.gui->Initialize(&instance.controller, nullptr, nullptr), kAAXErrorNullObject);
    EXPECT_EQ(View(editor.gui)->Editor(), nullptr);
    EXPECT_EQ(editor.Open(kParent), kAAXSuccess);
    EXPECT_EQ(editor.ViewSize().horz, -1.0f);
    EXPECT_EQ(editor.Close(), kAAXSuccess);
}

// Opening, re-opening, closing and resizing, seen by the editor's window layer.
TEST_F(AAXEditorView, ContainersOpenAndCloseTheEditorsWindow)
{
    auto* plug = new WindowlessPlugin(true);
    WindowRecorder& window = *plug->recorder;
    {
        HostInstance instance(*effect, *effect->components[1]);
        instance.parameters->Release();
        instance.parameters = plug->Parameters(); // the instance's reference
        HostEditor editor(*effect, instance);
        ASSERT_EQ(editor.Initialize(), kAAXSuccess);
        EXPECT_EQ(editor.ViewSize().horz, 200.0f);
        EXPECT_EQ(editor.ViewSize().vert, 120.0f);

        // A resize before any container was set does not reach the host.
        plug->ResizeEditor(300, 150);
        EXPECT_TRUE(editor.container.sizes.empty());

        // A container without a native window opens nothing and is not named.
        ASSERT_EQ(editor.Open(nullptr), kAAXSuccess);
        EXPECT_TRUE(window.attaches.empty());
        EXPECT_EQ(window.hostViewContainer, nullptr);
        plug->ResizeEditor(300, 150);
        EXPECT_TRUE(editor.container.sizes.empty());
        ASSERT_EQ(editor.Close(), kAAXSuccess);

        // With a window: the container is named, then the window opens in it.
        ASSERT_EQ(editor.Open(kParent), kAAXSuccess);
        ASSERT_EQ(window.attaches, std::vector<void*>{kParent});
        EXPECT_EQ(window.hostViewContainer, &editor.container);
        plug->ResizeEditor(300, 150);
        ASSERT_EQ(editor.container.sizes.size(), 1u);
        EXPECT_EQ(editor.container.sizes[0].vert, 150.0f);
        EXPECT_EQ(editor.container.sizes[0].horz, 300.0f);

        // A second container without removing the first opens the window again.
        void* const other = reinterpret_cast<void*>(uintptr_t{0x6160});
        HostViewContainer second;
        second.window = other;
        ASSERT_EQ(editor.gui->SetViewContainer(&second), kAAXSuccess);
        EXPECT_EQ(window.attaches, (std::vector<void*>{kParent, other}));
        EXPECT_EQ(window.hostViewContainer, &second);

        // Removing it closes the window; the container the host took away is not asked
        // again.
        const int detaches = window.detaches;
        ASSERT_EQ(editor.Close(), kAAXSuccess);
        EXPECT_EQ(window.detaches, detaches + 1);
        EXPECT_EQ(window.NativeWindow(), nullptr);
        EXPECT_EQ(window.hostViewContainer, nullptr);
        plug->ResizeEditor(320, 160);
        EXPECT_EQ(editor.container.sizes.size(), 1u);
        EXPECT_TRUE(second.sizes.empty());
        // Removing it again, with no window open, is harmless.
        ASSERT_EQ(editor.Close(), kAAXSuccess);
        EXPECT_EQ(window.detaches, detaches + 2);

        // The same object opens again; Uninitialize closes the window it left open.
        ASSERT_EQ(editor.Open(kParent), kAAXSuccess);
        EXPECT_EQ(window.attaches.size(), 3u);
        EXPECT_EQ(plug->Editor(), &window);
        editor.open = false; // the host forgets to take the container away
        const int before = window.detaches;
        ASSERT_EQ(editor.gui->Uninitialize(), kAAXSuccess);
        EXPECT_EQ(window.detaches, before + 1);
        EXPECT_EQ(window.hostViewContainer, nullptr);
    }
    EXPECT_EQ(CACFUnknown::LiveObjects(), liveBefore);
}

// A plug-in that built no editor: every operation does nothing.
TEST_F(AAXEditorView, WithoutAnEditorEveryOperationDoesNothing)
{
    auto* plug = new WindowlessPlugin(false);
    {
        HostInstance instance(*effect, *effect->components[1]);
        instance.parameters->Release();
        instance.parameters = plug->Parameters();
        HostEditor editor(*effect, instance);
        ASSERT_EQ(editor.Initialize(), kAAXSuccess);
        EXPECT_EQ(View(editor.gui)->Editor(), nullptr);
        const AAX_Point size = editor.ViewSize();
        EXPECT_EQ(size.horz, -1.0f);
        EXPECT_EQ(size.vert, -1.0f);
        EXPECT_EQ(editor.Open(kParent), kAAXSuccess);
        plug->ResizeEditor(300, 150);
        EXPECT_TRUE(editor.container.sizes.empty());
        EXPECT_EQ(editor.Close(), kAAXSuccess);
    }
    EXPECT_EQ(CACFUnknown::LiveObjects(), liveBefore);
}

// The host may release the instance before its editor object: the view keeps the plug-in
// (and with it the editor it borrowed) until it is uninitialised.
TEST_F(AAXEditorView, TheViewKeepsThePluginUntilUninitialised)
{
    auto* plug = new WindowlessPlugin(true);
    WindowRecorder& window = *plug->recorder;
    auto instance = std::make_unique<HostInstance>(*effect, *effect->components[1]);
    instance->parameters->Release();
    instance->parameters = plug->Parameters();
    auto editor = std::make_unique<HostEditor>(*effect, *instance);
    ASSERT_EQ(editor->Initialize(), kAAXSuccess);
    ASSERT_EQ(editor->Open(kParent), kAAXSuccess);
    EXPECT_EQ(CACFUnknown::LiveObjects(), liveBefore + 2);
    instance->parameters->Release(); // the host's reference
    instance->parameters = nullptr;
    EXPECT_EQ(CACFUnknown::LiveObjects(), liveBefore + 2);
    ASSERT_EQ(editor->Close(), kAAXSuccess);
    EXPECT_EQ(window.attaches.size(), 1u);
    EXPECT_EQ(window.detaches, 1);
    editor.reset(); // uninitialised and released: the plug-in goes with it
    EXPECT_EQ(CACFUnknown::LiveObjects(), liveBefore);
}

// The library's sequence for a view container: open, then every parameter reported in
// index order; removing it closes.
class SequenceGUI : public AAX_CEffectGUI
{
public:
    AAX_Result ParameterUpdated(const char* id) override
    {
        calls.push_back(std::string("updated ") + id);
        return kAAXSuccess;
    }
    std::vector<std::string> calls;

protected:
    void CreateViewContents() override { calls.push_back("contents"); }
    void CreateViewContainer() override
    {
        calls.push_back(GetViewContainer() ? "container" : "container none");
    }
    void DeleteViewContainer() override
    {
        calls.push_back(GetViewContainer() ? "delete with container" : "delete");
    }
};

TEST_F(AAXEditorView, TheLibraryReportsEveryParameterAfterOpening)
{
    HostInstance instance(*effect, *effect->components[1]);
    ASSERT_EQ(instance.Initialize(), kAAXSuccess);
    auto* gui = new SequenceGUI();
    ASSERT_EQ(gui->Initialize(&instance.controller, instance.parameters, &instance.transport), kAAXSuccess);
    HostViewContainer container;
    ASSERT_EQ(gui->SetViewContainer(&container), kAAXSuccess);
    ASSERT_EQ(gui->SetViewContainer(nullptr), kAAXSuccess);
    ASSERT_EQ(gui->Uninitialize(), kAAXSuccess); // no container left: nothing to delete
    const std::vector<std::string> expected = {
        "contents",  "container", "updated MasterBypassID", "updated 1", "updated 2", "updated 3",
        "updated 4", "delete",
    };
    EXPECT_EQ(gui->calls, expected);
    EXPECT_EQ(gui->Release(), 0u);
}

// A drag in the editor asks the host only; the core and the controls move when the host
// echoes the value.
TEST_F(AAXEditorView, ADragChangesNothingUntilTheHostEchoesIt)
{
    HostInstance instance(*effect, *effect->components[1]);
    ASSERT_EQ(instance.Initialize(), kAAXSuccess);
    HostEditor editor(*effect, instance);
    ASSERT_EQ(editor.Initialize(), kAAXSuccess);
    ASSERT_EQ(editor.Open(nullptr), kAAXSuccess);
    Graphics* view = View(editor.gui)->Editor();
    ASSERT_NE(view, nullptr);
    auto* plug = PluginAAX::FromParameters(static_cast<AAX_CPluginParameters*>(instance.parameters));
    Control* knob = nullptr;
    for (int i = 0; i < view->ControlCount(); ++i)
        if (view->ControlAt(i)->ParamIndex() == Grovane::kFrequency)
            knob = view->ControlAt(i);
    ASSERT_NE(knob, nullptr);

    instance.automation.echoTo = nullptr; // a host that does not answer yet
    double before = 0.0;
    instance.parameters->GetParameterNormalizedValue("2", &before);
    // The Frequency knob: 64 x 87 pixels at (12, 180); dragged 40 pixels up.
    const MouseState left{true, false, false, false, false};
    view->HandleMouseDown(44, 223, left);
    view->HandleMouseDrag(44, 183, left);
    view->HandleMouseUp(44, 183, MouseState{});

    const auto& calls = instance.automation.calls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().kind, 'T');
    EXPECT_EQ(calls.front().id, "2");
    EXPECT_EQ(calls.back().kind, 'R');
    const AutomationCall& set = calls[calls.size() - 2];
    ASSERT_EQ(set.kind, 'S');
    EXPECT_EQ(set.id, "2");
    EXPECT_GT(set.value, before);
    double now = 0.0;
    instance.parameters->GetParameterNormalizedValue("2", &now);
    EXPECT_EQ(now, before);
    EXPECT_DOUBLE_EQ(plug->ParamAt(Grovane::kFrequency)->Value(), 80.0);
    EXPECT_EQ(knob->Value(), set.value); // the knob shows where it was dragged

    // The host echoes the request.
    ASSERT_EQ(instance.parameters->UpdateParameterNormalizedValue(set.id.c_str(), set.value, 0), kAAXSuccess);
    instance.parameters->GetParameterNormalizedValue("2", &now);
    EXPECT_EQ(now, set.value);
    EXPECT_DOUBLE_EQ(plug->ParamAt(Grovane::kFrequency)->AsNormalized(), set.value);
    EXPECT_GT(plug->ParamAt(Grovane::kFrequency)->Value(), 80.0);
    // Host updates move the knob.
    ASSERT_EQ(instance.parameters->UpdateParameterNormalizedValue("2", 0.25, 0), kAAXSuccess);
    EXPECT_EQ(knob->Value(), 0.25);
    EXPECT_DOUBLE_EQ(plug->ParamAt(Grovane::kFrequency)->AsNormalized(), 0.25);
}

} // namespace
