#pragma once
// BitmapControl: draws one frame of a filmstrip bitmap chosen by its value.
// [editor thread, as Control]

#include "graphics/BitmapRef.h"
#include "graphics/Control.h"

class BitmapControl : public Control
{
public:
    // Bounds (x, y, x + bitmap width, y + bitmap height / frames); source-alpha blend.
    BitmapControl(PluginBase* plug, int x, int y, int paramIndex, const BitmapRef& bitmap);
    // Explicit bounds and blend (the background uses an opaque copy).
    BitmapControl(PluginBase* plug, const Bounds& bounds, int paramIndex, const BitmapRef& bitmap,
                  Blend blend);
    ~BitmapControl() override;

    // Frame 1 for fewer than two frames, else trunc((N - 1) * value + 0.5) + 1 in 1..N.
    bool Render(Graphics& graphics) override;

    const BitmapRef& Bitmap() const { return bitmap; }
    void SetBitmap(const BitmapRef& ref) { bitmap = ref; }
    // The frame Render draws for the current value.
    int FrameForValue() const;

protected:
    BitmapRef bitmap;
};
