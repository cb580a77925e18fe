#include "graphics/BitmapControl.h"

#include "graphics/Graphics.h"

namespace
{

// The height of one frame; a count below 1 counts as a single frame.
int FrameHeight(const BitmapRef& bitmap)
{
    return bitmap.frames > 1 ? bitmap.height / bitmap.frames : bitmap.height;
}

} // namespace

BitmapControl::BitmapControl(PluginBase* plug, int x, int y, int paramIndex, const BitmapRef& bitmap)
    : Control(plug, Bounds{x, y, x + bitmap.width, y + FrameHeight(bitmap)}, paramIndex), bitmap(bitmap)
{
}

BitmapControl::BitmapControl(PluginBase* plug, const Bounds& bounds, int paramIndex, const BitmapRef& bitmap,
                             Blend blend)
    : Control(plug, bounds, paramIndex, blend), bitmap(bitmap)
{
}

BitmapControl::~BitmapControl() = default;

int BitmapControl::FrameForValue() const
{
    const int n = bitmap.frames;
    if (n < 2)
        return 1;
    // Frame 1 + round((N - 1) * value), limited to 1..N; a NaN value shows frame 1.
    const double f = (n - 1) * value + 0.5;
    if (!(f >= 0.0))
        return 1;
    if (f >= n - 1)
        return n;
    return static_cast<int>(f) + 1;
}

bool BitmapControl::Render(Graphics& graphics)
{
    return graphics.DrawBitmapFrame(bitmap, bounds, FrameForValue(), &blend);
}
