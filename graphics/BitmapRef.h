#pragma once
// BitmapRef: a bitmap borrowed from the process-wide bitmap cache, with the size of the
// whole bitmap and the number of equal frames stacked top to bottom in it.

class RasterBitmap;

struct BitmapRef
{
    RasterBitmap* bitmap = nullptr;
    int width = 0;
    int height = 0;
    int frames = 1;
};
