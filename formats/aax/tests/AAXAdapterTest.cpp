// PluginAAX and the AAX library in this process: Grovane created through the registered
// factory, driven through the host-facing interface by the test host's objects.

#include "effect/Grovane.h"
#include "formats/aax/AAXDescription.h"
#include "graphics/Graphics.h"
#include "tools/AAXHost.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Expected both as the plug-in's unique id and as the identifier of its only chunk.
constexpr uint32_t kGrvn = 0x4772766E;
// First outputs of the 80 Hz, Q 1.5 high-pass at 44100 Hz for a constant 1.0.
constexpr double kFirstOutputs[] = {0.9961827502081985, 0.9885129290121634, 0.9807732305791512};

// Writes each double's bits least significant byte first, eight bytes per value: the layout
// GetChunk produces. For example, {1.0} gives six 00 bytes, then F0 3F.
std::vector<unsigned char> DoubleBytes(std::initializer_list<double> values)
{
    std::vector<unsigned char> bytes;
    for (double v : values)
    {
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    }
    return bytes;
}

// Every test starts from a described effect with two components and an initialised stereo instance
// in host.
class AAXAdapter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(DescribeEffect(&collection, EffectDescription()), kAAXSuccess);
        effect = collection.Effect();
        ASSERT_EQ(effect->components.size(), 2u);
        // Component 1 is the stereo one, so the default instance has two inputs and two outputs.
        host = Make(1);
    }

    // An initialised instance of component 0 (mono) or 1 (stereo).
    std::unique_ptr<HostInstance> Make(int component)
    {
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions
        // returning void. A failed creation still hands back the instance.
        auto instance = std::make_unique<HostInstance>(*effect, *effect->components[size_t(component)]);
        EXPECT_TRUE(instance->Created());
        EXPECT_EQ(instance->Initialize(), kAAXSuccess);
        return instance;
    }
    static PluginAAX* Plug(HostInstance& h)
    {
        // The host holds the plug-in only through its effect-parameters interface. FromParameters
        // goes back from that base to the PluginAAX.
        return PluginAAX::FromParameters(static_cast<AAX_CPluginParameters*>(h.parameters));
    }
    PluginAAX* Plug() { return Plug(*host); }
    AAX_IEffectParameters* Params() { return host->parameters; }
    // Reads the core parameter's real value by core index, while the host-facing calls go by text
    // identifier.
    double Value(int index) { return Plug()->ParamAt(index)->Value(); }
    int32_t Changes()
    {
        // Stays -1 if GetNumberOfChanges leaves its output untouched.
        int32_t n = -1;
        Params()->GetNumberOfChanges(&n);
        return n;
    }
    std::string Text(const char* id)
    {
        // Zeroed, so a call that writes nothing yields an empty string rather than stale bytes.
        char text[64] = {};
        EXPECT_EQ(Params()->GetParameterValueString(id, text, sizeof text), kAAXSuccess);
        return text;
    }

    HostCollection collection;
    const HostEffect* effect = nullptr;
    std::unique_ptr<HostInstance> host;
};

TEST_F(AAXAdapter, ConstructionSetsTheCoreUpForAAX)
{
    PluginAAX* plug = Plug();
    EXPECT_EQ(plug->PluginFormat(), PluginBase::kFormatAAX);
    EXPECT_STREQ(plug->FormatName(), "AAX");
    EXPECT_EQ(plug->HostKind(), PluginBase::kHostProTools);
    EXPECT_EQ(plug->HostVersion(false), 0x00010201);
    EXPECT_EQ(plug->BlockSize(), 1024);
    EXPECT_EQ(plug->InputCount(), 2);
    EXPECT_EQ(plug->OutputCount(), 2);
    ASSERT_NE(plug->Delay(), nullptr);
    EXPECT_EQ(plug->Delay()->Length(), 0);
    EXPECT_STREQ(plug->ProductName(), "");
    // Cast because kGrvn is unsigned and UniqueId answers a signed value.
    EXPECT_EQ(uint32_t(plug->UniqueId()), kGrvn);
}

// The bypass comes first. Each core parameter follows, with its core index plus one as its
// identifier. The bypass has two steps and the others keep the default of 128. Values show with
// two decimals and the unit directly after.
TEST_F(AAXAdapter, ParametersAreTheBypassThenOnePerCoreParameter)
{
    struct Row
    {
        const char* id;
        const char* name;
        int32_t steps;
        const char* text;
    } rows[] = {
        {"MasterBypassID", "Master Bypass", 2, "bypass"},
        {"1", "Gain", 128, "0.00dB"},
        {"2", "Frequency", 128, "80.00Hz"},
        {"3", "Amplitude", 128, "1.50Q"},
        {"4", "Mix", 128, "100.00L->R"},
    };
    int32_t count = 0;
    ASSERT_EQ(Params()->GetNumberOfParameters(&count), kAAXSuccess);
    // Asserted before the loop indexes rows, so it can never read past the five rows.
    ASSERT_EQ(count, 5);
    for (int32_t i = 0; i < count; ++i)
    {
        const Row& row = rows[i];
        char id[32] = {}, name[32] = {};
        int32_t steps = 0;
        ASSERT_EQ(Params()->GetParameterIDFromIndex(i, id, sizeof id), kAAXSuccess);
        EXPECT_STREQ(id, row.id);
        Params()->GetParameterName(id, name, sizeof name);
        EXPECT_STREQ(name, row.name);
        Params()->GetParameterNumberOfSteps(id, &steps);
        EXPECT_EQ(steps, row.steps) << id;
        EXPECT_EQ(Text(id), row.text);
    }
    // ParamIdentifier maps a core index to its host identifier. Core index 4 has no parameter, so
    // it answers null.
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(Plug()->ParamIdentifier(i), rows[i + 1].id);
    EXPECT_EQ(Plug()->ParamIdentifier(4), nullptr);
    // The defaults as normalized values of the plug-in's own taper: Frequency
    // ((80 - 10) / 1990)^(1/3).
    double n = 0.0;
    Params()->GetParameterNormalizedValue("2", &n);
    // The plug-in taper is min + n^shape * (max - min). Inverting it for 80 Hz gives (70 /
    // 1990)^(1/3), about 0.328.
    EXPECT_DOUBLE_EQ(n, std::pow(70.0 / 1990.0, 1.0 / 3.0));
    Params()->GetParameterNormalizedValue("1", &n);
    EXPECT_DOUBLE_EQ(n, 0.5);
    // The stored value of the bypass is "on" when set.
    ASSERT_EQ(Params()->UpdateParameterNormalizedValue("MasterBypassID", 1.0, 0), kAAXSuccess);
    EXPECT_EQ(Text("MasterBypassID"), "on");
}

