// Grovane-VST2 loaded as a host loads it, through the library's entry point, and checked
// through the AEffect record and its callbacks only.

#include "ExportLookup.h"
#include "formats/vst2/VstInterface.h"
#include "tools/PluginLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

// ---- A host callback that records what the plug-in asks ----

struct HostCall
{
    // Only the opcode, index and float argument are kept; value and data are dropped, so tests can
    // count and match calls but not inspect their payloads.
    VstInt32 opcode;
    VstInt32 index;
    float opt;
};

// Shared by every instance, because all of them are created with the same callback; SetUp clears
// it, so counts cover only the current test, including calls from extra instances a test creates.
std::vector<HostCall> gCalls;
// Empty after SetUp, which is the case AHostWithoutANameIsNotAskedForItsVersion relies on.
std::string gProductString;
VstIntPtr gVendorVersion = 0;
// Zero-filled and never written by the tests; its address is what a time query receives while
// gAnswerTime is true.
VstTimeInfo gTime = {};
bool gAnswerTime = true;

// Every call is recorded before it is answered, so opcodes that fall to the default answer of 0
// are still counted. The callback answers the version constant, writes the product string into the
// plug-in's buffer, returns the vendor version, and returns a pointer to gTime or 0, depending on
// gAnswerTime.
VstIntPtr VSTCALLBACK RecordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* data,
                                    float opt)
{
    (void)value;
    gCalls.push_back({opcode, index, opt});
    switch (opcode)
    {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetProductString:
        // snprintf writes at most 64 bytes, terminator included, so the plug-in's buffer must hold
        // at least that many; longer names are cut short, not overrun.
        std::snprintf(static_cast<char*>(data), 64, "%s", gProductString.c_str());
        return 1;
    case audioMasterGetVendorVersion:
        return gVendorVersion;
    case audioMasterGetTime:
        return gAnswerTime ? reinterpret_cast<VstIntPtr>(&gTime) : 0;
    default:
        return 0;
    }
}

// Linear scan over the recorded calls, counting those whose opcode matches exactly.
int CountCalls(VstInt32 opcode)
{
    int n = 0;
    for (const HostCall& c : gCalls)
        n += c.opcode == opcode ? 1 : 0;
    return n;
}

// ---- Fixture: the library, loaded once; a fresh instance per test ----

class VstBinary : public ::testing::Test
{
protected:
    // The library is opened once for the whole suite; release() moves ownership into the raw
    // static pointer, which TearDownTestSuite deletes.
    static void SetUpTestSuite()
    {
        std::string error;
        library = PluginLibrary::Open(GROVANE_VST2_PATH, error).release();
        // An assertion here only leaves this static function, so a failed open leaves library null
        // and SetUp checks it again for every test.
        ASSERT_NE(library, nullptr) << error;
    }
    static void TearDownTestSuite()
    {
        delete library;
        library = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(library, nullptr);
        // The host globals are reset before the entry call, so anything the plug-in asks for while
        // it is being created is recorded with this test's answers.
        gCalls.clear();
        gProductString.clear();
        gVendorVersion = 0;
        gAnswerTime = true;
        // Each test gets a fresh instance through the library's entry function, bound to
        // RecordingHost.
        effect = library->Entry()(RecordingHost);
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override
    {
        // Only the fixture's own instance is closed here; tests that create a second instance
        // close it themselves.
        if (effect)
            Dispatch(effClose);
    }

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* data = nullptr,
                       float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, data, opt);
    }
    // The buffer is filled with 'x' and terminated at byte 255, so a dispatcher that writes
    // nothing yields exactly 255 'x' characters; tests compare against that to prove nothing was
    // written.
    std::string Text(VstInt32 opcode, VstInt32 index = 0)
    {
        char text[256];
        std::memset(text, 'x', sizeof text);
        text[255] = '\0';
        Dispatch(opcode, index, 0, text);
        return text;
    }
    std::vector<unsigned char> Chunk(VstInt32 index)
    {
        void* data = nullptr;
        // The plug-in stores a pointer to its own bytes through data and returns their count;
        // index 1 asks for the current program and index 0 for the bank, as the tests below use
        // it.
        const VstIntPtr size = Dispatch(effGetChunk, index, 0, &data);
        // A size of zero or less, or a null pointer, gives an empty vector rather than a copy.
        if (size <= 0 || !data)
            return {};
        const auto* bytes = static_cast<const unsigned char*>(data);
        // The bytes are copied out at once, so later checks do not depend on the plug-in's buffer
        // staying unchanged.
        return {bytes, bytes + size};
    }
    // The order is open, then sample rate (passed in the float argument), then block size (passed
    // in value), then resume with value 1; processing tests call this first so the filter is set
    // for 44100 Hz.
    void Open(double rate = 44100.0, int block = 512)
    {
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
        Dispatch(effSetBlockSize, 0, block);
        Dispatch(effMainsChanged, 0, 1);
    }

    static PluginLibrary* library;
    AEffect* effect = nullptr;
};

