// rtas-test-host: plays the RTAS host for a plug-in library file. With the stand-ins of
// the host's libraries loaded beside it, it opens the library through its exported entry
// routines, prints the group it registered, creates a process of every effect type,
// prints and sets its controls as a host would, renders the built-in demo signal through
// the real-time path (bypass off and on) into WAV files, saves and restores the chunk, and
// opens and closes the plug-in's editor view in a host window (where the platform has
// windows), and closes the library. Every answer it can check is checked; it exits 1 on the first
// mismatch and 0 when all held.
//
//   rtas-test-host LIBRARY OUTPUT_FOLDER
#include "TestHostLoader.h"
#include "tools/DemoSignal.h"
#include "tools/FourCharText.h"
#include "tools/RTASHost.h"
#include "tools/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kGrvn = 0x4772766E;
constexpr int kSampleRate = 44100;
// Largest block per render call and the block size Configure reports; the 2-second demo at 44100
// Hz is 88200 frames, which RenderThrough sends as 172 full blocks and one of 136 frames.
constexpr int kQuantum = 512;
// First outputs of the 80 Hz, Q 1.5 high-pass at 44100 Hz for a constant 1.0.
constexpr double kFirstOutputs[] = {0.9961827502081985, 0.9885129290121634, 0.9807732305791512};

// Failure text goes to stdout so it sits among the progress lines, and exit(1) ends the run at
// once, so no later check runs and the library is not closed.
[[noreturn]] void Fail(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::fprintf(stdout, "FAIL: ");
    std::vfprintf(stdout, format, args);
    std::fprintf(stdout, "\n");
    va_end(args);
    std::exit(1);
}

// Only the fixed description is printed; where the offending values matter, callers use Fail
// directly with them.
void Check(bool condition, const char* what)
{
    if (!condition)
        Fail("%s", what);
}

// "a\nb" as "a | b".
std::string NameList(const char* names)
{
    // Every other byte is copied as is, an empty input gives an empty result, and names must end
    // in NUL.
    std::string s;
    for (const char* p = names; *p; ++p)
        s += *p == '\n' ? std::string(" | ") : std::string(1, *p);
    return s;
}

using Routines = RtasRoutines;

// A host's control value for a number on a linear control.
int32_t LinearValue(const RtasControlInfo& info, double number)
{
    // Clamping first keeps the result within 0 to kRtasLinearMaxValue, rounded to nearest; for a
    // range [20, 220] and 120, x is 0.5 and the value is half the maximum. The range needs
    // maxNumber above minNumber.
    const double x = (std::clamp(number, info.minNumber, info.maxNumber) - info.minNumber) /
                     (info.maxNumber - info.minNumber);
    return static_cast<int32_t>(std::llround(x * kRtasLinearMaxValue));
}

// Renders audio (its channel count) through the process in quanta, as the host's engine
// would, into a new AudioData.
AudioData RenderThrough(const Routines& r, RtasProcessRef process, const AudioData& input)
{
    // The channel count comes from the input's channel list, so RunType's resize decides whether
    // this renders mono or stereo.
    const int channels = input.ChannelCount();
    const size_t frames = input.Frames();
    AudioData output;
    output.sampleRate = input.sampleRate;
    output.Resize(channels, frames);
    // The block buffers are one quantum long and reused for every call, so the pointer arrays are
    // filled once and stay valid while the sizes never change.
    std::vector<std::vector<float>> in(channels, std::vector<float>(kQuantum));
    std::vector<std::vector<float>> out(channels, std::vector<float>(kQuantum));
    std::vector<float*> inPtr(channels), outPtr(channels);
    for (int c = 0; c < channels; ++c)
    {
        inPtr[c] = in[c].data();
        outPtr[c] = out[c].data();
    }
    for (size_t done = 0; done < frames; done += kQuantum)
    {
        // The last call gets only the remainder, such as 136 frames. Samples narrow to float on
        // the way in and widen back on the way out, which is why the bypass check compares against
        // a float-rounded copy.
        const int n = static_cast<int>(std::min<size_t>(kQuantum, frames - done));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                in[c][i] = static_cast<float>(input.channels[c][done + i]);
        r.render(process, inPtr.data(), outPtr.data(), n);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                output.channels[c][done + i] = out[c][i];
    }
    return output;
}

// Walks a's channels and frames and indexes b the same way, so b must be at least as large;
// identical audio gives 0.
double PeakDifference(const AudioData& a, const AudioData& b)
{
    double peak = 0.0;
    for (int c = 0; c < a.ChannelCount(); ++c)
        for (size_t i = 0; i < a.Frames(); ++i)
            peak = std::max(peak, std::fabs(a.channels[c][i] - b.channels[c][i]));
    return peak;
}

