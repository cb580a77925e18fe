// Stand-in of the host's DSPManager.dll.
#include "formats/rtas/host/HostDlls.h"

#include <atomic>

namespace
{
std::atomic<int32_t> gLastProcessId{0};
} // namespace

int32_t DSPMNewProcessId()
{
    return gLastProcessId.fetch_add(1) + 1;
}
