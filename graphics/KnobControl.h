#pragma once
// KnobControl: a control turned by dragging; it draws nothing itself (the effect's knob
// classes supply Render). [editor thread, as Control]

#include "graphics/Control.h"

class KnobControl : public Control
{
public:
    enum Direction : int32_t
    {
        kVertical = 0,
        kHorizontal = 1,
    };

    // gearing: how many control heights (or widths) of drag sweep the whole range.
    KnobControl(PluginBase* plug, const Bounds& bounds, int paramIndex, int direction, double gearing,
                Blend blend = {});
    ~KnobControl() override;

    // Vertical: value += dY / (top - bottom) / g, so dragging up raises it; horizontal:
    // value += dX / (right - left) / g. g is the gearing, ten times finer with control or
    // shift held.
    void MouseDrag(int x, int y, int dX, int dY, const MouseState& mods) override;

    int Direction() const { return direction; }
    double Gearing() const { return gearing; }

protected:
    int32_t direction;
    double gearing;
};
