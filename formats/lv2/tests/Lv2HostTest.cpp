// The LV2 bundle as a host sees it, through lilv: instantiation, blocks of any length,
// control ports, the mono plug-in, many instances, and the state extension.

#include <gtest/gtest.h>

#include "formats/lv2/PluginLV2.h"
#include "formats/lv2/tests/Lv2TestHost.h"

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace
{

using Signal = std::vector<std::vector<float>>;

// Blocks of odd and changing lengths, among them ones longer than the offered maximum.
const std::vector<int> kOddBlocks = {1, 7, 333, 4096, 5000, 64, 2, 1023, 4097, 13};

// Writes the four control ports in parameter order. The tests process a block before saving state,
// because the ports count only once the plug-in runs.
void Set(Lv2TestInstance& inst, float gain, float frequency, float amplitude, float mix)
{
    inst.ControlValue(Lv2TestInstance::kGain) = gain;
    inst.ControlValue(Lv2TestInstance::kFrequency) = frequency;
    inst.ControlValue(Lv2TestInstance::kAmplitude) = amplitude;
    inst.ControlValue(Lv2TestInstance::kMix) = mix;
}

TEST(Lv2Host, BundleDescribesBothPluginsWithTheirPorts)
{
    Lv2TestHost host;
    const LilvPlugin* stereo = host.Plugin(kLv2StereoUri);
    const LilvPlugin* mono = host.Plugin(kLv2MonoUri);
    ASSERT_NE(stereo, nullptr);
    ASSERT_NE(mono, nullptr);
    // Four audio ports come first: two in and two out for stereo, one of each for mono. Four
    // controls follow, so the totals are 4+4=8 and 2+4=6. The range checks below therefore slice
    // from index 4.
    EXPECT_EQ(lilv_plugin_get_num_ports(stereo), 8u);
    EXPECT_EQ(lilv_plugin_get_num_ports(mono), 6u);
    // Exact float comparison works because these ranges are read back as the same float literals
    // the bundle declares.
    std::vector<float> mins(8), maxs(8), defaults(8);
    lilv_plugin_get_port_ranges_float(stereo, mins.data(), maxs.data(), defaults.data());
    // Gain, Frequency, Amplitude, Mix in their plain units.
    EXPECT_EQ(std::vector<float>(mins.begin() + 4, mins.end()),
              (std::vector<float>{-36.0f, 10.0f, 0.707f, 0.0f}));
    EXPECT_EQ(std::vector<float>(maxs.begin() + 4, maxs.end()),
              (std::vector<float>{36.0f, 2000.0f, 10.0f, 100.0f}));
    EXPECT_EQ(std::vector<float>(defaults.begin() + 4, defaults.end()),
              (std::vector<float>{0.0f, 80.0f, 1.5f, 100.0f}));
}

TEST(Lv2Host, OddAndVaryingBlocksGiveTheSameAudioAsLongOnes)
{
    // The host offers a maximum of 4096 frames per block. Some blocks in kOddBlocks (4097, 5000)
    // exceed that, so the adapter must cope with blocks longer than the offer.
    Lv2TestHost host(4096);
    Lv2TestInstance whole(host, kLv2StereoUri), pieces(host, kLv2StereoUri);
    ASSERT_TRUE(whole.Ok() && pieces.Ok());
    Set(whole, 4.0f, 120.0f, 3.0f, 70.0f);
    Set(pieces, 4.0f, 120.0f, 3.0f, 70.0f);
    const Signal input = TestSignal(2, 30000);
    const Signal a = whole.Process(input, {30000}); // sliced into blocks of 4096 inside
    const Signal b = pieces.Process(input, kOddBlocks);
    // Exact equality: block boundaries must not change a single sample. The first instance's
    // internal 4096-frame slicing and the odd lengths have to give identical state evolution.
    ASSERT_EQ(a, b);
    EXPECT_NE(a, input); // the effect did something
}

TEST(Lv2Host, WithoutOptionsBlocksOfAnyLengthRun)
{
    // With 0, no block length is offered to the plug-in at all. The test then checks that one
    // 9000-frame call and a run of very uneven blocks still give the same output.
    Lv2TestHost host(0); // no block length offered: the adapter's default applies
    Lv2TestInstance inst(host, kLv2StereoUri), reference(host, kLv2StereoUri);
    ASSERT_TRUE(inst.Ok() && reference.Ok());
    const Signal input = TestSignal(2, 9000);
    EXPECT_EQ(inst.Process(input, {9000}), reference.Process(input, {1, 999, 2048}));
}

TEST(Lv2Host, ControlPortsTakeEffectAtTheNextBlockInPlainUnits)
{
    Lv2TestHost host;
    Lv2TestInstance inst(host, kLv2StereoUri);
    ASSERT_TRUE(inst.Ok());
    // Mix 0 leaves the dry signal; Gain -36 dB scales it by 10^(-36/20).
    Set(inst, -36.0f, 80.0f, 1.5f, 0.0f);
    const Signal input = TestSignal(2, 512);
    const Signal quiet = inst.Process(input, {512});
    // Here factor = 10^(-1.8), about 0.01585. The exact comparison below requires each output
    // sample to equal the input times this factor, computed in double and rounded once to float.
    const double factor = std::pow(10.0, -36.0 / 20.0);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(quiet[c][i], static_cast<float>(static_cast<double>(input[c][i]) * factor))
                << c << " " << i;
    // Gain 0 dB with Mix still 0 must be an exact identity, so the output compares equal to the
    // input itself.
    inst.ControlValue(Lv2TestInstance::kGain) = 0.0f;
    EXPECT_EQ(inst.Process(input, {512}), input);
    // Outside the range: clamped to +36 dB.
    inst.ControlValue(Lv2TestInstance::kGain) = 1000.0f;
    const Signal loud = inst.Process(input, {512});
    EXPECT_EQ(loud[0][100],
              static_cast<float>(static_cast<double>(input[0][100]) * std::pow(10.0, 36.0 / 20.0)));
}

TEST(Lv2Host, MonoPluginMatchesTheStereoLeftChannel)
{
    Lv2TestHost host;
    Lv2TestInstance mono(host, kLv2MonoUri), stereo(host, kLv2StereoUri);
    ASSERT_TRUE(mono.Ok() && stereo.Ok());
    EXPECT_EQ(mono.Channels(), 1);
    Set(mono, -3.0f, 200.0f, 5.0f, 80.0f);
    Set(stereo, -3.0f, 200.0f, 5.0f, 80.0f);
    Signal input = TestSignal(2, 8000);
    // Both stereo channels carry the mono signal. The stereo instance's left channel then sees
    // exactly what the mono instance sees on its only channel.
    input[1] = input[0];
    const Signal m = mono.Process({input[0]}, kOddBlocks);
    const Signal s = stereo.Process(input, kOddBlocks);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0], s[0]);
}

