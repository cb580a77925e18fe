// The description routine against the test host's recording collection: Grovane's own
// description, the tables, and what happens when the host refuses a call.

#include "formats/aax/AAXDescription.h"
#include "tools/AAXHost.h"
#include "formats/aax/AAX_CPluginParameters.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <string>
#include <utility>
#include <vector>

// The exports, compiled into this test as well: a host exception must be thrown inside the
// module that catches it (32-bit Windows cannot unwind from one module into another).
extern "C" AAX_Result ACF_CALL ACFRegisterPlugin(IACFUnknown* hostUnknown, IACFUnknown** definition);

namespace
{

using Properties = std::vector<std::pair<int32_t, int32_t>>;

// DescribeEffect is called directly with the built-in constants against a recording collection,
// without the loaded binary.
TEST(AAXDescription, GrovaneDescribesTwoComponentsOnOneEffect)
{
    HostCollection collection;
    ASSERT_EQ(DescribeEffect(&collection, EffectDescription()), kAAXSuccess);
    const HostEffect* effect = collection.Effect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->names, (std::vector<std::string>{"Grovane", "GRV"}));
    // Package names repeat the effect's full and short names.
    EXPECT_EQ(collection.packageNames, (std::vector<std::string>{"Grovane", "GRV"}));
    EXPECT_EQ(effect->categories, std::vector<uint32_t>{0x0001});
    EXPECT_EQ(collection.makerNames, (std::vector<std::string>{"Tessaly", "Tessaly", "TQX"}));
    EXPECT_EQ(collection.versions, std::vector<uint32_t>{0x00010201});
    // The effect is added after each component.
    ASSERT_EQ(collection.effects.size(), 2u);
    EXPECT_EQ(collection.effects[0].second, effect);
    EXPECT_EQ(collection.effects[1].second, effect);
    // The effect ID recorded with the first addition comes from the constants.
    EXPECT_EQ(collection.effects[0].first, EffectDescription().effectID);
    // Factories 0 and 1 per configuration.
    ASSERT_EQ(effect->procs.size(), 4u);
    // Each proc entry pairs a factory index with a function. Parameters come first, then editor;
    // four entries means one pair per component.
    EXPECT_EQ(effect->procs[0].first, 0);
    EXPECT_EQ(effect->procs[1].first, 1);
    EXPECT_EQ(effect->procs[0].second, EffectDescription().parametersFactory);
    EXPECT_EQ(effect->procs[1].second, EffectDescription().editorFactory);

    ASSERT_EQ(effect->components.size(), 2u);
    // Per-component expectations indexed by k: stem format, native ID and AudioSuite ID.
    const uint32_t stems[] = {0x00000001, 0x00010002};
    const int32_t natives[] = {0x45464E31, 0x45464E32};  // 'EFN1', 'EFN2'
    const int32_t offlines[] = {0x45464131, 0x45464132}; // 'EFA1', 'EFA2'
    for (int k = 0; k < 2; ++k)
    {
        const HostComponent* c = effect->components[size_t(k)];
        ASSERT_NE(c->renderProperties, nullptr);
        // Properties are compared as an ordered list of (property, value) pairs, so both order and
        // values must match. Only 51, 52, 13 and 14 vary with the component.
        const Properties expected = {
            {56, 0},          {51, int32_t(stems[k])}, {52, int32_t(stems[k])}, {60, 1},
            {11, 0x54737961}, {12, 0x4772766E},        {13, natives[k]},        {14, offlines[k]},
        };
        EXPECT_EQ(c->renderProperties->properties, expected) << k;
        // Both components share the same static render procedure.
        EXPECT_EQ(c->renderProc, &AAX_CPluginParameters::RenderProc);
        // Fields in the order they are declared.
        const std::vector<std::pair<int32_t, HostField::Kind>> fields = {
            {5, HostField::kPrivateData}, {4, HostField::kPrivateData}, {6, HostField::kMidiNode},
            {0, HostField::kAudioIn},     {1, HostField::kAudioOut},    {2, HostField::kBlockLength},
            {8, HostField::kPrivateData}, {7, HostField::kPrivateData},
        };
        ASSERT_EQ(c->fields.size(), fields.size());
        for (size_t i = 0; i < fields.size(); ++i)
        {
            EXPECT_EQ(c->fields[i].field, fields[i].first) << i;
            EXPECT_EQ(c->fields[i].kind, fields[i].second) << i;
        }
        // Fields 5, 4 and 8 are 4 bytes, while field 7 is pointer-sized, so its expected size
        // follows the build's pointer width.
        EXPECT_EQ(c->Field(5)->size, 4);
        EXPECT_EQ(c->Field(4)->size, 4);
        EXPECT_EQ(c->Field(8)->size, 4);
        EXPECT_EQ(c->Field(7)->size, int32_t(sizeof(void*)));
        // Field 6 is the transport MIDI node, named from the spec's default, with all 16 mask bits
        // set.
        EXPECT_EQ(c->Field(6)->nodeType, kMidiNodeTransport);
        EXPECT_EQ(c->Field(6)->name, "Transport");
        EXPECT_EQ(c->Field(6)->mask, 0xFFFFu);
        EXPECT_TRUE(c->extras.empty());
    }
}

