// The RTAS adapter in this process: the group and its types, the host controls, control
// changes from either side, chunks, rendering, the side chain, the host's largest quantum,
// transport, version and resize token. The host is played through the library's routines
// (as a host would call them) and the stand-ins of the host's libraries.
#include "core/PluginParam.h"
#include "formats/rtas/PluginGroup.h"
#include "formats/rtas/PluginProcess.h"
#include "formats/rtas/PluginRTAS.h"
#include "formats/rtas/host/HostDlls.h"
#include "formats/rtas/library/EffectLibrary.h"
#include "graphics/Graphics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

// The group's product ID; the chunk tests also use it as the ID of the process's one chunk.
constexpr int32_t kGrvn = 0x4772766E;
// First outputs of the 80 Hz, Q 1.5 high-pass at 44100 Hz for a constant 1.0 (worked out
// from the filter's difference equation).
constexpr double kFirstOutputs[] = {0.9961827502081985, 0.9885129290121634, 0.9807732305791512};

// Fetches a routine from the library's table and casts it to the signature the selector's comment
// names. An unknown selector gives null, so the result is called unchecked here only for selectors
// 1 to 26.
template <class Proc> Proc Routine(RtasSelector selector)
{
    return reinterpret_cast<Proc>(_PI_GetRoutineDescriptor(selector));
}

// One notification as a process delivered it to Record. Comparing field by field lets a whole
// expected sequence be checked with one vector equality.
struct Note
{
    int32_t note;
    int32_t control;
    int32_t value;
    bool operator==(const Note& o) const
    {
        return note == o.note && control == o.control && value == o.value;
    }
};

// Has the RtasControlNotifier signature. The context is the fixture's notes vector handed over at
// kRtasSetControlNotifier, so notifications are appended in the order the process sent them,
// across all processes of a test.
void Record(void* context, int32_t note, int32_t control, int32_t value)
{
    static_cast<std::vector<Note>*>(context)->push_back({note, control, value});
}

// The size field is set apart from the buffer, which always holds every value. A size smaller than
// the data (64 = 56 + 8, room for one double) or far larger checks that the library goes by the
// size field. Reserved and name stay zero from the vector's initialisation.
std::vector<unsigned char> Record88(std::initializer_list<double> values, int32_t size)
{
    std::vector<unsigned char> bytes(kRtasChunkHeaderSize + values.size() * 8);
    auto* record = reinterpret_cast<RtasChunkRecord*>(bytes.data());
    record->size = size;
    record->chunkId = kGrvn;
    // The values follow the 56-byte header as raw doubles in parameter order, 8 bytes each, so
    // four values make the 88-byte record the chunk routines expect.
    std::memcpy(bytes.data() + kRtasChunkHeaderSize, values.begin(), values.size() * 8);
    return bytes;
}

class RtasProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Host version 0x0A05, a host that answers (the middle argument; 0 makes it silent, see
        // MaxQuantumIs32WhenTheHostDoesNotAnswer) and a largest quantum of 512, all read by
        // processes when they are created.
        DAEStandInConfigure(0x0A05, 1, 512);
        DSIStandInSetSampleRate(44100);
        // ASSERT here aborts the test before any process is made, when no group can be created.
        ASSERT_EQ(RtasNewPlugIn(RtasCreateGroup), kRtasNoErr);
    }
    void TearDown() override
    {
        // Processes go before the group, the order the library requires of a host; a test that
        // created none leaves the vector empty.
        for (RtasProcessRef p : processes)
            Routine<RtasDeleteProcessProc>(kRtasDeleteProcess)(p);
        RtasDeleteGroup();
    }

    // Creates a process of type 0 (mono) or 1 (stereo), recording its notifications.
    RtasProcessRef Create(int type)
    {
        RtasProcessRef p = Routine<RtasCreateProcessProc>(kRtasCreateProcess)(type);
        // An unknown type index gives null, which is neither kept for deletion nor given a
        // notifier.
        if (p)
        {
            processes.push_back(p);
            // The notifier is set after creation returns, so nothing the process might send while
            // being created reaches notes.
            Routine<RtasSetControlNotifierProc>(kRtasSetControlNotifier)(p, Record, &notes);
        }
        return p;
    }
    static PluginProcessRTAS* Process(RtasProcessRef p)
    {
        // The opaque handle is the CEffectProcessRTAS pointer itself. dynamic_cast answers null if
        // it is some other process class, and the callers below dereference the result without a
        // check.
        return dynamic_cast<PluginProcessRTAS*>(reinterpret_cast<CEffectProcessRTAS*>(p));
    }
    static PluginRTAS* Plug(RtasProcessRef p) { return Process(p)->OwnedPlugIn(); }
    // Plain parameter values in parameter order: Gain, Frequency, Amplitude, Mix for this effect.
    static std::vector<double> Values(RtasProcessRef p)
    {
        std::vector<double> v;
        for (int i = 0; i < Plug(p)->ParamCount(); ++i)
            v.push_back(Plug(p)->ParamAt(i)->Value());
        return v;
    }
    static int32_t SetControl(RtasProcessRef p, int32_t index, int32_t value)
    {
        return Routine<RtasSetControlValueProc>(kRtasSetControlValue)(p, index, value);
    }
    static void Render(RtasProcessRef p, float** in, float** out, int32_t frames)
    {
        Routine<RtasRenderProc>(kRtasRender)(p, in, out, frames);
    }

    // Every process a test created; TearDown deletes them.
    std::vector<RtasProcessRef> processes;
    std::vector<Note> notes;
};

} // namespace

// ---- Group and registration ----

TEST_F(RtasProcess, GroupNamesTheMakerProductAndViewClass)
{
    RtasGroupInfo info = {};
    ASSERT_EQ(Routine<RtasDescribeGroupProc>(kRtasDescribeGroup)(&info), kRtasNoErr);
    // Name lists run long to short, separated by "\n".
    EXPECT_STREQ(info.makerNames, "Tessaly\nTessaly\nTQX");
    EXPECT_EQ(info.makerId, 0x54737961);
    EXPECT_STREQ(info.productNames, "Grovane\nGRV");
    EXPECT_EQ(info.version, 1);
    ASSERT_EQ(info.capabilityCount, 1);
    EXPECT_EQ(info.capabilities[0], 14);
    // The view class reported to the host must also be one the group's view factory can build, or
    // the host could not make the view it was told about.
    EXPECT_STREQ(info.viewClassName, "PluginDigiView");
    EXPECT_NE(RtasCurrentGroup()->ViewFactory("PluginDigiView"), nullptr);
    EXPECT_EQ(info.typeCount, 2);
}