TEST(Lv2Host, SixteenInstancesRunInterleavedAsEachRunsAlone)
{
    Lv2TestHost host;
    constexpr int kCount = 16;
    std::vector<std::unique_ptr<Lv2TestInstance>> instances;
    for (int k = 0; k < kCount; ++k)
    {
        // Every fourth instance (k = 3, 7, 11, 15) is mono, so 4 of the 16 are mono and 12 stereo.
        instances.push_back(
            std::make_unique<Lv2TestInstance>(host, k % 4 == 3 ? kLv2MonoUri : kLv2StereoUri));
        ASSERT_TRUE(instances.back()->Ok()) << k;
        // Each instance gets distinct settings, all inside the port ranges. For k=0 these are gain
        // -8, frequency 40, amplitude 0.8, mix 0. For k=15 they are gain 7, frequency 940,
        // amplitude 8.3, mix 90.
        Set(*instances.back(), static_cast<float>(k - 8), 40.0f + 60.0f * k, 0.8f + 0.5f * k, 6.0f * k);
    }
    const Signal input = TestSignal(2, 6000, 7);
    std::vector<Signal> interleaved(kCount);
    for (int k = 0; k < kCount; ++k)
        interleaved[k].assign(static_cast<std::size_t>(instances[k]->Channels()), {});
    // Twelve slices of 500 frames. Within each slice all 16 instances run in turn, so any state
    // shared between instances would show up as a difference from the solo runs.
    for (int start = 0; start < 6000; start += 500)
        for (int k = 0; k < kCount; ++k)
        {
            // A mono instance's piece has one channel, so it takes only input[0].
            Signal piece(static_cast<std::size_t>(instances[k]->Channels()));
            for (std::size_t c = 0; c < piece.size(); ++c)
                piece[c].assign(input[c].begin() + start, input[c].begin() + start + 500);
            const Signal out = instances[k]->Process(piece, {500});
            for (std::size_t c = 0; c < piece.size(); ++c)
                interleaved[k][c].insert(interleaved[k][c].end(), out[c].begin(), out[c].end());
        }
    for (int k = 0; k < kCount; ++k)
    {
        // A fresh instance with the same settings processes all 6000 frames in one call. Its
        // output must equal the concatenated 500-frame pieces exactly.
        Lv2TestInstance alone(host, k % 4 == 3 ? kLv2MonoUri : kLv2StereoUri);
        Set(alone, static_cast<float>(k - 8), 40.0f + 60.0f * k, 0.8f + 0.5f * k, 6.0f * k);
        const Signal own = alone.Channels() == 1 ? Signal{input[0]} : input;
        EXPECT_EQ(alone.Process(own, {6000}), interleaved[k]) << k;
    }
}

