// Two editors on two threads load the same artwork and fonts through the process-wide
// caches while a third thread reads them: everybody ends up with one shared copy of each.
// Meant to run under the thread sanitizer too.
#include "graphics/BitmapCache.h"
#include "graphics/FontCache.h"
#include "graphics/tests/GraphicsFixtures.h"
#include "graphics/tests/RecordingGraphics.h"
#include "raster/CachedFont.h"
#include "raster/tests/TestGlyphSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Bitmap resource ids run from kFirstId to kFirstId + kIds - 1, that is 7201 to 7216, and both
// loaders load every one.
constexpr int kFirstId = 7201;
constexpr int kIds = 16;
constexpr int kFonts = 8;
// Each loader repeats all its loads kRounds times, so later rounds are answered by what the caches
// already hold.
constexpr int kRounds = 50;

// Key i has face "Thread Face i", size 10 + i and i % 3 as its third value; for i = 4 that is size
// 14 and 1, so the kFonts keys differ by face and size.
FontKey KeyOf(int i)
{
    char face[32];
    std::snprintf(face, sizeof face, "Thread Face %d", i);
    return FontKey(10 + i, 0, i % 3, face);
}

// Finds the font of key i or makes one (line height 10 + i) and offers it to the cache.
CachedFont* LoadFont(int i)
{
    const FontKey key = KeyOf(i);
    if (CachedFont* font = FontCache::Find(key))
        return font;
    auto font = std::make_unique<CachedFont>();
    font->SetGlyphSource(std::make_unique<TestGlyphSource>(10 + i), 0);
    // Both loaders may miss in Find and build a font each; Insert hands back the font already kept
    // under the key, so both end up with one pointer.
    return FontCache::Insert(key, std::move(font));
}

// One loader's results: the pointers seen in round 0 and whether every round returned those same
// pointers with the expected sizes.
struct Loaded
{
    std::vector<RasterBitmap*> bitmaps = std::vector<RasterBitmap*>(kIds, nullptr);
    std::vector<CachedFont*> fonts = std::vector<CachedFont*>(kFonts, nullptr);
    bool consistent = true;
};

} // namespace

TEST(GraphicsCaches, TwoLoadersAndAReaderShareOneCopyOfEach)
{
    const int bitmapsBefore = BitmapCache::Count();
    const int fontsBefore = FontCache::Count();
    std::atomic<bool> go{false};
    std::atomic<int> loadersDone{0};

    auto loader = [&](Loaded& out)
    {
        RecordingGraphics g(nullptr, 224, 434, 25);
        for (int i = 0; i < kIds; ++i)
            g.images[kFirstId + i] = [i]
            { return static_cast<RasterBitmap*>(MakeSolidBitmap(8 + i, 4, 0xFF00FF00)); };
        // Spin until go so both loaders and the reader start their cache traffic together.
        while (!go.load())
            std::this_thread::yield();
        for (int round = 0; round < kRounds; ++round)
        {
            for (int i = 0; i < kIds; ++i)
            {
                const BitmapRef ref = g.LoadBitmapResource(kFirstId + i, "art.png", 1);
                // Round 0 records the pointer, and every round including round 0 compares against
                // it and checks the size 8 + i by 4.
                if (round == 0)
                    out.bitmaps[i] = ref.bitmap;
                out.consistent &= ref.bitmap == out.bitmaps[i] && ref.width == 8 + i && ref.height == 4;
            }
            for (int i = 0; i < kFonts; ++i)
            {
                CachedFont* font = LoadFont(i);
                if (round == 0)
                    out.fonts[i] = font;
                out.consistent &= font == out.fonts[i];
            }
        }
        // Lets the reader know when both loaders have finished.
        ++loadersDone;
    };

    int readerSeen = 0;
    bool readerConsistent = true;
    auto reader = [&]
    {
        while (!go.load())
            std::this_thread::yield();
        // Passes while the loaders run, and one more after both finished.
        for (bool last = false; !last;)
        {
            // Read before the pass, so the pass that sees 2 starts after both loaders ended and is
            // the last one.
            last = loadersDone.load() == 2;
            for (int i = 0; i < kIds; ++i)
                if (RasterBitmap* b = BitmapCache::Find(kFirstId + i))
                {
                    // A bitmap the reader finds must already be complete: width 8 + i and its
                    // first pixel the fill colour.
                    readerConsistent &= b->Width() == 8 + i && b->PixelData()[0] == 0xFF00FF00u;
                    ++readerSeen;
                }
            for (int i = 0; i < kFonts; ++i)
                if (CachedFont* f = FontCache::Find(KeyOf(i)))
                    readerConsistent &= f->LineHeight() == 10 + i;
            // Even while the loaders race, the cache holds at most one entry per id.
            readerConsistent &= BitmapCache::Count() <= bitmapsBefore + kIds;
        }
    };

    Loaded first, second;
    std::thread a(loader, std::ref(first));
    std::thread b(loader, std::ref(second));
    std::thread r(reader);
    // Set only after all three threads exist, so none of them starts early.
    go = true;
    a.join();
    b.join();
    r.join();

    EXPECT_TRUE(first.consistent);
    EXPECT_TRUE(second.consistent);
    EXPECT_TRUE(readerConsistent);
    EXPECT_GT(readerSeen, 0);
    // Both loaders got the same pointers: one shared copy per id and per key.
    EXPECT_EQ(first.bitmaps, second.bitmaps);
    EXPECT_EQ(first.fonts, second.fonts);
    for (int i = 0; i < kIds; ++i)
    {
        ASSERT_NE(first.bitmaps[i], nullptr);
        EXPECT_EQ(BitmapCache::Find(kFirstId + i), first.bitmaps[i]);
    }
    for (int i = 0; i < kFonts; ++i)
        EXPECT_EQ(FontCache::Find(KeyOf(i)), first.fonts[i]);
    // Exactly kIds bitmaps and kFonts fonts were added, with no duplicates from the race.
    EXPECT_EQ(BitmapCache::Count(), bitmapsBefore + kIds);
    EXPECT_EQ(FontCache::Count(), fontsBefore + kFonts);
}
