// The entry points of the Grovane LV2 library: lv2_descriptor answers the stereo plug-in
// (index 0) and the mono one (index 1), both creating Grovane instances; lv2ui_descriptor
// answers their editor.

#include "effect/Grovane.h"

namespace
{

PluginLV2* CreateGrovane(const Lv2HostSetup* setup)
{
    return new Grovane(setup);
}

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return Lv2PluginDescriptor(index, CreateGrovane);
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return Lv2UiDescriptor(index);
}
