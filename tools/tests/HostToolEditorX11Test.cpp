// The Linux Grovane-VST2.so's editor in this host's X11 window (on the display named by
// DISPLAY): input sent through the X server reaches the plug-in, which tells the host,
// and the picture agrees with the Windows library's outside its text.
#include "formats/vst2/VstInterface.h"
#include "tools/EditorRun.h"
#include "tools/HostedPlugin.h"
#include "tools/Vst2Effect.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// The value texts of the editor (right-aligned, drawn by the text engine): Amplitude,
// Frequency, Mix and the "%" after it. Everything else is artwork.
struct Rect
{
    int left, top, right, bottom;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
constexpr Rect kTexts[] = {{15, 109, 70, 124}, {15, 253, 70, 268}, {15, 399, 55, 414}, {50, 399, 70, 414}};

bool InText(int x, int y)
{
    for (const Rect& r : kTexts)
        if (r.Contains(x, y))
            return true;
    return false;
}

struct Edits
{
    std::mutex lock;
    std::map<int, std::vector<float>> values; // audioMasterAutomate values by parameter
};

std::unique_ptr<HostedPlugin> OpenGrovane(Edits* edits, std::string& error)
{
    auto plugin = HostedPlugin::Load(GROVANE_VST2_SO, error);
    if (!plugin || !plugin->Open(error) || !plugin->Prepare(48000.0, 512, false, error))
        return nullptr;
    if (edits)
        plugin->SetCallInterceptor(
            [edits](HostedPlugin& host, const HostCall& call)
            {
                // The editor tells the host from its own thread.
                if (call.opcode == audioMasterAutomate)
                {
                    std::lock_guard<std::mutex> guard(edits->lock);
                    edits->values[call.index].push_back(call.opt);
                }
                return host.DefaultAnswer(call);
            });
    return plugin;
}

bool Display(std::string& why)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return why = "no X display (DISPLAY is not set)", false;
    return true;
}

std::vector<InputStep> Script(const std::string& text)
{
    std::vector<InputStep> steps;
    std::string error;
    EXPECT_TRUE(ParseInputScript(text, steps, error)) << error;
    return steps;
}
} // namespace

TEST(GrovaneX11Editor, ADragAndATypedValueReachTheHostAsParameterEdits)
{
    std::string why;
    if (!Display(why))
        GTEST_SKIP() << why;
    Edits edits;
    std::string error;
    auto plugin = OpenGrovane(&edits, error);
    ASSERT_TRUE(plugin) << error;
    EXPECT_EQ(plugin->ParamDisplay(2), "1.50");
    EXPECT_EQ(plugin->ParamDisplay(1), "80.00");

    EditorRunOptions options;
    options.frames = 3;
    options.capture = true;
    // The Amplitude knob dragged 40 pixels up; a click on the Frequency value opens the
    // entry, 120 typed and Return.
    options.input = Script("drag 40,60 40,20; click 42,260; type 120; key enter; wait 200");
    EditorRunResult result;
    Vst2Effect effect(*plugin);
    ASSERT_TRUE(RunEditor(effect, options, result, error)) << error;
    ASSERT_TRUE(result.image);

    std::lock_guard<std::mutex> guard(edits.lock);
    // Amplitude: a run of edits, each higher than the one before it.
    const std::vector<float>& amplitude = edits.values[2];
    ASSERT_GE(amplitude.size(), 3u);
    for (std::size_t i = 1; i < amplitude.size(); ++i)
        EXPECT_GE(amplitude[i], amplitude[i - 1]) << i;
    EXPECT_GT(amplitude.back(), amplitude.front());
    EXPECT_FLOAT_EQ(plugin->GetParameter(2), amplitude.back());
    EXPECT_NE(plugin->ParamDisplay(2), "1.50");
    // Frequency: exactly one edit, to 120 Hz.
    ASSERT_EQ(edits.values[1].size(), 1u);
    EXPECT_FLOAT_EQ(plugin->GetParameter(1), edits.values[1][0]);
    EXPECT_EQ(plugin->ParamDisplay(1), "120.00");
    // Nothing else was touched.
    EXPECT_TRUE(edits.values[0].empty());
    EXPECT_TRUE(edits.values[3].empty());
}

// GROVANE_DLL_SCREENSHOT names the Windows library's screenshot of the untouched editor,
// taken under Wine by the host tool (grovane-host.exe screenshot Grovane-VST2.dll --out ...).
TEST(GrovaneX11Editor, ThePictureIsTheWindowsLibrarysOutsideTheText)
{
    std::string why;
    if (!Display(why))
        GTEST_SKIP() << why;
    const char* reference = std::getenv("GROVANE_DLL_SCREENSHOT");
    if (!reference || !*reference)
        GTEST_SKIP() << "GROVANE_DLL_SCREENSHOT not set";
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&png, reference), 0) << reference;
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> windows(PNG_IMAGE_SIZE(png));
    ASSERT_NE(png_image_finish_read(&png, nullptr, windows.data(), 0, nullptr), 0);

    std::string error;
    auto plugin = OpenGrovane(nullptr, error);
    ASSERT_TRUE(plugin) << error;
    EditorRunOptions options;
    options.capture = true;
    EditorRunResult result;
    Vst2Effect effect(*plugin);
    ASSERT_TRUE(RunEditor(effect, options, result, error)) << error;
    ASSERT_TRUE(result.image);
    const RgbImage& linux = *result.image;
    ASSERT_EQ(linux.Width(), static_cast<int>(png.width));
    ASSERT_EQ(linux.Height(), static_cast<int>(png.height));

    auto windowsAt = [&](int x, int y)
    {
        const std::size_t i = (static_cast<std::size_t>(y) * png.width + static_cast<std::size_t>(x)) * 3;
        return Rgb{windows[i], windows[i + 1], windows[i + 2]};
    };
    auto distance = [](Rgb a, Rgb b) {
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    };
    int outside = 0, inside = 0, beyondShading = 0;
    for (int y = 0; y < linux.Height(); ++y)
        for (int x = 0; x < linux.Width(); ++x)
        {
            if (linux.Pixel(x, y) == windowsAt(x, y))
                continue;
            if (!InText(x, y))
            {
                ++outside;
                continue;
            }
            ++inside;
            // Rasterisers differ in shading and by a column here and there: a pixel counts
            // as beyond that when no pixel of the other image within one column is within
            // 96 levels of it.
            int best = 255;
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < linux.Width())
                    best = std::min(best, distance(linux.Pixel(x, y), windowsAt(x + dx, y)));
            beyondShading += best > 96;
        }
    std::printf("value texts: %d pixels differ, %d beyond shading and one column\n", inside, beyondShading);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0); // two rasterisers, not one picture twice
    EXPECT_LE(beyondShading, 100);
}
