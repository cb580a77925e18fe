// The host tool on the three formats' libraries: each told by its exports, listed,
// rendering the same audio, taking settings and state, and what a format lacks refused
// clearly.
#include "tools/EditorRun.h"
#include "tools/HostTool.h"
#include "tools/HostedEffect.h"
#include "tools/WavFile.h"
#include "tools/tests/TempPath.h"
#include "tools/tests/ToolRun.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The libraries of this build: VST2 where this build makes it (not the 32-bit Windows one).
std::vector<std::string> Libraries()
{
    // AAX and RTAS are always listed. VST2 goes in front when the build defines it, so tests that
    // treat the first library as the reference use VST2 when there is one and AAX otherwise.
    std::vector<std::string> paths = {GROVANE_AAX, GROVANE_RTAS};
#ifdef GROVANE_VST2
    paths.insert(paths.begin(), GROVANE_VST2);
#endif
    return paths;
}

// Gives each test a temporary directory of its own, made in SetUp and removed with everything in
// it in TearDown, so files written by one test never meet another's.
class HostedFormats : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory name carries the running test's name, and create_directories also makes
        // any missing parents.
        dir_ = UniqueTempPath("formats_" +
                              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Joins a file name onto this test's directory; whatever is written there is deleted at
    // TearDown.
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};
} // namespace

TEST_F(HostedFormats, TellsEachFormatByItsExports)
{
    const struct
    {
        const char* path;
        const char* format;
        const char* origin;
    } cases[] = {
        {GROVANE_AAX, "AAX", "AAX entry points"},
        {GROVANE_RTAS, "RTAS", "RTAS entry routines"},
#ifdef GROVANE_VST2
        {GROVANE_VST2, "VST2", "entry point VSTPluginMain"},
#endif
    };
    for (const auto& c : cases)
    {
        std::string error;
        // The second argument is the channel count asked of the plug-in; with 2 here, both counts
        // checked below must be 2.
        auto effect = HostedEffect::Load(c.path, 2, error);
        ASSERT_TRUE(effect) << c.path << ": " << error;
        EXPECT_STREQ(FormatName(effect->Format()), c.format);
        EXPECT_EQ(effect->Origin(), c.origin);
        // The name and channel counts are only read after Prepare at 44100 Hz with 256-frame
        // blocks succeeds.
        ASSERT_TRUE(effect->Prepare(44100.0, 256, false, error)) << error;
        EXPECT_EQ(effect->Name(), "Grovane") << c.format;
        EXPECT_EQ(effect->InputCount(), 2);
        EXPECT_EQ(effect->OutputCount(), 2);
        // The four parameters in every format's list (AAX puts its master bypass first).
        std::vector<std::string> names;
        for (int i = 0; i < effect->ParamCount(); ++i)
            names.push_back(effect->ParamName(i));
        // FindParameter gives an index of 0 or more when the name exists, so looking names up
        // keeps the check independent of AAX's extra entry at the front.
        for (const char* name : {"Gain", "Frequency", "Amplitude", "Mix"})
            EXPECT_GE(effect->FindParameter(name), 0) << c.format << " lacks " << name;
    }
    std::string error;
    // The same RTAS library loaded for one channel and prepared at 48000 Hz with 64-frame blocks
    // must report one input, so the requested count reaches the plug-in.
    auto mono = HostedEffect::Load(GROVANE_RTAS, 1, error);
    ASSERT_TRUE(mono && mono->Prepare(48000.0, 64, false, error)) << error;
    EXPECT_EQ(mono->InputCount(), 1);
}

