#include "graphics/GraphicsWin.h"

#include "core/ModuleHandle.h"
#include "core/PluginBase.h"
#include "core/PluginParam.h"
#include "graphics/EntryText.h"
#include "graphics/GraphicsWindow.h"
#include "raster/PngResource.h"
#include "raster/RasterBitmap.h"

#include <windows.h>
#include <windowsx.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Process-wide (per library) window bookkeeping; touched on the editor thread only.
int openWindows = 0;
int classRegistrations = 0;
int timerRate = 25;

// Window property holding an entry field's original procedure, so that the field can
// always reach it, even when no editor claims the field any more.
constexpr const char* kEntryProcProperty = "GrovaneEntryProc";

HWND Hwnd(void* handle)
{
    return static_cast<HWND>(handle);
}

// Host key codes of the RTAS host's key map: option (the alt flag), and control with
// command, which together make a click the host's.
constexpr int kHostKeyOption = 0x3A;
constexpr int kHostKeyControl = 0x3B;
constexpr int kHostKeyCommand = 0x37;

// hostKeyDown: the host's key map when the editor has one (the alt flag comes from it
// instead of the Alt key), else none.
MouseState ModsFromFlags(WPARAM flags, bool (*hostKeyDown)(int) = nullptr)
{
    MouseState mods;
    mods.left = (flags & MK_LBUTTON) != 0;
    mods.right = (flags & MK_RBUTTON) != 0;
    mods.shift = (flags & MK_SHIFT) != 0;
    mods.control = (flags & MK_CONTROL) != 0;
    mods.alt = hostKeyDown ? hostKeyDown(kHostKeyOption) : GetKeyState(VK_MENU) < 0;
    return mods;
}

// One native menu built from a PopupMenu: the command identifiers [first, first + count)
// stand for the menu's items.
struct MenuRange
{
    PopupMenu* menu;
    int first;
    int count;
};

// Command identifiers are the low word of WM_COMMAND.
constexpr int kMaxMenuCommands = 0x10000;

HMENU BuildMenu(PopupMenu* menu, int& next, std::vector<MenuRange>& ranges)
{
    const int count = menu->ItemCount();
    if (count > kMaxMenuCommands - next)
        return nullptr;
    HMENU native = CreatePopupMenu();
    if (!native)
        return nullptr;
    const int first = next;
    next += count;
    ranges.push_back({menu, first, count});
    for (int i = 0; i < count; ++i)
    {
        const PopupMenuItem* item = menu->ItemAt(i);
        const UINT id = static_cast<UINT>(first + i);
        if (!item)
            continue;
        if (item->flags & PopupMenuItem::kSeparator)
        {
            AppendMenuA(native, MF_SEPARATOR, id, nullptr);
            continue;
        }
        std::string text = item->text.Get();
        if (menu->prefix >= 1 && menu->prefix <= 3)
        {
            static const char* const kFormats[] = {"%1d: %s", "%02d: %s", "%03d: %s"};
            std::vector<char> printed(text.size() + 16);
            std::snprintf(printed.data(), printed.size(), kFormats[menu->prefix - 1], i + 1, text.c_str());
            text = printed.data();
        }
        if (item->submenu)
        {
            if (HMENU sub = BuildMenu(item->submenu, next, ranges))
                AppendMenuA(native, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str());
            continue;
        }
        UINT flags = MF_STRING;
        if (item->flags & PopupMenuItem::kGrayed)
            flags |= MF_GRAYED;
        if (item->flags & PopupMenuItem::kDisabled)
            flags |= MF_DISABLED;
        if (item->flags & PopupMenuItem::kChecked)
            flags |= MF_CHECKED;
        AppendMenuA(native, flags, id, text.c_str());
    }
    return native;
}

} // namespace

