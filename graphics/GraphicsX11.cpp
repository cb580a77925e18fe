// Xlib names a type KeyCode, as the editor's key codes are named: X's is renamed here.
#define KeyCode XKeyCode
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef KeyCode

#include "graphics/GraphicsX11.h"

#include "core/PluginBase.h"
#include "core/PluginParam.h"
#include "graphics/EntryText.h"
#include "graphics/GraphicsWindow.h"
#include "graphics/GraphicsX11Resources.h"
#include "raster/FillBitmap.h"
#include "raster/PngLoader.h"
#include "raster/RasterBitmap.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's environment, handed by LaunchURL to the shell it spawns so that xdg-open sees the
// same variables as the host.
extern char** environ;

namespace
{
// Counts the editor windows attached at this moment across every GraphicsX11: AttachToParent adds
// one only after all its steps succeed, DetachWindow takes one away, and OpenWindowCount reads it.
std::atomic<int> openWindows{0};

// The Windows answer of a message box the user closed without choosing (IDCANCEL).
constexpr int kMessageBoxCancelled = 2;
// Presses closer than this (ms, pixels) make a double click, as the Windows default.
constexpr unsigned long kDoubleClickMs = 500;
// For example, a press at (10, 10) followed 300 ms later by one at (12, 9) is a double click; one
// at (13, 10) is not.
constexpr int kDoubleClickSlop = 2;

// gc_ is kept as a void pointer; this turns it back into Xlib's GC handle for the drawing calls.
GC Gc(void* gc)
{
    return static_cast<GC>(gc);
}

// Only Button1 (left) and Button3 (right) are reported, and Mod1 is taken as Alt; the middle
// button never appears in the state.
MouseState ModsFromState(unsigned state)
{
    MouseState mods;
    mods.left = (state & Button1Mask) != 0;
    mods.right = (state & Button3Mask) != 0;
    mods.shift = (state & ShiftMask) != 0;
    mods.control = (state & ControlMask) != 0;
    mods.alt = (state & Mod1Mask) != 0;
    return mods;
}

// X reports the buttons held before the event: a press adds its own button and a release
// takes it away, so that the core sees what Windows' mouse messages carry.
MouseState ModsForButton(unsigned state, unsigned button, bool pressed)
{
    MouseState mods = ModsFromState(state);
    // For example, a left press with state 0 gives left = true, and the left release, whose state
    // still carries Button1Mask, gives left = false.
    if (button == Button1)
        mods.left = pressed;
    else if (button == Button3)
        mods.right = pressed;
    return mods;
}

// Leaves out empty for an empty path and otherwise ends the folder with exactly one added slash:
// "/home/u" becomes "/home/u/", while "/usr/lib/" stays as it is.
void SetFolder(TextBuffer& out, const std::string& path)
{
    out.Clear();
    if (path.empty())
        return;
    std::string folder = path;
    if (folder.back() != '/')
        folder += '/';
    out.Set(folder.c_str());
}

// Keeps everything up to and including the last slash, so "/opt/x/plug.so" gives "/opt/x/"; a path
// without a slash gives "".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// $variable when set to an absolute path, else $HOME/fallback, else "".
std::string XdgFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    // An empty or relative value is ignored, and the fallback is used instead.
    if (value && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    // For example, HOME=/home/a with fallback ".local/share" gives "/home/a/.local/share".
    if (home && home[0] == '/')
        return std::string(home) + "/" + fallback;
    return std::string();
}

// A list window for ShowPopupMenu: one row per item, drawn into a bitmap by the text
// engine and shown with XPutImage. Rows are kRowHeight pixels.
constexpr int kRowHeight = 18;
// Every list has this width whatever its labels; ShowPopupMenu also uses it to keep the list
// inside the editor.
constexpr int kMenuWidth = 180;

// The text of row index. A prefix of 1 to 3 puts the 1-based number in front, zero-padded to that
// many digits (prefix 2, index 4 gives "05: Name"). A submenu gets " >" after the text, and a
// checked item gets "* " in front of everything, its number included. A missing item still gets
// its number.
std::string ItemLabel(const PopupMenu& menu, int index)
{
    const PopupMenuItem* item = menu.ItemAt(index);
    std::string text = item ? item->text.Get() : "";
    if (menu.prefix >= 1 && menu.prefix <= 3)
    {
        char number[16];
        static const char* const kFormats[] = {"%1d: ", "%02d: ", "%03d: "};
        std::snprintf(number, sizeof number, kFormats[menu.prefix - 1], index + 1);
        text = number + text;
    }
    if (item && item->submenu)
        text += " >";
    if (item && (item->flags & PopupMenuItem::kChecked))
        text = "* " + text;
    return text;
}

// A missing item (a row outside the menu) is never selectable, and neither are separators, grayed
// items or disabled items.
bool Selectable(const PopupMenuItem* item)
{
    return item &&
           !(item->flags & (PopupMenuItem::kSeparator | PopupMenuItem::kGrayed | PopupMenuItem::kDisabled));
}

// Puts width x height pixels of bitmap from (x, y) onto drawable at (x, y). The default
// 24-bit TrueColor visual takes the 0xAARRGGBB pixels as they are; other visuals get each
// pixel converted.
void PutPixels(Display* display, Drawable drawable, GC gc, Visual* visual, int depth, RasterBitmap& bitmap,
               int x, int y, int w, int h, int destX, int destY)
{
    if (w <= 0 || h <= 0 || !bitmap.PixelData())
        return;
    // Only when the visual stores red, green and blue in the low three bytes of a little-endian
    // 32-bit word can the bitmap's memory be handed to X unchanged.
    const bool direct = depth == 24 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                        visual->blue_mask == 0xFF && ImageByteOrder(display) == LSBFirst;
    if (direct)
    {
        // The image spans the whole bitmap, and RowStride counts pixels, so a row is RowStride * 4
        // bytes; x and y then pick the source rectangle inside it.
        XImage* image =
            XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                         reinterpret_cast<char*>(bitmap.PixelData()), static_cast<unsigned>(bitmap.Width()),
                         static_cast<unsigned>(bitmap.Height()), 32, bitmap.RowStride() * 4);
        if (!image)
            return;
        XPutImage(display, drawable, gc, image, x, y, destX, destY, static_cast<unsigned>(w),
                  static_cast<unsigned>(h));
        image->data = nullptr; // the pixels stay the bitmap's
        XDestroyImage(image);
        return;
    }
    // The slow path builds an image of just w x h pixels; a bytes_per_line of 0 lets Xlib work out
    // the row size itself.
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (!image)
        return;
    // The buffer belongs to the image from here on: XDestroyImage frees it together with the
    // image.
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * h));
    if (!image->data)
    {
        XDestroyImage(image);
        return;
    }
    // Places the top bits of an 8-bit value at the position of mask. For a 16-bit red mask of
    // 0xF800 the shift is 11 and there are 5 bits, so 0xFF becomes 0x1F << 11, which is 0xF800.
    auto channel = [](unsigned value, unsigned long mask)
    {
        if (!mask)
            return 0ul;
        int shift = 0;
        while (!(mask & 1))
        {
            mask >>= 1;
            ++shift;
        }
        unsigned long bits = 0;
        while (mask & 1)
        {
            mask >>= 1;
            ++bits;
        }
        return (static_cast<unsigned long>(value) >> (8 - std::min(bits, 8ul))) << shift;
    };
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
        {
            // Source rows are RowStride pixels apart, which is not necessarily the bitmap's width.
            const PackedPixel p = bitmap.PixelData()[(y + row) * bitmap.RowStride() + x + col];
            XPutPixel(image, col, row,
                      channel(PixelR(p), visual->red_mask) | channel(PixelG(p), visual->green_mask) |
                          channel(PixelB(p), visual->blue_mask));
        }
    XPutImage(display, drawable, gc, image, 0, 0, destX, destY, static_cast<unsigned>(w),
              static_cast<unsigned>(h));
    XDestroyImage(image);
}
} // namespace