TEST_F(AAXAdapter, EffectInitTakesTheHostsSampleRate)
{
    HostInstance other(*effect, *effect->components[1], 48000.0f);
    ASSERT_EQ(other.Initialize(), kAAXSuccess);
    EXPECT_EQ(Plug(other)->SampleRate(), 48000.0);
    EXPECT_EQ(Plug()->SampleRate(), 44100.0);
    // Initialising again takes the new rate and keeps the parameters.
    other.controller.sampleRate = 96000.0f;
    ASSERT_EQ(other.Initialize(), kAAXSuccess);
    EXPECT_EQ(Plug(other)->SampleRate(), 96000.0);
    int32_t count = 0;
    other.parameters->GetNumberOfParameters(&count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(Plug(other)->ParamIdentifier(4), nullptr);
}

TEST_F(AAXAdapter, HostValueUpdatesSetTheCoreAndCountChanges)
{
    const int32_t before = Changes();
    // Frequency 10..2000 with shape 3: 0.5 sits at 258.75 Hz.
    ASSERT_EQ(Params()->UpdateParameterNormalizedValue("2", 0.5, 0), kAAXSuccess);
    // 10 + 0.5^3 * 1990 = 10 + 248.75.
    EXPECT_DOUBLE_EQ(Value(Grovane::kFrequency), 258.75);
    // Mix reaches the effect through ParamChanged.
    ASSERT_EQ(Params()->UpdateParameterNormalizedValue("4", 0.25, 0), kAAXSuccess);
    // Mix runs 0..100, so 0.25 is 25, and the effect's wet amount is that value over 100.
    EXPECT_DOUBLE_EQ(Value(Grovane::kMix), 25.0);
    auto* grovane = static_cast<Grovane*>(Plug());
    EXPECT_DOUBLE_EQ(grovane->WetAmount(), 0.25);
    // Each accepted host update counts one change.
    EXPECT_EQ(Changes(), before + 2);
    EXPECT_TRUE(Plug()->IsParameterChanged("2"));
    EXPECT_TRUE(Plug()->IsParameterChanged("4"));
    // The change record is per identifier, so Gain, which was never touched, stays unmarked.
    EXPECT_FALSE(Plug()->IsParameterChanged("1"));
}

TEST_F(AAXAdapter, UnknownIdentifiersAndNaNChangeNothing)
{
    const int32_t before = Changes();
    // The identifiers sit close to valid ones: past the last, below the first, empty, negative, a
    // prefix of the bypass identifier, and one with a trailing character. A lookup must match the
    // whole string rather than parse a leading number.
    for (const char* id : {"5", "0", "", "-1", "MasterBypass", "2x"})
        EXPECT_EQ(Params()->UpdateParameterNormalizedValue(id, 0.9, 0), kAAXErrorInvalidParameterID) << id;
    EXPECT_EQ(Params()->UpdateParameterNormalizedValue(nullptr, 0.9, 0), kAAXErrorInvalidParameterID);
    // NaN gets its own error, distinct from an unknown identifier, and the old value is kept.
    EXPECT_EQ(Params()->UpdateParameterNormalizedValue("2", std::numeric_limits<double>::quiet_NaN(), 0),
              kAAXErrorInvalidValue);
    // No refused call counts a change or moves a value off its default.
    EXPECT_EQ(Changes(), before);
    EXPECT_DOUBLE_EQ(Value(Grovane::kFrequency), 80.0);
    EXPECT_DOUBLE_EQ(Value(Grovane::kGain), 0.0);
    EXPECT_FALSE(Plug()->IsParameterChanged("2"));
}

// Infinities are limited like any other value outside 0..1. Only NaN is refused, as the previous
// test shows.
TEST_F(AAXAdapter, ValuesOutsideTheRangeAreLimited)
{
    struct Case
    {
        double value;
        double frequency;
        double normalized;
    } cases[] = {
        {1.5, 2000.0, 1.0},
        {-0.5, 10.0, 0.0},
        {std::numeric_limits<double>::infinity(), 2000.0, 1.0},
        {-std::numeric_limits<double>::infinity(), 10.0, 0.0},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(Params()->UpdateParameterNormalizedValue("2", c.value, 0), kAAXSuccess);
        EXPECT_DOUBLE_EQ(Value(Grovane::kFrequency), c.frequency) << c.value;
        double n = -1.0;
        Params()->GetParameterNormalizedValue("2", &n);
        // Exact equality holds because limiting yields exactly 0 or 1 and Frequency is not
        // stepped.
        EXPECT_EQ(n, c.normalized);
    }
}

TEST_F(AAXAdapter, BypassChangesNoCoreParameterAndPassesTheInputThrough)
{
    const int32_t before = Changes();
    ASSERT_EQ(Params()->UpdateParameterNormalizedValue("MasterBypassID", 1.0, 0), kAAXSuccess);
    // The bypass counts one change of its own, yet the loop below shows all four core values still
    // at their defaults.
    EXPECT_EQ(Changes(), before + 1);
    EXPECT_TRUE(Plug()->IsParameterChanged("MasterBypassID"));
    const double defaults[] = {0.0, 80.0, 1.5, 100.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Value(i), defaults[i]);

    // Outputs are prefilled with 9 so that any sample the render leaves unwritten would show.
    std::vector<float> inL(300), inR(300), outL(300, 9.0f), outR(300, 9.0f);
    for (int i = 0; i < 300; ++i)
    {
        inL[size_t(i)] = float(std::sin(i * 0.05) * 0.7);
        inR[size_t(i)] = float(std::cos(i * 0.02) * 0.3);
    }
    float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    host->Render(in, out, 300);
    // Exact float equality: while bypassed, the input is copied through unaltered.
    EXPECT_EQ(outL, inL);
    EXPECT_EQ(outR, inR);

    // Bypass off again: the filter runs.
    Params()->UpdateParameterNormalizedValue("MasterBypassID", 0.0, 0);
    std::vector<float> ones(4, 1.0f), a(4), b(4);
    float* in1[] = {ones.data(), ones.data()};
    float* out1[] = {a.data(), b.data()};
    // The reference value is checked on a new instance, whose filter starts from rest. Samples
    // already run through host would change its first output.
    HostInstance fresh(*effect, *effect->components[1]);
    fresh.Initialize();
    fresh.Render(in1, out1, 4);
    EXPECT_EQ(a[0], float(kFirstOutputs[0]));
}

TEST_F(AAXAdapter, EditorChangesGoOnlyToTheHost)
{
    // The automation object still records every request but does not feed the value back to the
    // plug-in.
    host->automation.echoTo = nullptr; // a host that does not answer
    const int32_t before = Changes();
    Plug()->HostBeginParamEdit(Grovane::kFrequency);
    Plug()->SetParameterFromGUI(Grovane::kFrequency, 0.5);
    Plug()->HostEndParamEdit(Grovane::kFrequency);
    ASSERT_EQ(host->automation.calls.size(), 3u);
    // Begin, set and end edits arrive as three recorded calls in that order. The set and end calls
    // carry Frequency's host identifier "2".
    EXPECT_EQ(host->automation.calls[0].kind, 'T');
    EXPECT_EQ(host->automation.calls[1].kind, 'S');
    EXPECT_EQ(host->automation.calls[1].id, "2");
    EXPECT_EQ(host->automation.calls[1].value, 0.5);
    EXPECT_EQ(host->automation.calls[2].kind, 'R');
    EXPECT_EQ(host->automation.calls[2].id, "2");
    // An editor change only asks the host. Until the host answers with an update, the core value
    // and the change count stay as they were.
    EXPECT_DOUBLE_EQ(Value(Grovane::kFrequency), 80.0);
    EXPECT_EQ(Changes(), before);

    // A host that echoes the value sets it.
    host->automation.echoTo = Params();
    // Now the host calls UpdateParameterNormalizedValue back, so 0.5 becomes 258.75 and one change
    // is counted.
    Plug()->SetParameterFromGUI(Grovane::kFrequency, 0.5);
    EXPECT_DOUBLE_EQ(Value(Grovane::kFrequency), 258.75);
    EXPECT_EQ(Changes(), before + 1);

    // An index that is not a parameter asks nothing.
    const size_t calls = host->automation.calls.size();
    // Index 7 and index -1 are outside the four core parameters, so no call reaches the host.
    Plug()->SetParameterFromGUI(7, 0.5);
    Plug()->HostBeginParamEdit(-1);
    EXPECT_EQ(host->automation.calls.size(), calls);
}

TEST_F(AAXAdapter, ChunkIDsAndForeignChunks)
{
    int32_t chunks = 0;
    Params()->GetNumberOfChunks(&chunks);
    EXPECT_EQ(chunks, 1);
    uint32_t id = 7;
    EXPECT_EQ(Params()->GetChunkIDFromIndex(0, &id), kAAXSuccess);
    EXPECT_EQ(id, kGrvn);
    EXPECT_EQ(Params()->GetChunkIDFromIndex(1, &id), kAAXErrorInvalidChunkIndex);
    // A failed index lookup zeroes the output identifier that was preset to 7.
    EXPECT_EQ(id, 0u);

    const uint32_t foreign = 0x41424344;
    int32_t size = 99;
    EXPECT_EQ(Params()->GetChunkSize(foreign, &size), kAAXErrorInvalidChunkID);
    // The size output is zeroed as well, and setting a chunk with the foreign identifier applies
    // none of its values.
    EXPECT_EQ(size, 0);
    EXPECT_EQ(host->SetChunk(DoubleBytes({6.0, 120.0, 2.0, 50.0}), foreign), kAAXErrorInvalidChunkID);
    EXPECT_DOUBLE_EQ(Value(Grovane::kFrequency), 80.0);
    std::vector<uint64_t> storage(16, 0);
    // uint64_t storage gives 128 bytes aligned for the record's header and data.
    auto* record = reinterpret_cast<AAX_SPlugInChunk*>(storage.data());
    EXPECT_EQ(Params()->GetChunk(foreign, record), kAAXErrorInvalidChunkID);
    record->chunkID = foreign;
    record->size = 0;
    uint8_t equal = 0;
    // A foreign chunk compares as equal and succeeds: the plug-in reports no difference for a
    // chunk it does not own.
    EXPECT_EQ(Params()->CompareActiveChunk(record, &equal), kAAXSuccess);
    EXPECT_EQ(equal, 1);
}

TEST_F(AAXAdapter, GetChunkWritesTheValuesAfterTheHeader)
{
    int32_t size = 0;
    ASSERT_EQ(Params()->GetChunkSize(kGrvn, &size), kAAXSuccess);
    // 32 bytes are four doubles of eight bytes each. The size counts only the values, not the
    // record header.
    EXPECT_EQ(size, 32);
    EXPECT_EQ(host->GetChunk(), DoubleBytes({0.0, 80.0, 1.5, 100.0}));
}

TEST_F(AAXAdapter, SetChunkTellsTheHostEveryValueInIndexOrder)
{
    host->automation.echoTo = nullptr;
    const int32_t before = Changes();
    ASSERT_EQ(host->SetChunk(DoubleBytes({6.0, 120.0, 2.0, 50.0})), kAAXSuccess);
    const double expected[] = {6.0, 120.0, 2.0, 50.0};
    // There is one set call per core parameter, in index order, so the host's automation learns
    // each loaded value.
    ASSERT_EQ(host->automation.calls.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ(Value(i), expected[i]);
        const AutomationCall& call = host->automation.calls[size_t(i)];
        EXPECT_EQ(call.kind, 'S');
        EXPECT_EQ(call.id, std::to_string(i + 1));
        // The value sent is the parameter's normalized value after the chunk was applied.
        EXPECT_DOUBLE_EQ(call.value, Plug()->ParamAt(i)->AsNormalized());
    }
    // The whole chunk counts as one change, not four.
    EXPECT_EQ(Changes(), before + 1);
    uint8_t equal = 0;
    std::vector<unsigned char> bytes = DoubleBytes({6.0, 120.0, 2.0, 50.0});
    std::vector<uint64_t> storage(16, 0);
    auto* record = reinterpret_cast<AAX_SPlugInChunk*>(storage.data());
    record->chunkID = kGrvn;
    record->size = 32;
    std::memcpy(record->data, bytes.data(), 32);
    ASSERT_EQ(Params()->CompareActiveChunk(record, &equal), kAAXSuccess);
    EXPECT_EQ(equal, 1);
    // Fewer bytes than values cannot match (and are not read past).
    record->size = 8;
    Params()->CompareActiveChunk(record, &equal);
    EXPECT_EQ(equal, 0);
    record->size = 32;
    // Gain moves from 6 to the bottom of its range, so the record no longer matches the state.
    Params()->UpdateParameterNormalizedValue("1", 0.0, 0);
    Params()->CompareActiveChunk(record, &equal);
    EXPECT_EQ(equal, 0);
}

TEST_F(AAXAdapter, SetChunkRefusesBadSizesAndReadsNothing)
{
    host->automation.echoTo = nullptr;
    const int32_t before = Changes();
    std::vector<uint64_t> storage(16, 0);
    auto* record = reinterpret_cast<AAX_SPlugInChunk*>(storage.data());
    record->chunkID = kGrvn;
    // Negative, zero, one past the maximum, and both ends of int32_t are all refused before any
    // value is read. The checks below therefore find no host call, no change, and Frequency still
    // at its default.
    for (int32_t size : {-1, -32, 0, PluginAAX::kMaxChunkBytes + 1, std::numeric_limits<int32_t>::max(),
                         std::numeric_limits<int32_t>::min()})
    {
        record->size = size;
        EXPECT_EQ(Params()->SetChunk(kGrvn, record), kAAXErrorIncorrectChunkSize) << size;
    }
    // A null record has its own error.
    EXPECT_EQ(Params()->SetChunk(kGrvn, nullptr), kAAXErrorNullObject);
    EXPECT_TRUE(host->automation.calls.empty());
    EXPECT_EQ(Changes(), before);
    EXPECT_DOUBLE_EQ(Value(Grovane::kFrequency), 80.0);
}

TEST_F(AAXAdapter, TruncatedOrCorruptChunksLeaveEveryParameterInRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        std::vector<unsigned char> bytes;
        // The first three inputs hold fewer than the 32 bytes that four values need and are
        // refused. The last two hold infinities, NaN, extremes, a subnormal and negative zero,
        // which are accepted but must still end finite and in range.
        AAX_Result result;
    } cases[] = {
        {DoubleBytes({6.0, 120.0}), kAAXErrorIncorrectChunkSize},
        {std::vector<unsigned char>(20, 0xFF), kAAXErrorIncorrectChunkSize},
        {std::vector<unsigned char>(3, 0x7F), kAAXErrorIncorrectChunkSize},
        {DoubleBytes({inf, -inf, nan, 1e308}), kAAXSuccess},
        {DoubleBytes({-1e308, 1e-320, -0.0, nan}), kAAXSuccess},
    };
    for (const Case& c : cases)
    {
        host->automation.calls.clear();
        EXPECT_EQ(host->SetChunk(c.bytes), c.result);
        for (int i = 0; i < 4; ++i)
        {
            const PluginParam* p = Plug()->ParamAt(i);
            EXPECT_TRUE(std::isfinite(p->Value()));
            EXPECT_GE(p->Value(), p->Min());
            EXPECT_LE(p->Value(), p->Max());
        }
        // The host hears every value, also after a cut-off read.
        EXPECT_EQ(host->automation.calls.size(), 4u);
    }
}

