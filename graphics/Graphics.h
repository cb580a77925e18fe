#pragma once
// Graphics: the platform-neutral core of the editor. It owns the editor's controls (list
// order is drawing order, index 0 the background) and its drawing surface, keeps the
// controls in step with the plug-in's parameters, redraws the dirty ones, routes mouse and
// key events to the topmost eligible control and offers the drawing primitives controls
// use. The window itself (timer, painting, text entry, menus, dialogs) belongs to a
// platform class derived from it, reached through the virtual operations below.
//
// Threads: everything runs on the editor thread, except SetControlsFromParam, which the
// plug-in also calls from host threads with its instance lock held; it only stores values
// and dirty flags on controls. The control list itself is not locked. The bitmap and font
// caches are process-wide and guarded by their own locks (GraphicsCaches.h).

#include "core/PtrList.h"
#include "core/TextBuffer.h"
#include "graphics/BitmapRef.h"
#include "graphics/Blend.h"
#include "graphics/Bounds.h"
#include "graphics/ColourRGBA.h"
#include "graphics/Control.h"
#include "graphics/KeyCode.h"
#include "graphics/MouseState.h"
#include "graphics/PopupMenu.h"
#include "graphics/TextStyle.h"

class PluginBase;
class PluginParam;
class RasterBitmap;

class Graphics
{
public:
    // plug is borrowed; width and height in pixels; frameRate in redraws per second.
    Graphics(PluginBase* plug, int width, int height, int frameRate);

    // ---- Virtual operations. Their order is part of the class's contract; the window
    // layer implements the abstract ones. [editor thread]

    // Copies bounds of the surface to the window; answers whether it did.
    virtual bool PaintRegion(const Bounds& bounds) = 0;
    // Sets bounds to where text would be drawn with style inside bounds (width and height
    // of the text, placed by the style's alignment); answers false when no font could be
    // made. Empty or absent text answers true and leaves bounds alone. May set
    // style.cachedFont.
    virtual bool MeasureText(TextStyle& style, const char* text, Bounds& bounds);
    // Ends an open text entry without applying it.
    virtual void CancelTextEntry() = 0;
    // Changes the editor's size: destroys every control and the surface, makes a new
    // surface and tells the plug-in. The caller adds the controls again.
    virtual void SetEditorSize(int width, int height);
    // Whether the editor has a window (NativeWindow() is not none).
    virtual bool IsAttached();
    // Answers "".
    virtual const char* SpareText();
    // A modal message box; type and the answer are the Windows MessageBox values.
    virtual int ShowMessageBox(const char* text, const char* caption, int type) = 0;
    // Shows menu at bounds; answers the menu or submenu holding the chosen item with its
    // chosenIndex set, or none. The menu stays the caller's.
    virtual PopupMenu* ShowPopupMenu(PopupMenu* menu, const Bounds& bounds) = 0;
    // Opens an in-place text field at bounds holding text; the typed text later goes to
    // control (ApplyEnteredValue through param, or SetValueFromText when param is none).
    virtual void OpenTextEntry(Control* control, const TextStyle& style, const Bounds& bounds,
                               const char* text, PluginParam* param) = 0;
    // Folder paths ending in the separator; out is emptied on failure.
    virtual void ExecutableFolder(TextBuffer& out) = 0;
    virtual void ModuleFolder(TextBuffer& out) = 0;
    virtual void DesktopFolder(TextBuffer& out) = 0;
    virtual void LocalAppDataFolder(TextBuffer& out) = 0;
    // File dialog: action 1 saves, any other opens. out holds the initial name and receives
    // the chosen path (empty on cancel); folder is the starting folder and receives the
    // chosen one; extensions is a space-separated list such as "png fxp".
    virtual void AskForFile(TextBuffer& out, int action, TextBuffer& folder, const char* extensions) = 0;
    // Colour dialog; on OK replaces R, G and B (not A) and answers true.
    virtual bool ChooseColour(ColourRGBA& colour, const char* prompt) = 0;
    // Opens url in the system's browser after an optional confirmation; confirmText and
    // errorText may be absent. Answers whether it was opened.
    virtual bool LaunchURL(const char* url, const char* caption, const char* confirmText,
                           const char* errorText) = 0;
    // Answers none.
    virtual void* SparePointer();
    // Creates the editor window as a child of the host's window (a native handle) and marks
    // every control dirty; answers the editor window, or none.
    virtual void* AttachToParent(void* parentWindow) = 0;
    // No operation.
    virtual void SpareHook1();
    virtual void SpareHook2();
    // Destroys the editor window; the controls and the surface stay.
    virtual void DetachWindow() = 0;
    // The editor window's native handle, or none.
    virtual void* NativeWindow() = 0;
    // Destroys every control, last first, and the surface. Cached bitmaps and fonts stay.
    virtual ~Graphics();
    // Hide the cursor during a drag and put it back where it was; no operation here.
    virtual void HideCursor();
    virtual void RestoreCursor();
    // Reserved for the window layer.
    virtual void SpareWindowHook() = 0;
    // Decodes the image resource resourceId (name tells its type, e.g. "knob.png");
    // answers a new bitmap owned by the caller, or none.
    virtual RasterBitmap* LoadImageResource(int resourceId, const char* name) = 0;

    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // ---- Building the editor. [editor thread]

