/*
 * Builds the description the host receives from a table of constants. DescribeEffect adds the
 * names and category, then reads the blank-separated "in-out" channel tokens. For each of up to
 * two configurations it fills an AAXComponentSpec, passes it to DescribeComponent and registers
 * the factories. DescribeComponent declares the component's fields in a fixed order, attaches a
 * property map and registers RenderProc as the native process procedure. Results are OR-ed
 * together, so a failure shows as a nonzero result without stopping the later calls.
 */
#include "formats/aax/AAXDescription.h"

#include "formats/aax/AAX_CPluginParameters.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
struct Category
{
    const char* name;
    uint32_t bits;
};

// Searched in order by exact, case-sensitive name. "Effect" is both a row and the fallback, so an
// unknown name gives the same bits as "Effect".
constexpr Category kCategories[] = {
    {"None", 0x0000},           {"EQ", 0x0001},     {"Dynamics", 0x0002},   {"PitchShift", 0x0004},
    {"Reverb", 0x0008},         {"Delay", 0x0010},  {"Modulation", 0x0020}, {"Harmonic", 0x0040},
    {"NoiseReduction", 0x0080}, {"Dither", 0x0100}, {"SoundField", 0x0200}, {"Effect", 0x2000},
};
constexpr uint32_t kEffectBits = 0x2000;

// Indexed by channel count minus one, so the table covers counts 1 through 8.
constexpr uint32_t kStemFormats[] = {0x00000001, 0x00010002, 0x00020003, 0x00040004,
                                     0x00050005, 0x00060006, 0x00080007, 0x000C0008};
constexpr uint32_t kStemFormatNone = 0xFF9C0000;
constexpr uint32_t kNone = 0x6E6F6E65; // 'none'

// Private data blocks hold one address (4 bytes in the 32-bit library).
constexpr int32_t kPrivateBytes = static_cast<int32_t>(sizeof(void*));

// Calls each line of list (split at "\n"; an empty line ends it).
template <class Each> void ForEachLine(const char* list, Each each)
{
    // A null list is treated as an empty one, so no callback runs.
    const char* at = list ? list : "";
    // Stops at the end of the string or at an empty line: the list "A\n\nB" yields only "A".
    while (*at && *at != '\n')
    {
        const char* end = std::strchr(at, '\n');
        // The copy gives the callback a NUL-terminated line. The last line may lack a trailing
        // newline.
        const std::string line = end ? std::string(at, end) : std::string(at);
        each(line.c_str());
        if (!end)
            break;
        at = end + 1;
    }
}
} // namespace

// A null name skips every comparison and falls through to the Effect bits.
uint32_t CategoryBits(const char* name)
{
    for (const Category& c : kCategories)
        if (name && std::strcmp(name, c.name) == 0)
            return c.bits;
    return kEffectBits;
}

uint32_t StemFormat(int channels)
{
    // For example, 2 channels reads kStemFormats[1], while 0 or 9 gives the none format.
    return channels >= 1 && channels <= 8 ? kStemFormats[channels - 1] : kStemFormatNone;
}