void WriteWav(const std::string& path, const AudioData& audio)
{
    std::string error;
    // Writes 32-bit float samples, and any write error ends the run through Fail.
    if (!WriteWavFile(path, audio, WavSampleFormat::Float32, error))
        Fail("cannot write %s: %s", path.c_str(), error.c_str());
    std::printf("  wrote %s\n", path.c_str());
}

// channels sets both the buffer count and the file label, so it must match the stems the type
// reports; type 0 runs mono and type 1 stereo.
void RunType(const Routines& r, int typeIndex, int channels, const std::string& outFolder)
{
    const char* label = channels == 1 ? "mono" : "stereo";
    std::printf("process of type %d (%s):\n", typeIndex, label);

    // The default render of a constant 1.0: the filter's first outputs.
    {
        // A separate process keeps this render on default controls and untouched filter state,
        // since the second process is changed below.
        RtasProcessRef fresh = r.create(typeIndex);
        Check(fresh != nullptr, "process created");
        std::vector<std::vector<float>> in(channels, std::vector<float>(64, 1.0f));
        std::vector<std::vector<float>> out(channels, std::vector<float>(64, 0.0f));
        std::vector<float*> inPtr, outPtr;
        for (int c = 0; c < channels; ++c)
        {
            inPtr.push_back(in[c].data());
            outPtr.push_back(out[c].data());
        }
        r.render(fresh, inPtr.data(), outPtr.data(), 64);
        std::printf("  first samples of the default render of 1.0: %.9g %.9g %.9g\n", out[0][0], out[0][1],
                    out[0][2]);
        // The expected doubles are narrowed to float before comparing, so every channel must
        // produce exactly the same rounded samples, not merely close ones.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 3; ++i)
                if (out[c][i] != static_cast<float>(kFirstOutputs[i]))
                    Fail("channel %d sample %d is %.9g, not %.9g", c, i, out[c][i], kFirstOutputs[i]);
        r.destroy(fresh);
    }

    RtasProcessRef process = r.create(typeIndex);
    Check(process != nullptr, "process created");
    const int count = r.controlCount(process);
    Check(count == 5, "five controls");
    // Sized count + 1 so indices match the host's 1-based control numbers; slot 0 stays unused.
    std::vector<RtasControlInfo> controls(count + 1);
    for (int i = 1; i <= count; ++i)
    {
        RtasControlInfo& info = controls[i];
        Check(r.describeControl(process, i, &info) == kRtasNoErr, "control described");
        std::printf("  control %d: id 0x%08X kind %d \"%s\" value %d default %d range [%g, %g]%s%s\n", i,
                    static_cast<unsigned>(info.id), static_cast<int>(info.kind), NameList(info.names).c_str(),
                    static_cast<int>(info.value), static_cast<int>(info.defaultValue), info.minNumber,
                    info.maxNumber, info.automatable ? " automatable" : "",
                    info.isMasterBypass ? " master-bypass" : "");
    }
    // Control 1 is the master bypass, so the parameters start at index 2, and setControl on index
    // 1 below toggles bypass.
    Check(controls[1].id == 0x62797061 && controls[1].isMasterBypass, "control 1 is 'bypa'");
    // Only the first and last parameter IDs are checked, not the ones between.
    Check(controls[2].id == 0x206C6420 && controls[5].id == 0x206C6423, "parameter control IDs");

    // Settings as a user would make them in the host: 120 Hz, Q 2, +3 dB, mix 100.
    Check(r.setControl(process, 3, LinearValue(controls[3], 120.0)) == kRtasNoErr, "frequency set");
    Check(r.setControl(process, 4, LinearValue(controls[4], 2.0)) == kRtasNoErr, "Q set");
    Check(r.setControl(process, 2, LinearValue(controls[2], 3.0)) == kRtasNoErr, "gain set");
    // Index 99 lies beyond the five controls, so an error code is required rather than a silent
    // ignore.
    Check(r.setControl(process, 99, 0) != kRtasNoErr, "a missing control is refused");

    AudioData demo = MakeDemoSignal(kSampleRate, 2.0);
    // Sets the demo to the type's channel count before rendering and before comparing, so both
    // sides have the same shape.
    demo.channels.resize(channels);
    const AudioData processed = RenderThrough(r, process, demo);
    const double change = PeakDifference(processed, demo);
    std::printf("  rendered %zu frames, peak change from the input %.4f\n", processed.Frames(), change);
    // A peak change above 0.01 shows the settings made above reach the audio.
    Check(change > 0.01, "the effect changes the signal");
    WriteWav(outFolder + "/grovane-rtas-" + label + ".wav", processed);

    Check(r.setControl(process, 1, 1) == kRtasNoErr, "bypass on");
    const AudioData bypassed = RenderThrough(r, process, demo);
    // The host's 32-bit input, exactly: bypass widens and narrows without a change.
    AudioData demoFloat = demo;
    // Comparing against float-rounded input allows an exact 0.0 requirement instead of a
    // tolerance.
    for (auto& channel : demoFloat.channels)
        for (double& x : channel)
            x = static_cast<float>(x);
    const double bypassChange = PeakDifference(bypassed, demoFloat);
    std::printf("  bypassed: peak change from the 32-bit input %.9g\n", bypassChange);
    Check(bypassChange == 0.0, "bypass passes the input through");
    WriteWav(outFolder + "/grovane-rtas-" + label + "-bypass.wav", bypassed);
    // Bypass goes off again before the chunk is saved; this call's result is not checked.
    r.setControl(process, 1, 0);

    // Save, change, restore, compare.
    int32_t size = 0;
    // 88 bytes is the header of kRtasChunkHeaderSize followed by at least the four doubles read
    // below.
    Check(r.chunkSize(process, kGrvn, &size) == kRtasNoErr && size == 88, "chunk size 88");
    std::vector<unsigned char> saved(static_cast<size_t>(size));
    // The record header sits at the start of the byte buffer, and size and chunkId are filled in
    // before getChunk writes the rest.
    auto* record = reinterpret_cast<RtasChunkRecord*>(saved.data());
    record->size = size;
    record->chunkId = kGrvn;
    Check(r.getChunk(process, kGrvn, record) == kRtasNoErr, "chunk read");
    double values[4];
    // Copying out avoids alignment demands on the byte buffer; values[1] and values[2] must hold
    // the numbers 120 and 2, not the host's control values.
    std::memcpy(values, saved.data() + kRtasChunkHeaderSize, sizeof values);
    std::printf("  chunk: %d bytes, values %.6g %.6g %.6g %.6g\n", static_cast<int>(record->size), values[0],
                values[1], values[2], values[3]);
    Check(std::fabs(values[1] - 120.0) < 1e-6 && std::fabs(values[2] - 2.0) < 1e-6,
          "chunk holds the settings");
    // Snapshot taken before the frequency change; after that host change and the restore together,
    // the count must have risen by exactly one.
    const int32_t changes = r.changeCount(process);
    r.setControl(process, 3, 0);
    // Starting at -1 makes a routine that never writes equal fail both comparisons.
    int32_t equal = -1;
    Check(r.compareChunk(process, record, &equal) == kRtasNoErr && equal == 0, "changed state differs");
    Check(r.setChunk(process, kGrvn, record) == kRtasNoErr, "chunk restored");
    Check(r.compareChunk(process, record, &equal) == kRtasNoErr && equal == 1, "restored state matches");
    Check(r.changeCount(process) == changes + 1, "restoring counts one change");
    int32_t frequency = 0;
    // The return is not checked; if nothing is written, frequency stays 0 and fails the next
    // check.
    r.getControl(process, 3, &frequency);
    Check(frequency == LinearValue(controls[3], 120.0), "the host's control follows the restored chunk");
    std::printf("  chunk saved, changed, restored and compared\n");
    r.destroy(process);
}

