// Stand-in of the host's DSI.dll.
#include "formats/rtas/host/HostDlls.h"

namespace
{
int32_t gSampleRate = 44100;
} // namespace

int32_t DSIGetSampleRate()
{
    return gSampleRate;
}

void DSIStandInSetSampleRate(int32_t rate)
{
    gSampleRate = rate;
}
