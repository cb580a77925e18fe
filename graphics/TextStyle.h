#pragma once
// TextStyle: how a piece of editor text is drawn, and how the value entry box looks.
// Copying a style copies its cachedFont pointer too.

#include "graphics/ColourRGBA.h"

#include <cstdint>

class CachedFont;

struct TextStyle
{
    enum Style : int32_t
    {
        kNormal = 0,
        kBold = 1,
        kItalic = 2,
    };
    enum Align : int32_t
    {
        kLeft = 0,
        kCentre = 1,
        kRight = 2,
    };
    enum Quality : int32_t
    {
        kQualityDefault = 0,
        kQualityNonAntialiased = 1,
        kQualityAntialiased = 2,
        kQualityClearType = 3,
    };

    // Face name, NUL-terminated, at most 31 characters.
    char face[32] = "Verdana";
    // Character height in pixels, passed to font creation.
    int32_t size = 12;
    ColourRGBA colour{255, 0, 0, 0};
    ColourRGBA entryBackground{255, 255, 255, 255};
    ColourRGBA entryText{255, 0, 0, 0};
    int32_t style = kNormal;
    int32_t align = kCentre;
    // Text angle in degrees.
    int32_t orientation = 0;
    int32_t quality = kQualityDefault;
    // The font found or created for this style; borrowed from the process-wide font cache.
    CachedFont* cachedFont = nullptr;
};
