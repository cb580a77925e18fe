// The editor's Windows window under a real window system (Wine on the virtual display):
// class registration, key and wheel translation, the text entry's states and filtering,
// popup menus, the confirmation of URL launching, resizing with the host's windows, and
// the window's pixels against the surface the core drew.
#include "graphics/GraphicsWin.h"
#include "graphics/tests/GraphicsFixtures.h"
#include "graphics/tests/WinTestEditor.h"
#include "raster/SysBitmap.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::vector<WPARAM> hostKeys; // WM_KEYDOWN arriving at the host window

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN)
        hostKeys.push_back(wParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

// A top-level window standing in for the host's; child windows of it are made on request.
class HostWindow
{
public:
    HostWindow(int width = 400, int height = 300)
    {
        WNDCLASSA windowClass{};
        if (!GetClassInfoA(GetModuleHandleA(nullptr), "GrovaneTestHost", &windowClass))
        {
            windowClass.lpfnWndProc = HostProc;
            windowClass.hInstance = GetModuleHandleA(nullptr);
            windowClass.lpszClassName = "GrovaneTestHost";
            RegisterClassA(&windowClass);
        }
        window = CreateWindowExA(0, "GrovaneTestHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                 width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        SetForegroundWindow(window);
        hostKeys.clear();
    }
    ~HostWindow() { DestroyWindow(window); }
    HWND window;
};

void Pump(int milliseconds)
{
    const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    do
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(1);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

BOOL CALLBACK CountWindow(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int ChildWindowsOf(HWND parent)
{
    int count = 0;
    EnumChildWindows(parent, CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

void Tick(GraphicsWin& editor)
{
    SendMessageA(static_cast<HWND>(editor.NativeWindow()), WM_TIMER, GraphicsWin::kTimerId, 0);
}

std::string FieldText(HWND field)
{
    char text[128] = {};
    GetWindowTextA(field, text, sizeof text);
    return text;
}

void Type(HWND field, const char* characters)
{
    for (const char* c = characters; *c; ++c)
        SendMessageA(field, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(*c)), 0);
}

// A plug-in with the product's four parameters, an integer one and a list.
class WinPlugin : public EditorPlugin
{
public:
    WinPlugin() : EditorPlugin(6)
    {
        SetUpEffectParams();
        ParamAt(4)->SetupInt("Steps", 3, 0, 10);
        ParamAt(5)->SetupEnum("Mode", 0, 3);
        ParamAt(5)->AddDisplayText(0, "Soft");
        ParamAt(5)->AddDisplayText(1, "Hard");
        ParamAt(5)->AddDisplayText(2, "Wide");
    }
};

// A control that records the text it is given, with a settable entry limit.
class TextTaker : public LogControl
{
public:
    TextTaker(std::vector<std::string>* log, const Bounds& bounds, int maxChars)
        : LogControl(log, "taker", bounds)
    {
        entryMaxChars = maxChars;
    }
    void SetValueFromText(const char* text) override { texts.emplace_back(text); }
    std::vector<std::string> texts;
};

struct EditorInHost : ::testing::Test
{
    void SetUp() override
    {
        editor = std::make_unique<GraphicsWin>(&plug, 200, 150, 25);
        editor->PrepareSurfaces();
        editor->AddBackground(-1, "none.png"); // no bitmap: an empty background control
        knob = static_cast<LogControl*>(
            editor->AddControl(new LogControl(&log, "knob", {0, 0, 200, 150}, 0, &plug)));
        ASSERT_NE(editor->AttachToParent(host.window), nullptr);
        window = static_cast<HWND>(editor->NativeWindow());
        POINT inside{100, 75};
        ClientToScreen(window, &inside);
        SetCursorPos(inside.x, inside.y);
        log.clear();
    }
    void TearDown() override { editor.reset(); }

    // Opens a text entry for parameter param over the control.
    HWND OpenEntry(int param, Control* control = nullptr, const Bounds& bounds = {20, 20, 70, 36})
    {
        editor->OpenTextEntry(control ? control : knob, knob->Style(), bounds, "",
                              param >= 0 ? plug.ParamAt(param) : nullptr);
        return editor->EntryWindow();
    }

    HostWindow host;
    WinPlugin plug;
    std::vector<std::string> log;
    std::unique_ptr<GraphicsWin> editor;
    LogControl* knob = nullptr;
    HWND window = nullptr;
};

} // namespace

TEST(GraphicsWinClass, RegisteredOnceForTwoEditorsAndUnregisteredOnce)
{
    HostWindow host;
    WinPlugin plug;
    GraphicsWin a(&plug, 100, 100, 25);
    GraphicsWin b(&plug, 100, 100, 25);
    WNDCLASSA info;
    const int registrations = GraphicsWin::ClassRegistrationCount();
    ASSERT_EQ(GraphicsWin::OpenWindowCount(), 0);
    ASSERT_FALSE(GetClassInfoA(a.Module(), "PluginWndClass", &info));

    ASSERT_NE(a.AttachToParent(host.window), nullptr);
    EXPECT_EQ(GraphicsWin::ClassRegistrationCount(), registrations + 1);
    ASSERT_NE(b.AttachToParent(host.window), nullptr);
    EXPECT_EQ(GraphicsWin::ClassRegistrationCount(), registrations + 1);
    EXPECT_EQ(GraphicsWin::OpenWindowCount(), 2);
    char name[64] = {};
    GetClassNameA(static_cast<HWND>(a.NativeWindow()), name, sizeof name);
    EXPECT_STREQ(name, "PluginWndClass");

    a.DetachWindow();
    EXPECT_TRUE(GetClassInfoA(a.Module(), "PluginWndClass", &info));
    b.DetachWindow();
    EXPECT_FALSE(GetClassInfoA(a.Module(), "PluginWndClass", &info));
    EXPECT_EQ(GraphicsWin::OpenWindowCount(), 0);
    EXPECT_EQ(ChildWindowsOf(host.window), 0);
}

TEST(GraphicsWinClass, AParentThatIsNoWindowOrAttachingTwiceLeaksNothing)
{
    HostWindow host;
    WinPlugin plug;
    GraphicsWin editor(&plug, 100, 80, 25);
    // A handle that names no window, and none at all.
    for (void* bad : {reinterpret_cast<void*>(0x1234560), static_cast<void*>(nullptr)})
    {
        EXPECT_EQ(editor.AttachToParent(bad), nullptr);
        EXPECT_EQ(GraphicsWin::OpenWindowCount(), 0);
        EXPECT_EQ(editor.NativeWindow(), nullptr);
    }
    WNDCLASSA info;
    EXPECT_FALSE(GetClassInfoA(editor.Module(), "PluginWndClass", &info));

    // Twice in a row: one window, re-created where the first one had been moved.
    HWND first = static_cast<HWND>(editor.AttachToParent(host.window));
    ASSERT_NE(first, nullptr);
    SetWindowPos(first, nullptr, 7, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND second = static_cast<HWND>(editor.AttachToParent(host.window));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(GraphicsWin::OpenWindowCount(), 1);
    EXPECT_EQ(ChildWindowsOf(host.window), 1);
    RECT r;
    GetWindowRect(second, &r);
    POINT at{r.left, r.top};
    ScreenToClient(host.window, &at);
    EXPECT_EQ(at.x, 7);
    EXPECT_EQ(at.y, 9);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 80);
    editor.DetachWindow();
    EXPECT_EQ(GraphicsWin::OpenWindowCount(), 0);
}

TEST(GraphicsWinClass, KeyCodesOfVirtualKeys)
{
    const struct
    {
        unsigned key;
        int code;
    } cases[] = {{VK_SPACE, 0},   {VK_UP, 1}, {VK_DOWN, 2}, {VK_LEFT, 3},   {VK_RIGHT, 4}, {'0', 5},
                 {'9', 14},       {'A', 15},  {0x61, 15},   {'Z', 40},      {0x7A, 40},    {VK_F12, -1},
                 {VK_RETURN, -1}, {0x60, -1}, {'@', -1},    {VK_ESCAPE, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(GraphicsWin::KeyCodeFor(c.key), c.code) << "virtual key " << c.key;
}

TEST_F(EditorInHost, LettersReachControlsAsCodesAndF12GoesToTheHost)
{
    SendMessageA(window, WM_KEYDOWN, 'A', 0);
    SendMessageA(window, WM_KEYDOWN, 0x61, 0);
    SendMessageA(window, WM_KEYDOWN, VK_F12, 0);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "knob.key15@100,75");
    EXPECT_EQ(log[1], "knob.key15@100,75");
    // Handled keys stay with the editor; F12 is handed to the root window.
    ASSERT_EQ(hostKeys.size(), 1u);
    EXPECT_EQ(hostKeys[0], static_cast<WPARAM>(VK_F12));
}

TEST_F(EditorInHost, WheelTurnsBecomeWholeNotchesAtEditorCoordinates)
{
    RECT r;
    GetWindowRect(window, &r);
    for (int delta : {-240, 60, 360})
        SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                     MAKELPARAM(r.left + 30, r.top + 40));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "knob.wheel-2@30,40");
    EXPECT_EQ(log[1], "knob.wheel0@30,40");
    EXPECT_EQ(log[2], "knob.wheel3@30,40");
}

TEST_F(EditorInHost, ButtonsDragsAndReleasesReachTheCore)
{
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    EXPECT_EQ(GetCapture(), window);
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(12, 25));
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(13, 26)); // no button: nothing
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(12, 25));
    EXPECT_NE(GetCapture(), window);
    const std::vector<std::string> expected = {"knob.down@10,20", "knob.drag@12,25", "knob.d2,5",
                                               "knob.up@12,25"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(plug.beginEdits, std::vector<int>{0});
    EXPECT_EQ(plug.endEdits, std::vector<int>{0});
}

TEST_F(EditorInHost, EntryCharactersAreFilteredByParameterKind)
{
    const struct
    {
        int param;
        const char* typed;
        const char* kept;
    } cases[] = {
        {0, "12a", "12"},     // real: digits, signs and the point
        {0, "-1.5e", "-1.5"}, // no exponent letters
        {4, ".5", "5"},       // integer: no point
        {5, "x+2", "+2"},     // list: digits and signs only
        {-1, "ab1", "ab1"},   // no parameter: anything
        {-1, "a\rb\n", "ab"}, // but no line breaks: Enter commits
        {0, "1\r", "1"},
    };
    for (const auto& c : cases)
    {
        HWND field = OpenEntry(c.param);
        ASSERT_NE(field, nullptr);
        char id = static_cast<char>(GetDlgCtrlID(field));
        EXPECT_EQ(id, GraphicsWin::kEntryId);
        Type(field, c.typed);
        EXPECT_EQ(FieldText(field), c.kept) << "typed " << c.typed << " for parameter " << c.param;
        editor->CancelTextEntry();
        Tick(*editor);
        EXPECT_EQ(editor->EntryWindow(), nullptr);
        EXPECT_FALSE(IsWindow(field));
    }
}

TEST_F(EditorInHost, EnterAppliesAtTheNextTick)
{
    HWND field = OpenEntry(0); // Gain, -36 to 36 dB
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(editor->EntryStateNow(), GraphicsWin::kEntryFocused);
    Type(field, "12");
    SendMessageA(field, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(editor->EntryStateNow(), GraphicsWin::kEntryCommit);
    EXPECT_EQ(knob->Value(), 0.0); // not yet
    Tick(*editor);
    EXPECT_EQ(editor->EntryWindow(), nullptr);
    EXPECT_FALSE(IsWindow(field));
    EXPECT_EQ(editor->EntryStateNow(), GraphicsWin::kEntryIdle);
    EXPECT_DOUBLE_EQ(knob->Value(), (12.0 + 36.0) / 72.0);
    EXPECT_DOUBLE_EQ(plug.ParamAt(0)->Value(), 12.0);
}

TEST_F(EditorInHost, AListEntryAppliesTheValueOfTheMatchingText)
{
    HWND field = OpenEntry(5);
    ASSERT_NE(field, nullptr);
    // Text arriving through the window text (not typed) passes the character filter.
    SetWindowTextA(field, "Wide");
    SendMessageA(field, WM_KEYDOWN, VK_RETURN, 0);
    Tick(*editor);
    EXPECT_DOUBLE_EQ(knob->Value(), 1.0); // value 2 of 0..2
    knob->SetValue(0.25);
    field = OpenEntry(5);
    SetWindowTextA(field, "Nothing");
    SendMessageA(field, WM_KEYDOWN, VK_RETURN, 0);
    Tick(*editor);
    EXPECT_DOUBLE_EQ(knob->Value(), 0.0); // no match reads as value 0
}

TEST_F(EditorInHost, AClickInTheEditorCancelsTheEntry)
{
    HWND field = OpenEntry(0);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(editor->EntryStateNow(), GraphicsWin::kEntryFocused);
    Type(field, "5");
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 100));
    // While the field has the focus the click only asks for the cancel, and reaches no control.
    EXPECT_EQ(editor->EntryStateNow(), GraphicsWin::kEntryCancel);
    EXPECT_TRUE(log.empty());
    Tick(*editor);
    EXPECT_EQ(editor->EntryWindow(), nullptr);
    EXPECT_FALSE(IsWindow(field));
    EXPECT_EQ(knob->Value(), 0.0);
    EXPECT_DOUBLE_EQ(plug.ParamAt(0)->Value(), 0.0);

    // An entry that lost the focus ends at the click itself, without applying.
    field = OpenEntry(0);
    Type(field, "7");
    SetFocus(window);
    EXPECT_EQ(editor->EntryStateNow(), GraphicsWin::kEntryCancel);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 100));
    EXPECT_EQ(editor->EntryWindow(), nullptr);
    EXPECT_FALSE(IsWindow(field));
    EXPECT_NE(std::find(log.begin(), log.end(), "knob.down@150,100"), log.end());
    EXPECT_EQ(knob->Value(), 0.0);
}

