#pragma once
// The editor of this platform: the graphics core with its window layer (GraphicsWin on
// Windows). Platforms without an editor window answer none, and the plug-in then has no
// editor.

class Graphics;
class PluginBase;

// A new editor for plug (borrowed) of width x height pixels, redrawn frameRate times a
// second; owned by the caller (normally handed to PluginBase::AttachEditor). [any thread
// that builds the plug-in; the window itself is opened later on the host's UI thread]
Graphics* CreateEditorWindow(PluginBase* plug, int width, int height, int frameRate);