// A constant 1.0 into the 80 Hz high-pass from rest must give the reference outputs at float
// precision on both channels.
TEST_F(AAXAdapter, StereoRenderGivesTheFilteredFirstSamples)
{
    std::vector<float> inL(64, 1.0f), inR(64, 1.0f), outL(64), outR(64);
    float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    host->Render(in, out, 64);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(outL[size_t(i)], static_cast<float>(kFirstOutputs[i])) << i;
        EXPECT_EQ(outR[size_t(i)], static_cast<float>(kFirstOutputs[i])) << i;
    }
    EXPECT_TRUE(Plug()->IsInputConnected(1));
    EXPECT_TRUE(Plug()->IsOutputConnected(1));
}

TEST_F(AAXAdapter, MonoComponentConnectsOneInputAndOneOutput)
{
    // The mono component has a single slot each way. The checks below show index 1 unconnected on
    // both sides while index 0 is filtered as in stereo.
    auto mono = Make(0);
    std::vector<float> in0(64, 1.0f), out0(64);
    float* in[] = {in0.data()};
    float* out[] = {out0.data()};
    mono->Render(in, out, 64);
    PluginAAX* plug = Plug(*mono);
    EXPECT_TRUE(plug->IsInputConnected(0));
    EXPECT_FALSE(plug->IsInputConnected(1));
    EXPECT_TRUE(plug->IsOutputConnected(0));
    EXPECT_FALSE(plug->IsOutputConnected(1));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out0[size_t(i)], static_cast<float>(kFirstOutputs[i])) << i;
}