PluginLibrary* VstBinary::library = nullptr;

// Copies the doubles' raw bytes in order, eight per value, so four values give 32 bytes, the
// payload size of a program chunk.
std::vector<unsigned char> DoubleBytes(std::initializer_list<double> values)
{
    std::vector<unsigned char> out(values.size() * 8);
    std::memcpy(out.data(), values.begin(), out.size()); // every target is little-endian
    return out;
}

// The eight bytes the tests expect at the start of every program and bank chunk;
// SetChunkWithAndWithoutHeader also sends chunks without them.
const std::vector<unsigned char> kHeader = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};

// First outputs of the 80 Hz, Q 1.5 high-pass at 44100 Hz for a constant 1.0.
constexpr double kFirstOutputs[] = {0.9961827502081985, 0.9885129290121634, 0.9807732305791512};

} // namespace

// Checked straight after the entry call, before effOpen, so these fields must already be filled in
// when the record is returned.
TEST_F(VstBinary, RecordDeclaresTheEffect)
{
    EXPECT_EQ(effect->magic, 0x56737450);
    // Replacing, double replacing, mono-capable, has an editor.
    EXPECT_EQ(effect->flags, 0x1019);
    EXPECT_EQ(effect->numParams, 4);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->uniqueID, 0x4772766E);
    EXPECT_EQ(effect->version, 10201);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_FLOAT_EQ(effect->ioRatio, 1.0f);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_NE(effect->processDoubleReplacing, nullptr);
    EXPECT_NE(effect->process, nullptr);
}

// The older export, looked up by name, must hand out a separate instance with the same identity
// fields; TearDown never sees that instance, so it is closed by hand.
TEST_F(VstBinary, TheOlderEntryPointAnswersTheSameKindOfRecord)
{
    auto legacy = reinterpret_cast<VstPluginEntryProc>(FindLoadedExport(GROVANE_VST2_PATH, "main"));
    ASSERT_NE(legacy, nullptr);
    AEffect* other = legacy(RecordingHost);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, effect);
    EXPECT_EQ(other->magic, effect->magic);
    EXPECT_EQ(other->uniqueID, effect->uniqueID);
    EXPECT_EQ(other->flags, effect->flags);
    other->dispatcher(other, effClose, 0, 0, nullptr, 0.0f);
}