// ---- State ----

struct StoredValue
{
    std::vector<uint8_t> bytes;
    LV2_URID type = 0;
    uint32_t flags = 0;
};

struct StateStore
{
    // One entry per key; storing an existing key again replaces its bytes, type and flags.
    std::map<LV2_URID, StoredValue> values;

    static LV2_State_Status Store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                                  uint32_t type, uint32_t flags)
    {
        StoredValue& v = static_cast<StateStore*>(handle)->values[key];
        v.bytes.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
        v.type = type;
        v.flags = flags;
        return LV2_STATE_SUCCESS;
    }
    static const void* Retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                uint32_t* flags)
    {
        auto& values = static_cast<StateStore*>(handle)->values;
        const auto it = values.find(key);
        if (it == values.end())
            return nullptr;
        *size = it->second.bytes.size();
        *type = it->second.type;
        *flags = it->second.flags;
        // A key that is present but empty still returns a non-null pointer with size 0. Only a
        // missing key yields null, which the "missing" case relies on.
        return it->second.bytes.empty() ? static_cast<const void*>("") : it->second.bytes.data();
    }
};

// Null if the plug-in offers no state extension. The first state test asserts it is non-null
// before anything else uses it.
const LV2_State_Interface* StateOf(Lv2TestInstance& inst)
{
    return static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(inst.Instance(), LV2_STATE__interface));
}

StateStore Save(Lv2TestInstance& inst)
{
    StateStore store;
    // Saves with only the POD flag and no features; failure is recorded without stopping the test.
    EXPECT_EQ(StateOf(inst)->save(lilv_instance_get_handle(inst.Instance()), StateStore::Store, &store,
                                  LV2_STATE_IS_POD, nullptr),
              LV2_STATE_SUCCESS);
    return store;
}

LV2_State_Status Restore(Lv2TestInstance& inst, StateStore& store)
{
    // Restores with flags 0 and no features, returning the plug-in's status so the damaged-state
    // cases can check it.
    return StateOf(inst)->restore(lilv_instance_get_handle(inst.Instance()), StateStore::Retrieve, &store, 0,
                                  nullptr);
}

// Packs doubles back to back in the machine's byte order. For example, four values give 32 bytes.
std::vector<uint8_t> Doubles(std::initializer_list<double> values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(double));
    std::size_t at = 0;
    for (double v : values)
    {
        std::memcpy(bytes.data() + at, &v, sizeof v);
        at += sizeof v;
    }
    return bytes;
}

