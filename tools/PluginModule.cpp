/*
 * Checks the path on disk before handing it to the platform Load, wraps the returned handle for
 * the destructor's Unload, and routes Export to the platform Find.
 */
#include "tools/PluginModule.h"

#include <filesystem>
#include <system_error>

std::unique_ptr<PluginModule> PluginModule::Open(const std::string& path, std::string& error)
{
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::path(path);
    // An error from exists counts as a missing file; an error from is_directory falls through to
    // Load, which reports the system's reason.
    if (!std::filesystem::exists(file, ec))
    {
        error = "no such file: " + path;
        return nullptr;
    }
    if (std::filesystem::is_directory(file, ec))
    {
        error = "not a plug-in library but a folder: " + path;
        return nullptr;
    }
    void* module = Load(path, error);
    if (module == nullptr)
        return nullptr;
    std::unique_ptr<PluginModule> loaded(new PluginModule);
    loaded->module_ = module;
    loaded->path_ = path;
    return loaded;
}

PluginModule::~PluginModule()
{
    if (module_ != nullptr)
        Unload(module_);
}

void* PluginModule::Export(const char* name) const
{
    // A null name yields none without reaching the platform lookup.
    return name != nullptr ? Find(module_, name) : nullptr;
}
