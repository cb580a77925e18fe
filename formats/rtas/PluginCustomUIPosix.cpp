// Off Windows the RTAS view has no native child window: the class registration has
// nothing to do, and a child window cannot be made (Open throws), so the view's other
// requests still work.
#include "formats/rtas/PluginCustomUI.h"

namespace
{
// The error code a child window request answers here: the call is not implemented.
constexpr uint32_t kNoChildWindows = 120;
} // namespace

void PluginCustomUI::RegisterWindowClass(void*)
{
}

void PluginCustomUI::ClientSize(void*, int* width, int* height)
{
    *width = 0;
    *height = 0;
}

void* PluginCustomUI::CreateChildWindow(void*, int, int, int, int, uint32_t* error)
{
    *error = kNoChildWindows;
    return nullptr;
}

bool PluginCustomUI::DestroyChildWindow(void*)
{
    return false;
}
