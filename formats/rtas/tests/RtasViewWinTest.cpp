// The RTAS editor view's windows under a host window: the "PluginLocal" child placed in
// the host's client area, ports given and withdrawn, a second instance, the editor's
// resize, the host's modifier click, the host's option key and owner-drawn items passed
// up to the host.
#include "core/PluginParam.h"
#include "effect/KnobTextControl.h"
#include "formats/rtas/PluginCustomUI.h"
#include "formats/rtas/tests/RtasViewFixture.h"
#include "graphics/Graphics.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace
{

struct Sent
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Sent> gRootMessages;
constexpr LRESULT kDrawItemAnswer = 0x1234;

LRESULT CALLBACK RootProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        gRootMessages.push_back({message, wParam, lParam});
        return 0;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        gRootMessages.push_back({message, wParam, lParam});
        return kDrawItemAnswer;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The host: a top-level window holding the window behind the view's port at (10, 20).
class HostWindows
{
public:
    HostWindows(int portWidth, int portHeight)
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RootProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "RtasTestRoot";
        RegisterClassA(&wc);
        root = CreateWindowExA(0, "RtasTestRoot", "host", WS_OVERLAPPEDWINDOW, 0, 0, 600, 700, nullptr,
                               nullptr, wc.hInstance, nullptr);
        port = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 20, portWidth, portHeight, root,
                               nullptr, wc.hInstance, nullptr);
    }
    ~HostWindows()
    {
        if (root)
            DestroyWindow(root);
    }
    HWND root = nullptr;
    HWND port = nullptr;
};