// The window procedures reach the editor's private handlers through this.
struct GraphicsWinAccess
{
    static GraphicsWin* EditorOf(HWND window)
    {
        return reinterpret_cast<GraphicsWin*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_CREATE)
        {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            auto* editor = static_cast<GraphicsWin*>(create->lpCreateParams);
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(editor));
            SetTimer(window, GraphicsWin::kTimerId,
                     static_cast<UINT>(1000 / (timerRate > 0 ? timerRate : 25)), nullptr);
            SetFocus(window);
            return 0;
        }
        GraphicsWin* editor = EditorOf(window);
        // Only a window its editor still owns is handled: a late message to a window whose
        // editor has let go of it (or is gone) reaches the default procedure only.
        if (!editor || editor->window_ != window)
            return DefWindowProcA(window, message, wParam, lParam);
        return editor->HandleMessage(message, wParam, lParam);
    }

    static LRESULT CALLBACK EntryProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam)
    {
        GraphicsWin* editor = EditorOf(field);
        if (editor && editor->entryWindow_ == field)
            return editor->HandleEntryMessage(message, wParam, lParam);
        auto previous = reinterpret_cast<WNDPROC>(GetPropA(field, kEntryProcProperty));
        return previous ? CallWindowProcA(previous, field, message, wParam, lParam)
                        : DefWindowProcA(field, message, wParam, lParam);
    }
};

GraphicsWin::GraphicsWin(PluginBase* plug, int width, int height, int frameRate)
    : Graphics(plug, width, height, frameRate)
{
    module_ = static_cast<HINSTANCE>(::ModuleHandle());
    if (!module_)
        module_ = GetModuleHandleA(nullptr);
}

GraphicsWin::~GraphicsWin()
{
    // The window goes first: no message can reach this object once it is destroyed.
    DetachWindow();
}

int GraphicsWin::OpenWindowCount()
{
    return openWindows;
}

int GraphicsWin::ClassRegistrationCount()
{
    return classRegistrations;
}

int GraphicsWin::KeyCodeFor(unsigned key)
{
    switch (key)
    {
    case VK_SPACE:
        return kKeySpace;
    case VK_UP:
        return kKeyUp;
    case VK_DOWN:
        return kKeyDown;
    case VK_LEFT:
        return kKeyLeft;
    case VK_RIGHT:
        return kKeyRight;
    default:
        break;
    }
    if (key >= '0' && key <= '9')
        return DigitKey(static_cast<int>(key - '0'));
    if (key >= 'A' && key <= 'Z')
        return LetterKey(static_cast<char>(key));
    // The lower-case range as well (virtual keys 0x61-0x7A).
    if (key >= 'a' && key <= 'z')
        return LetterKey(static_cast<char>(key - 'a' + 'A'));
    return -1;
}

// ---- Window lifetime.

void* GraphicsWin::AttachToParent(void* parentWindow)
{
    HWND parent = Hwnd(parentWindow);
    if (!parent || !IsWindow(parent))
        return nullptr;
    parentWindow_ = parent;
    int x = 0;
    int y = 0;
    int w = width;
    int h = height;
    if (window_)
    {
        // Re-created where it was, in the new parent's client coordinates.
        RECT r;
        GetWindowRect(window_, &r);
        POINT at{r.left, r.top};
        ScreenToClient(parent, &at);
        x = at.x;
        y = at.y;
        w = r.right - r.left;
        h = r.bottom - r.top;
        DetachWindow();
    }

    if (openWindows++ == 0)
    {
        WNDCLASSA windowClass{};
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = GraphicsWinAccess::WindowProc;
        windowClass.hInstance = module_;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kWindowClass;
        if (RegisterClassA(&windowClass) != 0)
            ++classRegistrations;
    }
    timerRate = frameRate;

    HWND created = CreateWindowExA(0, kWindowClass, "Plugin", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                                   nullptr, module_, this);
    if (!created)
    {
        ReleaseWindowClass();
        return nullptr;
    }
    window_ = created;
    for (int i = 0; i < ControlCount(); ++i)
        if (Control* control = ControlAt(i))
            control->MarkDirty(false);
    return window_;
}

