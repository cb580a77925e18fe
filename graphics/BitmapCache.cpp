/*
 * Keeps one decoded bitmap per resource ID for the whole process behind a single lock. Find and
 * Insert both search through FindLocked while holding that lock. Insert searches again before
 * adding, so two callers that decoded the same ID end up sharing the first bitmap stored, and the
 * other copy is deleted.
 */
#include "graphics/BitmapCache.h"

#include "core/PlugMutex.h"
#include "core/PtrList.h"
#include "raster/RasterBitmap.h"

namespace
{

// Owns its bitmap: destroying an entry, as Insert does when the list cannot grow, deletes the
// bitmap with it.
struct BitmapEntry
{
    ~BitmapEntry() { delete bitmap; }
    int resourceId;
    RasterBitmap* bitmap;
};

// Lives from first use until the library unloads; then every bitmap is deleted.
struct Cache
{
    PlugMutex lock;
    OwnedPtrList<BitmapEntry> entries;

    // Linear scan by ID, called only by Find and Insert while they hold lock.
    RasterBitmap* FindLocked(int resourceId) const
    {
        for (int i = 0; i < entries.Count(); ++i)
            if (entries.Get(i)->resourceId == resourceId)
                return entries.Get(i)->bitmap;
        return nullptr;
    }
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

} // namespace

RasterBitmap* BitmapCache::Find(int resourceId)
{
    Cache& cache = TheCache();
    PlugLockGuard guard(cache.lock);
    return cache.FindLocked(resourceId);
}

RasterBitmap* BitmapCache::Insert(int resourceId, RasterBitmap* bitmap)
{
    if (!bitmap)
        return nullptr;
    Cache& cache = TheCache();
    PlugLockGuard guard(cache.lock);
    if (RasterBitmap* existing = cache.FindLocked(resourceId))
    {
        delete bitmap;
        return existing;
    }
    auto* entry = new BitmapEntry{resourceId, bitmap};
    if (!cache.entries.Add(entry))
    {
        delete entry;
        return nullptr;
    }
    return bitmap;
}

int BitmapCache::Count()
{
    Cache& cache = TheCache();
    PlugLockGuard guard(cache.lock);
    return cache.entries.Count();
}
