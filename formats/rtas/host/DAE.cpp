// Stand-in of the host's DAE.dll.
#include "formats/rtas/host/HostDlls.h"

#include <cstring>

namespace
{
uint16_t gVersion = 0x0A00;
int32_t gGestaltMaxQuantum = 0;
int32_t gMaxQuantum = 1024;
// Holds a full copy of the last token dispatched, kHostTokenBytes long, which DAEStandInLastToken
// reads back.
unsigned char gLastToken[kHostTokenBytes] = {};
int32_t gTokenCount = 0;
} // namespace

uint16_t FicGetVersion()
{
    return gVersion;
}

int32_t FicGestalt(int32_t selector)
{
    // Only the max-quantum selector has an answer. Until it is configured it answers 0, while
    // FicGetMaximumRTASQuantum already answers 1024.
    return selector == kGestaltMaxQuantum ? gGestaltMaxQuantum : 0;
}

int32_t FicSDSDispatchToken(const void* token)
{
    // A null token is rejected with -1 and is neither copied nor counted.
    if (!token)
        return -1;
    std::memcpy(gLastToken, token, kHostTokenBytes);
    ++gTokenCount;
    return 0;
}

int32_t FicGetMaximumRTASQuantum()
{
    return gMaxQuantum;
}

void DAEStandInConfigure(uint16_t version, int32_t gestaltMaxQuantum, int32_t maxQuantum)
{
    gVersion = version;
    gGestaltMaxQuantum = gestaltMaxQuantum;
    gMaxQuantum = maxQuantum;
}

int32_t DAEStandInLastToken(unsigned char* out)
{
    if (out)
        std::memcpy(out, gLastToken, kHostTokenBytes);
    // The count is returned even when out is null, so a caller can ask for the count alone.
    return gTokenCount;
}