TEST_F(VstBinary, FixedAnswers)
{
    EXPECT_EQ(Dispatch(effGetPlugCategory), 1);
    EXPECT_EQ(Dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(Dispatch(effIdentify), 0x4E764566);
    EXPECT_EQ(Text(effGetEffectName), "Grovane");
    EXPECT_EQ(Text(effGetVendorString), "Tessaly");
    // An empty result means the plug-in wrote a terminator at the buffer's start rather than
    // leaving the 'x' fill.
    EXPECT_EQ(Text(effGetProductString), "");
    EXPECT_EQ(Dispatch(effGetTailSize), 0);
    // An opcode the plug-in does not know answers 0.
    EXPECT_EQ(Dispatch(12345), 0);
}

TEST_F(VstBinary, CanDoAnswers)
{
    struct
    {
        const char* text;
        VstIntPtr answer;
    } cases[] = {
        {"receiveVstTimeInfo", 1},
        {"receiveVstEvents", 0}, // no MIDI
        {"sendVstMidiEvent", 0},
        {"hasCockosExtensions", 0xBEEF0000},
        {"hasCockosViewAsConfig", 0xBEEF0000},
        {"bypass", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>(c.text)), c.answer) << c.text;
    // No data pointer at all also answers 0, like the empty string.
    EXPECT_EQ(Dispatch(effCanDo), 0);
}

TEST_F(VstBinary, ParameterTexts)
{
    const char* names[] = {"Gain", "Frequency", "Amplitude", "Mix"};
    const char* labels[] = {"dB", "Hz", "Q", "L->R"};
    const char* displays[] = {"0.00", "80.00", "1.50", "100.0"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Text(effGetParamName, i), names[i]);
        EXPECT_EQ(Text(effGetParamLabel, i), labels[i]);
        EXPECT_EQ(Text(effGetParamDisplay, i), displays[i]);
        EXPECT_EQ(Dispatch(effCanBeAutomated, i), 1);
    }
    // An index outside the list writes nothing and answers 0.
    EXPECT_EQ(Text(effGetParamName, 4), std::string(255, 'x'));
    // A negative index is treated like an index past the end: nothing is written.
    EXPECT_EQ(Text(effGetParamDisplay, -1), std::string(255, 'x'));
    EXPECT_EQ(Dispatch(effCanBeAutomated, 4), 0);
}

TEST_F(VstBinary, ParameterValuesFromTheHost)
{
    // Frequency 10..2000 with shape 3: 0.5 sits at 258.75 Hz.
    effect->setParameter(effect, 1, 0.5f);
    EXPECT_EQ(Text(effGetParamDisplay, 1), "258.75");
    // Reading the value back gives the normalized number that was set, not the plain 258.75 Hz.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 0.5f);
    // NaN is ignored; values outside 0..1 are limited.
    effect->setParameter(effect, 1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 0.5f);
    effect->setParameter(effect, 0, -1.0f);
    // -1 is limited to 0 and 2 to 1, which show as the ends of the gain range, -36 and 36 dB.
    EXPECT_EQ(Text(effGetParamDisplay, 0), "-36.00");
    effect->setParameter(effect, 0, 2.0f);
    EXPECT_EQ(Text(effGetParamDisplay, 0), "36.00");
    // The stored value is limited too, not only its display text.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 1.0f);
    // Invalid indices change nothing and read 0.
    effect->setParameter(effect, 7, 0.3f);
    EXPECT_EQ(effect->getParameter(effect, 7), 0.0f);
    EXPECT_EQ(effect->getParameter(effect, -1), 0.0f);
}

TEST_F(VstBinary, String2Parameter)
{
    // The text is read in plain units: "12.5" sets 12.5 Hz, shown as 12.50, not a normalized
    // value.
    EXPECT_EQ(Dispatch(effString2Parameter, 1, 0, const_cast<char*>("12.5")), 1);
    EXPECT_EQ(Text(effGetParamDisplay, 1), "12.50");
    EXPECT_EQ(Dispatch(effString2Parameter, 1, 0, const_cast<char*>("5000")), 1);
    EXPECT_EQ(Text(effGetParamDisplay, 1), "2000.00"); // clamped to the range
    // Text that does not give a usable number answers 0 and leaves the previous value of 2000.00.
    EXPECT_EQ(Dispatch(effString2Parameter, 1, 0, const_cast<char*>("nan")), 0);
    EXPECT_EQ(Text(effGetParamDisplay, 1), "2000.00");
    EXPECT_EQ(Dispatch(effString2Parameter, 1), 1); // no text: nothing changes
    // An index past the four parameters answers 0.
    EXPECT_EQ(Dispatch(effString2Parameter, 9, 0, const_cast<char*>("1")), 0);
}