// No window exists yet: AttachToParent creates it, together with the thread that drives it.
GraphicsX11::GraphicsX11(PluginBase* plug, int width, int height, int frameRate)
    : Graphics(plug, width, height, frameRate)
{
}

GraphicsX11::~GraphicsX11()
{
    // The thread and the window go first: nothing may draw with controls being destroyed.
    DetachWindow();
}

// The number of windows open across all editors, not only this one.
int GraphicsX11::OpenWindowCount()
{
    return openWindows.load();
}

// Maps a keysym to the editor's key codes. Both cases of a letter give the same upper-case key, so
// XK_b gives LetterKey('B'). Every other key gives -1, which HandleEvent leaves unhandled.
int GraphicsX11::KeyCodeFor(unsigned long keysym)
{
    switch (keysym)
    {
    case XK_space:
        return kKeySpace;
    case XK_Up:
        return kKeyUp;
    case XK_Down:
        return kKeyDown;
    case XK_Left:
        return kKeyLeft;
    case XK_Right:
        return kKeyRight;
    default:
        break;
    }
    if (keysym >= XK_0 && keysym <= XK_9)
        return DigitKey(static_cast<int>(keysym - XK_0));
    if (keysym >= XK_A && keysym <= XK_Z)
        return LetterKey(static_cast<char>('A' + (keysym - XK_A)));
    if (keysym >= XK_a && keysym <= XK_z)
        return LetterKey(static_cast<char>('A' + (keysym - XK_a)));
    return -1;
}

// ---- Window lifetime.

