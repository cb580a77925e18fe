#include "tools/PluginModule.h"
#include "tools/validator/CheckSupport.h"
#include "tools/validator/Checks.h"
#include "tools/validator/EditorHost.h"
#include "tools/validator/ProcessMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace
{
// What a host remembers of a plug-in to see that every load answers the same one: a VST2
// record's ID, flags and counts; the name, parameters and channels of the others.
struct RecordFacts
{
    std::string name;
    VstInt32 uniqueId, flags, params, programs, inputs, outputs;
    bool operator==(const RecordFacts&) const = default;
    std::string Text() const
    {
        if (name.empty())
            return Format("ID 0x%08X flags 0x%X, %d parameters, %d programs, %d in, %d out",
                          static_cast<unsigned>(uniqueId), static_cast<unsigned>(flags), params, programs,
                          inputs, outputs);
        return Format("'%s', %d parameters, %d in, %d out", name.c_str(), params, inputs, outputs);
    }
};

// A VST2 plug-in's facts come from its record straight after the entry point; the others'
// once the instance exists.
RecordFacts FactsOf(HostedEffect& plugin)
{
    if (HostedPlugin* vst2 = plugin.Vst2())
    {
        const AEffect& effect = vst2->Effect();
        return {{},
                effect.uniqueID,
                effect.flags,
                effect.numParams,
                effect.numPrograms,
                effect.numInputs,
                effect.numOutputs};
    }
    return {plugin.Name(), 0, 0, plugin.ParamCount(), 0, plugin.InputCount(), plugin.OutputCount()};
}

// HostedPlugin::Load has checked the magic, the dispatcher and the counts; a VST 2.4
// plug-in must also process in replacing mode.
std::string RecordFault(const AEffect& effect)
{
    if ((effect.flags & effFlagsCanReplacing) == 0)
        return Format("record without effFlagsCanReplacing (flags 0x%08X)",
                      static_cast<unsigned>(effect.flags));
    if (effect.processReplacing == nullptr)
        return "record flags replacing processing but has no processReplacing";
    if ((effect.flags & effFlagsCanDoubleReplacing) != 0 && effect.processDoubleReplacing == nullptr)
        return "record flags 64-bit processing but has no processDoubleReplacing";
    return {};
}

// A host's area for one text call followed by 64 guard bytes. Each text field holds an
// empty text and a non-zero pattern after it, so a text written without its terminator is
// seen.
struct GuardedText
{
    static constexpr std::size_t kGuard = 64;
    static constexpr unsigned char kFill = 0x5A;
    static constexpr unsigned char kGuardByte = 0xA5;
    const HostTextWrite& write;
    std::vector<unsigned char> bytes;

    explicit GuardedText(const HostTextWrite& call) : write(call), bytes(call.room + kGuard, kFill)
    {
        for (const auto& [offset, size] : write.texts)
            if (size > 0 && offset < write.room)
                bytes[offset] = 0;
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(write.room), bytes.end(), kGuardByte);
    }
    // "" when sound, else what is wrong. length receives the first text's length.
    std::string Fault(bool answered, std::size_t& length) const
    {
        for (std::size_t i = 0; i < kGuard; ++i)
            if (bytes[write.room + i] != kGuardByte)
                return Format("wrote past the %zu-byte area (guard byte %zu changed)", write.room, i);
        length = 0;
        for (std::size_t k = 0; k < write.texts.size() && answered; ++k)
        {
            const auto [offset, size] = write.texts[k];
            const std::size_t room = std::min(size, write.room - std::min(offset, write.room));
            const void* end = std::memchr(bytes.data() + offset, 0, room);
            if (end == nullptr)
                return write.texts.size() == 1 && offset == 0 && size == write.room
                           ? Format("left no terminator within the %zu-byte area", write.room)
                           : Format("left no terminator within the %zu-byte text at byte %zu", size, offset);
            if (k == 0)
                length = static_cast<std::size_t>(static_cast<const unsigned char*>(end) -
                                                  (bytes.data() + offset));
        }
        return {};
    }
};

// The most programs whose names are read one by one.
constexpr int kProgramsRead = 1024;

