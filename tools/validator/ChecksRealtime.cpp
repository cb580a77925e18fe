/*
 * Holds two realtime checks. The denormal check turns flush-to-zero and denormals-are-zero off and
 * runs every plug-in call through FpuWatch to catch changes of the floating-point control state.
 * It feeds 2 s of noise, then a configured stretch of silence, rejects subnormal or non-finite
 * output and compares the cost of silent blocks with blocks carrying signal; CheckDenormals
 * repeats runs that failed on timing alone. The realtime-safety check runs at 32-bit and, if
 * supported, 64-bit precision. It counts heap calls during process calls of random sizes and times
 * whole blocks against half the block's duration.
 */
#include "tools/validator/AllocationWatch.h"
#include "tools/validator/CheckSupport.h"
#include "tools/validator/Checks.h"
#include "tools/validator/FpuState.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
using Clock = std::chrono::steady_clock;

// The vector is taken by value because nth_element reorders it; for an even count it returns the
// upper middle value, so {1,4,2,3} gives 3. An empty vector gives 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Runs every plug-in call of the denormal check with flush-to-zero and denormals-are-zero
// off, and compares the control state before and after each.
class FpuWatch
{
public:
    // The state is saved first and restored by the destructor, so the watch's lifetime brackets
    // the whole run with FTZ and DAZ cleared.
    FpuWatch() : saved_(FpuState::Read())
    {
        FpuState clean = saved_;
        clean.mxcsr &= ~(FpuState::kFlushToZero | FpuState::kDenormalsAreZero);
        FpuState::Write(clean);
    }
    ~FpuWatch() { FpuState::Write(saved_); }
    // Only the first change is kept in fault_, but every change is undone by writing back the
    // state from before the call, so each later call is judged from the host's state. Every call
    // is counted, whether it changed anything or not.
    template <typename Call> void Run(const std::string& what, Call&& call)
    {
        const FpuState before = FpuState::Read();
        call();
        const FpuState after = FpuState::Read();
        ++calls_;
        if (!before.SameControl(after))
        {
            if (fault_.empty())
                fault_ = before.DescribeChange(after) + " in " + what;
            // Put the host's state back so that the rest runs as a host would.
            FpuState::Write(before);
        }
    }
    const std::string& Fault() const { return fault_; }
    long long Calls() const { return calls_; }

private:
    FpuState saved_;
    std::string fault_;
    long long calls_ = 0;
};
// One run of the denormal check. slowOnly: it failed on the timing bound alone (no
// subnormal output, no change of control state).
CheckResult MeasureDenormals(const std::string& path, const ValidatorOptions& options, bool& slowOnly)
{
    // Reset before any early return, so load and prepare failures never count as timing-only
    // failures.
    slowOnly = false;
    FpuWatch fpu;
    std::string error;
    std::unique_ptr<HostedEffect> plugin;
    // Loading itself is watched, because the library's entry point may change the control state.
    fpu.Run("the entry point",
            [&]
            {
                SetStep("loading with flush-to-zero off");
                plugin = LoadEffect(path, error);
            });
    if (!plugin)
        return {false, error};
    const bool vst2 = plugin->Vst2() != nullptr;
    bool opened = false;
    fpu.Run(BeginName(plugin->Format()), [&] { opened = BeginEffect(*plugin, error); });
    bool prepared = false;
    // Prepare runs only if opening succeeded; otherwise prepared stays false and error still holds
    // the opening's message.
    fpu.Run(vst2 ? "effSetSampleRate, effSetBlockSize, effSetSpeakerArrangement" : "preparing",
            [&] { prepared = opened && plugin->Prepare(kRate, kBlock, false, error); });
    if (!prepared)
        return {false, error};
    for (int i = 0; i < plugin->ParamCount(); ++i)
    {
        fpu.Run(Format("getParameter(%d)", i), [&] { plugin->GetParameter(i); });
        fpu.Run(Format("effGetParamDisplay(%d)", i), [&] { plugin->ParamDisplay(i); });
        // Parameter 0 is set to 0.75 and every other parameter to 0.5.
        const float value = i == 0 ? 0.75f : 0.5f;
        fpu.Run(Format("setParameter(%d)", i), [&] { plugin->SetParameter(i, value); });
    }
    fpu.Run(vst2 ? "effGetChunk" : "the state chunk",
            [&]
            {
                std::vector<std::uint8_t> chunk;
                plugin->GetState(false, chunk, error);
            });
    fpu.Run(vst2 ? "effMainsChanged(1), effStartProcess" : "resuming", [&] { plugin->Resume(); });

    // Block counts are truncated, so the noise lasts at most 2 s and the silence at most the
    // configured time.
    const int noiseBlocks = static_cast<int>(2.0 * kRate / kBlock);
    const int silentBlocks = static_cast<int>(options.denormalSilenceSeconds * kRate / kBlock);
    const Signal noise = TestSignal(plugin->InputCount(), noiseBlocks * kBlock, kRate, 127);
    HostBuffers<float> in(plugin->InputCount(), kBlock);
    HostBuffers<float> out(plugin->OutputCount(), kBlock);
    std::vector<double> signalCost;
    std::vector<double> silentCost;
    std::string outputFault;
    for (int b = 0; b < noiseBlocks + silentBlocks; ++b)
    {
        const bool silent = b >= noiseBlocks;
        if (silent)
            in.Zero(kBlock);
        else
            in.Load(noise, static_cast<std::size_t>(b) * kBlock, kBlock);
        SetStep("denormal check block %d (%s)", b, silent ? "silence" : "noise");
        const auto start = Clock::now();
        fpu.Run(Format("%s (block %d, %s)", vst2 ? "processReplacing" : "the render call", b,
                       silent ? "silence" : "noise"),
                [&] { plugin->Process(in.Pointers(), out.Pointers(), kBlock); });
        const double cost = std::chrono::duration<double>(Clock::now() - start).count();
        // The first blocks warm caches; they are not timed.
        if (b >= 8)
            (silent ? silentCost : signalCost).push_back(cost);
        // The scan stops at the first bad sample of the whole run, but the remaining blocks still
        // run, so control-state changes in later calls are still caught.
        for (int c = 0; c < plugin->OutputCount() && outputFault.empty(); ++c)
        {
            Signal one{std::vector<double>(out.Channel(c), out.Channel(c) + kBlock)};
            const SignalStats stats = Analyse(one, false);
            // A bad sample that is finite is subnormal; its time is b * kBlock / kRate seconds
            // from the start of the noise.
            if (stats.firstBad >= 0)
                outputFault = Format("%s output %s in block %d (%s, %.2f s), channel %d",
                                     std::isfinite(stats.firstBadValue) ? "subnormal" : "non-finite",
                                     SampleText(stats.firstBadValue).c_str(), b, silent ? "silence" : "noise",
                                     b * kBlock / kRate, c);
        }
    }
    fpu.Run(vst2 ? "effStopProcess, effMainsChanged(0)" : "suspending", [&] { plugin->Suspend(); });
    // Releasing the plug-in inside the watch catches control-state changes made while closing and
    // unloading.
    fpu.Run(vst2 ? "effClose and unloading" : "closing and unloading", [&] { plugin.reset(); });
    // An output fault is reported ahead of a control-state fault.
    if (!outputFault.empty())
        return {false, outputFault};
    if (!fpu.Fault().empty())
        return {false, "floating-point control state changed: " + fpu.Fault()};
    // Cost: the median silent block of the worst second against the median block with signal.
    const double signalMedian = Median(signalCost);
    const std::size_t perSecond = static_cast<std::size_t>(kRate / kBlock);
    double worstRatio = 0.0;
    double worstAt = 0.0;
    // The timed silent costs are cut into one-second windows, and a trailing window under half a
    // second ends the scan. With perSecond 10, 25 costs keep the window 20–25 (5 is not under 5),
    // but 24 costs drop 20–24.
    for (std::size_t from = 0; from < silentCost.size(); from += perSecond)
    {
        const std::size_t to = std::min(silentCost.size(), from + perSecond);
        if (to - from < perSecond / 2)
            break;
        const double ratio =
            Median(std::vector<double>(silentCost.begin() + static_cast<std::ptrdiff_t>(from),
                                       silentCost.begin() + static_cast<std::ptrdiff_t>(to))) /
            std::max(signalMedian, 1e-9);
        if (ratio > worstRatio)
        {
            worstRatio = ratio;
            // The window's start in seconds, counted over the timed silent blocks.
            worstAt = static_cast<double>(from) / static_cast<double>(perSecond);
        }
    }
    const std::string figure = Format(
        "2 s noise then %g s silence, flush-to-zero off: no subnormal output; control state unchanged over "
        "%lld calls; silent blocks cost %.2f x blocks with signal (worst second at %.0f s)",
        options.denormalSilenceSeconds, fpu.Calls(), worstRatio, worstAt);
    // slowOnly is set only here, after output and control state have passed, so only a slowdown
    // can cause a repeat.
    if (worstRatio > 1.5)
    {
        slowOnly = true;
        return {false,
                Format("silent blocks cost %.2f x blocks with signal %.0f s into the silence (bound 1.5; "
                       "%.1f us against %.1f us): subnormal numbers inside the plug-in?",
                       worstRatio, worstAt, 1e6 * worstRatio * signalMedian, 1e6 * signalMedian)};
    }
    return {true, figure};
}
} // namespace

