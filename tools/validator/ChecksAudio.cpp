/*
 * Runs the audio checks on a plug-in path: the plug-in's lifecycle, rates and block sizes, blocks
 * of varying size, buffer guards and in-place processing, channels, garbage input, decay to
 * silence, and automation stress. Each check opens fresh instances through StartPlugin or
 * OpenPlugin and feeds TestSignal input through RenderChecked. RenderChecked joins Render, Analyse
 * and SignalFault, so a refused block, a damaged guard or a bad sample all come back as one fault
 * string. Every check returns on its first fault, or passes with a figure built up as it goes.
 * Checks that compare outputs render on separate instances started the same way, so that neither
 * run inherits the other's state.
 */
#include "tools/validator/CheckSupport.h"
#include "tools/validator/Checks.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <tuple>

namespace
{
// The rate a format's host runs at when asked for rate: RTAS sessions run at whole rates.
double HostRate(const HostedEffect& plugin, double rate)
{
    // Rounds for RTAS only, so an asked 12345.678 Hz becomes 12346 Hz; other formats get the rate
    // unchanged.
    return plugin.Format() == PluginFormat::Rtas ? std::round(rate) : rate;
}

// The precisions to run, 32-bit first; 64-bit is added only when the plug-in reports CanDouble.
// The checks loop over this list.
std::vector<bool> Precisions(const HostedEffect& plugin)
{
    return plugin.CanDouble() ? std::vector<bool>{false, true} : std::vector<bool>{false};
}

const char* PrecisionName(bool doublePrecision)
{
    return doublePrecision ? "64-bit" : "32-bit";
}

// The first frame where two signals differ by more than tolerance: false when none.
bool FirstDifference(const Signal& a, const Signal& b, double tolerance, std::string& where)
{
    // Only the channels and frames both signals have are compared, so a difference in shape is not
    // reported here.
    for (std::size_t c = 0; c < a.size() && c < b.size(); ++c)
        for (std::size_t i = 0; i < a[c].size() && i < b[c].size(); ++i)
        {
            const double d = std::fabs(a[c][i] - b[c][i]);
            // A NaN difference fails `d > tolerance`, so the extra tests catch NaN. A NaN on one
            // side only is reported. Two NaNs at the same place pass. Two equal infinities give
            // inf - inf = NaN while a is not NaN, so they are reported too.
            if (d > tolerance || std::isnan(a[c][i]) != std::isnan(b[c][i]) ||
                (std::isnan(d) && !std::isnan(a[c][i])))
            {
                where = Format("frame %zu of channel %zu: %s against %s (difference %.3g)", i, c,
                               SampleText(a[c][i]).c_str(), SampleText(b[c][i]).c_str(), d);
                // Stops at the first frame in channel order, so where names channel 0's first
                // mismatch before any in channel 1.
                return true;
            }
        }
    return false;
}

// Renders signal through plugin and checks the output; answers the peak or -1 with fault.
double RenderChecked(HostedEffect& plugin, const Signal& input, const BlockSizes& sizes,
                     const RenderOptions& options, const std::string& what, std::string& fault,
                     Signal* kept = nullptr, Demand demand = Demand::Bounded)
{
    // Answers -1 on any fault. A real peak is never negative, so callers test `< 0.0`.
    Signal output;
    std::string error;
    if (!Render(plugin, input, output, sizes, options, error))
    {
        fault = what + ": " + error;
        return -1.0;
    }
    // Passes the render's precision so that subnormal is judged for the sample type the plug-in
    // produced.
    const SignalStats stats = Analyse(output, options.doublePrecision);
    const std::string wrong = SignalFault(stats, demand);
    if (!wrong.empty())
    {
        fault = what + ": " + wrong;
        return -1.0;
    }
    // The output is moved out only on success; on a fault, kept is left as it was.
    if (kept != nullptr)
        *kept = std::move(output);
    return stats.peak;
}
} // namespace

