/*
 * Opens a plug-in library through PluginModule and keeps it only when it exports one of the two
 * entry names, moving the module, the cast entry point and the name found into the result.
 */
#include "tools/PluginLibrary.h"

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::string& path, std::string& error)
{
    std::unique_ptr<PluginModule> module = PluginModule::Open(path, error);
    if (!module)
        return nullptr;
    std::unique_ptr<PluginLibrary> library(new PluginLibrary);
    // VSTPluginMain is tried first, so a library exporting both uses it.
    for (const char* name : {"VSTPluginMain", "main"})
    {
        if (void* symbol = module->Export(name))
        {
            library->module_ = std::move(module);
            library->entry_ = reinterpret_cast<VstPluginEntryProc>(symbol);
            library->entryName_ = name;
            return library;
        }
    }
    error = "not a VST2 plug-in: " + path + " exports neither VSTPluginMain nor main";
    return nullptr;
}

PluginLibrary::~PluginLibrary() = default;
