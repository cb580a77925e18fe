/*
 * Keeps the process-wide live-object count and the borrowed host unknown in atomics, along with
 * each object's reference count, which deletes the object when a release reaches zero.
 */
#include "formats/aax/library/CACFUnknown.h"

namespace
{
std::atomic<int32_t> gLiveObjects{0};
std::atomic<IACFUnknown*> gHostUnknown{nullptr};
} // namespace

CACFUnknown::CACFUnknown()
{
    gLiveObjects.fetch_add(1);
}

CACFUnknown::~CACFUnknown()
{
    gLiveObjects.fetch_sub(1);
}

int32_t CACFUnknown::LiveObjects()
{
    return gLiveObjects.load();
}

void CACFUnknown::SetHostUnknown(IACFUnknown* host)
{
    gHostUnknown.store(host);
}

IACFUnknown* CACFUnknown::HostUnknown()
{
    return gHostUnknown.load();
}

uint32_t CACFUnknown::InternalAddRef()
{
    return references_.fetch_add(1) + 1;
}

uint32_t CACFUnknown::InternalRelease()
{
    // fetch_sub answers the value before the drop, hence the minus one.
    const uint32_t left = references_.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}
