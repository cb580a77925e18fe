#pragma once
// Creating the font of a text style from this platform's font system.

#include "raster/CachedFont.h"

#include <memory>

struct FontRequest
{
    int size = 12;                // character height in pixels
    int orientation = 0;          // text angle in degrees
    int style = 0;                // 0 normal, 1 bold, 2 italic
    int quality = 0;              // 0 default, 1 non-antialiased, 2 antialiased, 3 ClearType
    const char* face = "Verdana"; // face name; only its first 31 characters are used
};

// Windows: CreateFontA(height size, width 0, escapement and orientation orientation x 10,
// weight 700 for bold else 400, italic for style 2, no underline or strike-out, charset 0,
// precisions 0, quality 0/3/4/5 for 0/1/2/3, pitch and family 0, face), adopted with
// kFontOwnsGdiFont | kFontNativeAllowed. Elsewhere a cached font over the FreeType glyph
// source (raster/GlyphSourceFreeType.h). None when the font cannot be created. The caller
// owns the font.
// [editor thread]
std::unique_ptr<CachedFont> CreateSystemFont(const FontRequest& request);

// The Windows font quality value (DEFAULT/NONANTIALIASED/ANTIALIASED/CLEARTYPE_QUALITY) of a
// text style's quality 0-3; anything else maps to default (0).
int FontQualityToWindows(int quality);
