/*
 * Loads the artwork by joining the compile-time artwork directory and the file name, and ignores
 * the resource ID.
 */
#include "effect/tests/EditorArtwork.h"

#include "raster/PngLoader.h"

#include <string>

std::unique_ptr<RasterBitmap> LoadEditorArtwork(int, const char* file)
{
    const std::string path = std::string(GROVANE_ARTWORK_DIR) + "/" + file;
    return std::unique_ptr<RasterBitmap>(LoadPngFile(path.c_str(), true));
}