    // The bitmap of resourceId from the process-wide cache, loading it through
    // LoadImageResource on first use. A failed load answers a reference with no bitmap and
    // a size of 0 x 0. The bitmap is borrowed from the cache.
    BitmapRef LoadBitmapResource(int resourceId, const char* name, int frames);
    // Loads resourceId and inserts an opaque bitmap control covering it at index 0; answers
    // the control, or none when the list cannot grow. Every other control moves up one
    // index, so a mouse capture in progress ends.
    Control* AddBackground(int resourceId, const char* name);
    // Appends a control, taking ownership; answers it, or none (and deletes it) when the
    // list cannot grow. Its index is its list position.
    Control* AddControl(Control* control);
    Control* ControlAt(int index) const { return controls.Get(index); }
    int ControlCount() const { return controls.Count(); }
    // Creates the drawing surface at the editor's size.
    void PrepareSurfaces();

    // ---- Parameters.

    // Moves every control bound to paramIndex to value; a plain value is first clamped to
    // the parameter's range and mapped through its curve. [any thread, instance lock held]
    void SetControlsFromParam(int paramIndex, double value, bool isNormalized);
    // Asks the user for a new value of param for control: a menu of the display texts for
    // enumerated parameters and booleans with texts (item i stands for value i; only the
    // values up to the parameter's maximum are offered, and a chosen index is held to its
    // range), a text field otherwise. Absent arguments do nothing. [editor thread]
    void PromptParamValue(Control* control, PluginParam* param, const Bounds* bounds);

    // ---- Redrawing. [editor thread]

    // Unions the bounds of every control that needs a redraw into bounds; answers whether
    // any did. The caller passes an empty rectangle.
    bool GatherDirty(Bounds& bounds) const;
    // Draws every visible control that intersects bounds, in list order, marks every
    // control clean and has the window show bounds; answers PaintRegion's answer (true with
    // no controls).
    bool RenderDirty(const Bounds& bounds);

    // ---- Drawing primitives for controls, clipped to the rectangle being redrawn.
    // [editor thread, inside RenderDirty]

    // Draws ref's bitmap into bounds, from (srcX, srcY) of the bitmap, with blend (source
    // alpha at full strength when absent). Answers true.
    bool DrawBitmapRegion(const BitmapRef& ref, const Bounds& bounds, int srcX, int srcY, const Blend* blend);
    // Draws frame (1-based) of ref's filmstrip into bounds. Answers true.
    bool DrawBitmapFrame(const BitmapRef& ref, const Bounds& bounds, int frame, const Blend* blend);
    // Draws text with style inside bounds; answers false when no font could be made. Empty
    // or absent text answers true. May set style.cachedFont. Inside RenderDirty the ink is
    // clipped to the rectangle being redrawn; called elsewhere (a window layer drawing its
    // own text), it is not.
    bool DrawTextInRect(TextStyle& style, const char* text, const Bounds& bounds);

