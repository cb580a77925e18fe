/*
 * Loads with dlopen, resolving all symbols at load time and keeping them local. A failure carries
 * dlerror's text.
 */
#include "ModuleLoader.h"

#include <dlfcn.h>

void* LoadModule(const std::string& path, std::string& error)
{
    // A bare file name gets "./" so that dlopen opens it from the current directory instead of
    // searching for it.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
    {
        const char* reason = dlerror();
        error = "cannot load " + path + ": " + (reason ? reason : "unknown reason");
    }
    return module;
}

void* FindModuleExport(void* module, const char* name)
{
    return module ? dlsym(module, name) : nullptr;
}

void UnloadModule(void* module)
{
    if (module)
        dlclose(module);
}