TEST_F(VstBinary, PinProperties)
{
    VstPinProperties pin = {};
    ASSERT_EQ(Dispatch(effGetInputProperties, 0, 0, &pin), 1);
    // Input 1 reports flags 3 and input 2 reports flags 1, so the two pins differ in their flags.
    EXPECT_EQ(pin.flags, 3);
    EXPECT_STREQ(pin.label, "Input 1");
    ASSERT_EQ(Dispatch(effGetInputProperties, 1, 0, &pin), 1);
    EXPECT_EQ(pin.flags, 1);
    EXPECT_STREQ(pin.label, "Input 2");
    ASSERT_EQ(Dispatch(effGetOutputProperties, 0, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Output 1");
    // Index 2, index -1 and a missing data pointer all answer 0.
    EXPECT_EQ(Dispatch(effGetInputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(Dispatch(effGetOutputProperties, -1, 0, &pin), 0);
    EXPECT_EQ(Dispatch(effGetInputProperties, 0), 0);
}

TEST_F(VstBinary, ProgramChunkByteForByte)
{
    std::vector<unsigned char> expected = kHeader;
    // The program chunk is the header followed by the four default plain values, 8 + 32 = 40
    // bytes.
    const auto values = DoubleBytes({0.0, 80.0, 1.5, 100.0});
    expected.insert(expected.end(), values.begin(), values.end());
    EXPECT_EQ(Chunk(1), expected);
    EXPECT_EQ(Dispatch(effGetChunk, 1), 0); // no data pointer
}

TEST_F(VstBinary, BankChunkByteForByte)
{
    // One preset, named "-" by the effect, holding the defaults.
    std::vector<unsigned char> expected = kHeader;
    // A four-byte little-endian count, here 1, then the one-character name, then one further byte;
    // LongProgramNamesAreKeptToAPresetsRoom reads the same count at byte offset 8.
    const unsigned char name[] = {1, 0, 0, 0, '-', 1};
    expected.insert(expected.end(), name, name + sizeof name);
    const auto values = DoubleBytes({0.0, 80.0, 1.5, 100.0});
    expected.insert(expected.end(), values.begin(), values.end());
    EXPECT_EQ(Chunk(0), expected);
    EXPECT_EQ(Text(effGetProgramNameIndexed, 0), "-");
    // Without a buffer the indexed-name query answers 0.
    EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 0, 0, nullptr), 0);
}

TEST_F(VstBinary, SetChunkWithAndWithoutHeader)
{
    std::vector<unsigned char> chunk = kHeader;
    const auto values = DoubleBytes({6.0, 120.0, 2.0, 50.0});
    chunk.insert(chunk.end(), values.begin(), values.end());
    // The byte count travels in value; a successful load answers 1 and changes the parameters at
    // once.
    EXPECT_EQ(Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()), chunk.data()), 1);
    EXPECT_EQ(Text(effGetParamDisplay, 0), "6.00");
    EXPECT_EQ(Text(effGetParamDisplay, 1), "120.00");
    EXPECT_EQ(Text(effGetParamDisplay, 3), "50.0");
    // Stored into the current preset as well.
    const auto bank = Chunk(0);
    // 8 header bytes + 6 name bytes + 32 value bytes = 46, so the values start at offset 14.
    ASSERT_EQ(bank.size(), 46u);
    EXPECT_TRUE(std::equal(values.begin(), values.end(), bank.begin() + 14));

    // Without the header: read as values from byte 0.
    auto bare = DoubleBytes({-6.0, 200.0, 3.0, 25.0});
    // Thirty-two bytes with no header are taken as the four values directly.
    EXPECT_EQ(Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(bare.size()), bare.data()), 1);
    EXPECT_EQ(Text(effGetParamDisplay, 1), "200.00");

    // The magic with 4 to 7 bytes fails and answers 0.
    EXPECT_EQ(Dispatch(effSetChunk, 1, 6, chunk.data()), 0);
}

