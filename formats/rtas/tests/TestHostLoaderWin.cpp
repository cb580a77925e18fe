#include "TestHostLoader.h"

#include <windows.h>

void* LoadPlugInLibrary(const char* path)
{
    return LoadLibraryA(path);
}

void* FindPlugInExport(void* library, const char* name)
{
    return library ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name)) : nullptr;
}

void UnloadPlugInLibrary(void* library)
{
    if (library)
        FreeLibrary(static_cast<HMODULE>(library));
}