TEST_F(RtasProcess, TwoRealTimeTypesMonoThenStereo)
{
    struct Expected
    {
        int32_t typeId;
        int32_t stem;
    };
    // Type 0 is mono (stem 0) and type 1 stereo (stem 1), the same stem for input and output.
    const Expected expected[] = {{0x45464E31, 0}, {0x45464E32, 1}}; // 'EFN1', 'EFN2'
    for (int t = 0; t < 2; ++t)
    {
        RtasTypeInfo info = {};
        ASSERT_EQ(Routine<RtasDescribeTypeProc>(kRtasDescribeType)(t, &info), kRtasNoErr);
        EXPECT_EQ(info.typeId, expected[t].typeId) << t;
        EXPECT_EQ(info.productId, kGrvn);
        EXPECT_EQ(info.category, 0x0001);
        EXPECT_EQ(info.realTime, 1); // no offline type
        EXPECT_STREQ(info.names, "Grovane\nGRV");
        EXPECT_EQ(info.setting, 6);
        EXPECT_EQ(info.inputStem, expected[t].stem);
        EXPECT_EQ(info.outputStem, expected[t].stem);
        EXPECT_EQ(info.stemExtra, 0);
        ASSERT_EQ(info.capabilityCount, 3);
        EXPECT_EQ(info.capabilities[0], 8);
        EXPECT_EQ(info.capabilities[1], 48);
        EXPECT_EQ(info.capabilities[2], 55);
    }
    RtasTypeInfo none = {};
    // Indices outside [0, typeCount) are refused, and no process can be created from them.
    EXPECT_EQ(Routine<RtasDescribeTypeProc>(kRtasDescribeType)(2, &none), kRtasErrBadArgument);
    EXPECT_EQ(Routine<RtasDescribeTypeProc>(kRtasDescribeType)(-1, &none), kRtasErrBadArgument);
    EXPECT_EQ(Routine<RtasCreateProcessProc>(kRtasCreateProcess)(2), nullptr);
}

TEST(RtasGroup, NewPlugInAnswersNoGroupWhenNoneCanBeMade)
{
    // A factory that gives null and no factory at all both leave no current group. Describing the
    // group then answers kRtasErrNoGroup rather than reading a missing group.
    EXPECT_EQ(RtasNewPlugIn([]() -> CEffectGroup* { return nullptr; }), kRtasErrNoGroup);
    EXPECT_EQ(RtasNewPlugIn(nullptr), kRtasErrNoGroup);
    EXPECT_EQ(RtasCurrentGroup(), nullptr);
    RtasGroupInfo info = {};
    EXPECT_EQ(Routine<RtasDescribeGroupProc>(kRtasDescribeGroup)(&info), kRtasErrNoGroup);
    // Selector 0 and kRtasSelectorCount lie just outside the table of 1 to 26.
    EXPECT_EQ(_PI_GetRoutineDescriptor(0), nullptr);
    EXPECT_EQ(_PI_GetRoutineDescriptor(kRtasSelectorCount), nullptr);
}

TEST(RtasGroup, CategoryAndStemTables)
{
    // Names must match exactly. Lower-case "eq", the empty string and nullptr all fall to the
    // Effect bit 0x2000.
    const std::pair<const char*, int32_t> categories[] = {
        {"None", 0x0000},       {"EQ", 0x0001},         {"Dynamics", 0x0002},
        {"PitchShift", 0x0004}, {"Reverb", 0x0008},     {"Delay", 0x0010},
        {"Modulation", 0x0020}, {"Harmonic", 0x0040},   {"NoiseReduction", 0x0080},
        {"Dither", 0x0100},     {"SoundField", 0x0200}, {"Effect", 0x2000},
        {"eq", 0x2000},         {"", 0x2000},
    };
    for (const auto& [name, bits] : categories)
        EXPECT_EQ(PluginGroup::CategoryBits(name), bits) << name;
    EXPECT_EQ(PluginGroup::CategoryBits(nullptr), 0x2000);
    // Indexed by channel count: 0 and 9 have no stem. 4 channels give quad (3), 7 give stem 8 and
    // 8 give stem 12, following the RtasStem numbering, which skips 4.
    const int32_t stems[] = {-1, 0, 1, 2, 3, 5, 6, 8, 12, -1};
    for (int channels = 0; channels <= 9; ++channels)
        EXPECT_EQ(PluginGroup::StemOfChannels(channels), stems[channels]) << channels;
    EXPECT_EQ(PluginGroup::StemOfChannels(-1), -1);
}

TEST(RtasGroup, TokensThatDoNotReadAddNoTypeAndTwoConfigurationsAtMost)
{
    PluginGroup group;
    // "x-1" and "junk" do not read as in-out pairs and add nothing. After 1-1 and 2-2, the 4-4
    // token adds no third type because two configurations at most become types.
    group.AddTypesFor("x-1 1-1  junk 2-2 4-4", "Dynamics");
    ASSERT_EQ(group.TypeCount(), 2);
    RtasTypeInfo info = {};
    group.Type(0)->Describe(&info);
    EXPECT_EQ(info.typeId, 0x45464E31);
    EXPECT_EQ(info.category, 0x0002);
    EXPECT_EQ(info.inputStem, 0);
    group.Type(1)->Describe(&info);
    EXPECT_EQ(info.typeId, 0x45464E32);
    EXPECT_EQ(info.outputStem, 1);
    // A third configuration has no type ID and answers 0.
    EXPECT_EQ(PluginGroup::TypeIdOfConfig(2), 0);
}

// ---- Controls ----