void* GraphicsX11::AttachToParent(void* parentWindow)
{
    // The host passes the X window id inside the pointer; 0 means there is no parent.
    const auto parent = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(parentWindow));
    if (parent == 0)
        return nullptr;
    // A second attach first tears down the window and the thread already in place.
    DetachWindow();

    // The editor opens its own connection to the server, separate from the host's, and only the
    // editor's thread reads events from it.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    // A parent that is not a window makes XGetWindowAttributes fail; the error handler of
    // the process must not see it, so the test runs with errors caught.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes{};
    const Status known = XGetWindowAttributes(display, parent, &attributes);
    // XSync makes the reply, or the error, arrive while the silent handler is still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!known)
    {
        XCloseDisplay(display);
        return nullptr;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes set{};
    set.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                     KeyReleaseMask | StructureNotifyMask;
    // With no background the server does not clear exposed areas, so the old pixels stay until
    // PutPixels paints over them.
    set.background_pixmap = None;
    const Window window =
        XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixmap, &set);
    if (!window)
    {
        XCloseDisplay(display);
        return nullptr;
    }
    // DetachWindow writes to this pipe to wake Run or a menu out of poll. It is non-blocking so
    // that writing to an already full pipe can never hang.
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
        // -1 marks both ends as having no pipe.
        wakePipe_[0] = wakePipe_[1] = -1;
        return nullptr;
    }
    XStoreName(display, window, "Plugin");
    XMapWindow(display, window);
    // The members are set only after every step before them has succeeded, so a failed attach
    // leaves the object unattached.
    display_ = display;
    window_ = window;
    parent_ = parent;
    gc_ = XCreateGC(display, window, 0, nullptr);
    depth_ = DefaultDepth(display, screen);
    visual_ = DefaultVisual(display, screen);
    XFlush(display);
    ++openWindows;
    // Every control is marked dirty so that the first Tick paints the whole editor into the new
    // window.
    for (int i = 0; i < ControlCount(); ++i)
        if (Control* control = ControlAt(i))
            control->MarkDirty(false);
    // stop_ is cleared before the thread starts; left set from an earlier detach, it would make
    // Run return at once.
    stop_ = false;
    // The thread starts last, once every member it uses has been set.
    thread_ = std::thread([this] { Run(); });
    // The handle returned is the child window's id, not the parent's.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_));
}

void GraphicsX11::DetachWindow()
{
    if (!display_)
        return;
    // The order matters. The flag is set and the pipe written to wake the thread, and the thread
    // is joined before any X object is freed, because it uses display_ until it ends.
    stop_ = true;
    if (wakePipe_[1] >= 0)
    {
        const char wake = 1;
        // The result is ignored: the byte only has to make the pipe readable, and a pipe too full
        // to take it already is.
        [[maybe_unused]] const ssize_t written = write(wakePipe_[1], &wake, 1);
    }
    if (thread_.joinable())
        thread_.join();
    // An open entry goes with the window.
    entryControl_ = nullptr;
    entryParam_ = nullptr;
    entryText_[0] = '\0';
    XFreeGC(display_, Gc(gc_));
    XDestroyWindow(display_, window_);
    // XSync waits until the server has handled the frees before the connection closes.
    XSync(display_, False);
    XCloseDisplay(display_);
    close(wakePipe_[0]);
    close(wakePipe_[1]);
    wakePipe_[0] = wakePipe_[1] = -1;
    display_ = nullptr;
    window_ = 0;
    parent_ = 0;
    gc_ = nullptr;
    --openWindows;
}

// Returns 0 while no window is attached.
void* GraphicsX11::NativeWindow()
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_));
}

// Nothing has to be done here on X11.
void GraphicsX11::SpareWindowHook()
{
}

// ---- The editor's thread.