// Three full start-to-close sequences, then a rate change, then a second resume, each followed by
// a render whose output must be bounded. VST2 plug-ins also face processing straight after
// effOpen.
CheckResult CheckLifecycle(const std::string& path, const ValidatorOptions&)
{
    std::string fault;
    double peak = 0.0;
    int blocks = 0;
    // Shares fault, peak and the block count across every render of this check. Each render uses
    // seed 11 and the plug-in's own input count.
    auto render = [&](HostedEffect& plugin, int frames, int block, const std::string& what)
    {
        const Signal input = TestSignal(plugin.InputCount(), frames, kRate, 11);
        const double p = RenderChecked(plugin, input, FixedBlocks(block), {}, what, fault);
        peak = std::max(peak, p);
        // Whole blocks, rounding up: 0.25 s at 48000 Hz is 12000 frames, and (12000 + 511) / 512
        // gives 24 blocks.
        blocks += (frames + block - 1) / block;
        return p >= 0.0;
    };
    // Three whole sequences: open, rate, block size, resume, process, suspend, close.
    for (int round = 1; round <= 3; ++round)
    {
        // A fresh instance in each round. Leaving the loop body destroys it, so each sequence ends
        // with a close.
        std::unique_ptr<HostedEffect> plugin = StartPlugin(path, kRate, kBlock, false, fault);
        if (!plugin || !render(*plugin, FramesOf(0.25, kRate), kBlock, Format("sequence %d", round)))
            return {false, fault};
        SetStep("sequence %d: suspend and close", round);
        // Suspends before the instance is destroyed, so that close follows suspend as in a host.
        plugin->Suspend();
    }
    std::unique_ptr<HostedEffect> plugin = StartPlugin(path, kRate, kBlock, false, fault);
    if (!plugin || !render(*plugin, FramesOf(0.1, kRate), kBlock, "before a rate change"))
        return {false, fault};
    // Format and whether it is VST2 are kept here because plugin is replaced further down.
    const PluginFormat format = plugin->Format();
    const bool vst2 = plugin->Vst2() != nullptr;
    if (vst2)
    {
        SetStep("effSetSampleRate(96000) while resumed");
        // Dispatched raw while the plug-in stays resumed, with no suspend around it; the render
        // that follows must still be bounded.
        plugin->Vst2()->Dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    }
    else
    {
        // The other formats' hosts change the rate of a suspended instance only, by making
        // a new one that takes the old one's state: every value must come across.
        std::vector<double> before;
        // Every parameter is set to 0.3, and the plug-in's own read-back is recorded. The later
        // comparison is therefore against what it reported, which may be quantised, not against
        // 0.3.
        for (int i = 0; i < plugin->ParamCount(); ++i)
        {
            plugin->SetParameter(i, 0.3);
            before.push_back(plugin->GetParameter(i));
        }
        // Restart carries the instance to 96 kHz; the parameters must read the same afterwards.
        if (!Restart(*plugin, 96000.0, kBlock, false, fault))
            return {false, "a rate change: " + fault};
        // Written as `!(... <= 1e-6)` so that a NaN read-back fails too. It is bounded by
        // before.size() in case the parameter count changes across the restart.
        for (int i = 0; i < plugin->ParamCount() && i < static_cast<int>(before.size()); ++i)
            if (!(std::fabs(plugin->GetParameter(i) - before[static_cast<std::size_t>(i)]) <= 1e-6))
                return {false, Format("after a rate change parameter %d reads %s instead of %s", i,
                                      SampleText(plugin->GetParameter(i)).c_str(),
                                      SampleText(before[static_cast<std::size_t>(i)]).c_str())};
    }
    if (!render(*plugin, FramesOf(0.1, kRate), kBlock,
                vst2 ? "after a rate change while resumed" : "after a rate change"))
        return {false, fault};
    // Assigning destroys the 96 kHz instance. StartPlugin already resumes the new one, so the
    // resume below is its second.
    plugin = StartPlugin(path, kRate, kBlock, false, fault);
    SetStep("resuming a second time");
    if (plugin && vst2)
    {
        // Raw dispatches go past the wrapper, so the plug-in really receives effMainsChanged(1)
        // and effStartProcess a second time.
        plugin->Vst2()->Dispatch(effMainsChanged, 0, 1);
        plugin->Vst2()->Dispatch(effStartProcess);
    }
    else if (plugin)
    {
        plugin->Resume();
    }
    if (!plugin || !render(*plugin, FramesOf(0.1, kRate), kBlock, "after resuming twice"))
        return {false, fault};
    // Released before the last open, so that only one instance exists at a time.
    plugin.reset();
    // Non-VST2 formats end here; the figure states that their hosts do not process before set-up.
    if (!vst2)
        return {true,
                Format("3 full sequences, a rate change (a new instance carrying every value), a double "
                       "resume (%d blocks): output finite, peak %s; no processing before set-up, "
                       "which %s hosts do not do",
                       blocks, DbText(peak).c_str(), FormatName(format))};
    {
        // No rate, no block size, no resume: blocks of 64 frames, which any default allows.
        plugin = OpenPlugin(path, fault);
        // OpenPlugin only, with no rate, block size or resume: 8 blocks of 64 frames (512 frames).
        // These 8 blocks are also added to the count in the figure.
        if (!plugin || !render(*plugin, 64 * 8, 64, "processing straight after effOpen"))
            return {false, fault};
    }
    return {true,
            Format("3 full sequences, a rate change while resumed, a double resume, processing straight "
                   "after open (%d blocks): output finite, peak %s",
                   blocks, DbText(peak).c_str())};
}

