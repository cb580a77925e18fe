#include "TestHostLoader.h"

#include <dlfcn.h>

void* LoadPlugInLibrary(const char* path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* FindPlugInExport(void* library, const char* name)
{
    return library ? dlsym(library, name) : nullptr;
}

void UnloadPlugInLibrary(void* library)
{
    if (library)
        dlclose(library);
}

void* CreateHostViewWindow(int, int)
{
    return nullptr;
}

void DestroyHostViewWindow(void*)
{
}

bool HostViewChild(void*, char*, int, int*, int*, int*, int*)
{
    return false;
}
