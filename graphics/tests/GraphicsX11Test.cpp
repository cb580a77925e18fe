// The editor's X11 window on a real X server (Xvfb): the surface reaching the window by
// dirty rectangles, input arriving through the server (XTEST) as the core's events, the
// text entry drawn and edited in the editor, X resources across open/close cycles, key
// translation and the services' answers.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Xlib's KeyCode type is renamed: the editor's key codes carry that name.
#define KeyCode XKeyCode
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef KeyCode

#include "graphics/GraphicsX11.h"
#include "graphics/GraphicsX11Resources.h"
#include "graphics/KnobControl.h"
#include "graphics/tests/GraphicsFixtures.h"
#include "graphics/tests/X11ResourceCount.h"
#include "raster/FillBitmap.h"
#include "raster/PngLoader.h"

namespace
{
constexpr PackedPixel kBackground = 0xFF204060;
constexpr PackedPixel kLow = 0xFF00C000;
constexpr PackedPixel kHigh = 0xFFC00000;

void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Writes bitmap as a PNG (for looking at the window by eye).
void WritePngForTest(MemBitmap& bitmap, const char* path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.Width());
    image.height = static_cast<png_uint_32>(bitmap.Height());
    image.format = PNG_FORMAT_BGRA; // PackedPixel's bytes in memory
    EXPECT_NE(png_image_write_to_file(&image, path, 0, bitmap.PixelData(), bitmap.RowStride() * 4, nullptr),
              0)
        << path;
}

// A plain rectangle of one colour.
class Swatch : public Control
{
public:
    Swatch(const Bounds& bounds, PackedPixel colour) : Control(nullptr, bounds, -1), colour(colour) {}
    bool Render(Graphics& g) override
    {
        FillBitmapRect(g.Surface(), bounds.left, bounds.top, bounds.right - bounds.left,
                       bounds.bottom - bounds.top, colour, 1.0f, 0);
        return true;
    }
    PackedPixel colour;
};

// Shows its parameter's value as a colour: kLow below one half, kHigh from one half up.
// A press opens the value entry over it, as the effect's value texts do.
class ValueSwatch : public Control
{
public:
    ValueSwatch(PluginBase* plug, const Bounds& bounds, int paramIndex) : Control(plug, bounds, paramIndex) {}
    bool Render(Graphics& g) override
    {
        FillBitmapRect(g.Surface(), bounds.left, bounds.top, bounds.right - bounds.left,
                       bounds.bottom - bounds.top, Value() < 0.5 ? kLow : kHigh, 1.0f, 0);
        return true;
    }
    void MouseDown(int, int, const MouseState&) override
    {
        plug->Editor()->PromptParamValue(this, plug->ParamAt(paramIndex), &bounds);
    }
};

// A knob drawn as a plain rectangle; its dragging is KnobControl's.
class PlainKnob : public KnobControl
{
public:
    using KnobControl::KnobControl;
    bool Render(Graphics& g) override
    {
        FillBitmapRect(g.Surface(), bounds.left, bounds.top, bounds.right - bounds.left,
                       bounds.bottom - bounds.top, kLow, 1.0f, 0);
        return true;
    }
};

// A press shows a menu of three items, the second grayed; the outcome is kept: the chosen
// index, -1 for none, -2 before any menu closed.
class MenuButton : public Control
{
public:
    MenuButton(PluginBase* plug, const Bounds& bounds) : Control(plug, bounds, -1) {}
    bool Render(Graphics& g) override
    {
        FillBitmapRect(g.Surface(), bounds.left, bounds.top, bounds.right - bounds.left,
                       bounds.bottom - bounds.top, kHigh, 1.0f, 0);
        return true;
    }
    void MouseDown(int, int, const MouseState&) override
    {
        PopupMenu menu;
        menu.AddItem(new PopupMenuItem("First"));
        menu.AddItem(new PopupMenuItem("Grayed", PopupMenuItem::kGrayed));
        menu.AddItem(new PopupMenuItem("Third"));
        PopupMenu* chosen = plug->Editor()->ShowPopupMenu(&menu, bounds);
        outcome = chosen == &menu ? menu.chosenIndex : -1;
    }
    std::atomic<int> outcome{-2};
};

