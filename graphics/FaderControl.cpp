/*
 * A slider whose value follows the pointer along one axis and is drawn as a handle bitmap offset
 * along the track. On press and drag, MoveHandleTo turns the pointer position into a value.
 * MarkDirty then clamps that value to 0..1 and pushes it to the plug-in. HandleBounds turns the
 * value back into the handle's drawing position.
 */
#include "graphics/FaderControl.h"

#include "graphics/Graphics.h"

#include <cmath>

FaderControl::FaderControl(PluginBase* plug, int x, int y, int travel, int paramIndex,
                           const BitmapRef& handle, int direction)
    : Control(plug,
              direction == kHorizontal ? Bounds{x, y, x + travel, y + handle.height}
                                       : Bounds{x, y, x + handle.width, y + travel},
              paramIndex),
      travel(travel), handleLength(direction == kHorizontal ? handle.width : handle.height), bitmap(handle),
      direction(direction)
{
}

FaderControl::~FaderControl() = default;

void FaderControl::MoveHandleTo(int x, int y)
{
    // The handle's centre follows the pointer: the pointer's distance from the track start,
    // less half a handle, over the distance the handle can travel. A track no longer than
    // the handle has nowhere to move.
    const int h = handleLength;
    // Example: travel 100 and a 20-pixel handle give span 80; a horizontal pointer 50 px from the
    // left edge yields (50 - 10) / 80 = 0.5.
    const int span = travel - h;
    // With span 0 the value is kept; it is only clamped again and sent again.
    if (span != 0)
    {
        if (direction == kHorizontal)
            value = static_cast<double>((x - bounds.left) - h / 2) / span;
        else
            value = 1.0 - static_cast<double>((y - bounds.top) - h / 2) / span;
    }
    MarkDirty(true);
}

void FaderControl::MouseDown(int x, int y, const MouseState& mods)
{
    if (mods.right)
        OpenValueEntry();
    else
        MoveHandleTo(x, y);
}

void FaderControl::MouseDrag(int x, int y, int, int, const MouseState&)
{
    MoveHandleTo(x, y);
}

Bounds FaderControl::HandleBounds() const
{
    Bounds handle{bounds.left, bounds.top, bounds.left + bitmap.width, bounds.top + bitmap.height};
    // A NaN value draws as 0, at the left when horizontal and the bottom when vertical, and never
    // reaches the int conversion.
    const double v = std::isnan(value) ? 0.0 : value;
    const double along =
        direction == kHorizontal ? (travel - handleLength) * v : (travel - handleLength) * (1.0 - v);
    const int shift = static_cast<int>(along);
    if (direction == kHorizontal)
    {
        handle.left += shift;
        handle.right += shift;
    }
    else
    {
        handle.top += shift;
        handle.bottom += shift;
    }
    return handle;
}

bool FaderControl::Render(Graphics& graphics)
{
    return graphics.DrawBitmapRegion(bitmap, HandleBounds(), 0, 0, &blend);
}

bool FaderControl::HitTest(int x, int y)
{
    return Control::HitTest(x, y);
}