TEST(Lv2State, SavesTheParameterChunkAndRestoresIt)
{
    Lv2TestHost host;
    const LV2_URID key = host.Urid(kLv2StateKeyUri);
    Lv2TestInstance a(host, kLv2StereoUri);
    ASSERT_TRUE(a.Ok());
    ASSERT_NE(StateOf(a), nullptr);
    Set(a, 6.0f, 250.0f, 2.0f, 40.0f);
    // One block is processed so the ports set just before are taken in before the state is saved.
    a.Process(TestSignal(2, 16), {16});
    StateStore saved = Save(a);
    ASSERT_EQ(saved.values.count(key), 1u);
    // The program state of every format: the plain values as little-endian doubles in
    // parameter order (Gain, Frequency, Amplitude, Mix).
    EXPECT_EQ(saved.values[key].bytes, Doubles({6.0, 250.0, 2.0, 40.0}));
    EXPECT_EQ(saved.values[key].type, host.Urid(LV2_ATOM__Chunk));
    EXPECT_EQ(saved.values[key].flags, static_cast<uint32_t>(LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE));

    // A fresh instance whose ports still hold the defaults keeps the restored values: its
    // sound equals that of one set to them through the ports.
    Lv2TestInstance b(host, kLv2StereoUri), c(host, kLv2StereoUri);
    // b's ports still hold the defaults. Keeping the restored values means the plug-in does not
    // overwrite them from unchanged ports.
    ASSERT_EQ(Restore(b, saved), LV2_STATE_SUCCESS);
    Set(c, 6.0f, 250.0f, 2.0f, 40.0f);
    const Signal input = TestSignal(2, 4000, 3);
    EXPECT_EQ(b.Process(input, {4000}), c.Process(input, {4000}));
    // Saving a restored instance must reproduce the chunk byte for byte.
    EXPECT_EQ(Save(b).values[key].bytes, saved.values[key].bytes);
    // A port the host moves afterwards still counts.
    b.ControlValue(Lv2TestInstance::kGain) = -6.0f;
    b.Process(input, {16});
    EXPECT_EQ(Save(b).values[key].bytes, Doubles({-6.0, 250.0, 2.0, 40.0}));
}

TEST(Lv2State, ReadsTheChunkWithTheVst2Header)
{
    Lv2TestHost host;
    const LV2_URID key = host.Urid(kLv2StateKeyUri);
    Lv2TestInstance inst(host, kLv2StereoUri);
    StateStore store;
    // An eight-byte header, four letters then four bytes, precedes the same 32 bytes of doubles.
    // Saving afterwards writes only the 32 value bytes, without the header.
    std::vector<uint8_t> bytes = {'t', 'f', 'f', 'p', 0x00, 0x00, 0x01, 0x00};
    const std::vector<uint8_t> values = Doubles({-12.0, 1000.0, 7.5, 25.0});
    bytes.insert(bytes.end(), values.begin(), values.end());
    store.values[key] = {bytes, host.Urid(LV2_ATOM__Chunk), LV2_STATE_IS_POD};
    ASSERT_EQ(Restore(inst, store), LV2_STATE_SUCCESS);
    EXPECT_EQ(Save(inst).values[key].bytes, values);
}

TEST(Lv2State, DamagedStateIsRefusedAndChangesNothing)
{
    Lv2TestHost host;
    const LV2_URID key = host.Urid(kLv2StateKeyUri);
    const LV2_URID chunk = host.Urid(LV2_ATOM__Chunk);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<uint8_t> shortChunk = Doubles({1.0, 100.0, 2.0, 50.0});
    // The chunk is 31 bytes, one short of four doubles.
    shortChunk.pop_back();
    // The first letter differs from the accepted header, while the length is that of a valid
    // headed chunk.
    std::vector<uint8_t> badHeader = {'x', 'f', 'f', 'p', 0x00, 0x00, 0x01, 0x00};
    const std::vector<uint8_t> four = Doubles({1.0, 100.0, 2.0, 50.0});
    badHeader.insert(badHeader.end(), four.begin(), four.end());
    std::vector<uint8_t> longChunk = four;
    // The chunk is 64 bytes, eight doubles, twice the expected size.
    longChunk.insert(longChunk.end(), four.begin(), four.end());
    const struct
    {
        const char* what;
        bool present;
        std::vector<uint8_t> bytes;
        LV2_URID type;
        LV2_State_Status status;
    } cases[] = {
        {"missing", false, four, chunk, LV2_STATE_ERR_NO_PROPERTY},
        {"wrong type", true, four, host.Urid(LV2_ATOM__String), LV2_STATE_ERR_BAD_TYPE},
        {"one byte short", true, shortChunk, chunk, LV2_STATE_ERR_UNKNOWN},
        {"empty", true, {}, chunk, LV2_STATE_ERR_UNKNOWN},
        {"twice as long", true, longChunk, chunk, LV2_STATE_ERR_UNKNOWN},
        {"header not ours", true, badHeader, chunk, LV2_STATE_ERR_UNKNOWN},
        {"NaN value", true, Doubles({1.0, nan, 2.0, 50.0}), chunk, LV2_STATE_ERR_UNKNOWN},
        {"infinite value", true, Doubles({1.0, 100.0, 2.0, inf}), chunk, LV2_STATE_ERR_UNKNOWN},
    };
    // Each case starts from a fresh instance with known settings and records its saved chunk. A
    // refused restore must leave that chunk exactly as it was.
    for (const auto& c : cases)
    {
        Lv2TestInstance inst(host, kLv2StereoUri);
        Set(inst, 3.0f, 90.0f, 4.0f, 60.0f);
        inst.Process(TestSignal(2, 8), {8});
        const std::vector<uint8_t> before = Save(inst).values[key].bytes;
        StateStore store;
        // In the "missing" case nothing is stored under the key, so the retrieve callback returns
        // null for it.
        if (c.present)
            store.values[key] = {c.bytes, c.type, LV2_STATE_IS_POD};
        EXPECT_EQ(Restore(inst, store), c.status) << c.what;
        EXPECT_EQ(Save(inst).values[key].bytes, before) << c.what;
    }
}

