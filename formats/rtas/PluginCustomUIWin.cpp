// The "PluginLocal" child window on Windows.
#include "formats/rtas/PluginCustomUI.h"

#include <windows.h>

namespace
{

// No message is handled here; each one goes to the default window procedure.
LRESULT CALLBACK LocalWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

void PluginCustomUI::RegisterWindowClass(void* module)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = LocalWindowProc;
    windowClass.hInstance = static_cast<HINSTANCE>(module);
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A solid brush of colour 0 (black as a COLORREF) paints the background; it is deleted again
    // if registration fails.
    windowClass.hbrBackground = CreateSolidBrush(0);
    windowClass.lpszClassName = kWindowClass;
    // Every instance after the first finds the class registered; it stays registered while
    // the library is loaded.
    if (!RegisterClassExA(&windowClass))
    {
        // The error is read before DeleteObject can overwrite it; only ERROR_CLASS_ALREADY_EXISTS
        // passes without a throw.
        const DWORD error = GetLastError();
        if (windowClass.hbrBackground)
            DeleteObject(windowClass.hbrBackground);
        if (error != ERROR_CLASS_ALREADY_EXISTS)
            throw static_cast<uint32_t>(error);
    }
}

void PluginCustomUI::ClientSize(void* window, int* width, int* height)
{
    RECT client{};
    // A null window or a failed GetClientRect leaves an empty rectangle, so both sizes come out 0.
    if (!window || !GetClientRect(static_cast<HWND>(window), &client))
        client = RECT{};
    *width = client.right - client.left;
    *height = client.bottom - client.top;
}

void* PluginCustomUI::CreateChildWindow(void* parent, int x, int y, int width, int height, uint32_t* error)
{
    // The caller supplies position and size; on failure GetLastError is handed back through error
    // and null is returned.
    HWND child = CreateWindowExA(0, kWindowClass, kWindowTitle, WS_CHILD | WS_VISIBLE, x, y, width, height,
                                 static_cast<HWND>(parent), nullptr, nullptr, nullptr);
    if (!child)
    {
        *error = static_cast<uint32_t>(GetLastError());
        return nullptr;
    }
    ShowWindow(child, SW_SHOWNORMAL);
    // FALSE leaves the background unerased; UpdateWindow then sends the paint message at once
    // instead of waiting for the queue.
    InvalidateRect(child, nullptr, FALSE);
    UpdateWindow(child);
    return child;
}

bool PluginCustomUI::DestroyChildWindow(void* child)
{
    return DestroyWindow(static_cast<HWND>(child)) != 0;
}
