// Every vector form of the blend row kernels the processor runs gives the scalar form's
// pixels bit for bit: on exhaustive channel tables, seeded random rows of every width
// 1..33 at every alignment, and through BlitBitmap and FillBitmapRect with negative
// offsets, bottom-up bitmaps and overlapping copies.
#include "raster/BlendRows.h"
#include "raster/BlendMode.h"
#include "raster/BlitBitmap.h"
#include "raster/FillBitmap.h"
#include "raster/MemBitmap.h"
#include "raster/tests/TestBitmaps.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
// Collects the SSE2 and AVX2 forms that this processor can run; the scalar form is left out
// because every test uses it as the reference. On a processor with neither form the list is empty,
// and the comparison loops below run zero times.
std::vector<BlendForm> VectorForms()
{
    std::vector<BlendForm> forms;
    for (BlendForm f : {BlendForm::Sse2, BlendForm::Avx2})
        if (BlendFormAvailable(f))
            forms.push_back(f);
    return forms;
}

// Artwork-like pixels: a third transparent, a third opaque, a third with any alpha.
PackedPixel RandomPixel(std::mt19937& rng)
{
    // The low 24 bits are random and the top byte comes from the three-way choice, so with kind 2
    // and a random byte of 0x40 the pixel reads 0x40xxxxxx.
    const PackedPixel colour = static_cast<PackedPixel>(rng()) & 0x00FFFFFFu;
    const unsigned kind = rng() % 3;
    const PackedPixel alpha = kind == 0 ? 0u : kind == 1 ? 255u : static_cast<PackedPixel>(rng() & 0xFF);
    return colour | (alpha << 24);
}

// Weights placed on both sides of 64, 128, 192 and 255, plus 256; the weighted copy and the fill
// run only for weights up to 255, and the source-alpha copy also runs at 256.
const int kCopyWeights[] = {1, 2, 3, 63, 64, 100, 127, 128, 129, 191, 192, 200, 254, 255, 256};

// Restores the fastest form when a test that picked one ends.
struct FormGuard
{
    // Runs even when an ASSERT leaves the test early, so later tests, and the check in
    // FormsAvailable, find the fastest form active again.
    ~FormGuard() { UseBlendForm(FastestBlendForm()); }
};
} // namespace

TEST(BlendRows, FormsAvailable)
{
    EXPECT_TRUE(BlendFormAvailable(BlendForm::Scalar));
#if defined(__SSE2__)
    // Expected only in builds compiled with SSE2; AVX2 availability is only reported, not
    // asserted.
    EXPECT_TRUE(BlendFormAvailable(BlendForm::Sse2));
#endif
    std::printf("vector forms run here:");
    for (BlendForm f : VectorForms())
        std::printf(" %s", BlendKernelsOf(f).name);
    std::printf("; in use: %s\n", ActiveBlendKernels().name);
    // Holds only if no earlier test left another form selected, which is why the tests that switch
    // forms keep a FormGuard.
    EXPECT_STREQ(ActiveBlendKernels().name, BlendKernelsOf(FastestBlendForm()).name);
}

// Every source alpha and channel value against a set of destination values, at the full
// and the reduced weights: the formulas' whole range of products and signs.
TEST(BlendRows, ChannelTablesMatchTheScalarForm)
{
    // Destination values at the ends of the range and around 128, where rounding in a product is
    // most likely to differ.
    const int destValues[] = {0, 1, 2, 77, 127, 128, 129, 200, 254, 255};
    std::vector<PackedPixel> src, dest;
    // The 256 x 256 pairs of a and v, each against the 10 destination values, give 655,360 pixels
    // per row.
    for (int a = 0; a < 256; ++a)
        for (int v = 0; v < 256; ++v)
            for (int u : destValues)
            {
                src.push_back(MakePackedPixel(a, v, 255 - v, v ^ 0x5A));
                dest.push_back(MakePackedPixel(u, u, 255 - u, (u * 7) & 0xFF));
            }
    const int n = static_cast<int>(src.size());
    for (BlendForm form : VectorForms())
    {
        const BlendRowKernels& k = BlendKernelsOf(form);
        SCOPED_TRACE(k.name);
        for (int w : kCopyWeights)
        {
            // Both rows start from the same destination copy, so any difference comes from the
            // kernel alone.
            std::vector<PackedPixel> expected = dest, got = dest;
            ScalarSourceAlphaCopyRow(expected.data(), src.data(), n, w);
            k.sourceAlphaCopy(got.data(), src.data(), n, w);
            ASSERT_EQ(got, expected) << "source-alpha copy, w " << w;
            if (w == 256)
                continue;
            expected = dest;
            got = dest;
            ScalarWeightedCopyRow(expected.data(), src.data(), n, w);
            k.weightedCopy(got.data(), src.data(), n, w);
            ASSERT_EQ(got, expected) << "weighted copy, w " << w;
        }
        // The fill at every weight, with colours of every channel value.
        for (int w = 1; w <= 255; ++w)
            for (int v = 0; v < 256; v += 15)
            {
                const PackedPixel c = MakePackedPixel(w, v, 255 - v, v ^ 0x33);
                // The destination pattern repeats every 10 pixels, so the first 2560 pixels hold
                // each destination value 256 times. The colour's first channel is the weight, and
                // v takes the 18 values 0, 15, ..., 255.
                std::vector<PackedPixel> expected(dest.begin(), dest.begin() + 2560), got = expected;
                ScalarWeightedFillRow(expected.data(), c, 2560, w);
                k.weightedFill(got.data(), c, 2560, w);
                ASSERT_EQ(got, expected) << "fill, w " << w << " colour " << std::hex << c;
            }
    }
}