TEST_F(RtasProcess, ControlsAreTheBypassThenOneLinearControlPerParameter)
{
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    // Five controls: the master bypass plus one per parameter, four here.
    ASSERT_EQ(Routine<RtasControlCountProc>(kRtasControlCount)(p), 5);
    auto describe = Routine<RtasControlDescribeProc>(kRtasControlDescribe);
    RtasControlInfo info = {};
    // Control 1 is always the master bypass: on/off, off by default.
    ASSERT_EQ(describe(p, 1, &info), kRtasNoErr);
    EXPECT_EQ(info.id, 0x62797061);
    EXPECT_EQ(info.kind, kRtasControlOnOff);
    EXPECT_STREQ(info.names, "Master Bypass\nMastrByp\nMByp\nByp");
    EXPECT_EQ(info.defaultValue, 0);
    EXPECT_EQ(info.isMasterBypass, 1);

    const char* names[] = {"Gain", "Frequency", "Amplitude", "Mix"};
    const double ranges[][2] = {{-36, 36}, {10, 2000}, {0.707, 10}, {0, 100}};
    for (int i = 0; i < 4; ++i)
    {
        // Parameter i is control i + 2. Control IDs rise by one from the first parameter's, and
        // minNumber/maxNumber are the parameters' plain ranges.
        ASSERT_EQ(describe(p, i + 2, &info), kRtasNoErr);
        EXPECT_EQ(info.id, 0x206C6420 + i);
        EXPECT_EQ(info.kind, kRtasControlLinear);
        EXPECT_STREQ(info.names, names[i]);
        EXPECT_EQ(info.minNumber, ranges[i][0]);
        EXPECT_EQ(info.maxNumber, ranges[i][1]);
        EXPECT_EQ(info.isMasterBypass, 0);
        EXPECT_EQ(info.automatable, 1);
    }
    ASSERT_EQ(describe(p, 2, &info), kRtasNoErr);
    // 0 dB is halfway through [-36, 36]. Half of 0x7FFFFFFF is 1073741823.5, and the expected
    // 1073741824 shows the conversion rounds rather than truncates.
    EXPECT_EQ(info.defaultValue, 1073741824); // 0 dB: the middle of [-36, 36]
    ASSERT_EQ(describe(p, 5, &info), kRtasNoErr);
    EXPECT_EQ(info.id, 0x206C6423);
    // Mix defaults to 100, the top of [0, 100], so it holds the largest linear value.
    EXPECT_EQ(info.defaultValue, kRtasLinearMaxValue); // Mix 100

    // The metric prefix table of the linear controls, ending with "E".
    const auto* gain = dynamic_cast<const CPluginControl_Linear*>(Process(p)->Control(2));
    ASSERT_NE(gain, nullptr);
    // Prefix i stands for a factor of 10^(3i): "" is 1, "k" is 1000, and so on up to "E" at 10^18.
    const char* prefixes[] = {"", "k", "M", "G", "T", "P", "E"};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_STREQ(gain->Prefixes()[i].prefix, prefixes[i]);
        EXPECT_EQ(gain->Prefixes()[i].factor, std::pow(10.0, 3 * i));
    }
    EXPECT_EQ(gain->Step(), 0.01);
    EXPECT_EQ(gain->Style(), 1);

    // Valid indices are 1 to 5; index 0, index 6 and a null process are refused.
    EXPECT_EQ(describe(p, 0, &info), kRtasErrBadArgument);
    EXPECT_EQ(describe(p, 6, &info), kRtasErrBadArgument);
    EXPECT_EQ(describe(nullptr, 1, &info), kRtasErrBadArgument);
}

