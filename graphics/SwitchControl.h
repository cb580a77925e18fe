#pragma once
// SwitchControl: a filmstrip that steps to its next frame on each click and wraps to the
// first after the last. [editor thread, as Control]

#include "graphics/BitmapControl.h"

class SwitchControl : public BitmapControl
{
public:
    using BitmapControl::BitmapControl;
    ~SwitchControl() override;

    // value += 1 / (N - 1) for N >= 2 frames, else 1; back to 0 beyond 1.001.
    void MouseDown(int x, int y, const MouseState& mods) override;
    // A double click counts as one more click.
    void MouseDoubleClick(int x, int y, const MouseState& mods) override;
};
