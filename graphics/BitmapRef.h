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

    // The height of one frame; a count below 2 counts as a single frame.
    int FrameHeight() const { return frames > 1 ? height / frames : height; }
};

// The filmstrip frame (1-based) that shows a normalized value on a strip of frames frames:
// trunc((frames - 1) * value + 0.5) + 1, limited to 1..frames. Fewer than two frames and a
// NaN value show frame 1.
inline int FilmstripFrame(double value, int frames)
{
    if (frames < 2)
        return 1;
    // Limited in double precision: a value far outside 0..1 never reaches the conversion.
    const double f = (frames - 1) * value + 0.5;
    if (!(f >= 0.0))
        return 1;
    if (f >= frames - 1)
        return frames;
    return static_cast<int>(f) + 1;
}
