/*
 * Makes the test host's view window on Windows: a visible top-level STATIC window whose client
 * area is width by height. It destroys the window on request and reports the first child's class
 * and its rectangle in client coordinates.
 */
#include "TestHostLoader.h"

#include <windows.h>

void* CreateHostViewWindow(int width, int height)
{
    RECT frame{0, 0, width, height};
    // AdjustWindowRect grows the rectangle by the frame and caption, so the outer size passed on
    // leaves exactly width by height inside.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExA(0, "STATIC", "rtas-test-host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    return window;
}

void DestroyHostViewWindow(void* window)
{
    if (window)
        DestroyWindow(static_cast<HWND>(window));
}

bool HostViewChild(void* window, char* className, int size, int* x, int* y, int* width, int* height)
{
    HWND child = window ? GetWindow(static_cast<HWND>(window), GW_CHILD) : nullptr;
    if (!child)
        return false;
    GetClassNameA(child, className, size);
    RECT r;
    GetWindowRect(child, &r);
    // Both screen corners of the child become client coordinates of window.
    MapWindowPoints(HWND_DESKTOP, static_cast<HWND>(window), reinterpret_cast<POINT*>(&r), 2);
    *x = r.left;
    *y = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return true;
}
