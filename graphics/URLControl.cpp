/*
 * Keeps a copy of its address and, on a press, passes it to the plug-in editor's LaunchURL; it
 * renders nothing.
 */
#include "graphics/URLControl.h"

#include "core/PluginBase.h"
#include "core/TextBuffer.h"
#include "graphics/Graphics.h"

URLControl::URLControl(PluginBase* plug, const Bounds& bounds, const char* text)
    : Control(plug, bounds, -1), address{}
{
    CopyText(address, kAddressSize, text);
}

URLControl::~URLControl() = default;

void URLControl::MouseDown(int, int, const MouseState&)
{
    Graphics* graphics = plug ? plug->Editor() : nullptr;
    // With no plug-in, no attached editor or an empty address, a press does nothing.
    if (address[0] != '\0' && graphics)
        graphics->LaunchURL(address, "", nullptr, nullptr);
}

bool URLControl::Render(Graphics&)
{
    return true;
}
