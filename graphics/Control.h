#pragma once
// Control: one element of the editor. It owns a rectangle, may be bound to a plug-in
// parameter through a normalized value in [clampLow, clampHigh], draws itself into the
// editor surface and reacts to the mouse. The graphics core keeps the controls in a list,
// asks the dirty ones to draw and sends each event to the topmost control hit.
//
// Threads: everything runs on the editor thread, except SetValueFromHost, which the
// plug-in also calls from whatever host thread changed a parameter (with its instance
// lock held); it only stores the value and sets the dirty flags the editor's timer reads.

#include "core/GrowBuffer.h"
#include "graphics/Blend.h"
#include "graphics/Bounds.h"
#include "graphics/MouseState.h"
#include "graphics/TextStyle.h"

#include <cstdint>

class Graphics;
class PluginBase;

// A further parameter bound to a control, with its normalized value.
struct AuxValue
{
    double value;
    int32_t paramIndex;
};

class Control
{
public:
    // plug is borrowed; paramIndex is -1 for a control bound to no parameter.
    Control(PluginBase* plug, const Bounds& bounds, int paramIndex = -1, Blend blend = {});

    // ---- Virtual operations; their order is part of the class's contract. Coordinates
    // are editor pixels.

    virtual ~Control();
    // With the right button down, opens the value entry; otherwise nothing.
    virtual void MouseDown(int x, int y, const MouseState& mods);
    virtual void MouseUp(int x, int y, const MouseState& mods);
    // dX, dY: movement since the last position reported to this control.
    virtual void MouseDrag(int x, int y, int dX, int dY, const MouseState& mods);
    // Restores defaultValue once it is known.
    virtual void MouseDoubleClick(int x, int y, const MouseState& mods);
    // delta notches of 0.01 each (0.001 with control or shift held).
    virtual void MouseWheel(int x, int y, const MouseState& mods, int delta);
    // key is a KeyCode; answers whether the control handled it.
    virtual bool KeyDown(int x, int y, int key);
    virtual void MouseOver(int x, int y, const MouseState& mods);
    virtual void MouseOut();
    // Draws the control into graphics' surface; answers the drawing primitive's answer.
    virtual bool Render(Graphics& graphics) = 0;
    // A parameter value arrived from the plug-in side (normalized). [any thread]
    virtual void SetValueFromHost(double normalized);
    // Text typed into the value entry of a control without a parameter.
    virtual void SetValueFromText(const char* text);
    virtual void SetHidden(bool hidden);
    // Grayed controls draw at weight 0.25 and take no events.
    virtual void SetGrayed(bool grayed);
    // Whether (x, y) lies in hitBounds; never when hitBounds are all zeros.
    virtual bool HitTest(int x, int y);
    // Limits the value, marks the control for redraw and, when asked and bound, hands the
    // value to the plug-in as an edit from the editor (SetParameterFromGUI, which takes the
    // instance lock).
    virtual void MarkDirty(bool pushToPlug);
    // Clean, unless a redraw again was asked for.
    virtual void MarkClean();
    virtual bool NeedsRedraw();
    // Nothing; nothing calls it.
    virtual void SpareHook();
    // An auxiliary parameter's value arrived; auxIndex outside the list is ignored.
    virtual void SetAuxValueFromHost(int auxIndex, double normalized);

    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // A value typed into the value entry (normalized): stored, pushed to the plug-in
    // between a begin and an end of a host edit, and drawn on two redraws, when it differs
    // from the current value.
    void ApplyEnteredValue(double normalized);
    // Asks the graphics core to prompt for a value of the bound parameter (a menu of its
    // display texts, or a text box centred on the control). Nothing without a parameter or
    // without an editor attached to the plug-in.
    void OpenValueEntry();

    PluginBase* Plug() const { return plug; }
    const Bounds& GetBounds() const { return bounds; }
    const Bounds& HitBounds() const { return hitBounds; }
    void SetHitBounds(const Bounds& b) { hitBounds = b; }
    int ParamIndex() const { return paramIndex; }
    double Value() const { return value; }
    void SetValue(double v) { value = v; }
    double DefaultValue() const { return defaultValue; }
    void SetDefaultValue(double v) { defaultValue = v; }
    void SetClamp(double low, double high)
    {
        clampLow = low;
        clampHigh = high;
    }
    bool IsDirty() const { return dirty; }
    // Sets the dirty flag alone, without limiting the value or telling the plug-in.
    void SetDirtyFlag() { dirty = true; }
    bool RedrawAgain() const { return redrawAgain; }
    bool IsHidden() const { return hidden; }
    bool IsGrayed() const { return grayed; }
    const Blend& GetBlend() const { return blend; }
    TextStyle& Style() { return textStyle; }
    int EntryMaxChars() const { return entryMaxChars; }
    // Appends an auxiliary binding; answers false when the list cannot grow.
    bool AddAuxValue(int paramIndex, double normalized);
    int AuxValueCount() const { return auxValues.Count(); }
    const AuxValue* AuxValueAt(int index) const;

protected:
    // Most characters the value entry box accepts.
    int32_t entryMaxChars = 7;
    TextStyle textStyle;
    PluginBase* plug;
    Bounds bounds;
    Bounds hitBounds;
    int32_t paramIndex;
    GrowBuffer<AuxValue> auxValues;
    double value = 0.0;
    // Value restored by a double click; negative until the first host value arrives.
    double defaultValue = -1.0;
    double clampLow = 0.0;
    double clampHigh = 1.0;
    bool dirty = true;
    bool hidden = false;
    bool grayed = false;
    // Keeps the control dirty for one more redraw after the next one.
    bool redrawAgain = false;
    Blend blend;
};
