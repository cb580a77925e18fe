/*
 * Holds the behaviour every control shares: storing the value, clamping it, tracking redraws and
 * the default mouse reactions. Value changes end in MarkDirty, which clamps to clampLow..clampHigh
 * and sets dirty. For edits made in the editor it also forwards the value to the plug-in. Changes
 * that came from the plug-in pass false, so they are not sent back. MarkClean and redrawAgain
 * together keep a control dirty for a second redraw after a host change or an entered value.
 */
#include "graphics/Control.h"

#include "core/PluginBase.h"
#include "graphics/Graphics.h"

#include <cmath>

Control::Control(PluginBase* plug, const Bounds& bounds, int paramIndex, Blend blend)
    : plug(plug), bounds(bounds), hitBounds(bounds), paramIndex(paramIndex), auxValues(0), blend(blend)
{
}

Control::~Control() = default;

void Control::MouseDown(int, int, const MouseState& mods)
{
    if (mods.right)
        OpenValueEntry();
}

void Control::MouseUp(int, int, const MouseState&)
{
}

void Control::MouseDrag(int, int, int, int, const MouseState&)
{
}

void Control::MouseDoubleClick(int, int, const MouseState&)
{
    if (defaultValue >= 0.0)
    {
        value = defaultValue;
        MarkDirty(true);
    }
}

void Control::MouseWheel(int, int, const MouseState& mods, int delta)
{
    // The result passes through MarkDirty's clamp: value 0.995 plus one notch becomes 1.0, not
    // 1.005.
    value += delta * (mods.control || mods.shift ? 0.001 : 0.01);
    MarkDirty(true);
}

bool Control::KeyDown(int, int, int)
{
    return false;
}

void Control::MouseOver(int, int, const MouseState&)
{
}

void Control::MouseOut()
{
}

void Control::SetValueFromHost(double normalized)
{
    // The first value from the plug-in side (its default, for a fresh plug-in) becomes the
    // double-click value.
    if (defaultValue < 0.0)
        value = defaultValue = normalized;
    // NaN never compares equal, so a NaN on either side counts as a change instead of being
    // skipped.
    if (normalized != value || std::isnan(normalized) || std::isnan(value))
    {
        value = normalized;
        // false: the value came from the plug-in, so it is not pushed back to it.
        MarkDirty(false);
        redrawAgain = true;
    }
}

void Control::SetValueFromText(const char*)
{
}

void Control::SetHidden(bool hide)
{
    hidden = hide;
    redrawAgain = true;
    MarkDirty(false);
}

void Control::SetGrayed(bool gray)
{
    grayed = gray;
    blend.weight = gray ? 0.25f : 1.0f;
    MarkDirty(false);
}

bool Control::HitTest(int x, int y)
{
    // All-zero hitBounds turn hits off entirely, even at (0, 0).
    if (hitBounds.Empty())
        return false;
    return hitBounds.left <= x && x < hitBounds.right && hitBounds.top <= y && y < hitBounds.bottom;
}

void Control::MarkDirty(bool pushToPlug)
{
    // A NaN value stays NaN: neither comparison holds.
    if (clampLow > value)
        value = clampLow;
    else if (value > clampHigh)
        value = clampHigh;
    dirty = true;
    if (pushToPlug && plug && paramIndex >= 0)
        plug->SetParameterFromGUI(paramIndex, value);
}

void Control::MarkClean()
{
    // After a redraw the control stays dirty only when redrawAgain was set, and that request is
    // used up.
    dirty = redrawAgain;
    redrawAgain = false;
}

bool Control::NeedsRedraw()
{
    return dirty;
}

void Control::SpareHook()
{
}

void Control::SetAuxValueFromHost(int auxIndex, double normalized)
{
    // Out-of-range indices are ignored, and so is every index while no aux value has been added.
    if (auxIndex < 0 || auxIndex >= auxValues.Count())
        return;
    AuxValue& aux = auxValues.Get()[auxIndex];
    if (normalized != aux.value || std::isnan(normalized) || std::isnan(aux.value))
    {
        aux.value = normalized;
        MarkDirty(false);
        redrawAgain = true;
    }
}

bool Control::AddAuxValue(int auxParamIndex, double normalized)
{
    const AuxValue aux{normalized, auxParamIndex};
    return auxValues.Append(&aux, 1);
}

const AuxValue* Control::AuxValueAt(int index) const
{
    if (index < 0 || index >= auxValues.Count())
        return nullptr;
    return auxValues.Get() + index;
}

void Control::ApplyEnteredValue(double normalized)
{
    // An equal value is ignored entirely: no host edit and no redraw.
    if (normalized != value)
    {
        value = normalized;
        // The host hears a typed value as one edit of its own: begin, the value, end.
        const bool edit = plug && paramIndex >= 0;
        if (edit)
            plug->HostBeginParamEdit(paramIndex);
        MarkDirty(true);
        if (edit)
            plug->HostEndParamEdit(paramIndex);
        redrawAgain = true;
    }
}

void Control::OpenValueEntry()
{
    if (paramIndex < 0 || !plug)
        return;
    PluginParam* param = plug->ParamAt(paramIndex);
    Graphics* graphics = plug->Editor();
    if (!param || !graphics)
        return;
    Bounds rect = bounds;
    // A parameter with display texts keeps the control's own bounds for its menu; others get a
    // small centred box. For example, bounds 100..160 x 20..60 give centre (130, 40) and the box
    // 105..155 x 32..48.
    if (param->DisplayTextCount() == 0)
    {
        // A 50 x 16 box on the control's centre: integer sums halved in single precision.
        const int cx = static_cast<int>(static_cast<float>(bounds.left + bounds.right) * 0.5f);
        const int cy = static_cast<int>(static_cast<float>(bounds.top + bounds.bottom) * 0.5f);
        rect = Bounds{cx - 25, cy - 8, cx + 25, cy + 8};
    }
    graphics->PromptParamValue(this, param, &rect);
    // Asks for one more redraw after the next one, which MarkClean honours.
    redrawAgain = true;
}
