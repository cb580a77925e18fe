// The SSE2 and AVX2 forms of the row kernels (BlendRows.h): one kernel source,
// BlendRowsKernel.inc, compiled twice, each time with its own operations struct. The AVX2
// copy sits in a target region, so nothing of it runs unless Avx2Available().
#include "raster/BlendRows.h"

#if defined(__SSE2__)

#include <immintrin.h>

namespace blend_sse2
{
// Operations the shared kernel source is written against, here on 128-bit registers. The AVX2
// struct below offers the same names on 256-bit registers, so the same kernel text compiles to
// both widths.
struct Ops
{
    using V = __m128i;
    // Four 32-bit pixels fill one 16-byte register; this is how far each Load or Store moves along
    // a row.
    static constexpr int kPixels = 4;
    [[gnu::always_inline]] static V Load(const PackedPixel* p)
    {
        // Unaligned loads and stores, so rows need no particular alignment.
        return _mm_loadu_si128(reinterpret_cast<const V*>(p));
    }
    [[gnu::always_inline]] static void Store(PackedPixel* p, V v)
    {
        _mm_storeu_si128(reinterpret_cast<V*>(p), v);
    }
    [[gnu::always_inline]] static V Set16(short v) { return _mm_set1_epi16(v); }
    [[gnu::always_inline]] static V Set32(int v) { return _mm_set1_epi32(v); }
    [[gnu::always_inline]] static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    [[gnu::always_inline]] static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    [[gnu::always_inline]] static V Mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
    // A signed 16-bit minimum, which is exact for values widened from bytes and kept below 32768.
    [[gnu::always_inline]] static V Min16(V a, V b) { return _mm_min_epi16(a, b); }
    [[gnu::always_inline]] static V Shr8(V a) { return _mm_srli_epi16(a, 8); }
    [[gnu::always_inline]] static V Shl8(V a) { return _mm_slli_epi16(a, 8); }
    // Moves each 32-bit pixel's top byte down to the bottom of its lane and clears the rest.
    [[gnu::always_inline]] static V Shr32By24(V a) { return _mm_srli_epi32(a, 24); }
    [[gnu::always_inline]] static V Shl32By16(V a) { return _mm_slli_epi32(a, 16); }
    // A signed compare that sets every bit of a lane where a > b. Combined with And and Or, it
    // selects per lane without branching.
    [[gnu::always_inline]] static V CmpGt16(V a, V b) { return _mm_cmpgt_epi16(a, b); }
    // An unsigned byte add that clamps each sum at 255 instead of carrying into the next byte.
    [[gnu::always_inline]] static V AddSat8(V a, V b) { return _mm_adds_epu8(a, b); }
    [[gnu::always_inline]] static V And(V a, V b) { return _mm_and_si128(a, b); }
    [[gnu::always_inline]] static V Or(V a, V b) { return _mm_or_si128(a, b); }
};

#include "raster/BlendRowsKernel.inc"
} // namespace blend_sse2

// Every function of the AVX2 form is compiled for AVX2 (clang and GCC spell it differently).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace blend_avx2
{
// The same operations as the SSE2 struct, on 256-bit registers. They are compiled for AVX2 only
// inside the target region around this namespace.
struct Ops
{
    using V = __m256i;
    // Eight 32-bit pixels fill one 32-byte register.
    static constexpr int kPixels = 8;
    [[gnu::always_inline]] static V Load(const PackedPixel* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const V*>(p));
    }
    [[gnu::always_inline]] static void Store(PackedPixel* p, V v)
    {
        _mm256_storeu_si256(reinterpret_cast<V*>(p), v);
    }
    [[gnu::always_inline]] static V Set16(short v) { return _mm256_set1_epi16(v); }
    [[gnu::always_inline]] static V Set32(int v) { return _mm256_set1_epi32(v); }
    [[gnu::always_inline]] static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    [[gnu::always_inline]] static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    [[gnu::always_inline]] static V Mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    [[gnu::always_inline]] static V Min16(V a, V b) { return _mm256_min_epi16(a, b); }
    [[gnu::always_inline]] static V Shr8(V a) { return _mm256_srli_epi16(a, 8); }
    // The 256-bit shifts and compares act on each 16- or 32-bit element separately, so each
    // pixel's lanes give the same results as in the SSE2 form.
    [[gnu::always_inline]] static V Shl8(V a) { return _mm256_slli_epi16(a, 8); }
    [[gnu::always_inline]] static V Shr32By24(V a) { return _mm256_srli_epi32(a, 24); }
    [[gnu::always_inline]] static V Shl32By16(V a) { return _mm256_slli_epi32(a, 16); }
    [[gnu::always_inline]] static V CmpGt16(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
    [[gnu::always_inline]] static V AddSat8(V a, V b) { return _mm256_adds_epu8(a, b); }
    [[gnu::always_inline]] static V And(V a, V b) { return _mm256_and_si256(a, b); }
    [[gnu::always_inline]] static V Or(V a, V b) { return _mm256_or_si256(a, b); }
};

#include "raster/BlendRowsKernel.inc"
} // namespace blend_avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Both tables come from the two compilations of the one kernel source. Callers reach them through
// BlendKernelsOf, which returns the AVX2 table only when Avx2Available answers true.
const BlendRowKernels kSse2BlendKernels{"SSE2", blend_sse2::SourceAlphaCopyRow, blend_sse2::WeightedCopyRow,
                                        blend_sse2::WeightedFillRow};
const BlendRowKernels kAvx2BlendKernels{"AVX2", blend_avx2::SourceAlphaCopyRow, blend_avx2::WeightedCopyRow,
                                        blend_avx2::WeightedFillRow};

bool Avx2Available()
{
    // A GCC and clang builtin that reads the processor's feature flags at run time. It decides
    // whether any AVX2 instruction may run.
    return __builtin_cpu_supports("avx2");
}

#endif
