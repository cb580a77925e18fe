// Cost of each deliverable's process entry against the effect's own RenderDouble.
//
// The three plug-in libraries are loaded from their files and driven through their own
// exports, as a host does: VST2 processReplacing (32-bit samples) and
// processDoubleReplacing, the AAX render procedure and the RTAS render routine (32-bit
// samples each). Beside them runs the effect itself, Grovane::RenderDouble on 64-bit
// buffers under its lock. All five get the same stereo input (noise at about -12 dBFS)
// block after block, so their filters and followers do the same work, and the double path
// is checked to give the effect's output bit for bit.
//
// Per block size (16, 64, 512 and 4096 frames) the paths take turns on stretches of 4096
// frames, each stretch timed on its own, so that all see the same load on the machine.
// The table gives each path's median and fastest stretch in ns per frame, the ratio of
// each to the effect's, and the overhead per block (the difference times the block size).
//
//   adapter_bench [--turns N]   (default 1000 turns per block size)

#include "effect/Grovane.h"
#include "tools/AAXHost.h"
#include "tools/HostedPlugin.h"
#include "tools/RTASHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kRate = 44100;
constexpr int kStretch = 4096; // frames per timed stretch
constexpr int kBlockSizes[] = {16, 64, 512, 4096};

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "adapter_bench: %s\n", what.c_str());
    std::exit(1);
}

// One stretch of stereo input, as 64-bit and as 32-bit samples of the same values, and
// output buffers of both kinds.
struct Signal
{
    Signal()
    {
        std::uint32_t seed = 0x2545F491u;
        for (int c = 0; c < 2; ++c)
        {
            inD[c].resize(kStretch);
            inF[c].resize(kStretch);
            outD[c].assign(kStretch, 0.0);
            outF[c].assign(kStretch, 0.0f);
            for (int i = 0; i < kStretch; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                const float v = static_cast<float>((static_cast<double>(seed >> 8) / 8388608.0 - 1.0) * 0.25);
                inF[c][i] = v;
                inD[c][i] = v;
            }
        }
    }
    std::vector<double> inD[2], outD[2];
    std::vector<float> inF[2], outF[2];
};

// A path through one process entry: renders frames [offset, offset + n) of the signal.
struct Path
{
    std::string name;
    std::function<void(Signal&, int offset, int n)> render;
    std::vector<double> stretchNs;
};

struct Vst2
{
    std::unique_ptr<HostedPlugin> plugin;
    AEffect* effect = nullptr;

    Vst2(const char* path, int block, bool useDouble)
    {
        std::string error;
        plugin = HostedPlugin::Load(path, error);
        if (!plugin || !plugin->Open(error) || !plugin->Prepare(kRate, block, useDouble, error))
            Fail(std::string("VST2 ") + path + ": " + error);
        plugin->Resume();
        effect = const_cast<AEffect*>(&plugin->Effect());
    }
};

struct Aax
{
    HostCollection collection;
    std::unique_ptr<HostInstance> instance;

    explicit Aax(AAXLibrary& library)
    {
        IACFUnknown* definition = nullptr;
        if (library.Register(collection, &definition) != kAAXSuccess || !collection.Effect())
            Fail("AAX registration failed");
        const HostEffect& effect = *collection.Effect();
        // Component 1 is the stereo one.
        instance =
            std::make_unique<HostInstance>(effect, *effect.components.at(1), static_cast<float>(kRate));
        if (!instance->Created() || instance->Initialize() != kAAXSuccess)
            Fail("AAX instance could not be created");
    }
};

struct Rtas
{
    const RtasRoutines& r;
    RtasProcessRef process;

    explicit Rtas(const RtasRoutines& routines) : r(routines), process(routines.create(1)) // 1: stereo
    {
        if (!process)
            Fail("RTAS process could not be created");
    }
    ~Rtas() { r.destroy(process); }
};