TEST(RtasControls, ConversionsLimitEveryValue)
{
    struct Case
    {
        double number;
        int32_t value;
    };
    // Every number lands in [0, kRtasLinearMaxValue]. Numbers beyond the range, including
    // infinities, clamp to the nearer end, and NaN goes to 0, the bottom.
    const Case cases[] = {
        {-36.0, 0},
        {36.0, kRtasLinearMaxValue},
        {0.0, 1073741824},
        {-100.0, 0},
        {1e300, kRtasLinearMaxValue},
        {std::numeric_limits<double>::infinity(), kRtasLinearMaxValue},
        {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPluginControl_Linear::NumberToValue(c.number, -36.0, 36.0), c.value) << c.number;
    // A range of zero width maps any number to 0.
    EXPECT_EQ(CPluginControl_Linear::NumberToValue(5.0, 1.0, 1.0), 0); // empty range
    EXPECT_EQ(CPluginControl_Linear::ValueToNumber(0, -36.0, 36.0), -36.0);
    EXPECT_EQ(CPluginControl_Linear::ValueToNumber(kRtasLinearMaxValue, -36.0, 36.0), 36.0);
    // A negative value, which a linear control never holds, reads as the range's minimum.
    EXPECT_EQ(CPluginControl_Linear::ValueToNumber(INT32_MIN, -36.0, 36.0), -36.0);
    // Discrete numbers are clamped into [min, max] from either side, and so are values turned back
    // into numbers.
    EXPECT_EQ(CPluginControl_Discrete::NumberToValue(7, 0, 3), 3);
    EXPECT_EQ(CPluginControl_Discrete::NumberToValue(-7, 0, 3), 0);
    EXPECT_EQ(CPluginControl_Discrete::ValueToNumber(INT32_MAX, -2, 2), 2);

    const char* texts[] = {"off", "on"};
    // Two entries with a requested default of 5: the default is limited to the last index, 1. A
    // negative value is limited to 0, and an index past the last entry has no text.
    CPluginControl_List list(1, "Flag", texts, 2, 5, true);
    EXPECT_EQ(list.DefaultValue(), 1);
    list.SetValue(-3);
    EXPECT_EQ(list.Value(), 0);
    EXPECT_STREQ(list.EntryText(1), "on");
    EXPECT_EQ(list.EntryText(2), nullptr);
}

TEST(RtasControls, ParameterKindsMapToTheirControlClasses)
{
    PluginParam integer;
    integer.SetupInt("Steps", 3, -4, 8);
    // For an integer parameter the control value is the plain value truncated toward zero (3.9
    // gives 3) and clamped to [-4, 8], with NaN giving 0. Back the other way, -100 clamps to -4.
    EXPECT_EQ(PluginRTAS::ControlValueOfPlain(integer, 3.9), 3); // truncated
    EXPECT_EQ(PluginRTAS::ControlValueOfPlain(integer, 1e12), 8);
    EXPECT_EQ(PluginRTAS::ControlValueOfPlain(integer, std::nan("")), 0);
    EXPECT_EQ(PluginRTAS::PlainOfControlValue(integer, -100), -4.0);
    PluginParam real;
    real.SetupDouble("Freq", 80.0, 10.0, 2000.0, 0.01, "Hz", "", 3.0);
    // The shape is not passed: the control is linear over [min, max].
    EXPECT_EQ(PluginRTAS::ControlValueOfPlain(real, 1005.0), 1073741824);
    EXPECT_NEAR(PluginRTAS::PlainOfControlValue(real, 1073741824), 1005.0, 1e-6);
}

TEST_F(RtasProcess, HostControlChangesSetParametersClampedAndIgnoreMissingControls)
{
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    // The defaults: gain 0 dB, frequency 80, Amplitude 1.5, mix 100.
    const std::vector<double> defaults = Values(p);
    EXPECT_EQ(defaults, (std::vector<double>{0.0, 80.0, 1.5, 100.0}));

    // Control 3 drives parameter 1, the frequency. The value only round-trips to within 1e-6,
    // because a 31-bit position spread over [10, 2000] cannot hold 1000 exactly.
    EXPECT_EQ(SetControl(p, 3, CPluginControl_Linear::NumberToValue(1000.0, 10.0, 2000.0)), kRtasNoErr);
    EXPECT_NEAR(Plug(p)->ParamAt(1)->Value(), 1000.0, 1e-6);
    // The extreme control values clamp to the ends of the parameter's range: INT32_MAX gives +36
    // dB and INT32_MIN gives -36 dB.
    EXPECT_EQ(SetControl(p, 2, INT32_MAX), kRtasNoErr);
    EXPECT_EQ(Plug(p)->ParamAt(0)->Value(), 36.0);
    EXPECT_EQ(SetControl(p, 2, INT32_MIN), kRtasNoErr);
    EXPECT_EQ(Plug(p)->ParamAt(0)->Value(), -36.0);
    // On Mix, -1 falls below the linear range and gives the parameter's minimum, 0.
    EXPECT_EQ(SetControl(p, 5, -1), kRtasNoErr);
    EXPECT_EQ(Plug(p)->ParamAt(3)->Value(), 0.0);

    const std::vector<double> before = Values(p);
    // Indices naming no control answer kRtasErrBadArgument. The Values check after them shows that
    // none of them moved a parameter.
    for (int32_t index : {0, -1, 6, 99, INT32_MIN, INT32_MAX})
        EXPECT_EQ(SetControl(p, index, 12345), kRtasErrBadArgument) << index;
    // The bypass only switches the process's bypass state; no parameter stands behind control 1.
    EXPECT_EQ(SetControl(p, 1, 1), kRtasNoErr); // bypass: no parameter moves
    EXPECT_EQ(Values(p), before);
    EXPECT_TRUE(Process(p)->IsBypassed());
    EXPECT_EQ(SetControl(nullptr, 2, 0), kRtasErrBadArgument);
    // The host's own changes are not echoed back to it.
    EXPECT_TRUE(notes.empty());
}

TEST_F(RtasProcess, HostControlChangesMoveTheEditorControls)
{
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    // Builds without an editor skip this check instead of failing it.
    Graphics* editor = Plug(p)->Editor();
    if (!editor)
        GTEST_SKIP() << "this build of the effect has no editor";
    SetControl(p, 3, CPluginControl_Linear::NumberToValue(500.0, 10.0, 2000.0));
    const double normalized = Plug(p)->ParamAt(1)->AsNormalized();
    int bound = 0;
    // Every editor control bound to parameter 1 must show the parameter's new normalized value. At
    // least one must exist, or the host's change would reach no visible control.
    for (int i = 0; i < editor->ControlCount(); ++i)
        if (editor->ControlAt(i)->ParamIndex() == 1)
        {
            ++bound;
            EXPECT_NEAR(editor->ControlAt(i)->Value(), normalized, 1e-9) << i;
        }
    EXPECT_GT(bound, 0);
}

TEST_F(RtasProcess, EditorChangesPushThePlainValueToTheHost)
{
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    // One editor gesture: begin, set normalized 0.5 from the GUI, end. The host hears touch, the
    // new value, then release, all on control 3 (parameter 1 + 2), with touch and release carrying
    // 0.
    Plug(p)->HostBeginParamEdit(1);
    Plug(p)->SetParameterFromGUI(1, 0.5);
    Plug(p)->HostEndParamEdit(1);
    // The plain value is read back from the parameter, so the expected control value does not
    // depend on how normalized 0.5 maps to a frequency.
    const double plain = Plug(p)->ParamAt(1)->Value();
    const int32_t value = CPluginControl_Linear::NumberToValue(plain, 10.0, 2000.0);
    const std::vector<Note> expected = {
        {kRtasNoteTouch, 3, 0}, {kRtasNoteSetValue, 3, value}, {kRtasNoteRelease, 3, 0}};
    EXPECT_EQ(notes, expected);
    int32_t stored = 0;
    // The control value the host reads back is the one that was pushed to it.
    EXPECT_EQ(Routine<RtasGetControlValueProc>(kRtasGetControlValue)(p, 3, &stored), kRtasNoErr);
    EXPECT_EQ(stored, value);
    // A parameter without a control tells the host nothing.
    notes.clear();
    // Parameter 4 and parameter -1 are outside the four parameters, so they have no control and
    // send nothing.
    Plug(p)->HostBeginParamEdit(4);
    Plug(p)->HostSetParamValue(-1, 0.0);
    EXPECT_TRUE(notes.empty());
}

TEST_F(RtasProcess, ProgramChangedPushesEveryCurrentValueInOrder)
{
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    // Q at its minimum makes one pushed value differ from its default, showing that current values
    // are pushed rather than defaults.
    SetControl(p, 4, 0); // Q at its minimum
    Plug(p)->HostProgramChanged();
    // Gain is still at 0 dB (the middle value), frequency at 80, Q at control value 0 from above,
    // and mix at the top.
    const int32_t values[] = {1073741824, CPluginControl_Linear::NumberToValue(80.0, 10.0, 2000.0), 0,
                              kRtasLinearMaxValue};
    // Three notes for each of the four parameters, in parameter order, and none for the bypass.
    ASSERT_EQ(notes.size(), 12u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(notes[3 * i], (Note{kRtasNoteTouch, i + 2, 0})) << i;
        EXPECT_EQ(notes[3 * i + 1], (Note{kRtasNoteSetValue, i + 2, values[i]})) << i;
        EXPECT_EQ(notes[3 * i + 2], (Note{kRtasNoteRelease, i + 2, 0})) << i;
    }
}

TEST_F(RtasProcess, AutomatableFlagsLatencyAndControlUnderMouse)
{
    RtasProcessRef p = Create(0);
    ASSERT_NE(p, nullptr);
    auto automatable = Routine<RtasIsAutomatableProc>(kRtasIsAutomatable);
    // Parameter 2 is control 4.
    Plug(p)->ParamAt(2)->SetAutomatable(false);
    // Indexed by control: 0 and 6 name no control, yet they answer kRtasNoErr with flag 0. The
    // bypass and controls 2, 3 and 5 are automatable; control 4 no longer is.
    const int16_t expected[] = {0, 1, 1, 1, 0, 1, 0};
    for (int index = 0; index <= 6; ++index)
    {
        int16_t flag = -1;
        EXPECT_EQ(automatable(p, index, &flag), kRtasNoErr);
        EXPECT_EQ(flag, expected[index]) << index;
    }
    EXPECT_EQ(Routine<RtasControlCountProc>(kRtasLatency)(p), 0);
    int32_t control = -1;
    // With no control under the mouse the answer is 0, which names no control.
    EXPECT_EQ(Routine<RtasControlUnderMouseProc>(kRtasControlUnderMouse)(p, &control), kRtasNoErr);
    EXPECT_EQ(control, 0);
}

// ---- Chunks ----

TEST_F(RtasProcess, ChunkOfFourParametersIs88Bytes)
{
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    // One chunk, reached only through index 1; indices 0 and 2 are refused.
    EXPECT_EQ(Routine<RtasControlCountProc>(kRtasChunkCount)(p), 1);
    int32_t id = 0;
    EXPECT_EQ(Routine<RtasChunkIdProc>(kRtasChunkId)(p, 1, &id), kRtasNoErr);
    EXPECT_EQ(id, kGrvn);
    EXPECT_EQ(Routine<RtasChunkIdProc>(kRtasChunkId)(p, 0, &id), kRtasErrChunk);
    EXPECT_EQ(Routine<RtasChunkIdProc>(kRtasChunkId)(p, 2, &id), kRtasErrChunk);

    int32_t size = 0;
    EXPECT_EQ(Routine<RtasChunkSizeProc>(kRtasChunkSize)(p, kGrvn, &size), kRtasNoErr);
    // 88 = the 56-byte header plus four doubles of 8 bytes.
    EXPECT_EQ(size, 88);
    // Any ID but the group's product ID is refused, even one that differs by one.
    EXPECT_EQ(Routine<RtasChunkSizeProc>(kRtasChunkSize)(p, 0x4772766F, &size), kRtasErrChunk);

    // Filled with 0xEE, so an untouched last byte shows that nothing was written.
    std::vector<unsigned char> bytes(88, 0xEE);
    auto* record = reinterpret_cast<RtasChunkRecord*>(bytes.data());
    // 87 is one byte short of the 88 the chunk needs.
    record->size = 87; // one byte short: refused, nothing written
    EXPECT_EQ(Routine<RtasGetChunkProc>(kRtasGetChunk)(p, kGrvn, record), kRtasErrChunk);
    EXPECT_EQ(bytes[87], 0xEE);
    record->size = 88;
    // Chunk ID 0 is refused even when the record is large enough.
    EXPECT_EQ(Routine<RtasGetChunkProc>(kRtasGetChunk)(p, 0, record), kRtasErrChunk);
    ASSERT_EQ(Routine<RtasGetChunkProc>(kRtasGetChunk)(p, kGrvn, record), kRtasNoErr);
    EXPECT_EQ(record->size, 88);
    double values[4];
    // The data starts right after the header, at byte 56, as doubles in parameter order holding
    // the defaults.
    std::memcpy(values, bytes.data() + 56, sizeof values);
    EXPECT_EQ(values[0], 0.0);
    EXPECT_EQ(values[1], 80.0);
    EXPECT_EQ(values[2], 1.5);
    EXPECT_EQ(values[3], 100.0);
}

TEST_F(RtasProcess, SetChunkReadsTheValuesAndPushesOneControlValueEach)
{
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    std::vector<unsigned char> bytes = Record88({6.0, 200.0, 2.0, 50.0}, 88);
    // Read before the set, so the check below sees exactly one added change for the whole chunk,
    // not one per value.
    const int32_t changes = Routine<RtasControlCountProc>(kRtasChangeCount)(p);
    ASSERT_EQ(
        Routine<RtasSetChunkProc>(kRtasSetChunk)(p, kGrvn, reinterpret_cast<RtasChunkRecord*>(bytes.data())),
        kRtasNoErr);
    EXPECT_EQ(Values(p), (std::vector<double>{6.0, 200.0, 2.0, 50.0}));
    // Setting a chunk sends only SetValue notes, with no touch or release: one per parameter on
    // control i + 2, each value converted with that parameter's range.
    ASSERT_EQ(notes.size(), 4u);
    const double plain[] = {6.0, 200.0, 2.0, 50.0};
    const double lo[] = {-36.0, 10.0, 0.707, 0.0};
    const double hi[] = {36.0, 2000.0, 10.0, 100.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(notes[i], (Note{kRtasNoteSetValue, i + 2,
                                  CPluginControl_Linear::NumberToValue(plain[i], lo[i], hi[i])}));
    EXPECT_EQ(Routine<RtasControlCountProc>(kRtasChangeCount)(p), changes + 1);

    // Starts at -1, so a compare that left it untouched would fail both checks.
    int32_t equal = -1;
    auto compare = Routine<RtasCompareChunkProc>(kRtasCompareChunk);
    EXPECT_EQ(compare(p, reinterpret_cast<RtasChunkRecord*>(bytes.data()), &equal), kRtasNoErr);
    EXPECT_EQ(equal, 1);
    // Moving the gain to its minimum makes the current state differ from the record.
    SetControl(p, 2, 0);
    EXPECT_EQ(compare(p, reinterpret_cast<RtasChunkRecord*>(bytes.data()), &equal), kRtasNoErr);
    EXPECT_EQ(equal, 0);
    // A wrong chunk ID is refused rather than answered as not equal.
    reinterpret_cast<RtasChunkRecord*>(bytes.data())->chunkId = 0;
    EXPECT_EQ(compare(p, reinterpret_cast<RtasChunkRecord*>(bytes.data()), &equal), kRtasErrChunk);
    // A record too short to hold every value is not the current state.
    std::vector<unsigned char> shortRecord = Record88({-36.0}, 64);
    // Size 64 holds 56 + 8, only one double of the four needed; the compare succeeds and reports
    // not equal.
    EXPECT_EQ(compare(p, reinterpret_cast<RtasChunkRecord*>(shortRecord.data()), &equal), kRtasNoErr);
    EXPECT_EQ(equal, 0);
}

TEST_F(RtasProcess, SetChunkRefusesRecordsWithoutData)
{
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    const std::vector<double> before = Values(p);
    const int32_t changes = Routine<RtasControlCountProc>(kRtasChangeCount)(p);
    // Sizes up to 56 carry no data, 56 + kRtasMaxChunkData + 1 is more than the largest accepted,
    // and negative sizes and INT32_MAX are refused too. The checks after the loop show no
    // parameter, note or change count moved.
    for (int32_t size : {INT32_MIN, -1, 0, 55, 56, 56 + kRtasMaxChunkData + 1, INT32_MAX})
    {
        std::vector<unsigned char> bytes = Record88({6.0, 200.0, 2.0, 50.0}, size);
        EXPECT_EQ(Routine<RtasSetChunkProc>(kRtasSetChunk)(p, kGrvn,
                                                           reinterpret_cast<RtasChunkRecord*>(bytes.data())),
                  kRtasErrChunk)
            << size;
    }
    std::vector<unsigned char> bytes = Record88({6.0, 200.0, 2.0, 50.0}, 88);
    // An unknown chunk ID is refused with the record itself well formed.
    EXPECT_EQ(Routine<RtasSetChunkProc>(kRtasSetChunk)(p, 0x12345678,
                                                       reinterpret_cast<RtasChunkRecord*>(bytes.data())),
              kRtasErrChunk);
    // A missing record answers kRtasErrBadArgument, not the chunk error.
    EXPECT_EQ(Routine<RtasSetChunkProc>(kRtasSetChunk)(p, kGrvn, nullptr), kRtasErrBadArgument);
    EXPECT_EQ(Values(p), before);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(Routine<RtasControlCountProc>(kRtasChangeCount)(p), changes);
}

TEST_F(RtasProcess, CorruptedChunkDataLeavesEveryParameterInRange)
{
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    const double inf = std::numeric_limits<double>::infinity();
    // The set succeeds, and each value is forced into range: the NaN gain ends at 0.0, +inf
    // frequency at its maximum 2000, -inf Q at its minimum 0.707, and 1e300 mix at 100.
    std::vector<unsigned char> bytes = Record88({std::nan(""), inf, -inf, 1e300}, 88);
    EXPECT_EQ(
        Routine<RtasSetChunkProc>(kRtasSetChunk)(p, kGrvn, reinterpret_cast<RtasChunkRecord*>(bytes.data())),
        kRtasNoErr);
    EXPECT_EQ(Values(p), (std::vector<double>{0.0, 2000.0, 0.707, 100.0}));

    // Data cut short: what was read stays in range, the host hears every value, and the
    // failed read is reported.
    notes.clear();
    // Size 56 + 12 holds the first double whole and only 4 bytes of the second.
    std::vector<unsigned char> cut = Record88({12.0, 300.0}, 56 + 12);
    EXPECT_EQ(
        Routine<RtasSetChunkProc>(kRtasSetChunk)(p, kGrvn, reinterpret_cast<RtasChunkRecord*>(cut.data())),
        kRtasErrChunk);
    for (int i = 0; i < 4; ++i)
    {
        const PluginParam* param = Plug(p)->ParamAt(i);
        EXPECT_TRUE(param->Value() >= param->Min() && param->Value() <= param->Max()) << i;
    }
    // The one whole value is applied even though the call reports failure.
    EXPECT_EQ(Plug(p)->ParamAt(0)->Value(), 12.0);
    EXPECT_EQ(notes.size(), 4u);
}

// ---- Rendering ----

TEST_F(RtasProcess, DefaultRenderGivesTheExactFirstSamples)
{
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    // A constant 1.0 with default parameters runs the 80 Hz high-pass of kFirstOutputs. The
    // comparison is exact, against the double reference rounded to float.
    std::vector<float> inL(64, 1.0f), inR(64, 1.0f), outL(64), outR(64);
    float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    Render(p, in, out, 64);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(outL[i], static_cast<float>(kFirstOutputs[i])) << i;
        EXPECT_EQ(outR[i], static_cast<float>(kFirstOutputs[i])) << i;
    }
    // Mono: one buffer each.
    RtasProcessRef mono = Create(0);
    ASSERT_NE(mono, nullptr);
    // A new process starts from its own filter state, so its first outputs match the stereo ones.
    std::vector<float> m(64, 1.0f), mOut(64);
    float* monoIn[] = {m.data()};
    float* monoOut[] = {mOut.data()};
    Render(mono, monoIn, monoOut, 64);
    EXPECT_EQ(mOut[0], static_cast<float>(kFirstOutputs[0]));
    EXPECT_EQ(mOut[2], static_cast<float>(kFirstOutputs[2]));
}

TEST_F(RtasProcess, BypassPassesTheInputThrough)
{
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    // Bypass on.
    SetControl(p, 1, 1);
    std::vector<float> inL(100), inR(100), outL(100), outR(100);
    for (int i = 0; i < 100; ++i)
    {
        inL[i] = std::sin(0.1f * i);
        inR[i] = -0.5f * inL[i];
    }
    float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    Render(p, in, out, 100);
    // While bypassed, every output sample equals its input sample on both channels.
    EXPECT_EQ(outL, inL);
    EXPECT_EQ(outR, inR);
    // With the bypass off the filter shapes the same input again, so the output no longer equals
    // it.
    SetControl(p, 1, 0);
    Render(p, in, out, 100);
    EXPECT_NE(outL, inL);
}

TEST_F(RtasProcess, BlocksLongerThanTheQuantumRunInSlices)
{
    // The quantum is configured before each Create, because a process takes its block size from
    // the host's answer at creation: 32 for one process, 4096 for the other.
    DAEStandInConfigure(0x0A05, 1, 32);
    RtasProcessRef small = Create(1);
    DAEStandInConfigure(0x0A05, 1, 4096);
    RtasProcessRef large = Create(1);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(Plug(small)->BlockSize(), 32);
    EXPECT_EQ(Plug(large)->BlockSize(), 4096);
    // 1000 is not a multiple of 32 (31 × 32 + 8), so the small process ends on a short slice.
    // Equal outputs show slicing keeps the filter state from one slice to the next.
    const int frames = 1000;
    // The left output buffers have 8 extra frames preset to 9.0 to catch writes past the block.
    std::vector<float> in(frames), a(frames + 8, 9.0f), b(frames + 8, 9.0f), a2(frames), b2(frames);
    for (int i = 0; i < frames; ++i)
        in[i] = static_cast<float>(std::sin(0.05 * i) + 0.3);
    float* ins[] = {in.data(), in.data()};
    float* outsA[] = {a.data(), a2.data()};
    float* outsB[] = {b.data(), b2.data()};
    Render(small, ins, outsA, frames);
    Render(large, ins, outsB, frames);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[frames], 9.0f); // nothing written past the frames
    EXPECT_EQ(a[frames + 7], 9.0f);
}