TEST_F(AAXAdapter, StemFormatsClaimingMoreChannelsAreLimitedToTheSlots)
{
    // Both stems claim more channels than the component's two slots. Eight buffers are passed, and
    // only the first two are processed.
    host->controller.inputStem = 0x000C0008; // 8 channels
    host->controller.outputStem = 0x00000FFF;
    std::vector<std::vector<float>> ins(8, std::vector<float>(16, 1.0f)),
        outs(8, std::vector<float>(16, 5.0f));
    std::vector<float*> in, out;
    for (int c = 0; c < 8; ++c)
    {
        in.push_back(ins[size_t(c)].data());
        out.push_back(outs[size_t(c)].data());
    }
    host->Render(in.data(), out.data(), 16);
    EXPECT_EQ(outs[0][0], float(kFirstOutputs[0]));
    EXPECT_EQ(outs[1][0], float(kFirstOutputs[0]));
    // Channels beyond the slots keep their prefilled 5.0, so nothing is written to them.
    for (int c = 2; c < 8; ++c)
        EXPECT_EQ(outs[size_t(c)], std::vector<float>(16, 5.0f)) << c;
}

TEST_F(AAXAdapter, BlockLengthsOutsideTheBlockSizeRenderSafely)
{
    // None, negative or zero: nothing is written.
    for (int32_t frames : {0, -5, std::numeric_limits<int32_t>::min()})
    {
        std::vector<float> a(8, 1.0f), b(8, 7.0f);
        float* in[] = {a.data(), a.data()};
        float* out[] = {b.data(), b.data()};
        // Zero, negative and the most negative block lengths leave the output at 7.0.
        host->Render(in, out, frames);
        EXPECT_EQ(b, std::vector<float>(8, 7.0f)) << frames;
    }
    // Passes if rendering a context with no block length and no buffer fields returns without
    // touching memory.
    host->RenderBare(64); // a context without block length or buffers

    // Longer than the block size: slices, the same result as host blocks of 500.
    const int n = 2500;
    std::vector<float> inL(n), inR(n), longL(n), longR(n), shortL(n), shortR(n);
    for (int i = 0; i < n; ++i)
    {
        inL[size_t(i)] = float(std::sin(i * 0.01) * 0.5);
        inR[size_t(i)] = float(std::sin(i * 0.03) * 0.25);
    }
    float* in[] = {inL.data(), inR.data()};
    float* longOut[] = {longL.data(), longR.data()};
    auto first = Make(1);
    first->Render(in, longOut, n);
    auto second = Make(1);
    for (int done = 0; done < n; done += 500)
    {
        float* in2[] = {inL.data() + done, inR.data() + done};
        float* out2[] = {shortL.data() + done, shortR.data() + done};
        second->Render(in2, out2, 500);
    }
    EXPECT_EQ(longL, shortL);
    EXPECT_EQ(longR, shortR);
    // The output vectors start at zero, so a non-zero late sample shows the last slice was
    // written.
    EXPECT_NE(longL[2400], 0.0f);
}

