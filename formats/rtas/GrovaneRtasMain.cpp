// The plug-in object of the Grovane RTAS library.
#include "effect/Grovane.h"
#include "formats/rtas/PluginProcess.h"

#include <new>

PluginRTAS* RtasCreatePlugIn()
{
    return new (std::nothrow) Grovane(nullptr);
}
