/*
 * Exercises a plug-in's editor inside a host window. It starts the plug-in, sizes the window to
 * the editor and opens and closes the editor once so it can fill its lasting caches. It then
 * repeats the open/close cycle fifty times, opens twice and closes twice, and runs five more
 * cycles while a second thread keeps calling Process. Every close must leave no child window
 * inside the parent. Top-level window counts and GDI/USER object counts are compared against a
 * baseline taken after the first opening. The openClose lambda captures plugin, host, parent and
 * the call names by reference, so it can only be used once the window exists.
 */
#include "tools/validator/CheckSupport.h"
#include "tools/validator/Checks.h"
#include "tools/validator/EditorHost.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Lets the editor run for a moment: window messages and the plug-in's idle call.
void Settle(HostedEffect& plugin, EditorHost& host, int milliseconds)
{
    // The loop steps by 10 ms, so the time is rounded up to a multiple of 10: 30 gives three
    // rounds (t = 0, 10, 20), and 5 would still give one.
    for (int t = 0; t < milliseconds; t += 10)
    {
        plugin.EditorIdle();
        host.Pump(10);
    }
}

// The editor calls as a report names them, in the format's own words.
struct EditorCalls
{
    const char* open;
    const char* close;
};
// Vst2 breaks out of the switch to reach the default pair at the end, which any unlisted format
// also gets.
EditorCalls CallsOf(PluginFormat format)
{
    switch (format)
    {
    case PluginFormat::Aax:
        return {"the view's attach", "the view's detach"};
    case PluginFormat::Rtas:
        return {"the view port set", "the view port cleared"};
    case PluginFormat::Vst2:
        break;
    }
    return {"effEditOpen", "effEditClose"};
}

// An empty result stands for "not available" and the caller skips it; before 120 and after 123
// gives "GDI objects +3".
std::string Growth(const char* what, int before, int after)
{
    if (before < 0 || after < 0)
        return {};
    return Format("%s %+d", what, after - before);
}
} // namespace

