// grovane-demo-wav OUT.wav [RATE [SECONDS]]: writes the built-in demo signal as a 32-bit
// float WAV file (default 48000 Hz, 8 s), as input for hosts that render files, such as
// lv2apply.

#include "tools/DemoSignal.h"
#include "tools/WavFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4)
    {
        std::fprintf(stderr, "usage: grovane-demo-wav OUT.wav [RATE [SECONDS]]\n");
        return 2;
    }
    const double rate = argc > 2 ? std::strtod(argv[2], nullptr) : 48000.0;
    const double seconds = argc > 3 ? std::strtod(argv[3], nullptr) : 8.0;
    if (!(rate >= 1000.0 && rate <= 384000.0) || !(seconds > 0.0 && seconds <= 3600.0))
    {
        std::fprintf(stderr, "grovane-demo-wav: RATE takes 1000 to 384000 Hz, SECONDS 0 to 3600\n");
        return 2;
    }
    std::string error;
    if (!WriteWavFile(argv[1], MakeDemoSignal(rate, seconds), WavSampleFormat::Float32, error))
    {
        std::fprintf(stderr, "grovane-demo-wav: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
