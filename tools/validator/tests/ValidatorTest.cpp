// The validator's checks against the test plug-in: built clean it must pass every check
// (no check is stricter than a well-behaved plug-in), and each fault must fail the check
// aimed at it with a figure that names the fault.
#include "tools/validator/Validator.h"

#include <gtest/gtest.h>

#include <string>

// Leak checking at exit (sanitizer builds): the leaking test plug-in's blocks are left
// behind on purpose when the load/unload check closes it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:CheckLoadUnload\n";
}

namespace
{
std::string Fixture(const std::string& fault)
{
    return std::string(FAULTY_DIR) + "/faulty_" + fault + FAULTY_SUFFIX;
}

ValidatorOptions Quick()
{
    ValidatorOptions options = ValidatorOptions::Quick();
    options.chunkCases = 2000;
#if defined(_WIN32) && !defined(_WIN64)
    // A 32-bit process under Wine loads and unloads a library with thread-local storage
    // about 1,080 times in all (each load keeps a TLS slot): this process's load/unload
    // checks on four test plug-ins share them.
    options.loadCycles = 50;
#endif
    return options;
}

TEST(ValidatorTest, CleanPluginPassesEveryCheck)
{
    for (const char* fixture : {"None", "WithEditor"})
        for (const CheckInfo& info : Checks())
        {
            const CheckResult result = RunCheck(info.id, Fixture(fixture), Quick());
            EXPECT_TRUE(result.passed) << fixture << ", " << info.name << ": " << result.figure;
        }
}

TEST(ValidatorTest, CleanPluginFigures)
{
    // What the battery measured, for a plug-in whose behaviour is known.
    struct Case
    {
        CheckId check;
        const char* figure;
    };
    const Case cases[] = {
        {CheckId::ParamValues, "16 values on 2 parameters"},
        {CheckId::TextBounds, "longest 14 bytes (effGetProductString(0))"},
        {CheckId::Channels, "mono refused"},
        {CheckId::StateRoundTrip, "via program chunk, bank chunk, parameter values"},
        {CheckId::RealtimeSafety, "no heap calls in"},
        {CheckId::Editor, "no editor"},
    };
    for (const Case& c : cases)
    {
        const CheckResult result = RunCheck(c.check, Fixture("None"), Quick());
        EXPECT_NE(result.figure.find(c.figure), std::string::npos)
            << InfoOf(c.check).name << ": " << result.figure;
    }
}

struct FaultCase
{
    const char* fault;
    CheckId check;
    const char* figure; // part of the figure that must name the fault
};

class FaultTest : public testing::TestWithParam<FaultCase>
{
};

TEST_P(FaultTest, FailsItsCheckNamingTheFault)
{
    const FaultCase& c = GetParam();
    const CheckResult result = RunCheck(c.check, Fixture(c.fault), Quick());
    EXPECT_FALSE(result.passed) << result.figure;
    EXPECT_NE(result.figure.find(c.figure), std::string::npos) << result.figure;
}

const FaultCase kFaults[] = {
    {"Leak", CheckId::LoadUnload, "bytes kept per cycle"},
    {"BadValueBeforeOpen", CheckId::BeforeSetup, "getParameter(0) = 1.5 before effOpen"},
    {"LongText", CheckId::TextBounds,
     "effGetParamName(1): wrote past the 64-byte area (guard byte 0 changed)"},
    {"Unterminated", CheckId::TextBounds, "effGetEffectName(0): left no terminator within the 64-byte area"},
    {"Unclamped", CheckId::ParamValues, "getParameter(0) = -1 after setParameter(0, -1)"},
    {"NaNAtHighRates", CheckId::RatesAndBlocks,
     "352800 Hz, block 1, 32-bit: non-finite output NaN at frame 0"},
    {"BlockDependent", CheckId::VariableBlocks,
     "1-frame blocks, 32-bit: output differs from one block of 4096"},
    {"WritesPastEnd", CheckId::BufferBounds,
     "output buffer guard damaged in block 0: channel 0, 1 samples past the end"},
    {"WritesInput", CheckId::BufferBounds, "input channel 0 changed by the plug-in at sample 0 of block 0"},
    {"Asymmetric", CheckId::Channels, "identical left and right inputs give outputs differing beyond 1e-6"},
    {"FlushToZero", CheckId::Denormals,
     "MXCSR 0x1F80 -> 0x9F80 (flush-to-zero switched on) in processReplacing (block 0, noise)"},
    {"Subnormal", CheckId::Denormals, "subnormal output"},
    {"SlowSilence", CheckId::Denormals, "silent blocks cost "},
    {"StickyNaN", CheckId::GarbageInput, "after one block of NaN the output is not finite again within 2 s"},
    {"DcOffset", CheckId::Silence, "output still at -60.0 dBFS"},
    {"ChunkIgnored", CheckId::StateRoundTrip, "via the program chunk, parameter 0 reads"},
    {"ChunkUnchecked", CheckId::ChunkFuzz, "program chunk of 12 bytes, some accepted): getParameter(0) = "},
    {"ProgramIndex", CheckId::Programs, "effGetProgram answers -1 after effSetProgram(-1)"},
    {"AutomatesFromAudio", CheckId::HostReentry,
     "automation or edit calls from the audio thread (first for parameter 0)"},
    {"Allocates", CheckId::RealtimeSafety, "heap allocations and"},
    {"SharedState", CheckId::ManyInstances, "differs from a lone instance"},
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& info)
                         { return std::string(info.param.fault); });

