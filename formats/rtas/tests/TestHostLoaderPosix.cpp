/*
 * Offers no host window on this platform and reports no child.
 */
#include "TestHostLoader.h"

#include <dlfcn.h>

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
