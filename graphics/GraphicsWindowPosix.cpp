#include "graphics/GraphicsWindow.h"

// No editor window is built outside Windows.
Graphics* CreateEditorWindow(PluginBase*, int, int, int)
{
    return nullptr;
}
