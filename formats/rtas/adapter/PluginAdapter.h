#pragma once
// The adapter the effect derives from in the RTAS library.
#include "formats/rtas/PluginRTAS.h"

using PluginAdapter = PluginRTAS;
using PluginAdapterHost = void*;
