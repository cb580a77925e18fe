#pragma once
// Scripted input for an editor: a list of clicks, drags, wheel turns, keys and typed text
// at editor coordinates (pixels from the editor's top-left corner), for tests and demos.
//
// Text form: steps separated by ';' or new lines, blanks around them ignored:
//   click X,Y       left click            rclick X,Y   right click
//   dclick X,Y      left double click     drag X0,Y0 X1,Y1   left-button drag
//   wheel X,Y N     N wheel notches (negative: towards the user)
//   key NAME        a key pressed and released: a letter, a digit, space, enter, escape,
//                   tab, backspace, up, down, left, right, f1 to f12
//   type TEXT       the characters of TEXT (no ';') as typed, to the window with the focus
//   wait MS         let the editor run for MS milliseconds (0 to 60000)

#include <string>
#include <vector>

struct InputStep
{
    enum Kind
    {
        kClick,
        kRightClick,
        kDoubleClick,
        kDrag,
        kWheel,
        kKey,
        kType,
        kWait,
    };
    Kind kind = kClick;
    int x = 0, y = 0;   // position (start of a drag)
    int x1 = 0, y1 = 0; // end of a drag
    int amount = 0;     // wheel notches, or milliseconds to wait
    int key = 0;        // kKey: the Windows virtual-key code of NAME
    std::string text;   // kType: the characters; kKey: the name as written
};

// Parses script into steps; answers false with the reason (naming the step) in error.
bool ParseInputScript(const std::string& script, std::vector<InputStep>& steps, std::string& error);
