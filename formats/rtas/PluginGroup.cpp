/*
 * Describes the plug-in to the library. The constructor names the maker and the product, and
 * Initialize registers the view factory after the base initialisation. CreateEffectTypes parses
 * the channel list into real-time effect types. Each type gets the category bits, stem formats
 * from its channel counts, fixed gestalts and NewProcess as its process factory. Its ID comes from
 * the packed character table, taken in the order in which the configurations parse.
 */
#include "formats/rtas/PluginGroup.h"

#include "core/ModuleHandle.h"
#include "formats/rtas/PluginDigiView.h"
#include "formats/rtas/PluginProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{

constexpr const char* kMakerNames = "Tessaly\nTessaly\nTQX";
constexpr int32_t kMakerId = 0x54737961; // 'Tsya'
constexpr const char* kProductNames = "Grovane\nGRV";
constexpr int32_t kProductVersion = 1;
constexpr int32_t kGroupCapability = 14;
constexpr const char* kCategory = "EQ";
constexpr const char* kChannels = "1-1 2-2";
constexpr int32_t kProductId = 0x4772766E; // 'Grvn'
constexpr const char* kViewClass = PluginDigiView::kViewClass;
// Four characters per configuration, read as little-endian words.
constexpr char kTypeIds[] = "1NFE2NFE";
constexpr int32_t kTypeSetting = 6;
constexpr int32_t kTypeCapabilities[] = {8, 48, 55};

struct Category
{
    const char* name;
    int32_t bits;
};
constexpr Category kCategories[] = {
    {"None", 0x0000},           {"EQ", 0x0001},     {"Dynamics", 0x0002},   {"PitchShift", 0x0004},
    {"Reverb", 0x0008},         {"Delay", 0x0010},  {"Modulation", 0x0020}, {"Harmonic", 0x0040},
    {"NoiseReduction", 0x0080}, {"Dither", 0x0100}, {"SoundField", 0x0200}, {"Effect", 0x2000},
};

// Each effect type calls this for every new process; it answers null when allocation fails.
CEffectProcessRTAS* NewProcess()
{
    return new (std::nothrow) PluginProcessRTAS(kProductId);
}

} // namespace

PluginGroup::PluginGroup()
{
    if (void* module = ModuleHandle())
        RtasSetLibraryModule(module);
    DefineManufacturerNamesAndID(kMakerNames, kMakerId);
    DefinePlugInNamesAndVersion(kProductNames, kProductVersion);
    AddGestalt(kGroupCapability);
}

PluginGroup::~PluginGroup() = default;

void PluginGroup::Initialize()
{
    CEffectGroup::Initialize();
    RegisterCustomView(kViewClass, PluginDigiView::Create);
}

void PluginGroup::CreateEffectTypes()
{
    AddTypesFor(kChannels, kCategory);
}

int32_t PluginGroup::CategoryBits(const char* name)
{
    // A null name matches nothing and, like an unknown one, falls through to 0x2000; "EQ" gives
    // 0x0001.
    for (const Category& c : kCategories)
        if (name && std::strcmp(name, c.name) == 0)
            return c.bits;
    return 0x2000;
}

int32_t PluginGroup::StemOfChannels(int channels)
{
    switch (channels)
    {
    case 1:
        return kRtasStemMono;
    case 2:
        return kRtasStemStereo;
    case 3:
        return kRtasStemLCR;
    case 4:
        return kRtasStemQuad;
    case 5:
        return kRtasStem5;
    case 6:
        return kRtasStem6;
    case 7:
        return kRtasStem7;
    case 8:
        return kRtasStem8;
    default:
        return kRtasStemNone;
    }
}

int32_t PluginGroup::TypeIdOfConfig(int k)
{
    // The table holds 8 characters: k = 0 needs 4 and k = 1 needs 8, while k = 2 needs 12 and
    // answers 0.
    if (k < 0 || 4 * k + 4 > static_cast<int>(sizeof kTypeIds) - 1)
        return 0;
    uint32_t id = 0;
    // Character 4k + 3 lands in the top byte and character 4k in the lowest, so the four
    // characters are read as a little-endian word.
    for (int i = 3; i >= 0; --i)
        id = (id << 8) | static_cast<unsigned char>(kTypeIds[4 * k + i]);
    return static_cast<int32_t>(id);
}

void PluginGroup::AddTypesFor(const char* channels, const char* category)
{
    const int32_t bits = CategoryBits(category);
    // k counts only configurations that parsed, so a bad token uses up no type ID.
    int k = 0;
    for (const char* p = channels; p && *p;)
    {
        // After the skip, p is at the start of a token or at the end of the string. With "1-1 2-2"
        // the first pass reads "1-1" (length 3) and the second reads "2-2".
        while (*p == ' ')
            ++p;
        const char* end = std::strchr(p, ' ');
        const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        char token[32] = {};
        // A token longer than 31 characters is cut to fit and stays terminated; p still moves past
        // the whole token.
        std::memcpy(token, p, std::min(length, sizeof token - 1));
        p += length;
        int nIn = 0;
        int nOut = 0;
        // An empty token arises only at the end of the string, so continue then ends the loop.
        if (length == 0 || std::sscanf(token, "%d-%d", &nIn, &nOut) != 2)
            continue;
        const int32_t typeId = TypeIdOfConfig(k);
        if (typeId == 0)
            break; // the packed IDs name two configurations at most
        auto* type = new (std::nothrow) CEffectTypeRTAS(typeId, kProductId, bits, 1);
        // An allocation failure stops adding types; types already added stay.
        if (!type)
            return;
        type->DefineTypeNames(kProductNames);
        type->SetTypeSetting(kTypeSetting);
        type->DefineStemFormats(StemOfChannels(nIn), StemOfChannels(nOut), 0);
        for (int32_t capability : kTypeCapabilities)
            type->AddGestalt(capability);
        type->SetProcessFactory(NewProcess);
        AddEffectType(type);
        ++k;
    }
}

CEffectGroup* RtasCreateGroup()
{
    return new (std::nothrow) PluginGroup();
}
