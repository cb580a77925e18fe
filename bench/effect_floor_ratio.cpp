// The effect's cost against its floor on Windows builds (no Google Benchmark there; run
// under Wine): the RenderDouble figures of effect_bench (RenderFloor.h), printed in the
// same form.
//
//   effect_floor_ratio [BLOCKS]   (default 20000 turns of 1024 frames)
#include "bench/RenderFloor.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    using namespace render_floor;
    const int blocks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    TestHost host;
    Grovane g(&host);
    FloorLoop floor(g.LeftFilter());
    StereoBuffers b;
    PlugLockGuard lock(g.Mutex()); // held around every block, as the adapters do
    Turns warmUp;
    for (int i = 0; i < blocks / 10 + 1; ++i)
        warmUp.Take(g, floor, b);
    Turns turns;
    turns.render.reserve(static_cast<std::size_t>(blocks));
    turns.base.reserve(static_cast<std::size_t>(blocks));
    for (int i = 0; i < blocks; ++i)
        turns.Take(g, floor, b);
    std::printf("%d-bit build, %d blocks of %d frames\n", static_cast<int>(sizeof(void*) * 8), blocks, kFrames);
    Figures(turns).Print();
    return 0;
}