TEST_F(RtasProcess, BadFrameCountsAndMissingBuffersRenderSafely)
{
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    std::vector<float> in(64, 1.0f), outL(64, 5.0f), outR(64, 5.0f);
    float* ins[] = {in.data(), in.data()};
    float* outs[] = {outL.data(), outR.data()};
    // A frame count of zero or below renders nothing, so the outputs keep their 5.0.
    for (int32_t frames : {0, -1, INT32_MIN})
        Render(p, ins, outs, frames);
    EXPECT_EQ(outL, std::vector<float>(64, 5.0f));

    // Null inputs count as silence, and silence through the high-pass gives zero output.
    Render(p, nullptr, outs, 64); // no inputs: silence in, silence out
    EXPECT_EQ(outL, std::vector<float>(64, 0.0f));
    // A missing buffer silences only its own channel; the left channel is still filtered from its
    // input.
    float* oneMissing[] = {in.data(), nullptr};
    Render(p, oneMissing, outs, 64);
    EXPECT_EQ(outR, std::vector<float>(64, 0.0f));
    EXPECT_NE(outL[0], 0.0f);
    // Missing outputs, one missing output channel and a missing process must return without
    // writing; nothing further is checked.
    Render(p, ins, nullptr, 64); // nowhere to write
    float* outMissing[] = {nullptr, outR.data()};
    Render(p, ins, outMissing, 64);
    Render(nullptr, ins, outs, 64);
}