// The calls a host makes straight after loading and again before set-up, VST2's own: the
// programs, the editor's rectangle (with a window system), the record's texts and answers,
// the pins. Answers how many calls it made.
int Vst2Queries(HostedPlugin& plugin, const char* phase, bool windows, Verdict& verdict)
{
    int calls = 0;
    for (int i = 0; i < plugin.ParamCount(); ++i, ++calls)
        plugin.Dispatch(effCanBeAutomated, i);
    SetStep("program queries %s", phase);
    char area[HostedPlugin::kTextRoom] = {};
    plugin.Dispatch(effGetProgram);
    plugin.Dispatch(effGetProgramName, 0, 0, area);
    calls += 2;
    for (int i = 0; i < std::min(plugin.ProgramCount(), kProgramsRead); ++i, ++calls)
        plugin.ProgramName(i);
    // A host without a window system does not ask for the editor's rectangle: plug-ins
    // build their editor on that call.
    SetStep("effEditGetRect %s", phase);
    ERect* rect = nullptr;
    const VstIntPtr answered = windows ? plugin.Dispatch(effEditGetRect, 0, 0, &rect) : 0;
    calls += windows ? 1 : 0;
    if (answered != 0 && rect != nullptr)
    {
        const int width = rect->right - rect->left;
        const int height = rect->bottom - rect->top;
        if ((plugin.Effect().flags & effFlagsHasEditor) != 0 && (width < 0 || height < 0))
            verdict.Fail(Format("effEditGetRect %s answered a rectangle of %d x %d", phase, width, height));
    }
    SetStep("other queries %s", phase);
    plugin.EffectName();
    plugin.VendorString();
    plugin.ProductString();
    plugin.VendorVersion();
    plugin.Category();
    plugin.VstVersion();
    plugin.TailSize();
    plugin.CanDo("receiveVstTimeInfo");
    calls += 8;
    for (int i = 0; i < plugin.InputCount() + 1; ++i, ++calls)
    {
        VstPinProperties pin;
        plugin.PinProperties(true, i, pin);
    }
    for (int i = 0; i < plugin.OutputCount() + 1; ++i, ++calls)
    {
        VstPinProperties pin;
        plugin.PinProperties(false, i, pin);
    }
    return calls;
}

// The same for the other formats through the format-neutral calls: name, description, the
// editor's presence and size (with a window system).
int NeutralQueries(HostedEffect& plugin, const char* phase, bool windows, Verdict& verdict)
{
    SetStep("name and description %s", phase);
    plugin.Name();
    plugin.Origin();
    std::ostringstream description;
    plugin.Describe(description);
    int calls = 3;
    if (windows)
    {
        SetStep("editor size %s", phase);
        int width = 0, height = 0;
        const bool hasEditor = plugin.HasEditor();
        if (plugin.EditorSize(width, height) && hasEditor && (width <= 0 || height <= 0))
            verdict.Fail(Format("the editor's size %s is %d x %d", phase, width, height));
        calls += 2;
    }
    return calls;
}
} // namespace

