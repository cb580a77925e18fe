/*
 * Holds the scalar row kernels and chooses which kernel set the blit and fill paths run. The
 * scalar set is always available. The SSE2 and AVX2 sets can be reached only in SSE2 builds, and
 * AVX2 only when the processor reports it. The choice lives in one atomic pointer:
 * ActiveBlendKernels fills it on first use with the fastest available set, and UseBlendForm
 * overwrites it. A request for an unavailable form falls back to the scalar set.
 */
#include "raster/BlendRows.h"

#include "raster/Combine.h"

#include <algorithm>
#include <atomic>

void ScalarSourceAlphaCopyRow(PackedPixel* d, const PackedPixel* s, int n, int w)
{
    // Selects rather than branches on transparent pixels, so that it vectorizes.
    if (w == 256)
    {
        // At full weight w' = 256*(a+1)/256 = a+1, so 256-w' becomes 255-a. For example, a = 255
        // gives keep 0, and the pixel becomes exactly S.
        for (int x = 0; x < n; ++x)
        {
            const PackedPixel sp = s[x], dp = d[x];
            const int a = PixelA(sp);
            const int keep = 255 - a;
            const int r = PixelR(sp), g = PixelG(sp), b = PixelB(sp);
            const PackedPixel blended =
                MakePackedPixel(std::min(255, PixelA(dp) + a), r + (PixelR(dp) - r) * keep / 256,
                                g + (PixelG(dp) - g) * keep / 256, b + (PixelB(dp) - b) * keep / 256);
            d[x] = a == 0 ? dp : blended;
        }
        return;
    }
    for (int x = 0; x < n; ++x)
    {
        const PackedPixel sp = s[x], dp = d[x];
        const int a = PixelA(sp);
        // Scales the weight by source alpha. For example, w = 128 and a = 127 give ws =
        // 128*128/256 = 64.
        const int ws = w * (a + 1) / 256;
        const PackedPixel blended = MakePackedPixel(std::min(255, PixelA(dp) + ws),
                                                    combine_detail::CopyChannel(PixelR(dp), PixelR(sp), ws),
                                                    combine_detail::CopyChannel(PixelG(dp), PixelG(sp), ws),
                                                    combine_detail::CopyChannel(PixelB(dp), PixelB(sp), ws));
        // Both the blend and the untouched destination are computed, and alpha 0 selects the
        // destination.
        d[x] = a == 0 ? dp : blended;
    }
}

void ScalarWeightedCopyRow(PackedPixel* d, const PackedPixel* s, int n, int w)
{
    for (int x = 0; x < n; ++x)
    {
        const PackedPixel sp = s[x];
        CombineCopy(d[x], PixelR(sp), PixelG(sp), PixelB(sp), PixelA(sp), w);
    }
}

void ScalarWeightedFillRow(PackedPixel* d, PackedPixel c, int n, int w)
{
    const int r = PixelR(c), g = PixelG(c), b = PixelB(c), a = PixelA(c);
    for (int x = 0; x < n; ++x)
        CombineCopy(d[x], r, g, b, a, w);
}

namespace
{
const BlendRowKernels kScalarKernels{"scalar", ScalarSourceAlphaCopyRow, ScalarWeightedCopyRow,
                                     ScalarWeightedFillRow};

std::atomic<const BlendRowKernels*> g_active{nullptr};
} // namespace

bool BlendFormAvailable(BlendForm form)
{
    switch (form)
    {
    case BlendForm::Scalar:
        return true;
#if defined(__SSE2__)
    case BlendForm::Sse2:
        return true;
    case BlendForm::Avx2:
        return Avx2Available();
#endif
    // In builds without SSE2, the Sse2 and Avx2 cases land here and report unavailable.
    default:
        return false;
    }
}

const BlendRowKernels& BlendKernelsOf(BlendForm form)
{
    // The availability check comes first, so the vector tables are never returned on a processor
    // that cannot run them.
    if (!BlendFormAvailable(form))
        return kScalarKernels;
#if defined(__SSE2__)
    if (form == BlendForm::Sse2)
        return kSse2BlendKernels;
    if (form == BlendForm::Avx2)
        return kAvx2BlendKernels;
#endif
    return kScalarKernels;
}

BlendForm FastestBlendForm()
{
    if (BlendFormAvailable(BlendForm::Avx2))
        return BlendForm::Avx2;
    if (BlendFormAvailable(BlendForm::Sse2))
        return BlendForm::Sse2;
    return BlendForm::Scalar;
}

const BlendRowKernels& ActiveBlendKernels()
{
    // Relaxed order is enough because the pointer only ever names a constant table. Two first uses
    // racing each other compute and store the same table.
    const BlendRowKernels* k = g_active.load(std::memory_order_relaxed);
    if (!k)
    {
        k = &BlendKernelsOf(FastestBlendForm());
        g_active.store(k, std::memory_order_relaxed);
    }
    return *k;
}

BlendForm UseBlendForm(BlendForm form)
{
    if (!BlendFormAvailable(form))
        form = BlendForm::Scalar;
    g_active.store(&BlendKernelsOf(form), std::memory_order_relaxed);
    return form;
}