TEST_F(EditorInHost, EnteredTextIsBoundedByTheFieldAndTheBuffer)
{
    auto* seven = static_cast<TextTaker*>(editor->AddControl(new TextTaker(&log, {0, 0, 10, 10}, 7)));
    auto* many = static_cast<TextTaker*>(editor->AddControl(new TextTaker(&log, {0, 0, 10, 10}, 100)));
    const std::string forty(40, '8');
    for (TextTaker* taker : {seven, many})
    {
        // Wide enough for the whole text: a multi-line field refuses what it cannot show.
        HWND field = OpenEntry(-1, taker, {0, 0, 600, 20});
        ASSERT_NE(field, nullptr);
        Type(field, forty.c_str());
        SendMessageA(field, WM_KEYDOWN, VK_RETURN, 0);
        Tick(*editor);
    }
    ASSERT_EQ(seven->texts.size(), 1u);
    EXPECT_EQ(seven->texts[0], std::string(7, '8'));
    ASSERT_EQ(many->texts.size(), 1u);
    EXPECT_EQ(many->texts[0], std::string(GraphicsWin::kEntryTextSize - 1, '8'));
}

TEST_F(EditorInHost, DetachingWithAnOpenEntryClearsIt)
{
    HWND field = OpenEntry(0);
    ASSERT_NE(field, nullptr);
    Type(field, "9");
    SendMessageA(field, WM_KEYDOWN, VK_RETURN, 0);
    editor->DetachWindow();
    EXPECT_FALSE(IsWindow(field));
    EXPECT_EQ(editor->EntryWindow(), nullptr);
    EXPECT_EQ(editor->EntryControl(), nullptr);
    EXPECT_EQ(editor->EntryStateNow(), GraphicsWin::kEntryIdle);
    // Reopened, the next tick draws and applies nothing.
    ASSERT_NE(editor->AttachToParent(host.window), nullptr);
    Tick(*editor);
    EXPECT_EQ(knob->Value(), 0.0);
    EXPECT_DOUBLE_EQ(plug.ParamAt(0)->Value(), 0.0);
}

