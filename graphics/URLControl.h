#pragma once
// URLControl: an invisible clickable area over artwork drawn by other controls; a click
// opens its address through the window layer. [editor thread, as Control]

#include "graphics/Control.h"

class URLControl : public Control
{
public:
    static constexpr int kAddressSize = 256;

    // address (none counts as "") is truncated to 255 bytes.
    URLControl(PluginBase* plug, const Bounds& bounds, const char* address);
    ~URLControl() override;

    // Opens the address, when there is one, with no caption, confirmation or error text;
    // the answer is ignored.
    void MouseDown(int x, int y, const MouseState& mods) override;
    // Draws nothing; answers true.
    bool Render(Graphics& graphics) override;

    const char* Address() const { return address; }

protected:
    char address[kAddressSize];
};