TEST(AAXDescription, Tables)
{
    // CategoryBits matches exact, case-sensitive names. Anything else, such as Equalizer,
    // lower-case eq, the empty string or null, falls back to 0x2000, the value of Effect.
    const std::pair<const char*, uint32_t> categories[] = {
        {"None", 0x0000},           {"EQ", 0x0001},     {"Dynamics", 0x0002},   {"PitchShift", 0x0004},
        {"Reverb", 0x0008},         {"Delay", 0x0010},  {"Modulation", 0x0020}, {"Harmonic", 0x0040},
        {"NoiseReduction", 0x0080}, {"Dither", 0x0100}, {"SoundField", 0x0200}, {"Effect", 0x2000},
        {"Equalizer", 0x2000},      {"eq", 0x2000},     {"", 0x2000},           {nullptr, 0x2000},
    };
    for (const auto& c : categories)
        EXPECT_EQ(CategoryBits(c.first), c.second) << (c.first ? c.first : "(none)");
    // Formats for 0 to 9 channels: 0 and 9 give the same fallback as -1 below.
    const uint32_t stems[] = {0xFF9C0000, 0x00000001, 0x00010002, 0x00020003, 0x00040004,
                              0x00050005, 0x00060006, 0x00080007, 0x000C0008, 0xFF9C0000};
    for (int n = 0; n < 10; ++n)
    {
        EXPECT_EQ(StemFormat(n), stems[n]) << n;
        if (n >= 1 && n <= 8)
        {
            // For 1 to 8 channels, the low 12 bits hold the channel count; for example, n=7 gives
            // 0x00080007, and masking with 0xFFF leaves 7.
            EXPECT_EQ(int(StemFormat(n) & 0xFFF), n);
        }
    }
    EXPECT_EQ(StemFormat(-1), 0xFF9C0000u);
    // Each ID is the four characters at the offset, taken in reverse. Offset 0 gives the value
    // labelled 'EFN1' above, and offset 12 the one labelled 'EFA2'.
    EXPECT_EQ(PluginIDAt("1NFE2NFE1AFE2AFE", 0), 0x45464E31u);
    EXPECT_EQ(PluginIDAt("1NFE2NFE1AFE2AFE", 12), 0x45464132u);
}

// Copies the built-in constants, replacing only the category and the channel string; the default
// arguments reproduce Grovane's own values.
AAXEffectConstants Constants(const char* category = "EQ", const char* channels = "1-1 2-2")
{
    AAXEffectConstants c = EffectDescription();
    c.category = category;
    c.channels = channels;
    return c;
}

TEST(AAXDescription, UnknownCategoryIsEffect)
{
    HostCollection collection;
    // An unrecognised category name is described with 0x2000 rather than failing.
    ASSERT_EQ(DescribeEffect(&collection, Constants("Wobble")), kAAXSuccess);
    EXPECT_EQ(collection.Effect()->categories, std::vector<uint32_t>{0x2000});
}

TEST(AAXDescription, NoEffectDescriptor)
{
    HostCollection collection;
    collection.giveDescriptor = false;
    // Without a descriptor nothing is recorded, not even the version, and a null collection gives
    // the same error.
    EXPECT_EQ(DescribeEffect(&collection, EffectDescription()), kAAXErrorNullObject);
    EXPECT_TRUE(collection.effects.empty());
    EXPECT_TRUE(collection.versions.empty());
    EXPECT_EQ(DescribeEffect(nullptr, EffectDescription()), kAAXErrorNullObject);
}

