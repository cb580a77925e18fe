#include "graphics/SwitchControl.h"

SwitchControl::~SwitchControl() = default;

void SwitchControl::MouseDown(int, int, const MouseState&)
{
    value += bitmap.frames >= 2 ? 1.0 / (bitmap.frames - 1) : 1.0;
    // Past the last frame (with room for rounding) wraps to the first.
    if (value > 1.001)
        value = 0.0;
    MarkDirty(true);
}

void SwitchControl::MouseDoubleClick(int x, int y, const MouseState& mods)
{
    MouseDown(x, y, mods);
}
