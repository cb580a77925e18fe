#pragma once
// Blend: how a control's bitmap draws onto the editor surface. Method 0 draws with the
// bitmap's per-pixel alpha, 1 copies opaquely, 2 adds with alpha, 3 dodges with alpha;
// any other method draws as 0. Weight 1.0 is full strength; grayed controls use 0.25.

#include "raster/BlendMode.h"

#include <cstdint>

struct Blend
{
    enum Method : int32_t
    {
        kSourceAlpha = 0,
        kOpaqueCopy = 1,
        kAdd = 2,
        kDodge = 3,
    };

    int32_t method = kSourceAlpha;
    float weight = 1.0f;
};

// The raster layer's blend mode word for a method.
constexpr int BlendModeWord(int method)
{
    switch (method)
    {
    case Blend::kOpaqueCopy:
        return BlendCopy;
    case Blend::kAdd:
        return BlendUseSourceAlpha | BlendAdd;
    case Blend::kDodge:
        return BlendUseSourceAlpha | BlendDodge;
    default:
        return BlendUseSourceAlpha | BlendCopy;
    }
}