TEST(ValidatorTest, EditorInARealWindow)
{
    // Where this program can show windows (Windows; Linux with an X display), the editor is
    // opened and closed for real: a sound one leaves nothing behind, a leaking one is named.
    const CheckResult sound = RunCheck(CheckId::Editor, Fixture("WithEditor"), Quick());
    const CheckResult leaking = RunCheck(CheckId::Editor, Fixture("EditorLeak"), Quick());
    if (sound.figure.find("not exercised") != std::string::npos)
        GTEST_SKIP() << sound.figure;
    EXPECT_TRUE(sound.passed) << sound.figure;
    EXPECT_NE(sound.figure.find("200 x 120 editor: 50 open/close cycles"), std::string::npos) << sound.figure;
    EXPECT_FALSE(leaking.passed);
    EXPECT_NE(leaking.figure.find("1 window left inside the parent after effEditClose"), std::string::npos)
        << leaking.figure;
}

TEST(ValidatorTest, DragsOverTheEditorReachTheHost)
{
    // Where the host can send input (Windows), the re-entry check drags over the editor;
    // the test plug-in's editor automates on a click, and every automation is answered
    // with setParameter on the same thread.
    const CheckResult result = RunCheck(CheckId::HostReentry, Fixture("WithEditor"), Quick());
    EXPECT_TRUE(result.passed) << result.figure;
    if (result.figure.find("drags over the editor") == std::string::npos)
        GTEST_SKIP() << result.figure;
    long long automations = -1, reentries = -1, hostCalls = -1;
    int drags = -1;
    ASSERT_EQ(std::sscanf(
                  result.figure.c_str(),
                  "%lld automation calls (after %lld host calls and %d drags over the editor), %lld answered",
                  &automations, &hostCalls, &drags, &reentries),
              4)
        << result.figure;
    EXPECT_EQ(drags, 36);
    EXPECT_EQ(automations, drags);
    EXPECT_EQ(reentries, automations);
}

TEST(ValidatorTest, RandomOutputIsNotTakenForLostState)
{
    // Two instances set alike differ: the state round trip compares values and chunks and
    // says why it cannot compare the output.
    const CheckResult result = RunCheck(CheckId::StateRoundTrip, Fixture("Random"), Quick());
    EXPECT_TRUE(result.passed) << result.figure;
    EXPECT_NE(result.figure.find("output not comparable: two instances set alike differ by"),
              std::string::npos)
        << result.figure;
    // Ignoring a chunk still fails, whatever the output does.
    EXPECT_FALSE(RunCheck(CheckId::StateRoundTrip, Fixture("ChunkIgnored"), Quick()).passed);
}

TEST(ValidatorTest, AllocationFigureCountsEveryProcessCall)
{
    // The faulty plug-in allocates and frees one vector per process call: the counts agree
    // with the calls and the first size is the vector's.
    const CheckResult result = RunCheck(CheckId::RealtimeSafety, Fixture("Allocates"), Quick());
    long long allocations = -1, frees = -1, calls = -1, size = -1;
    ASSERT_EQ(std::sscanf(result.figure.c_str(),
                          "%lld heap allocations and %lld frees in %lld process calls after the first (first "
                          "allocation %lld bytes",
                          &allocations, &frees, &calls, &size),
              4)
        << result.figure;
    EXPECT_EQ(allocations, calls);
    EXPECT_EQ(frees, calls);
    EXPECT_GT(size, 8);
}

TEST(ValidatorTest, LeakFigureIsThePluginsLeak)
{
    const CheckResult result = RunCheck(CheckId::LoadUnload, Fixture("Leak"), Quick());
    const auto at = result.figure.find("about ");
    ASSERT_NE(at, std::string::npos) << result.figure;
    const long long perCycle = std::stoll(result.figure.substr(at + 6));
    // 64 KiB a cycle, measured as resident (or committed) memory: heap pages freed by the
    // instance, already resident, take part of each new block, so less may show.
    EXPECT_GT(perCycle, 24 * 1024) << result.figure;
    EXPECT_LT(perCycle, 80 * 1024) << result.figure;
}

TEST(ValidatorTest, MissingLibraryFailsEveryCheckWithTheReason)
{
    for (CheckId id : {CheckId::LoadUnload, CheckId::Denormals, CheckId::Editor})
    {
        const CheckResult result = RunCheck(id, Fixture("DoesNotExist"), Quick());
        EXPECT_FALSE(result.passed);
        EXPECT_NE(result.figure.find("no such file"), std::string::npos) << result.figure;
    }
}

TEST(ValidatorTest, ReportLines)
{
    EXPECT_EQ(FormatResultLine(CheckId::Editor, {true, "no editor"}), "21 editor            PASS  no editor");
    EXPECT_EQ(FormatResultLine(CheckId::LoadUnload, {false, "two\nlines"}),
              " 1 load-unload       FAIL  two lines");
    EXPECT_EQ(FormatSummaryLine(20, 1), "validate: 20 passed, 1 failed");
    // A check that does not apply to the format: its own verdict and count.
    CheckResult notApplicable;
    notApplicable.applies = false;
    notApplicable.figure = "AAX has no programs";
    EXPECT_EQ(FormatResultLine(CheckId::Programs, notApplicable),
              "16 programs          N/A   AAX has no programs");
    EXPECT_EQ(FormatSummaryLine(20, 0, 1), "validate: 20 passed, 0 failed, 1 not applicable");
    EXPECT_EQ(FormatSummaryLine(21, 0, 0), "validate: 21 passed, 0 failed");
    CheckId id;
    ASSERT_TRUE(FindCheck("7", id));
    EXPECT_EQ(id, CheckId::VariableBlocks);
    ASSERT_TRUE(FindCheck("host-reentry", id));
    EXPECT_EQ(id, CheckId::HostReentry);
    EXPECT_FALSE(FindCheck("22", id));
    EXPECT_FALSE(FindCheck("nonsense", id));
}
} // namespace
