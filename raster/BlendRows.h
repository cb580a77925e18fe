#pragma once
// Row kernels of the blends the editor uses most, in a scalar form and, on x86, SSE2 and
// AVX2 forms that give bit-identical pixels. BlitBitmap and FillBitmapRect run the fastest
// form the processor has (chosen on first use); tests and benchmarks may pick a form.
//
// Each kernel combines n pixels of one row (n >= 0) with the exact formulas of
// raster/Combine.h and BlitBitmap; callers keep the weights in the ranges given, where the
// formulas need no saturation, and use the scalar form for any other weight:
//   SourceAlphaCopy(d, s, n, w), w in 1..256: pixels with source alpha a = 0 stay; others
//     at w = 256 move (a+1)/256 of the way: C = S + (D-S)*(255-a)/256, A = min(255, Da + a);
//     below, with w' = w*(a+1)/256: C = S + (D-S)*(256-w')/256, A = min(255, Da + w').
//   WeightedCopy(d, s, n, w), w in 1..255: all four channels D = S + (D-S)*(256-w)/256.
//   WeightedFill(d, c, n, w), w in 1..255: the same with every source pixel equal to c.
// Divisions truncate toward zero. d and s rows may be the same memory (d == s) or d may
// start before s; a d starting inside (s, s + n) is the caller's to avoid.
// [any thread] The kernels keep no state; the form choice is an atomic pointer.

#include "raster/PackedPixel.h"

using BlendCopyRowFn = void (*)(PackedPixel* d, const PackedPixel* s, int n, int w);
using BlendFillRowFn = void (*)(PackedPixel* d, PackedPixel c, int n, int w);

struct BlendRowKernels
{
    const char* name;
    BlendCopyRowFn sourceAlphaCopy;
    BlendCopyRowFn weightedCopy;
    BlendFillRowFn weightedFill;
};

enum class BlendForm
{
    Scalar,
    Sse2,
    Avx2,
};

// Whether the build and the processor run this form.
bool BlendFormAvailable(BlendForm form);
// The kernels of a form (the scalar ones where the form is not available).
const BlendRowKernels& BlendKernelsOf(BlendForm form);
// The kernels BlitBitmap and FillBitmapRect use: the fastest available unless
// UseBlendForm chose otherwise.
const BlendRowKernels& ActiveBlendKernels();
// Makes the pixel operations use form (if available; else the scalar one). For tests and
// benchmarks; answers the form now in use.
BlendForm UseBlendForm(BlendForm form);
BlendForm FastestBlendForm();

// The scalar kernels, also the tails of the vector forms.
void ScalarSourceAlphaCopyRow(PackedPixel* d, const PackedPixel* s, int n, int w);
void ScalarWeightedCopyRow(PackedPixel* d, const PackedPixel* s, int n, int w);
void ScalarWeightedFillRow(PackedPixel* d, PackedPixel c, int n, int w);

// The vector forms (x86 builds only; defined in BlendRowsSimd.cpp).
extern const BlendRowKernels kSse2BlendKernels;
extern const BlendRowKernels kAvx2BlendKernels;
bool Avx2Available();