TEST_F(AAXAdapter, MissingBuffersReadAsSilenceAndAreNotWritten)
{
    std::vector<float> ones(32, 1.0f), outL(32, 3.0f), outR(32, 3.0f);
    // No input list: silence in, silence out.
    float* out[] = {outL.data(), outR.data()};
    // A null input list reads as silence. The high-pass of silence from rest is zero, which
    // overwrites the 3.0.
    host->Render(nullptr, out, 32);
    EXPECT_EQ(outL, std::vector<float>(32, 0.0f));
    EXPECT_EQ(outR, std::vector<float>(32, 0.0f));
    // One missing input entry: that channel is silent, the other filtered.
    float* in[] = {ones.data(), nullptr};
    auto fresh = Make(1);
    fresh->Render(in, out, 32);
    EXPECT_EQ(outL[0], float(kFirstOutputs[0]));
    // The channel with a null input entry gives zeros, while the other is filtered.
    EXPECT_EQ(outR, std::vector<float>(32, 0.0f));
    // No output list, or a missing entry: nothing written, nothing breaks.
    float* in2[] = {ones.data(), ones.data()};
    // With no output list, the render returns without writing and without failing.
    host->Render(in2, nullptr, 32);
    std::vector<float> keep(32, 4.0f);
    float* out2[] = {nullptr, keep.data()};
    host->Render(in2, out2, 32);
    // With channel 0's output missing, channel 1 is still written.
    EXPECT_NE(keep[0], 4.0f);
}

