/*
 * Supports the validator's checks by loading and starting hosted plug-ins, naming the step under
 * way, making repeatable test signals, rendering them block by block and judging what comes out. A
 * check's thread calls ClaimSteps, then usually StartPlugin, which runs LoadEffect, BeginEffect
 * and Restart in that order. Render then sends the signal through HostBuffers, whose guard samples
 * catch writes outside each block. Analyse, SignalFault and MaxDifference judge the rendered
 * Signal. Shared state is the step text, which only the claiming thread writes, and LoadEffect's
 * static cache of the last path's format.
 */
#include "tools/validator/CheckSupport.h"

#include "tools/Vst2Effect.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <thread>

namespace
{
// The buffer holds at most 255 characters of step text plus its terminator. CurrentStep hands out
// this same buffer, whose text changes with the next SetStep.
char gStep[256] = "starting";
// Only the thread that runs the check names steps; its helpers run on other threads too.
std::atomic<std::thread::id> gStepOwner{};

// Guard pattern: a quiet NaN with a payload no arithmetic produces.
template <typename Sample> Sample GuardValue();
template <> float GuardValue<float>()
{
    const std::uint32_t bits = 0x7FC5A5A5u;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
template <> double GuardValue<double>()
{
    const std::uint64_t bits = 0x7FF8A5A5A5A5A5A5ull;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <typename Sample> bool SameBits(Sample a, Sample b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool IsSubnormal(double value, bool doublePrecision)
{
    const double magnitude = std::fabs(value);
    return magnitude != 0.0 && magnitude < (doublePrecision ? DBL_MIN : static_cast<double>(FLT_MIN));
}
} // namespace

void ClaimSteps()
{
    // Must run on the check's thread before SetStep has any effect. The default-constructed id
    // matches no thread, so until this call every SetStep does nothing.
    gStepOwner = std::this_thread::get_id();
}

void SetStep(const char* format, ...)
{
    // Calls from any other thread return without writing, so helpers running on other threads
    // cannot overwrite the step text.
    if (std::this_thread::get_id() != gStepOwner.load())
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(gStep, sizeof gStep, format, args);
    va_end(args);
}

const char* CurrentStep()
{
    return gStep;
}

std::string Format(const char* format, ...)
{
    // Text longer than 1023 characters is cut by vsnprintf.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string SampleText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+inf" : "-inf";
    // Six significant digits, so 0.1234567 becomes "0.123457".
    return Format("%.6g", value);
}

std::string DbText(double peak)
{
    // The negated comparison also sends zero, negative values and NaN to "-inf dBFS". For a peak
    // of 0.5, 20·log10(0.5) = -6.02 prints as "-6.0 dBFS", and 1.0 prints as "+0.0 dBFS".
    if (!(peak > 0.0))
        return "-inf dBFS";
    return Format("%+.1f dBFS", 20.0 * std::log10(peak));
}

std::unique_ptr<HostedEffect> LoadEffect(const std::string& path, std::string& fault, int channels)
{
    SetStep("loading the library and calling its entry point");
    // The format is told once per process: checks load the library many times.
    static std::string knownPath;
    static PluginFormat knownFormat = PluginFormat::Vst2;
    if (knownPath != path)
    {
        if (!HostedEffect::FormatOf(path, knownFormat, fault))
            return nullptr;
        knownPath = path;
    }
    // Non-VST2 formats load through HostedEffect::Load with the channel count. VST2 loads through
    // HostedPlugin and is wrapped in Vst2Effect, so channels is not passed to it here.
    if (knownFormat != PluginFormat::Vst2)
        return HostedEffect::Load(path, channels, fault);
    std::unique_ptr<HostedPlugin> plugin = HostedPlugin::Load(path, fault);
    if (!plugin)
        return nullptr;
    return std::make_unique<Vst2Effect>(std::move(plugin));
}

const char* BeginName(PluginFormat format)
{
    return format == PluginFormat::Vst2 ? "effOpen" : "making the instance";
}

bool BeginEffect(HostedEffect& effect, std::string& fault)
{
    SetStep("%s", BeginName(effect.Format()));
    std::string error;
    const bool begun =
        effect.Vst2() != nullptr ? effect.Vst2()->Open(error) : effect.Prepare(kRate, kBlock, false, error);
    if (!begun)
        fault = std::string("after ") + BeginName(effect.Format()) + ": " + error;
    return begun;
}

std::unique_ptr<HostedEffect> OpenPlugin(const std::string& path, std::string& fault, int channels)
{
    // Returns null with the fault set when loading or beginning fails, and the plug-in is dropped
    // in the second case.
    std::unique_ptr<HostedEffect> plugin = LoadEffect(path, fault, channels);
    if (!plugin || !BeginEffect(*plugin, fault))
        return nullptr;
    return plugin;
}

bool Restart(HostedEffect& plugin, double rate, int block, bool doublePrecision, std::string& fault)
{
    SetStep("preparing at %g Hz, block %d", rate, block);
    // Suspend comes before Prepare and Resume only after it succeeds. On failure the plug-in stays
    // suspended and the fault names the rate and block.
    plugin.Suspend();
    std::string error;
    if (!plugin.Prepare(rate, block, doublePrecision, error))
    {
        fault = Format("cannot prepare at %g Hz, block %d: %s", rate, block, error.c_str());
        return false;
    }
    SetStep("resuming at %g Hz, block %d", rate, block);
    plugin.Resume();
    return true;
}

std::unique_ptr<HostedEffect> StartPlugin(const std::string& path, double rate, int block,
                                          bool doublePrecision, std::string& fault, int channels)
{
    std::unique_ptr<HostedEffect> plugin = OpenPlugin(path, fault, channels);
    // Either a failed open or a failed restart gives null; the fault from the failing step is
    // kept.
    if (plugin && !Restart(*plugin, rate, block, doublePrecision, fault))
        return nullptr;
    return plugin;
}

CheckResult NotApplicable(const std::string& reason)
{
    CheckResult result;
    // A check that does not apply is marked neither passed nor applicable, and its reason is
    // carried in figure.
    result.passed = false;
    result.applies = false;
    result.figure = reason;
    return result;
}

std::uint32_t Noise::NextBits()
{
    // Each call advances the state with three shift-and-xor steps (13, 17, 5) and returns the new
    // state, so a given seed always gives the same sequence.
    std::uint32_t x = state_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state_ = x;
    return x;
}

double Noise::Next()
{
    // Dividing by 2147483647.5, half of 2^32 - 1, maps 0 to -1.0 and 4294967295 to +1.0, so
    // results lie in [-1, 1].
    return static_cast<double>(NextBits()) / 2147483647.5 - 1.0;
}

int Noise::Between(int lo, int hi)
{
    // The span is counted in unsigned arithmetic and includes both ends, so lo = 3 and hi = 5
    // gives a span of 3 and results 3, 4 or 5.
    const auto span = static_cast<std::uint32_t>(hi - lo) + 1u;
    return lo + static_cast<int>(NextBits() % span);
}

Signal TestSignal(int channels, int frames, double rate, std::uint32_t seed, bool sameChannels)
{
    // At least one channel is made. Each channel gets seed + 7919·c unless sameChannels, and each
    // sample is kSignalPeak × 0.5 × (noise + a 55 Hz sine), so its magnitude never exceeds
    // kSignalPeak.
    channels = std::max(channels, 1);
    Signal signal(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(frames)));
    for (int c = 0; c < channels; ++c)
    {
        Noise noise(sameChannels ? seed : seed + 7919u * static_cast<std::uint32_t>(c));
        auto& samples = signal[static_cast<std::size_t>(c)];
        for (int i = 0; i < frames; ++i)
        {
            const double sine = std::sin(2.0 * std::numbers::pi * 55.0 * i / rate);
            samples[static_cast<std::size_t>(i)] = kSignalPeak * 0.5 * (noise.Next() + sine);
        }
    }
    return signal;
}

Signal Silence(int channels, int frames)
{
    // Like TestSignal, asking for zero channels still gives one.
    channels = std::max(channels, 1);
    return Signal(static_cast<std::size_t>(channels),
                  std::vector<double>(static_cast<std::size_t>(frames), 0.0));
}

// Each channel holds kGuard samples on each side of its frames, and pointers_ point just past the
// leading guard, so the plug-in sees only the middle.
template <typename Sample> HostBuffers<Sample>::HostBuffers(int channels, int frames) : frames_(frames)
{
    storage_.resize(static_cast<std::size_t>(channels));
    for (auto& channel : storage_)
    {
        channel.assign(static_cast<std::size_t>(frames + 2 * kGuard), Sample{});
        pointers_.push_back(channel.data() + kGuard);
    }
    Arm(frames);
}

template <typename Sample> void HostBuffers<Sample>::Arm(int n)
{
    for (auto& channel : storage_)
    {
        // Fills the leading guard and everything from frame n onward. With a block shorter than
        // the buffer, the unused tail becomes guard too, so a write past n is caught.
        std::fill(channel.begin(), channel.begin() + kGuard, GuardValue<Sample>());
        std::fill(channel.begin() + kGuard + n, channel.end(), GuardValue<Sample>());
    }
}

template <typename Sample> void HostBuffers<Sample>::Load(const Signal& signal, std::size_t offset, int n)
{
    for (std::size_t c = 0; c < storage_.size(); ++c)
    {
        Sample* out = pointers_[c];
        // Channels the signal lacks, and frames past its end, are filled with zeros.
        const std::vector<double>* in = c < signal.size() ? &signal[c] : nullptr;
        for (int i = 0; i < n; ++i)
        {
            const std::size_t at = offset + static_cast<std::size_t>(i);
            out[i] = in != nullptr && at < in->size() ? static_cast<Sample>((*in)[at]) : Sample{};
        }
    }
}

template <typename Sample> void HostBuffers<Sample>::Zero(int n)
{
    for (Sample* channel : pointers_)
        std::fill(channel, channel + n, Sample{});
}

template <typename Sample> bool HostBuffers<Sample>::GuardsIntact(int n, std::string& where) const
{
    for (std::size_t c = 0; c < storage_.size(); ++c)
    {
        const auto& channel = storage_[c];
        // The leading guard is checked from the sample next to the buffer outward, so i + 1 is the
        // distance. A write to pointer[-1] reports "1 samples before the buffer".
        for (int i = 0; i < kGuard; ++i)
            if (!SameBits(channel[static_cast<std::size_t>(kGuard - 1 - i)], GuardValue<Sample>()))
            {
                where = Format("channel %zu, %d samples before the buffer", c, i + 1);
                return false;
            }
        // The trailing check starts at frame n, so a write to pointer[n] reports 1 sample past the
        // end.
        for (std::size_t i = static_cast<std::size_t>(kGuard + n); i < channel.size(); ++i)
            if (!SameBits(channel[i], GuardValue<Sample>()))
            {
                where = Format("channel %zu, %zu samples past the end of a block of %d", c,
                               i - static_cast<std::size_t>(kGuard + n) + 1, n);
                return false;
            }
    }
    return true;
}

// Explicit instantiation makes float and double the only sample types available to other files.
template class HostBuffers<float>;
template class HostBuffers<double>;

namespace
{
template <typename Sample> void ProcessRawImpl(HostedEffect& hosted, Sample** in, Sample** out, int frames)
{
    // Acts only on VST2 plug-ins; for other formats nothing is called and the outputs keep what
    // they held.
    HostedPlugin* vst2 = hosted.Vst2();
    if (vst2 == nullptr)
        return;
    HostedPlugin& plugin = *vst2;
    AEffect* effect = plugin.RawEffect();
    if constexpr (sizeof(Sample) == sizeof(double))
    {
        // In double precision only processDoubleReplacing is used, and nothing happens when the
        // plug-in has none.
        if (effect->processDoubleReplacing != nullptr)
            effect->processDoubleReplacing(effect, in, out, frames);
    }
    else
    {
        if ((effect->flags & effFlagsCanReplacing) != 0 && effect->processReplacing != nullptr)
        {
            effect->processReplacing(effect, in, out, frames);
        }
        else if (effect->process != nullptr)
        {
            // The accumulating process adds into its outputs, so they are zeroed first for it to
            // yield the plug-in's own signal.
            for (int c = 0; c < plugin.OutputCount(); ++c)
                std::fill(out[c], out[c] + frames, 0.0f);
            effect->process(effect, in, out, frames);
        }
    }
}

template <typename Sample>
bool RenderImpl(HostedEffect& plugin, const Signal& input, Signal& output, const BlockSizes& sizes,
                const RenderOptions& options, std::string& fault)
{
    // Buffers are sized to the plug-in's block size. The total frame count comes from the input's
    // first channel, and the output is sized to outs × total zeros before any block runs.
    const int block = plugin.BlockSize();
    const int ins = plugin.InputCount();
    const int outs = plugin.OutputCount();
    const std::size_t total = input.empty() ? 0 : input.front().size();
    HostBuffers<Sample> in(ins, block);
    HostBuffers<Sample> out(outs, block);
    // In place: the output array points at the input buffers (as many as both have);
    // outputs beyond the inputs keep their own buffers.
    std::vector<Sample*> outPointers(out.Pointers(), out.Pointers() + outs);
    // In place, each output up to min(ins, outs) shares its input's buffer. Outputs past the
    // inputs keep their own buffers.
    if (options.inPlace)
        for (int c = 0; c < std::min(ins, outs); ++c)
            outPointers[static_cast<std::size_t>(c)] = in.Channel(c);
    output = Signal(static_cast<std::size_t>(outs), std::vector<double>(total, 0.0));
    std::vector<Sample> copy;
    std::size_t done = 0;
    long long blocks = 0;
    int zeroRun = 0;
    while (done < total)
    {
        // The block size from sizes() is clamped to 0..block and to the frames left. After nine
        // empty blocks in a row one frame is forced, so a partition that answers only 0 still
        // finishes.
        int n = sizes();
        n = std::clamp(n, 0, block);
        n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), total - done));
        // A run of empty blocks always ends (a partition that answers only 0 would not).
        zeroRun = n == 0 ? zeroRun + 1 : 0;
        if (zeroRun > 8)
            n = static_cast<int>(std::min<std::size_t>(1, total - done));
        if (options.beforeBlock)
            options.beforeBlock(static_cast<long long>(done));
        // Arm runs before Load so the guards match this block's n before any data goes in.
        in.Arm(n);
        out.Arm(n);
        in.Load(input, done, n);
        out.Zero(n);
        // The inputs are copied before processing so that any change the plug-in makes to them can
        // be found afterwards.
        if (options.checkInputs)
        {
            copy.clear();
            for (int c = 0; c < ins; ++c)
                copy.insert(copy.end(), in.Channel(c), in.Channel(c) + n);
        }
        SetStep("processing block %lld (%d frames at frame %zu)", blocks, n, done);
        bool accepted = true;
        // Empty blocks, and blocks sent while the plug-in is not resumed, go straight to the raw
        // VST2 entry and are always accepted. For other formats nothing is called then, and the
        // zeroed outputs are recorded.
        if (n == 0 || !plugin.Resumed())
        {
            ProcessRaw(plugin, in.Pointers(), outPointers.data(), n);
        }
        else if constexpr (sizeof(Sample) == sizeof(double))
        {
            accepted = plugin.ProcessDouble(in.Pointers(), outPointers.data(), n);
        }
        else
        {
            accepted = plugin.Process(in.Pointers(), outPointers.data(), n);
        }
        if (!accepted)
        {
            fault = plugin.Vst2() != nullptr
                        ? Format("the host could not send block %lld (%d frames): the plug-in changed its "
                                 "channel counts to %d in, %d out",
                                 blocks, n, plugin.Vst2()->RawEffect()->numInputs,
                                 plugin.Vst2()->RawEffect()->numOutputs)
                        : Format("the host could not send block %lld (%d frames)", blocks, n);
            return false;
        }
        std::string where;
        if (!in.GuardsIntact(n, where))
        {
            fault = "input buffer guard damaged in block " + std::to_string(blocks) + ": " + where;
            return false;
        }
        if (!out.GuardsIntact(n, where))
        {
            fault = "output buffer guard damaged in block " + std::to_string(blocks) + ": " + where;
            return false;
        }
        // In place the outputs overwrite the inputs by design, so the input check is skipped.
        if (options.checkInputs && !options.inPlace)
        {
            std::size_t k = 0;
            for (int c = 0; c < ins; ++c)
                for (int i = 0; i < n; ++i, ++k)
                    if (!SameBits(in.Channel(c)[i], copy[k]))
                    {
                        fault = Format("input channel %d changed by the plug-in at sample %d of block %lld "
                                       "(%s became %s)",
                                       c, i, blocks, SampleText(static_cast<double>(copy[k])).c_str(),
                                       SampleText(static_cast<double>(in.Channel(c)[i])).c_str());
                        return false;
                    }
        }
        // Reads through outPointers, so in place the results come from the input buffers the
        // plug-in wrote.
        for (int c = 0; c < outs; ++c)
        {
            const Sample* from = outPointers[static_cast<std::size_t>(c)];
            auto& to = output[static_cast<std::size_t>(c)];
            for (int i = 0; i < n; ++i)
                to[done + static_cast<std::size_t>(i)] = static_cast<double>(from[i]);
        }
        done += static_cast<std::size_t>(n);
        ++blocks;
    }
    return true;
}
} // namespace

