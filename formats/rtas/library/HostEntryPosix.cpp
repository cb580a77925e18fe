// Finding an entry of a host library at run time on POSIX systems, where the stand-in
// host libraries are shared objects and names carry no call-convention decoration.
#include "formats/rtas/library/EffectLibrary.h"

#include <dlfcn.h>

bool RtasCallHostEntry(const char* library, const char* entry, int32_t* answer)
{
    if (!library || !entry || !answer)
        return false;
    void* module = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return false;
    using Entry = int32_t (*)();
    const auto call = reinterpret_cast<Entry>(dlsym(module, entry));
    if (call)
        *answer = call();
    dlclose(module);
    return call != nullptr;
}

const char* RtasHostEngineLibraryName()
{
    return "DAE.so";
}

const char* RtasMaxQuantumEntryName()
{
    return "FicGetMaximumRTASQuantum";
}
