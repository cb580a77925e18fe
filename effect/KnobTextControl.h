#pragma once
// KnobTextControl: a filmstrip knob turned by vertical drags that also prints its
// parameter's value in a text box below it; a click in the text box opens the value
// entry. Its bounds (and hit area) are the smallest rectangle holding the knob frame and
// the text box.
//
// Two click styles: the standard one (VST2, AAX) sends a click on the knob to the host as
// an edit of the current value and restores the default on a double click; the RTAS style
// restores the default on an alt-click and opens the value entry on any double click. The
// style follows the format of the plug-in the control is made for.
// [editor thread, as Control]

#include "graphics/BitmapRef.h"
#include "graphics/KnobControl.h"

class KnobTextControl : public KnobControl
{
public:
    enum ClickStyle : int
    {
        kClickStandard = 0,
        kClickRtas = 1,
    };

    // The knob frame is drawn at (knobX, knobY), one frame of bitmap in size; the value text
    // inside textBounds with a copy of textStyle. gearing: control heights of drag per full
    // range. The click style is kClickRtas when plug is an RTAS plug-in.
    KnobTextControl(PluginBase* plug, const Bounds& textBounds, int knobX, int knobY, int paramIndex,
                    const BitmapRef& bitmap, const TextStyle& textStyle, double gearing);
    ~KnobTextControl() override;

    // In the text box: opens the value entry there (nothing without a parameter). Elsewhere
    // (RTAS style: alt restores the default first) the value is sent again unchanged.
    void MouseDown(int x, int y, const MouseState& mods) override;
    // Standard style: the default value comes back; RTAS style: opens the value entry over
    // the text box wherever the double click lands.
    void MouseDoubleClick(int x, int y, const MouseState& mods) override;
    // The knob frame for the value (FilmstripFrame), then the parameter's value text (alpha 127 when grayed).
    bool Render(Graphics& graphics) override;

    const Bounds& TextBounds() const { return textBounds; }
    const Bounds& KnobBounds() const { return knobBounds; }
    int GetClickStyle() const { return clickStyle; }

private:
    void OpenEntryOverText();

    Bounds textBounds;
    Bounds knobBounds;
    BitmapRef bitmap;
    int32_t textAlpha;
    int32_t clickStyle;
};
