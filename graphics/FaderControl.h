#pragma once
// FaderControl: a handle bitmap sliding along a track; the handle's centre follows the
// pointer and the whole track takes the mouse. [editor thread, as Control]

#include "graphics/BitmapRef.h"
#include "graphics/Control.h"

class FaderControl : public Control
{
public:
    enum Direction : int32_t
    {
        kVertical = 0,
        kHorizontal = 1,
    };

    // travel: track length in pixels. Vertical bounds (x, y, x + handle width, y + travel)
    // with handleLength the handle's height; horizontal (x, y, x + travel, y + handle
    // height) with handleLength its width.
    FaderControl(PluginBase* plug, int x, int y, int travel, int paramIndex, const BitmapRef& handle,
                 int direction);
    ~FaderControl() override;

    // The right button opens the value entry; otherwise the handle jumps to the pointer.
    void MouseDown(int x, int y, const MouseState& mods) override;
    void MouseDrag(int x, int y, int dX, int dY, const MouseState& mods) override;
    // Draws the handle, offset along the track by the value (the top is 1 when vertical).
    bool Render(Graphics& graphics) override;
    bool HitTest(int x, int y) override;
    // Moves the value so that the handle's centre sits at the pointer, limited to 0..1.
    virtual void MoveHandleTo(int x, int y);

    int Travel() const { return travel; }
    int HandleLength() const { return handleLength; }
    // Where Render draws the handle for the current value.
    Bounds HandleBounds() const;

protected:
    int32_t travel;
    int32_t handleLength;
    BitmapRef bitmap;
    int32_t direction;
};