CheckResult CheckLoadUnload(const std::string& path, const ValidatorOptions& options)
{
    Verdict verdict;
    // Three cycles before measuring: the first load maps the plug-in's runtime and fills
    // caches that stay for the life of the process.
    constexpr int kWarmUp = 3;
    constexpr std::int64_t kBound = 1 << 20;
    RecordFacts first{};
    std::int64_t before = -1;
    for (int cycle = -kWarmUp; cycle < options.loadCycles && !verdict.Failed(); ++cycle)
    {
        if (cycle == 0)
            before = ProcessMemoryBytes();
        const int shown = cycle + kWarmUp + 1;
        SetStep("load/unload cycle %d: entry point", shown);
        std::string error;
        std::unique_ptr<HostedEffect> plugin = LoadEffect(path, error);
        if (!plugin)
        {
            verdict.Fail(Format("cycle %d: %s", shown, error.c_str()));
            break;
        }
        const bool vst2 = plugin->Vst2() != nullptr;
        if (vst2)
        {
            const std::string fault = RecordFault(plugin->Vst2()->Effect());
            if (!fault.empty())
                verdict.Fail(Format("cycle %d: %s", shown, fault.c_str()));
        }
        SetStep("load/unload cycle %d: %s", shown, BeginName(plugin->Format()));
        if (!BeginEffect(*plugin, error))
            verdict.Fail(Format("cycle %d: %s", shown, error.c_str()));
        const RecordFacts facts = FactsOf(*plugin);
        if (cycle == -kWarmUp)
            first = facts;
        else if (!(facts == first))
            verdict.Fail(Format("cycle %d: the %s differs from the first load (%s; first %s)", shown,
                                vst2 ? "record" : "plug-in", facts.Text().c_str(), first.Text().c_str()));
        SetStep("load/unload cycle %d: closing and unloading", shown);
        plugin.reset();
    }
    const std::int64_t after = ProcessMemoryBytes();
    if (verdict.Failed())
        return verdict.Result("");
    if (before < 0 || after < 0)
        return {true, Format("%d cycles, record sane; memory not measurable here", options.loadCycles)};

    // What the system's loader itself keeps per load (Wine keeps a few KiB every time a
    // library is loaded, whatever the library): the same number of cycles that only load
    // and unload, never calling the entry point. The bound applies to what the plug-in
    // adds on top of that.
    SetStep("load/unload without the entry point");
    const std::int64_t loaderBefore = ProcessMemoryBytes();
    for (int cycle = 0; cycle < options.loadCycles; ++cycle)
    {
        std::string error;
        std::unique_ptr<PluginModule> library = PluginModule::Open(path, error);
        if (!library)
            break;
    }
    const std::int64_t loaderAfter = ProcessMemoryBytes();
    const std::int64_t loaderGrowth =
        loaderBefore >= 0 && loaderAfter >= 0 ? std::max<std::int64_t>(loaderAfter - loaderBefore, 0) : 0;
    const std::int64_t growth = after - before;
    const std::int64_t pluginGrowth = growth - loaderGrowth;
    const std::string figure = Format(
        "%d cycles, record sane; %s memory %+lld KiB, of which the loader alone %+lld KiB (bound %lld KiB "
        "for the plug-in)",
        options.loadCycles, ProcessMemoryKind(), static_cast<long long>(growth / 1024),
        static_cast<long long>(loaderGrowth / 1024), static_cast<long long>(kBound / 1024));
    if (pluginGrowth > kBound)
        return {false,
                figure + Format(": about %lld bytes kept per cycle",
                                static_cast<long long>(pluginGrowth / std::max(options.loadCycles, 1)))};
    return {true, figure};
}

CheckResult CheckBeforeSetup(const std::string& path, const ValidatorOptions&)
{
    Verdict verdict;
    std::string error;
    std::unique_ptr<HostedEffect> plugin = LoadEffect(path, error);
    if (!plugin)
        return {false, error};
    int calls = 0;
    std::string noWindows;
    const bool windows = EditorHost::Available(noWindows);
    const std::string begin = BeginName(plugin->Format());
    // Everything a host may ask straight after the entry point, then again after the next
    // step (effOpen; the instance made) before any block size or resume.
    for (const std::string& phase : {"before " + begin, "after " + begin + ", before set-up"})
    {
        if (phase.rfind("after", 0) == 0 && !BeginEffect(*plugin, error))
            return {false, error};
        for (int i = 0; i < plugin->ParamCount(); ++i)
        {
            SetStep("getParameter(%d) %s", i, phase.c_str());
            const double value = GetParameterRaw(*plugin, i);
            ++calls;
            if (!std::isfinite(value) || value < 0.0 || value > 1.0)
                verdict.Fail(Format("getParameter(%d) = %s %s", i, SampleText(value).c_str(), phase.c_str()));
            SetStep("parameter %d texts %s", i, phase.c_str());
            plugin->ParamName(i);
            plugin->ParamLabel(i);
            plugin->ParamDisplay(i);
            calls += 3;
        }
        SetStep("state %s", phase.c_str());
        for (bool bank : {true, false})
        {
            std::vector<std::uint8_t> chunk;
            plugin->GetState(bank, chunk, error);
            ++calls;
        }
        calls += plugin->Vst2() != nullptr ? Vst2Queries(*plugin->Vst2(), phase.c_str(), windows, verdict)
                                           : NeutralQueries(*plugin, phase.c_str(), windows, verdict);
    }
    SetStep("closing before set-up");
    plugin.reset();
    return verdict.Result(
        Format("%d calls before and after %s: no crash, parameter values finite within 0..1%s", calls,
               begin.c_str(), windows ? "" : ("; editor rectangle not asked: " + noWindows).c_str()));
}