TEST_F(AAXAdapter, TransportBeforeTheFirstRenderIsNeutral)
{
    PluginAAX* plug = Plug();
    // Before any render, the transport is neutral: position 0, tempo 120, 4/4 time and stopped.
    EXPECT_EQ(plug->HostSamplePosition(), 0);
    EXPECT_EQ(plug->HostTempo(), 120.0);
    int num = 0, den = 0;
    plug->HostTimeSignature(&num, &den);
    EXPECT_EQ(num, 4);
    EXPECT_EQ(den, 4);
    // Prefilled so the test shows what HostTransport overwrites (playing) and what it leaves alone
    // (lastBarPos).
    TransportInfo info;
    info.lastBarPos = 3.0;
    info.playing = true;
    plug->HostTransport(&info);
    EXPECT_EQ(info.tempo, 120.0);
    EXPECT_FALSE(info.playing);
    EXPECT_EQ(info.samplePos, 0.0);
    EXPECT_EQ(info.ppqPos, 0.0);
    EXPECT_FALSE(info.cycling);
    EXPECT_EQ(info.lastBarPos, 3.0); // not reported, kept
}

TEST_F(AAXAdapter, TransportTicksBecomeQuarterNotes)
{
    host->transport.tempo = 98.5;
    host->transport.numerator = 7;
    host->transport.denominator = 8;
    host->transport.playing = true;
    // Ticks are 960000 per quarter note, so 1920000 is 2.0, the loop start 960000 is 1 and the
    // loop end 4800000 is 5.
    host->transport.ticks = 1920000; // 2 quarter notes
    // The location has a non-zero high 32-bit part. HostSamplePosition keeps only the low 32 bits
    // (16), while samplePos keeps the full value as a double.
    host->transport.sampleLocation = 0x100000010ll;
    host->transport.looping = true;
    host->transport.loopStart = 960000; // 1
    host->transport.loopEnd = 4800000;  // 5
    std::vector<float> buffer(8, 0.0f);
    float* io[] = {buffer.data(), buffer.data()};
    host->Render(io, io, 8);

    PluginAAX* plug = Plug();
    EXPECT_EQ(plug->HostSamplePosition(), 16); // the low 32 bits
    EXPECT_EQ(plug->HostTempo(), 98.5);
    TransportInfo info;
    plug->HostTransport(&info);
    EXPECT_EQ(info.tempo, 98.5);
    EXPECT_TRUE(info.playing);
    EXPECT_EQ(info.numerator, 7);
    EXPECT_EQ(info.denominator, 8);
    EXPECT_EQ(info.ppqPos, 2.0);
    EXPECT_EQ(info.samplePos, double(0x100000010ll));
    EXPECT_TRUE(info.cycling);
    EXPECT_EQ(info.cycleStart, 1.0);
    EXPECT_EQ(info.cycleEnd, 5.0);
    // Samples per beat are rate * 60 / tempo: 2646000 / 98.5, about 26862.9.
    EXPECT_DOUBLE_EQ(plug->SamplesPerBeat(), 44100.0 * 60.0 / 98.5);
}

TEST_F(AAXAdapter, LatencyStateAndEditorSize)
{
    PluginAAX* plug = Plug();
    plug->SetLatencySamples(32);
    // The latency is reported to the controller exactly once, and the delay line takes the same
    // length.
    EXPECT_EQ(host->controller.latencies, std::vector<int32_t>{32});
    EXPECT_EQ(plug->Latency(), 32);
    EXPECT_EQ(plug->Delay()->Length(), 32);
    // Sending MIDI to the host is refused here.
    EXPECT_FALSE(plug->SendMidiToHost(nullptr));
    const int32_t before = Changes();
    plug->MarkStateChanged();
    EXPECT_EQ(Changes(), before + 1);

    // The view container the editor names is asked for the new size.
    HostViewContainer container;
    // Without a view container, ResizeEditor has no one to ask, and the recorded sizes stay empty.
    plug->ResizeEditor(300, 200); // no container: nothing to ask
    ASSERT_NE(plug->Editor(), nullptr);
    plug->Editor()->hostViewContainer = &container;
    plug->ResizeEditor(300, 200);
    ASSERT_EQ(container.sizes.size(), 1u);
    // The request arrives as vertical 200 and horizontal 300 from a width of 300 and a height of
    // 200.
    EXPECT_EQ(container.sizes[0].vert, 200.0f);
    EXPECT_EQ(container.sizes[0].horz, 300.0f);
    // Cleared so the editor does not keep pointing at the stack container after the test.
    plug->Editor()->hostViewContainer = nullptr;
}

TEST_F(AAXAdapter, PrivateFieldCarriesTheObjectsAddress)
{
    // The second slot is a sentinel that detects writes past the one-pointer block.
    void* block[2] = {nullptr, reinterpret_cast<void*>(1)};
    ASSERT_EQ(Params()->ResetFieldData(kFieldPrivate, block, sizeof(void*)), kAAXSuccess);
    EXPECT_EQ(block[0], static_cast<AAX_CPluginParameters*>(Plug()));
    EXPECT_EQ(block[1], reinterpret_cast<void*>(1)); // nothing past the block
    // A block smaller than one pointer is refused, as is a null block.
    EXPECT_EQ(Params()->ResetFieldData(kFieldPrivate, block, sizeof(void*) - 1), kAAXErrorNullObject);
    EXPECT_EQ(Params()->ResetFieldData(kFieldPrivate, nullptr, 8), kAAXErrorNullObject);
    uint32_t other = 0xFFFFFFFF;
    ASSERT_EQ(Params()->ResetFieldData(kFieldInputMidi, &other, 4), kAAXSuccess);
    // Fields other than the private one are zero-filled.
    EXPECT_EQ(other, 0u);
    // A context whose private block holds no address is skipped.
    void* empty = nullptr;
    AAXRenderContext context = {};
    context.fields[kFieldPrivate] = &empty;
    AAXRenderContext* list[] = {&context, nullptr};
    // Passes if RenderProc skips both the context whose private block holds null and the null list
    // entry.
    AAX_CPluginParameters::RenderProc(list, list + 2);
}