TEST_F(EditorInHost, MessagesAfterTheEditorIsGoneDoNothing)
{
    PostMessageA(window, WM_TIMER, GraphicsWin::kTimerId, 0);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    editor.reset();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GraphicsWin::OpenWindowCount(), 0);
    Pump(50);
    EXPECT_TRUE(log.empty());
}

TEST_F(EditorInHost, AWindowDestroyedWithTheHostIsForgotten)
{
    DestroyWindow(host.window);
    EXPECT_EQ(editor->NativeWindow(), nullptr);
    EXPECT_EQ(GraphicsWin::OpenWindowCount(), 0);
}

namespace
{

// What the menu test saw of the native menu while it was open.
struct MenuSeen
{
    std::vector<UINT> ids;
    std::vector<UINT> subIds;
    std::vector<std::string> texts;
    bool found = false;
};
MenuSeen menuSeen;
std::vector<WPARAM> menuKeys;

void CALLBACK ReadMenuAndChoose(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    HWND popup = FindWindowA("#32768", nullptr);
    if (!popup)
        return;
    auto menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
    menuSeen.found = menu != nullptr;
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i)
    {
        menuSeen.ids.push_back(GetMenuItemID(menu, i));
        char text[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        menuSeen.texts.emplace_back(text);
        if (HMENU sub = GetSubMenu(menu, i))
            for (int j = 0; j < GetMenuItemCount(sub); ++j)
                menuSeen.subIds.push_back(GetMenuItemID(sub, j));
    }
    // The user's keys: down to the submenu item, into the submenu, its second item, Enter.
    for (WPARAM key : menuKeys)
        PostMessageA(popup, WM_KEYDOWN, key, 0);
}

} // namespace

