/*
 * Shares fonts across the process, keyed by FontKey, under one lock. Find and Insert both search
 * through FindLocked while holding it. Insert searches again before adding, so callers that built
 * a font for the same key at once keep a single font. A duplicate's unique_ptr is released when
 * Insert returns. Insertion also fails cleanly: a font that cannot be stored is deleted and the
 * caller gets null.
 */
#include "graphics/FontCache.h"

#include "core/PlugMutex.h"
#include "core/PtrList.h"
#include "core/TextBuffer.h"
#include "graphics/TextStyle.h"
#include "raster/CachedFont.h"

#include <cstring>

FontKey::FontKey(int size, int orientation, int style, const char* faceName)
    : size(size), orientation(orientation), style(style), face{}
{
    CopyText(face, sizeof face, faceName);
}

FontKey::FontKey(const TextStyle& s) : FontKey(s.size, s.orientation, s.style, s.face)
{
}

bool FontKey::operator==(const FontKey& other) const
{
    // strncmp is bounded by the buffer size, so the comparison never reads past face.
    return size == other.size && orientation == other.orientation && style == other.style &&
           std::strncmp(face, other.face, sizeof face) == 0;
}

namespace
{

// The entry owns its font through unique_ptr, so deleting an entry deletes the font.
struct FontEntry
{
    FontKey key;
    std::unique_ptr<CachedFont> font;
};

// Lives from first use until the library unloads; then every font is deleted (and with it
// its Windows font).
struct Cache
{
    PlugMutex lock;
    OwnedPtrList<FontEntry> entries;

    // Linear scan; callers hold lock.
    CachedFont* FindLocked(const FontKey& key) const
    {
        for (int i = 0; i < entries.Count(); ++i)
            if (entries.Get(i)->key == key)
                return entries.Get(i)->font.get();
        return nullptr;
    }
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

} // namespace

CachedFont* FontCache::Find(const FontKey& key)
{
    Cache& cache = TheCache();
    PlugLockGuard guard(cache.lock);
    return cache.FindLocked(key);
}

CachedFont* FontCache::Insert(const FontKey& key, std::unique_ptr<CachedFont> font)
{
    if (!font)
        return nullptr;
    Cache& cache = TheCache();
    PlugLockGuard guard(cache.lock);
    if (CachedFont* existing = cache.FindLocked(key))
        return existing; // the given font is deleted on return
    // The pointer is taken before the move into the entry, because font is empty afterwards.
    CachedFont* kept = font.get();
    auto* entry = new FontEntry{key, std::move(font)};
    if (!cache.entries.Add(entry))
    {
        // Deleting the entry deletes the font with it, so the caller gets null and keeps nothing.
        delete entry;
        return nullptr;
    }
    return kept;
}

int FontCache::Count()
{
    Cache& cache = TheCache();
    PlugLockGuard guard(cache.lock);
    return cache.entries.Count();
}
