#pragma once
// The adapter the effect derives from in the LV2 library.
#include "formats/lv2/PluginLV2.h"

using PluginAdapter = PluginLV2;
using PluginAdapterHost = const Lv2HostSetup*;
