/*
 * Implements the knob-with-value-box control: the constructor picks the click style once from the
 * plug-in's format, MouseDown and MouseDoubleClick route clicks to the value entry, the base
 * class's double-click handling or a zero-length drag, and Render draws the knob frame and then
 * the formatted value. A missing plug-in or parameter makes the value entry do nothing and leaves
 * the text box empty.
 */
#include "effect/KnobTextControl.h"

#include "core/PluginBase.h"
#include "graphics/Graphics.h"

namespace
{

// One frame of a vertical filmstrip: the whole width, one frame tall.
Bounds FrameBoundsAt(int x, int y, const BitmapRef& bitmap)
{
    return Bounds{x, y, x + bitmap.width, y + bitmap.FrameHeight()};
}

// The grayed text's alpha.
constexpr int kGrayedTextAlpha = 127;

} // namespace

// The base gets the union of both rectangles, so clicks on either reach this control; a null plug
// gets the standard style.
KnobTextControl::KnobTextControl(PluginBase* plug, const Bounds& textBounds, int knobX, int knobY,
                                 int paramIndex, const BitmapRef& bitmap, const TextStyle& style,
                                 double gearing)
    : KnobControl(plug, Union(textBounds, FrameBoundsAt(knobX, knobY, bitmap)), paramIndex, kVertical,
                  gearing),
      textBounds(textBounds), knobBounds(FrameBoundsAt(knobX, knobY, bitmap)), bitmap(bitmap),
      textAlpha(style.colour.A),
      clickStyle(plug && plug->PluginFormat() == PluginBase::kFormatRTAS ? kClickRtas : kClickStandard)
{
    // textStyle belongs to a base class, so it is set here rather than in the initializer list.
    textStyle = style;
}

KnobTextControl::~KnobTextControl() = default;

void KnobTextControl::OpenEntryOverText()
{
    if (paramIndex < 0 || !plug)
        return;
    PluginParam* param = plug->ParamAt(paramIndex);
    Graphics* graphics = plug->Editor();
    if (!param || !graphics)
        return;
    graphics->PromptParamValue(this, param, &textBounds);
    redrawAgain = true;
}

void KnobTextControl::MouseDown(int x, int y, const MouseState& mods)
{
    if (textBounds.Contains(x, y))
    {
        OpenEntryOverText();
        return;
    }
    if (clickStyle == kClickRtas && mods.alt)
    {
        KnobControl::MouseDoubleClick(x, y, mods);
        return;
    }
    // No movement, but the value goes to the plug-in (and so to the host) as an edit.
    MouseDrag(x, y, 0, 0, mods);
}

void KnobTextControl::MouseDoubleClick(int x, int y, const MouseState& mods)
{
    if (clickStyle == kClickRtas)
        OpenEntryOverText();
    else
        KnobControl::MouseDoubleClick(x, y, mods);
}

bool KnobTextControl::Render(Graphics& graphics)
{
    graphics.DrawBitmapFrame(bitmap, knobBounds, FilmstripFrame(value, bitmap.frames), &blend);

    char text[PluginParam::kFormatSize] = {};
    if (const PluginParam* param = plug ? plug->ParamAt(paramIndex) : nullptr)
        param->FormatCurrent(text, sizeof text);
    // The alpha comes from textAlpha, saved at construction, so ungraying restores the style's own
    // alpha.
    textStyle.colour.A = grayed ? kGrayedTextAlpha : textAlpha;
    // An empty string, from a missing parameter for instance, draws no text and still reports
    // success.
    if (!text[0])
        return true;
    return graphics.DrawTextInRect(textStyle, text, textBounds);
}
