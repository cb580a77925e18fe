#pragma once
// The platform half of CachedFont: the Windows files implement these with GDI; elsewhere
// (CachedFontPosix.cpp) there is no Windows font, no GDI glyph source and no native way.
// [editor thread]

#include "raster/CachedFont.h"

#include <memory>

// A glyph source rendering with the Windows font (borrowed: the caller keeps it alive
// longer than the source), or none.
std::unique_ptr<GlyphSource> MakeGdiGlyphSource(GdiFontHandle font);

// Deletes a Windows font object.
void DeleteGdiFont(GdiFontHandle font);

// The native way of CachedFont::DrawTextUtf8: GDI draws text with font.GdiFont() into
// bitmap's device context or through the process-wide native scratch bitmap. flags are the
// caller's, without the internal bit. Answers what DrawText answered (0 off Windows).
int DrawTextNative(CachedFont& font, RasterBitmap* bitmap, const char* text, int length, PixelRect& bounds,
                   int flags);

// Whether Windows is of the NT family (Unicode GDI calls); computed once. False off Windows.
bool WindowsNtFamily();