// Each of the 10 rates gets its own instance. That instance is restarted for every precision and
// each of the 6 block sizes, giving 60 cases, or 120 with 64-bit. The demand also rejects
// subnormal output.
CheckResult CheckRatesAndBlocks(const std::string& path, const ValidatorOptions&)
{
    const double rates[] = {22050, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000, 12345.678};
    const int blocks[] = {1, 3, 64, 512, 4096, 8192};
    std::string fault;
    double peak = 0.0;
    int cases = 0;
    bool rounded = false;
    for (double asked : rates)
    {
        std::unique_ptr<HostedEffect> plugin = OpenPlugin(path, fault);
        if (!plugin)
            return {false, fault};
        const double rate = HostRate(*plugin, asked);
        // Records whether any rate was rounded by HostRate, so that the figure names 12346 instead
        // of 12345.678.
        rounded = rounded || rate != asked;
        for (bool precision : Precisions(*plugin))
            for (int block : blocks)
            {
                if (!Restart(*plugin, rate, block, precision, fault))
                    return {false, fault};
                // A tenth of a second, and at least two whole blocks.
                const int frames = std::max(FramesOf(0.1, rate), 2 * block);
                const Signal input = TestSignal(plugin->InputCount(), frames, rate, 23);
                RenderOptions options;
                options.doublePrecision = precision;
                const double p =
                    RenderChecked(*plugin, input, FixedBlocks(block), options,
                                  Format("%g Hz, block %d, %s", rate, block, PrecisionName(precision)), fault,
                                  nullptr, Demand::CleanAndBounded);
                if (p < 0.0)
                    return {false, fault};
                peak = std::max(peak, p);
                ++cases;
            }
    }
    // The test `cases > 60` means 64-bit ran too, since 32-bit alone gives exactly 10 x 6 = 60
    // cases.
    return {true, Format("%d cases (10 rates from %s to 384000 Hz x blocks 1 to 8192%s): no NaN, infinity or "
                         "subnormal; peak %s",
                         cases, rounded ? "12346 (whole rates only)" : "12345.678",
                         cases > 60 ? " x 32/64-bit" : "", DbText(peak).c_str())};
}

// Renders 4096 frames as one block to get a reference, then as three partitions into irregular
// blocks, each on a fresh instance announced with a block size of 4096. Every partition must match
// the reference within 1e-6.
CheckResult CheckVariableBlocks(const std::string& path, const ValidatorOptions&)
{
    constexpr int kAnnounced = 4096;
    constexpr double kTolerance = 1e-6;
    std::string fault;
    // The probe instance serves only to learn the precisions and the input count; it is released
    // before any render.
    std::unique_ptr<HostedEffect> probe = OpenPlugin(path, fault);
    if (!probe)
        return {false, fault};
    const std::vector<bool> precisions = Precisions(*probe);
    const Signal input = TestSignal(probe->InputCount(), kAnnounced, kRate, 31);
    probe.reset();
    struct Partition
    {
        const char* name;
        int largest;
    };
    const Partition partitions[] = {
        {"1-frame blocks", 1}, {"blocks of 0 to 64", 64}, {"blocks of 0 to 4096", kAnnounced}};
    double worst = 0.0;
    int runs = 0;
    for (bool precision : precisions)
    {
        RenderOptions options;
        options.doublePrecision = precision;
        // Instances are started with the announced block of 4096, so the reference is exactly one
        // full block.
        std::unique_ptr<HostedEffect> reference = StartPlugin(path, kRate, kAnnounced, precision, fault);
        Signal expected;
        if (!reference ||
            RenderChecked(*reference, input, FixedBlocks(kAnnounced), options,
                          Format("one block, %s", PrecisionName(precision)), fault, &expected) < 0.0)
            return {false, fault};
        reference.reset();
        for (const Partition& partition : partitions)
        {
            std::unique_ptr<HostedEffect> plugin = StartPlugin(path, kRate, kAnnounced, precision, fault);
            if (!plugin)
                return {false, fault};
            // Seeds 978, 1041 and 5073 give each partition its own fixed size sequence, so a
            // failure repeats run after run.
            Noise sizes(977u + static_cast<std::uint32_t>(partition.largest));
            const int largest = partition.largest;
            // Small sizes are the common ones; empty blocks come now and then.
            BlockSizes next = [&sizes, largest]()
            {
                if (largest == 1)
                    return 1;
                const int pick = sizes.Between(0, 9);
                if (pick == 0)
                    return 0;
                return pick < 7 ? sizes.Between(1, std::min(largest, 64)) : sizes.Between(1, largest);
            };
            Signal output;
            const std::string what = Format("%s, %s", partition.name, PrecisionName(precision));
            if (RenderChecked(*plugin, input, next, options, what, fault, &output) < 0.0)
                return {false, fault};
            std::string where;
            // FirstDifference locates a failure for the report; MaxDifference then feeds the worst
            // figure across all runs.
            if (FirstDifference(output, expected, kTolerance, where))
                return {false, Format("%s: output differs from one block of %d beyond %g at %s", what.c_str(),
                                      kAnnounced, kTolerance, where.c_str())};
            worst = std::max(worst, MaxDifference(output, expected));
            ++runs;
        }
    }
    return {true,
            Format("%d partitions of %d frames (1-frame, 0 to 64, 0 to %d; empty blocks included): largest "
                   "difference from one block %.3g",
                   runs, kAnnounced, kAnnounced, worst)};
}