TEST_F(EditorInHost, PopupMenuIdentifiersAndTheChosenSubmenu)
{
    PopupMenu menu(0);
    menu.AddItem(new PopupMenuItem("One"));
    menu.AddItem(new PopupMenuItem("", PopupMenuItem::kSeparator));
    auto* sub = new PopupMenu(0);
    sub->AddItem(new PopupMenuItem("A"));
    sub->AddItem(new PopupMenuItem("B"));
    menu.AddItem(new PopupMenuItem("More", 0, sub));

    menuSeen = {};
    menuKeys = {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN};
    SetTimer(nullptr, 0, 100, ReadMenuAndChoose);
    PopupMenu* chosen = editor->ShowPopupMenu(&menu, {10, 10, 60, 30});
    ASSERT_TRUE(menuSeen.found);
    // Separators hold an identifier too; the submenu item shows as a popup (-1).
    EXPECT_EQ(menuSeen.ids, (std::vector<UINT>{0, 1, static_cast<UINT>(-1)}));
    EXPECT_EQ(menuSeen.subIds, (std::vector<UINT>{3, 4}));
    EXPECT_EQ(chosen, sub);
    EXPECT_EQ(sub->chosenIndex, 1);
    EXPECT_EQ(menu.chosenIndex, -1);
    EXPECT_EQ(editor->CaptureIndex(), -1);
}

