/*
 * Loads with LoadLibraryA and its usual search order, and a failure reports GetLastError's code. A
 * null module answers none or is ignored, with no system call.
 */
#include "ModuleLoader.h"

#include <windows.h>

void* LoadModule(const std::string& path, std::string& error)
{
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module)
        error = "cannot load " + path + ": error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}

void* FindModuleExport(void* module, const char* name)
{
    return module ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name)) : nullptr;
}

void UnloadModule(void* module)
{
    if (module)
        FreeLibrary(static_cast<HMODULE>(module));
}