// The test's own connection with a top-level window standing in for the host's.
class Host
{
public:
    explicit Host(int width = 240, int height = 160)
    {
        // An X server started without -noreset refuses connections while it resets after
        // its last client left (scripts/xvfb.sh starts it with -noreset; a display of the
        // developer's own may not be): a few retries.
        for (int attempt = 0; attempt < 50 && !display; ++attempt)
            if (!(display = XOpenDisplay(nullptr)))
                Sleep(20);
        if (!display)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, 0, 0);
        XMapRaised(display, window);
        XSync(display, False);
    }
    ~Host()
    {
        if (!display)
            return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    void* Parent() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }

    // The window's pixel (x, y) as 0xRRGGBB (24-bit TrueColor display).
    unsigned Pixel(int x, int y)
    {
        XSync(display, False);
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xFFFFFFFF;
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return static_cast<unsigned>(p & 0xFFFFFF);
    }

    void MoveTo(int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        Flush();
    }
    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
        Flush();
    }
    void Key(KeySym keysym)
    {
        const XKeyCode code = XKeysymToKeycode(display, keysym);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        Flush();
    }
    void Type(const char* text)
    {
        for (; *text; ++text)
            Key(static_cast<KeySym>(static_cast<unsigned char>(*text)));
    }
    void Flush()
    {
        XSync(display, False);
        Sleep(15);
    }

    Display* display = nullptr;
    Window window = 0;
};

struct X11Editor : ::testing::Test
{
    void SetUp() override
    {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            GTEST_SKIP() << "no X display (DISPLAY is not set)";
        host = std::make_unique<Host>();
        ASSERT_NE(host->display, nullptr) << "cannot open the X display " << name;
        plug.SetUpEffectParams();
        editor = new GraphicsX11(&plug, 200, 120, 50);
        plug.AttachEditor(editor);
        editor->PrepareSurfaces();
        editor->AddControl(new Swatch({0, 0, 200, 120}, kBackground));
        editor->AddControl(new ValueSwatch(&plug, {20, 20, 80, 40}, 1));
        editor->AddControl(new PlainKnob(&plug, {120, 20, 180, 100}, 2, KnobControl::kVertical, 2.0));
        // The plug-in's values reach the controls first (and become their defaults).
        for (int i = 0; i < 4; ++i)
            editor->SetControlsFromParam(i, plug.ParamAt(i)->Value(), false);
    }
    void TearDown() override
    {
        if (editor)
            editor->DetachWindow();
    }

    EditorPlugin plug{4, "1-1 2-2", 1, 0};
    GraphicsX11* editor = nullptr; // owned by plug
    std::unique_ptr<Host> host;
};

} // namespace

TEST_F(X11Editor, TheSurfaceReachesTheWindowAndParameterChangesFollowAtTheNextTick)
{
    ASSERT_NE(editor->AttachToParent(host->Parent()), nullptr);
    EXPECT_EQ(GraphicsX11::OpenWindowCount(), 1);
    Sleep(150);
    EXPECT_EQ(host->Pixel(0, 0), kBackground & 0xFFFFFF);
    EXPECT_EQ(host->Pixel(199, 119), kBackground & 0xFFFFFF);
    EXPECT_EQ(host->Pixel(20, 20), kLow & 0xFFFFFF); // Frequency 80 of 10..2000 on curve 3
    EXPECT_EQ(host->Pixel(79, 39), kLow & 0xFFFFFF);
    EXPECT_EQ(host->Pixel(80, 40), kBackground & 0xFFFFFF);
    // Outside the editor the parent keeps its own black.
    EXPECT_EQ(host->Pixel(220, 140), 0u);

    // From a host thread, under the instance lock as the contract asks: the editor's next
    // tick repaints the control.
    {
        PlugLockGuard lock(plug.Mutex());
        editor->SetControlsFromParam(1, 0.9, true);
    }
    Sleep(150);
    EXPECT_EQ(host->Pixel(50, 30), kHigh & 0xFFFFFF);
    editor->DetachWindow();
    EXPECT_EQ(GraphicsX11::OpenWindowCount(), 0);
    EXPECT_EQ(editor->NativeWindow(), nullptr);
}

