#pragma once
// GraphicsX11: the editor's X11 window. A child window of the host's window (the X window
// id handed to AttachToParent) shows the core's surface; every dirty rectangle reaches the
// screen as one XPutImage of that region of the surface.
//
// Threads: the window lives on a Display connection of the editor's own, and a thread of
// the editor's own (started by AttachToParent, joined by DetachWindow) reads its events,
// runs the redraw timer at the editor's frame rate and does all drawing. No Xlib call
// ever touches the host's connection, so nothing here needs the host's X lock or its
// idle calls (many Linux hosts send effEditIdle rarely or never). While the window is
// open that thread is the editor thread of the core: mouse, key and timer work run there.
// AttachToParent, DetachWindow and the destructor are called by the host's UI thread; they
// start and join the thread, so no two threads use the connection at once. The editor
// thread does its work holding the plug-in's instance lock (see LockInstance), so the
// host's dispatcher calls and the editor's work never overlap; other host threads reach
// the core only through SetControlsFromParam, which only stores values.
//
// Services: the text entry is drawn and edited inside the editor (X11 has no native edit
// field; a click in it places the caret, the arrows, Home and End move it); popup menus
// are a plain list window of our own; LaunchURL runs xdg-open; the folders come from
// /proc/self/exe, the library's own path and the XDG variables. Message
// boxes, file and colour dialogs have no fitting X11 form and answer as cancelled.

#include "graphics/Graphics.h"

#include <atomic>
#include <cstdint>
#include <thread>

struct _XDisplay;
union _XEvent;

class GraphicsX11 : public Graphics
{
public:
    // Room of the text the entry holds, terminator included (as the Windows field's).
    static constexpr int kEntryTextSize = 32;

    // plug is borrowed.
    GraphicsX11(PluginBase* plug, int width, int height, int frameRate);
    ~GraphicsX11() override;

    // ---- The window operations of Graphics. [editor thread]
    bool PaintRegion(const Bounds& bounds) override;
    void CancelTextEntry() override;
    // The core's resize, and the window follows. The host's window is the host's to size
    // (the plug-in asks it through the adapter).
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
    // parentWindow is an X window id (not a pointer). Answers none when there is no display
    // or the parent is not a window; attaching again while attached makes the window anew.
    // [host UI thread]
    void* AttachToParent(void* parentWindow) override;
    // Stops the editor's thread, destroys the window and closes the connection.
    // [host UI thread]
    void DetachWindow() override;
    // The editor window's X id as a pointer-sized value, or none.
    void* NativeWindow() override;
    void SpareWindowHook() override;
    // A PNG embedded in the library at build time (GraphicsX11Resources.h) when name ends
    // in ".png" (any case); else none.
    RasterBitmap* LoadImageResource(int resourceId, const char* name) override;

    // ---- Inspection (tests and tools). [editor thread, or any thread while detached]
    bool EntryOpen() const { return entryControl_ != nullptr; }
    const char* EntryText() const { return entryText_; }
    // The caret's place: the number of characters before it.
    int EntryCaret() const { return entryCaret_; }
    // Editor windows open in this process (this library). [any thread]
    static int OpenWindowCount();
    // Maps an X keysym to a KeyCode, or -1 when controls get no code for it.
    static int KeyCodeFor(unsigned long keysym);
    // Whether the entry for param accepts the typed character c: no control characters,
    // and what EntryCharacterAccepted allows.
    static bool EntryAccepts(const PluginParam* param, char c);

private:
    void Run();
    // The plug-in's instance lock, taken by the editor thread for each batch of events and
    // each tick. It is never waited for: the host's UI thread may hold it while it closes
    // the editor and waits for this thread (effEditClose arrives under the lock), so the
    // thread tries every millisecond until it gets the lock or is told to stop. Answers
    // false when told to stop (the lock is then not held).
    bool LockInstance();
    void UnlockInstance();
    void HandleEvent(_XEvent& event);
    void Tick();
    void EntryKey(_XEvent& event);
    void EndEntry(bool redraw);
    // Draws the entry box into the surface (background, text, caret).
    void DrawEntry();
    // The entry's text: where it starts (x of its left edge as drawn) and the x of the
    // caret before character index; the character boundary nearest to x.
    int EntryTextLeft();
    int EntryCaretX(int index);
    int EntryIndexAt(int x);
    // Draws the control under the entry again, then the entry over it.
    void RedrawEntry();
    void RedrawAll();

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long parent_ = 0;
    void* gc_ = nullptr;
    int depth_ = 0;
    void* visual_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool locked_ = false; // the editor thread holds the instance lock
    int wakePipe_[2] = {-1, -1};
    // Double clicks: time (ms) and place of the last left press.
    unsigned long lastPressTime_ = 0;
    int lastPressX_ = -100;
    int lastPressY_ = -100;
    // Text entry.
    Control* entryControl_ = nullptr;
    PluginParam* entryParam_ = nullptr;
    TextStyle entryStyle_;
    Bounds entryBounds_;
    char entryText_[kEntryTextSize] = {};
    int entryLimit_ = 0;
    bool entrySelected_ = false; // the whole text is selected: typing replaces it
    int entryCaret_ = 0;         // characters before the caret, 0..strlen(entryText_)
};