TEST_F(HostedFormats, WhatTheValidatorAsksOfEveryFormat)
{
    // The calls that write the Frequency parameter's name into host memory, with what each
    // writes (the first text field of the area), per format; AAX also into 5 bytes, cut.
    const struct
    {
        const char* path;
        PluginFormat format;
        std::vector<std::pair<std::string, std::string>> nameWrites;
    } cases[] = {
        {GROVANE_AAX,
         PluginFormat::Aax,
         {{"GetParameterName(2, 64 bytes)", "Frequency"}, {"GetParameterName(2, 5 bytes)", "Freq"}}},
        {GROVANE_RTAS, PluginFormat::Rtas, {{"kRtasControlDescribe(3)", "Frequency"}}},
#ifdef GROVANE_VST2
        {GROVANE_VST2, PluginFormat::Vst2, {{"effGetParamName(1)", "Frequency"}}},
#endif
    };
    for (const auto& c : cases)
    {
        std::string error;
        PluginFormat format = PluginFormat::Vst2;
        // FormatOf answers through its out parameter and returns false with error text when it
        // cannot tell the format.
        ASSERT_TRUE(HostedEffect::FormatOf(c.path, format, error)) << error;
        EXPECT_EQ(format, c.format);
        auto effect = HostedEffect::Load(c.path, 2, error);
        ASSERT_TRUE(effect) << error;
        ASSERT_TRUE(effect->Prepare(44100.0, 256, false, error)) << error;
        EXPECT_NE(effect->ModuleAddress(), nullptr);
        // Only AAX's master bypass is kept by the host apart from the state.
        for (int i = 0; i < effect->ParamCount(); ++i)
            EXPECT_EQ(effect->HostKeeps(i),
                      c.format == PluginFormat::Aax && effect->ParamName(i) == "Master Bypass")
                << FormatName(c.format) << " " << effect->ParamName(i);
        const int frequency = effect->FindParameter("Frequency");
        ASSERT_GE(frequency, 0);
        // Values a careless host sends reach the plug-in, which keeps its own within 0..1.
        for (const double value : {2.0, -1.0})
        {
            // SetParameterUnchecked passes values outside 0..1 as they are. Reading back 2.0 must
            // give 1.0 and -1.0 must give 0.0, which shows the plug-in clamps them itself.
            effect->SetParameterUnchecked(frequency, value);
            EXPECT_EQ(effect->GetParameter(frequency), value > 1.0 ? 1.0 : 0.0) << FormatName(c.format);
        }
        // Each entry carries the call's name, the room its area needs, the positions of the text
        // fields in that area and a callable that performs the write.
        const std::vector<HostTextWrite> writes = effect->TextWrites(frequency);
        for (const auto& [name, text] : c.nameWrites)
        {
            const auto write = std::find_if(writes.begin(), writes.end(),
                                            [&](const HostTextWrite& w) { return w.name == name; });
            ASSERT_NE(write, writes.end()) << name;
            // The area is filled with a non-zero byte first, so the text read back comes only from
            // the call's own bytes. strnlen stops at the field's size even without a terminator,
            // which is how the 5-byte AAX call yields "Freq".
            std::vector<char> area(write->room, '\x5A');
            EXPECT_TRUE(write->call(area.data())) << name;
            // Only the first text field is compared, taken as an offset into the area and a
            // maximum length.
            const auto [offset, size] = write->texts.front();
            EXPECT_EQ(std::string(area.data() + offset, strnlen(area.data() + offset, size)), text) << name;
        }
    }
}

TEST_F(HostedFormats, NamesTheEntryPointsALibraryHas)
{
    // The fixture library exports neither format's entry points. info must exit with 1 and name
    // the exports it does have.
    const ToolRun run = Tool({"info", FIXTURE_PARTIAL});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("not a VST2, AAX or RTAS plug-in"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("exports only NewPlugIn, WinPlugInOpen"), std::string::npos) << run.err;
}

