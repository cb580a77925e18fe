#pragma once
// The library's views: a custom view lives in the host's view tree and draws the plug-in's
// contents; a view without resources (CNoResourceView) is the root a process hands the
// host, holding the custom views it creates from description texts. View classes are
// registered by name and factory with the group (CEffectGroup::RegisterCustomView).
// [host's user-interface thread]

#include "formats/rtas/library/RtasPlugInLibrary.h"

#include <cstdint>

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
    void SetBounds(const RtasRect& bounds) { bounds_ = bounds; }
    const RtasRect& Bounds() const { return bounds_; }

private:
    bool stateFlag_ = false;
    RtasRect bounds_;
};

// A view with no resources of its own: it owns the child views made in it and draws them.
class CNoResourceView : public CCustomView
{
public:
    static constexpr int kMaxChildren = 4;

    CNoResourceView() = default;
    // Deletes the children, last first.
    ~CNoResourceView() override;

    // Draws every child within its own bounds.
    void DrawContents(const RtasRect& area) override;
    // Creates a child from a description "!ClassName[...]": the class registered under
    // ClassName with the library's group makes the view, which gets bounds and is kept
    // (owned). Answers the child, or none for a malformed description, an unknown class, a
    // factory that answers none or a full view.
    CCustomView* CreateChildFromDescription(const char* description, const RtasRect& bounds);
    int ChildCount() const { return childCount_; }
    CCustomView* Child(int index) const
    {
        return index >= 0 && index < childCount_ ? children_[index] : nullptr;
    }

private:
    CCustomView* children_[kMaxChildren] = {};
    int childCount_ = 0;
};