TEST_F(VstBinary, SetChunkRefusesBadCountsAndChangesNothing)
{
    std::vector<unsigned char> chunk = DoubleBytes({6.0, 120.0, 2.0, 50.0});
    // A negative count, the largest possible count, a null buffer and a zero count are each
    // refused with 0; afterwards the parameters still show their defaults.
    EXPECT_EQ(Dispatch(effSetChunk, 1, -8, chunk.data()), 0);
    EXPECT_EQ(Dispatch(effSetChunk, 1, std::numeric_limits<VstIntPtr>::max(), chunk.data()), 0);
    EXPECT_EQ(Dispatch(effSetChunk, 1, 32, nullptr), 0);
    EXPECT_EQ(Dispatch(effSetChunk, 0, 0, chunk.data()), 0);
    EXPECT_EQ(Text(effGetParamDisplay, 0), "0.00");
    EXPECT_EQ(Text(effGetParamDisplay, 1), "80.00");
}

TEST_F(VstBinary, BankChunkRoundTripsIntoANewInstance)
{
    // Mix at 0.25 and a new name make the bank differ from the defaults, so the round trip proves
    // that both are carried.
    effect->setParameter(effect, 3, 0.25f);
    Dispatch(effSetProgramName, 0, 0, const_cast<char*>("Deep"));
    const auto bank = Chunk(0);
    ASSERT_FALSE(bank.empty());

    AEffect* other = library->Entry()(RecordingHost);
    ASSERT_NE(other, nullptr);
    // The second instance loads from a buffer the test owns, not from the first instance's chunk
    // memory.
    std::vector<unsigned char> copy = bank;
    EXPECT_EQ(other->dispatcher(other, effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data(), 0),
              1);
    // The normalized value comes back exactly, although the chunk holds plain values.
    EXPECT_FLOAT_EQ(other->getParameter(other, 3), 0.25f);
    char name[64] = {};
    other->dispatcher(other, effGetProgramName, 0, 0, name, 0);
    EXPECT_STREQ(name, "Deep");
    void* data = nullptr;
    const VstIntPtr size = other->dispatcher(other, effGetChunk, 0, 0, &data, 0);
    ASSERT_EQ(size, static_cast<VstIntPtr>(bank.size()));
    // Saving again from the new instance must reproduce the original bank byte for byte.
    EXPECT_EQ(std::memcmp(data, bank.data(), bank.size()), 0);
    other->dispatcher(other, effClose, 0, 0, nullptr, 0);
}

TEST_F(VstBinary, LongProgramNamesAreKeptToAPresetsRoom)
{
    const std::string longName(300, 'n');
    Dispatch(effSetProgramName, 0, 0, const_cast<char*>(longName.c_str()));
    // The bank stores the first 255 characters...
    const auto bank = Chunk(0);
    ASSERT_GE(bank.size(), 12u);
    int32_t stored = 0;
    // The name's length count sits at bytes 8 to 11, right after the header.
    std::memcpy(&stored, bank.data() + 8, 4);
    EXPECT_EQ(stored, 255);
    // ...and a host's program-name area receives no more than the published 24 bytes.
    char area[64];
    std::memset(area, '#', sizeof area);
    Dispatch(effGetProgramName, 0, 0, area);
    // 23 characters plus the terminator fill 24 bytes, and byte 24 still holds the '#' fill, so
    // nothing beyond that room was written.
    EXPECT_EQ(std::strlen(area), 23u);
    EXPECT_EQ(area[24], '#');
}

