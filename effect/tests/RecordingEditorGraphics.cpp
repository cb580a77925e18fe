// The editor window of the effect's tests: the graphics tests' recording window layer,
// with the committed artwork as its images (EditorArtwork.h: the PNG files natively, the
// program's own resources on Windows).
#include "effect/EditorGraphics.h"
#include "effect/tests/EditorArtwork.h"
#include "graphics/tests/RecordingGraphics.h"

#include <string>

Graphics* MakeEditorGraphics(PluginBase* plug, int width, int height, int frameRate)
{
    auto* graphics = new RecordingGraphics(plug, width, height, frameRate);
    static const std::pair<int, const char*> kFiles[] = {
        {101, "BG.png"},      {102, "knobBig2.png"}, {103, "cursor.png"},
        {104, "about.png"},   {105, "aboutBG2.png"}, {106, "reset.png"},
        {107, "youtube.png"}, {108, "twitter.png"},  {109, "facebook.png"},
    };
    for (const auto& [id, file] : kFiles)
        graphics->images[id] = [id, file] { return LoadEditorArtwork(id, file).release(); };
    return graphics;
}