// Renders the same input twice per precision, each time on a fresh instance. The first run uses
// separate buffers whose inputs must come back untouched, the second uses in-place buffers. The
// two outputs must agree within 1e-6, and every guard must stay intact in both runs.
CheckResult CheckBufferBounds(const std::string& path, const ValidatorOptions&)
{
    std::string fault;
    std::unique_ptr<HostedEffect> probe = OpenPlugin(path, fault);
    if (!probe)
        return {false, fault};
    const std::vector<bool> precisions = Precisions(*probe);
    const Signal input = TestSignal(probe->InputCount(), FramesOf(0.5, kRate), kRate, 41);
    probe.reset();
    double worst = 0.0;
    for (bool precision : precisions)
    {
        // Block sizes that vary, so that the guards sit after blocks of every length.
        auto sizes = []
        {
            auto noise = std::make_shared<Noise>(5u);
            return BlockSizes([noise] { return noise->Between(1, kBlock); });
        };
        RenderOptions separate;
        separate.doublePrecision = precision;
        separate.checkInputs = true;
        Signal expected;
        std::unique_ptr<HostedEffect> plugin = StartPlugin(path, kRate, kBlock, precision, fault);
        if (!plugin ||
            RenderChecked(*plugin, input, sizes(), separate,
                          Format("separate buffers, %s", PrecisionName(precision)), fault, &expected) < 0.0)
            return {false, fault};
        plugin.reset();
        RenderOptions inPlace;
        inPlace.doublePrecision = precision;
        inPlace.inPlace = true;
        Signal output;
        plugin = StartPlugin(path, kRate, kBlock, precision, fault);
        if (!plugin ||
            RenderChecked(*plugin, input, sizes(), inPlace,
                          Format("in-place buffers, %s", PrecisionName(precision)), fault, &output) < 0.0)
            return {false, fault};
        std::string where;
        if (FirstDifference(output, expected, 1e-6, where))
            return {false, Format("in-place processing (%s) differs from separate buffers at %s",
                                  PrecisionName(precision), where.c_str())};
        worst = std::max(worst, MaxDifference(output, expected));
    }
    // The guard size in the figure is read from HostBuffers<float>; the figure names both
    // precisions only when two were run.
    return {true,
            Format("guards of %d samples around every buffer intact, inputs untouched, in place equal to "
                   "separate (largest difference %.3g)%s",
                   HostBuffers<float>::kGuard, worst, precisions.size() > 1 ? "; 32-bit and 64-bit" : "")};
}

