#pragma once
// BitmapCache: the process-wide cache of decoded artwork, keyed by resource ID alone. Every
// editor instance in the process shares it; it owns its bitmaps until the library unloads.
// [any thread] Each operation takes the cache's own lock for its duration only; a lookup
// and a later insertion are separate locked steps.

class RasterBitmap;

class BitmapCache
{
public:
    // The bitmap cached under resourceId (borrowed), or none.
    static RasterBitmap* Find(int resourceId);
    // Caches bitmap (ownership passes to the cache) under resourceId and answers it. When
    // another caller cached one under that ID between its lookup and this insertion, the
    // given bitmap is deleted and the cached one answered, so everybody shares one copy.
    // None when bitmap is none or the cache cannot grow (bitmap deleted).
    static RasterBitmap* Insert(int resourceId, RasterBitmap* bitmap);
    // Number of cached bitmaps.
    static int Count();
};
