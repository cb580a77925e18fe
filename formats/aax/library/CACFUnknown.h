#pragma once
// CACFUnknown: the reference count of one library object handed to the host, and the
// process-wide count of such objects that ACFCanUnloadNow reports. Also keeps the host
// unknown that ACFStartup hands over.
//
// Threads: counts are atomic; any thread may add or drop references.

#include "formats/aax/host/AAXHostInterface.h"

#include <atomic>
#include <cstdint>

class CACFUnknown
{
public:
    CACFUnknown();
    virtual ~CACFUnknown();
    CACFUnknown(const CACFUnknown&) = delete;
    CACFUnknown& operator=(const CACFUnknown&) = delete;

    // Objects of this library alive in the process.
    static int32_t LiveObjects();

    // The host unknown of ACFStartup (borrowed), or none after ACFShutdown.
    static void SetHostUnknown(IACFUnknown* host);
    static IACFUnknown* HostUnknown();

protected:
    // A new object starts with one reference. InternalRelease deletes the object when the
    // last reference goes and answers the references left.
    uint32_t InternalAddRef();
    uint32_t InternalRelease();

private:
    std::atomic<uint32_t> references_{1};
};
