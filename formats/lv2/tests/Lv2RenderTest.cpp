// The demo signal rendered by lv2apply through the LV2 bundle and by the host tool through
// the VST2 library, at the same settings: the two must agree sample for sample.

#include <gtest/gtest.h>

#include "tools/WavFile.h"
#include "tools/tests/TempPath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// One parameter named two ways: by its VST2 name for the host tool, and by its LV2 port symbol for
// lv2apply.
struct Setting
{
    const char* name;   // parameter name (VST2) ...
    const char* symbol; // ... and port symbol (LV2)
    const char* value;  // plain value, as text
};

// Echoes the command into the test log. The tests treat status 0 as success.
int Shell(const std::string& command)
{
    std::printf("$ %s\n", command.c_str());
    return std::system(command.c_str());
}

// A failed read is recorded without aborting; the frame-count checks that follow then fail.
AudioData Read(const std::string& path)
{
    AudioData audio;
    WavInfo info;
    std::string error;
    EXPECT_TRUE(ReadWavFile(path, audio, info, error)) << path << ": " << error;
    return audio;
}

TEST(Lv2Render, DemoSignalMatchesTheVst2Library)
{
    const std::string demo = UniqueTempPath("lv2_demo.wav").string();
    // The demo is made at 48000 Hz for 8 seconds, so 48000 × 8 = 384000 frames, the count checked
    // below.
    ASSERT_EQ(Shell(std::string(GROVANE_DEMO_WAV) + " " + demo + " 48000 8"), 0);
    // The empty first setting runs both paths at their defaults.
    const std::vector<std::vector<Setting>> settings = {
        {},
        {{"Frequency", "frequency", "60"},
         {"Amplitude", "amplitude", "4"},
         {"Mix", "mix", "50"},
         {"Gain", "gain", "6"}},
        {{"Frequency", "frequency", "1500"}, {"Amplitude", "amplitude", "9.5"}, {"Gain", "gain", "12"}},
    };
    for (std::size_t k = 0; k < settings.size(); ++k)
    {
        const std::string vst = UniqueTempPath("lv2_vst_" + std::to_string(k) + ".wav").string();
        const std::string lv2 = UniqueTempPath("lv2_lv2_" + std::to_string(k) + ".wav").string();
        std::string vstCommand =
            std::string(GROVANE_HOST) + " render " + GROVANE_VST2 + " --in " + demo + " --out " + vst;
        // LV2_PATH puts the built bundle ahead of the system directory.
        std::string lv2Command = std::string(GROVANE_FOREIGN_HOST_ENV) + " LV2_PATH=" + GROVANE_LV2_DIR +
                                 ":/usr/lib/lv2 lv2apply -i " + demo + " -o " + lv2;
        for (const Setting& s : settings[k])
        {
            vstCommand += std::string(" --param-text ") + s.name + "=" + s.value;
            lv2Command += std::string(" -c ") + s.symbol + " " + s.value;
        }
        // The plug-in URI goes last, after all the options.
        lv2Command += " urn:tessaly:grovane";
        ASSERT_EQ(Shell(vstCommand + " >/dev/null"), 0);
        ASSERT_EQ(Shell(lv2Command), 0);
        const AudioData a = Read(vst);
        const AudioData b = Read(lv2);
        ASSERT_EQ(a.ChannelCount(), 2);
        ASSERT_EQ(b.ChannelCount(), 2);
        ASSERT_EQ(a.Frames(), 384000u);
        ASSERT_EQ(b.Frames(), a.Frames());
        double largest = 0.0, peak = 0.0;
        std::size_t differing = 0;
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < a.Frames(); ++i)
            {
                const double d = std::fabs(a.channels[c][i] - b.channels[c][i]);
                largest = std::max(largest, d);
                differing += d != 0.0 ? 1 : 0;
                peak = std::max(peak, std::fabs(a.channels[c][i]));
            }
        std::printf(
            "setting %zu: %zu frames x 2, output peak %.6f, largest difference %.9g, %zu samples differ\n", k,
            a.Frames(), peak, largest, differing);
        // Any nonzero difference fails. The peak check beside it keeps silent output on both sides
        // from passing as agreement.
        EXPECT_EQ(largest, 0.0) << "setting " << k;
        EXPECT_GT(peak, 0.01) << "setting " << k;
        std::remove(vst.c_str());
        std::remove(lv2.c_str());
    }
    std::remove(demo.c_str());
}

} // namespace