TEST_F(AAXAdapter, ObjectsAreCountedUntilReleased)
{
    const int32_t live = CACFUnknown::LiveObjects();
    {
        auto another = Make(1);
        // One more instance adds exactly one live object.
        EXPECT_EQ(CACFUnknown::LiveObjects(), live + 1);
        // References start at one, so AddRef answers 2 and Release answers 1.
        EXPECT_EQ(another->parameters->AddRef(), 2u);
        EXPECT_EQ(another->parameters->Release(), 1u);
        void* same = nullptr;
        ASSERT_EQ(another->parameters->QueryInterface(kIIDEffectParameters, &same), kAAXSuccess);
        EXPECT_EQ(same, another->parameters);
        // Balances the reference the successful query hands out.
        another->parameters->Release();
        // An interface the object does not provide gives an error and a null pointer.
        EXPECT_EQ(another->parameters->QueryInterface(kIIDCollection, &same), kAAXErrorNullObject);
        EXPECT_EQ(same, nullptr);
    }
    // Leaving the scope destroys the instance, and the count returns to its earlier value.
    EXPECT_EQ(CACFUnknown::LiveObjects(), live);
}

TEST_F(AAXAdapter, HostThreadsUpdateWhileTheAudioThreadRenders)
{
    // The audio thread renders 400 blocks while this thread updates Frequency and the bypass and
    // loads a chunk every 50 updates.
    std::thread audio(
        [this]
        {
            std::vector<float> inL(256, 0.5f), inR(256, -0.5f), outL(256), outR(256);
            float* in[] = {inL.data(), inR.data()};
            float* out[] = {outL.data(), outR.data()};
            for (int block = 0; block < 400; ++block)
            {
                host->Render(in, out, 256);
                for (float v : outL)
                    ASSERT_TRUE(std::isfinite(v));
            }
        });
    const std::vector<unsigned char> state = DoubleBytes({-12.0, 300.0, 4.0, 60.0});
    for (int i = 0; i < 400; ++i)
    {
        // Every third update (i divisible by 3) goes to the bypass. Values (i % 10) / 9 sweep
        // 0..1.
        Params()->UpdateParameterNormalizedValue(i % 3 ? "2" : "MasterBypassID", (i % 10) / 9.0, 0);
        if (i % 50 == 0)
            host->SetChunk(state);
    }
    audio.join();
    for (int i = 0; i < 4; ++i)
    {
        const PluginParam* p = Plug()->ParamAt(i);
        // After both threads finish, every core value must lie within its range.
        EXPECT_GE(p->Value(), p->Min());
        EXPECT_LE(p->Value(), p->Max());
    }
}

TEST(AAXPluginTaper, PowerCurveWithoutSteps)
{
    // 10..2000 with shape 3, the same curve as the core's Frequency parameter.
    const AAX_CPluginTaperDelegate<double> taper(10.0, 2000.0, 3.0);
    EXPECT_EQ(taper.NormalizedToReal(0.5), 258.75);
    EXPECT_EQ(taper.RealToNormalized(258.75), 0.5);
    EXPECT_EQ(taper.NormalizedToReal(0.0), 10.0);
    EXPECT_EQ(taper.NormalizedToReal(1.0), 2000.0);
    // 1.2 maps past the top, and ConstrainRealValue brings it back to 2000. Real values outside
    // the range normalize to the nearest end.
    EXPECT_EQ(taper.NormalizedToReal(1.2), 2000.0); // constrained
    EXPECT_EQ(taper.ConstrainRealValue(5.0), 10.0);
    EXPECT_EQ(taper.RealToNormalized(5000.0), 1.0);
    // No rounding to a step, unlike the core's SetFromNormalized.
    EXPECT_EQ(taper.NormalizedToReal(0.3), 10.0 + std::pow(0.3, 3.0) * 1990.0);
    // A clone keeps the range and the shape.
    std::unique_ptr<AAX_ITaperDelegate<double>> clone(taper.Clone());
    EXPECT_EQ(clone->GetMinimumValue(), 10.0);
    EXPECT_EQ(clone->GetMaximumValue(), 2000.0);
    EXPECT_EQ(clone->NormalizedToReal(0.5), 258.75);
}

// A plug-in with MIDI input and parameters of every kind.
class KindsPlugin : public PluginAAX
{
public:
    KindsPlugin()
        : PluginAAX(nullptr, 5, "1-1 2-2", 1, "Kinds", "", "Tessaly", 0x10201, int32_t(kGrvn), 0x54737961, 0,
                    true, false, false)
    {
        // One parameter of each kind is set up. Index 4 gets no setup and therefore no AAX
        // parameter, as the next test counts.
        ParamAt(0)->SetupInt("Steps", 3, -2, 9, "st");
        ParamAt(1)->SetupBool("Switch", true);
        // Three values, 0..2, with a default of 1 and a text for each value.
        ParamAt(2)->SetupEnum("Mode", 1, 3);
        ParamAt(2)->AddDisplayText(0, "low");
        ParamAt(2)->AddDisplayText(1, "mid");
        ParamAt(2)->AddDisplayText(2, "high");
        // Continuous from 0 to 1 in steps of 0.01, shown with the unit x.
        ParamAt(3)->SetupDouble("Level", 0.5, 0.0, 1.0, 0.01, "x");
        // parameter 4 is never initialised
    }
    // Keeps every event, in arrival order, for the test to inspect.
    void HandleMidiEvent(const MidiEvent* event) override { events.push_back(*event); }
    std::vector<MidiEvent> events;
};

