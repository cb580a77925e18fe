#pragma once
// GraphicsWin: the editor's Windows window. A child window of class "PluginWndClass" inside
// the host's window shows the core's surface; a timer (id 2, every 1000 / frameRate ms)
// redraws the dirty controls and copies their rectangle to the screen with one BitBlt;
// mouse and key messages become the core's events. It also gives the core its in-place
// text entry (an EDIT child) and popup menus here, and message boxes, file and colour
// dialogs, folder queries and URL launching (GraphicsDialogsWin.cpp).
//
// Threads: everything here runs on the thread that owns the editor window (the host's
// user-interface thread), including the process-wide open-window count and timer rate.
// Lifetime: the window comes and goes with AttachToParent / DetachWindow; the controls,
// the surface and the caches stay with the object. The destructor destroys the window
// before anything else, and the window procedure ignores a window whose user data does not
// name an editor owning that very window, so no message can reach a dead editor.

#include "graphics/Graphics.h"

#include <cstdint>

struct HWND__;
struct HINSTANCE__;
struct HFONT__;

class GraphicsWin : public Graphics
{
public:
    // The window class every editor window belongs to.
    static constexpr const char* kWindowClass = "PluginWndClass";
    // Identifier of the redraw timer and of the text entry child.
    static constexpr int kTimerId = 2;
    static constexpr int kEntryId = 99;
    // Room of the buffer the entered text is read into, terminator included.
    static constexpr int kEntryTextSize = 32;

    // Text entry states.
    enum EntryState : int
    {
        kEntryIdle = 0,
        kEntryFocused = 1,
        kEntryDrawn = 2, // a redraw happened while the entry was open
        kEntryCancel = 3,
        kEntryCommit = 4,
    };

    // plug is borrowed. The module whose resources hold the artwork defaults to the library
    // this code is linked into (ModuleHandle), else the program.
    GraphicsWin(PluginBase* plug, int width, int height, int frameRate);
    ~GraphicsWin() override;

    // ---- The window operations of Graphics. [editor thread]
    bool PaintRegion(const Bounds& bounds) override;
    void CancelTextEntry() override;
    // The core's resize (an open entry ends first, unapplied), and the windows follow.
    void SetEditorSize(int width, int height) override;
    int ShowMessageBox(const char* text, const char* caption, int type) override;
    PopupMenu* ShowPopupMenu(PopupMenu* menu, const Bounds& bounds) override;
    void OpenTextEntry(Control* control, const TextStyle& style, const Bounds& bounds, const char* text,
                       PluginParam* param) override;
    void ExecutableFolder(TextBuffer& out) override;
    void ModuleFolder(TextBuffer& out) override;
    void DesktopFolder(TextBuffer& out) override;
    void LocalAppDataFolder(TextBuffer& out) override;
    void AskForFile(TextBuffer& out, int action, TextBuffer& folder, const char* extensions) override;
    bool ChooseColour(ColourRGBA& colour, const char* prompt) override;
    bool LaunchURL(const char* url, const char* caption, const char* confirmText,
                   const char* errorText) override;
    // parentWindow is an HWND. A parent that is not a window answers none and changes
    // nothing; attaching again while attached re-creates the window at the old place.
    void* AttachToParent(void* parentWindow) override;
    void DetachWindow() override;
    void* NativeWindow() override;
    void HideCursor() override;
    void RestoreCursor() override;
    void SpareWindowHook() override;
    // A "PNG" resource of the module when name ends in ".png" (any case); else none.
    RasterBitmap* LoadImageResource(int resourceId, const char* name) override;

    // The module whose resources and file name the editor uses (an HINSTANCE).
    void SetModule(HINSTANCE__* module) { module_ = module; }
    HINSTANCE__* Module() const { return module_; }

    // ---- Inspection (tests and tools).
    int EntryStateNow() const { return entryState_; }
    HWND__* EntryWindow() const { return entryWindow_; }
    Control* EntryControl() const { return entryControl_; }
    // Editor windows open in this process (this library), and how often the window class
    // was registered so far.
    static int OpenWindowCount();
    static int ClassRegistrationCount();
    // Maps a Windows virtual key to a KeyCode, or -1 when controls get no code for it.
    static int KeyCodeFor(unsigned virtualKey);

private:
    friend struct GraphicsWinAccess;

    // The editor window's and the entry field's messages (the procedures in the .cpp
    // forward here once they have checked the window's user data).
    intptr_t HandleMessage(unsigned message, uintptr_t wParam, intptr_t lParam);
    intptr_t HandleEntryMessage(unsigned message, uintptr_t wParam, intptr_t lParam);
    void Tick();
    // WM_CTLCOLOREDIT: the entry's background and text colours from its control's style;
    // answers the brush, or 0 without an entry.
    intptr_t EntryColours(uintptr_t deviceContext);
    // Restores the entry's procedure, destroys it and its font, clears every entry field.
    void EndEntry();
    // Reads the field's text (bounded, terminated) and hands it to the control.
    void ApplyEntry();
    // The window was destroyed from outside (with its parent): forget it.
    void WindowGone();
    void ReleaseWindowClass();
    HWND__* TopLevelWindow();

    HINSTANCE__* module_ = nullptr;
    HWND__* window_ = nullptr;
    HWND__* parentWindow_ = nullptr;
    // Text entry.
    HWND__* entryWindow_ = nullptr;
    PluginParam* entryParam_ = nullptr;
    Control* entryControl_ = nullptr;
    void* entryPreviousProc_ = nullptr;
    HFONT__* entryFont_ = nullptr;
    int entryState_ = kEntryIdle;
    // Colour dialog's custom colours (COLORREF values).
    unsigned long customColours_[16] = {};
    // The host's top-level window, found once for message boxes, and its class name.
    HWND__* topWindow_ = nullptr;
    char topWindowClass_[256] = {};
};