TEST_F(HostedFormats, RenderTheSameAudioSampleForSample)
{
    // The demo signal at the defaults, and with Mix at 50 set from its text. An RTAS
    // control is a position of 2^31 - 1 steps: the step nearest 50 is 50.0000000233, which
    // moves a few outputs by one 32-bit step (2^-25 near 0.5); the others reach 50 exactly.
    for (const bool half : {false, true})
    {
        std::vector<std::string> outputs;
        // Each library renders to a WAV named after its file stem, so the outputs stay apart in
        // the test directory.
        for (const std::string& library : Libraries())
        {
            outputs.push_back(Path(std::filesystem::path(library).stem().string() + ".wav"));
            // 1.5 seconds at 44100 Hz is 66150 frames, which is the count the output must report.
            std::vector<std::string> args = {"render", library,  "--out", outputs.back(), "--seconds",
                                             "1.5",    "--rate", "44100", "--block",      "300"};
            if (half)
                args.insert(args.end(), {"--param-text", "Mix=50"});
            const ToolRun run = Tool(args);
            ASSERT_EQ(run.status, 0) << library << "\n" << run.err;
            EXPECT_NE(run.out.find("rendered 66150 frames"), std::string::npos) << run.out;
        }
        // Every output is compared with outputs[0], the first library, which is VST2 when built
        // and AAX otherwise.
        for (std::size_t i = 1; i < outputs.size(); ++i)
        {
            const ToolRun run = Tool({"compare", outputs[0], outputs[i]});
            ASSERT_EQ(run.status, 0) << run.err;
            const bool rtas = outputs[i].find("RTAS") != std::string::npos;
            // Outputs must be identical everywhere except RTAS with Mix at 50. There the largest
            // difference must be at most 3e-8, just above one 32-bit step near 0.5, since 2^-25 is
            // about 2.98e-8.
            if (!half || !rtas)
            {
                EXPECT_NE(run.out.find(": identical"), std::string::npos) << run.out;
                continue;
            }
            const auto at = run.out.find("the largest by ");
            ASSERT_NE(at, std::string::npos) << run.out;
            // 15 is the length of "the largest by ", so stod starts at the number that follows it.
            EXPECT_LE(std::stod(run.out.substr(at + 15)), 3e-8) << run.out;
        }
    }
}

TEST_F(HostedFormats, TextSettingsLandOnTheValueTheDisplayShows)
{
    const struct
    {
        const char* library;
        const char* expected; // the Frequency row's display after Frequency=120
    } cases[] = {
        {GROVANE_AAX, "120.00Hz"},
        {GROVANE_RTAS, "120 "},
    };
    for (const auto& c : cases)
    {
        const ToolRun run = Tool({"info", c.library, "--param-text", "Frequency=120"});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto row = run.out.find("Frequency");
        ASSERT_NE(row, std::string::npos) << run.out;
        // The row runs from "Frequency" to the next newline. A space is appended before searching
        // so that RTAS's expected "120 " also matches when the value ends the line.
        const std::string line = run.out.substr(row, run.out.find('\n', row) - row);
        EXPECT_NE((line + " ").find(c.expected), std::string::npos) << c.library << ": " << line;
    }
    // The RTAS plug-in refuses the text 5000, so the tool exits with 1 and quotes the refused
    // text.
    const ToolRun outside = Tool({"info", GROVANE_RTAS, "--param-text", "Frequency=5000"});
    EXPECT_EQ(outside.status, 1);
    EXPECT_NE(outside.err.find("refused the text '5000'"), std::string::npos) << outside.err;
}

TEST_F(HostedFormats, StateMovesBetweenFormats)
{
    // The four values are one layout in every format: AAX's chunk loads into RTAS.
    ToolRun run =
        Tool({"info", GROVANE_AAX, "--param-text", "Amplitude=4", "--save-state", Path("aax.state")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Four values in 32 bytes means 8 bytes per value, the layout RTAS must then read.
    EXPECT_EQ(std::filesystem::file_size(Path("aax.state")), 32u);
    run = Tool({"info", GROVANE_RTAS, "--load-state", Path("aax.state")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Loading must write nothing to the error stream, so the chunk made by AAX is taken by RTAS
    // without a warning.
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Amplitude               "), std::string::npos);
    const auto row = run.out.find("Amplitude");
    // " 4 " with a space on each side matches the value 4 alone and not 40 or 0.4.
    EXPECT_NE(run.out.substr(row, run.out.find('\n', row) - row).find(" 4 "), std::string::npos) << run.out;

    // A damaged chunk: the plug-in refuses it, the tool warns and goes on with the defaults.
    std::filesystem::resize_file(Path("aax.state"), 5);
    // After the file is cut to 5 bytes the tool still exits with 0, warning that the plug-in
    // answered 0 and carrying on with the defaults.
    run = Tool({"info", GROVANE_RTAS, "--load-state", Path("aax.state")});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("warning: the plug-in answered 0"), std::string::npos) << run.err;
}

TEST_F(HostedFormats, WhatAFormatLacksIsRefusedClearly)
{
    const struct
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"info", GROVANE_AAX, "--program", "0"}, "--program: AAX plug-ins have no programs"},
        {{"render", GROVANE_RTAS, "--out", Path("x.wav"), "--double"}, "RTAS has no 64-bit processing"},
        {{"info", GROVANE_RTAS, "--rate", "44100.5"}, "RTAS runs at whole sample rates"},
    };
    for (const auto& c : cases)
    {
        // Each case must exit with 1 and print a message naming what the format lacks: programs
        // for AAX, 64-bit processing and fractional sample rates for RTAS.
        const ToolRun run = Tool(c.args);
        EXPECT_EQ(run.status, 1) << c.args[0];
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args[0] << "\n" << run.err;
    }
}