    // ---- Events from the window layer, in editor pixels. [editor thread]

    void HandleMouseDown(int x, int y, const MouseState& mods);
    void HandleMouseUp(int x, int y, const MouseState& mods);
    void HandleMouseDrag(int x, int y, const MouseState& mods);
    // Answers false: the window does not capture the mouse for a double click.
    bool HandleDoubleClick(int x, int y, const MouseState& mods);
    void HandleWheel(int x, int y, const MouseState& mods, int notches);
    // Answers whether a control other than the background handled the key.
    bool HandleKey(int x, int y, int key);

    // ---- Accessors.

    PluginBase* Plug() const { return plug; }
    // The drawing surface, or none before PrepareSurfaces.
    RasterBitmap* Surface() const { return surface; }
    int EditorWidth() const { return width; }
    int EditorHeight() const { return height; }
    int FrameRate() const { return frameRate; }
    // Index of the control that owns the mouse, -1 for none.
    int CaptureIndex() const { return captureIndex; }
    const Bounds& DrawBounds() const { return drawBounds; }
    // Read and written by the RTAS editor view only: the parameter of the last modifier
    // click, -1 for none.
    int paramUnderMouse = -1;
    // RTAS editor view only: records in paramUnderMouse the parameter of the control holding
    // the mouse, else of the control at (x, y); -1 for the background, no control or a
    // control without a parameter. Answers it. [editor thread]
    int RecordParamUnderMouse(int x, int y);
    // Answers paramUnderMouse and sets it back to -1. [editor thread]
    int TakeParamUnderMouse();
    // RTAS editor view only: whether the host's key code is down (the host's key map), none
    // elsewhere. While set, the window layer takes the alt flag from host key 0x3A, hands a
    // click with host keys 0x3B and 0x37 down to the host, and passes owner-drawn item
    // messages up to the root window. Set before the window opens. [editor thread]
    bool (*hostKeyDown)(int keyCode) = nullptr;
    // AAX editor view only: the host's view container (borrowed), none until it is set.
    void* hostViewContainer = nullptr;

protected:
    // Index of the last control that is not hidden, not grayed and hit at (x, y), or -1.
    int FindTarget(int x, int y) const;
    // The control that owns the mouse, or none when there is no capture or the captured
    // control has left the list (or its index now names another control).
    Control* CapturedControl() const;
    // The captured control, else the target at (x, y); its index in *index. None when
    // neither exists.
    Control* CapturedOrTarget(int x, int y, int* index) const;
    void SetCapture(int index);
    void ReleaseCapture();
    // A text entry opened: the mouse gesture in progress (the press that opened it) ends
    // here. The captured control's parameter edit is ended with the host and the capture
    // released, so that the entry owns the following input and the press's release is
    // nobody's; a commit later reaches the host as an edit of its own. Nothing without a
    // capture. [editor thread]
    void EndGestureForEntry();
    // Text drawing and measuring share one routine: the font is found or made, coloured,
    // then asked to draw (or measure, when measureInto is given).
    bool TextInRect(TextStyle& style, const char* text, const Bounds& bounds, Bounds* measureInto);

    PluginBase* plug;
    OwnedPtrList<Control> controls;
    Bounds drawBounds;
    // RenderDirty is drawing the controls (text is then clipped to drawBounds).
    bool rendering = false;
    RasterBitmap* surface = nullptr;
    int width;
    int height;
    int frameRate;
    int captureIndex = -1;
    // The control captureIndex named when the capture began; checked on every use.
    Control* captured = nullptr;
    int lastMouseX = -1;
    int lastMouseY = -1;
    bool cursorHidden = false;
    int savedCursorX = -1;
    int savedCursorY = -1;
};

// The surface bitmap of this platform: a device bitmap GDI can draw into on Windows, a
// heap bitmap elsewhere. Owned by the caller.
RasterBitmap* CreateSurfaceBitmap(int width, int height);
