#pragma once
// MouseState: the buttons and modifier keys held during a mouse event, each 0 or 1.

struct MouseState
{
    bool left = false;
    bool right = false;
    bool shift = false;
    bool control = false;
    bool alt = false;
};
static_assert(sizeof(MouseState) == 5, "MouseState is five bytes");
