// Stand-in of the host's DigiExt.dll.
#include "formats/rtas/host/HostDlls.h"

#include <cstring>

namespace
{
unsigned char gKeyMap[kHostKeyMapBytes] = {};
} // namespace

void* DigiExtPortToWindow(void* port)
{
    return port;
}

void DigiExtGetKeyMap(unsigned char* map)
{
    if (map)
        std::memcpy(map, gKeyMap, kHostKeyMapBytes);
}

void DigiExtStandInSetKey(int32_t keyCode, int32_t down)
{
    // With 16 bytes, codes 0 to 127 are accepted; any other code is ignored.
    if (keyCode < 0 || keyCode >= kHostKeyMapBytes * 8)
        return;
    // Example: key 10 is stored in byte 1 under mask 0x04.
    const unsigned char bit = static_cast<unsigned char>(1u << (keyCode % 8));
    if (down)
        gKeyMap[keyCode / 8] |= bit;
    else
        gKeyMap[keyCode / 8] &= static_cast<unsigned char>(~bit);
}