TEST_F(EditorInHost, PopupMenuPrefixesNumberTheItems)
{
    const struct
    {
        int prefix;
        const char* third;
    } cases[] = {{0, "Gamma"}, {1, "3: Gamma"}, {2, "03: Gamma"}, {3, "003: Gamma"}};
    for (const auto& c : cases)
    {
        PopupMenu menu(c.prefix);
        for (const char* text : {"Alpha", "Beta", "Gamma"})
            menu.AddItem(new PopupMenuItem(text));
        menuSeen = {};
        menuKeys = {VK_ESCAPE, VK_ESCAPE};
        SetTimer(nullptr, 0, 100, ReadMenuAndChoose);
        EXPECT_EQ(editor->ShowPopupMenu(&menu, {10, 10, 60, 30}), nullptr);
        ASSERT_EQ(menuSeen.texts.size(), 3u);
        EXPECT_EQ(menuSeen.texts[2], c.third);
        EXPECT_EQ(menu.chosenIndex, -1);
    }
}

namespace
{

std::string boxSeen;

void CALLBACK AnswerNo(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    HWND box = FindWindowA("#32770", "Open the site?");
    if (!box)
        return;
    boxSeen = "Open the site?";
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDNO)));
}

} // namespace

TEST_F(EditorInHost, ADeclinedConfirmationOpensNothing)
{
    boxSeen.clear();
    SetTimer(nullptr, 0, 100, AnswerNo);
    EXPECT_FALSE(
        editor->LaunchURL("http://127.0.0.1:9/", "Open the site?", "Visit the maker's site?", nullptr));
    EXPECT_EQ(boxSeen, "Open the site?");
    EXPECT_FALSE(editor->LaunchURL(nullptr, "x", nullptr, nullptr));
}

TEST(GraphicsWinResize, ParentsGrowWithTheEditorExceptForVst3AndRtas)
{
    const struct
    {
        int format;
        bool parentsGrow;
    } cases[] = {{PluginBase::kFormatVST2, true},
                 {PluginBase::kFormatAAX, true},
                 {PluginBase::kFormatVST3, false},
                 {PluginBase::kFormatRTAS, false}};
    for (const auto& c : cases)
    {
        HostWindow host(500, 400);
        // host > frame (child) > inner (child) > editor
        HWND frame = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 250, host.window,
                                     nullptr, nullptr, nullptr);
        HWND inner = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 250, 200, frame, nullptr,
                                     nullptr, nullptr);
        EditorPlugin plug(4, "1-1 2-2", 1, 0, c.format);
        GraphicsWin editor(&plug, 200, 150, 25);
        editor.PrepareSurfaces();
        HWND window = static_cast<HWND>(editor.AttachToParent(inner));
        ASSERT_NE(window, nullptr);
        RECT hostBefore;
        GetWindowRect(host.window, &hostBefore);

        editor.SetEditorSize(210, 170);
        auto size = [](HWND w)
        {
            RECT r;
            GetWindowRect(w, &r);
            return std::make_pair(static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
        };
        EXPECT_EQ(size(window), std::make_pair(210, 170)) << "format " << c.format;
        const int dW = c.parentsGrow ? 10 : 0;
        const int dH = c.parentsGrow ? 20 : 0;
        EXPECT_EQ(size(inner), std::make_pair(250 + dW, 200 + dH)) << "format " << c.format;
        EXPECT_EQ(size(frame), std::make_pair(300 + dW, 250 + dH)) << "format " << c.format;
        // The top-level window is the host's own business.
        EXPECT_EQ(size(host.window), std::make_pair(static_cast<int>(hostBefore.right - hostBefore.left),
                                                    static_cast<int>(hostBefore.bottom - hostBefore.top)));
        EXPECT_EQ(editor.EditorWidth(), 210);
        EXPECT_EQ(editor.ControlCount(), 0);
        ASSERT_EQ(plug.resizes.size(), 1u);
        EXPECT_EQ(plug.resizes[0], std::make_pair(210, 170));
        editor.DetachWindow();
    }
}

TEST(GraphicsWinFiles, FoldersAndImageNames)
{
    WinPlugin plug;
    GraphicsWin editor(&plug, 10, 10, 25);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    TextBuffer folder;
    editor.ExecutableFolder(folder);
    const std::string exe = path;
    ASSERT_FALSE(folder.Empty());
    EXPECT_EQ(exe.substr(0, exe.rfind('\\') + 1), folder.Get());
    editor.ModuleFolder(folder); // a program: its module is the program
    EXPECT_EQ(exe.substr(0, exe.rfind('\\') + 1), folder.Get());

    // Without a window the file dialog answers nothing and the colour dialog declines.
    TextBuffer file;
    file.Set("old.fxp");
    editor.AskForFile(file, 0, folder, "fxp fxb");
    EXPECT_TRUE(file.Empty());
    ColourRGBA colour{255, 1, 2, 3};
    EXPECT_FALSE(editor.ChooseColour(colour, "Pick"));
    EXPECT_EQ(colour, (ColourRGBA{255, 1, 2, 3}));

    // Only names ending in png are looked up; this program has no PNG resources.
    for (const char* name :
         {"knob.png", "KNOB.PNG", "knob.bmp", "png", "", static_cast<const char*>(nullptr)})
    {
        RasterBitmap* bitmap = editor.LoadImageResource(101, name);
        EXPECT_EQ(bitmap, nullptr) << (name ? name : "(none)");
        delete bitmap;
    }
}

