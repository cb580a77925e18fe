// Without Windows there is no Windows font, no GDI glyph source and no native way; fonts
// draw through a glyph source given with CachedFont::SetGlyphSource (the system font's is
// FreeType's, GlyphSourceFreeTypePosix.cpp).
#include "raster/FontPlatform.h"
#include "raster/SystemFont.h"

std::unique_ptr<GlyphSource> MakeGdiGlyphSource(GdiFontHandle)
{
    return nullptr;
}

void DeleteGdiFont(GdiFontHandle)
{
}

int DrawTextNative(CachedFont&, RasterBitmap*, const char*, int, PixelRect&, int)
{
    return 0;
}

bool RunningUnderWine()
{
    return false;
}

bool WindowsNtFamily()
{
    return false;
}
