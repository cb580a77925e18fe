// aax-host: the test host for AAX libraries, loading them through their exports only.
//   aax-host info LIB
//       registers the library and prints the description it gave
//   aax-host render LIB OUT.wav [--mono] [--frames N] [--block N] [--signal step|tones] [ID=VALUE]...
//       creates the effect through the registered factory (stereo component, or mono),
//       sets the parameters ID to normalized VALUE, renders the signal in host blocks of
//       N frames into a 32-bit float WAV, prints the first outputs, restores the state
//       chunk into a second instance and checks it, and tears everything down until the
//       library answers that it can be unloaded.
//   aax-host editor LIB [--ms N] [--cycles N]
//       creates the effect and its editor object through the registered factories,
//       prints the view size, opens the view in a window of the host's own (where the
//       host has one; elsewhere in a container without a window) and lets it run N
//       milliseconds, closes it, as often as asked, then tears everything down until the
//       library answers that it can be unloaded.
// Exit status: 0 success, 1 failure, 2 usage.

#include "tools/AAXHost.h"
#include "HostWindow.h"
#include "tools/WavFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace
{

// Every command returns this on bad arguments, so the usage text goes to stderr and the exit
// status is 2, apart from 0 for success and 1 for failure.
int Usage()
{
    std::cerr << "usage: aax-host info LIB\n"
                 "       aax-host render LIB OUT.wav [--mono] [--frames N] [--block N] [--signal step|tones] "
                 "[ID=VALUE]...\n"
                 "       aax-host editor LIB [--ms N] [--cycles N]\n";
    return 2;
}

// Holds what a command keeps from loading a library until Teardown. Members are destroyed in
// reverse order, so the collection and the definition pointer go before the library that produced
// them.
struct Session
{
    std::unique_ptr<AAXLibrary> library;
    HostCollection collection;
    IACFUnknown* definition = nullptr;
};

// Loads the library, prints its SDK version, starts it up and registers it into the session's
// collection. It returns false with a message when loading or start-up fails. It also returns
// false when registration fails or yields no effect, so callers can dereference Effect()
// afterwards without checking.
bool OpenAndRegister(const std::string& path, Session& session)
{
    std::string error;
    session.library = AAXLibrary::Open(path, error);
    if (!session.library)
    {
        std::cerr << "aax-host: " << error << "\n";
        return false;
    }
    // sdk starts at 0 and the call's result is ignored, so a library that writes nothing prints
    // sixteen zeros.
    uint64_t sdk = 0;
    session.library->getSDKVersion(&sdk);
    std::printf("library: %s\nSDK version: 0x%016llX\n", path.c_str(), static_cast<unsigned long long>(sdk));
    if (session.library->Startup() != kAAXSuccess)
    {
        std::cerr << "aax-host: start-up failed\n";
        return false;
    }
    const AAX_Result result = session.library->Register(session.collection, &session.definition);
    std::printf("registration: %d, plug-in definition %s\n", int(result),
                session.definition ? "received" : "none");
    if (result != kAAXSuccess || !session.collection.Effect())
        return false;
    return true;
}

// CanUnloadNow is read before Shutdown, and success means exactly 0 live objects. So every
// HostInstance and HostEditor must already be destroyed, which is why callers keep them in inner
// scopes. Shutdown's own result is not checked.
bool Teardown(Session& session)
{
    const AAX_Result live = session.library->CanUnloadNow();
    session.library->Shutdown();
    std::printf("live objects after teardown: %d\n", int(live));
    return live == 0;
}

// Lists the parameters by index: each ID comes from its index and is then used for every other
// query. All buffers and values start zeroed, so a query that writes nothing prints empty text or
// 0.
void PrintParameters(AAX_IEffectParameters* p)
{
    int32_t count = 0;
    p->GetNumberOfParameters(&count);
    for (int32_t i = 0; i < count; ++i)
    {
        char id[64] = {}, name[64] = {}, text[64] = {};
        double value = 0.0;
        int32_t steps = 0;
        p->GetParameterIDFromIndex(i, id, sizeof id);
        p->GetParameterName(id, name, sizeof name);
        p->GetParameterValueString(id, text, sizeof text);
        p->GetParameterNormalizedValue(id, &value);
        p->GetParameterNumberOfSteps(id, &steps);
        std::printf("  parameter \"%s\" %s = %s (normalized %.6f, %d steps)\n", id, name, text, value,
                    int(steps));
    }
}

// args[0] is "render", args[1] the library, args[2] the WAV path; options start at index 3.
int Render(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return Usage();
    bool mono = false;
    long frames = 44100;
    long block = 512;
    std::string signal = "step";
    std::vector<std::pair<std::string, double>> settings;
    // A flag that takes a value only matches when a value follows; otherwise it falls through to
    // the '=' test, and without '=' the command is a usage error. ID=VALUE splits at the first
    // '='. For example, "2=0.5" sets ID "2" to 0.5, and a non-numeric value becomes 0.0 through
    // strtod.
    for (size_t i = 3; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        if (a == "--mono")
            mono = true;
        else if (a == "--frames" && i + 1 < args.size())
            frames = std::strtol(args[++i].c_str(), nullptr, 10);
        else if (a == "--block" && i + 1 < args.size())
            block = std::strtol(args[++i].c_str(), nullptr, 10);
        else if (a == "--signal" && i + 1 < args.size())
            signal = args[++i];
        else if (a.find('=') != std::string::npos)
            settings.emplace_back(a.substr(0, a.find('=')),
                                  std::strtod(a.c_str() + a.find('=') + 1, nullptr));
        else
            return Usage();
    }
    // strtol yields 0 for non-numbers, so "--frames abc" fails the frames < 1 check. A block
    // larger than the whole render is rejected.
    if (frames < 1 || frames > 10 * 1000 * 1000 || block < 1 || block > frames ||
        (signal != "step" && signal != "tones"))
        return Usage();

    Session session;
    if (!OpenAndRegister(args[1], session))
        return 1;
    const HostEffect& effect = *session.collection.Effect();
    // The component whose input stem format equals the wanted value is chosen. When several match,
    // the last one in the list wins.
    const uint32_t wanted = mono ? 0x00000001 : 0x00010002;
    const HostComponent* component = nullptr;
    for (const HostComponent* c : effect.components)
        if (c->renderProperties && uint32_t(c->renderProperties->Value(kPropertyInputStemFormat)) == wanted)
            component = c;
    if (!component)
    {
        std::cerr << "aax-host: no " << (mono ? "mono" : "stereo") << " component\n";
        return 1;
    }
    const int channels = mono ? 1 : 2;
    std::vector<unsigned char> state;
    // Inner scope so the first instance is destroyed before the second is made and before Teardown
    // counts live objects. Its early returns skip Teardown altogether.
    bool ok = true;
    {
        HostInstance instance(effect, *component);
        if (!instance.Created() || instance.Initialize() != kAAXSuccess)
        {
            std::cerr << "aax-host: the factory gave no initialised effect\n";
            return 1;
        }
        for (const auto& s : settings)
        {
            const AAX_Result r =
                instance.parameters->UpdateParameterNormalizedValue(s.first.c_str(), s.second, 0);
            std::printf("set \"%s\" to %g: %d\n", s.first.c_str(), s.second, int(r));
        }
        std::printf("%s component, %d channel(s), %ld frames in blocks of %ld, %s signal\n",
                    mono ? "mono" : "stereo", channels, frames, block, signal.c_str());
        PrintParameters(instance.parameters);

        AudioData audio;
        audio.sampleRate = 44100.0;
        audio.Resize(channels, size_t(frames));
        std::vector<std::vector<float>> in(static_cast<size_t>(channels),
                                           std::vector<float>(static_cast<size_t>(frames)));
        std::vector<std::vector<float>> out(static_cast<size_t>(channels),
                                            std::vector<float>(static_cast<size_t>(frames)));
        // "step" is a constant 1.0 on every channel. "tones" mixes 40 Hz at amplitude 0.5 with 1
        // kHz at amplitude 0.25, so its peak stays within 0.75.
        for (int c = 0; c < channels; ++c)
            for (long i = 0; i < frames; ++i)
            {
                const double t = double(i) / 44100.0;
                in[size_t(c)][size_t(i)] = signal == "step"
                                               ? 1.0f
                                               : float(0.5 * std::sin(2.0 * std::numbers::pi * 40.0 * t) +
                                                       0.25 * std::sin(2.0 * std::numbers::pi * 1000.0 * t));
            }
        // Renders in host-sized blocks at offsets into the whole buffers, setting the transport's
        // sample location to each block's start. With the defaults, 44100 frames in blocks of 512
        // give 86 full blocks and a last block of 68 frames.
        for (long done = 0; done < frames; done += block)
        {
            const long n = std::min(block, frames - done);
            std::vector<float*> inPtr, outPtr;
            for (int c = 0; c < channels; ++c)
            {
                inPtr.push_back(in[size_t(c)].data() + done);
                outPtr.push_back(out[size_t(c)].data() + done);
            }
            instance.transport.sampleLocation = done;
            instance.Render(inPtr.data(), outPtr.data(), int32_t(n));
        }
        for (int c = 0; c < channels; ++c)
        {
            std::printf("channel %d first outputs:", c);
            // At most three values are printed, and fewer when only 1 or 2 frames were rendered.
            for (int i = 0; i < 3 && i < frames; ++i)
                std::printf(" %.9g", double(out[size_t(c)][size_t(i)]));
            double peak = 0.0;
            for (float v : out[size_t(c)])
                peak = std::max(peak, double(std::fabs(v)));
            std::printf("  peak %.6f\n", peak);
            for (long i = 0; i < frames; ++i)
                audio.channels[size_t(c)][size_t(i)] = out[size_t(c)][size_t(i)];
        }
        std::string error;
        if (!WriteWavFile(args[2], audio, WavSampleFormat::Float32, error))
        {
            std::cerr << "aax-host: " << error << "\n";
            return 1;
        }
        std::printf("wrote %s\n", args[2].c_str());

        // The chunk is taken while the instance still holds the applied settings. An empty chunk
        // counts as failure and skips the restore check.
        state = instance.GetChunk();
        std::printf("state chunk: %zu bytes\n", state.size());
        ok = !state.empty();
    }
    if (ok)
    {
        // Initialize's result is ignored here; only SetChunk's result and the comparison decide
        // ok.
        HostInstance restored(effect, *component);
        restored.Initialize();
        const AAX_Result r = restored.SetChunk(state);
        uint8_t equal = 0;
        // The record is built in zeroed 64-bit words, giving 8-byte alignment. The word count is
        // header plus state bytes divided by 8, plus two spare words, which leaves room for every
        // state byte after the header.
        std::vector<uint64_t> storage((kChunkHeaderBytes + state.size()) / 8 + 2, 0);
        auto* record = reinterpret_cast<AAX_SPlugInChunk*>(storage.data());
        record->size = int32_t(state.size());
        record->chunkID = 0x4772766E;
        std::memcpy(record->data, state.data(), state.size());
        // equal stays 0 unless the effect writes 1, so a call that writes nothing counts as
        // unequal.
        restored.parameters->CompareActiveChunk(record, &equal);
        std::printf("chunk restored into a second instance: %d, compares equal: %d\n", int(r), int(equal));
        PrintParameters(restored.parameters);
        ok = r == kAAXSuccess && equal == 1;
    }
    // Teardown is on the left of &&, so it always runs and prints the live count even when ok is
    // already false.
    return Teardown(session) && ok ? 0 : 1;
}

// args[0] is "editor" and args[1] the library; options start at index 2, defaulting to 200 ms and
// one cycle.
int Editor(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return Usage();
    long milliseconds = 200;
    long cycles = 1;
    for (size_t i = 2; i < args.size(); ++i)
    {
        if (args[i] == "--ms" && i + 1 < args.size())
            milliseconds = std::strtol(args[++i].c_str(), nullptr, 10);
        else if (args[i] == "--cycles" && i + 1 < args.size())
            cycles = std::strtol(args[++i].c_str(), nullptr, 10);
        else
            return Usage();
    }
    if (milliseconds < 0 || milliseconds > 600000 || cycles < 1 || cycles > 1000)
        return Usage();

    Session session;
    if (!OpenAndRegister(args[1], session))
        return 1;
    const HostEffect& effect = *session.collection.Effect();
    bool ok = true;
    {
        // Uses the last registered component, whatever its format.
        HostInstance instance(effect, *effect.components.back());
        if (!instance.Created() || instance.Initialize() != kAAXSuccess)
        {
            std::cerr << "aax-host: the factory gave no initialised effect\n";
            return 1;
        }
        HostEditor editor(effect, instance);
        if (!editor.Created())
        {
            std::cerr << "aax-host: the editor factory gave no editor object\n";
            return 1;
        }
        const AAX_Result initialized = editor.Initialize();
        const AAX_Point size = editor.ViewSize();
        std::printf("editor object: initialised %d, view size: %g x %g, live objects %d\n", int(initialized),
                    double(size.horz), double(size.vert), int(session.library->CanUnloadNow()));
        // A failed initialisation or an empty view size makes ok false. Then no window is created
        // and no cycle runs, though Teardown still does.
        ok = initialized == kAAXSuccess && size.horz > 0.0f && size.vert > 0.0f;
        std::string whyNot;
        // The window is sized to the reported view; when it cannot be made, whyNot carries the
        // reason and the view is opened with a null container.
        std::unique_ptr<HostWindow> window =
            ok ? HostWindow::Create(int(size.horz), int(size.vert), whyNot) : nullptr;
        if (!window)
            std::printf("no host window (%s): the view gets a container without a window\n", whyNot.c_str());
        for (long cycle = 0; cycle < cycles && ok; ++cycle)
        {
            // Open and Close results are ignored; each cycle is judged only by the editor windows
            // counted in the host window.
            editor.Open(window ? window->Handle() : nullptr);
            const size_t open = window ? window->EditorWindows().size() : 0;
            const int ticks = window ? window->Pump(int(milliseconds)) : 0;
            editor.Close();
            const size_t closed = window ? window->EditorWindows().size() : 0;
            std::printf("cycle %ld: editor windows open: %zu, redraw ticks: %d, after closing: %zu\n", cycle,
                        open, ticks, closed);
            // The editor must leave no window after closing. With a host window it must also have
            // had exactly one while open and, for runs of 100 ms or more, at least one redraw
            // tick. For example, --ms 50 passes with 0 ticks. Without a window both counts are 0,
            // so every cycle passes.
            ok = closed == 0 && (!window || (open == 1 && (milliseconds < 100 || ticks > 0)));
        }
    }
    return Teardown(session) && ok ? 0 : 1;
}

int Info(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return Usage();
    Session session;
    if (!OpenAndRegister(args[1], session))
        return 1;
    // Flushed so the whole description is out before Teardown prints its line through stdio.
    PrintDescription(session.collection, std::cout);
    std::cout.flush();
    return Teardown(session) ? 0 : 1;
}

} // namespace

// args drops the program name, so each command sees its own word at args[0]; an unknown or missing
// word is a usage error.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    if (args[0] == "info")
        return Info(args);
    if (args[0] == "render")
        return Render(args);
    if (args[0] == "editor")
        return Editor(args);
    return Usage();
}
