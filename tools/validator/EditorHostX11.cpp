/*
 * Hosts a plug-in editor in a plain X11 top-level window. Create opens a display connection, makes
 * and maps the window, and hands both to an X11EditorHost, which owns them until it is destroyed.
 * The editor is given the window through ParentHandle. Pump drains the event queue for a while,
 * Send fakes user input through the XTest extension, Resources counts the windows nested inside,
 * and Capture reads back the pixels as RGB. Most calls begin or end with XSync, so that earlier
 * requests have reached the server before the next step is judged.
 */
#include "tools/validator/EditorHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace
{
// Counts every window below window at any depth, not only its direct children: a host window
// holding one editor child that itself holds two widgets gives 3. A failed XQueryTree, for example
// on a window already destroyed, counts as 0.
int CountDescendants(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return 0;
    int total = static_cast<int>(count);
    for (unsigned int i = 0; i < count; ++i)
        total += CountDescendants(display, children[i]);
    if (children != nullptr)
        XFree(children);
    return total;
}

// Each instance releases its display connection and its window in its destructor.
class X11EditorHost : public EditorHost
{
public:
    X11EditorHost(Display* display, Window window) : display_(display), window_(window) {}
    ~X11EditorHost() override
    {
        // The window is destroyed before the connection is closed, since the destroy request needs
        // the open connection.
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    // The X window ID is an integer; it is widened through uintptr_t so the plug-in receives it as
    // its parent handle.
    void* ParentHandle() override { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_)); }
    void Resize(int width, int height) override
    {
        XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
        // XSync waits until the server has processed the resize, so the new size holds when this
        // returns.
        XSync(display_, False);
    }
    void Pump(int milliseconds) override
    {
        // Runs at least one pass, even for 0 ms. Each pass flushes and discards every queued event
        // unhandled. It sleeps 1 ms only when a positive duration was asked, so Pump(0) is a
        // single drain.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        do
        {
            XSync(display_, False);
            while (XPending(display_) > 0)
            {
                XEvent event;
                XNextEvent(display_, &event);
            }
            if (milliseconds > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < end);
    }
    // Input goes through the X server (XTest), as a person's would arrive: the pointer is
    // moved to the point and the server hands the events to whatever window lies there or
    // has the keyboard focus.
    bool Send(const InputStep& step, std::string& whyNot) override
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        // The comma expressions below store the reason in whyNot and return false, the pattern
        // used for every failure in Send.
        if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor))
            return whyNot = "the X server has no XTEST extension", false;
        switch (step.kind)
        {
        case InputStep::kClick:
        case InputStep::kRightClick:
            MoveTo(step.x, step.y);
            // X button 1 is the left button and 3 the right.
            Button(step.kind == InputStep::kClick ? 1 : 3);
            break;
        case InputStep::kDoubleClick:
            MoveTo(step.x, step.y);
            Button(1);
            // Two full press-release pairs, each followed by Settle's 5 ms pause.
            Button(1);
            break;
        case InputStep::kDrag:
        {
            MoveTo(step.x, step.y);
            // The button is pressed once and held across all the intermediate moves.
            XTestFakeButtonEvent(display_, 1, True, CurrentTime);
            Settle();
            // In steps of at most 4 pixels, so that the editor sees a drag rather than a jump.
            const int steps =
                std::max(1, std::max(std::abs(step.x1 - step.x), std::abs(step.y1 - step.y)) / 4);
            // Each point is interpolated from the start with integer division, so the last step
            // lands exactly on (x1, y1). From (10, 10) to (50, 20): steps = 40 / 4 = 10, x goes
            // 14, 18, ..., 50 and y goes 11, 12, ..., 20. A zero-length drag still makes one move.
            for (int i = 1; i <= steps; ++i)
                MoveTo(step.x + (step.x1 - step.x) * i / steps, step.y + (step.y1 - step.y) * i / steps);
            XTestFakeButtonEvent(display_, 1, False, CurrentTime);
            Settle();
            break;
        }
        case InputStep::kWheel:
            // An amount of 0 moves the pointer without scrolling; an amount of -3 gives three
            // clicks of button 5.
            MoveTo(step.x, step.y);
            // Buttons 4 and 5 are the wheel turned away from and towards the user.
            for (int i = 0; i < std::abs(step.amount); ++i)
                Button(step.amount > 0 ? 4 : 5);
            break;
        case InputStep::kKey:
        {
            // A virtual key without a mapping and a keysym that no key produces both end the step
            // with a reason.
            const KeySym keysym = KeysymOfVirtualKey(step.key);
            if (keysym == NoSymbol || !Key(keysym))
                return whyNot = "no key on this keyboard for " + step.text, false;
            break;
        }
        case InputStep::kType:
            // Each byte is used as its own keysym, which matches X's Latin-1 keysyms for printable
            // ASCII. Typing stops at the first character no key produces, after the earlier
            // characters were already sent.
            for (const char c : step.text)
                if (!Key(static_cast<KeySym>(static_cast<unsigned char>(c))))
                    return whyNot = std::string("no key on this keyboard types '") + c + "'", false;
            break;
        case InputStep::kWait:
            break;
        }
        return true;
    }

    UiResources Resources() override
    {
        // XSync first, so windows the editor has just created or destroyed are reflected in the
        // count.
        XSync(display_, False);
        UiResources resources;
        resources.childWindows = CountDescendants(display_, window_);
        return resources;
    }

    bool Capture(int width, int height, CapturedPixels& out, std::string& whyNot) override
    {
        XSync(display_, False);
        XWindowAttributes attributes;
        // Non-positive sizes, and a window whose attributes cannot be read, are refused before any
        // image is requested.
        if (XGetWindowAttributes(display_, window_, &attributes) == 0 || width <= 0 || height <= 0)
            return whyNot = "no area to capture", false;
        // The requested area is clipped to the window's current size, so asking 800x600 of a
        // 640x480 window captures 640x480.
        width = std::min(width, attributes.width);
        height = std::min(height, attributes.height);
        // The window's contents with those of the windows inside it (the editor's).
        XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return whyNot = "cannot read the window's pixels", false;
        out.width = width;
        out.height = height;
        // rgb is row-major with 3 bytes per pixel, red first.
        out.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        std::size_t i = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const unsigned long pixel = XGetPixel(image, x, y);
                // Each channel is masked and shifted down to bit 0: with red_mask 0xFF0000, Shift
                // gives 16, and pixel 0x123456 yields red 0x12.
                out.rgb[i++] = static_cast<std::uint8_t>((pixel & image->red_mask) >> Shift(image->red_mask));
                out.rgb[i++] =
                    static_cast<std::uint8_t>((pixel & image->green_mask) >> Shift(image->green_mask));
                out.rgb[i++] =
                    static_cast<std::uint8_t>((pixel & image->blue_mask) >> Shift(image->blue_mask));
            }
        XDestroyImage(image);
        return true;
    }

