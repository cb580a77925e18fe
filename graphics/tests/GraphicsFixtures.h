#pragma once
// Shared pieces of the graphics tests: a plug-in that records what the editor asks of it,
// coordinate-coded test bitmaps, and a control that logs its draws.

#include "core/tests/TestPlugin.h"
#include "graphics/Control.h"
#include "graphics/Graphics.h"
#include "raster/MemBitmap.h"

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

// TestPlugin that also records editor resizes, host parameter menus and, in the order the
// host would see them, the edits: "begin I", "set I V" (V normalized, 4 decimals), "end I".
class EditorPlugin : public TestPlugin
{
public:
    using TestPlugin::TestPlugin;
    void HostBeginParamEdit(int paramIndex) override
    {
        TestPlugin::HostBeginParamEdit(paramIndex);
        hostCalls.push_back("begin " + std::to_string(paramIndex));
    }
    void HostSetParamValue(int paramIndex, double normalized) override
    {
        TestPlugin::HostSetParamValue(paramIndex, normalized);
        char text[32];
        std::snprintf(text, sizeof text, "set %d %.4f", paramIndex, normalized);
        hostCalls.push_back(text);
    }
    void HostEndParamEdit(int paramIndex) override
    {
        TestPlugin::HostEndParamEdit(paramIndex);
        hostCalls.push_back("end " + std::to_string(paramIndex));
    }
    void ResizeEditor(int width, int height) override { resizes.emplace_back(width, height); }
    void ShowHostParamMenu(int paramIndex, int x, int y) override
    {
        hostMenus.emplace_back(paramIndex, x, y);
    }
    std::vector<std::pair<int, int>> resizes;
    std::vector<std::tuple<int, int, int>> hostMenus;
    std::vector<std::string> hostCalls;
};

// An opaque bitmap whose pixel (x, y) tells its own coordinates: B = x, G = y & 0xFF,
// R = y >> 8, A = 255. A copy onto the surface shows which source pixel landed where.
inline MemBitmap* MakeCoordBitmap(int width, int height)
{
    auto* bitmap = new MemBitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->PixelData()[y * bitmap->RowStride() + x] = MakePackedPixel(255, y >> 8, y & 0xFF, x);
    return bitmap;
}

// A bitmap of one colour.
inline MemBitmap* MakeSolidBitmap(int width, int height, PackedPixel colour)
{
    auto* bitmap = new MemBitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->PixelData()[y * bitmap->RowStride() + x] = colour;
    return bitmap;
}

// The surface pixel at (x, y).
inline PackedPixel SurfacePixel(Graphics& g, int x, int y)
{
    RasterBitmap* s = g.Surface();
    return s->PixelData()[y * s->RowStride() + x];
}

// Fills the whole surface with one colour.
inline void FillSurface(Graphics& g, PackedPixel colour)
{
    RasterBitmap* s = g.Surface();
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x)
            s->PixelData()[y * s->RowStride() + x] = colour;
}

// A control that appends its name to a shared log on every draw and event.
class LogControl : public Control
{
public:
    LogControl(std::vector<std::string>* log, const char* name, const Bounds& bounds, int paramIndex = -1,
               PluginBase* plug = nullptr)
        : Control(plug, bounds, paramIndex), log(log), name(name)
    {
    }
    bool Render(Graphics&) override
    {
        log->push_back(name + ".render");
        return true;
    }
    void MouseDown(int x, int y, const MouseState&) override { Note("down", x, y); }
    void MouseUp(int x, int y, const MouseState&) override { Note("up", x, y); }
    void MouseDrag(int x, int y, int dX, int dY, const MouseState&) override
    {
        Note("drag", x, y);
        log->push_back(name + ".d" + std::to_string(dX) + "," + std::to_string(dY));
    }
    void MouseDoubleClick(int x, int y, const MouseState&) override { Note("double", x, y); }
    void MouseWheel(int x, int y, const MouseState&, int notches) override
    {
        Note("wheel" + std::to_string(notches), x, y);
    }
    bool KeyDown(int x, int y, int key) override
    {
        Note("key" + std::to_string(key), x, y);
        return true;
    }

    std::vector<std::string>* log;
    std::string name;

private:
    void Note(const std::string& what, int x, int y)
    {
        log->push_back(name + "." + what + "@" + std::to_string(x) + "," + std::to_string(y));
    }
};
