#pragma once
// ColourRGBA: a colour as four channels in the order alpha, red, green, blue, each 0-255.

#include "raster/PackedPixel.h"

#include <cstdint>

struct ColourRGBA
{
    int32_t A = 255;
    int32_t R = 0;
    int32_t G = 0;
    int32_t B = 0;

    // 0xAARRGGBB with straight alpha. Channels are taken modulo 256.
    PackedPixel ToPackedPixel() const { return MakePackedPixel(A, R, G, B); }
    // The Windows colour value (COLORREF): red in the low byte, alpha dropped.
    uint32_t ToColourRef() const
    {
        return static_cast<uint32_t>(R & 0xFF) | (static_cast<uint32_t>(G & 0xFF) << 8) |
               (static_cast<uint32_t>(B & 0xFF) << 16);
    }
    bool operator==(const ColourRGBA&) const = default;
};