RECT ChildRectIn(HWND child, HWND parent)
{
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The first knob with a parameter, and a point on its knob.
KnobTextControl* FirstKnob(Graphics& editor, int* x, int* y)
{
    for (int i = 1; i < editor.ControlCount(); ++i)
        if (auto* knob = dynamic_cast<KnobTextControl*>(editor.ControlAt(i)); knob && knob->ParamIndex() >= 0)
        {
            const Bounds& b = knob->KnobBounds();
            *x = (b.left + b.right) / 2;
            *y = (b.top + b.bottom) / 2;
            return knob;
        }
    return nullptr;
}

void Click(HWND window, int x, int y)
{
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

class RtasViewWin : public RtasViewFixture
{
protected:
    // A process with its view made and its port given in host.
    RtasProcessRef OpenIn(HostWindows& host)
    {
        RtasProcessRef p = Create();
        if (!p || !CreateView(p) || GivePort(p, host.port) != kRtasNoErr)
            return nullptr;
        return p;
    }
    static HWND Child(RtasProcessRef p) { return static_cast<HWND>(Process(p)->CustomUI()->ChildWindow()); }
    static HWND EditorWindow(RtasProcessRef p)
    {
        return static_cast<HWND>(Plug(p)->Editor()->NativeWindow());
    }
};

} // namespace

TEST_F(RtasViewWin, ChildIsCentredAndMeetsTheBottomOfTheClientArea)
{
    const struct
    {
        int width;
        int height;
        int x;
        int y;
    } cases[] = {
        {224, 434, 0, 0},   {300, 500, 38, 66}, {225, 434, 0, 0}, // (225 - 224) / 2
        {223, 400, 0, -34}, // narrower: (223 - 224) / 2 truncates to 0; bottom edges meet
        {100, 434, -62, 0},
    };
    for (const auto& c : cases)
    {
        HostWindows host(c.width, c.height);
        ASSERT_TRUE(host.port);
        RtasProcessRef p = OpenIn(host);
        ASSERT_TRUE(p);
        HWND child = Child(p);
        ASSERT_TRUE(IsWindow(child));
        EXPECT_EQ(GetParent(child), host.port);
        EXPECT_EQ(ClassOf(child), "PluginLocal");
        char title[32] = {};
        GetWindowTextA(child, title, sizeof title);
        EXPECT_STREQ(title, "PluginCustomUI");
        EXPECT_EQ(GetWindowLongA(child, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
        const RECT r = ChildRectIn(child, host.port);
        EXPECT_EQ(r.left, c.x) << c.width;
        EXPECT_EQ(r.top, c.y) << c.width;
        EXPECT_EQ(r.right - r.left, 224);
        EXPECT_EQ(r.bottom, c.height) << c.width;
        // The editor window sits at (0, 0) of the child.
        HWND editor = EditorWindow(p);
        ASSERT_TRUE(IsWindow(editor));
        EXPECT_EQ(GetParent(editor), child);
        const RECT e = ChildRectIn(editor, child);
        EXPECT_EQ(e.left, 0);
        EXPECT_EQ(e.top, 0);
        EXPECT_EQ(Process(p)->CustomUI()->ParentWindow(), host.port);
        ViewRoutine<RtasDeleteProcessProc>(kRtasDeleteProcess)(p);
        processes.clear();
    }
}

TEST_F(RtasViewWin, WithdrawnPortClosesAndTheNextReopensWithEveryControlDirty)
{
    HostWindows host(300, 500);
    RtasProcessRef p = OpenIn(host);
    ASSERT_TRUE(p);
    Graphics* editor = Plug(p)->Editor();
    HWND child = Child(p);
    ASSERT_EQ(GivePort(p, nullptr), kRtasNoErr);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(editor->NativeWindow(), nullptr);
    ASSERT_TRUE(Process(p)->CustomUI());
    EXPECT_EQ(Process(p)->CustomUI()->ChildWindow(), nullptr);

    editor->RenderDirty(Bounds{0, 0, 224, 434});
    int clean = 0;
    for (int i = 0; i < editor->ControlCount(); ++i)
        clean += editor->ControlAt(i)->IsDirty() ? 0 : 1;
    ASSERT_GT(clean, 0);
    ASSERT_EQ(GivePort(p, host.port), kRtasNoErr);
    ASSERT_TRUE(IsWindow(Child(p)));
    const RECT r = ChildRectIn(Child(p), host.port);
    EXPECT_EQ(r.left, 38);
    EXPECT_EQ(r.top, 66);
    EXPECT_EQ(r.right, 262);
    EXPECT_EQ(r.bottom, 500);
    for (int i = 0; i < editor->ControlCount(); ++i)
        EXPECT_TRUE(editor->ControlAt(i)->IsDirty()) << i;
}

TEST_F(RtasViewWin, PortGivenAgainLeavesOneChildWindow)
{
    HostWindows host(224, 434);
    RtasProcessRef p = OpenIn(host);
    ASSERT_TRUE(p);
    HWND first = Child(p);
    ASSERT_EQ(GivePort(p, host.port), kRtasNoErr);
    EXPECT_FALSE(IsWindow(first));
    int children = 0;
    for (HWND c = GetWindow(host.port, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        ++children;
    EXPECT_EQ(children, 1);
    EXPECT_EQ(GetParent(EditorWindow(p)), Child(p));
}

TEST_F(RtasViewWin, SecondInstanceOpensBesideTheFirst)
{
    HostWindows host(224, 434);
    RtasProcessRef a = OpenIn(host);
    RtasProcessRef b = OpenIn(host);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(IsWindow(Child(a)));
    EXPECT_TRUE(IsWindow(Child(b)));
    EXPECT_NE(Child(a), Child(b));
}

TEST_F(RtasViewWin, EditorResizeClosesTheWindow)
{
    HostWindows host(224, 434);
    RtasProcessRef p = OpenIn(host);
    ASSERT_TRUE(p);
    HWND child = Child(p);
    Plug(p)->ResizeEditor(224, 434);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(Process(p)->CustomUI()->ChildWindow(), nullptr);
}

TEST_F(RtasViewWin, PortOfNoWindowOpensNothing)
{
    RtasProcessRef p = Create();
    ASSERT_TRUE(p);
    RtasRect rect;
    ASSERT_EQ(ViewRect(p, &rect), kRtasNoErr);
    // A port whose window is none: nothing is created.
    EXPECT_FALSE(Process(p)->CustomUI()->Open(nullptr, 0, 0));
    // A port that is not a window: the child cannot be made and the host hears of it.
    int notAWindow = 0;
    EXPECT_EQ(GivePort(p, &notAWindow), kRtasErrView);
    EXPECT_EQ(Process(p)->CustomUI()->ChildWindow(), nullptr);
    EXPECT_EQ(Process(p)->CustomUI()->ParentWindow(), nullptr);
    EXPECT_EQ(Process(p)->CustomUI()->ModuleInstance(), nullptr);
}

TEST_F(RtasViewWin, ModifierClickGoesToTheHostAndNamesTheControl)
{
    HostWindows host(300, 500);
    RtasProcessRef p = OpenIn(host);
    ASSERT_TRUE(p);
    int x = 0;
    int y = 0;
    KnobTextControl* knob = FirstKnob(*Plug(p)->Editor(), &x, &y);
    ASSERT_TRUE(knob);
    const int param = knob->ParamIndex();
    HWND editor = EditorWindow(p);

    // A plain click is the editor's: the host hears the touch of the control.
    notes.clear();
    gRootMessages.clear();
    Click(editor, x, y);
    EXPECT_TRUE(gRootMessages.empty());
    bool touched = false;
    for (const ViewNote& n : notes)
        touched = touched || (n.note == kRtasNoteTouch && n.control == param + 2);
    EXPECT_TRUE(touched);
    EXPECT_EQ(UnderMouse(p), 0);

    // Control and command down in the host's key map: the click is the host's.
    DigiExtStandInSetKey(0x3B, 1);
    DigiExtStandInSetKey(0x37, 1);
    notes.clear();
    SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    EXPECT_TRUE(notes.empty()); // the editor did not handle it
    ASSERT_EQ(gRootMessages.size(), 1u);
    EXPECT_EQ(gRootMessages[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(gRootMessages[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    // The editor's corner in the root's client area: port at (10, 20), child at (38, 66).
    EXPECT_EQ(LOWORD(gRootMessages[0].lParam), x + 48);
    EXPECT_EQ(HIWORD(gRootMessages[0].lParam), y + 86);
    SendMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    EXPECT_EQ(UnderMouse(p), param + 2);
    EXPECT_EQ(UnderMouse(p), 0);

    // On the background nothing goes to the host and nothing is recorded.
    gRootMessages.clear();
    Plug(p)->Editor()->paramUnderMouse = 5;
    int bx = -1;
    int by = -1;
    for (int yy = 0; yy < 434 && bx < 0; yy += 2)
        for (int xx = 0; xx < 224 && bx < 0; xx += 2)
        {
            bool onControl = false;
            for (int i = 1; i < Plug(p)->Editor()->ControlCount(); ++i)
                onControl = onControl || Plug(p)->Editor()->ControlAt(i)->HitTest(xx, yy);
            if (!onControl)
            {
                bx = xx;
                by = yy;
            }
        }
    ASSERT_GE(bx, 0);
    Click(editor, bx, by);
    EXPECT_TRUE(gRootMessages.empty());
    EXPECT_EQ(UnderMouse(p), 0);

    // One of the two keys alone leaves the click to the editor.
    DigiExtStandInSetKey(0x37, 0);
    Click(editor, x, y);
    EXPECT_TRUE(gRootMessages.empty());
    EXPECT_EQ(UnderMouse(p), 0);
}

TEST_F(RtasViewWin, OptionKeyOfTheHostIsTheAltFlag)
{
    HostWindows host(224, 434);
    RtasProcessRef p = OpenIn(host);
    ASSERT_TRUE(p);
    int x = 0;
    int y = 0;
    KnobTextControl* knob = FirstKnob(*Plug(p)->Editor(), &x, &y);
    ASSERT_TRUE(knob);
    const int param = knob->ParamIndex();
    PluginParam* value = Plug(p)->ParamAt(param);
    const double initial = value->Value();
    // Move the parameter away from its default through its host control.
    RtasControlInfo info;
    ASSERT_EQ(ViewRoutine<RtasControlDescribeProc>(kRtasControlDescribe)(p, param + 2, &info), kRtasNoErr);
    const int32_t away = info.value == info.maxValue ? info.minValue : info.maxValue;
    ASSERT_EQ(ViewRoutine<RtasSetControlValueProc>(kRtasSetControlValue)(p, param + 2, away), kRtasNoErr);
    const double moved = value->Value();
    ASSERT_NE(moved, initial);
    HWND editor = EditorWindow(p);

    // The Alt key alone is not the alt flag in this host: a plain click keeps the value.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_MENU] = 0x80;
    SetKeyboardState(keys);
    Click(editor, x, y);
    keys[VK_MENU] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(value->Value(), moved);

    // The host's option key with Alt up: the knob's alt click restores the default.
    DigiExtStandInSetKey(0x3A, 1);
    Click(editor, x, y);
    EXPECT_EQ(value->Value(), value->DefaultValue());
}

TEST_F(RtasViewWin, OwnerDrawnItemMessagesGoToTheRootWindow)
{
    HostWindows host(224, 434);
    RtasProcessRef p = OpenIn(host);
    ASSERT_TRUE(p);
    HWND editor = EditorWindow(p);
    gRootMessages.clear();
    EXPECT_EQ(SendMessageA(editor, WM_DRAWITEM, 7, 1234), kDrawItemAnswer);
    EXPECT_EQ(SendMessageA(editor, WM_MEASUREITEM, 8, 5678), kDrawItemAnswer);
    ASSERT_EQ(gRootMessages.size(), 2u);
    EXPECT_EQ(gRootMessages[0].message, static_cast<UINT>(WM_DRAWITEM));
    EXPECT_EQ(gRootMessages[0].wParam, 7u);
    EXPECT_EQ(gRootMessages[0].lParam, 1234);
    EXPECT_EQ(gRootMessages[1].message, static_cast<UINT>(WM_MEASUREITEM));
    EXPECT_EQ(gRootMessages[1].lParam, 5678);
}