TEST_F(X11Editor, ADragOnAKnobThroughTheServerMovesItsParameter)
{
    ASSERT_NE(editor->AttachToParent(host->Parent()), nullptr);
    Sleep(100);
    const double before = plug.ParamAt(2)->Value();
    host->MoveTo(150, 80);
    host->Button(1, true);
    for (int y = 76; y >= 40; y -= 4)
        host->MoveTo(150, y);
    host->Button(1, false);
    Sleep(100);
    editor->DetachWindow();
    // 40 pixels up a knob 80 tall with gearing 2: a quarter of the range, upwards.
    EXPECT_GT(plug.ParamAt(2)->Value(), before);
    EXPECT_GT(editor->ControlAt(2)->Value(), 0.0);
}

TEST_F(X11Editor, TypedTextGoesThroughTheEntryDrawnInTheEditor)
{
    ASSERT_NE(editor->AttachToParent(host->Parent()), nullptr);
    Sleep(100);
    host->MoveTo(50, 30);
    host->Button(1, true);
    host->Button(1, false);
    Sleep(60);
    // The entry shows the current text selected: inverted, text colour behind it.
    unsigned selected = 0;
    for (int x = 21; x < 80 && !selected; ++x)
        if (host->Pixel(x, 30) == 0)
            selected = 1;
    EXPECT_EQ(selected, 1u);
    // Letters are refused by a number's entry; digits and the point are taken.
    host->Type("2a5");
    host->Type("0.5");
    Sleep(60);
    EXPECT_STREQ(editor->EntryText(), "250.5");
    host->Key(XK_Return);
    Sleep(100);
    editor->DetachWindow();
    EXPECT_NEAR(plug.ParamAt(1)->Value(), 250.5, 1e-9); // through the normalized value
    EXPECT_FALSE(editor->EntryOpen());
}

TEST_F(X11Editor, EscapeAndAClickElsewhereLeaveTheValueAlone)
{
    ASSERT_NE(editor->AttachToParent(host->Parent()), nullptr);
    Sleep(100);
    for (const bool byEscape : {true, false})
    {
        host->MoveTo(50, 30);
        host->Button(1, true);
        host->Button(1, false);
        host->Type("999");
        if (byEscape)
            host->Key(XK_Escape);
        else
        {
            host->MoveTo(100, 100);
            host->Button(1, true);
            host->Button(1, false);
        }
        Sleep(80);
        EXPECT_NEAR(plug.ParamAt(1)->Value(), 80.0, 1e-9) << byEscape;
        EXPECT_EQ(host->Pixel(50, 30), kLow & 0xFFFFFF) << byEscape; // the control, drawn again
    }
}

