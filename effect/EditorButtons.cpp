/*
 * Two editor buttons that act on their Grovane owner. ResetButton restores every parameter's
 * default when pressed. AboutButton toggles like a switch and tells the owner whether the About
 * overlay shows. Each time it renders, AboutButton also swaps its hit area between the small label
 * and its full bounds.
 */
#include "effect/EditorButtons.h"

#include "effect/Grovane.h"

ResetButton::ResetButton(Grovane* owner, int x, int y, const BitmapRef& bitmap)
    : BitmapControl(owner, x, y, -1, bitmap)
{
}

ResetButton::~ResetButton() = default;

void ResetButton::MouseDown(int, int, const MouseState&)
{
    // plug is the Grovane object given to the constructor.
    if (plug)
        static_cast<Grovane*>(plug)->RestoreDefaults();
}

void ResetButton::MouseDoubleClick(int, int, const MouseState&)
{
    // The first click of the pair has reset already.
}

AboutButton::AboutButton(Grovane* owner, int x, int y, const BitmapRef& bitmap)
    : SwitchControl(owner, x, y, -1, bitmap), closedHitBounds(kClosedHitBounds)
{
    hitBounds = closedHitBounds;
}

AboutButton::~AboutButton() = default;

void AboutButton::MouseDown(int x, int y, const MouseState& mods)
{
    // The base class steps value first, so the owner is told the new state.
    SwitchControl::MouseDown(x, y, mods);
    if (plug)
        static_cast<Grovane*>(plug)->SetAboutVisible(value >= 0.5);
}

bool AboutButton::Render(Graphics& graphics)
{
    // Below 0.5 the switch is off and the overlay is closed.
    if (value < 0.5)
    {
        hitBounds = closedHitBounds;
        return true;
    }
    hitBounds = bounds;
    return BitmapControl::Render(graphics);
}