TEST(AAXDescription, AFailedCallIsOredInAndStopsAddingTheEffect)
{
    // Calls are counted in order: AddName (0), AddName (1), AddCategory (2), then the first
    // component's descriptor calls...
    struct Case
    {
        // failAt is the index of the host call made to fail; effectsAdded is the number of
        // AddEffect calls then recorded.
        int failAt;
        size_t effectsAdded;
    } cases[] = {
        {0, 0},  // the first name
        {2, 0},  // the category
        {5, 0},  // a field of the first component
        {14, 0}, // a property of the first component
    };
    // Each case gets a fresh collection. The injected 0x40 comes back and no effect is added, yet
    // both components, three maker names and the version are still recorded, so one failure does
    // not stop the rest of the description.
    for (const Case& c : cases)
    {
        HostCollection collection;
        collection.plan.failAt = c.failAt;
        collection.plan.code = 0x40;
        EXPECT_EQ(DescribeEffect(&collection, EffectDescription()), 0x40) << c.failAt;
        EXPECT_EQ(collection.effects.size(), c.effectsAdded) << c.failAt;
        // Later configurations are still described; names and version still set.
        EXPECT_EQ(collection.Effect()->components.size(), 2u) << c.failAt;
        EXPECT_EQ(collection.makerNames.size(), 3u);
        EXPECT_EQ(collection.versions, std::vector<uint32_t>{0x00010201});
    }
    // The first AddEffect failing: the second configuration is not added either.
    HostCollection counting;
    ASSERT_EQ(DescribeEffect(&counting, EffectDescription()), kAAXSuccess);
    // A clean run's call count, less the three name and category calls, halved, gives N calls per
    // configuration. The two configurations are taken to make the same number of calls.
    const int perConfiguration = (counting.plan.calls - 3) / 2; // without names and category
    HostCollection failing;
    // The first configuration's AddEffect is its last call: with 3 leading calls it sits at 3 + N
    // - 1. The single recorded effect is that failing call; the second configuration adds none.
    failing.plan.failAt = 3 + perConfiguration - 1; // AddEffect of the first configuration
    failing.plan.code = -20004;
    EXPECT_EQ(DescribeEffect(&failing, EffectDescription()), -20004);
    EXPECT_EQ(failing.effects.size(), 1u);
    // A failure in the second configuration leaves the first added.
    HostCollection second;
    // 3 + N + 4 is the fifth call of the second configuration, made after the first
    // configuration's AddEffect succeeded.
    second.plan.failAt = 3 + perConfiguration + 4;
    second.plan.code = 0x8;
    EXPECT_EQ(DescribeEffect(&second, EffectDescription()), 0x8);
    EXPECT_EQ(second.effects.size(), 1u);
}

TEST(AAXDescription, TokensThatAreNotConfigurationsAreSkipped)
{
    HostCollection collection;
    // Tokens are split on spaces, and ones that are not in-out pairs, such as x and junk-, are
    // skipped. Pairs are taken in order, so 2-2 becomes component 0, 1-1 becomes component 1, and
    // 4-4 finds no third ID.
    ASSERT_EQ(DescribeEffect(&collection, Constants("EQ", "  x 2-2 junk- 1-1  4-4 ")), kAAXSuccess);
    const HostEffect* effect = collection.Effect();
    // Two configurations at most: the ID string holds two.
    ASSERT_EQ(effect->components.size(), 2u);
    EXPECT_EQ(effect->components[0]->renderProperties->Value(kPropertyInputStemFormat), 0x00010002);
    // IDs follow the configuration's position, not its channel count: component 0 gets the first
    // native ID even with two channels.
    EXPECT_EQ(effect->components[0]->renderProperties->Value(kPropertyPlugInIDNative), 0x45464E31);
    EXPECT_EQ(effect->components[1]->renderProperties->Value(kPropertyInputStemFormat), 0x00000001);
    EXPECT_EQ(effect->components[1]->renderProperties->Value(kPropertyPlugInIDAudioSuite), 0x45464132);
}