// Returns the first run that is not a timing-only failure, with a note if it passed after slow
// runs. If all three runs are slow, the last result is returned, marked as seen in each run.
CheckResult CheckDenormals(const std::string& path, const ValidatorOptions& options)
{
    // Subnormal numbers slow every silent second alike, run after run; a second slowed by
    // the machine (another program, a busy host of a virtual machine) is not repeated. So
    // a failure on timing alone is measured again, up to three runs, and only a slowdown
    // seen in every run is the plug-in's.
    constexpr int kRuns = 3;
    CheckResult result;
    for (int run = 1; run <= kRuns; ++run)
    {
        bool slowOnly = false;
        result = MeasureDenormals(path, options, slowOnly);
        if (!slowOnly)
        {
            if (result.passed && run > 1)
                result.figure +=
                    Format(" (run %d of %d; the earlier ones slowed by the machine)", run, kRuns);
            return result;
        }
    }
    result.figure += Format(", in each of %d runs", kRuns);
    return result;
}

CheckResult CheckRealtimeSafety(const std::string& path, const ValidatorOptions&)
{
    // The worst block must stay within this share of the block's duration.
    constexpr double kWorstShare = 0.5;
    std::string fault;
    // The probe is opened only to ask about 64-bit support and is released before the measured
    // instances start.
    std::unique_ptr<HostedEffect> probe = OpenPlugin(path, fault);
    if (!probe)
        return {false, fault};
    const bool canDouble = probe->CanDouble();
    probe.reset();
    long long calls = 0;
    AllocationCounts counts;
    std::string how;
    bool observable = false;
    double worst = 0.0;
    const double duration = kBlock / kRate;
    // Each precision gets a fresh, newly started plug-in.
    for (bool precision : canDouble ? std::vector<bool>{false, true} : std::vector<bool>{false})
    {
        std::unique_ptr<HostedEffect> plugin = StartPlugin(path, kRate, kBlock, precision, fault);
        if (!plugin)
            return {false, fault};
        // Counts add up across both passes, while how and observable come from the last pass.
        AllocationWatch watch(plugin->ModuleAddress());
        watch.Reset();
        how = watch.How();
        observable = watch.Available();
        // The host's own work inside callbacks made during a process call is not the plug-in's.
        if (HostedPlugin* vst2 = plugin->Vst2())
            vst2->SetCallInterceptor(
                [](HostedPlugin& host, const HostCall& call)
                {
                    AllocationWatch::Pause();
                    const VstIntPtr answer = host.DefaultAnswer(call);
                    AllocationWatch::Resume();
                    return answer;
                });
        HostBuffers<float> inF(plugin->InputCount(), kBlock), outF(plugin->OutputCount(), kBlock);
        HostBuffers<double> inD(plugin->InputCount(), kBlock), outD(plugin->OutputCount(), kBlock);
        const Signal input = TestSignal(plugin->InputCount(), static_cast<int>(kRate), kRate, 131);
        Noise random(137u);
        // Both buffers load from at modulo (length − kBlock), so a read of up to kBlock frames
        // stays inside the one-second signal: a length of 1000 with kBlock 100 maps at 950 to
        // offset 50. Only counted calls are bracketed by Begin/End and added to calls; every call
        // is timed.
        auto block = [&](int frames, std::size_t at, bool counted)
        {
            inF.Load(input, at % (input[0].size() - kBlock), frames);
            inD.Load(input, at % (input[0].size() - kBlock), frames);
            if (counted)
                watch.Begin();
            const auto start = Clock::now();
            if (precision)
                plugin->ProcessDouble(inD.Pointers(), outD.Pointers(), frames);
            else
                plugin->Process(inF.Pointers(), outF.Pointers(), frames);
            const double cost = std::chrono::duration<double>(Clock::now() - start).count();
            if (counted)
            {
                watch.End();
                ++calls;
            }
            return cost;
        };
        SetStep("first block (%s)", precision ? "64-bit" : "32-bit");
        // The first block is not counted, so allocations made by the very first process call are
        // allowed.
        block(kBlock, 0, false);
        // Sizes from 1 to the block size with parameter changes between blocks (outside the
        // counted calls), then whole blocks, timed: the worst of the best of three runs.
        std::size_t at = 0;
        // Every eighth block (b = 0, 8, 16…) all parameters are changed before the block's counted
        // call, outside Begin/End.
        for (int b = 0; b < 400; ++b)
        {
            if (b % 8 == 0)
                for (int i = 0; i < plugin->ParamCount(); ++i)
                    plugin->SetParameter(i, static_cast<float>(0.5 + 0.5 * random.Next()));
            const int frames = random.Between(1, kBlock);
            SetStep("counted block %d of %d frames", b, frames);
            block(frames, at, true);
            at += static_cast<std::size_t>(frames);
        }
        double best = INFINITY;
        // Each run times two seconds of whole blocks and keeps its slowest block; best is the
        // smallest of these. Runs stop once one is within bound: with a 10 ms block, worsts of 7
        // ms then 4 ms stop after two runs with best 4 ms.
        for (int run = 0; run < 3 && best > kWorstShare * duration; ++run)
        {
            double worstOfRun = 0.0;
            for (int b = 0; b < 2 * static_cast<int>(kRate / kBlock); ++b)
            {
                SetStep("timed block %d", b);
                worstOfRun = std::max(worstOfRun, block(kBlock, at, true));
                at += kBlock;
            }
            best = std::min(best, worstOfRun);
        }
        // The result is the worse of the two precisions.
        worst = std::max(worst, best);
        const AllocationCounts now = watch.Counts();
        counts.allocations += now.allocations;
        counts.frees += now.frees;
        // The size of the first allocation is kept from the first pass that reports one.
        if (counts.firstSize < 0)
            counts.firstSize = now.firstSize;
        if (HostedPlugin* vst2 = plugin->Vst2())
            vst2->SetCallInterceptor(nullptr);
    }
    // Any allocation or free fails the check, whatever the timing.
    if (counts.allocations > 0 || counts.frees > 0)
        return {false,
                Format("%lld heap allocations and %lld frees in %lld process calls after the first (first "
                       "allocation %lld bytes; %s)",
                       static_cast<long long>(counts.allocations), static_cast<long long>(counts.frees),
                       calls, static_cast<long long>(counts.firstSize), how.c_str())};
    const std::string timing = Format("worst block %.3f ms of %.2f ms (%.1f%%)", 1e3 * worst, 1e3 * duration,
                                      100.0 * worst / duration);
    if (worst > kWorstShare * duration)
        return {false, timing + Format(", over the bound of %.0f%% in three runs", 100.0 * kWorstShare)};
    // Without an available watch, the check passes on timing alone, and how says why.
    if (!observable)
        return {true, Format("allocations %s; %s", how.c_str(), timing.c_str())};
    return {true, Format("no heap calls in %lld process calls after the first (%s); %s", calls, how.c_str(),
                         timing.c_str())};
}