void ProcessRaw(HostedEffect& plugin, float** inputs, float** outputs, int frames)
{
    ProcessRawImpl(plugin, inputs, outputs, frames);
}

void ProcessRaw(HostedEffect& plugin, double** inputs, double** outputs, int frames)
{
    ProcessRawImpl(plugin, inputs, outputs, frames);
}

bool Render(HostedEffect& plugin, const Signal& input, Signal& output, const BlockSizes& sizes,
            const RenderOptions& options, std::string& fault)
{
    if (options.doublePrecision)
        return RenderImpl<double>(plugin, input, output, sizes, options, fault);
    return RenderImpl<float>(plugin, input, output, sizes, options, fault);
}

SignalStats Analyse(const Signal& signal, bool doublePrecision, std::size_t from)
{
    SignalStats stats;
    // The frame count comes from the first channel, and frames before from are skipped. Frames are
    // scanned in order with every channel of a frame before the next one, so "first" means the
    // earliest frame and then the lowest channel.
    const std::size_t frames = signal.empty() ? 0 : signal.front().size();
    for (std::size_t i = from; i < frames; ++i)
        for (std::size_t c = 0; c < signal.size(); ++c)
        {
            const double v = signal[c][i];
            const bool bad = !std::isfinite(v);
            // The subnormal bound is DBL_MIN or FLT_MIN by precision, so a value such as 1e-40
            // counts in single precision but not in double.
            const bool sub = IsSubnormal(v, doublePrecision);
            if (bad)
                ++stats.nonFinite;
            else
                stats.peak = std::max(stats.peak, std::fabs(v));
            if (sub)
                ++stats.subnormal;
            if (bad && stats.firstNonFinite < 0)
            {
                stats.firstNonFinite = static_cast<long long>(i);
                stats.firstNonFiniteChannel = static_cast<int>(c);
                stats.firstNonFiniteValue = v;
            }
            if ((bad || sub) && stats.firstBad < 0)
            {
                stats.firstBad = static_cast<long long>(i);
                stats.firstBadChannel = static_cast<int>(c);
                stats.firstBadValue = v;
            }
        }
    return stats;
}

