// Text drawing and measuring of the graphics core. Until the font engine is linked in,
// no font can be made: drawing and measuring answer false and draw nothing.
#include "graphics/Graphics.h"

bool Graphics::DrawTextInRect(TextStyle& style, const char* text, const Bounds& bounds)
{
    return TextInRect(style, text, bounds, nullptr);
}

bool Graphics::MeasureText(TextStyle& style, const char* text, Bounds& bounds)
{
    return TextInRect(style, text, bounds, &bounds);
}

bool Graphics::TextInRect(TextStyle&, const char* text, const Bounds&, Bounds*)
{
    return !text || !*text;
}