// lilv's own state objects: saved from one instance (ports and state), restored into another.
TEST(Lv2State, LilvStateRoundTrip)
{
    Lv2TestHost host;
    const LV2_URID key = host.Urid(kLv2StateKeyUri);
    const LilvPlugin* plugin = host.Plugin(kLv2StereoUri);
    Lv2TestInstance a(host, kLv2StereoUri), b(host, kLv2StereoUri);
    Set(a, -9.0f, 333.0f, 6.0f, 12.5f);
    a.Process(TestSignal(2, 8), {8});
    // Maps each port symbol to ControlValue indices 0 to 3 in the order gain, frequency,
    // amplitude, mix. Any other symbol gives null.
    const auto getValue = [](const char* symbol, void* user, uint32_t* size, uint32_t* type) -> const void*
    {
        auto* p = static_cast<std::pair<Lv2TestInstance*, Lv2TestHost*>*>(user);
        static const char* symbols[] = {"gain", "frequency", "amplitude", "mix"};
        for (int i = 0; i < 4; ++i)
            if (std::strcmp(symbol, symbols[i]) == 0)
            {
                *size = sizeof(float);
                *type = p->second->Urid(LV2_ATOM__Float);
                // Points into a's own port storage, with the size and type set just above.
                return &p->first->ControlValue(i);
            }
        return nullptr;
    };
    std::pair<Lv2TestInstance*, Lv2TestHost*> user{&a, &host};
    LilvState* state = lilv_state_new_from_instance(plugin, a.Instance(), host.Map(), nullptr, nullptr,
                                                    nullptr, nullptr, getValue, &user, 0, host.Features());
    ASSERT_NE(state, nullptr);
    // Copies a value into b's port only when it is float-sized and its symbol is one of the four
    // controls.
    const auto setValue = [](const char* symbol, void* user, const void* value, uint32_t size, uint32_t)
    {
        auto* inst = static_cast<Lv2TestInstance*>(user);
        static const char* symbols[] = {"gain", "frequency", "amplitude", "mix"};
        for (int i = 0; i < 4; ++i)
            if (size == sizeof(float) && std::strcmp(symbol, symbols[i]) == 0)
                std::memcpy(&inst->ControlValue(i), value, sizeof(float));
    };
    // The restore goes through the same symbol table as getValue, so b receives a's port values
    // along with its state.
    lilv_state_restore(state, b.Instance(), setValue, &b, 0, host.Features());
    lilv_state_free(state);
    // No block runs on b before this save, so the expected values must come from the state the
    // restore delivered.
    EXPECT_EQ(Save(b).values[key].bytes, Doubles({-9.0, 333.0, 6.0, 12.5}));
    EXPECT_EQ(b.ControlValue(Lv2TestInstance::kFrequency), 333.0f);
}

} // namespace
