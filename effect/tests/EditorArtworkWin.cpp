/*
 * Loads the artwork from the running program's own PNG resources by ID, and ignores the file name.
 */
#include "effect/tests/EditorArtwork.h"

#include "raster/PngResource.h"

#include <windows.h>

std::unique_ptr<RasterBitmap> LoadEditorArtwork(int resourceId, const char*)
{
    return std::unique_ptr<RasterBitmap>(LoadPngResource(GetModuleHandleA(nullptr), resourceId));
}