// The editor view as the host shows it: the rectangle, the view for the host's view tree,
// a window port (the plug-in's window appears in the host's window, centred, on the
// bottom edge), a draw request, the port withdrawn (the window goes).
void RunEditorView(const Routines& r)
{
    // Type 1, the stereo type, supplies the editor.
    RtasProcessRef process = r.create(1);
    Check(process != nullptr, "process created");
    // The -1 sentinels make an unanswered rectangle fail the check.
    RtasRect rect{-1, -1, -1, -1};
    Check(r.viewRect(process, &rect) == kRtasNoErr, "editor rectangle answered");
    std::printf("editor view: rectangle top %d left %d bottom %d right %d\n", rect.top, rect.left,
                rect.bottom, rect.right);
    Check(rect.top == 0 && rect.left == 0 && rect.bottom == 434 && rect.right == 224, "rectangle 224 x 434");
    RtasViewRef view = r.createView(process);
    Check(view != nullptr, "custom view made");
    // Null where the platform has no host windows; then only the view's creation is checked.
    void* window = CreateHostViewWindow(300, 500);
    if (window)
    {
        Check(r.setViewPort(process, window) == kRtasNoErr, "window port taken");
        char name[64] = {};
        int x = 0, y = 0, width = 0, height = 0;
        Check(HostViewChild(window, name, sizeof name, &x, &y, &width, &height),
              "the plug-in's window opened");
        std::printf("  opened in a 300 x 500 host window: child \"%s\" at (%d, %d), %d x %d\n", name, x, y,
                    width, height);
        // 38 is (300 - 224) / 2 and 66 is 500 - 434, so the child is centred across and its bottom
        // edge meets the host window's.
        Check(std::strcmp(name, "PluginLocal") == 0 && x == 38 && y == 66 && width == 224 && height == 434,
              "child \"PluginLocal\" centred on the bottom edge");
        r.drawView(view, &rect);
        Check(r.setViewPort(process, nullptr) == kRtasNoErr, "window port withdrawn");
        Check(!HostViewChild(window, name, sizeof name, &x, &y, &width, &height),
              "the plug-in's window closed");
        std::printf("  port withdrawn: the window closed\n");
    }
    else
        std::printf("  no host windows on this platform: the view was made, not shown\n");
    // The view tree goes after the process.
    r.destroy(process);
    // One more draw after the process is destroyed, then deleteView: the view is torn down last,
    // after the process.
    r.drawView(view, &rect);
    r.deleteView(view);
    // Gets the same pointer, which is null when no window was made.
    DestroyHostViewWindow(window);
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong argument count returns 2, apart from the 1 of a failed check.
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: rtas-test-host LIBRARY OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string outFolder = argv[2];
    // Errors are ignored here; a folder that cannot be made shows up later as a WriteWav failure.
    std::error_code ignored;
    std::filesystem::create_directories(outFolder, ignored);

    std::string error;
    std::unique_ptr<RTASLibrary> library = RTASLibrary::Open(argv[1], error);
    if (!library)
        Fail("%s", error.c_str());
    std::printf("loaded %s\n", argv[1]);
    // The host's own libraries came in with the plug-in; set what they answer.
    library->Configure(kSampleRate, kQuantum);
    if (!library->Start(error))
        Fail("%s", error.c_str());
    // r is still used after Close to confirm the group is gone, so library is reset only after
    // that check.
    const Routines& r = library->Routines();

    RtasGroupInfo group = {};
    Check(r.describeGroup(&group) == kRtasNoErr, "group described");
    std::printf("group: maker \"%s\" '%s', product \"%s\" version %d, capabilities",
                NameList(group.makerNames).c_str(), FourCharText(group.makerId).c_str(),
                NameList(group.productNames).c_str(), static_cast<int>(group.version));
    // capabilityCount bounds the loop over the group's capability list.
    for (int i = 0; i < group.capabilityCount; ++i)
        std::printf(" %d", static_cast<int>(group.capabilities[i]));
    std::printf(", view class \"%s\", %d types\n", group.viewClassName, static_cast<int>(group.typeCount));
    Check(std::strcmp(group.makerNames, "Tessaly\nTessaly\nTQX") == 0 && group.makerId == 0x54737961,
          "maker");
    Check(std::strcmp(group.productNames, "Grovane\nGRV") == 0 && group.version == 1, "product");
    Check(group.capabilityCount == 1 && group.capabilities[0] == 14, "group capability 14");
    Check(group.typeCount == 2, "two types");

    // Indexed by type; the loop below stays within these two because typeCount was already checked
    // to be 2.
    const int32_t typeIds[] = {0x45464E31, 0x45464E32};
    for (int t = 0; t < group.typeCount; ++t)
    {
        RtasTypeInfo type = {};
        Check(r.describeType(t, &type) == kRtasNoErr, "type described");
        std::printf(
            "type %d: '%s' product '%s' category 0x%04X %s \"%s\" setting %d stems %d/%d/%d capabilities", t,
            FourCharText(type.typeId).c_str(), FourCharText(type.productId).c_str(),
            static_cast<unsigned>(type.category), type.realTime ? "real-time" : "offline",
            NameList(type.names).c_str(), static_cast<int>(type.setting), static_cast<int>(type.inputStem),
            static_cast<int>(type.outputStem), static_cast<int>(type.stemExtra));
        for (int i = 0; i < type.capabilityCount; ++i)
            std::printf(" %d", static_cast<int>(type.capabilities[i]));
        std::printf("\n");
        Check(type.typeId == typeIds[t] && type.productId == kGrvn && type.category == 1 &&
                  type.realTime == 1,
              "type IDs, category, real-time");
        // Each type's input and output stems equal its index, matching the mono and stereo runs
        // below.
        Check(type.inputStem == t && type.outputStem == t, "stems");
        Check(type.capabilityCount == 3 && type.capabilities[0] == 8 && type.capabilities[1] == 48 &&
                  type.capabilities[2] == 55,
              "type capabilities");
    }
    // The channel counts 1 and 2 follow the stems checked for types 0 and 1.
    RunType(r, 0, 1, outFolder);
    RunType(r, 1, 2, outFolder);
    RunEditorView(r);

    // After Close, describeGroup must answer kRtasErrNoGroup instead of the earlier group.
    library->Close();
    RtasGroupInfo after = {};
    Check(r.describeGroup(&after) == kRtasErrNoGroup, "WinPlugInClose ends the group");
    library.reset();
    std::printf("rtas-test-host: all checks passed\n");
    return 0;
}