namespace
{
// VST2's own channel answers: pins one per channel, none past the counts; the arrangement
// the plug-in reports agrees with its counts. "" when sound.
std::string Vst2ChannelFault(HostedPlugin& vst2, int ins, int outs, const char* when)
{
    // Pin checks run only for the stereo set-up call. The loop goes one past the last channel: an
    // answer at k == count is reported as a fault.
    if (std::string_view(when) == "after a stereo set-up")
        for (bool input : {true, false})
        {
            const int count = input ? ins : outs;
            const char* name = input ? "effGetInputProperties" : "effGetOutputProperties";
            for (int k = 0; k <= count; ++k)
            {
                SetStep("%s(%d)", name, k);
                VstPinProperties pin;
                const bool answered = vst2.PinProperties(input, k, pin);
                if (answered && k == count)
                    return Format("%s(%d) answered for a plug-in with %d %s", name, k, count,
                                  input ? "inputs" : "outputs");
                // A stereo flag on a pin with no following pin cannot start a pair. With count 2,
                // a flag on k = 1 is reported; a flag on k = 0 is not.
                if (answered && (pin.flags & kVstPinIsStereo) != 0 && k + 1 >= count)
                    return Format("%s(%d) flags the last channel as the start of a stereo pair", name, k);
            }
        }
    SetStep("effGetSpeakerArrangement %s", when);
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    // A zero answer means the plug-in does not report arrangements, which is not a fault.
    if (vst2.Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out) == 0)
        return {};
    // Either pointer may come back null, and that side is then skipped. The channel count must
    // equal numInputs or numOutputs, a mono type must have 1 channel and a stereo type 2.
    for (auto [arrangement, count, side] : {std::tuple{in, vst2.RawEffect()->numInputs, "input"},
                                            std::tuple{out, vst2.RawEffect()->numOutputs, "output"}})
    {
        if (arrangement == nullptr)
            continue;
        const int channels = arrangement->numChannels;
        const int type = arrangement->type;
        if (channels != count || (type == kSpeakerArrMono && channels != 1) ||
            (type == kSpeakerArrStereo && channels != 2))
            return Format("effGetSpeakerArrangement %s answers a %s arrangement of type %d with %d channels; "
                          "the record has %d",
                          when, side, type, channels, count);
    }
    return {};
}

// A VST2 plug-in's mono arrangement, where it accepts it; the figure's part, or fault.
std::string Vst2Mono(HostedEffect& plugin, int ins, int outs, std::string& fault)
{
    // Returns a part to append to the figure, beginning with "; ". A refused arrangement or
    // changed counts are reported there, not as faults. On those early returns the instance stays
    // suspended.
    HostedPlugin& vst2 = *plugin.Vst2();
    // Suspends first, so that the arrangement is set on a suspended instance.
    plugin.Suspend();
    SetStep("effSetSpeakerArrangement(mono, mono)");
    VstSpeakerArrangement monoIn{};
    monoIn.type = kSpeakerArrMono;
    monoIn.numChannels = 1;
    VstSpeakerArrangement monoOut = monoIn;
    if (vst2.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&monoIn), &monoOut) == 0)
        return "; mono refused";
    // Passes "after a mono set-up", so only the arrangement is checked, not the pins.
    fault = Vst2ChannelFault(vst2, ins, outs, "after a mono set-up");
    if (!fault.empty())
        return {};
    // Compared with the stereo counts: a render follows only when they are unchanged, so the host
    // buffers match the channels the plug-in has.
    if (vst2.RawEffect()->numInputs != ins || vst2.RawEffect()->numOutputs != outs)
        return Format("; mono accepted with counts %d in, %d out", vst2.RawEffect()->numInputs,
                      vst2.RawEffect()->numOutputs);
    plugin.Resume();
    // Seed 59 with identical channels; every input channel carries the same noise.
    const Signal input = TestSignal(ins, FramesOf(0.25, kRate), kRate, 59, true);
    if (RenderChecked(plugin, input, FixedBlocks(kBlock), {}, "mono arrangement", fault) < 0.0)
        return {};
    return "; mono accepted, output finite";
}

// The mono type (AAX component, RTAS effect type) of a format that has one per layout:
// its output finite and, unless stereo by design, equal to the stereo type's left output
// for the same input on both sides. The figure's part, or fault.
std::string MonoType(const std::string& path, const Signal& stereoInput, const Signal& stereoOutput,
                     bool compare, std::string& fault)
{
    // channels = 1 selects the mono component or effect type. It needs stereoInput and
    // stereoOutput to hold at least one channel each.
    std::unique_ptr<HostedEffect> mono = StartPlugin(path, kRate, kBlock, false, fault, 1);
    if (!mono)
        return {};
    if (mono->InputCount() != 1 || mono->OutputCount() != 1)
    {
        fault = Format("the mono type has %d in, %d out", mono->InputCount(), mono->OutputCount());
        return {};
    }
    Signal output;
    // Feeds the stereo run's left input, so the mono type sees the same signal as the stereo
    // type's left channel.
    if (RenderChecked(*mono, Signal{stereoInput[0]}, FixedBlocks(kBlock), {}, "mono type", fault, &output) <
        0.0)
        return {};
    const double difference = MaxDifference(output, Signal{stereoOutput[0]});
    // With compare false, a difference is reported but does not fail. The negated `<=` also fails
    // a NaN or infinite difference.
    if (compare && !(difference <= 1e-6))
    {
        fault =
            Format("the mono type's output differs from the stereo type's left output by %.3g", difference);
        return {};
    }
    return Format("; mono type 1 in, 1 out, equal to the stereo type's left output (largest difference %.3g)",
                  difference);
}
} // namespace

