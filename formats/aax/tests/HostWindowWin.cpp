/*
 * Makes a visible top-level window from the predefined STATIC class, which needs no class
 * registration, and wraps it in WinHostWindow. WinHostWindow pumps this thread's messages, counts
 * timer messages sent to descendant windows, and finds editor windows by their class name. The
 * window is destroyed together with the object, and the queue is drained once more so that its
 * teardown messages are handled.
 */
#include "HostWindow.h"

#include <windows.h>

#include <cstring>

namespace
{

// EnumChildWindows calls this for each descendant. Only an exact class-name match is added to the
// vector passed as context, and returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectEditorWindow(HWND child, LPARAM context)
{
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    if (std::strcmp(name, "PluginWndClass") == 0)
        reinterpret_cast<std::vector<void*>*>(context)->push_back(child);
    return TRUE;
}

class WinHostWindow : public HostWindow
{
public:
    explicit WinHostWindow(HWND window) : window_(window) {}
    ~WinHostWindow() override
    {
        DestroyWindow(window_);
        Pump(0);
    }
    void* Handle() override { return window_; }
    int Pump(int milliseconds) override
    {
        int ticks = 0;
        // The signed difference in the loop condition stays correct when the tick counter wraps.
        // With 0 milliseconds the loop drains the queue just once.
        const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
        do
        {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            {
                if (message.message == WM_TIMER && IsChild(window_, message.hwnd))
                    ++ticks;
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            if (milliseconds > 0)
                Sleep(1);
        } while (static_cast<LONG>(end - GetTickCount()) > 0);
        return ticks;
    }
    std::vector<void*> EditorWindows() override
    {
        std::vector<void*> found;
        EnumChildWindows(window_, CollectEditorWindow, reinterpret_cast<LPARAM>(&found));
        return found;
    }

private:
    HWND window_;
};

} // namespace

std::unique_ptr<HostWindow> HostWindow::Create(int width, int height, std::string& whyNot)
{
    RECT frame{0, 0, width, height};
    // Enlarges the rect so that the client area, not the outer frame, measures width by height.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    // Under Wine on a busy machine a window is now and then refused; tried again.
    HWND window = nullptr;
    for (int attempt = 0; attempt < 3 && !window; ++attempt)
    {
        if (attempt > 0)
            Sleep(100);
        window = CreateWindowExA(0, "STATIC", "aax-host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    if (!window)
    {
        whyNot = "cannot create a window (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    return std::make_unique<WinHostWindow>(window);
}
