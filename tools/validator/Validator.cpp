/*
 * Holds the battery as one ordered table that pairs each check's number, name and summary with the
 * function that runs it, and answers every lookup from that table. Checks copies the descriptions
 * out once, and FindCheck resolves a command-line word to an id. InfoOf indexes by position, so
 * the table must list checks in CheckId order starting at 1. RunCheck finds and runs one function,
 * and the formatting functions turn results and totals into report lines.
 */
#include "tools/validator/Validator.h"

#include "tools/validator/CheckSupport.h"
#include "tools/validator/Checks.h"

#include <algorithm>
#include <cctype>

namespace
{
// One row of the battery: its description and the function that runs it.
struct Entry
{
    CheckInfo info;
    CheckFunction run;
};

// Built once, on the first call. kCheckCount is 21 and the table has 21 rows, one per CheckId in
// enum order, which InfoOf relies on.
const std::vector<Entry>& Entries()
{
    static const std::vector<Entry> entries = {
        {{CheckId::LoadUnload, "load-unload",
          "load, open, close and unload 200 times: record sane, memory flat"},
         CheckLoadUnload},
        {{CheckId::BeforeSetup, "before-setup",
          "parameters, texts, chunks, editor rectangle before any set-up"},
         CheckBeforeSetup},
        {{CheckId::TextBounds, "text-bounds",
          "texts into 64-byte areas with guard bytes: terminated, guards intact"},
         CheckTextBounds},
        {{CheckId::ParamValues, "param-values",
          "values 0, 1, 1e-40, -1, 2, NaN, infinity: reads within 0..1"},
         CheckParamValues},
        {{CheckId::Lifecycle, "lifecycle",
          "set-up orders, rate change while resumed, double resume, early process"},
         CheckLifecycle},
        {{CheckId::RatesAndBlocks, "rates-blocks",
          "rates 12345.678 to 384000 Hz x blocks 1 to 8192: clean output"},
         CheckRatesAndBlocks},
        {{CheckId::VariableBlocks, "variable-blocks",
          "blocks of 0 to the announced size equal one block within 1e-6"},
         CheckVariableBlocks},
        {{CheckId::BufferBounds, "buffer-bounds",
          "guard samples, untouched inputs, in place equal to separate"},
         CheckBufferBounds},
        {{CheckId::Channels, "channels",
          "VST2 pins and arrangements agree with counts; identical L/R; AAX/RTAS mono type"},
         CheckChannels},
        {{CheckId::Denormals, "denormals",
          "noise then 60 s silence, flush-to-zero off: no subnormals, FP state kept"},
         CheckDenormals},
        {{CheckId::GarbageInput, "garbage-input",
          "a block of NaN, infinity, 1e30 or DBL_MAX, then noise: finite again"},
         CheckGarbageInput},
        {{CheckId::Silence, "silence", "silence in gives output below -100 dBFS after the tail"},
         CheckSilence},
        {{CheckId::AutomationStress, "automation",
          "every parameter changes every 1 to 32 frames: output bounded"},
         CheckAutomationStress},
        {{CheckId::StateRoundTrip, "state-round-trip",
          "state into a new instance: values, chunk and output equal"},
         CheckStateRoundTrip},
        {{CheckId::ChunkFuzz, "chunk-fuzz", "10,000 damaged and foreign chunks: no crash, valid state"},
         CheckChunkFuzz},
        {{CheckId::Programs, "programs", "every program index, -1 and the count"}, CheckPrograms},
        {{CheckId::ThreadSafety, "threads",
          "10 s of processing, automation, texts, state save/restore and editor ticks at once"},
         CheckThreadSafety},
        {{CheckId::HostReentry, "host-reentry",
          "parameter set from inside the plug-in's edit calls to the host; none from audio"},
         CheckHostReentry},
        {{CheckId::RealtimeSafety, "realtime", "no heap calls in process after the first block; worst block"},
         CheckRealtimeSafety},
        {{CheckId::ManyInstances, "instances", "16 instances at once give the output of one"},
         CheckManyInstances},
        {{CheckId::Editor, "editor", "editor open/close 50 times, twice, while processing: nothing leaked"},
         CheckEditor},
    };
    return entries;
}
} // namespace