TEST_F(RtasProcess, SideChainAddsOneConnectedInput)
{
    RtasProcessRef mono = Create(0);
    ASSERT_NE(mono, nullptr);
    std::vector<float> in(16, 1.0f), side(16, 0.25f), out(16);
    // The mono type's second host buffer is the side chain, and it stays unread as input 1 until
    // the side chain is connected.
    float* ins[] = {in.data(), side.data()};
    float* outs[] = {out.data()};
    Render(mono, ins, outs, 16);
    EXPECT_TRUE(Plug(mono)->IsInputConnected(0));
    EXPECT_FALSE(Plug(mono)->IsInputConnected(1));
    EXPECT_FALSE(Plug(mono)->IsOutputConnected(1));

    auto sideChain = Routine<RtasSideChainProc>(kRtasSideChain);
    // Connecting makes the side chain input 1 at the next render; disconnecting removes it again
    // at the next render.
    EXPECT_EQ(sideChain(mono, 1), kRtasNoErr);
    EXPECT_TRUE(Plug(mono)->SidechainConnected());
    EXPECT_TRUE(Process(mono)->IsSidechainConnected());
    Render(mono, ins, outs, 16);
    EXPECT_TRUE(Plug(mono)->IsInputConnected(1));
    EXPECT_EQ(sideChain(mono, 0), kRtasNoErr);
    EXPECT_FALSE(Plug(mono)->SidechainConnected());
    Render(mono, ins, outs, 16);
    EXPECT_FALSE(Plug(mono)->IsInputConnected(1));

    // Stereo with the side chain: three host inputs, two slots; the third is never read.
    RtasProcessRef stereo = Create(1);
    ASSERT_NE(stereo, nullptr);
    sideChain(stereo, 1);
    std::vector<float> l(16, 1.0f), r(16, 1.0f), outL(16), outR(16);
    // The null third buffer would fault if it were read.
    float* stereoIns[] = {l.data(), r.data(), nullptr};
    float* stereoOuts[] = {outL.data(), outR.data()};
    Render(stereo, stereoIns, stereoOuts, 16);
    // The right output still matches the plain filter's first sample, so the side chain did not
    // shift the stereo channels.
    EXPECT_EQ(outR[0], static_cast<float>(kFirstOutputs[0]));
}

