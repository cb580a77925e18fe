#pragma once
// FontCache: the process-wide cache of fonts, keyed by size, orientation, style and face
// (colour, alignment and quality are not part of the key). Every editor instance in the
// process shares it; it owns its fonts until the library unloads.
// [any thread] Each operation takes the cache's own lock for its duration only; a lookup
// and a later insertion are separate locked steps. The fonts themselves are used on the
// editor thread only.

#include <cstdint>
#include <memory>

class CachedFont;
struct TextStyle;

struct FontKey
{
    // face is copied up to its first 31 characters (none counts as ""), so a longer name
    // gives the same key on insertion and lookup.
    FontKey(int size, int orientation, int style, const char* face);
    // The key of a text style.
    explicit FontKey(const TextStyle& style);

    bool operator==(const FontKey& other) const;

    int32_t size;
    int32_t orientation;
    int32_t style;
    char face[32];
};

class FontCache
{
public:
    // The font cached under key (borrowed), or none.
    static CachedFont* Find(const FontKey& key);
    // Caches font under key and answers it (borrowed from then on). When another caller
    // cached one under that key meanwhile, the given font is deleted and the cached one
    // answered. None when font is none or the cache cannot grow (font deleted).
    static CachedFont* Insert(const FontKey& key, std::unique_ptr<CachedFont> font);
    // Number of cached fonts.
    static int Count();
};
