// The library's calls into the host's libraries (DAE, DigiExt, DSI, DSPManager).
#include "formats/rtas/host/HostDlls.h"
#include "formats/rtas/library/EffectLibrary.h"

int32_t RtasHostGestalt(int32_t selector)
{
    return FicGestalt(selector);
}

uint16_t RtasHostVersion()
{
    return FicGetVersion();
}

void RtasHostDispatchToken(const unsigned char* token)
{
    // The assert ties the library's token size to the host header's, so the record handed over is
    // the length the host reads; a null token is never passed on.
    static_assert(kRtasTokenBytes == kHostTokenBytes, "one token size");
    if (token)
        FicSDSDispatchToken(token);
}

int32_t RtasHostSampleRate()
{
    return DSIGetSampleRate();
}

int32_t RtasHostNewProcessId()
{
    return DSPMNewProcessId();
}

void* RtasHostPortWindow(void* port)
{
    return DigiExtPortToWindow(port);
}

bool RtasHostKeyDown(int keyCode)
{
    // A key code outside the map's bits answers false before the map is read.
    if (keyCode < 0 || keyCode >= kHostKeyMapBytes * 8)
        return false;
    unsigned char map[kHostKeyMapBytes] = {};
    DigiExtGetKeyMap(map);
    // Bits are read low bit first within each byte: key code 13 is byte 1, bit 5.
    return (map[keyCode / 8] >> (keyCode % 8)) & 1;
}
