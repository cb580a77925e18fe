#pragma once
// The FreeType glyph source: fontconfig resolves a face name ("Arial" comes out as
// Liberation Sans where that is installed), FreeType renders each character into a cell
// of the font's line height, baseline at the same row of every cell, the way GDI draws a
// single character. [editor thread]

#include "raster/GlyphSource.h"

#include <memory>
#include <string>

struct FontRequest;

// A glyph source for request (face, size in pixels as a GDI cell height, bold for style 1,
// italic for style 2; quality 1 renders without antialiasing), or none when fontconfig
// finds no font file or FreeType cannot open it. Like CreateFontA, an unknown face name
// is replaced by the closest face fontconfig offers rather than refused.
std::unique_ptr<GlyphSource> MakeFreeTypeGlyphSource(const FontRequest& request);

// The family name of the font file fontconfig picks for face (for reports and tests);
// empty when none.
std::string ResolvedFontFamily(const char* face, int style);