// On the started instance, checks VST2 pins and arrangement, then that identical left and right
// inputs give identical outputs. After that it tries mono: the VST2 arrangement on the same
// instance, or the separate mono type for other formats.
CheckResult CheckChannels(const std::string& path, const ValidatorOptions& options)
{
    std::string fault;
    std::unique_ptr<HostedEffect> plugin = StartPlugin(path, kRate, kBlock, false, fault);
    if (!plugin)
        return {false, fault};
    const int ins = plugin->InputCount();
    const int outs = plugin->OutputCount();
    HostedPlugin* vst2 = plugin->Vst2();
    std::string wrong = vst2 != nullptr ? Vst2ChannelFault(*vst2, ins, outs, "after a stereo set-up") : "";
    if (!wrong.empty())
        return {false, wrong};
    std::string figure =
        Format("%d in, %d out%s", ins, outs, vst2 != nullptr ? "; pins and arrangement agree" : "");
    // Identical left and right give identical outputs, unless the plug-in's outputs differ
    // by design: said by the user, or by a category of instruments, generators and spatial
    // effects (effGetPlugCategory: synth 2, spacializer 5, room 6, surround 7, generator 11).
    SetStep("effGetPlugCategory");
    // Non-VST2 formats give category 0, so spatial is false for them and only --stereo-by-design
    // can excuse differing outputs.
    const VstIntPtr category = vst2 != nullptr ? vst2->Category() : 0;
    const bool spatial = category == 2 || category == 5 || category == 6 || category == 7 || category == 11;
    Signal input, output;
    // Runs only with at least two inputs and two outputs. Inputs beyond the first two are zeroed,
    // so only left and right carry the shared signal.
    if (ins >= 2 && outs >= 2)
    {
        input = TestSignal(ins, FramesOf(0.5, kRate), kRate, 53, true);
        for (int c = 2; c < ins; ++c)
            std::fill(input[static_cast<std::size_t>(c)].begin(), input[static_cast<std::size_t>(c)].end(),
                      0.0);
        if (RenderChecked(*plugin, input, FixedBlocks(kBlock), {}, "identical left and right", fault,
                          &output) < 0.0)
            return {false, fault};
        // Each output channel is wrapped as a one-channel Signal, so FirstDifference and
        // MaxDifference compare left against right.
        const Signal left{output[0]};
        const Signal right{output[1]};
        // Within the tolerance of the other comparisons: some plug-ins offset each channel
        // by a tiny amount against subnormal numbers.
        std::string where;
        if (FirstDifference(left, right, 1e-6, where))
        {
            if (!options.stereoByDesign && !spatial)
                return {false,
                        "identical left and right inputs give outputs differing beyond 1e-6 at " + where};
            figure += Format("; left and right outputs differ by design (%s; largest difference %.3g)",
                             spatial ? Format("category %d", static_cast<int>(category)).c_str()
                                     : "--stereo-by-design",
                             MaxDifference(left, right));
        }
        else
        {
            figure += Format("; identical left and right give identical outputs (largest difference %.3g)",
                             MaxDifference(left, right));
        }
    }
    // The VST2 path ends here. Vst2Mono leaves fault empty unless the mono render or the
    // arrangement answers fail.
    if (vst2 != nullptr)
    {
        figure += Vst2Mono(*plugin, ins, outs, fault);
        return fault.empty() ? CheckResult{true, figure} : CheckResult{false, fault};
    }
    // An empty output means the stereo comparison never ran, so there is no stereo left output to
    // compare the mono type with.
    if (output.empty())
        return {true, figure + "; no stereo type to compare the mono type with"};
    // The stereo instance is released before the mono type is started.
    plugin.reset();
    figure += MonoType(path, input, output, !options.stereoByDesign, fault);
    return fault.empty() ? CheckResult{true, figure} : CheckResult{false, fault};
}