void GraphicsX11::Run()
{
    // A frame rate of 0 or below means 25 ticks a second. A rate of 30 gives a period of 33333 µs.
    const int rate = frameRate > 0 ? frameRate : 25;
    const auto period = std::chrono::microseconds(1000000 / rate);
    auto next = std::chrono::steady_clock::now() + period;
    // The thread sleeps until the X connection has data, the wake pipe is written, or the next
    // tick is due.
    pollfd waits[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    while (!stop_)
    {
        auto now = std::chrono::steady_clock::now();
        if (XPending(display_) > 0 || now >= next)
        {
            // Events and ticks run with the plug-in's mutex held; LockInstance fails only when a
            // stop is asked for while it waits.
            if (!LockInstance())
                break;
            // Every queued event is handled before the tick, so the tick draws their results.
            while (!stop_ && XPending(display_) > 0)
            {
                XEvent event;
                XNextEvent(display_, &event);
                HandleEvent(event);
            }
            now = std::chrono::steady_clock::now();
            if (!stop_ && now >= next)
            {
                Tick();
                next += period;
                // For example, with a 40 ms period and a tick that ends 100 ms late, the next tick
                // comes 40 ms from now instead of three ticks in a row.
                if (next < now)
                    next = now + period; // a slow tick does not cause a burst of catch-up ticks
            }
            // The mutex is let go between rounds so that the plug-in's other users of it can take
            // it.
            UnlockInstance();
            continue;
        }
        // duration_cast rounds down, so the extra millisecond stops poll from waking just before
        // the tick is due and looping without sleeping.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
        poll(waits, 2, static_cast<int>(wait));
    }
    // Does nothing unless locked_ is still set when the loop is left.
    UnlockInstance();
}

// locked_ makes the lock re-entrant on this thread: ShowPopupMenu, called while Run holds it, gets
// true without locking again. TryLock is retried every millisecond so that stop_ can end the wait.
// Without a plug-in there is no mutex, and the lock succeeds unless stopping.
bool GraphicsX11::LockInstance()
{
    if (locked_)
        return true;
    if (!plug)
        return locked_ = !stop_;
    while (!stop_)
    {
        if (plug->Mutex().TryLock())
            return locked_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Releases only what LockInstance took, so a second call does nothing.
void GraphicsX11::UnlockInstance()
{
    if (!locked_)
        return;
    locked_ = false;
    if (plug)
        plug->Mutex().Unlock();
}

void GraphicsX11::HandleEvent(XEvent& event)
{
    switch (event.type)
    {
    case Expose:
    {
        Bounds update{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                      event.xexpose.y + event.xexpose.height};
        // Later exposures of the same burst join this one.
        XEvent more;
        // The exposed areas are joined into one bounding box: (0,0,10,10) and (20,5,30,15) give
        // (0,0,30,15).
        while (XCheckTypedWindowEvent(display_, window_, Expose, &more))
            update = Bounds{std::min(update.left, more.xexpose.x), std::min(update.top, more.xexpose.y),
                            std::max(update.right, more.xexpose.x + more.xexpose.width),
                            std::max(update.bottom, more.xexpose.y + more.xexpose.height)};
        // With no controls the surface is put on screen as it is; otherwise the joined area goes
        // to RenderDirty.
        if (ControlCount() == 0)
            PaintRegion(update);
        else
            RenderDirty(update);
        break;
    }
    case ButtonPress:
    {
        const unsigned button = event.xbutton.button;
        const int x = event.xbutton.x;
        const int y = event.xbutton.y;
        if (entryControl_)
        {
            // A left click in the field places the caret; any other click ends the entry
            // without applying it, and is not passed on.
            if (button == Button1 && entryBounds_.Contains(x, y))
            {
                entrySelected_ = false;
                entryCaret_ = EntryIndexAt(x);
                RedrawEntry();
            }
            else
                EndEntry(true);
            return;
        }
        // X reports the wheel as buttons 4 (up, given as +1) and 5 (down, given as -1).
        if (button == 4 || button == 5)
        {
            HandleWheel(x, y, ModsFromState(event.xbutton.state), button == 4 ? 1 : -1);
            return;
        }
        // Any other button, such as the horizontal scroll buttons 6 and 7, is ignored.
        if (button != Button1 && button != Button2 && button != Button3)
            return;
        // The editor takes the keyboard focus so that key presses reach it.
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        const MouseState mods = ModsForButton(event.xbutton.state, button, true);
        if (button == Button1)
        {
            // The time and position are reset after a double click so that a third press does not
            // make a second one. The -100 position lies outside the slop of every press in the
            // window. For example, presses at t=1000 at (10,10) and at t=1300 at (11,12) make a
            // double click, and the second press never reaches HandleMouseDown.
            const bool twice = event.xbutton.time - lastPressTime_ < kDoubleClickMs &&
                               std::abs(x - lastPressX_) <= kDoubleClickSlop &&
                               std::abs(y - lastPressY_) <= kDoubleClickSlop;
            if (twice)
            {
                lastPressTime_ = 0;
                lastPressX_ = lastPressY_ = -100;
                HandleDoubleClick(x, y, mods);
                return;
            }
            lastPressTime_ = event.xbutton.time;
            lastPressX_ = x;
            lastPressY_ = y;
        }
        HandleMouseDown(x, y, mods);
        break;
    }
    case ButtonRelease:
    {
        // With the entry open a release belongs to a press that opened the entry (whose
        // gesture ended then) or placed its caret.
        const unsigned button = event.xbutton.button;
        // Releases of the middle button are never passed on.
        if ((button == Button1 || button == Button3) && !entryControl_)
            HandleMouseUp(event.xbutton.x, event.xbutton.y,
                          ModsForButton(event.xbutton.state, button, false));
        break;
    }
    case MotionNotify:
    {
        // Only the latest position of a burst of motion counts.
        XEvent latest = event;
        // The loop body is empty on purpose: each call overwrites latest with the next queued
        // motion, so the last one remains.
        while (XCheckTypedWindowEvent(display_, window_, MotionNotify, &latest))
        {
        }
        // Motion with neither left nor right held is not reported: there is no hover.
        if ((latest.xmotion.state & (Button1Mask | Button3Mask)) && !entryControl_)
            HandleMouseDrag(latest.xmotion.x, latest.xmotion.y, ModsFromState(latest.xmotion.state));
        break;
    }
    case KeyPress:
    {
        if (entryControl_)
        {
            EntryKey(event);
            return;
        }
        // Index 0 gives the unshifted keysym, so Shift does not change the key that is reported.
        const KeySym keysym = XLookupKeysym(&event.xkey, 0);
        const int code = KeyCodeFor(keysym);
        // Keys the editor does not use stay unhandled: an X client cannot hand a key event
        // back to the host's own event loop.
        if (code >= 0)
            HandleKey(event.xkey.x, event.xkey.y, code);
        break;
    }
    default:
        break;
    }
}

void GraphicsX11::Tick()
{
    Bounds dirty;
    // Nothing is rendered unless GatherDirty reports a dirty area.
    if (!GatherDirty(dirty))
        return;
    RenderDirty(dirty);
}

bool GraphicsX11::PaintRegion(const Bounds& bounds)
{
    // Returns false, drawing nothing, while no window or no surface exists.
    if (!display_ || !surface)
        return false;
    Bounds put = bounds;
    if (entryControl_)
    {
        DrawEntry();
        put = Bounds{std::min(put.left, entryBounds_.left), std::min(put.top, entryBounds_.top),
                     std::max(put.right, entryBounds_.right), std::max(put.bottom, entryBounds_.bottom)};
    }
    // The area is clamped to the surface, and right and bottom never fall below left and top. For
    // example, (-5,10,900,50) on an 800-pixel-wide surface puts (0,10)-(800,50).
    const int left = std::clamp(put.left, 0, surface->Width());
    const int top = std::clamp(put.top, 0, surface->Height());
    const int right = std::clamp(put.right, left, surface->Width());
    const int bottom = std::clamp(put.bottom, top, surface->Height());
    PutPixels(display_, window_, Gc(gc_), static_cast<Visual*>(visual_), depth_, *surface, left, top,
              right - left, bottom - top, left, top);
    XFlush(display_);
    return true;
}

void GraphicsX11::RedrawAll()
{
    for (int i = 0; i < ControlCount(); ++i)
        if (Control* control = ControlAt(i))
            control->MarkDirty(false);
    Tick();
}

// ---- Text entry, drawn into the surface over the control it edits.

void GraphicsX11::OpenTextEntry(Control* control, const TextStyle& style, const Bounds& bounds,
                                const char* text, PluginParam* param)
{
    // Only one entry can be open at a time, and none without a window.
    if (!control || entryControl_ || !display_)
        return;
    entryControl_ = control;
    entryParam_ = param;
    entryStyle_ = style;
    // The copied style starts without the cached font of the style it came from.
    entryStyle_.cachedFont = nullptr;
    entryStyle_.colour = style.entryText;
    // The field covers one pixel more to the right and below than the bounds it is given.
    entryBounds_ = Bounds{bounds.left, bounds.top, bounds.right + 1, bounds.bottom + 1};
    // The limit is at least 1 and leaves room for the terminator: a maximum of 0 becomes 1, and a
    // very large one becomes kEntryTextSize - 1.
    entryLimit_ = std::clamp(control->EntryMaxChars(), 1, kEntryTextSize - 1);
    std::snprintf(entryText_, sizeof entryText_, "%s", text ? text : "");
    entryText_[entryLimit_] = '\0';
    // The whole text starts selected with the caret at its end, so the first character typed
    // replaces it.
    entrySelected_ = true;
    entryCaret_ = static_cast<int>(std::strlen(entryText_));
    // The field's pixels are drawn at once and with every redraw until it ends.
    PaintRegion(entryBounds_);
    // The press that opened the entry ends here: the host's edit is closed, and the
    // press's release goes to no control.
    EndGestureForEntry();
}

// Where the text starts. An empty field uses its alignment: one pixel in from the left, two in
// from the right, or the middle. Otherwise it is the left edge that MeasureText gives for the
// aligned text inside the field.
int GraphicsX11::EntryTextLeft()
{
    const Bounds& b = entryBounds_;
    if (entryText_[0] == '\0')
        return entryStyle_.align == TextStyle::kLeft    ? b.left + 1
               : entryStyle_.align == TextStyle::kRight ? b.right - 2
                                                        : (b.left + b.right) / 2;
    Bounds measured = b;
    MeasureText(entryStyle_, entryText_, measured);
    return measured.left;
}

// The caret x is the text's left edge plus the width of the first index characters. In "12.5",
// index 2 measures "12".
int GraphicsX11::EntryCaretX(int index)
{
    const int left = EntryTextLeft();
    if (index <= 0)
        return left;
    char before[kEntryTextSize] = {};
    std::snprintf(before, sizeof before, "%.*s", index, entryText_);
    Bounds measured = entryBounds_;
    MeasureText(entryStyle_, before, measured);
    return left + (measured.right - measured.left);
}

// Returns the caret position nearest to x. Because the comparison is strict, a tie goes to the
// lower index.
int GraphicsX11::EntryIndexAt(int x)
{
    const int length = static_cast<int>(std::strlen(entryText_));
    int best = 0;
    int bestDistance = std::abs(x - EntryCaretX(0));
    for (int i = 1; i <= length; ++i)
    {
        const int distance = std::abs(x - EntryCaretX(i));
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The edited control is redrawn first, so that the old field is gone from the surface, and the
// field is then painted over it, since PaintRegion draws the entry.
void GraphicsX11::RedrawEntry()
{
    entryControl_->MarkDirty(false);
    Tick();
    PaintRegion(entryBounds_);
}

void GraphicsX11::DrawEntry()
{
    if (!surface || !entryControl_)
        return;
    const Bounds& b = entryBounds_;
    // The field's background is always filled opaque, whatever alpha entryBackground has.
    const ColourRGBA back = entryStyle_.entryBackground;
    FillBitmapRect(surface, b.left, b.top, b.right - b.left, b.bottom - b.top,
                   MakePackedPixel(255, back.R, back.G, back.B), 1.0f, 0);
    const ColourRGBA ink = entryStyle_.entryText;
    Bounds measured = b;
    const bool hasText = entryText_[0] != '\0';
    // While the text is selected no caret is drawn.
    if (hasText && entrySelected_)
    {
        // A selected text shows inverted, as the Windows field shows its selection.
        MeasureText(entryStyle_, entryText_, measured);
        FillBitmapRect(surface, measured.left, b.top + 1, measured.right - measured.left,
                       b.bottom - b.top - 2, MakePackedPixel(255, ink.R, ink.G, ink.B), 1.0f, 0);
        TextStyle inverted = entryStyle_;
        inverted.colour = ColourRGBA{255, back.R, back.G, back.B};
        inverted.cachedFont = nullptr;
        DrawTextInRect(inverted, entryText_, b);
        return;
    }
    if (hasText)
        DrawTextInRect(entryStyle_, entryText_, b);
    // The caret before the character it stands at.
    FillBitmapRect(surface, std::clamp(EntryCaretX(entryCaret_), b.left, b.right - 1), b.top + 2, 1,
                   b.bottom - b.top - 4, MakePackedPixel(255, ink.R, ink.G, ink.B), 1.0f, 0);
}

bool GraphicsX11::EntryAccepts(const PluginParam* param, char c)
{
    // Control characters below 32 are refused before the parameter is asked about them.
    return static_cast<unsigned char>(c) >= 32 &&
           EntryCharacterAccepted(param, static_cast<unsigned char>(c));
}

void GraphicsX11::EntryKey(XEvent& event)
{
    char typed[8] = {};
    KeySym keysym = 0;
    // XLookupString applies the modifiers, so Shift+a gives "A"; n is the number of characters
    // produced.
    const int n = XLookupString(&event.xkey, typed, sizeof typed, &keysym, nullptr);
    if (keysym == XK_Return || keysym == XK_KP_Enter)
    {
        // The control, parameter and text are copied because EndEntry clears them before the text
        // is applied.
        Control* control = entryControl_;
        PluginParam* param = entryParam_;
        char text[kEntryTextSize];
        std::memcpy(text, entryText_, sizeof text);
        EndEntry(false);
        ApplyEnteredText(control, param, text);
        // The whole editor is redrawn, since applying the text can change any control.
        RedrawAll();
        return;
    }
    if (keysym == XK_Escape)
    {
        EndEntry(true);
        return;
    }
    int length = static_cast<int>(std::strlen(entryText_));
    // With the text selected, Backspace or Delete clears it, and an accepted character replaces
    // it: "440" selected, then typing '5', gives "5". Arrow, Home and End keys keep the text and
    // only drop the selection.
    if (entrySelected_ &&
        (keysym == XK_BackSpace || keysym == XK_Delete || (n == 1 && EntryAccepts(entryParam_, typed[0]))))
    {
        // Typing over a selection replaces it.
        entryText_[0] = '\0';
        length = entryCaret_ = 0;
        if (keysym == XK_BackSpace || keysym == XK_Delete)
        {
            entrySelected_ = false;
            RedrawEntry();
            return;
        }
    }
    entryCaret_ = std::clamp(entryCaret_, 0, length);
    char* at = entryText_ + entryCaret_;
    if (keysym == XK_BackSpace)
    {
        if (entryCaret_ == 0)
            return;
        // The move includes the terminator. In "abc" with the caret at 2, "c" and the terminator
        // move to index 1, giving "ac" with the caret at 1.
        std::memmove(at - 1, at, static_cast<std::size_t>(length - entryCaret_ + 1));
        --entryCaret_;
    }
    else if (keysym == XK_Delete)
    {
        if (entryCaret_ == length)
            return;
        // In "abc" with the caret at 1, two bytes ("c" and the terminator) move left, giving "ac"
        // with the caret unchanged.
        std::memmove(at, at + 1, static_cast<std::size_t>(length - entryCaret_));
    }
    else if (keysym == XK_Left || keysym == XK_Right || keysym == XK_Home || keysym == XK_End)
    {
        entryCaret_ = keysym == XK_Home  ? 0
                      : keysym == XK_End ? length
                                         : std::clamp(entryCaret_ + (keysym == XK_Left ? -1 : 1), 0, length);
    }
    else if (n == 1 && EntryAccepts(entryParam_, typed[0]))
    {
        // At the limit further characters are ignored.
        if (length >= entryLimit_)
            return;
        // The tail and its terminator move one place right to make room.
        std::memmove(at + 1, at, static_cast<std::size_t>(length - entryCaret_ + 1));
        *at = typed[0];
        ++entryCaret_;
    }
    else
        return;
    // Keys that change nothing have already returned without a redraw.
    entrySelected_ = false;
    RedrawEntry();
}

// Callers that pass false either redraw themselves or are losing the window. The selection flag is
// left as it is, and OpenTextEntry sets it again.
void GraphicsX11::EndEntry(bool redraw)
{
    entryControl_ = nullptr;
    entryParam_ = nullptr;
    entryText_[0] = '\0';
    entryCaret_ = 0;
    if (redraw)
        RedrawAll();
}

void GraphicsX11::CancelTextEntry()
{
    // The editor is redrawn only while there is a window to draw in.
    if (entryControl_)
        EndEntry(display_ != nullptr);
}

void GraphicsX11::SetEditorSize(int newWidth, int newHeight)
{
    // An unchanged size does nothing, not even end an open entry.
    if (newWidth == width && newHeight == height)
        return;
    EndEntry(false); // its control is destroyed with the others
    Graphics::SetEditorSize(newWidth, newHeight);
    // The X window follows only while one is attached and the size is positive.
    if (!display_ || newWidth < 1 || newHeight < 1)
        return;
    XResizeWindow(display_, window_, static_cast<unsigned>(newWidth), static_cast<unsigned>(newHeight));
    XFlush(display_);
}

// ---- Menus.

PopupMenu* GraphicsX11::ShowPopupMenu(PopupMenu* menu, const Bounds& bounds)
{
    // Any mouse capture is dropped and lastMouseX is set to -1 before the menu takes over the
    // pointer.
    ReleaseCapture();
    lastMouseX = -1;
    // Runs its own event loop on the editor's thread and returns the menu whose chosenIndex it
    // set, or null when nothing was chosen. A click on a submenu item replaces the list with that
    // submenu, so one level shows at a time.
    if (!menu || !display_ || menu->ItemCount() == 0)
        return nullptr;
    PopupMenu* shown = menu;
    PopupMenu* chosen = nullptr;
    bool done = false;
    while (!done)
    {
        const int rows = shown->ItemCount();
        // Each row is kRowHeight high, plus a one-pixel border at top and bottom: 5 rows give 92
        // pixels.
        const int h = rows * kRowHeight + 2;
        MemBitmap pixels;
        // If the bitmap cannot be made, the menu ends with nothing chosen.
        if (!pixels.SetSize(kMenuWidth, h) || !pixels.PixelData())
            return nullptr;
        auto draw = [&](int highlighted)
        {
            FillBitmapRect(&pixels, 0, 0, kMenuWidth, h, 0xFF404040, 1.0f, 0);
            FillBitmapRect(&pixels, 1, 1, kMenuWidth - 2, h - 2, 0xFFF0F0F0, 1.0f, 0);
            for (int i = 0; i < rows; ++i)
            {
                const PopupMenuItem* item = shown->ItemAt(i);
                const int top = 1 + i * kRowHeight;
                if (item && (item->flags & PopupMenuItem::kSeparator))
                {
                    FillBitmapRect(&pixels, 4, top + kRowHeight / 2, kMenuWidth - 8, 1, 0xFFA0A0A0, 1.0f, 0);
                    continue;
                }
                if (i == highlighted && Selectable(item))
                    FillBitmapRect(&pixels, 1, top, kMenuWidth - 2, kRowHeight, 0xFF3060C0, 1.0f, 0);
                TextStyle style;
                std::snprintf(style.face, sizeof style.face, "%s", "Arial");
                style.size = 13;
                style.align = TextStyle::kLeft;
                style.colour = !Selectable(item)  ? ColourRGBA{255, 128, 128, 128}
                               : i == highlighted ? ColourRGBA{255, 255, 255, 255}
                                                  : ColourRGBA{255, 0, 0, 0};
                // DrawTextInRect draws into surface, so the surface is swapped for the menu's
                // bitmap and put back before anything else can use it.
                RasterBitmap* saved = surface;
                surface = &pixels; // the text engine draws into the menu's bitmap for now
                DrawTextInRect(style, ItemLabel(*shown, i).c_str(),
                               Bounds{8, top + 2, kMenuWidth - 4, top + kRowHeight});
                surface = saved;
            }
        };
        // Below the control, kept inside the editor where it fits.
        const int x = std::clamp(bounds.left, 0, std::max(0, width - kMenuWidth));
        const int y = std::clamp(bounds.bottom, 0, std::max(0, height - h));
        XSetWindowAttributes set{};
        set.event_mask =
            ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
        set.background_pixmap = None;
        // The list is a child of the editor's window, so it is clipped to the editor.
        const Window list =
            XCreateWindow(display_, window_, x, y, kMenuWidth, static_cast<unsigned>(h), 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWEventMask | CWBackPixmap, &set);
        XMapRaised(display_, list);
        // The focus stays on the editor window; keys arrive from either window.
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        int highlighted = -1;
        draw(highlighted);
        PopupMenu* next = nullptr;
        bool close = false;
        while (!close && !stop_)
        {
            // The instance lock is let go while the menu waits for the user.
            if (XPending(display_) == 0)
            {
                // The plug-in's mutex is not held while the user decides. The 100 ms poll lets
                // stop_ be seen even when nothing happens.
                UnlockInstance();
                pollfd waits[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
                poll(waits, 2, 100);
                if (!LockInstance())
                    break;
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            // Keys come from the list or the editor, whichever lies under the pointer.
            if (event.type == KeyPress)
            {
                // Keys other than Escape are ignored.
                close = XLookupKeysym(&event.xkey, 0) == XK_Escape;
                continue;
            }
            if (event.xany.window == list)
            {
                if (event.type == Expose)
                    PutPixels(display_, list, Gc(gc_), static_cast<Visual*>(visual_), depth_, pixels, 0, 0,
                              kMenuWidth, h, 0, 0);
                else if (event.type == MotionNotify)
                {
                    // Integer division rounds toward zero, so the top border row gives row 0; rows
                    // past the end give no selectable item, and draw then highlights nothing.
                    const int row = (event.xmotion.y - 1) / kRowHeight;
                    if (row != highlighted)
                    {
                        highlighted = row;
                        draw(highlighted);
                        PutPixels(display_, list, Gc(gc_), static_cast<Visual*>(visual_), depth_, pixels, 0,
                                  0, kMenuWidth, h, 0, 0);
                    }
                }
                else if (event.type == ButtonRelease &&
                         (event.xbutton.button == Button1 || event.xbutton.button == Button3))
                {
                    const int row = event.xbutton.y >= 1 ? (event.xbutton.y - 1) / kRowHeight : -1;
                    const PopupMenuItem* item = shown->ItemAt(row);
                    // A release on a row that is not selectable leaves the list open.
                    if (Selectable(item))
                    {
                        close = true;
                        if (item->submenu)
                            next = item->submenu;
                        else
                        {
                            // chosenIndex is set on the level that holds the item, and that level
                            // is the menu returned.
                            shown->chosenIndex = row;
                            chosen = shown;
                        }
                    }
                }
            }
            else if (event.type == ButtonPress)
                close = true; // a press outside the list dismisses it
            else if (event.type == Expose && event.xany.window == window_)
                HandleEvent(event);
        }
        XDestroyWindow(display_, list);
        XFlush(display_);
        if (next && !stop_)
            shown = next;
        else
            done = true;
    }
    // When the window is closing, nothing is chosen or drawn.
    if (stop_)
        return nullptr; // the window is closing: nothing is chosen or drawn
    // Every control is redrawn once the menu has closed.
    RedrawAll();
    return chosen;
}

// ---- Services.

int GraphicsX11::ShowMessageBox(const char*, const char*, int)
{
    // X11 has no message box of its own, and a modal window of ours inside the host's
    // window could hide behind it: the user is taken to have closed the box (IDCANCEL).
    return kMessageBoxCancelled;
}

void GraphicsX11::AskForFile(TextBuffer& out, int, TextBuffer&, const char*)
{
    // No file dialog belongs to X11 itself (they come with toolkits): cancelled.
    out.Clear();
}

bool GraphicsX11::ChooseColour(ColourRGBA&, const char*)
{
    // No colour dialog belongs to X11 itself: cancelled, the colour unchanged.
    return false;
}

bool GraphicsX11::LaunchURL(const char* url, const char*, const char* confirmText, const char*)
{
    if (!url || !*url)
        return false;
    // A confirmation would need a message box, which X11 lacks: asked for one, the answer
    // is "no" and nothing is opened. The error text has no box to appear in either.
    if (confirmText)
        return false;
    // xdg-open runs in the background of a shell that exits at once (so no child is left
    // to reap); the address is the shell's argument, never part of its command text.
    const char* argv[] = {"/bin/sh", "-c", "xdg-open \"$1\" >/dev/null 2>&1 &", "sh", url, nullptr};
    pid_t child = 0;
    // posix_spawn passes the process environment, so xdg-open sees the same display and settings
    // as the host.
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    // Only the shell is waited for, and it exits as soon as xdg-open is started; a wait
    // interrupted by a signal is retried.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    // Success means the shell ran and started xdg-open; whether the address actually opened is not
    // seen.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void GraphicsX11::ExecutableFolder(TextBuffer& out)
{
    char path[4096] = {};
    // readlink does not add a terminator, so the length n is used and one byte is kept free. A
    // failure gives an empty folder.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    SetFolder(out, n > 0 ? FolderOf(std::string(path, static_cast<std::size_t>(n))) : std::string());
}

void GraphicsX11::ModuleFolder(TextBuffer& out)
{
    Dl_info info{};
    // dladdr on one of this code's own functions gives the file it was loaded from, the plug-in's
    // shared library. A failure or a relative name falls back to the executable's folder.
    if (dladdr(reinterpret_cast<void*>(&OpenWindowCount), &info) && info.dli_fname &&
        info.dli_fname[0] == '/')
        SetFolder(out, FolderOf(info.dli_fname));
    else
        ExecutableFolder(out); // linked into the program itself
}

void GraphicsX11::DesktopFolder(TextBuffer& out)
{
    SetFolder(out, XdgFolder("XDG_DESKTOP_DIR", "Desktop"));
}

void GraphicsX11::LocalAppDataFolder(TextBuffer& out)
{
    SetFolder(out, XdgFolder("XDG_DATA_HOME", ".local/share"));
}

RasterBitmap* GraphicsX11::LoadImageResource(int resourceId, const char* name)
{
    if (!name)
        return nullptr;
    // Only names ending in ".png", in any case, are loaded: "knob.PNG" is accepted and "knob.jpg"
    // gives null. The name is checked only for its extension, and the image is found by
    // resourceId.
    const char* dot = std::strrchr(name, '.');
    if (!dot || strcasecmp(dot + 1, "png") != 0)
        return nullptr;
    const EmbeddedResource* resource = FindEmbeddedResource(resourceId);
    return resource ? LoadPngMemory(resource->data, resource->size) : nullptr;
}

// ---- The platform's editor.

Graphics* CreateEditorWindow(PluginBase* plug, int width, int height, int frameRate)
{
    // The caller owns the new editor; it has no window until AttachToParent is called.
    return new GraphicsX11(plug, width, height, frameRate);
}
