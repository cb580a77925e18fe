#include "tools/validator/ProcessMemory.h"

#include <windows.h>

#include <vector>

// The bytes of every busy block of every heap of the process: what the process holds
// allocated, whatever its allocator does with the rest. The commit charge is no fair
// figure under Wine: there a library that held a block from its entry point until it was
// unloaded leaves the commit charge some 70 KiB higher per load although it freed
// everything, and the loader's own per-load blocks show in the commit charge only while
// no freed heap memory is there to take them.
std::int64_t ProcessMemoryBytes()
{
    std::vector<HANDLE> heaps(64);
    DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count == 0)
        return -1;
    if (count > heaps.size())
    {
        heaps.resize(count);
        count = GetProcessHeaps(count, heaps.data());
    }
    std::int64_t total = 0;
    for (DWORD i = 0; i < count && i < heaps.size(); ++i)
    {
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                total += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}

const char* ProcessMemoryKind()
{
    return "live heap";
}
