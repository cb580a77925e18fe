#pragma once
// The adapter the effect derives from in the AAX library. The host argument is the
// instance information, which this library does not use.
#include "formats/aax/PluginAAX.h"

using PluginAdapter = PluginAAX;
using PluginAdapterHost = void*;