void GraphicsWin::DetachWindow()
{
    if (!window_)
        return;
    // An open entry goes with the window, and no field may keep naming it.
    EndEntry();
    HWND window = window_;
    window_ = nullptr;
    DestroyWindow(window);
    ReleaseWindowClass();
}

void GraphicsWin::WindowGone()
{
    EndEntry();
    window_ = nullptr;
    ReleaseWindowClass();
}

void GraphicsWin::ReleaseWindowClass()
{
    if (openWindows > 0 && --openWindows == 0)
        UnregisterClassA(kWindowClass, module_);
}

void* GraphicsWin::NativeWindow()
{
    return window_;
}

void GraphicsWin::SpareWindowHook()
{
}

// ---- Messages.

intptr_t GraphicsWin::HandleMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    HWND window = window_;
    // The entry field asks for its colours while it has the focus too: they are answered
    // before the focused entry diverts the editor's messages.
    if (message == WM_CTLCOLOREDIT)
        return EntryColours(wParam);
    if (entryWindow_ && entryState_ == kEntryFocused)
    {
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
        {
            entryState_ = kEntryCancel;
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message)
    {
    case WM_PAINT:
    {
        RECT r;
        if (GetUpdateRect(window, &r, FALSE))
        {
            const Bounds update{r.left, r.top, r.right, r.bottom};
            // Without controls the core draws nothing and asks for no copy; the surface is
            // shown all the same so that the update region is validated.
            if (ControlCount() == 0)
                PaintRegion(update);
            else
                RenderDirty(update);
        }
        return 0;
    }
    case WM_CLOSE:
        DetachWindow();
        return 0;
    case WM_KEYDOWN:
    {
        const int code = KeyCodeFor(static_cast<unsigned>(wParam));
        if (code >= 0)
        {
            POINT at;
            GetCursorPos(&at);
            ScreenToClient(window, &at);
            if (HandleKey(at.x, at.y, code))
                return 0;
        }
        // The host gets the keys the editor does not use (transport, shortcuts).
        if (HWND root = GetAncestor(window, GA_ROOT); root && root != window)
            SendMessageA(root, WM_KEYDOWN, wParam, lParam);
        // The key may have closed the editor: the window then is no longer ours.
        return IsWindow(window) ? DefWindowProcA(window, message, wParam, lParam) : 0;
    }
    case WM_TIMER:
        if (wParam != static_cast<uintptr_t>(kTimerId))
            return DefWindowProcA(window, message, wParam, lParam);
        Tick();
        return 0;
    case WM_MOUSEMOVE:
        if ((wParam & (MK_LBUTTON | MK_RBUTTON)) && GetCapture() == window && !entryWindow_)
            HandleMouseDrag(x, y, ModsFromFlags(wParam, hostKeyDown));
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (entryWindow_)
        {
            EndEntry();
            RECT all{0, 0, width, height};
            InvalidateRect(window, &all, FALSE);
            UpdateWindow(window);
        }
        SetFocus(window);
        ::SetCapture(window);
        if (hostKeyDown && hostKeyDown(kHostKeyControl) && hostKeyDown(kHostKeyCommand))
        {
            // The host's modifier click: the host learns the parameter under the mouse
            // and gets the click in its root window's client coordinates.
            HWND root = GetAncestor(window, GA_ROOT);
            RECT r;
            GetWindowRect(window, &r);
            POINT corner{r.left, r.top};
            ScreenToClient(root, &corner);
            const int16_t clickX = static_cast<int16_t>(x);
            const int16_t clickY = static_cast<int16_t>(y);
            if (RecordParamUnderMouse(clickX, clickY) >= 0)
            {
                const auto low = static_cast<uint16_t>(clickX + corner.x);
                const auto high = static_cast<uint16_t>(clickY + corner.y);
                SendMessageA(root, message, wParam, static_cast<LPARAM>(MAKELONG(low, high)));
            }
            return 0;
        }
        HandleMouseDown(x, y, ModsFromFlags(wParam, hostKeyDown));
        return 0;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        if (hostKeyDown)
            return SendMessageA(GetAncestor(window, GA_ROOT), message, wParam, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        ::ReleaseCapture();
        // With a field open, the release belongs to the press that opened it, whose
        // gesture ended then.
        if (!entryWindow_)
            HandleMouseUp(x, y, ModsFromFlags(wParam, hostKeyDown));
        return 0;
    case WM_LBUTTONDBLCLK:
        if (HandleDoubleClick(x, y, ModsFromFlags(wParam, hostKeyDown)))
            ::SetCapture(window);
        return 0;
    case WM_MOUSEWHEEL:
    {
        if (entryWindow_)
        {
            entryState_ = kEntryCancel;
            return 0;
        }
        RECT r;
        GetWindowRect(window, &r);
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        HandleWheel(x - r.left, y - r.top, ModsFromFlags(GET_KEYSTATE_WPARAM(wParam), hostKeyDown), notches);
        return 0;
    }
    case WM_NCDESTROY:
        // Destroyed from outside (with the host's window): forget the window.
        WindowGone();
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

intptr_t GraphicsWin::EntryColours(uintptr_t deviceContext)
{
    if (!entryControl_)
        return 0;
    auto dc = reinterpret_cast<HDC>(deviceContext);
    const TextStyle& style = entryControl_->Style();
    const COLORREF background = style.entryBackground.ToColourRef();
    SetBkColor(dc, background);
    SetDCBrushColor(dc, background);
    SetTextColor(dc, style.entryText.ToColourRef());
    SetBkMode(dc, OPAQUE);
    return reinterpret_cast<intptr_t>(GetStockObject(DC_BRUSH));
}

void GraphicsWin::Tick()
{
    if (entryWindow_ && entryState_ != kEntryIdle)
    {
        if (entryState_ == kEntryCommit)
        {
            ApplyEntry();
            EndEntry();
        }
        else if (entryState_ == kEntryCancel)
            EndEntry();
        else
            entryState_ = kEntryIdle;
        return;
    }
    Bounds dirty;
    if (!GatherDirty(dirty))
        return;
    RECT r{dirty.left, dirty.top, dirty.right, dirty.bottom};
    InvalidateRect(window_, &r, FALSE);
    if (entryWindow_ && entryControl_)
    {
        // The field keeps its own pixels.
        const Bounds& b = entryControl_->GetBounds();
        RECT field{b.left, b.top, b.right, b.bottom};
        ValidateRect(window_, &field);
        UpdateWindow(window_);
        entryState_ = kEntryDrawn;
    }
    else
        UpdateWindow(window_);
}

bool GraphicsWin::PaintRegion(const Bounds& bounds)
{
    if (!window_)
        return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    if (dc && surface && surface->DeviceContext())
        BitBlt(dc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
               surface->DeviceContext(), bounds.left, bounds.top, SRCCOPY);
    EndPaint(window_, &paint);
    return true;
}

// ---- Text entry.

void GraphicsWin::OpenTextEntry(Control* control, const TextStyle& style, const Bounds& bounds,
                                const char* text, PluginParam* param)
{
    if (!control || entryWindow_ || !window_)
        return;
    DWORD fieldStyle = WS_CHILD | WS_VISIBLE | ES_MULTILINE;
    if (style.align == TextStyle::kCentre)
        fieldStyle |= ES_CENTER;
    else if (style.align == TextStyle::kRight)
        fieldStyle |= ES_RIGHT;
    HWND field = CreateWindowExA(0, "EDIT", text ? text : "", fieldStyle, bounds.left, bounds.top,
                                 bounds.right - bounds.left + 1, bounds.bottom - bounds.top + 1, window_,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(kEntryId)), module_, nullptr);
    if (!field)
        return;
    entryFont_ = CreateFontA(style.size, 0, 0, 0, style.style == TextStyle::kBold ? FW_BOLD : 0,
                             style.style == TextStyle::kItalic, 0, 0, 0, 0, 0, 0, 0, style.face);
    if (entryFont_)
        SendMessageA(field, WM_SETFONT, reinterpret_cast<WPARAM>(entryFont_), FALSE);
    SendMessageA(field, EM_SETSEL, 0, -1);
    // The field takes at most entryMaxChars characters, and never more than the buffer the
    // text is read back into holds (a limit of 0 would mean no limit at all).
    int limit = control->EntryMaxChars();
    if (limit < 1)
        limit = 1;
    if (limit > kEntryTextSize - 1)
        limit = kEntryTextSize - 1;
    SendMessageA(field, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);

    // Subclassed before it takes the focus, so that the entry sees its WM_SETFOCUS.
    entryWindow_ = field;
    entryParam_ = param;
    entryControl_ = control;
    entryState_ = kEntryIdle;
    SetWindowLongPtrA(field, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    entryPreviousProc_ = reinterpret_cast<void*>(
        SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GraphicsWinAccess::EntryProc)));
    SetPropA(field, kEntryProcProperty, entryPreviousProc_);
    SetFocus(field);
    // The press that opened the field ends here: the host's edit is closed and the mouse
    // is let go, so that a click in the field reaches the field (placing its caret) and
    // the press's release goes to no control.
    if (GetCapture() == window_)
        ::ReleaseCapture();
    EndGestureForEntry();
}

intptr_t GraphicsWin::HandleEntryMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    HWND field = entryWindow_;
    auto previous = reinterpret_cast<WNDPROC>(entryPreviousProc_);
    switch (message)
    {
    case WM_SETFOCUS:
        entryState_ = kEntryFocused;
        break;
    case WM_KILLFOCUS:
        entryState_ = kEntryCancel;
        break;
    case WM_GETDLGCODE:
    {
        LRESULT code = CallWindowProcA(previous, field, message, wParam, lParam);
        const auto* queried = reinterpret_cast<const MSG*>(lParam);
        if (!entryParam_ && queried && queried->message == WM_KEYDOWN && queried->wParam == VK_RETURN)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE)
        {
            // Enter commits; Escape leaves the value as it was.
            entryState_ = wParam == VK_RETURN ? kEntryCommit : kEntryCancel;
            return 0;
        }
        break;
    case WM_CHAR:
        // Enter commits and Escape cancels (WM_KEYDOWN above); their characters would put
        // a line break or a control character into the multi-line field.
        if (wParam == '\r' || wParam == '\n' || wParam == 0x1B)
            return 0;
        if (wParam != VK_BACK && !EntryCharacterAccepted(entryParam_, static_cast<unsigned>(wParam)))
            return 0;
        break;
    case WM_COMMAND:
        if (HIWORD(wParam) == 1)
        {
            entryState_ = kEntryCommit;
            return 0;
        }
        break;
    default:
        break;
    }
    return CallWindowProcA(previous, field, message, wParam, lParam);
}