TEST(AAXDescription, ComponentSpecDefaultsAndOptionalParts)
{
    AAXComponentSpec defaults;
    EXPECT_STREQ(defaults.globalMidiName, "GlobalMIDI");
    EXPECT_STREQ(defaults.inputMidiName, "InputMIDI");
    EXPECT_STREQ(defaults.transportName, "Transport");
    EXPECT_EQ(defaults.globalMidiMask, 0xFFFFu);
    EXPECT_EQ(defaults.inputStemFormat, 1u);
    EXPECT_EQ(defaults.makerID, 0x6E6F6E65u);
    // extraSecond defaults to 1 and extraFirst to 0; both defaults show up in extras[1] below.
    EXPECT_EQ(defaults.extraSecond[15], 1u);
    EXPECT_EQ(defaults.extraFirst[0], 0u);
    EXPECT_TRUE(defaults.canBypass);

    AAXComponentSpec componentSpec;
    componentSpec.wantsGlobalMidi = true;
    componentSpec.wantsInputMidi = true;
    componentSpec.inputMidiName = "Grovane Midi";
    componentSpec.inputMidiMask = 1;
    const uint32_t meters[] = {0x4D747231, 0x4D747232};
    componentSpec.meterCount = 2;
    componentSpec.meterIDs = meters;
    componentSpec.extraCount = 2;
    componentSpec.extraFirst[1] = 7;
    componentSpec.hybridOutput = true;
    componentSpec.latency = 12;
    HostCollection collection;
    // The effect shares the collection's call plan, so its calls are counted like the
    // collection's.
    HostEffect effect(&collection.plan);
    ASSERT_EQ(DescribeComponent(&effect, componentSpec), kAAXSuccess);
    ASSERT_EQ(effect.components.size(), 1u);
    const HostComponent* c = effect.components[0];
    // Wanting global MIDI makes field 5 a MIDI node with the default name. Field 4 becomes the
    // input node with the custom name and mask, and field 6 is private data here.
    EXPECT_EQ(c->Field(5)->kind, HostField::kMidiNode);
    EXPECT_EQ(c->Field(5)->nodeType, kMidiNodeGlobal);
    EXPECT_EQ(c->Field(5)->name, "GlobalMIDI");
    EXPECT_EQ(c->Field(4)->nodeType, kMidiNodeLocalInput);
    EXPECT_EQ(c->Field(4)->name, "Grovane Midi");
    EXPECT_EQ(c->Field(4)->mask, 1u);
    EXPECT_EQ(c->Field(6)->kind, HostField::kPrivateData);
    EXPECT_EQ(c->Field(8)->kind, HostField::kMeters);
    // The meters field's size is the meter count, 2.
    EXPECT_EQ(c->Field(8)->size, 2);
    ASSERT_EQ(c->extras.size(), 2u);
    // Extras keep per-index values: index 1 has the 7 set above and the default second value 1.
    EXPECT_EQ(c->extras[1].kind, 0);
    EXPECT_EQ(c->extras[1].first, 7u);
    EXPECT_EQ(c->extras[1].second, 1u);
    // Property 151 first; no property 14 for an offline ID of 'none'.
    const Properties expected = {{151, 1}, {56, 12},         {51, 1},          {52, 1},
                                 {60, 1},  {11, 0x6E6F6E65}, {12, 0x6E6F6E65}, {13, 0x6E6F6E65}};
    // Hybrid output puts 151 first and latency 12 becomes property 56. The default makerID value
    // fills 11, 12 and 13.
    EXPECT_EQ(c->renderProperties->properties, expected);
}

// A host whose collection throws from inside the description.
class ThrowingCollection : public HostCollection
{
public:
    // Throws from the version call, so the exception leaves DescribeEffect from inside
    // ACFRegisterPlugin.
    AAX_Result SetPackageVersion(uint32_t) override { throw std::runtime_error("host failure"); }
};

TEST(AAXEntryPoints, AnExceptionEscapingTheDescriptionAnswersUnexpected)
{
    ThrowingCollection collection;
    HostUnknown host(&collection);
    IACFUnknown* definition = nullptr;
    // This test's own compiled ACFRegisterPlugin catches the exception and answers
    // kACFErrorUnexpected. It also releases the collection and leaves the definition null.
    EXPECT_EQ(ACFRegisterPlugin(&host, &definition), kACFErrorUnexpected);
    EXPECT_EQ(collection.references, 0u); // released on the way out
    EXPECT_EQ(definition, nullptr);
    // The same host without the failure registers.
    HostCollection plain;
    HostUnknown good(&plain);
    // The same path with a non-throwing collection registers and hands back that collection's
    // definition.
    EXPECT_EQ(ACFRegisterPlugin(&good, &definition), kAAXSuccess);
    EXPECT_EQ(definition, &plain.definition);
}

} // namespace