// What the window shows is what the core drew: every pixel of the client area, read back
// from the screen, equals the surface after the first tick.
TEST(GraphicsWinPixels, TheWindowShowsTheSurfaceTheCoreDrew)
{
    HostWindow host;
    WinPlugin plug;
    plug.ParamAt(0)->SetValue(0.0); // Gain 0 dB: normalized 0.5, the switch's second frame
    WinTestEditor editor(&plug);
    editor.PrepareSurfaces();
    editor.Build();
    editor.SetControlsFromParam(0, plug.ParamAt(0)->AsNormalized(), true);
    editor.SetControlsFromParam(3, plug.ParamAt(3)->AsNormalized(), true);
    HWND window = static_cast<HWND>(editor.AttachToParent(host.window));
    ASSERT_NE(window, nullptr);
    Pump(200); // a few ticks

    const int w = WinTestEditor::kWidth;
    const int h = WinTestEditor::kHeight;
    SysBitmap copy;
    ASSERT_TRUE(copy.CopyFromWindow(window, w, h));
    const auto shownAt = [&](int x, int y) { return copy.PixelData()[y * copy.RowStride() + x] & 0xFFFFFF; };
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += shownAt(x, y) != (SurfacePixel(editor, x, y) & 0xFFFFFF);
    // Spot checks of what the core drew, by the test bitmaps' known colours.
    const uint32_t background = shownAt(100, 120);
    const uint32_t switchOn = shownAt(30, 25);
    const uint32_t handle = shownAt(170, 15);
    const uint32_t belowHandle = shownAt(170, 25);

    EXPECT_EQ(differing, 0);
    EXPECT_EQ(background, 0x007864u); // B = x 100, G = y 120
    EXPECT_EQ(switchOn, WinTestEditor::kSwitchOnColour & 0xFFFFFF);
    EXPECT_EQ(handle, WinTestEditor::kHandleColour & 0xFFFFFF);
    EXPECT_EQ(belowHandle, 0x0019AAu); // background (170, 25)
    // The text was drawn into the surface (white ink on the coded background).
    int ink = 0;
    for (int y = WinTestEditor::kTextBounds.top; y < WinTestEditor::kTextBounds.bottom; ++y)
        for (int x = WinTestEditor::kTextBounds.left; x < WinTestEditor::kTextBounds.right; ++x)
            ink += (SurfacePixel(editor, x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(ink, 20);
    editor.DetachWindow();
}

namespace
{

std::string dialogTitle;

BOOL CALLBACK FindDialog(HWND w, LPARAM found)
{
    char name[16] = {};
    GetClassNameA(w, name, sizeof name);
    if (std::string(name) != "#32770" || !IsWindowVisible(w))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
}

// Closes the first dialog of this thread with Cancel, noting its title.
void CALLBACK CancelDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog)
        return; // not up yet: the timer fires again
    KillTimer(nullptr, timer);
    char title[128] = {};
    GetWindowTextA(dialog, title, sizeof title);
    dialogTitle = title;
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

} // namespace

TEST_F(EditorInHost, CancelledDialogsLeaveNoFileAndTheColourUnchanged)
{
    dialogTitle.clear();
    SetTimer(nullptr, 0, 200, CancelDialog);
    ColourRGBA colour{17, 10, 20, 30};
    EXPECT_FALSE(editor->ChooseColour(colour, "Meter colour"));
    EXPECT_EQ(dialogTitle, "Meter colour"); // the prompt titles the dialog
    EXPECT_EQ(colour, (ColourRGBA{17, 10, 20, 30}));

    dialogTitle.clear();
    SetTimer(nullptr, 0, 200, CancelDialog);
    TextBuffer file;
    file.Set("preset.fxp");
    TextBuffer folder;
    editor->AskForFile(file, 1, folder, "fxp fxb");
    EXPECT_FALSE(dialogTitle.empty());
    EXPECT_TRUE(file.Empty());
    // An empty starting folder was replaced by the desktop.
    TextBuffer desktop;
    editor->DesktopFolder(desktop);
    EXPECT_STREQ(folder.Get(), desktop.Get());
}

TEST_F(EditorInHost, TheCursorComesBackWhereItWasHidden)
{
    SetCursorPos(50, 60);
    editor->HideCursor();
    SetCursorPos(300, 200);
    editor->HideCursor(); // already hidden: the first place is kept
    SetCursorPos(310, 210);
    editor->RestoreCursor();
    POINT at;
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 50);
    EXPECT_EQ(at.y, 60);
    SetCursorPos(70, 80);
    editor->RestoreCursor(); // not hidden: nothing moves
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 70);
    EXPECT_EQ(at.y, 80);
}