// Rows of every width 1..33 starting at every alignment 0..7 pixels, seeded.
TEST(BlendRows, EveryWidthAndAlignmentMatchesTheScalarForm)
{
    // A fixed seed makes a failure repeatable. The generator is shared across forms, so each form
    // is fed different random rows.
    std::mt19937 rng(20261212);
    for (BlendForm form : VectorForms())
    {
        const BlendRowKernels& k = BlendKernelsOf(form);
        SCOPED_TRACE(k.name);
        for (int width = 1; width <= 33; ++width)
            for (int offset = 0; offset < 8; ++offset)
                for (int w : kCopyWeights)
                {
                    // Guard pixels around the row show any store beyond it.
                    std::vector<PackedPixel> src(48), dest(48);
                    // The widest run ends at pixel 7 + 33 = 40 of 48, so every row has guard
                    // pixels after it, and at small offsets before it. A store outside the row
                    // changes them, and the whole-vector comparison fails.
                    for (PackedPixel& p : src)
                        p = RandomPixel(rng);
                    for (PackedPixel& p : dest)
                        p = RandomPixel(rng);
                    // The colour's top byte is the weight's low byte; at 256 it would be 0, but
                    // the fill runs only for weights up to 255.
                    const PackedPixel c = (static_cast<PackedPixel>(w & 0xFF) << 24) | (rng() & 0xFFFFFF);
                    struct Run
                    {
                        const char* what;
                        bool applies;
                        void (*scalar)(PackedPixel*, const PackedPixel*, int, int);
                        void (*vector)(PackedPixel*, const PackedPixel*, int, int);
                    } runs[] = {
                        {"source-alpha copy", true, ScalarSourceAlphaCopyRow, k.sourceAlphaCopy},
                        {"weighted copy", w <= 255, ScalarWeightedCopyRow, k.weightedCopy},
                    };
                    for (const Run& run : runs)
                    {
                        if (!run.applies)
                            continue;
                        std::vector<PackedPixel> expected = dest, got = dest;
                        // The source starts at (offset * 3) % 8, which takes every value 0..7 as
                        // offset does (offset 3 reads from 1). Source and destination misalign
                        // differently for six of the eight offsets.
                        run.scalar(expected.data() + offset, src.data() + (offset * 3) % 8, width, w);
                        run.vector(got.data() + offset, src.data() + (offset * 3) % 8, width, w);
                        ASSERT_EQ(got, expected)
                            << run.what << ", width " << width << ", offset " << offset << ", w " << w;
                        // In place: the row is its own source.
                        expected = dest;
                        got = dest;
                        // The source is the destination row itself, so kernels that load a block
                        // after storing part of it would read changed pixels.
                        run.scalar(expected.data() + offset, expected.data() + offset, width, w);
                        run.vector(got.data() + offset, got.data() + offset, width, w);
                        ASSERT_EQ(got, expected) << run.what << " in place, width " << width;
                    }
                    if (w <= 255)
                    {
                        std::vector<PackedPixel> expected = dest, got = dest;
                        ScalarWeightedFillRow(expected.data() + offset, c, width, w);
                        k.weightedFill(got.data() + offset, c, width, w);
                        ASSERT_EQ(got, expected)
                            << "fill, width " << width << ", offset " << offset << ", w " << w;
                    }
                }
    }
}