private:
    // Lets the server deliver what was sent before the next event is made.
    void Settle()
    {
        // XSync only ensures the server has received the events; the 5 ms sleep gives the client
        // owning the target window time to read them.
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Moves the pointer to (x, y) of the parent window.
    void MoveTo(int x, int y)
    {
        // rootX and rootY start at the window-relative point, so that point is used as it is if
        // the translation fails.
        int rootX = x, rootY = y;
        Window child = 0;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
        // Screen -1 tells XTest to use the screen the pointer is on; the coordinates are relative
        // to the root window.
        XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
        Settle();
    }

    void Button(unsigned button)
    {
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
        Settle();
    }

    // Presses and releases the key that makes keysym, with Shift when the keysym is the
    // key's second one. False when no key makes it.
    bool Key(KeySym keysym)
    {
        // Keycode 0 means no key of the current keyboard mapping produces this keysym.
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        if (code == 0)
            return false;
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(display_, code, 1, &perCode);
        // Shift is pressed only when the keysym is the key's second symbol and not its first. On a
        // key giving a then A, 'A' is shifted and 'a' is not.
        const bool shifted = syms && perCode > 1 && syms[0] != keysym && syms[1] == keysym;
        if (syms)
            XFree(syms);
        // Without a Shift_L key, a second-symbol keysym is sent unshifted.
        const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
        if (shifted && shift)
            XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (shifted && shift)
            XTestFakeKeyEvent(display_, shift, False, CurrentTime);
        Settle();
        return true;
    }

    // The keysym of a Windows virtual-key code as the input script names keys.
    static KeySym KeysymOfVirtualKey(int key)
    {
        // Letters map to lower-case keysyms, so virtual key 'A' presses the a key without Shift.
        if (key >= 'A' && key <= 'Z')
            return XK_a + (key - 'A');
        if (key >= '0' && key <= '9')
            return XK_0 + (key - '0');
        // The twelve codes 0x70 to 0x7B map in order onto F1 to F12.
        if (key >= 0x70 && key <= 0x7B)
            return XK_F1 + (key - 0x70);
        switch (key)
        {
        case 0x20:
            return XK_space;
        case 0x0D:
            return XK_Return;
        case 0x1B:
            return XK_Escape;
        case 0x09:
            return XK_Tab;
        case 0x08:
            return XK_BackSpace;
        case 0x26:
            return XK_Up;
        case 0x28:
            return XK_Down;
        case 0x25:
            return XK_Left;
        case 0x27:
            return XK_Right;
        // Any other code gives NoSymbol, which Send reports as a missing key.
        default:
            return NoSymbol;
        }
    }

    // Bits below an 8-bit channel mask.
    static int Shift(unsigned long mask)
    {
        int shift = 0;
        // The mask != 0 test ends the loop for a zero mask, which gives 0; mask 0x00FF00 gives 8.
        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return shift;
    }

    Display* display_;
    Window window_;
};
} // namespace

namespace
{
Display* OpenDisplay(std::string& whyNot)
{
    // DISPLAY is checked first so that its absence gets its own message; XOpenDisplay(nullptr)
    // below reads the same variable.
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
    {
        whyNot = "no X display (DISPLAY is not set)";
        return nullptr;
    }
    // Plug-ins with X11 editors may talk to the display from their own threads.
    static const bool threads = XInitThreads() != 0;
    // The function-local static makes XInitThreads run once per process, on the first call and
    // before the first XOpenDisplay; the cast only marks the value as used.
    static_cast<void>(threads);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        whyNot = std::string("cannot open the X display ") + name;
    return display;
}
} // namespace

bool EditorHost::Available(std::string& whyNot)
{
    // Opens a connection only to prove that one can be made, then closes it.
    Display* display = OpenDisplay(whyNot);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}

std::unique_ptr<EditorHost> EditorHost::Create(int width, int height, std::string& whyNot)
{
    Display* display = OpenDisplay(whyNot);
    if (display == nullptr)
        return nullptr;
    const int screen = DefaultScreen(display);
    // The window sits at (0, 0) of the default screen with no border and a white background; width
    // and height give its initial size.
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                              static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "grovane-validate editor");
    XMapWindow(display, window);
    // XSync makes sure the window exists on the server before its ID is handed out as a parent.
    XSync(display, False);
    // The display connection and the window now belong to the host object.
    return std::make_unique<X11EditorHost>(display, window);
}
