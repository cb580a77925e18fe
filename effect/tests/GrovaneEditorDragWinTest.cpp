// The Windows library's editor in the host tool's window under Wine: a drag on the
// Frequency knob, sent as window messages, reaches the host as one parameter edit (begin,
// values, end) and changes the knob's value text in the window's pixels.
#include "formats/vst2/VstInterface.h"
#include "tools/EditorRun.h"
#include "tools/HostedPlugin.h"
#include "tools/Vst2Effect.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace
{

struct Call
{
    int opcode;
    int index;
    float value;
};

struct Calls
{
    std::mutex lock;
    std::vector<Call> calls; // edit calls for any parameter, in order
};

std::unique_ptr<HostedPlugin> OpenGrovane(Calls* calls, std::string& error)
{
    auto plugin = HostedPlugin::Load(GROVANE_VST2_DLL, error);
    if (!plugin || !plugin->Open(error) || !plugin->Prepare(48000.0, 512, false, error))
        return nullptr;
    plugin->SetCallInterceptor(
        [calls](HostedPlugin& host, const HostCall& call)
        {
            if (call.opcode == audioMasterAutomate || call.opcode == audioMasterBeginEdit ||
                call.opcode == audioMasterEndEdit)
            {
                std::lock_guard<std::mutex> guard(calls->lock);
                calls->calls.push_back({call.opcode, call.index, call.opt});
            }
            return host.DefaultAnswer(call);
        });
    return plugin;
}

std::unique_ptr<RgbImage> Screenshot(HostedPlugin& plugin, const char* script)
{
    EditorRunOptions options;
    options.frames = 3;
    options.capture = true;
    std::string error;
    if (*script)
    {
        EXPECT_TRUE(ParseInputScript(script, options.input, error)) << error;
    }
    EditorRunResult result;
    Vst2Effect effect(plugin);
    EXPECT_TRUE(RunEditor(effect, options, result, error)) << error;
    return std::move(result.image);
}

// Pixels that differ between the two pictures inside left..right x top..bottom.
int Differences(const RgbImage& a, const RgbImage& b, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += !(a.Pixel(x, y) == b.Pixel(x, y));
    return n;
}

} // namespace

TEST(GrovaneEditorWine, DraggingTheFrequencyKnobIsOneHostEditAndChangesItsValueText)
{
    Calls calls;
    std::string error;
    auto plugin = OpenGrovane(&calls, error);
    ASSERT_TRUE(plugin) << error;
    ASSERT_EQ(plugin->ParamDisplay(1), "80.00");

    const auto before = Screenshot(*plugin, "");
    ASSERT_TRUE(before);
    ASSERT_EQ(before->Width(), 224);
    ASSERT_EQ(before->Height(), 434);
    {
        std::lock_guard<std::mutex> guard(calls.lock);
        EXPECT_TRUE(calls.calls.empty());
    }
    // The Frequency knob (12, 180, 76, 268) dragged 60 pixels up.
    const auto after = Screenshot(*plugin, "drag 44,220 44,160; wait 120");
    ASSERT_TRUE(after);

    std::lock_guard<std::mutex> guard(calls.lock);
    const std::vector<Call>& c = calls.calls;
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(c.back().opcode, audioMasterEndEdit);
    for (const Call& call : c)
        EXPECT_EQ(call.index, 1) << "only Frequency is edited";
    float last = -1.0f;
    int values = 0;
    for (std::size_t i = 1; i + 1 < c.size(); ++i)
    {
        ASSERT_EQ(c[i].opcode, audioMasterAutomate) << i;
        EXPECT_GE(c[i].value, last) << i;
        last = c[i].value;
        ++values;
    }
    EXPECT_GE(values, 1);
    EXPECT_FLOAT_EQ(plugin->GetParameter(1), last);
    EXPECT_NE(plugin->ParamDisplay(1), "80.00");

    // The Frequency value text and knob changed; the Amplitude and Mix texts did not.
    EXPECT_GT(Differences(*before, *after, 15, 253, 70, 268), 0);
    EXPECT_GT(Differences(*before, *after, 12, 180, 76, 253), 0);
    EXPECT_EQ(Differences(*before, *after, 15, 109, 70, 124), 0);
    EXPECT_EQ(Differences(*before, *after, 15, 399, 70, 414), 0);
}
