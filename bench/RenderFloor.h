#pragma once
// The effect's cost against its floor, shared by effect_bench and the Windows program
// effect_floor_ratio: RenderDouble on stereo blocks of 1024 frames beside FloorLoop, a
// loop that carries only the filter recursion of two channels (the arithmetic floor of
// this effect: each output waits on the previous one). The two take turns on blocks of
// the same input, each block timed on its own, so that both see the same load on the
// machine. The figures of merit are the fastest block of each (least disturbed) and the
// median block of each (what a typical block costs); the means are printed as well.

#include "effect/Grovane.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace render_floor
{

inline constexpr int kFrames = 1024;

struct StereoBuffers
{
    StereoBuffers() : inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames)
    {
        for (int i = 0; i < kFrames; ++i)
        {
            inL[i] = 0.5 * std::sin(i * 0.031) + 0.25 * std::sin(i * 0.47);
            inR[i] = 0.5 * std::sin(i * 0.029 + 1.0) + 0.25 * std::sin(i * 0.43);
        }
        in[0] = inL.data();
        in[1] = inR.data();
        out[0] = outL.data();
        out[1] = outR.data();
    }
    std::vector<double> inL, inR, outL, outR;
    double* in[2];
    double* out[2];
};

// The recursion alone, summed in the same order as the filter, on the same coefficients;
// no flushing, no mix, no gain, no followers.
struct Recursion
{
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

struct FloorLoop
{
    explicit FloorLoop(const ResonantBiquad& f) : left{f.B0(), f.B1(), f.B2(), f.A1(), f.A2()}, right(left) {}

    void Run(double** in, double** out, int frames)
    {
        const double* inL = in[0];
        const double* inR = in[1];
        double* outL = out[0];
        double* outR = out[1];
        Recursion l = left, r = right;
        for (int i = 0; i < frames; ++i)
        {
            const double xl = inL[i], xr = inR[i];
            const double yl = l.b0 * xl + l.b1 * l.x1 + l.b2 * l.x2 - l.a1 * l.y1 - l.a2 * l.y2;
            const double yr = r.b0 * xr + r.b1 * r.x1 + r.b2 * r.x2 - r.a1 * r.y1 - r.a2 * r.y2;
            l.x2 = l.x1, l.x1 = xl, l.y2 = l.y1, l.y1 = yl;
            r.x2 = r.x1, r.x1 = xr, r.y2 = r.y1, r.y1 = yr;
            outL[i] = yl;
            outR[i] = yr;
        }
        left = l;
        right = r;
    }

    Recursion left, right;
};

inline double Median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Per-block times of both loops, in ns.
struct Turns
{
    // One turn: a block of RenderDouble, then a block of the floor loop (the caller holds
    // the effect's lock, as the adapters do around every block).
    void Take(Grovane& g, FloorLoop& floor, StereoBuffers& b)
    {
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        g.RenderDouble(b.in, b.out, kFrames);
        asm volatile("" ::: "memory");
        const auto t1 = Clock::now();
        floor.Run(b.in, b.out, kFrames);
        asm volatile("" ::: "memory");
        const auto t2 = Clock::now();
        render.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        base.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count());
    }
    std::vector<double> render, base;
};

// ns per frame of a set of turns.
struct Figures
{
    explicit Figures(const Turns& t)
    {
        const auto mean = [](const std::vector<double>& v) {
            double sum = 0;
            for (double x : v)
                sum += x;
            return sum / static_cast<double>(v.size());
        };
        render = mean(t.render) / kFrames;
        floor = mean(t.base) / kFrames;
        renderMin = *std::min_element(t.render.begin(), t.render.end()) / kFrames;
        floorMin = *std::min_element(t.base.begin(), t.base.end()) / kFrames;
        renderMedian = Median(t.render) / kFrames;
        floorMedian = Median(t.base) / kFrames;
    }
    Figures(double render, double floor, double renderMin, double floorMin, double renderMedian,
            double floorMedian)
        : render(render), floor(floor), renderMin(renderMin), floorMin(floorMin), renderMedian(renderMedian),
          floorMedian(floorMedian)
    {
    }

    void Print() const
    {
        std::printf("RenderDouble: %.3f ns/frame (fastest block %.3f, median %.3f); filter floor %.3f ns/frame "
                    "(fastest block %.3f, median %.3f); ratio %.3f, fastest blocks %.3f, median blocks %.3f "
                    "(goal <= 1.2)\n",
                    render, renderMin, renderMedian, floor, floorMin, floorMedian, render / floor,
                    renderMin / floorMin, renderMedian / floorMedian);
    }

    double render, floor, renderMin, floorMin, renderMedian, floorMedian;
};

} // namespace render_floor
