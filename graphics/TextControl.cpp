/*
 * Keeps its own copy of the text and style, draws the text through DrawTextInRect within its
 * bounds, and asks for a redraw when the text changes.
 */
#include "graphics/TextControl.h"

#include "graphics/Graphics.h"

TextControl::TextControl(PluginBase* plug, const Bounds& bounds, const TextStyle& style, const char* initial)
    : Control(plug, bounds, -1)
{
    textStyle = style;
    text.Set(initial);
}

TextControl::~TextControl() = default;

bool TextControl::Render(Graphics& graphics)
{
    // An empty text is not drawn but still counts as drawn.
    if (text.Empty())
        return true;
    return graphics.DrawTextInRect(textStyle, text.Get(), bounds);
}

void TextControl::SetText(const char* newText)
{
    text.Set(newText);
    MarkDirty(false);
}
