#pragma once
// PluginCustomUI: the RTAS editor view's window glue. It registers the window class
// "PluginLocal", creates a child window of that class inside the host's window (centred
// horizontally, its bottom edge on the bottom of the host's client area) and attaches the
// plug-in's editor window to it. The editor redraws from its own window timer; Draw only
// marks every control dirty.
//
// Threads: host's user-interface thread only; no lock is taken here.
// Failures are thrown as the system's error code (uint32_t): a class registration that
// fails for any reason but the class existing already (construction), a child window that
// cannot be created (Open).
// Lifetime: the destructor neither destroys the child window nor unregisters the class;
// the editor window goes with DetachWindow (Close) or with the plug-in object.

#include "formats/rtas/EditorInterface.h"

#include <cstdint>

class Graphics;
class PluginBase;
class ProcessInterface;

class PluginCustomUI : public EditorInterface
{
public:
    // The window class of the child window, and its title.
    static constexpr const char* kWindowClass = "PluginLocal";
    static constexpr const char* kWindowTitle = "PluginCustomUI";

    // owner (borrowed, may be none) gives the module, the plug-in and its editor; the
    // editor reads the host's key map from now on. Registers the window class; throws its
    // error code when that fails.
    explicit PluginCustomUI(ProcessInterface* owner);
    ~PluginCustomUI() override;
    PluginCustomUI(const PluginCustomUI&) = delete;
    PluginCustomUI& operator=(const PluginCustomUI&) = delete;

    // Closes a window still open, creates the child window in parentWindow (none answers
    // false) and attaches the editor, inside the owner's resource context; throws the error code when the
    // child window cannot be made (parent window and module are then forgotten).
    bool Open(void* parentWindow, int16_t a, int16_t b) override;
    // Detaches the editor and destroys the child window; false without one. The plug-in
    // is not told that the editor closed.
    bool Close() override;
    // Marks every control of the editor dirty (the area is not used).
    void Draw(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    // (0, 0, editor width, editor height); 0 x 0 without an editor. Kept in the rectangle.
    void GetRect(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) override;
    void ReservedSlot5() override {}
    void ReservedSlot6() override {}
    void ReservedSlot7(void*, void*, int32_t* third) override
    {
        if (third)
            *third = 0;
    }

    // ---- Inspection (tests).
    void* ParentWindow() const { return parentWindow_; }
    void* ChildWindow() const { return childWindow_; }
    void* ModuleInstance() const { return moduleInstance_; }
    Graphics* Editor() const { return editor_; }

    // ---- The platform's window operations (PluginCustomUIWin.cpp / ...Posix.cpp).
    // Registers "PluginLocal" for module; an existing class counts as success. Throws the
    // error code otherwise.
    static void RegisterWindowClass(void* module);
    // The client area's size of window; 0 x 0 when it is none or not a window.
    static void ClientSize(void* window, int* width, int* height);
    // A visible child window of the class in parent at (x, y), width x height, shown and
    // painted; none with *error set when it cannot be made.
    static void* CreateChildWindow(void* parent, int x, int y, int width, int height, uint32_t* error);
    static bool DestroyChildWindow(void* child);

private:
    ProcessInterface* owner_;
    void* moduleInstance_ = nullptr;
    void* parentWindow_ = nullptr;
    void* childWindow_ = nullptr;
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t right_ = 0;
    int32_t bottom_ = 0;
    PluginBase* plug_ = nullptr;
    Graphics* editor_ = nullptr;
};