TEST(AAXParameterKinds, EachKindBecomesItsAAXParameter)
{
    // Allocated with new because the last Release deletes it.
    auto* plug = new KindsPlugin();
    HostController controller;
    HostAutomation automation;
    ASSERT_EQ(plug->Initialize(&controller, &automation), kAAXSuccess);
    int32_t count = 0;
    plug->GetNumberOfParameters(&count);
    EXPECT_EQ(count, 5); // the bypass and four: the uninitialised one has none
    char text[32];
    int32_t steps = 0;
    plug->GetParameterValueString("1", text, sizeof text);
    // The whole-number parameter shows two decimals and its unit, and keeps the default step count
    // of 128.
    EXPECT_STREQ(text, "3.00st");
    plug->GetParameterNumberOfSteps("1", &steps);
    EXPECT_EQ(steps, 128);
    plug->GetParameterValueString("3", text, sizeof text);
    EXPECT_STREQ(text, "mid");
    plug->GetParameterNumberOfSteps("3", &steps);
    // The enumeration takes one step per value and shows the value's text.
    EXPECT_EQ(steps, 3);
    plug->GetParameterValueString("2", text, sizeof text);
    EXPECT_STREQ(text, "on");
    plug->GetParameterNumberOfSteps("2", &steps);
    EXPECT_EQ(steps, 2);
    // "5" would belong to the parameter without setup, so it is unknown.
    EXPECT_EQ(plug->GetParameterValueString("5", text, sizeof text), kAAXErrorInvalidParameterID);
    // The enumerated parameter at its top.
    ASSERT_EQ(plug->UpdateParameterNormalizedValue("3", 1.0, 0), kAAXSuccess);
    plug->GetParameterValueString("3", text, sizeof text);
    EXPECT_STREQ(text, "high");
    EXPECT_EQ(plug->ParamAt(2)->Value(), 2.0);

    // MIDI packets reach HandleMidiEvent in order.
    AAX_CMidiPacket packets[2] = {};
    // Each packet's timestamp becomes the event's offset within the block.
    packets[0].timestamp = 5;
    packets[0].data[0] = 0x90;
    packets[0].data[1] = 60;
    packets[0].data[2] = 100;
    packets[1].timestamp = 9;
    packets[1].data[0] = 0x80;
    packets[1].data[1] = 60;
    HostNode midi;
    midi.stream = {2, packets};
    // The private field holds a pointer to the AAX_CPluginParameters base. RenderProc reads it to
    // find the plug-in.
    void* self = static_cast<AAX_CPluginParameters*>(plug);
    int32_t frames = 16;
    std::vector<float> buffer(16, 0.0f);
    float* io[] = {buffer.data(), buffer.data()};
    AAXRenderContext context = {};
    context.fields[kFieldAudioIn] = io;
    context.fields[kFieldAudioOut] = io;
    context.fields[kFieldBlockLength] = &frames;
    context.fields[kFieldInputMidi] = &midi;
    context.fields[kFieldPrivate] = &self;
    AAXRenderContext* list[] = {&context};
    AAX_CPluginParameters::RenderProc(list, list + 1);
    ASSERT_EQ(plug->events.size(), 2u);
    EXPECT_EQ(plug->events[0].offset, 5);
    EXPECT_EQ(plug->events[0].status, 0x90);
    EXPECT_EQ(plug->events[0].data1, 60);
    EXPECT_EQ(plug->events[0].data2, 100);
    EXPECT_EQ(plug->events[1].offset, 9);
    EXPECT_EQ(plug->events[1].status, 0x80);
    plug->Uninitialize();
    // Drops the single reference the object started with, which deletes it.
    plug->Release();
}

TEST(AAXParameterKinds, SteppedParametersReadBackTheStepInEffect)
{
    // A host's value between steps: the switch and the enumeration take a step, and the
    // normalized value read back is that step's, not the host's number.
    auto* plug = new KindsPlugin();
    HostController controller;
    HostAutomation automation;
    ASSERT_EQ(plug->Initialize(&controller, &automation), kAAXSuccess);
    struct Case
    {
        const char* id;
        double set;
        double read;
        const char* text;
    };
    // The bypass and the switch are true from 0.5 up. For the enumeration, 0.3 of 0..2 is 0.6,
    // which rounds to 1 and normalizes to 0.5. 0.2 gives 0.4, which rounds to 0, and 0.9 gives
    // 1.8, which rounds to 2. For the whole numbers, 0.123 * 11 - 2 = -0.647, which rounds to -1,
    // and (-1 + 2) / 11 is 1/11.
    const Case cases[] = {
        {"MasterBypassID", 0.0063, 0.0, "bypass"},
        {"MasterBypassID", 0.7, 1.0, "on"},
        {"2", 0.3, 0.0, "off"},
        {"2", 0.5, 1.0, "on"},
        {"3", 0.3, 0.5, "mid"},
        {"3", 0.2, 0.0, "low"},
        {"3", 0.9, 1.0, "high"},
        // Whole numbers from -2 to 9: -0.647 is -1.
        {"1", 0.123, 1.0 / 11.0, "-1.00st"},
        // Continuous: kept as given.
        {"4", 0.123, 0.123, nullptr},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(plug->UpdateParameterNormalizedValue(c.id, c.set, 0), kAAXSuccess) << c.id;
        double read = -1.0;
        ASSERT_EQ(plug->GetParameterNormalizedValue(c.id, &read), kAAXSuccess);
        EXPECT_EQ(read, c.read) << c.id << " set to " << c.set;
        if (c.text != nullptr)
        {
            char text[32] = {};
            plug->GetParameterValueString(c.id, text, sizeof text);
            EXPECT_STREQ(text, c.text) << c.id << " set to " << c.set;
        }
    }
    plug->Uninitialize();
    plug->Release();
}

} // namespace