// ---- Host answers ----

TEST(RtasHost, MaxQuantumChoice)
{
    struct Case
    {
        int32_t gestalt;
        bool found;
        int32_t answer;
        int32_t expected;
    };
    // A gestalt of 0 or an entry not found gives 32, and so does an answer of zero or below.
    // Positive answers are kept (1 stays 1) up to 65536 and clamped above it.
    const Case cases[] = {
        {0, true, 512, 32},      {1, false, 512, 32},     {1, true, 0, 32},
        {1, true, -8, 32},       {1, true, 1, 1},         {1, true, 512, 512},
        {1, true, 65536, 65536}, {1, true, 65537, 65536}, {1, true, INT32_MAX, 65536},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PluginProcess::ChooseMaxQuantum(c.gestalt, c.found, c.answer), c.expected)
            << c.gestalt << " " << c.found << " " << c.answer;
}

TEST(RtasHost, HostEntryLookupFailsForAMissingLibraryOrEntry)
{
    DAEStandInConfigure(0x0A05, 1, 777);
    int32_t answer = -5;
    // Finds the entry in the named host engine library and calls it; answer receives the
    // configured 777.
    EXPECT_TRUE(RtasCallHostEntry(RtasHostEngineLibraryName(), RtasMaxQuantumEntryName(), &answer));
    EXPECT_EQ(answer, 777);
    answer = -5;
    // A missing library or entry returns false and leaves answer at -5.
    EXPECT_FALSE(RtasCallHostEntry("NoSuchHostLibrary.dll", RtasMaxQuantumEntryName(), &answer));
    EXPECT_FALSE(RtasCallHostEntry(RtasHostEngineLibraryName(), "NoSuchEntry", &answer));
    EXPECT_EQ(answer, -5);
}