CheckResult CheckTextBounds(const std::string& path, const ValidatorOptions&)
{
    std::string fault;
    std::unique_ptr<HostedEffect> plugin = OpenPlugin(path, fault);
    if (!plugin)
        return {false, fault};
    int texts = 0;
    std::size_t longest = 0;
    std::string longestWhat = "none";
    std::string firstFault;
    std::size_t smallest = 0, largest = 0;
    auto ask = [&](const HostTextWrite& write, const std::string& when)
    {
        if (!firstFault.empty())
            return;
        SetStep("%s %s", write.name.c_str(), when.c_str());
        GuardedText area(write);
        const bool answered = write.call(area.bytes.data());
        ++texts;
        smallest = smallest == 0 ? write.room : std::min(smallest, write.room);
        largest = std::max(largest, write.room);
        std::size_t length = 0;
        const std::string wrong = area.Fault(answered, length);
        if (!wrong.empty())
        {
            firstFault = Format("%s%s%s: %s", write.name.c_str(), when.empty() ? "" : " ", when.c_str(),
                                wrong.c_str());
            return;
        }
        if (length > longest)
        {
            longest = length;
            longestWhat = write.name;
        }
    };
    // The plug-in's own texts, then each parameter's.
    for (const HostTextWrite& write : plugin->TextWrites(-1))
        ask(write, "");
    for (int i = 0; i < plugin->ParamCount(); ++i)
    {
        const std::vector<HostTextWrite> writes = plugin->TextWrites(i);
        for (const HostTextWrite& write : writes)
            if (!write.showsValue)
                ask(write, "");
        const double original = GetParameterRaw(*plugin, i);
        // Displays at the ends of the range are often the longest ("-inf dB", "20000 Hz").
        for (double value : {0.0, 0.5, 1.0})
        {
            SetParameterRaw(*plugin, i, value);
            for (const HostTextWrite& write : writes)
                if (write.showsValue)
                    ask(write, Format("at %g", value));
        }
        SetParameterRaw(*plugin, i, original);
    }
    if (!firstFault.empty())
        return {false, firstFault};
    const std::string areas = smallest == largest ? Format("%zu-byte areas", largest)
                                                  : Format("areas of %zu to %zu bytes", smallest, largest);
    return {true, Format("%d texts into %s: terminated, guards intact; longest %zu bytes (%s)", texts,
                         areas.c_str(), longest, longestWhat.c_str())};
}

CheckResult CheckParamValues(const std::string& path, const ValidatorOptions&)
{
    std::string fault;
    std::unique_ptr<HostedEffect> plugin = OpenPlugin(path, fault);
    if (!plugin)
        return {false, fault};
    struct Case
    {
        double value;
        bool valid;
    };
    // 1e-40 is subnormal in 32 bits (VST2's values), an exact float value.
    const Case cases[] = {
        {0.0, true},
        {1.0, true},
        {static_cast<double>(1e-40f), true},
        {-1.0, false},
        {2.0, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
        {-std::numeric_limits<double>::infinity(), false},
    };
    constexpr double kTolerance = 1e-6;
    double worst = 0.0;
    int calls = 0;
    for (int i = 0; i < plugin->ParamCount(); ++i)
        for (const Case& c : cases)
        {
            SetStep("setParameter(%d, %s)", i, SampleText(c.value).c_str());
            SetParameterRaw(*plugin, i, c.value);
            const double got = GetParameterRaw(*plugin, i);
            SetStep("effGetParamDisplay(%d) after setParameter(%s)", i, SampleText(c.value).c_str());
            plugin->ParamDisplay(i);
            ++calls;
            if (!std::isfinite(got) || got < 0.0 || got > 1.0)
                return {false, Format("getParameter(%d) = %s after setParameter(%d, %s)", i,
                                      SampleText(got).c_str(), i, SampleText(c.value).c_str())};
            if (c.valid)
            {
                const double error = std::fabs(got - c.value);
                if (error > kTolerance)
                    return {false, Format("parameter %d does not round-trip: set %s, read back %s", i,
                                          SampleText(c.value).c_str(), SampleText(got).c_str())};
                worst = std::max(worst, error);
            }
        }
    return {true,
            Format("%d values on %d parameters: reads finite within 0..1; round trip error at most %.2g",
                   calls, plugin->ParamCount(), worst)};
}