TEST_F(EditorInHost, TheEntryFieldTakesTheColoursOfTheControlsStyle)
{
    knob->Style().entryBackground = {255, 10, 20, 30};
    knob->Style().entryText = {255, 200, 150, 100};
    HWND field = OpenEntry(0);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(editor->EntryStateNow(), GraphicsWin::kEntryFocused); // also while it has the focus
    HDC dc = GetDC(field);
    const LRESULT brush =
        SendMessageA(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(field));
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH)));
    EXPECT_EQ(GetBkColor(dc), RGB(10, 20, 30));
    EXPECT_EQ(GetDCBrushColor(dc), RGB(10, 20, 30));
    EXPECT_EQ(GetTextColor(dc), RGB(200, 150, 100));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    ReleaseDC(field, dc);
    editor->CancelTextEntry();
    Tick(*editor);
    // Without an entry the editor leaves the colours alone.
    EXPECT_EQ(SendMessageA(window, WM_CTLCOLOREDIT, 0, 0), 0);
}

namespace
{

HWND boxOwner = nullptr;

void CALLBACK NoteOwnerAndClose(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = FindWindowA("#32770", "Grovane");
    if (!box)
        return;
    KillTimer(nullptr, timer);
    boxOwner = GetWindow(box, GW_OWNER);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

} // namespace

TEST_F(EditorInHost, MessageBoxesBelongToTheHostsTopLevelWindow)
{
    boxOwner = nullptr;
    SetTimer(nullptr, 0, 100, NoteOwnerAndClose);
    EXPECT_EQ(editor->ShowMessageBox("Saved.", "Grovane", MB_OK), IDOK);
    EXPECT_EQ(boxOwner, host.window);
    // With the window closed the host's window is still known (by its class, if it had to
    // be found again).
    editor->DetachWindow();
    boxOwner = nullptr;
    SetTimer(nullptr, 0, 100, NoteOwnerAndClose);
    EXPECT_EQ(editor->ShowMessageBox("Saved.", "Grovane", MB_OK), IDOK);
    EXPECT_EQ(boxOwner, host.window);
}

namespace
{

// A value box as the effect's knobs have: a press opens the value entry over it.
class ValueBox : public Control
{
public:
    ValueBox(PluginBase* plug, Graphics* graphics, const Bounds& bounds, int paramIndex)
        : Control(plug, bounds, paramIndex), graphics(graphics)
    {
    }
    bool Render(Graphics&) override { return true; }
    void MouseDown(int, int, const MouseState&) override
    {
        graphics->PromptParamValue(this, plug->ParamAt(paramIndex), &bounds);
    }
    Graphics* graphics;
};

// Left button down and up at (x, y) of window, through the system's input queue (so that
// a mouse capture decides which window gets them, as for a person's clicks).
void ClickThroughInput(HWND window, int x, int y)
{
    POINT at{x, y};
    ClientToScreen(window, &at);
    SetCursorPos(at.x, at.y);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
    Pump(60);
}

std::string Joined(const std::vector<std::string>& calls)
{
    std::string all;
    for (const std::string& call : calls)
        all += (all.empty() ? "" : "; ") + call;
    return all;
}

} // namespace

// A click on a value box opens the entry: the click's edit ends with it and the mouse is let
// go; a click in the field places its caret there; the typed value reaches the host as one
// edit; Escape changes nothing.
TEST_F(EditorInHost, AValueBoxClickLeavesNoGestureOpenAndACommitIsOneEdit)
{
    SetForegroundWindow(host.window);
    editor->AddControl(new ValueBox(&plug, editor.get(), {20, 20, 90, 40}, 1)); // Frequency, 80 Hz
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
    HWND field = editor->EntryWindow();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(FieldText(field), "80.00");
    EXPECT_NE(GetCapture(), window) << "the editor still holds the mouse";
    EXPECT_EQ(editor->CaptureIndex(), -1);
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(30, 30));
    EXPECT_EQ(Joined(plug.hostCalls), "begin 1; end 1");