// Feeds each kind of garbage as one block on a fresh instance, between 512 frames of noise before
// it and 2.5 s of noise after it. The output must become finite again within 2 s after the garbage
// block.
CheckResult CheckGarbageInput(const std::string& path, const ValidatorOptions&)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double huge = std::numeric_limits<double>::max();
    struct Kind
    {
        const char* name;
        double values[4];
        // Also selects 64-bit rendering for that kind. The kind is skipped, not counted, when the
        // plug-in cannot process doubles.
        bool doublePrecision; // values a 32-bit buffer cannot carry
    };
    const Kind kinds[] = {
        {"NaN", {nan, nan, nan, nan}, false},
        {"+infinity", {inf, inf, inf, inf}, false},
        {"-infinity", {-inf, -inf, -inf, -inf}, false},
        {"1e30", {1e30, -1e30, 1e30, -1e30}, false},
        {"NaN, infinity and 1e30 mixed", {nan, inf, 1e30, -inf}, false},
        // Finite, yet any sum of two overflows: a recursion must not keep the infinity.
        {"+/-DBL_MAX at 64 bits", {huge, -huge, huge, -huge}, true},
    };
    // Recovery must come within this much noise after the garbage block.
    constexpr double kRecoverySeconds = 2.0;
    const int lead = kBlock;
    const int after = FramesOf(kRecoverySeconds + 0.5, kRate);
    std::string fault;
    long long worst = 0;
    const char* worstKind = kinds[0].name;
    int tried = 0;
    for (const Kind& kind : kinds)
    {
        std::unique_ptr<HostedEffect> plugin = StartPlugin(path, kRate, kBlock, false, fault);
        if (!plugin)
            return {false, fault};
        if (kind.doublePrecision)
        {
            if (!plugin->CanDouble())
                continue;
            if (!Restart(*plugin, kRate, kBlock, true, fault))
                return {false, fault};
        }
        ++tried;
        // With blocks of 512, lead 512 and the garbage length 512, the garbage fills exactly the
        // second block. The values cycle through values[i % 4].
        Signal input = TestSignal(plugin->InputCount(), lead + kBlock + after, kRate, 61);
        for (auto& channel : input)
            for (int i = 0; i < kBlock; ++i)
                channel[static_cast<std::size_t>(lead + i)] = kind.values[i % 4];
        Signal output;
        std::string error;
        RenderOptions options;
        options.doublePrecision = kind.doublePrecision;
        // Render is called directly, not RenderChecked, because non-finite output during the
        // garbage block is allowed.
        if (!Render(*plugin, input, output, FixedBlocks(kBlock), options, error))
            return {false, Format("one block of %s: %s", kind.name, error.c_str())};
        // Frames after the garbage block until the output is finite for good.
        const std::size_t end = static_cast<std::size_t>(lead + kBlock);
        long long lastBad = -1;
        for (std::size_t c = 0; c < output.size(); ++c)
            for (std::size_t i = end; i < output[c].size(); ++i)
                if (!std::isfinite(output[c][i]))
                    lastBad = std::max(lastBad, static_cast<long long>(i));
        // Frames from the end of the garbage block to the last non-finite sample. If that sample
        // sits 99 frames after end, recovery is 100 frames, about 2.1 ms.
        const long long recovery = lastBad < 0 ? 0 : lastBad + 1 - static_cast<long long>(end);
        // The limit is 96000 frames (2 s at 48000 Hz). Only finiteness is judged here, not the
        // level.
        if (recovery > FramesOf(kRecoverySeconds, kRate))
            return {
                false,
                Format("after one block of %s the output is not finite again within %.0f s (non-finite at "
                       "%.2f s)",
                       kind.name, kRecoverySeconds, static_cast<double>(recovery) / kRate)};
        if (recovery > worst)
        {
            worst = recovery;
            worstKind = kind.name;
        }
    }
    // Six kinds ran only when the 64-bit DBL_MAX kind was not skipped.
    const char* list = tried == 6 ? "NaN, +/-infinity, 1e30, mixed, +/-DBL_MAX"
                                  : "NaN, +/-infinity, 1e30, mixed; no 64-bit processing for DBL_MAX";
    if (worst == 0)
        return {true,
                Format("%d kinds of garbage block (%s): output finite from the next block on", tried, list)};
    return {true, Format("%d kinds of garbage block (%s): output finite again within %lld frames (%.1f ms, "
                         "after %s)",
                         tried, list, worst, 1000.0 * static_cast<double>(worst) / kRate, worstKind)};
}