TEST_F(VstBinary, ProcessReplacingGivesTheFilteredFirstSamples)
{
    Open();
    // A constant 1.0 on both channels; both outputs must match the reference values.
    std::vector<float> inL(64, 1.0f), inR(64, 1.0f), outL(64), outR(64);
    float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    effect->processReplacing(effect, in, out, 64);
    for (int i = 0; i < 3; ++i)
    {
        // The comparison is exact: each float output must equal the double reference cast to
        // float.
        EXPECT_EQ(outL[i], static_cast<float>(kFirstOutputs[i])) << i;
        EXPECT_EQ(outR[i], static_cast<float>(kFirstOutputs[i])) << i;
    }
}

TEST_F(VstBinary, ProcessDoubleReplacingGivesTheExactFirstSamples)
{
    Open();
    std::vector<double> inL(64, 1.0), inR(64, 1.0), outL(64), outR(64);
    double* in[] = {inL.data(), inR.data()};
    double* out[] = {outL.data(), outR.data()};
    effect->processDoubleReplacing(effect, in, out, 64);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(outL[i], kFirstOutputs[i]) << i;
        EXPECT_EQ(outR[i], kFirstOutputs[i]) << i;
    }
    // In place: the same buffer in and out.
    std::vector<double> l(64, 1.0), r(64, 1.0);
    Dispatch(effMainsChanged, 0, 0); // suspending clears the filters
    Dispatch(effMainsChanged, 0, 1);
    double* io[] = {l.data(), r.data()};
    // The same pointer list is given as input and output, so every sample is overwritten in place.
    effect->processDoubleReplacing(effect, io, io, 64);
    EXPECT_EQ(l[0], kFirstOutputs[0]);
    EXPECT_EQ(r[2], kFirstOutputs[2]);
}

TEST_F(VstBinary, MonoArrangementReadsOneHostBuffer)
{
    Open();
    VstSpeakerArrangement mono = {};
    mono.type = kSpeakerArrMono;
    mono.numChannels = 1;
    // The arrangement's address is passed both in value and in data; after this one buffer per
    // side is enough.
    EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&mono), &mono), 1);
    // The output starts at -7, so a matching value proves the sample was written rather than left
    // alone.
    std::vector<float> inL(32, 1.0f), outL(32, -7.0f);
    float* in[] = {inL.data()}; // one buffer each: a second entry would be read past the list
    float* out[] = {outL.data()};
    effect->processReplacing(effect, in, out, 32);
    EXPECT_EQ(outL[0], static_cast<float>(kFirstOutputs[0]));
    EXPECT_EQ(outL[1], static_cast<float>(kFirstOutputs[1]));
    VstSpeakerArrangement* inArr = nullptr;
    VstSpeakerArrangement* outArr = nullptr;
    // The plug-in stores pointers to its current input and output arrangements through value and
    // data.
    EXPECT_EQ(Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&inArr), &outArr), 1);
    ASSERT_NE(inArr, nullptr);
    ASSERT_NE(outArr, nullptr);
}