// A click on a value box opens the entry: the click's edit ends with it and its release
// reaches no control; clicks in the field place the caret; the typed value reaches the host
// as one edit of its own.
TEST_F(X11Editor, AValueBoxClickLeavesNoGestureOpenAndTheMousePlacesTheCaret)
{
    ASSERT_NE(editor->AttachToParent(host->Parent()), nullptr);
    Sleep(100);
    auto calls = [this]
    {
        PlugLockGuard lock(plug.Mutex());
        std::string all;
        for (const std::string& call : plug.hostCalls)
            all += (all.empty() ? "" : "; ") + call;
        return all;
    };
    auto caret = [this]
    {
        PlugLockGuard lock(plug.Mutex());
        return editor->EntryCaret();
    };
    auto click = [this](int x, int y)
    {
        host->MoveTo(x, y);
        host->Button(1, true);
        host->Button(1, false);
        Sleep(60);
    };
    click(50, 30);
    ASSERT_TRUE(editor->EntryOpen());
    EXPECT_STREQ(editor->EntryText(), "80.00");
    EXPECT_EQ(calls(), "begin 1; end 1");
    // "80.00" centred in the field (20..81): the far ends of the field are the text's ends.
    click(79, 30);
    EXPECT_EQ(caret(), 5);
    click(21, 30);
    ASSERT_TRUE(editor->EntryOpen()) << "a click in the field ended the entry";
    EXPECT_EQ(caret(), 0);
    host->Type("1");
    Sleep(60);
    EXPECT_STREQ(editor->EntryText(), "180.00");
    EXPECT_EQ(caret(), 1);
    host->Key(XK_Right);
    host->Key(XK_BackSpace);
    host->Key(XK_Home);
    host->Key(XK_Delete);
    host->Key(XK_End);
    host->Type("5");
    Sleep(60);
    EXPECT_STREQ(editor->EntryText(), "0.005");
    host->Key(XK_Home);
    host->Type("12");
    Sleep(60);
    EXPECT_STREQ(editor->EntryText(), "120.005");
    host->Key(XK_Return);
    Sleep(100);
    EXPECT_FALSE(editor->EntryOpen());
    char set[40];
    std::snprintf(set, sizeof set, "set 1 %.4f", plug.ParamAt(1)->NormalizeValue(120.005));
    EXPECT_EQ(calls(), std::string("begin 1; end 1; begin 1; ") + set + "; end 1");
    editor->DetachWindow();
    EXPECT_NEAR(plug.ParamAt(1)->Value(), 120.005, 1e-9);
}

// The server asking for part of the editor's window (an Expose, here from the host clearing
// that area) gets exactly that part drawn again from the controls and put on the screen: a
// control changed without being marked dirty shows its new state there only.
TEST_F(X11Editor, AnExposedPartIsRepaintedExactly)
{
    ASSERT_NE(editor->AttachToParent(host->Parent()), nullptr);
    Sleep(100);
    ASSERT_EQ(host->Pixel(50, 30), kLow & 0xFFFFFF);
    {
        PlugLockGuard lock(plug.Mutex());
        editor->ControlAt(1)->SetValue(0.9); // kHigh once drawn; not marked dirty
    }
    const auto window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(editor->NativeWindow()));
    XClearArea(host->display, window, 20, 20, 30, 20, True); // the control's left half
    host->Flush();
    Sleep(100);
    for (int y = 20; y < 40; y += 5)
    {
        EXPECT_EQ(host->Pixel(20, y), kHigh & 0xFFFFFF) << y;
        EXPECT_EQ(host->Pixel(49, y), kHigh & 0xFFFFFF) << y;
        EXPECT_EQ(host->Pixel(50, y), kLow & 0xFFFFFF) << y;
        EXPECT_EQ(host->Pixel(79, y), kLow & 0xFFFFFF) << y;
    }
    EXPECT_EQ(host->Pixel(19, 30), kBackground & 0xFFFFFF);
    {
        PlugLockGuard lock(plug.Mutex());
        EXPECT_EQ(editor->DrawBounds(), (Bounds{20, 20, 50, 40}));
    }
}

