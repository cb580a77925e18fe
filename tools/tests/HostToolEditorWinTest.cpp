// The host tool's screenshot command on a plug-in whose editor has known pixels (the
// editor fixture): what the PNG shows is what the editor's core drew, after parameters set
// from the command line and input scripted at editor coordinates.
#include "graphics/tests/WinTestEditor.h"
#include "tools/HostTool.h"
#include "tools/tests/TempPath.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <sstream>
#include <vector>

namespace
{

struct Png
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    // 0xRRGGBB at (x, y).
    unsigned At(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
        return (unsigned{rgb[i]} << 16) | (unsigned{rgb[i + 1]} << 8) | rgb[i + 2];
    }
};

bool ReadPng(const std::string& path, Png& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return false;
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

// The coded background's pixel (x, y): G = y, B = x.
unsigned Background(int x, int y)
{
    return static_cast<unsigned>((y << 8) | x);
}

constexpr unsigned kSwitchOn = WinTestEditor::kSwitchOnColour & 0xFFFFFF;
constexpr unsigned kSwitchOff = WinTestEditor::kSwitchOffColour & 0xFFFFFF;
constexpr unsigned kHandle = WinTestEditor::kHandleColour & 0xFFFFFF;

struct Screenshot : ::testing::Test
{
    void SetUp() override
    {
        dir = UniqueTempPath("screenshot_" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    int Run(std::vector<std::string> args, Png& png)
    {
        const std::string path = (dir / "editor.png").string();
        args.insert(args.begin(), {"screenshot", FIXTURE_EDITOR, "--out", path});
        std::ostringstream outStream, errStream;
        const int status = RunHostTool(args, outStream, errStream);
        out = outStream.str();
        err = errStream.str();
        if (status == 0)
        {
            EXPECT_TRUE(ReadPng(path, png)) << path;
        }
        return status;
    }

    std::filesystem::path dir;
    std::string out, err;
};

} // namespace

TEST_F(Screenshot, ThePngShowsTheEditorAsTheCoreDrewIt)
{
    Png png;
    ASSERT_EQ(Run({"--frames", "3"}, png), 0) << err;
    ASSERT_EQ(png.width, WinTestEditor::kWidth);
    ASSERT_EQ(png.height, WinTestEditor::kHeight);
    // Every background pixel outside the controls carries its own coordinates.
    int wrong = 0;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
        {
            const bool control =
                (x >= 10 && x < 50 && y >= 10 && y < 40) || (x >= 160 && x < 180 && y >= 10 && y < 130) ||
                (y >= WinTestEditor::kTextBounds.top && y < WinTestEditor::kTextBounds.bottom);
            if (!control)
                wrong += png.At(x, y) != Background(x, y);
        }
    EXPECT_EQ(wrong, 0);
    // Gain at 0 dB (normalized 0.5) shows the switch's second frame; Mix at 100 the handle on top.
    EXPECT_EQ(png.At(10, 10), kSwitchOn);
    EXPECT_EQ(png.At(49, 39), kSwitchOn);
    EXPECT_EQ(png.At(160, 10), kHandle);
    EXPECT_EQ(png.At(179, 19), kHandle);
    EXPECT_EQ(png.At(170, 20), Background(170, 20));
    EXPECT_NE(out.find("screenshot of the editor of Editor Fixture (200x150) after 3 + 3 frames, written to"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("editor ticks: "), std::string::npos) << out;
    EXPECT_NE(out.find("frame budget 40 ms"), std::string::npos) << out;
}

TEST_F(Screenshot, ParametersAndScriptedInputShowInThePicture)
{
    Png png;
    // Gain to -36 dB (normalized 0): the first frame. A drag takes the fader's handle from
    // the top to y 75: value 1 - ((75 - 10) - 5) / 110, its top at 10 + trunc(110 x 60 / 110).
    ASSERT_EQ(Run({"--param", "Gain=0", "--input", "drag 170,15 170,75; wait 100"}, png), 0) << err;
    EXPECT_EQ(png.At(30, 25), kSwitchOff);
    EXPECT_EQ(png.At(170, 15), Background(170, 15));
    int handleTop = -1;
    for (int y = 10; y < 130 && handleTop < 0; ++y)
        if (png.At(170, y) == kHandle)
            handleTop = y;
    EXPECT_TRUE(handleTop == 70 || handleTop == 69) << handleTop; // trunc of 60 or of 59.99...
    EXPECT_EQ(png.At(170, handleTop + 9), kHandle);
    EXPECT_EQ(png.At(170, handleTop + 10), Background(170, handleTop + 10));
    EXPECT_NE(out.find("around 2 input steps"), std::string::npos) << out;
}

TEST_F(Screenshot, ARightClickOpensTheValueFieldAndTypedTextSetsTheParameter)
{
    Png png;
    // Right click on the fader: a text field for Mix; 50 and Enter apply at the next tick.
    ASSERT_EQ(Run({"--input", "rclick 170,60; type 50; key enter; wait 120", "--save-state",
                   (dir / "state.fxp").string()},
                  png),
              0)
        << err;
    // Mix 50 of 0..100: the handle's top at 10 + trunc(110 x 0.5) = 65.
    EXPECT_EQ(png.At(170, 64), Background(170, 64));
    EXPECT_EQ(png.At(170, 65), kHandle);
    EXPECT_EQ(png.At(170, 74), kHandle);
    EXPECT_EQ(png.At(170, 75), Background(170, 75));
}

TEST_F(Screenshot, APluginWithoutAnEditorIsRefused)
{
    Png png;
    std::ostringstream outStream, errStream;
    const int status =
        RunHostTool({"screenshot", FIXTURE_GAIN, "--out", (dir / "x.png").string()}, outStream, errStream);
    EXPECT_EQ(status, 1);
    EXPECT_NE(errStream.str().find("the plug-in has no editor"), std::string::npos) << errStream.str();
}

TEST_F(Screenshot, InputOutsideTheEditorIsReported)
{
    Png png;
    EXPECT_EQ(Run({"--input", "click 30,25; click 500,500"}, png), 1);
    EXPECT_NE(err.find("input step 2: no editor window lies under 500,500"), std::string::npos) << err;
    EXPECT_EQ(Run({"--input", "click 30"}, png), 2);
    EXPECT_NE(err.find("input step 1 ('click 30'): click takes one point X,Y"), std::string::npos) << err;
}

TEST(EditorCommand, RunsTheDemoSignalInRealTimeUntilClosed)
{
    std::ostringstream out, err;
    ASSERT_EQ(RunHostTool({"editor", FIXTURE_EDITOR, "--seconds", "0.5", "--block", "480"}, out, err), 0)
        << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("editor of Editor Fixture open for 0.5 s, the demo signal playing through it"),
              std::string::npos)
        << text;
    // At least half a second of 10 ms blocks went through in real time (the run is longer).
    const auto at = text.find("editor closed after ");
    ASSERT_NE(at, std::string::npos) << text;
    const long blocks = std::strtol(text.c_str() + at + 20, nullptr, 10);
    EXPECT_GE(blocks, 50) << text;
    EXPECT_LE(blocks, 400) << text;
}