TEST_F(VstBinary, BlocksLongerThanAnnouncedRunInSlices)
{
    // The same 1000 frames: once in blocks of the announced 1000, once as one call of
    // 1000 frames after announcing 64. Both must give the same samples.
    std::vector<float> in(1000), expected(1000), got(1000);
    for (int i = 0; i < 1000; ++i)
        in[i] = static_cast<float>(std::sin(i * 0.01) * 0.5);
    {
        Open(44100.0, 1000);
        float* ins[] = {in.data(), in.data()};
        std::vector<float> r(1000);
        // Only the left output is compared; the right output goes to a scratch buffer.
        float* outs[] = {expected.data(), r.data()};
        effect->processReplacing(effect, ins, outs, 1000);
    }
    AEffect* other = library->Entry()(RecordingHost);
    ASSERT_NE(other, nullptr);
    other->dispatcher(other, effOpen, 0, 0, nullptr, 0);
    other->dispatcher(other, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    other->dispatcher(other, effSetBlockSize, 0, 64, nullptr, 0);
    other->dispatcher(other, effMainsChanged, 0, 1, nullptr, 0);
    float* ins[] = {in.data(), in.data()};
    std::vector<float> r(1000);
    float* outs[] = {got.data(), r.data()};
    // 1000 frames after announcing 64 must give exactly the output of one announced 1000-frame
    // block, so the filter state carries over from slice to slice.
    other->processReplacing(other, ins, outs, 1000);
    other->dispatcher(other, effClose, 0, 0, nullptr, 0);
    EXPECT_EQ(got, expected);
}

TEST_F(VstBinary, AccumulatingProcessAddsToTheOutput)
{
    Open();
    std::vector<float> inL(8, 1.0f), inR(8, 1.0f), outL(8, 1.0f), outR(8, 1.0f);
    float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    effect->process(effect, in, out, 8);
    // The accumulating call adds the filtered sample to the 1.0 already in the output buffer.
    EXPECT_EQ(outL[0], 1.0f + static_cast<float>(kFirstOutputs[0]));
}

TEST_F(VstBinary, HostIsAskedForItsNameOnceOnOpen)
{
    gProductString = "REAPER64";
    gVendorVersion = 60123;
    Dispatch(effOpen);
    EXPECT_EQ(CountCalls(audioMasterGetProductString), 1);
    EXPECT_EQ(CountCalls(audioMasterGetVendorVersion), 1);
    // A second effOpen asks nothing new; the product-string count stays at 1.
    Dispatch(effOpen);
    EXPECT_EQ(CountCalls(audioMasterGetProductString), 1);
}

TEST_F(VstBinary, AHostWithoutANameIsNotAskedForItsVersion)
{
    Dispatch(effOpen);
    EXPECT_EQ(CountCalls(audioMasterGetProductString), 1);
    // With an empty product string, the vendor version is never requested.
    EXPECT_EQ(CountCalls(audioMasterGetVendorVersion), 0);
}

TEST_F(VstBinary, VendorSpecificQueries)
{
    char text[64] = {};
    // Index 7 with value 1 and float 0.5 writes parameter 1's display text at normalized 0.5, the
    // same 258.75 that setParameter gives.
    EXPECT_EQ(Dispatch(effVendorSpecific, 7, 1, text, 0.5f), 0xBEEF);
    EXPECT_STREQ(text, "258.75");
    // Value 9 names no parameter, yet the answer is still 0xBEEF; the text is not checked after
    // this call.
    EXPECT_EQ(Dispatch(effVendorSpecific, 7, 9, text, 0.5f), 0xBEEF);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Dispatch(effVendorSpecific, 8, i), 0); // four real parameters
    EXPECT_EQ(Dispatch(effVendorSpecific, 3, 0), 0);
}

TEST_F(VstBinary, ProgramsAndSampleRates)
{
    EXPECT_EQ(Dispatch(effGetProgram), 0);
    // There is only program 0, so 5 and -1 leave the current program at 0.
    Dispatch(effSetProgram, 0, 5); // outside the list: ignored
    EXPECT_EQ(Dispatch(effGetProgram), 0);
    Dispatch(effSetProgram, 0, -1);
    EXPECT_EQ(Dispatch(effGetProgram), 0);
    // Absurd rates and block sizes are ignored; processing stays finite.
    Open();
    // A rate of zero or NaN and a block size of -5 or 0 are sent after a valid Open; every output
    // sample must stay finite.
    Dispatch(effSetSampleRate, 0, 0, nullptr, 0.0f);
    Dispatch(effSetSampleRate, 0, 0, nullptr, std::numeric_limits<float>::quiet_NaN());
    Dispatch(effSetBlockSize, 0, -5);
    Dispatch(effSetBlockSize, 0, 0);
    std::vector<float> l(16, 0.5f), r(16, 0.5f);
    float* io[] = {l.data(), r.data()};
    effect->processReplacing(effect, io, io, 16);
    for (float v : l)
        EXPECT_TRUE(std::isfinite(v));
}
