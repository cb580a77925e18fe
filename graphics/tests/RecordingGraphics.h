#pragma once
// A window layer for tests: Graphics with every window operation answered by recording
// what the core asked of the window. Popup menus answer a chosen item set beforehand.

#include "graphics/Graphics.h"
#include "raster/MemBitmap.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class RecordingGraphics : public Graphics
{
public:
    using Graphics::Graphics;

    struct MenuShown
    {
        std::vector<std::string> texts;
        std::vector<int> flags;
        Bounds bounds;
    };
    struct TextEntry
    {
        Control* control;
        std::string text;
        Bounds bounds;
        PluginParam* param;
    };
    struct UrlLaunch
    {
        std::string url;
        std::string caption;
        bool confirmText;
        bool errorText;
    };

    bool PaintRegion(const Bounds& bounds) override
    {
        painted.push_back(bounds);
        return paintAnswer;
    }
    void CancelTextEntry() override { ++cancels; }
    int ShowMessageBox(const char*, const char*, int) override { return 0; }
    PopupMenu* ShowPopupMenu(PopupMenu* menu, const Bounds& bounds) override
    {
        MenuShown shown;
        for (int i = 0; i < menu->ItemCount(); ++i)
        {
            shown.texts.emplace_back(menu->ItemAt(i)->text.Get());
            shown.flags.push_back(menu->ItemAt(i)->flags);
        }
        shown.bounds = bounds;
        menus.push_back(shown);
        if (menuChoice < -1)
            return nullptr;
        menu->chosenIndex = menuChoice;
        return menu;
    }
    void OpenTextEntry(Control* control, const TextStyle&, const Bounds& bounds, const char* text,
                       PluginParam* param) override
    {
        entries.push_back({control, text, bounds, param});
    }
    void ExecutableFolder(TextBuffer& out) override { out.Set(""); }
    void ModuleFolder(TextBuffer& out) override { out.Set(""); }
    void DesktopFolder(TextBuffer& out) override { out.Set(""); }
    void LocalAppDataFolder(TextBuffer& out) override { out.Set(""); }
    void AskForFile(TextBuffer& out, int, TextBuffer&, const char*) override { out.Set(""); }
    bool ChooseColour(ColourRGBA&, const char*) override { return false; }
    bool LaunchURL(const char* url, const char* caption, const char* confirmText,
                   const char* errorText) override
    {
        urls.push_back({url, caption ? caption : "(none)", confirmText != nullptr, errorText != nullptr});
        return true;
    }
    void* AttachToParent(void*) override { return nullptr; }
    void DetachWindow() override {}
    void* NativeWindow() override { return nullptr; }
    void SpareWindowHook() override {}
    RasterBitmap* LoadImageResource(int resourceId, const char* name) override
    {
        loads.emplace_back(resourceId, name ? name : "");
        auto it = images.find(resourceId);
        if (it == images.end())
            return nullptr;
        return it->second();
    }

    // What the core asked of the window.
    std::vector<Bounds> painted;
    std::vector<MenuShown> menus;
    std::vector<TextEntry> entries;
    std::vector<UrlLaunch> urls;
    std::vector<std::pair<int, std::string>> loads;
    int cancels = 0;
    // Answers to give.
    bool paintAnswer = true;
    int menuChoice = -2; // below -1: the menu is dismissed
    // Image makers by resource ID (each call makes a new bitmap, owned by the caller).
    std::map<int, std::function<RasterBitmap*()>> images;

    // Grants the tests the core's bookkeeping.
    using Graphics::captureIndex;
    using Graphics::drawBounds;
};
