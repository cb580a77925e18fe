#pragma once
// A top-level window of the test host for an editor view to open in: a real window on
// Windows; elsewhere none (the test host opens views without a window there).
// [the thread that created it]

#include <memory>
#include <string>
#include <vector>

class HostWindow
{
public:
    // Answers none with the reason in whyNot where no window can be made.
    static std::unique_ptr<HostWindow> Create(int width, int height, std::string& whyNot);
    virtual ~HostWindow() = default;

    // The native window a view container hands to the view (an HWND).
    virtual void* Handle() = 0;
    // Dispatches this thread's window messages for about milliseconds; answers how many
    // timer messages went to windows inside this one (an editor's redraw ticks).
    virtual int Pump(int milliseconds) = 0;
    // The windows of the editor's window class ("PluginWndClass") inside this one, at
    // any depth.
    virtual std::vector<void*> EditorWindows() = 0;
};
