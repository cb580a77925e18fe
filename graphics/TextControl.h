#pragma once
// TextControl: a fixed text drawn with its style inside its bounds; bound to no parameter.
// [editor thread, as Control]

#include "core/TextBuffer.h"
#include "graphics/Control.h"

class TextControl : public Control
{
public:
    // Copies style and text (none counts as "").
    TextControl(PluginBase* plug, const Bounds& bounds, const TextStyle& style, const char* text);
    ~TextControl() override;

    // Draws the text unless it is empty; answers the drawing's answer (true when empty).
    bool Render(Graphics& graphics) override;

    const char* Text() const { return text.Get(); }
    // Replaces the text and marks the control for redraw.
    void SetText(const char* newText);

protected:
    TextBuffer text{128};
};
