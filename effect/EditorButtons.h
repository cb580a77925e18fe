#pragma once
// The two buttons of Grovane's editor.
//
// ResetButton: a click puts every parameter back to its default (Grovane::RestoreDefaults);
// a double click does nothing more, so it resets once. It draws frame 1 of its two-frame
// bitmap, which in the effect's artwork is transparent: the RESET label is painted on the
// background.
//
// AboutButton: opens and closes the About overlay. While closed it answers clicks only on
// the ABOUT label painted on the background and draws nothing; while open it covers the
// whole editor with the overlay image, and a click anywhere that no later control takes
// closes it. The hit area follows the state when the button is drawn, that is at the
// next redraw after a click.
//
// Both are bound to no parameter; owner is the plug-in they act on (borrowed).
// [editor thread, as Control]

#include "graphics/BitmapControl.h"
#include "graphics/SwitchControl.h"

class Grovane;

class ResetButton : public BitmapControl
{
public:
    // Bounds (x, y, x + bitmap width, y + frame height).
    ResetButton(Grovane* owner, int x, int y, const BitmapRef& bitmap);
    ~ResetButton() override;

    void MouseDown(int x, int y, const MouseState& mods) override;
    void MouseDoubleClick(int x, int y, const MouseState& mods) override;
};

class AboutButton : public SwitchControl
{
public:
    // The ABOUT label on the background, where the closed overlay takes clicks.
    static constexpr Bounds kClosedHitBounds{156, 407, 212, 426};

    // Bounds (x, y, x + bitmap width, y + frame height); the hit area starts closed.
    AboutButton(Grovane* owner, int x, int y, const BitmapRef& bitmap);
    ~AboutButton() override;

    // Steps the value as a switch (0 <-> 1 with a one-frame bitmap), then shows or hides
    // the overlay's texts and links through the owner.
    void MouseDown(int x, int y, const MouseState& mods) override;
    // Closed: takes clicks on the label only, draws nothing. Open: takes clicks on the
    // whole bounds and draws the overlay.
    bool Render(Graphics& graphics) override;

private:
    Bounds closedHitBounds;
};
