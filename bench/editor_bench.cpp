// The editor's redraw cost: a 224 x 434 editor laid out like the effect's (background,
// two meters, fader, three knobs and fourteen more controls, all drawn from test bitmaps
// with their own alpha), measured for one full RenderDirty and for a timer tick in which
// only the two meters (13 x 324 each) are dirty. Wall-clock time per call.
//
// With GROVANE_EDITOR_BENCH_DUMP=<file> set, the fully drawn surface is written there as
// raw 32-bit pixels (B, G, R, A per pixel, 224 x 434, top row first) for a look at it.
#include "graphics/BitmapControl.h"
#include "graphics/FaderControl.h"
#include "graphics/tests/RecordingGraphics.h"
#include "raster/MemBitmap.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr int kWidth = 224;
constexpr int kHeight = 434;

// A window layer that shows nothing, so that only the core's drawing is measured.
class BenchGraphics : public RecordingGraphics
{
public:
    using RecordingGraphics::RecordingGraphics;
    bool PaintRegion(const Bounds&) override { return true; }
};

// Artwork-like pixels: gradients with transparent, opaque and anti-aliased areas.
MemBitmap* MakeArtwork(int width, int height, unsigned seed, bool opaque)
{
    auto* b = new MemBitmap(width, height);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int kind = static_cast<int>(rng() % 3);
            const int alpha = opaque ? 255
                                     : (kind == 0   ? 0
                                        : kind == 1 ? 255
                                                    : 1 + static_cast<int>(rng() % 254));
            b->PixelData()[y * b->RowStride() + x] = MakePackedPixel(
                alpha, (x * 255) / (width > 1 ? width - 1 : 1), (y * 7) & 0xFF, (seed * 40) & 0xFF);
        }
    return b;
}

struct BenchEditor
{
    BenchEditor() : g(nullptr, kWidth, kHeight, 25)
    {
        g.images[101] = [] { return static_cast<RasterBitmap*>(MakeArtwork(kWidth, kHeight, 1, true)); };
        g.images[102] = [] { return static_cast<RasterBitmap*>(MakeArtwork(64, 8787, 2, false)); };
        g.images[103] = [] { return static_cast<RasterBitmap*>(MakeArtwork(15, 16, 3, false)); };
        g.images[110] = [] { return static_cast<RasterBitmap*>(MakeArtwork(13, 324, 4, false)); };
        g.images[106] = [] { return static_cast<RasterBitmap*>(MakeArtwork(59, 42, 5, false)); };
        g.images[111] = [] { return static_cast<RasterBitmap*>(MakeArtwork(56, 19, 6, false)); };
        g.images[112] = [] { return static_cast<RasterBitmap*>(MakeArtwork(177, 125, 7, false)); };
        g.images[113] = [] { return static_cast<RasterBitmap*>(MakeArtwork(119, 20, 8, false)); };
        g.images[107] = [] { return static_cast<RasterBitmap*>(MakeArtwork(35, 34, 9, false)); };
        g.images[109] = [] { return static_cast<RasterBitmap*>(MakeArtwork(34, 34, 10, false)); };
        g.images[114] = [] { return static_cast<RasterBitmap*>(MakeArtwork(20, 15, 11, false)); };
        g.images[115] = [] { return static_cast<RasterBitmap*>(MakeArtwork(55, 15, 12, false)); };
        g.PrepareSurfaces();

        g.AddBackground(101, "bg.png");
        const BitmapRef meter = g.LoadBitmapResource(110, "meter.png", 1);
        in = Add(new BitmapControl(nullptr, 104, 14, -1, meter));
        out = Add(new BitmapControl(nullptr, 144, 14, -1, meter));
        Add(new FaderControl(nullptr, 172, 7, 338, -1, g.LoadBitmapResource(103, "cursor.png", 1), 0));
        const BitmapRef knob = g.LoadBitmapResource(102, "knob.png", 101);
        const BitmapRef valueText = g.LoadBitmapResource(115, "value.png", 1);
        Add(new BitmapControl(nullptr, 12, 38, -1, knob))->SetValue(0.3);
        Add(new BitmapControl(nullptr, 15, 109, -1, valueText));
        Add(new BitmapControl(nullptr, 12, 180, -1, knob))->SetValue(0.6);
        Add(new BitmapControl(nullptr, 15, 253, -1, valueText));
        Add(new BitmapControl(nullptr, 50, 399, -1, g.LoadBitmapResource(114, "percent.png", 1)));
        Add(new BitmapControl(nullptr, 12, 328, -1, knob))->SetValue(1.0);
        Add(new BitmapControl(nullptr, 96, 407, -1, g.LoadBitmapResource(106, "reset.png", 2)));
        Add(new BitmapControl(nullptr, 156, 407, -1, g.LoadBitmapResource(111, "about.png", 1)));
        Add(new BitmapControl(nullptr, 24, 75, -1, g.LoadBitmapResource(112, "abouttext.png", 1)));
        Add(new BitmapControl(nullptr, 52, 243, -1, g.LoadBitmapResource(113, "site.png", 1)));
        const BitmapRef icon = g.LoadBitmapResource(109, "icon.png", 1);
        Add(new BitmapControl(nullptr, 38, 292, -1, g.LoadBitmapResource(107, "youtube.png", 1)));
        Add(new BitmapControl(nullptr, 95, 292, -1, icon));
        Add(new BitmapControl(nullptr, 154, 292, -1, icon));
        Add(new BitmapControl(nullptr, 95, 380, -1, icon));
        Add(new BitmapControl(nullptr, 154, 340, -1, icon));
    }
    Control* Add(Control* c) { return g.AddControl(c); }

    BenchGraphics g;
    Control* in = nullptr;
    Control* out = nullptr;
};

BenchEditor& Editor()
{
    static BenchEditor editor;
    return editor;
}

void BM_FullRedraw(benchmark::State& state)
{
    BenchEditor& e = Editor();
    const Bounds all{0, 0, kWidth, kHeight};
    for (auto _ : state)
    {
        e.g.RenderDirty(all);
        benchmark::ClobberMemory();
    }
    state.counters["controls"] = e.g.ControlCount() - 1;
    if (const char* path = std::getenv("GROVANE_EDITOR_BENCH_DUMP"))
        if (FILE* f = std::fopen(path, "wb"))
        {
            RasterBitmap* s = e.g.Surface();
            for (int y = 0; y < kHeight; ++y)
                std::fwrite(s->PixelData() + y * s->RowStride(), 4, kWidth, f);
            std::fclose(f);
        }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

// One 40 ms tick with both meters moved: gather the dirty union, redraw it.
void BM_TwoMeterTick(benchmark::State& state)
{
    BenchEditor& e = Editor();
    e.g.RenderDirty({0, 0, kWidth, kHeight}); // everything clean
    Bounds dirty;
    for (auto _ : state)
    {
        e.in->MarkDirty(false);
        e.out->MarkDirty(false);
        dirty = Bounds{};
        e.g.GatherDirty(dirty);
        e.g.RenderDirty(dirty);
        benchmark::ClobberMemory();
    }
    state.counters["union_w"] = dirty.Width();
    state.counters["union_h"] = dirty.Height();
}
BENCHMARK(BM_TwoMeterTick)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