void GraphicsWin::ApplyEntry()
{
    if (!entryWindow_ || !entryControl_)
        return;
    char text[kEntryTextSize] = {};
    SendMessageA(entryWindow_, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    text[sizeof text - 1] = '\0';
    ApplyEnteredText(entryControl_, entryParam_, text);
}

void GraphicsWin::EndEntry()
{
    HWND field = entryWindow_;
    entryWindow_ = nullptr;
    entryParam_ = nullptr;
    entryControl_ = nullptr;
    entryState_ = kEntryIdle;
    void* previous = entryPreviousProc_;
    entryPreviousProc_ = nullptr;
    if (field && IsWindow(field))
    {
        if (previous)
            SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(field, kEntryProcProperty);
        SetWindowLongPtrA(field, GWLP_USERDATA, 0);
        DestroyWindow(field);
    }
    if (entryFont_)
    {
        DeleteObject(entryFont_);
        entryFont_ = nullptr;
    }
}

void GraphicsWin::CancelTextEntry()
{
    entryState_ = kEntryCancel;
}

// ---- Size.

void GraphicsWin::SetEditorSize(int newWidth, int newHeight)
{
    if (newWidth == width && newHeight == height)
        return;
    const int dW = newWidth - width;
    const int dH = newHeight - height;
    // An open entry ends unapplied: its control goes with the others, and no later tick
    // may reach it.
    EndEntry();
    Graphics::SetEditorSize(newWidth, newHeight);
    if (!window_)
        return;
    auto grow = [dW, dH](HWND w)
    {
        RECT r;
        GetWindowRect(w, &r);
        SetWindowPos(w, nullptr, 0, 0, r.right - r.left + dW, r.bottom - r.top + dH,
                     SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
    };
    auto isChild = [](HWND w)
    {
        return (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) != 0 &&
               (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_MDICHILD) == 0;
    };
    grow(window_);
    const int format = plug ? plug->PluginFormat() : PluginBase::kFormatVST2;
    if (isChild(window_) && format != PluginBase::kFormatVST3 && format != PluginBase::kFormatRTAS)
    {
        if (HWND parent = GetParent(window_))
        {
            grow(parent);
            HWND grand = GetParent(parent);
            if (grand && isChild(parent))
                grow(grand);
        }
    }
    RECT all{0, 0, newWidth, newHeight};
    InvalidateRect(window_, &all, FALSE);
}

// ---- Menus.

PopupMenu* GraphicsWin::ShowPopupMenu(PopupMenu* menu, const Bounds& bounds)
{
    ReleaseCapture();
    lastMouseX = -1;
    if (!menu || !window_)
        return nullptr;
    std::vector<MenuRange> ranges;
    int next = 0;
    HMENU native = BuildMenu(menu, next, ranges);
    if (!native)
        return nullptr;
    POINT at{bounds.left, bounds.bottom};
    ClientToScreen(window_, &at);
    PopupMenu* chosen = nullptr;
    if (TrackPopupMenu(native, TPM_LEFTBUTTON, at.x, at.y, 0, window_, nullptr))
    {
        MSG command;
        if (PeekMessageA(&command, window_, WM_COMMAND, WM_COMMAND, PM_REMOVE) && HIWORD(command.wParam) == 0)
        {
            const int id = LOWORD(command.wParam);
            for (const MenuRange& range : ranges)
                if (id >= range.first && id < range.first + range.count)
                {
                    range.menu->chosenIndex = id - range.first;
                    chosen = range.menu;
                    break;
                }
        }
    }
    DestroyMenu(native);
    RECT all{0, 0, width, height};
    InvalidateRect(window_, &all, FALSE);
    return chosen;
}

void GraphicsWin::HideCursor()
{
    if (cursorHidden)
        return;
    POINT at;
    GetCursorPos(&at);
    savedCursorX = at.x;
    savedCursorY = at.y;
    ShowCursor(FALSE);
    cursorHidden = true;
}

void GraphicsWin::RestoreCursor()
{
    if (!cursorHidden)
        return;
    SetCursorPos(savedCursorX, savedCursorY);
    ShowCursor(TRUE);
    cursorHidden = false;
}

RasterBitmap* GraphicsWin::LoadImageResource(int resourceId, const char* name)
{
    if (!name)
        return nullptr;
    const char* dot = std::strrchr(name, '.');
    if (!dot || _stricmp(dot + 1, "png") != 0)
        return nullptr;
    return LoadPngResource(module_, resourceId);
}

// ---- The platform's editor.

Graphics* CreateEditorWindow(PluginBase* plug, int width, int height, int frameRate)
{
    return new GraphicsWin(plug, width, height, frameRate);
}
