/*
 * Passes editor creation straight to the platform's window factory.
 */
#include "effect/EditorGraphics.h"

#include "graphics/GraphicsWindow.h"

Graphics* MakeEditorGraphics(PluginBase* plug, int width, int height, int frameRate)
{
    return CreateEditorWindow(plug, width, height, frameRate);
}
