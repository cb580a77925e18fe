#pragma once
// The description of the effect that registration hands to the host: names, category,
// one component per channel configuration, the factories, maker names and version.
// [host main thread, during ACFRegisterPlugin]

#include "formats/aax/host/AAXHostInterface.h"

#include <cstdint>

// One component as described to the host (fields in this order, defaults as the host
// library sets them before each configuration).
struct AAXComponentSpec
{
    bool wantsGlobalMidi = false;
    const char* globalMidiName = "GlobalMIDI";
    uint32_t globalMidiMask = 0xFFFF;
    bool wantsInputMidi = false;
    const char* inputMidiName = "InputMIDI";
    uint32_t inputMidiMask = 0xFFFF;
    bool wantsTransport = false;
    const char* transportName = "Transport";
    uint32_t meterCount = 0;
    const uint32_t* meterIDs = nullptr;
    uint32_t extraCount = 0;
    uint32_t extraFirst[16] = {};
    uint32_t extraSecond[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    uint32_t inputStemFormat = 0x00000001;
    uint32_t outputStemFormat = 0x00000001;
    bool hybridOutput = false;     // property 151
    bool canBypass = true;         // property 60
    uint32_t makerID = 0x6E6F6E65; // 'none'
    uint32_t productID = 0x6E6F6E65;
    uint32_t nativeID = 0x6E6F6E65;
    uint32_t offlineID = 0x6E6F6E65;
    int32_t latency = 0; // property 56
};

// What describes the effect; EffectDescription() holds Grovane's.
struct AAXEffectConstants
{
    const char* productNames; // one per line
    const char* makerNames;   // one per line
    const char* category;
    const char* channels;  // "in-out" tokens, blank-separated
    const char* pluginIDs; // 16 characters: native IDs, then offline IDs, 4 each
    uint32_t makerID;
    uint32_t productID;
    uint32_t packageVersion;
    const char* effectID;
    AAX_ProcPtr parametersFactory; // procedure ID 0
    AAX_ProcPtr editorFactory;     // procedure ID 1
};

const AAXEffectConstants& EffectDescription();

// Category bits of a category name; a name outside the table is "Effect", 0x2000.
uint32_t CategoryBits(const char* name);
// Stem format of a channel count; counts outside 1..8 give 0xFF9C0000.
uint32_t StemFormat(int channels);
// The plug-in ID at character `offset` of ids, read as a little-endian 32-bit word.
uint32_t PluginIDAt(const char* ids, int offset);

// Describes one component into effect; answers the OR of every call's result.
AAX_Result DescribeComponent(AAX_IEffectDescriptor* effect, const AAXComponentSpec& componentSpec);
// Describes the effect into collection; 0 for success, kAAXErrorNullObject when the
// collection gives no effect descriptor, else the OR of the failed calls' results.
AAX_Result DescribeEffect(AAX_ICollection* collection, const AAXEffectConstants& constants);