CheckResult CheckEditor(const std::string& path, const ValidatorOptions&)
{
    // Growth of GDI or USER objects over the cycles beyond this counts as a leak (caches
    // filled on the first opens may add a few).
    constexpr int kObjectSlack = 5;
    constexpr int kCycles = 50;
    std::string fault;
    // The false argument selects 32-bit processing, as the precision flag does in the realtime
    // check.
    std::unique_ptr<HostedEffect> plugin = StartPlugin(path, kRate, kBlock, false, fault);
    if (!plugin)
        return {false, fault};
    if (!plugin->HasEditor())
        return {true, "no editor"};
    const EditorCalls calls = CallsOf(plugin->Format());
    // The window comes first: a host without one never asks for the editor's rectangle.
    std::string whyNot;
    // If no window can be made, the check still passes and reports why.
    std::unique_ptr<EditorHost> host = EditorHost::Create(400, 300, whyNot);
    if (!host)
        return {true, "editor present, not exercised: " + whyNot};
#ifndef _WIN32
    // The RTAS view's window port is a Windows window handle.
    if (plugin->Format() == PluginFormat::Rtas)
        return {true, "editor present, not exercised: the RTAS view takes a window on Windows only"};
#endif
    SetStep("the editor's size");
    int width = 400;
    int height = 300;
    int w = 0, h = 0;
    // Without a reported size the window keeps 400 x 300; a reported size below 1 or above 8192 in
    // either dimension fails the check.
    if (plugin->EditorSize(w, h))
    {
        width = w;
        height = h;
        if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
            return {false, Format("the editor's size is %d x %d", width, height)};
        host->Resize(width, height);
    }
    void* parent = host->ParentHandle();
    // Returns an empty string on success, otherwise the failure text. An open that returns false
    // fails only when cycle is 0; at other cycles the close and the child-window count still run.
    auto openClose = [&](const char* what, int cycle) -> std::string
    {
        SetStep("%s (%s %d)", calls.open, what, cycle);
        std::string error;
        if (!plugin->OpenEditor(parent, error) && cycle == 0)
            return Format("%s (%s)", plugin->Vst2() != nullptr ? "effEditOpen answered 0" : error.c_str(),
                          what);
        Settle(*plugin, *host, 30);
        SetStep("%s (%s %d)", calls.close, what, cycle);
        plugin->CloseEditor();
        Settle(*plugin, *host, 10);
        // Any child window still under the parent after closing and a 10 ms settle counts as a
        // failure, reported with cycle + 1.
        const int left = host->Resources().childWindows;
        if (left > 0)
            return Format("%d window%s left inside the parent after %s (%s %d)", left, left == 1 ? "" : "s",
                          calls.close, what, cycle + 1);
        return {};
    };
    // The first opening loads what the editor keeps for the life of the library.
    std::string wrong = openClose("first opening", 0);
    if (!wrong.empty())
        return {false, wrong};
    // The baseline is taken after the first opening, so caches the editor keeps for the life of
    // the library are not counted as growth.
    const UiResources before = host->Resources();
    // The loop stops at the first failing cycle.
    for (int cycle = 0; cycle < kCycles && wrong.empty(); ++cycle)
        wrong = openClose("cycle", cycle);
    if (!wrong.empty())
        return {false, wrong};
    // This snapshot bounds GDI/USER growth over the fifty cycles alone; the later snapshot end is
    // used for top-level windows and for the reported growth.
    const UiResources after = host->Resources();
    SetStep("opening twice and closing twice");
    std::string ignored;
    // Return values are ignored here; only the child-window count afterwards decides.
    plugin->OpenEditor(parent, ignored);
    plugin->OpenEditor(parent, ignored);
    Settle(*plugin, *host, 30);
    plugin->CloseEditor();
    plugin->CloseEditor();
    Settle(*plugin, *host, 10);
    if (const int left = host->Resources().childWindows; left > 0)
        return {false,
                Format("%d windows left inside the parent after opening twice and closing twice", left)};
    // Opening and closing while another thread processes.
    std::atomic<bool> stop{false};
    // The audio thread processes zeroed input about every 2 ms until stop is set, while this
    // thread opens and closes the editor.
    std::thread audio(
        [&]
        {
            HostBuffers<float> in(plugin->InputCount(), kBlock);
            HostBuffers<float> out(plugin->OutputCount(), kBlock);
            in.Zero(kBlock);
            while (!stop)
            {
                plugin->Process(in.Pointers(), out.Pointers(), kBlock);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    for (int cycle = 0; cycle < 5 && wrong.empty(); ++cycle)
        wrong = openClose("while processing", cycle);
    // The thread is stopped and joined before any return, so it never calls Process on a plug-in
    // that has been released.
    stop = true;
    audio.join();
    if (!wrong.empty())
        return {false, wrong};
    const UiResources end = host->Resources();
    // A negative baseline means the count is unavailable, and the check is skipped.
    if (before.ownWindows >= 0 && end.ownWindows > before.ownWindows)
        return {false, Format("%d top-level windows left behind after %d openings",
                              end.ownWindows - before.ownWindows, kCycles + 7)};
    // With kObjectSlack 5, growth of 5 passes and growth of 6 fails.
    if (before.gdiObjects >= 0 && after.gdiObjects - before.gdiObjects > kObjectSlack)
        return {false, Format("GDI objects grew by %d over %d open/close cycles",
                              after.gdiObjects - before.gdiObjects, kCycles)};
    if (before.userObjects >= 0 && after.userObjects - before.userObjects > kObjectSlack)
        return {false, Format("USER objects grew by %d over %d open/close cycles",
                              after.userObjects - before.userObjects, kCycles)};
    std::string counts = "child windows 0 after each close";
    for (const std::string& part : {Growth("GDI objects", before.gdiObjects, end.gdiObjects),
                                    Growth("USER objects", before.userObjects, end.userObjects)})
        if (!part.empty())
            counts += ", " + part;
    // A negative GDI baseline is reported as both counts being unavailable.
    if (before.gdiObjects < 0)
        counts += ", GDI and USER object counts not available here";
    return {true,
            Format("%d x %d editor: %d open/close cycles, open twice/close twice, 5 while processing; %s",
                   width, height, kCycles, counts.c_str())};
}