// Whole operations in each form against the scalar form: negative destinations and
// source rectangles, edge clipping, bottom-up bitmaps, weights outside the vector range,
// and copies that overlap within one bitmap in both directions.
TEST(BlendRows, BlitsAndFillsMatchTheScalarForm)
{
    FormGuard guard;
    struct Blit
    {
        int destX, destY;
        PixelRect rect;
        bool useRect;
        float weight;
        int mode;
    };
    const int alphaCopy = BlendCopy | BlendUseSourceAlpha;
    // The cases cover negative and partly outside positions, a source rectangle starting at (-4,
    // -2), and weights above 1 and below 0. They also include a blit at (30, 10) where only 10 x 7
    // of the 35 x 13 source fits the 40 x 17 destination.
    const Blit blits[] = {
        {-5, -3, {}, false, 1.0f, alphaCopy},
        {-31, 2, {}, false, 0.6f, alphaCopy},
        {3, -1, {-4, -2, 20, 9}, true, 1.0f, alphaCopy},
        {17, 5, {}, false, 0.25f, BlendCopy},
        {-1, 0, {1, 1, 34, 12}, true, 0.75f, BlendCopy},
        {2, 3, {}, false, 1.5f, alphaCopy}, // beyond full
        {0, 0, {}, false, -0.5f, alphaCopy},
        {0, 0, {}, false, 1.5f, BlendCopy},
        {30, 10, {}, false, 0.999f, alphaCopy},
    };
    for (BlendForm form : VectorForms())
    {
        SCOPED_TRACE(BlendKernelsOf(form).name);
        // Reseeded for each form, so every form gets the same source and starting pixels as the
        // other forms' runs.
        std::mt19937 rng(7);
        for (const Blit& b : blits)
            for (bool bottomUp : {false, true})
            {
                MemBitmap src(35, 13);
                for (int i = 0; i < src.RowStride() * src.Height(); ++i)
                    src.PixelData()[i] = RandomPixel(rng);
                // Kept with a row step of 41 and copied into the 40 visible columns, so both
                // passes start from identical destinations whichever layout is used.
                std::vector<PackedPixel> start(41 * 17);
                for (PackedPixel& p : start)
                    p = RandomPixel(rng);
                std::vector<PackedPixel> results[2];
                for (int pass = 0; pass < 2; ++pass)
                {
                    // Pass 0 makes the scalar result and pass 1 the vector form's result on the
                    // same inputs.
                    UseBlendForm(pass == 0 ? BlendForm::Scalar : form);
                    BottomUpBitmap up(40, 17, 41);
                    MemBitmap top(40, 17);
                    RasterBitmap& dest = bottomUp ? static_cast<RasterBitmap&>(up) : top;
                    for (int y = 0; y < 17; ++y)
                        for (int x = 0; x < 40; ++x)
                            dest.PixelData()[y * dest.RowStride() + x] = start[y * 41 + x];
                    BlitBitmap(&dest, &src, b.destX, b.destY, b.useRect ? &b.rect : nullptr, b.weight,
                               b.mode);
                    FillBitmapRect(&dest, b.destX + 3, b.destY - 2, 29, 7, 0xC8336699u, b.weight,
                                   BlendCopy | BlendUseSourceAlpha);
                    // The offset mirrors destX: for destX -31 the fill starts at x 31 and its 33
                    // columns run past 40, so clipping is tested too.
                    FillBitmapRect(&dest, -b.destX, b.destY, 33, 5, 0x80FF0010u, b.weight * 0.3f, BlendCopy);
                    // Only the 40 x 17 visible pixels are compared, not the padding a layout may
                    // add.
                    for (int y = 0; y < 17; ++y)
                        for (int x = 0; x < 40; ++x)
                            results[pass].push_back(dest.PixelData()[y * dest.RowStride() + x]);
                }
                ASSERT_EQ(results[1], results[0]) << "blit to " << b.destX << "," << b.destY << " weight "
                                                  << b.weight << (bottomUp ? " bottom-up" : "");
            }

        // One bitmap as source and destination, moving left, right, up and down.
        for (int dx : {-3, -1, 1, 5})
            for (int dy : {-1, 0, 1})
                for (int mode : {alphaCopy, static_cast<int>(BlendCopy)})
                {
                    std::vector<PackedPixel> results[2];
                    for (int pass = 0; pass < 2; ++pass)
                    {
                        UseBlendForm(pass == 0 ? BlendForm::Scalar : form);
                        // The same seed in both passes makes the bitmap start identical before it
                        // is moved onto itself.
                        std::mt19937 same(99);
                        MemBitmap b(37, 9);
                        for (int i = 0; i < b.RowStride() * b.Height(); ++i)
                            b.PixelData()[i] = RandomPixel(same);
                        // Shifts with dy 0 overlap within the same row, so both copy directions
                        // along a row are exercised. The plain copy runs at weight 0.3 so the
                        // blended path, not a straight move, is compared.
                        BlitBitmap(&b, &b, dx, dy, nullptr, mode == alphaCopy ? 1.0f : 0.3f, mode);
                        // The whole allocation, padding included, is compared, so a store past the
                        // visible width also shows.
                        results[pass].assign(b.PixelData(), b.PixelData() + b.RowStride() * b.Height());
                    }
                    ASSERT_EQ(results[1], results[0]) << "overlapping move " << dx << "," << dy;
                }
    }
}
