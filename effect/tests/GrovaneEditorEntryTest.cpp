// The effect's library in the host tool's window (Windows under Wine, X11 on Linux), as a
// person uses its value boxes: a click on the Frequency value, "120" typed and Enter. The
// host's edit calls are recorded: the click's own edit is closed when the entry opens, the
// typed value arrives as one edit, and the next gesture (a drag on another knob) is the
// host's as usual.
#include "formats/vst2/VstInterface.h"
#include "tools/EditorRun.h"
#include "tools/HostedPlugin.h"
#include "tools/Vst2Effect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

namespace
{

// The edit calls a host receives, in order: "begin I", "automate I V", "end I".
struct Calls
{
    std::mutex lock;
    std::string text;
    void Add(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(lock);
        text += (text.empty() ? "" : "; ") + call;
    }
    std::string Take()
    {
        std::lock_guard<std::mutex> guard(lock);
        return std::move(text);
    }
};

std::unique_ptr<HostedPlugin> OpenGrovane(Calls* calls, std::string& error)
{
    auto plugin = HostedPlugin::Load(GROVANE_VST2_LIBRARY, error);
    if (!plugin || !plugin->Open(error) || !plugin->Prepare(48000.0, 512, false, error))
        return nullptr;
    plugin->SetCallInterceptor(
        [calls](HostedPlugin& host, const HostCall& call)
        {
            char text[48] = {};
            if (call.opcode == audioMasterAutomate)
                std::snprintf(text, sizeof text, "automate %d %.4f", call.index,
                              static_cast<double>(call.opt));
            else if (call.opcode == audioMasterBeginEdit)
                std::snprintf(text, sizeof text, "begin %d", call.index);
            else if (call.opcode == audioMasterEndEdit)
                std::snprintf(text, sizeof text, "end %d", call.index);
            if (text[0])
                calls->Add(text);
            return host.DefaultAnswer(call);
        });
    return plugin;
}

void RunScript(HostedPlugin& plugin, const char* script)
{
    EditorRunOptions options;
    options.frames = 3;
    std::string error;
    ASSERT_TRUE(ParseInputScript(script, options.input, error)) << error;
    EditorRunResult result;
    Vst2Effect effect(plugin);
    ASSERT_TRUE(RunEditor(effect, options, result, error)) << error;
}

} // namespace

TEST(GrovaneEditorEntry, AValueBoxClickTypedValueAndEnterAreClosedEdits)
{
    Calls calls;
    std::string error;
    auto plugin = OpenGrovane(&calls, error);
    ASSERT_TRUE(plugin) << error;
    ASSERT_EQ(plugin->ParamDisplay(1), "80.00");

    // The Frequency value box (15, 253, 70, 268), then a drag on the Amplitude knob.
    RunScript(*plugin, "click 40,260; type 120; key enter; wait 120; drag 44,80 44,70; wait 80");
    const std::string recorded = calls.Take();
    std::cout << "host calls: " << recorded << "\n";
    EXPECT_EQ(plugin->ParamDisplay(1), "120.00");
    char automate[48];
    std::snprintf(automate, sizeof automate, "automate 1 %.4f", plugin->GetParameter(1));
    const std::string typed = std::string("begin 1; end 1; begin 1; ") + automate + "; end 1";
    ASSERT_EQ(recorded.compare(0, typed.size(), typed), 0) << recorded;
    // The drag is a gesture of its own, on Amplitude alone.
    const std::string drag = recorded.substr(typed.size());
    EXPECT_EQ(drag.rfind("; begin 2; automate 2 ", 0), 0u) << drag;
    EXPECT_GE(drag.size(), std::string("; end 2").size());
    EXPECT_EQ(drag.substr(drag.size() - 7), "; end 2") << drag;
    EXPECT_EQ(drag.find(" 1"), std::string::npos) << drag;
}