TEST_F(RtasProcess, MaxQuantumIs32WhenTheHostDoesNotAnswer)
{
    // Gestalt 0: the host does not answer, so the quantum falls back to 32.
    DAEStandInConfigure(0x0A05, 0, 512);
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Process(p)->MaxQuantum(), 32);
    EXPECT_EQ(Plug(p)->BlockSize(), 32);
    // MaxQuantum asks the host again on each call, without recreating the process: 1 << 20 clamps
    // to 65536, and 0 falls back to 32.
    DAEStandInConfigure(0x0A05, 1, 1 << 20);
    EXPECT_EQ(Process(p)->MaxQuantum(), 65536);
    DAEStandInConfigure(0x0A05, 1, 0);
    EXPECT_EQ(Process(p)->MaxQuantum(), 32);
}

TEST_F(RtasProcess, TransportAnswersNothing)
{
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    // Without transport support, tempo and sample position both read 0.
    EXPECT_EQ(Plug(p)->HostTempo(), 0.0);
    EXPECT_EQ(Plug(p)->HostSamplePosition(), 0);
    TransportInfo info;
    info.tempo = 97.0;
    info.samplePos = 12.0;
    info.ppqPos = 3.5;
    info.lastBarPos = 2.0;
    info.cycleStart = 1.0;
    info.cycleEnd = 9.0;
    info.numerator = 7;
    info.denominator = 8;
    info.playing = true;
    info.cycling = true;
    // A byte copy shows HostTransport leaves every field as the caller set it; the time signature
    // below is likewise left alone.
    TransportInfo copy = info;
    Plug(p)->HostTransport(&info);
    EXPECT_EQ(std::memcmp(&info, &copy, sizeof info), 0);
    int num = 5, den = 16;
    Plug(p)->HostTimeSignature(&num, &den);
    EXPECT_EQ(num, 5);
    EXPECT_EQ(den, 16);
    // MIDI cannot be sent to the host.
    EXPECT_FALSE(Plug(p)->SendMidiToHost(nullptr));
}

TEST_F(RtasProcess, HostIsProToolsWithItsVersionCode)
{
    // VersionCode keeps the high byte in place (0x0A00), multiplies it by 10, adds the low byte
    // and scales by 16: (2560 × 10 + 5) × 16 = 409680.
    EXPECT_EQ(PluginProcess::VersionCode(0x0A05), ((0x0A00 * 10) + 5) * 16);
    EXPECT_EQ(PluginProcess::VersionCode(0x0A05), 409680);
    EXPECT_EQ(PluginProcess::VersionCode(0xFFFF), (0xFF00 * 10 + 0xFF) * 16);
    EXPECT_EQ(PluginProcess::VersionCode(0), 0);
    // Configured before Create, so the process picks it up: (2048 × 10 + 1) × 16 = 327696.
    DAEStandInConfigure(0x0801, 1, 512);
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Plug(p)->HostKind(), PluginBase::kHostProTools);
    EXPECT_EQ(Plug(p)->HostVersion(false), (0x0800 * 10 + 1) * 16);
    EXPECT_EQ(Plug(p)->PluginFormat(), PluginBase::kFormatRTAS);
}

TEST_F(RtasProcess, ResizeSendsTheHostItsToken)
{
    RtasProcessRef p = Create(1);
    ASSERT_NE(p, nullptr);
    const int32_t id = Process(p)->ProcessId();
    ASSERT_GT(id, 0);
    // A counter of tokens sent; one resize must raise it by exactly one.
    const int32_t before = DAEStandInLastToken(nullptr);
    Plug(p)->ResizeEditor(640, 480);
    unsigned char token[kHostTokenBytes];
    EXPECT_EQ(DAEStandInLastToken(token), before + 1);
    // The expected token has the process ID in bytes 0 to 3 and again in 20 to 23, the code bytes
    // in 4 to 19, byte 36 set to 38, and every other byte zero.
    unsigned char expected[kHostTokenBytes] = {};
    std::memcpy(expected, &id, 4);
    const unsigned char codes[] = {0x56, 0x54, 0x45, 0x53, 0x53, 0x52, 0x4E, 0x57,  // 'SETV' 'WNRS'
                                   0x4E, 0x44, 0x47, 0x44, 0x63, 0x6F, 0x72, 0x50}; // 'DGDN' 'Proc'
    std::memcpy(expected + 4, codes, sizeof codes);
    std::memcpy(expected + 20, &id, 4);
    expected[36] = 38;
    EXPECT_EQ(std::memcmp(token, expected, kHostTokenBytes), 0);
}

TEST_F(RtasProcess, ResourceContextSwitchesAndRestores)
{
    RtasProcessRef p = Create(0);
    ASSERT_NE(p, nullptr);
    // No context has been entered yet, so 0 is current.
    EXPECT_EQ(RtasCurrentResourceContext(), 0);
    // EnterResources switches to context 1 and returns the one in force before it; a nested enter
    // returns 1. Leaving in reverse order restores each step, back to 0.
    const int16_t previous = Process(p)->EnterResources();
    EXPECT_EQ(previous, 0);
    EXPECT_EQ(RtasCurrentResourceContext(), 1);
    const int16_t nested = Process(p)->EnterResources();
    EXPECT_EQ(nested, 1);
    Process(p)->LeaveResources(nested);
    Process(p)->LeaveResources(previous);
    EXPECT_EQ(RtasCurrentResourceContext(), 0);
    // The process hands out its plug-in's editor and the module the library recorded.
    EXPECT_EQ(Process(p)->PlugInEditor(), Plug(p)->Editor());
    EXPECT_EQ(Process(p)->ModuleInstance(), RtasLibraryModule());
}
