#pragma once
// Where the effect gets its editor from. The deliverables link EditorGraphics.cpp, which
// answers this platform's editor window (graphics/GraphicsWindow.h: GraphicsWin on
// Windows, none where there is no window system, and then the effect runs without an
// editor); the effect's tests link a recording editor of their own instead.

class Graphics;
class PluginBase;

// A new editor for plug (borrowed) of width x height pixels, redrawn frameRate times a
// second, owned by the caller; or none. [the thread constructing the plug-in]
Graphics* MakeEditorGraphics(PluginBase* plug, int width, int height, int frameRate);
