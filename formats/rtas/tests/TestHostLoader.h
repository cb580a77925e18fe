#pragma once
// The test host's window for the plug-in's view, where the platform has windows.

// A visible top-level window whose client area is width x height, or none on a platform
// without windows. Its handle is the port the host gives the plug-in's view.
void* CreateHostViewWindow(int width, int height);
void DestroyHostViewWindow(void* window);
// The window's first child: its class name (into className, size bytes) and its place and
// size in the window's client area. False without a child.
bool HostViewChild(void* window, char* className, int size, int* x, int* y, int* width, int* height);
