// Cost of the effect's audio path.
//
// RenderDouble: Grovane::RenderDouble on stereo blocks of 1024 frames, in ns per frame,
// beside a loop that carries only the filter recursion of two channels (the arithmetic
// floor of this effect: each output waits on the previous one), taking turns
// (RenderFloor.h). The program prints the ratios of the two measured in the same run.
//
// SignalThenSilence: a fresh plug-in renders 1M frames of signal, then 14M frames of
// silence (long enough for the filters and, after about 12.5M frames, the 400 ms
// followers to decay through the range where unflushed values would be subnormal). It
// reports ns per frame of both parts (median block) and of the slowest 1M-frame stretch
// of silence.

#include "bench/RenderFloor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{

using namespace render_floor;

void RenderDouble(benchmark::State& state)
{
    TestHost host;
    Grovane g(&host);
    FloorLoop floor(g.LeftFilter());
    StereoBuffers b;
    PlugLockGuard lock(g.Mutex()); // held around every block, as the adapters do
    Turns turns;
    for (auto _ : state)
    {
        turns.Take(g, floor, b);
        state.SetIterationTime(turns.render.back() * 1e-9);
    }
    const Figures f(turns);
    state.counters["render_ns_per_frame"] = f.render;
    state.counters["floor_ns_per_frame"] = f.floor;
    state.counters["render_min_ns_per_frame"] = f.renderMin;
    state.counters["floor_min_ns_per_frame"] = f.floorMin;
    state.counters["render_median_ns_per_frame"] = f.renderMedian;
    state.counters["floor_median_ns_per_frame"] = f.floorMedian;
}
BENCHMARK(RenderDouble)->UseManualTime();

constexpr int kSignalBlocks = 1024;      // 1M frames of signal
constexpr int kSilentBlocks = 14 * 1024; // 14M frames of silence
constexpr int kStretchBlocks = 1024;     // 1M frames
constexpr int kFilterDecayBlocks = 160;  // the filters ring down before they come to rest

// Each block is timed on its own and the parts are compared by their median block, which
// a preempted block on a busy machine does not move.
void SignalThenSilence(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    StereoBuffers signal;
    std::vector<double> zeros(kFrames, 0.0), sinkL(kFrames), sinkR(kFrames);
    double* silentIn[2] = {zeros.data(), zeros.data()};
    double* silentOut[2] = {sinkL.data(), sinkR.data()};
    std::vector<double> signalNs, silentNs, filterDecayNs;
    std::vector<double> worstStretch(kSilentBlocks / kStretchBlocks, 0.0);
    bool cleared = true;
    for (auto _ : state)
    {
        TestHost host;
        Grovane g(&host);
        PlugLockGuard lock(g.Mutex());
        std::vector<double> times(kSignalBlocks + kSilentBlocks);
        const auto start = Clock::now();
        auto t0 = start;
        for (int b = 0; b < kSignalBlocks + kSilentBlocks; ++b)
        {
            if (b < kSignalBlocks)
                g.RenderDouble(signal.in, signal.out, kFrames);
            else
                g.RenderDouble(silentIn, silentOut, kFrames);
            const auto t1 = Clock::now();
            times[b] = std::chrono::duration<double, std::nano>(t1 - t0).count();
            t0 = t1;
        }
        state.SetIterationTime(std::chrono::duration<double>(t0 - start).count());
        signalNs.insert(signalNs.end(), times.begin(), times.begin() + kSignalBlocks);
        silentNs.insert(silentNs.end(), times.begin() + kSignalBlocks, times.end());
        filterDecayNs.insert(filterDecayNs.end(), times.begin() + kSignalBlocks,
                             times.begin() + kSignalBlocks + kFilterDecayBlocks);
        for (size_t s = 0; s < worstStretch.size(); ++s)
        {
            const auto first = times.begin() + kSignalBlocks + static_cast<long>(s) * kStretchBlocks;
            worstStretch[s] =
                std::max(worstStretch[s], Median(std::vector<double>(first, first + kStretchBlocks)));
        }
        cleared = cleared && g.InputLevel() == 0.0 && g.OutputLevel() == 0.0 && g.LeftFilter().Y1() == 0.0 &&
                  g.RightFilter().Y1() == 0.0 && g.LeftFilter().Y2() == 0.0 && g.RightFilter().Y2() == 0.0;
    }
    state.counters["signal_ns_per_frame"] = Median(signalNs) / kFrames;
    state.counters["silence_ns_per_frame"] = Median(silentNs) / kFrames;
    // The first blocks of silence, while the filters still ring down toward zero.
    state.counters["filter_decay_ns_per_frame"] = Median(filterDecayNs) / kFrames;
    // The slowest 1M-frame stretch of silence (by its median block): the stretches where
    // unflushed values would be subnormal are among them.
    state.counters["worst_silent_stretch_ns_per_frame"] =
        *std::max_element(worstStretch.begin(), worstStretch.end()) / kFrames;
    state.counters["state_cleared"] = cleared ? 1 : 0;
}
BENCHMARK(SignalThenSilence)->UseManualTime()->Unit(benchmark::kMillisecond);

// Console output plus the ns-per-frame figures of each run, for the ratios printed at
// the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            for (const auto& [name, counter] : run.counters)
                figures[run.benchmark_name() + "/" + name] = counter.value;
        }
    }
    std::map<std::string, double> figures;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& f = reporter.figures;
    const auto figure = [&f](const char* name) { return f.count(name) ? f.at(name) : 0.0; };
    const double floorMedian = figure("RenderDouble/manual_time/floor_median_ns_per_frame");
    if (floorMedian > 0)
        Figures(figure("RenderDouble/manual_time/render_ns_per_frame"),
                figure("RenderDouble/manual_time/floor_ns_per_frame"),
                figure("RenderDouble/manual_time/render_min_ns_per_frame"),
                figure("RenderDouble/manual_time/floor_min_ns_per_frame"),
                figure("RenderDouble/manual_time/render_median_ns_per_frame"), floorMedian)
            .Print();
    const auto signal = f.find("SignalThenSilence/manual_time/signal_ns_per_frame");
    const auto silence = f.find("SignalThenSilence/manual_time/silence_ns_per_frame");
    const auto worst = f.find("SignalThenSilence/manual_time/worst_silent_stretch_ns_per_frame");
    const auto decay = f.find("SignalThenSilence/manual_time/filter_decay_ns_per_frame");
    if (signal != f.end() && silence != f.end() && worst != f.end() && decay != f.end())
        std::printf(
            "Silence after signal: %.3f vs %.3f ns/frame (ratio %.3f); filters' ring-down %.3f (ratio "
            "%.3f); slowest 1M-frame silent stretch %.3f (ratio %.3f); goal <= 1.10\n",
            silence->second, signal->second, silence->second / signal->second, decay->second,
            decay->second / signal->second, worst->second, worst->second / signal->second);
    return 0;
}
