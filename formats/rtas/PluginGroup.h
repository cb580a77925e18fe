#pragma once
// PluginGroup: the RTAS library's one plug-in group. It names the maker and the product,
// registers the custom view class and one real-time effect type per channel
// configuration, each creating PluginProcessRTAS processes. No offline type.
// [host's user-interface thread]

#include "formats/rtas/library/EffectLibrary.h"

class PluginGroup : public CEffectGroup
{
public:
    // Maker "Tessaly\nTessaly\nTQX" 'Tsya', product "Grovane\nGRV" version 1, capability 14.
    PluginGroup();
    ~PluginGroup() override;

    // The library's initialisation, then the custom view class "PluginDigiView".
    void Initialize() override;
    // One type per "%d-%d" token of "1-1 2-2": 'EFN1' (mono), 'EFN2' (stereo).
    void CreateEffectTypes() override;

    // Category bits of a category name; 0x2000 ("Effect") for an unknown one.
    static int32_t CategoryBits(const char* name);
    // The library's stem value of a channel count; kRtasStemNone for an unsupported one.
    static int32_t StemOfChannels(int channels);
    // Type ID of configuration k from the packed characters "1NFE2NFE" (little-endian
    // words); 0 past the second configuration.
    static int32_t TypeIdOfConfig(int k);
    // Adds the types of a channel configuration string (exposed for tests).
    void AddTypesFor(const char* channels, const char* category);
};
