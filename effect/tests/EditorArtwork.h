#pragma once
// Loading one of the editor's committed artwork images for the artwork tests: from the
// PNG files on Linux, from the test program's own "PNG" resources (compiled from the
// effect's resource script) on Windows.

#include "raster/RasterBitmap.h"

#include <memory>

// The image with resource ID `resourceId`, whose file in effect/resources/img is `file`.
// Answers none when it cannot be loaded.
std::unique_ptr<RasterBitmap> LoadEditorArtwork(int resourceId, const char* file);