uint32_t PluginIDAt(const char* ids, int offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(ids + offset);
    // The word is assembled byte by byte, so the result is the same on any byte order: ids "ABCD"
    // at offset 0 gives 'A' in the low byte and 'D' in the high byte. The caller must supply at
    // least offset + 4 characters.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

AAX_Result DescribeComponent(AAX_IEffectDescriptor* effect, const AAXComponentSpec& componentSpec)
{
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    if (!component)
        return kAAXErrorNullObject;
    AAX_Result result = kAAXSuccess;
    // Each optional field gets either its real node or a 4-byte private block, so the field is
    // declared whichever branch is taken.
    result |= componentSpec.wantsGlobalMidi
                  ? component->AddMIDINode(kFieldGlobalMidi, kMidiNodeGlobal, componentSpec.globalMidiName,
                                           componentSpec.globalMidiMask)
                  : component->AddPrivateData(kFieldGlobalMidi, 4);
    result |= componentSpec.wantsInputMidi
                  ? component->AddMIDINode(kFieldInputMidi, kMidiNodeLocalInput, componentSpec.inputMidiName,
                                           componentSpec.inputMidiMask)
                  : component->AddPrivateData(kFieldInputMidi, 4);
    result |= componentSpec.wantsTransport
                  ? component->AddMIDINode(kFieldTransport, kMidiNodeTransport, "Transport", 0xFFFF)
                  : component->AddPrivateData(kFieldTransport, 4);
    result |= component->AddAudioIn(kFieldAudioIn);
    result |= component->AddAudioOut(kFieldAudioOut);
    result |= component->AddAudioBufferLength(kFieldBlockLength);
    result |= componentSpec.meterCount > 0
                  ? component->AddMeters(kFieldMeters, componentSpec.meterIDs, componentSpec.meterCount)
                  : component->AddPrivateData(kFieldMeters, 4);
    // At most 16 extra entries are added, the size of extraFirst and extraSecond, even when
    // extraCount is larger.
    for (uint32_t i = 0; i < componentSpec.extraCount && i < 16; ++i)
        result |= component->AddExtraEntry(0, componentSpec.extraFirst[i], componentSpec.extraSecond[i]);
    // This field carries the parameters object's address: ResetFieldData writes it and RenderProc
    // reads it back, so its size must be that of a pointer.
    result |= component->AddPrivateData(kFieldPrivate, kPrivateBytes);

    AAX_IPropertyMap* properties = component->NewPropertyMap();
    // The fields already added are kept. The null-object error is OR-ed into the result gathered
    // so far, and the component is never added to the effect.
    if (!properties)
        return result | kAAXErrorNullObject;
    if (componentSpec.hybridOutput)
        result |= properties->AddProperty(kPropertyHybridOutput, 1);
    result |= properties->AddProperty(kPropertyLatency, componentSpec.latency);
    result |= properties->AddProperty(kPropertyInputStemFormat, int32_t(componentSpec.inputStemFormat));
    result |= properties->AddProperty(kPropertyOutputStemFormat, int32_t(componentSpec.outputStemFormat));
    result |= properties->AddProperty(kPropertyCanBypass, componentSpec.canBypass ? 1 : 0);
    result |= properties->AddProperty(kPropertyMakerID, int32_t(componentSpec.makerID));
    result |= properties->AddProperty(kPropertyProductID, int32_t(componentSpec.productID));
    result |= properties->AddProperty(kPropertyPlugInIDNative, int32_t(componentSpec.nativeID));
    // An offline ID equal to the placeholder means there is none, so no offline ID property is
    // set.
    if (componentSpec.offlineID != kNone)
        result |= properties->AddProperty(kPropertyPlugInIDAudioSuite, int32_t(componentSpec.offlineID));

    // The process procedure is registered with the finished property map, and the component is
    // added to the effect last.
    result |= component->AddProcessProcNative(AAX_CPluginParameters::RenderProc, properties);
    result |= effect->AddComponent(component);
    return result;
}

AAX_Result DescribeEffect(AAX_ICollection* collection, const AAXEffectConstants& constants)
{
    if (!collection)
        return kAAXErrorNullObject;
    AAX_IEffectDescriptor* effect = collection->NewDescriptor();
    if (!effect)
        return kAAXErrorNullObject;
    AAX_Result result = kAAXSuccess;
    // Each product name is added both as an effect name and as a package name.
    ForEachLine(constants.productNames,
                [&](const char* name)
                {
                    result |= effect->AddName(name);
                    collection->AddPackageName(name);
                });
    result |= effect->AddCategory(CategoryBits(constants.category));

    // The ID string holds two configurations' native and offline IDs.
    constexpr int kMaxConfigurations = 2;
    // k counts the accepted configurations and selects which IDs are read from pluginIDs.
    int k = 0;
    const char* at = constants.channels ? constants.channels : "";
    while (*at)
    {
        while (*at == ' ')
            ++at;
        if (!*at)
            break;
        const char* end = std::strchr(at, ' ');
        const std::string token = end ? std::string(at, end) : std::string(at);
        // When no further blank follows, the token runs to the end of the string and at lands on
        // its terminator, which ends the loop.
        at = end ? end : at + token.size();
        int nIn = 0;
        int nOut = 0;
        // A token not of the form "in-out", such as "stereo", is skipped and uses no configuration
        // slot.
        if (std::sscanf(token.c_str(), "%d-%d", &nIn, &nOut) != 2)
            continue;
        // Valid tokens after the second are ignored, because pluginIDs holds IDs for two
        // configurations only.
        if (k >= kMaxConfigurations)
            break;

        AAXComponentSpec componentSpec;
        componentSpec.inputStemFormat = StemFormat(nIn);
        componentSpec.outputStemFormat = StemFormat(nOut);
        componentSpec.makerID = constants.makerID;
        componentSpec.productID = constants.productID;
        // For example, the second configuration (k = 1) takes its native ID from characters 4..7
        // and its offline ID from characters 12..15.
        componentSpec.nativeID = PluginIDAt(constants.pluginIDs, 4 * k);
        componentSpec.offlineID = PluginIDAt(constants.pluginIDs, 8 + 4 * k);
        componentSpec.canBypass = true;
        componentSpec.wantsInputMidi = false;
        componentSpec.inputMidiName = "Grovane Midi";
        componentSpec.inputMidiMask = 1;
        componentSpec.wantsTransport = true;
        componentSpec.latency = 0;

        result |= DescribeComponent(effect, componentSpec);
        result |= effect->AddProcPtr(constants.parametersFactory, 0);
        result |= effect->AddProcPtr(constants.editorFactory, 1);
        // The effect is registered only while every call so far has succeeded. The registration's
        // own result then replaces the accumulated one.
        if (result == kAAXSuccess)
            result = collection->AddEffect(constants.effectID, effect);
        ++k;
    }

    // Each maker name is passed in turn to SetManufacturerName.
    ForEachLine(constants.makerNames, [&](const char* name) { collection->SetManufacturerName(name); });
    collection->SetPackageVersion(constants.packageVersion);
    return result;
}