double Median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    int turns = 1000;
    if (argc == 3 && std::strcmp(argv[1], "--turns") == 0)
        turns = std::max(1, std::atoi(argv[2]));
    else if (argc != 1)
    {
        std::fprintf(stderr, "usage: adapter_bench [--turns N]\n");
        return 2;
    }

    // The RTAS host's libraries came in with the plug-in; they answer the largest block.
    std::string error;
    std::unique_ptr<RTASLibrary> rtasLibrary = RTASLibrary::Open(GROVANE_RTAS_PATH, error);
    if (!rtasLibrary)
        Fail(error);
    rtasLibrary->Configure(kRate, kBlockSizes[std::size(kBlockSizes) - 1]);
    if (!rtasLibrary->Start(error))
        Fail(error);
    const RtasRoutines& rtasRoutines = rtasLibrary->Routines();
    std::unique_ptr<AAXLibrary> aaxLibrary = AAXLibrary::Open(GROVANE_AAX_PATH, error);
    if (!aaxLibrary || aaxLibrary->Startup() != kAAXSuccess)
        Fail("cannot load " GROVANE_AAX_PATH ": " + error);

    std::printf("Per-frame cost through each library's process entry, stereo, %d Hz, %d turns of %d frames "
                "per block size\n",
                kRate, turns, kStretch);
    std::printf("%-6s %-24s %10s %10s %8s %8s %14s\n", "block", "path", "median ns", "best ns", "ratio",
                "best rt", "ns per block");
    using Clock = std::chrono::steady_clock;
    double worstRatio = 0.0;
    for (const int block : kBlockSizes)
    {
        Signal signal;
        TestHost testHost;
        Grovane effect(&testHost);
        Vst2 vstFloat(GROVANE_VST2_PATH, block, false);
        Vst2 vstDouble(GROVANE_VST2_PATH, block, true);
        Aax aax(*aaxLibrary);
        Rtas rtas(rtasRoutines);
        std::vector<double> effectOut[2] = {std::vector<double>(kStretch), std::vector<double>(kStretch)};

        std::vector<Path> paths;
        paths.push_back({"effect RenderDouble",
                         [&](Signal& s, int offset, int n)
                         {
                             double* in[2] = {s.inD[0].data() + offset, s.inD[1].data() + offset};
                             double* out[2] = {effectOut[0].data() + offset, effectOut[1].data() + offset};
                             PlugLockGuard lock(effect.Mutex());
                             effect.RenderDouble(in, out, n);
                         },
                         {}});
        paths.push_back({"VST2 processReplacing",
                         [&](Signal& s, int offset, int n)
                         {
                             float* in[2] = {s.inF[0].data() + offset, s.inF[1].data() + offset};
                             float* out[2] = {s.outF[0].data() + offset, s.outF[1].data() + offset};
                             vstFloat.effect->processReplacing(vstFloat.effect, in, out, n);
                         },
                         {}});
        paths.push_back({"VST2 processDoubleRepl.",
                         [&](Signal& s, int offset, int n)
                         {
                             double* in[2] = {s.inD[0].data() + offset, s.inD[1].data() + offset};
                             double* out[2] = {s.outD[0].data() + offset, s.outD[1].data() + offset};
                             vstDouble.effect->processDoubleReplacing(vstDouble.effect, in, out, n);
                         },
                         {}});
        paths.push_back({"AAX render",
                         [&](Signal& s, int offset, int n)
                         {
                             float* in[2] = {s.inF[0].data() + offset, s.inF[1].data() + offset};
                             float* out[2] = {s.outF[0].data() + offset, s.outF[1].data() + offset};
                             aax.instance->Render(in, out, n);
                         },
                         {}});
        paths.push_back({"RTAS render",
                         [&](Signal& s, int offset, int n)
                         {
                             float* in[2] = {s.inF[0].data() + offset, s.inF[1].data() + offset};
                             float* out[2] = {s.outF[0].data() + offset, s.outF[1].data() + offset};
                             rtas.r.render(rtas.process, in, out, n);
                         },
                         {}});

        for (int turn = -turns / 10 - 1; turn < turns; ++turn) // the first tenth warms up, untimed
        {
            for (Path& p : paths)
            {
                const auto start = Clock::now();
                for (int offset = 0; offset < kStretch; offset += block)
                    p.render(signal, offset, block);
                const auto stop = Clock::now();
                if (turn >= 0)
                    p.stretchNs.push_back(std::chrono::duration<double, std::nano>(stop - start).count());
            }
            // Every path has now seen the same input as often: the double path's output is the
            // effect's, bit for bit, and the others' are the same to 32-bit precision.
            if (turn == 0)
            {
                for (int c = 0; c < 2; ++c)
                {
                    if (std::memcmp(signal.outD[c].data(), effectOut[c].data(), kStretch * sizeof(double)) !=
                        0)
                        Fail("the VST2 double path does not give the effect's output");
                    for (int i = 0; i < kStretch; ++i)
                        if (!(std::fabs(signal.outF[c][i] - effectOut[c][i]) < 1e-5))
                            Fail("a 32-bit path does not give the effect's output");
                }
            }
        }

        const double effectMedian = Median(paths[0].stretchNs) / kStretch;
        const double effectBest =
            *std::min_element(paths[0].stretchNs.begin(), paths[0].stretchNs.end()) / kStretch;
        for (const Path& p : paths)
        {
            const double median = Median(p.stretchNs) / kStretch;
            const double best = *std::min_element(p.stretchNs.begin(), p.stretchNs.end()) / kStretch;
            std::printf("%-6d %-24s %10.3f %10.3f %8.3f %8.3f %14.1f\n", block, p.name.c_str(), median, best,
                        median / effectMedian, best / effectBest, (median - effectMedian) * block);
            if (&p != &paths[0] && block >= 64)
                worstRatio = std::max(worstRatio, best / effectBest);
        }
    }
    std::printf("adapters / effect: worst fastest-stretch ratio at 64 frames and above %.3f (goal <= 1.05)\n",
                worstRatio);
    aaxLibrary->Shutdown();
    return 0;
}