TEST_F(HostedFormats, BenchAndResponseTakeEveryFormat)
{
    // bench takes its options first and then any number of libraries; the output needs a render
    // line for at least AAX and RTAS.
    std::vector<std::string> bench = {"bench", "--seconds", "0.2", "--rate", "44100"};
    for (const std::string& library : Libraries())
        bench.push_back(library);
    ToolRun run = Tool(bench);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("AAX render"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("RTAS render"), std::string::npos) << run.out;

    // The 80 Hz high-pass: 10 Hz (three octaves below, 12 dB per octave) is cut by about
    // 36 dB; 20 kHz passes unchanged.
    run = Tool(
        {"response", GROVANE_RTAS, "--out", Path("r.png"), "--table", "--points", "2", "--rate", "44100"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream table(run.out);
    std::string header;
    // The first line of the table is a header and is skipped. Each following row holds the
    // frequency and then the left and right levels in dB, and with --points 2 there are two rows.
    std::getline(table, header);
    double hz = 0.0, left = 0.0, right = 0.0;
    ASSERT_TRUE(table >> hz >> left >> right) << run.out;
    EXPECT_NEAR(hz, 10.0, 1e-9);
    // 12 dB per octave over three octaves is 36 dB, and up to 1 dB either way is allowed.
    EXPECT_NEAR(left, -36.0, 1.0);
    // Both channels must be filtered alike, so left and right must be exactly equal.
    EXPECT_EQ(left, right);
    ASSERT_TRUE(table >> hz >> left >> right) << run.out;
    EXPECT_NEAR(left, 0.0, 0.01) << hz;
}

namespace
{
// A PNG's pixels as 8-bit RGB, empty when it cannot be read.
std::vector<unsigned char> ReadRgb(const std::string& path, unsigned& width, unsigned& height)
{
    // The libpng simplified API needs the structure zeroed and its version set before begin_read.
    // On either failure the function returns empty and leaves width and height as the caller set
    // them.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return {};
    // Asking for RGB makes PNG_IMAGE_SIZE give width × height × 3 bytes; a stride of 0 in
    // finish_read means rows are packed.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0)
        return {};
    width = image.width;
    height = image.height;
    return pixels;
}
} // namespace

TEST_F(HostedFormats, EveryFormatShowsTheSameEditor)
{
#ifndef _WIN32
    // Off Windows the editor needs an X display, so without DISPLAY the test is skipped instead of
    // failing.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (DISPLAY is not set)";
#endif
    // At rest (no audio, meters down) the editor's pixels are the same in every format.
    // The RTAS view opens in a window on Windows only; elsewhere it says so.
    std::vector<unsigned char> first;
    std::string firstName;
    for (const std::string& library : Libraries())
    {
        const std::string png = Path(std::filesystem::path(library).stem().string() + ".png");
        const ToolRun run = Tool({"screenshot", library, "--frames", "3", "--out", png});
#ifndef _WIN32
        // Off Windows the RTAS screenshot must fail with status 1 and the view's refusal, and that
        // library takes no part in the pixel comparison.
        if (library == GROVANE_RTAS)
        {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("the RTAS view refused the window (-7004)"), std::string::npos) << run.err;
            continue;
        }
#endif
        ASSERT_EQ(run.status, 0) << library << "\n" << run.err;
        EXPECT_NE(run.out.find("screenshot of the editor of Grovane (224x434)"), std::string::npos)
            << run.out;
        unsigned width = 0, height = 0;
        const std::vector<unsigned char> pixels = ReadRgb(png, width, height);
        // Both sizes are asserted, so every image compared below has the same number of pixels as
        // the first.
        ASSERT_EQ(width, 224u) << library;
        ASSERT_EQ(height, 434u) << library;
        // The first library that produces a screenshot becomes the reference, and each later one
        // is compared with it pixel by pixel.
        if (first.empty())
        {
            first = pixels;
            firstName = library;
            continue;
        }
        std::size_t differing = 0;
        // Counts pixels, 3 bytes each, that differ from the reference in any colour; one differing
        // pixel fails the test.
        for (std::size_t i = 0; i < pixels.size(); i += 3)
            differing += std::memcmp(&pixels[i], &first[i], 3) != 0 ? 1 : 0;
        EXPECT_EQ(differing, 0u) << library << " against " << firstName;
    }
}

TEST_F(HostedFormats, AKnobDragReachesTheHostAsOneGesture)
{
#ifndef _WIN32
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (DISPLAY is not set)";
#endif
    for (const std::string& library : Libraries())
    {
#ifndef _WIN32
        if (library == GROVANE_RTAS)
            continue; // its view has a window on Windows only
#endif
        std::string error;
        auto effect = HostedEffect::Load(library, 2, error);
        ASSERT_TRUE(effect && effect->Prepare(44100.0, 512, false, error)) << library << ": " << error;
        std::mutex lock;
        std::vector<HostEdit> edits;
        // Edits are collected under the mutex because the observer may be called on another thread
        // than the test's. The observer is cleared before the list is read, so no more edits
        // arrive during the checks.
        effect->SetEditObserver(
            [&](const HostEdit& edit)
            {
                std::lock_guard<std::mutex> guard(lock);
                edits.push_back(edit);
            });
        // The Amplitude knob dragged 40 pixels up.
        EditorRunOptions options;
        options.frames = 3;
        // The drag goes from (40,60) to (40,20), 40 pixels up, over 3 frames of the editor.
        ASSERT_TRUE(ParseInputScript("drag 40,60 40,20", options.input, error)) << error;
        EditorRunResult result;
        ASSERT_TRUE(RunEditor(*effect, options, result, error)) << library << ": " << error;
        effect->SetEditObserver(nullptr);

        const int amplitude = effect->FindParameter("Amplitude");
        std::lock_guard<std::mutex> guard(lock);
        // At least four edits are needed: a begin, two or more sets and an end.
        ASSERT_GE(edits.size(), 4u) << library;
        EXPECT_EQ(edits.front().kind, HostEdit::kBegin) << library;
        EXPECT_EQ(edits.back().kind, HostEdit::kEnd) << library;
        // Every edit must target Amplitude, and every edit between the first and last must be a
        // set. From the second set on, values must not fall, since an upward drag only raises the
        // knob.
        for (std::size_t i = 0; i < edits.size(); ++i)
        {
            EXPECT_EQ(edits[i].index, amplitude) << library << " edit " << i;
            if (i > 0 && i + 1 < edits.size())
            {
                EXPECT_EQ(edits[i].kind, HostEdit::kSet) << library << " edit " << i;
                if (i > 1)
                {
                    EXPECT_GE(edits[i].value, edits[i - 1].value) << library << " edit " << i;
                }
            }
        }
        // The last set must exceed the first, and the parameter must end at the value of that last
        // set.
        EXPECT_GT(edits[edits.size() - 2].value, edits[1].value) << library;
        EXPECT_DOUBLE_EQ(effect->GetParameter(amplitude), edits[edits.size() - 2].value) << library;
    }
}