const std::vector<CheckInfo>& Checks()
{
    // The immediately invoked lambda fills the copy once; later calls return the same vector.
    static const std::vector<CheckInfo> checks = []
    {
        std::vector<CheckInfo> list;
        for (const Entry& entry : Entries())
            list.push_back(entry.info);
        return list;
    }();
    return checks;
}

bool FindCheck(const std::string& numberOrName, CheckId& id)
{
    // Only one or two digits count as a number: '7' and '07' give 7, while '0' and '22' are
    // rejected. '123' and an empty string fall through to the name search, where they match
    // nothing.
    if (!numberOrName.empty() && numberOrName.size() <= 2 &&
        std::all_of(numberOrName.begin(), numberOrName.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    {
        const int number = std::stoi(numberOrName);
        if (number < 1 || number > kCheckCount)
            return false;
        // The numbers 1 to kCheckCount are exactly the enum's values.
        id = static_cast<CheckId>(number);
        return true;
    }
    for (const CheckInfo& info : Checks())
        if (numberOrName == info.name)
        {
            id = info.id;
            return true;
        }
    return false;
}

const CheckInfo& InfoOf(CheckId id)
{
    // CheckId starts at 1, so id N is row N - 1; id must be one of the 21 enum values.
    return Checks()[static_cast<std::size_t>(static_cast<int>(id) - 1)];
}

ValidatorOptions ValidatorOptions::Quick()
{
    ValidatorOptions options;
    options.threadSeconds = 1.0;
    options.denormalSilenceSeconds = 6.0;
    return options;
}

std::string ValidatorOptions::ScaledDescription() const
{
    // A default-constructed options object carries the battery's full figures, so any field that
    // differs is reported. With Quick the text is 'thread check 1 s instead of 10 s; denormal
    // check 6 s of silence instead of 60 s'. stereoByDesign is not compared.
    const ValidatorOptions full;
    std::string text;
    // Parts after the first are joined with '; '.
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    if (threadSeconds != full.threadSeconds)
        add(Format("thread check %g s instead of %g s", threadSeconds, full.threadSeconds));
    if (denormalSilenceSeconds != full.denormalSilenceSeconds)
        add(Format("denormal check %g s of silence instead of %g s", denormalSilenceSeconds,
                   full.denormalSilenceSeconds));
    if (loadCycles != full.loadCycles)
        add(Format("%d load cycles instead of %d", loadCycles, full.loadCycles));
    if (chunkCases != full.chunkCases)
        add(Format("%d chunk cases instead of %d", chunkCases, full.chunkCases));
    return text;
}

CheckResult RunCheck(CheckId id, const std::string& pluginPath, const ValidatorOptions& options)
{
    ClaimSteps();
    SetStep("starting %s", InfoOf(id).name);
    for (const Entry& entry : Entries())
        if (entry.info.id == id)
        {
            CheckResult result = entry.run(pluginPath, options);
            SetStep("finished %s", entry.info.name);
            return result;
        }
    // Reached only for an id not in the table. applies keeps its default of true, so this is
    // reported as FAIL.
    return {false, "no such check"};
}

std::string FormatResultLine(CheckId id, const CheckResult& result)
{
    // One line per check whatever the plug-in wrote into the figure.
    std::string figure = result.figure;
    for (char& c : figure)
        if (c == '\n' || c == '\r')
            c = ' ';
    // 'N/A ' is padded to four characters like PASS and FAIL, and %-17s pads the name, so the
    // figures line up in one column.
    const char* verdict = !result.applies ? "N/A " : result.passed ? "PASS" : "FAIL";
    return Format("%2d %-17s %s  %s", static_cast<int>(id), InfoOf(id).name, verdict, figure.c_str());
}

std::string FormatSummaryLine(int passed, int failed, int notApplicable)
{
    // The not-applicable count is shown only when it is non-zero; otherwise the shorter form is
    // used.
    if (notApplicable > 0)
        return Format("validate: %d passed, %d failed, %d not applicable", passed, failed, notApplicable);
    return Format("validate: %d passed, %d failed", passed, failed);
}
