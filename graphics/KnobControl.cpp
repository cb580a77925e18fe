#include "graphics/KnobControl.h"

KnobControl::KnobControl(PluginBase* plug, const Bounds& bounds, int paramIndex, int direction,
                         double gearing, Blend blend)
    : Control(plug, bounds, paramIndex, blend), direction(direction), gearing(gearing)
{
}

KnobControl::~KnobControl() = default;

void KnobControl::MouseDrag(int, int, int dX, int dY, const MouseState& mods)
{
    double g = gearing;
    if (mods.control || mods.shift)
        g *= 10.0;
    // Vertical: the control's height upwards (top - bottom is negative, so dragging up
    // raises the value) sweeps 1 / g of the range. A control without extent or a zero
    // gearing does not move.
    const int extent = direction == kHorizontal ? bounds.right - bounds.left : bounds.top - bounds.bottom;
    const int delta = direction == kHorizontal ? dX : dY;
    if (extent != 0 && g != 0.0)
        value += static_cast<double>(delta) / static_cast<double>(extent) / g;
    MarkDirty(true);
}
