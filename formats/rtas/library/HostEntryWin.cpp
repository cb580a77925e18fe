// Finding an entry of a host library at run time on Windows.
#include "formats/rtas/library/EffectLibrary.h"

#include <windows.h>

bool RtasCallHostEntry(const char* library, const char* entry, int32_t* answer)
{
    if (!library || !entry || !answer)
        return false;
    HMODULE module = LoadLibraryA(library);
    if (!module)
        return false;
    // The host's entry is a parameterless __stdcall routine.
    using Entry = int32_t(WINAPI*)();
    const auto call = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, entry)));
    if (call)
        *answer = call();
    FreeLibrary(module);
    return call != nullptr;
}

const char* RtasHostEngineLibraryName()
{
    return "DAE.DLL";
}

const char* RtasMaxQuantumEntryName()
{
    return "_FicGetMaximumRTASQuantum@0";
}