std::string SignalFault(const SignalStats& stats, Demand demand)
{
    // CleanAndBounded reports the first non-finite or subnormal sample, and any other demand only
    // the first non-finite one. The peak bound applies to every demand but Finite, and an empty
    // string means no fault.
    const bool clean = demand == Demand::CleanAndBounded;
    const long long at = clean ? stats.firstBad : stats.firstNonFinite;
    if (at >= 0)
    {
        const double value = clean ? stats.firstBadValue : stats.firstNonFiniteValue;
        const int channel = clean ? stats.firstBadChannel : stats.firstNonFiniteChannel;
        const char* kind = std::isfinite(value) ? "subnormal" : "non-finite";
        return Format("%s output %s at frame %lld of channel %d (%lld non-finite, %lld subnormal samples)",
                      kind, SampleText(value).c_str(), at, channel, stats.nonFinite, stats.subnormal);
    }
    if (demand != Demand::Finite && stats.peak > kOutputBound)
        return "output unbounded: peak " + DbText(stats.peak) + " from a -12 dBFS input (bound " +
               DbText(kOutputBound) + ")";
    return {};
}

double MaxDifference(const Signal& a, const Signal& b)
{
    // Different channel or frame counts give INFINITY. Two NaNs at the same place count as equal,
    // and equal values, including equal infinities, are skipped.
    if (a.size() != b.size())
        return INFINITY;
    double worst = 0.0;
    for (std::size_t c = 0; c < a.size(); ++c)
    {
        if (a[c].size() != b[c].size())
            return INFINITY;
        for (std::size_t i = 0; i < a[c].size(); ++i)
        {
            const double x = a[c][i];
            const double y = b[c][i];
            if (std::isnan(x) && std::isnan(y))
                continue;
            if (x == y)
                continue;
            const double d = std::fabs(x - y);
            // A NaN difference, such as NaN against 1.0, makes the result INFINITY.
            worst = std::isnan(d) ? INFINITY : std::max(worst, d);
        }
    }
    return worst;
}

void SetParameterRaw(HostedEffect& plugin, int index, double value)
{
    plugin.SetParameterUnchecked(index, value);
}

double GetParameterRaw(HostedEffect& plugin, int index)
{
    // For VST2 the value is read straight from getParameter, and is 0 when the plug-in has none.
    // Other formats go through GetParameter.
    if (HostedPlugin* vst2 = plugin.Vst2())
    {
        AEffect* effect = vst2->RawEffect();
        return effect->getParameter != nullptr ? effect->getParameter(effect, index) : 0.0f;
    }
    return plugin.GetParameter(index);
}
