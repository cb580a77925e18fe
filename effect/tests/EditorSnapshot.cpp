// Draws Grovane's editor natively, as the effect builds it, into two PNG files for looking
// at: OUTPUT_DIR/editor.png (defaults, meters showing a bass tone) and
// OUTPUT_DIR/editor-about.png (after a click on ABOUT). Texts are set by the system
// font, FreeType on Linux ("Arial" comes out as Liberation Sans, whose metrics are Arial's).
//   effect_editor_snapshot OUTPUT_DIR
#include "effect/Grovane.h"
#include "graphics/Graphics.h"
#include "raster/CachedFont.h"
#include "raster/RasterBitmap.h"
#include "tools/RgbImage.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

bool WriteSurface(Graphics& g, const std::string& path)
{
    RasterBitmap* s = g.Surface();
    RgbImage image(s->Width(), s->Height(), Rgb{});
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x)
        {
            const PackedPixel p = s->PixelData()[y * s->RowStride() + x];
            image.SetPixel(x, y,
                           Rgb{static_cast<std::uint8_t>(PixelR(p)), static_cast<std::uint8_t>(PixelG(p)),
                               static_cast<std::uint8_t>(PixelB(p))});
        }
    std::string error;
    if (!image.WritePng(path, error))
    {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];

    TestHost host;
    Grovane plug(&host);
    Graphics* g = plug.Editor();
    if (!g)
    {
        std::fprintf(stderr, "the effect built no editor\n");
        return 1;
    }

    // Half a second of a 60 Hz tone at -14 dBFS, so the meters show a level.
    const int frames = 1024;
    std::vector<double> inL(frames), inR(frames), outL(frames), outR(frames);
    double* ins[] = {inL.data(), inR.data()};
    double* outs[] = {outL.data(), outR.data()};
    const double amplitude = std::pow(10.0, -14.0 / 20.0);
    for (int block = 0; block < 22; ++block)
    {
        for (int i = 0; i < frames; ++i)
        {
            const double t = (block * frames + i) / 44100.0;
            inL[i] = inR[i] = amplitude * std::sin(2.0 * 3.14159265358979 * 60.0 * t);
        }
        plug.Process(ins, outs, frames);
    }
    std::printf("IN %.1f dBFS, OUT %.1f dBFS\n", 20.0 * std::log10(plug.InputLevel()),
                20.0 * std::log10(plug.OutputLevel()));

    g->RenderDirty({0, 0, g->EditorWidth(), g->EditorHeight()});
    if (!WriteSurface(*g, dir + "/editor.png"))
        return 1;

    g->HandleMouseDown(180, 415, {});
    g->HandleMouseUp(180, 415, {});
    Bounds dirty;
    if (g->GatherDirty(dirty))
        g->RenderDirty(dirty);
    if (!WriteSurface(*g, dir + "/editor-about.png"))
        return 1;
    return plug.AboutVisible() ? 0 : 1;
}