// Renders 1 s of noise and then silence, and finds the last frame at or above -100 dBFS (1e-5).
// The last second of the run must lie below that.
CheckResult CheckSilence(const std::string& path, const ValidatorOptions&)
{
    const double threshold = std::pow(10.0, -100.0 / 20.0);
    std::string fault;
    std::unique_ptr<HostedEffect> plugin = StartPlugin(path, kRate, kBlock, false, fault);
    if (!plugin)
        return {false, fault};
    SetStep("effGetTailSize");
    // effGetTailSize: samples; 0 means the plug-in does not say, 1 means no tail. The other
    // formats say nothing of a tail.
    const VstIntPtr declared = plugin->Vst2() != nullptr ? plugin->Vst2()->TailSize() : 0;
    // A declared tail gets 5 s more; without one, reverbs may ring for tens of seconds.
    const double tailSeconds = std::clamp(static_cast<double>(declared) / kRate, 0.0, 30.0);
    // For example, a declared tail of 48000 frames is 1 s, giving a 6 s run. A declared 1 gives
    // about 5 s, and a negative value is clamped to 0 and also gives 5 s.
    const double runSeconds = declared == 0 ? 30.0 : tailSeconds + 5.0;
    const int noise = FramesOf(1.0, kRate);
    const int silence = FramesOf(runSeconds, kRate);
    // Seed 71; everything from frame noise on is overwritten with zeros.
    Signal input = TestSignal(plugin->InputCount(), noise + silence, kRate, 71);
    for (auto& channel : input)
        std::fill(channel.begin() + noise, channel.end(), 0.0);
    Signal output;
    std::string error;
    if (!Render(*plugin, input, output, FixedBlocks(kBlock), {}, error))
        return {false, error};
    long long last = -1;
    double lastLevel = 0.0;
    for (std::size_t c = 0; c < output.size(); ++c)
        for (std::size_t i = static_cast<std::size_t>(noise); i < output[c].size(); ++i)
        {
            const double v = output[c][i];
            // The negated `<` also counts NaN as loud. With `>=`, ties at one frame take the later
            // channel, so lastLevel belongs to the latest loud frame.
            if (!(std::fabs(v) < threshold) && static_cast<long long>(i) >= last)
            {
                last = static_cast<long long>(i);
                lastLevel = std::fabs(v);
            }
        }
    // Seconds from the start of the silence to the first frame after the last loud one, or 0 when
    // no frame after the noise was loud.
    const double quietFrom = last < 0 ? 0.0 : static_cast<double>(last + 1 - noise) / kRate;
    const std::string tail = declared == 0
                                 ? "tail not declared"
                                 : Format("declared tail %lld frames", static_cast<long long>(declared));
    // The last second of the run must be quiet.
    if (quietFrom > runSeconds - 1.0)
        return {false, Format("output still at %s after %.1f s of silence (%s)",
                              std::isfinite(lastLevel) ? DbText(lastLevel).c_str() : "a non-finite level",
                              static_cast<double>(last - noise) / kRate, tail.c_str())};
    return {true, Format("below -100 dBFS %.0f ms into the silence (%s)", 1000.0 * quietFrom, tail.c_str())};
}

// Per precision, a fresh instance renders 2 s of noise in blocks of 1 to 32 frames. Before every
// block, every parameter is set to a new value, and the output must stay bounded.
CheckResult CheckAutomationStress(const std::string& path, const ValidatorOptions&)
{
    std::string fault;
    std::unique_ptr<HostedEffect> probe = OpenPlugin(path, fault);
    if (!probe)
        return {false, fault};
    const std::vector<bool> precisions = Precisions(*probe);
    probe.reset();
    double peak = 0.0;
    long long changes = 0;
    for (bool precision : precisions)
    {
        std::unique_ptr<HostedEffect> plugin = StartPlugin(path, kRate, kBlock, precision, fault);
        if (!plugin)
            return {false, fault};
        // Seed 83; the beforeBlock hook and the block sizes both draw from this one generator.
        Noise random(83u);
        HostedEffect& p = *plugin;
        RenderOptions options;
        options.doublePrecision = precision;
        // Before each block of 1 to 32 frames every parameter moves; one move in eight goes to
        // an end of the range.
        options.beforeBlock = [&](long long)
        {
            for (int i = 0; i < p.ParamCount(); ++i)
            {
                const int pick = random.Between(0, 15);
                // Picks 0 and 1 (2 in 16) go to the ends 0 and 1. Otherwise Next in [-1, 1] maps
                // to 0.5 + 0.5 * Next, which lies in [0, 1].
                const float value = pick == 0   ? 0.0f
                                    : pick == 1 ? 1.0f
                                                : static_cast<float>(0.5 + 0.5 * random.Next());
                SetStep("setParameter(%d, %g) between blocks", i, value);
                p.SetParameter(i, value);
                // Counted across both precisions, so the figure's total includes every run.
                ++changes;
            }
        };
        const Signal input = TestSignal(p.InputCount(), FramesOf(2.0, kRate), kRate, 89);
        const double got = RenderChecked(
            p, input, [&random] { return random.Between(1, 32); }, options,
            Format("automation stress, %s", PrecisionName(precision)), fault);
        if (got < 0.0)
            return {false, fault};
        peak = std::max(peak, got);
    }
    return {true,
            Format("%lld parameter changes every 1 to 32 frames over %s: output finite, peak %s", changes,
                   precisions.size() > 1 ? "2 s at 32 and 64 bits" : "2 s", DbText(peak).c_str())};
}