    // A person's click at the field's left end: the field gets it and puts the caret there.
    ClickThroughInput(window, 22, 30);
    ASSERT_EQ(editor->EntryWindow(), field) << "the click in the field ended the entry";
    DWORD start = 1;
    DWORD end = 1;
    SendMessageA(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    Type(field, "1");
    EXPECT_EQ(FieldText(field), "180.00");
    SendMessageA(field, EM_SETSEL, 0, -1);
    Type(field, "120");
    SendMessageA(field, WM_KEYDOWN, VK_RETURN, 0);
    Tick(*editor);
    EXPECT_EQ(editor->EntryWindow(), nullptr);
    char set[40];
    std::snprintf(set, sizeof set, "set 1 %.4f", plug.ParamAt(1)->NormalizeValue(120.0));
    EXPECT_EQ(Joined(plug.hostCalls), std::string("begin 1; end 1; begin 1; ") + set + "; end 1");
    EXPECT_DOUBLE_EQ(plug.ParamAt(1)->Value(), 120.0);
    EXPECT_EQ(GetCapture(), nullptr);

    // Escape leaves the value and the host alone.
    plug.hostCalls.clear();
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(30, 30));
    field = editor->EntryWindow();
    ASSERT_NE(field, nullptr);
    Type(field, "9");
    SendMessageA(field, WM_KEYDOWN, VK_ESCAPE, 0);
    SendMessageA(field, WM_CHAR, 0x1B, 0);
    EXPECT_EQ(editor->EntryStateNow(), GraphicsWin::kEntryCancel);
    Tick(*editor);
    EXPECT_EQ(editor->EntryWindow(), nullptr);
    EXPECT_DOUBLE_EQ(plug.ParamAt(1)->Value(), 120.0);
    EXPECT_EQ(Joined(plug.hostCalls), "begin 1; end 1");
}

// A resize ends an open entry unapplied: the control it named is destroyed with the others,
// and the next tick touches nothing.
TEST_F(EditorInHost, AResizeEndsAnOpenEntry)
{
    auto* box = editor->AddControl(new ValueBox(&plug, editor.get(), {20, 20, 90, 40}, 1));
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
    HWND field = editor->EntryWindow();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(editor->EntryControl(), box);
    Type(field, "5");
    SendMessageA(field, WM_KEYDOWN, VK_RETURN, 0);
    editor->SetEditorSize(220, 160);
    EXPECT_EQ(editor->EntryWindow(), nullptr);
    EXPECT_EQ(editor->EntryControl(), nullptr);
    EXPECT_FALSE(IsWindow(field));
    EXPECT_EQ(editor->EntryStateNow(), GraphicsWin::kEntryIdle);
    Tick(*editor);
    EXPECT_DOUBLE_EQ(plug.ParamAt(1)->Value(), 80.0);
    EXPECT_EQ(Joined(plug.hostCalls), "begin 1; end 1");
}

// A host invalidating part of the editor's window (WM_PAINT) gets exactly that part drawn
// again and copied from the surface: a control changed without being marked dirty shows its
// new state there and its old one beside it.
TEST(GraphicsWinPixels, AHostInvalidatingPartOfTheWindowGetsExactlyThatPartRepainted)
{
    HostWindow host;
    WinPlugin plug;
    plug.ParamAt(0)->SetValue(0.0); // the switch's second frame
    WinTestEditor editor(&plug);
    editor.PrepareSurfaces();
    editor.Build();
    editor.SetControlsFromParam(0, plug.ParamAt(0)->AsNormalized(), true);
    HWND window = static_cast<HWND>(editor.AttachToParent(host.window));
    ASSERT_NE(window, nullptr);
    Pump(200);
    editor.ControlAt(1)->SetValue(0.0); // the first frame, not yet drawn

    RECT part{10, 10, 30, 40}; // the switch's left half
    InvalidateRect(window, &part, FALSE);
    UpdateWindow(window);
    EXPECT_EQ(editor.DrawBounds(), (Bounds{10, 10, 30, 40}));
    SysBitmap copy;
    ASSERT_TRUE(copy.CopyFromWindow(window, WinTestEditor::kWidth, WinTestEditor::kHeight));
    const auto shownAt = [&](int x, int y) { return copy.PixelData()[y * copy.RowStride() + x] & 0xFFFFFF; };
    for (int y = 10; y < 40; ++y)
    {
        EXPECT_EQ(shownAt(10, y), WinTestEditor::kSwitchOffColour & 0xFFFFFF) << y;
        EXPECT_EQ(shownAt(29, y), WinTestEditor::kSwitchOffColour & 0xFFFFFF) << y;
        EXPECT_EQ(shownAt(30, y), WinTestEditor::kSwitchOnColour & 0xFFFFFF) << y;
        EXPECT_EQ(shownAt(49, y), WinTestEditor::kSwitchOnColour & 0xFFFFFF) << y;
    }
    int differing = 0;
    for (int y = 0; y < WinTestEditor::kHeight; ++y)
        for (int x = 0; x < WinTestEditor::kWidth; ++x)
            differing += shownAt(x, y) != (SurfacePixel(editor, x, y) & 0xFFFFFF);
    // Only the switch's right half: the surface there is still the old frame's too.
    EXPECT_EQ(differing, 0);
    editor.DetachWindow();
}
