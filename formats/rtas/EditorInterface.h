#pragma once
// EditorInterface: the plug-in's editor as the RTAS view glue drives it: opened inside a
// native parent window, closed, drawn, asked for its rectangle. The operations keep a
// fixed slot order (the destructor is slot 0; slots 5 to 7 are reserved and never
// called). [host's user-interface thread]

#include <cstdint>

class EditorInterface
{
public:
    virtual ~EditorInterface() = default;
    // Slot 1: opens the editor in parentWindow (a native window handle); a and b are not
    // used. Answers whether it opened.
    virtual bool Open(void* parentWindow, int16_t a, int16_t b) = 0;
    // Slot 2: closes the editor's window; answers whether there was one and it closed.
    virtual bool Close() = 0;
    // Slot 3: the host asks for a redraw of the area (pixels).
    virtual void Draw(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // Slot 4: the editor's rectangle in pixels, its top-left corner at (0, 0).
    virtual void GetRect(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) = 0;
    // Slots 5 to 7: reserved.
    virtual void ReservedSlot5() = 0;
    virtual void ReservedSlot6() = 0;
    virtual void ReservedSlot7(void* first, void* second, int32_t* third) = 0;
};