// Hosts close the editor from a dispatcher call that holds the instance lock, perhaps while
// the editor thread has input to handle: the close must not wait for that thread forever.
TEST_F(X11Editor, ClosingUnderTheInstanceLockWhileInputWaitsDoesNotDeadlock)
{
    ASSERT_NE(editor->AttachToParent(host->Parent()), nullptr);
    Sleep(100);
    const double before = plug.ParamAt(2)->Value();
    plug.Mutex().Lock();
    host->MoveTo(150, 80);
    host->Button(1, true);
    host->MoveTo(150, 40);
    host->Button(1, false);
    Sleep(50);
    const auto start = std::chrono::steady_clock::now();
    editor->DetachWindow();
    const auto took = std::chrono::steady_clock::now() - start;
    plug.Mutex().Unlock();
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(editor->NativeWindow(), nullptr);
    // The input waited for the lock and was dropped with the window.
    EXPECT_EQ(plug.ParamAt(2)->Value(), before);
}

// The list opens below the control, held inside the editor: x = min(90, 200 - 180) = 20,
// y = min(110, 120 - (3 x 18 + 2)) = 64; row i spans y 65 + 18 i to 83 + 18 i.
TEST_F(X11Editor, MenusAreAListWindowInsideTheEditor)
{
    auto* button = new MenuButton(&plug, {90, 90, 110, 110});
    editor->AddControl(button);
    ASSERT_NE(editor->AttachToParent(host->Parent()), nullptr);
    Sleep(100);
    // Each press a few pixels from the last, so that two presses never make a double click.
    int at = 93;
    auto open = [&]
    {
        at += 4;
        host->MoveTo(at, at);
        host->Button(1, true);
        host->Button(1, false);
        Sleep(80);
    };
    open();
    EXPECT_EQ(host->Pixel(20, 64), 0x404040u); // the list's border
    EXPECT_EQ(host->Pixel(198, 100), 0xF0F0F0u);
    EXPECT_EQ(host->Pixel(19, 64), kBackground & 0xFFFFFF);
    if (const char* path = std::getenv("GROVANE_X11_MENU_PNG"))
    {
        XImage* image = XGetImage(host->display, host->window, 0, 0, 200, 120, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        MemBitmap shot(200, 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x)
                shot.PixelData()[y * shot.RowStride() + x] =
                    0xFF000000u | static_cast<PackedPixel>(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        WritePngForTest(shot, path);
    }
    // A grayed item is not taken; the third is.
    host->MoveTo(60, 65 + 18 + 9);
    host->Button(1, true);
    host->Button(1, false);
    Sleep(50);
    EXPECT_EQ(button->outcome.load(), -2);
    host->MoveTo(60, 65 + 2 * 18 + 9);
    host->Button(1, true);
    host->Button(1, false);
    Sleep(80);
    EXPECT_EQ(button->outcome.load(), 2);
    EXPECT_EQ(host->Pixel(198, 100), kBackground & 0xFFFFFF); // the list is gone
    // Escape, and a press outside the list, choose nothing.
    open();
    EXPECT_EQ(host->Pixel(198, 100), 0xF0F0F0u); // open again
    host->Key(XK_Escape);
    Sleep(50);
    EXPECT_EQ(button->outcome.load(), -1);
    button->outcome = -2;
    open();
    host->MoveTo(5, 5);
    host->Button(1, true);
    host->Button(1, false);
    Sleep(50);
    EXPECT_EQ(button->outcome.load(), -1);
    // Closing the editor while a menu is open ends the menu with nothing chosen.
    button->outcome = -2;
    open();
    editor->DetachWindow();
    EXPECT_EQ(button->outcome.load(), -1);
}

TEST_F(X11Editor, OpenCloseCyclesLeaveNoWindowsPixmapsOrConnections)
{
    if (!HasXResource(host->display))
        GTEST_SKIP() << "the X server has no X-Resource extension";
    const ServerResources before = CountResources(host->display);
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        ASSERT_NE(editor->AttachToParent(host->Parent()), nullptr);
        Sleep(cycle % 5 == 0 ? 60 : 0);
        const ServerResources open = CountResources(host->display);
        EXPECT_EQ(open.clients, before.clients + 1) << cycle;
        EXPECT_EQ(open.windows, before.windows + 1) << cycle;
        editor->DetachWindow();
        EXPECT_EQ(CountResources(host->display), before) << cycle;
    }
    // Attaching twice makes the window anew rather than a second one.
    editor->AttachToParent(host->Parent());
    editor->AttachToParent(host->Parent());
    EXPECT_EQ(CountResources(host->display).windows, before.windows + 1);
    editor->DetachWindow();
    EXPECT_EQ(CountResources(host->display), before);
}

TEST_F(X11Editor, AParentThatIsNotAWindowIsRefused)
{
    EXPECT_EQ(editor->AttachToParent(nullptr), nullptr);
    EXPECT_EQ(editor->AttachToParent(reinterpret_cast<void*>(std::uintptr_t{0x7FFFFFF})), nullptr);
    EXPECT_EQ(editor->NativeWindow(), nullptr);
    EXPECT_EQ(GraphicsX11::OpenWindowCount(), 0);
}

TEST(GraphicsX11Keys, KeysymsMapToTheCoresKeyCodes)
{
    const struct
    {
        unsigned long keysym;
        int code;
    } cases[] = {
        {XK_space, kKeySpace}, {XK_Up, kKeyUp},     {XK_Down, kKeyDown}, {XK_Left, kKeyLeft},
        {XK_Right, kKeyRight}, {XK_0, DigitKey(0)}, {XK_9, DigitKey(9)}, {XK_a, LetterKey('A')},
        {XK_z, kKeyLetterZ},   {XK_A, 15},          {XK_Z, 40},          {XK_Return, -1},
        {XK_Escape, -1},       {XK_F1, -1},         {XK_KP_0, -1},       {XK_exclam, -1},
        {XK_bracketleft, -1},  {XK_grave, -1},      {XK_braceleft, -1},  {XK_at, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GraphicsX11::KeyCodeFor(c.keysym), c.code) << std::hex << c.keysym;
}

TEST(GraphicsX11Entry, CharactersAcceptedByParameterKind)
{
    TestPlugin plug;
    plug.SetUpEffectParams();
    PluginParam* real = plug.ParamAt(0);
    PluginParam whole;
    whole.SetupInt("Steps", 1, 0, 10, "");
    const struct
    {
        const PluginParam* param;
        char c;
        bool accepted;
    } cases[] = {
        {real, '5', true},   {real, '.', true},    {real, '-', true},    {real, '+', true},
        {real, 'e', false},  {real, ' ', false},   {&whole, '7', true},  {&whole, '.', false},
        {&whole, '-', true}, {nullptr, 'x', true}, {nullptr, ' ', true}, {nullptr, '\t', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GraphicsX11::EntryAccepts(c.param, c.c), c.accepted) << c.c;
}

TEST(GraphicsX11Services, DialogsWithoutAnX11FormAnswerCancelled)
{
    EditorPlugin plug;
    GraphicsX11 g(&plug, 100, 100, 25);
    EXPECT_EQ(g.ShowMessageBox("text", "caption", 3), 2);
    TextBuffer file, folder;
    file.Set("preset.fxp");
    folder.Set("/tmp/");
    g.AskForFile(file, 1, folder, "fxp");
    EXPECT_STREQ(file.Get(), "");
    EXPECT_STREQ(folder.Get(), "/tmp/");
    ColourRGBA colour{255, 1, 2, 3};
    EXPECT_FALSE(g.ChooseColour(colour, "prompt"));
    EXPECT_EQ(colour.R, 1);
    EXPECT_EQ(colour.B, 3);
    // Without a window, a menu shows nothing and chooses nothing.
    PopupMenu menu;
    menu.AddItem(new PopupMenuItem("one"));
    EXPECT_EQ(g.ShowPopupMenu(&menu, {0, 0, 10, 10}), nullptr);
}

TEST(GraphicsX11Services, FoldersComeFromTheXdgVariablesAndTheProcess)
{
    EditorPlugin plug;
    GraphicsX11 g(&plug, 100, 100, 25);
    TextBuffer out;
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/tester", 1);
    setenv("XDG_DATA_HOME", "/data/here", 1);
    setenv("XDG_DESKTOP_DIR", "/desk/top/", 1);
    g.LocalAppDataFolder(out);
    EXPECT_STREQ(out.Get(), "/data/here/");
    g.DesktopFolder(out);
    EXPECT_STREQ(out.Get(), "/desk/top/");
    // Unset or relative (which the XDG rules ignore): under HOME.
    unsetenv("XDG_DATA_HOME");
    setenv("XDG_DESKTOP_DIR", "relative", 1);
    g.LocalAppDataFolder(out);
    EXPECT_STREQ(out.Get(), "/home/tester/.local/share/");
    g.DesktopFolder(out);
    EXPECT_STREQ(out.Get(), "/home/tester/Desktop/");
    unsetenv("XDG_DESKTOP_DIR");
    setenv("HOME", savedHome.c_str(), 1);

    g.ExecutableFolder(out);
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(out.Get(), exe);
    g.ModuleFolder(out); // linked into the test program: its folder
    EXPECT_EQ(out.Get(), exe);
}

TEST(GraphicsX11Services, LaunchUrlHandsTheAddressToXdgOpenUntouched)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("grovane_xdg_open_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path record = dir / "opened.txt";
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record.string() << "'\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);

    EditorPlugin plug;
    GraphicsX11 g(&plug, 100, 100, 25);
    // Shell characters in the address stay characters of the address.
    const char* url = "https://example.com/a?b=1&c=$(touch x);d`e`";
    EXPECT_TRUE(g.LaunchURL(url, "", nullptr, nullptr));
    std::string opened;
    for (int i = 0; i < 100 && opened.empty(); ++i)
    {
        Sleep(20);
        std::ifstream in(record);
        opened.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(opened, url);
    EXPECT_FALSE(std::filesystem::exists("x"));

    // A confirmation cannot be asked: nothing is opened.
    std::filesystem::remove(record);
    EXPECT_FALSE(g.LaunchURL("https://example.com/", "", "Open?", "failed"));
    EXPECT_FALSE(g.LaunchURL("", "", nullptr, nullptr));
    Sleep(200);
    EXPECT_FALSE(std::filesystem::exists(record));
    setenv("PATH", savedPath.c_str(), 1);
    std::filesystem::remove_all(dir);
}

TEST(GraphicsX11Resources, EmbeddedPngsLoadByIdAndOnlyForPngNames)
{
    std::ifstream file(GROVANE_TEST_PNG, std::ios::binary);
    static const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                                  std::istreambuf_iterator<char>()};
    ASSERT_GT(bytes.size(), 8u);
    static const EmbeddedResource table[] = {{9001, bytes.data(), bytes.size()}};
    RegisterEmbeddedResources(table, 1);
    ASSERT_NE(FindEmbeddedResource(9001), nullptr);
    EXPECT_EQ(FindEmbeddedResource(9001)->size, bytes.size());
    EXPECT_EQ(FindEmbeddedResource(9002), nullptr);

    EditorPlugin plug;
    GraphicsX11 g(&plug, 100, 100, 25);
    std::unique_ptr<RasterBitmap> reference(LoadPngFile(GROVANE_TEST_PNG, false));
    ASSERT_TRUE(reference);
    std::unique_ptr<RasterBitmap> loaded(g.LoadImageResource(9001, "cursor.PNG"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Width(), reference->Width());
    EXPECT_EQ(loaded->Height(), reference->Height());
    EXPECT_EQ(loaded->PixelData()[0], reference->PixelData()[0]);
    EXPECT_EQ(g.LoadImageResource(9001, "cursor.bmp"), nullptr);
    EXPECT_EQ(g.LoadImageResource(9001, nullptr), nullptr);
    EXPECT_EQ(g.LoadImageResource(9002, "none.png"), nullptr);
}
