/*
 * Draws one frame of a filmstrip stacked top to bottom, picking the frame from the control's value
 * through FilmstripFrame and passing it to Graphics::DrawBitmapFrame.
 */
#include "graphics/BitmapControl.h"

#include "graphics/Graphics.h"

// The height is one frame, not the whole strip: a 40 x 400 strip of 10 frames gives 40 x 40
// bounds.
BitmapControl::BitmapControl(PluginBase* plug, int x, int y, int paramIndex, const BitmapRef& bitmap)
    : Control(plug, Bounds{x, y, x + bitmap.width, y + bitmap.FrameHeight()}, paramIndex), bitmap(bitmap)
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
    return FilmstripFrame(value, bitmap.frames);
}

bool BitmapControl::Render(Graphics& graphics)
{
    return graphics.DrawBitmapFrame(bitmap, bounds, FrameForValue(), &blend);
}
