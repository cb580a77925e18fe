#pragma once
// The library's custom view: a view in the host's view tree whose contents the plug-in
// draws. Registered by class name and factory with the group (CEffectGroup::
// RegisterCustomView). [host's user-interface thread]

#include <cstdint>

// A view area in host coordinates: 16-bit top, left, bottom, right.
struct RtasRect
{
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

class CCustomView
{
public:
    CCustomView() = default;
    virtual ~CCustomView() = default;
    CCustomView(const CCustomView&) = delete;
    CCustomView& operator=(const CCustomView&) = delete;

    // Draws the view's contents within area. Base: nothing.
    virtual void DrawContents(const RtasRect& area) { (void)area; }
    // The view's state flag; its meaning is the host's.
    void SetStateFlag(bool on) { stateFlag_ = on; }
    bool StateFlag() const { return stateFlag_; }

private:
    bool stateFlag_ = false;
};
