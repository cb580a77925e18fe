/*
 * Implements the editor window host on Windows. Create registers a window class once per process,
 * using the default window procedure, and opens a visible top-level window whose client area
 * matches the requested size. Pump drains the calling thread's message queue and times the
 * editor's child-window timer messages into ticks_. Send and Drag turn input steps into messages
 * sent to the deepest child under a point, or posted to the focused child for keys. Resources
 * counts windows and GUI objects, and Capture copies the client area to RGB. Since the window
 * belongs to the creating thread, Pump must run there.
 */
#include "tools/validator/EditorHost.h"

#include "raster/SysBitmap.h"

#include <windows.h>

#include <algorithm>

namespace
{
// Create looks this name up first, so the class is registered only once per process.
const wchar_t kClassName[] = L"GrovaneValidateEditorHost";

BOOL CALLBACK CountWindow(HWND, LPARAM count)
{
    // EnumChildWindows visits descendants at every depth, so the count covers nested editor
    // windows too.
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

struct OwnWindows
{
    // The process to match, the one window to leave out, and the running count.
    DWORD process;
    HWND except;
    int count;
};

BOOL CALLBACK CountOwnWindow(HWND window, LPARAM context)
{
    auto* own = reinterpret_cast<OwnWindows*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // Only this process's top-level windows count, and the host window itself is excluded.
    if (process == own->process && window != own->except)
        ++own->count;
    return TRUE;
}

class WinEditorHost : public EditorHost
{
public:
    explicit WinEditorHost(HWND window) : window_(window) {}
    ~WinEditorHost() override
    {
        // Pumping after DestroyWindow lets the destroy messages of the window and its children be
        // handled before the object is gone.
        DestroyWindow(window_);
        Pump(10);
    }
    void* ParentHandle() override { return window_; }
    void Resize(int width, int height) override
    {
        RECT frame{0, 0, width, height};
        // This grows the client size to the outer size that frame and caption need, so the editor
        // gets exactly width × height.
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void Pump(int milliseconds) override
    {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        // The deadline comes from GetTickCount; the signed difference below stays correct when the
        // tick count wraps.
        const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
        do
        {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&message);
                // An editor's own timer: timed from its message to the end of its handling.
                const bool tick = message.message == WM_TIMER && message.hwnd != window_ &&
                                  IsWindow(window_) && IsChild(window_, message.hwnd);
                LARGE_INTEGER start;
                LARGE_INTEGER stop;
                QueryPerformanceCounter(&start);
                DispatchMessageW(&message);
                if (tick)
                {
                    QueryPerformanceCounter(&stop);
                    ticks_.push_back(1000.0 * static_cast<double>(stop.QuadPart - start.QuadPart) /
                                     static_cast<double>(frequency.QuadPart));
                }
            }
            // Pump(0) drains the queue once without sleeping, because the loop condition is then
            // already false.
            if (milliseconds > 0)
                Sleep(1);
        } while (static_cast<LONG>(end - GetTickCount()) > 0);
    }
    UiResources Resources() override
    {
        UiResources resources;
        EnumChildWindows(window_, CountWindow, reinterpret_cast<LPARAM>(&resources.childWindows));
        OwnWindows own{GetCurrentProcessId(), window_, 0};
        EnumWindows(CountOwnWindow, reinterpret_cast<LPARAM>(&own));
        resources.ownWindows = own.count;
        // This window alone is a USER object: a count of 0 means the system keeps none (Wine).
        const int gdi = static_cast<int>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
        const int user = static_cast<int>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
        // When the USER count reads 0, the GDI count is marked unknown as well.
        resources.gdiObjects = user > 0 ? gdi : -1;
        resources.userObjects = user > 0 ? user : -1;
        return resources;
    }

    bool Drag(int x0, int y0, int x1, int y1) override
    {
        InputStep step;
        step.kind = InputStep::kDrag;
        step.x = x0;
        step.y = y0;
        step.x1 = x1;
        step.y1 = y1;
        std::string whyNot;
        // The reason is discarded, since Drag answers only whether the drag reached an editor
        // window.
        return Send(step, whyNot);
    }

    bool Send(const InputStep& step, std::string& whyNot) override
    {
        // Waiting is done by the caller, so a wait step only reports success.
        if (step.kind == InputStep::kWait)
            return true;
        if (step.kind == InputStep::kKey || step.kind == InputStep::kType)
        {
            // Keys go where the focus is (an editor or its text field), else to the editor.
            HWND focus = GetFocus();
            // Keys go to the focused window when it belongs to the editor; otherwise they go to
            // the host's first child window.
            HWND target = focus && IsChild(window_, focus) ? focus : GetWindow(window_, GW_CHILD);
            if (!target)
                return whyNot = "no editor window has the focus", false;
            if (step.kind == InputStep::kType)
            {
                for (unsigned char c : step.text)
                    PostMessageW(target, WM_CHAR, c, 1);
                return true;
            }
            const UINT scan = MapVirtualKeyW(static_cast<UINT>(step.key), MAPVK_VK_TO_VSC);
            // lParam holds a repeat count of 1 and the scan code in bits 16–23. The key-up message
            // also sets bits 30 and 31, the previous-state and transition flags.
            PostMessageW(target, WM_KEYDOWN, static_cast<WPARAM>(step.key), 1 | (scan << 16));
            PostMessageW(target, WM_KEYUP, static_cast<WPARAM>(step.key), 1 | (scan << 16) | 0xC0000000u);
            return true;
        }
        // The deepest visible window under the point.
        HWND target = window_;
        POINT at{step.x, step.y};
        for (;;)
        {
            // The search descends one level per pass, skipping invisible and disabled windows.
            HWND child = ChildWindowFromPointEx(target, at, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
            // The search stops when no child lies under the point, or when the point lies in the
            // current window itself.
            if (child == nullptr || child == target)
                break;
            // The point is converted into the child's coordinates before the next level is
            // searched.
            MapWindowPoints(target, child, &at, 1);
            target = child;
        }
        if (target == window_)
            return whyNot =
                       "no editor window lies under " + std::to_string(step.x) + "," + std::to_string(step.y),
                   false;
        POINT start{step.x, step.y};
        // Mouse messages take client coordinates of the target window, not of the host.
        MapWindowPoints(window_, target, &start, 1);
        const LPARAM where = MAKELPARAM(start.x, start.y);
        switch (step.kind)
        {
        case InputStep::kClick:
        case InputStep::kDoubleClick:
            // SendMessage delivers each message synchronously, so the target has handled the whole
            // click before Send returns.
            SendMessageW(target, WM_MOUSEMOVE, 0, where);
            SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, where);
            SendMessageW(target, WM_LBUTTONUP, 0, where);
            if (step.kind == InputStep::kDoubleClick)
            {
                SendMessageW(target, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
                SendMessageW(target, WM_LBUTTONUP, 0, where);
            }
            return true;
        case InputStep::kRightClick:
            SendMessageW(target, WM_MOUSEMOVE, 0, where);
            SendMessageW(target, WM_RBUTTONDOWN, MK_RBUTTON, where);
            SendMessageW(target, WM_RBUTTONUP, 0, where);
            return true;
        case InputStep::kWheel:
        {
            POINT screen{step.x, step.y};
            ClientToScreen(window_, &screen);
            // The wheel amount is scaled by 120 per notch and clamped to a short; an amount of 3
            // gives 360.
            const int delta = std::clamp(step.amount * WHEEL_DELTA, -32768, 32767);
            // Unlike the other mouse messages, WM_MOUSEWHEEL carries screen coordinates, hence the
            // separate conversion.
            SendMessageW(target, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                         MAKELPARAM(screen.x, screen.y));
            return true;
        }
        case InputStep::kDrag:
        {
            POINT end{step.x1, step.y1};
            MapWindowPoints(window_, target, &end, 1);
            SendMessageW(target, WM_MOUSEMOVE, 0, where);
            SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, where);
            constexpr int kSteps = 8;
            // Eight moves are made with the button held. From (10, 50) to (15, 10), the first goes
            // to (10 + 5/8, 50 − 40/8) = (10, 45) in integer steps.
            for (int i = 1; i <= kSteps; ++i)
            {
                const int x = start.x + (end.x - start.x) * i / kSteps;
                const int y = start.y + (end.y - start.y) * i / kSteps;
                SendMessageW(target, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
            }
            SendMessageW(target, WM_LBUTTONUP, 0, MAKELPARAM(end.x, end.y));
            return true;
        }
        default:
            // Other step kinds send nothing and still report success.
            return true;
        }
    }

    bool Capture(int width, int height, CapturedPixels& out, std::string& whyNot) override
    {
        // Sizes outside 1..8192 are refused before any copy is attempted.
        if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
            return whyNot = "no area to capture", false;
        SysBitmap copy;
        if (!copy.CopyFromWindow(window_, width, height))
            return whyNot = "cannot read the window's pixels (error " + std::to_string(GetLastError()) + ")",
                   false;
        out.width = width;
        out.height = height;
        out.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        std::uint8_t* rgb = out.rgb.data();
        for (int y = 0; y < height; ++y)
        {
            // RowStride is counted in PackedPixel elements, since it is added to a PackedPixel
            // pointer.
            const PackedPixel* row = copy.PixelData() + static_cast<std::size_t>(y) * copy.RowStride();
            for (int x = 0; x < width; ++x)
            {
                *rgb++ = static_cast<std::uint8_t>(PixelR(row[x]));
                *rgb++ = static_cast<std::uint8_t>(PixelG(row[x]));
                *rgb++ = static_cast<std::uint8_t>(PixelB(row[x]));
            }
        }
        return true;
    }

    // The window counts as closed once its handle no longer names a window.
    bool Closed() override { return !IsWindow(window_); }

private:
    HWND window_;
};
} // namespace

bool EditorHost::Available(std::string&)
{
    // Windows can always be made on this platform, so no reason is ever given.
    return true;
}

std::unique_ptr<EditorHost> EditorHost::Create(int width, int height, std::string& whyNot)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    if (!GetClassInfoW(instance, kClassName, &windowClass))
    {
        // With the default window procedure, the host window does no drawing or input handling of
        // its own.
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        if (RegisterClassW(&windowClass) == 0)
        {
            whyNot = "cannot register a window class (error " + std::to_string(GetLastError()) + ")";
            return nullptr;
        }
    }
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    // Under Wine on a busy machine the first window of a process is now and then refused
    // (error 1400); the creation is tried again a little later before giving up.
    HWND window = nullptr;
    // There are at most three attempts, 100 ms apart, so a failure costs about 200 ms in all.
    for (int attempt = 0; attempt < 3 && window == nullptr; ++attempt)
    {
        if (attempt > 0)
            Sleep(100);
        window = CreateWindowExW(0, kClassName, L"grovane-validate editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                 frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    }
    if (window == nullptr)
    {
        // The error reported is the one left by the last attempt.
        whyNot = "cannot create a window (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    return std::make_unique<WinEditorHost>(window);
}
