#include "tools/HostedEffect.h"

#include "tools/AAXEffect.h"
#include "tools/PluginModule.h"
#include "tools/PreparedInstanceEffect.h"
#include "tools/RTASEffect.h"
#include "tools/Vst2Effect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// The first number in a text ("80.0 Hz" reads 80), or none.
bool LeadingNumber(const std::string& text, double& value)
{
    const char* start = text.c_str();
    while (*start == ' ' || *start == '\t')
        ++start;
    char* end = nullptr;
    value = std::strtod(start, &end);
    return end != start && std::isfinite(value);
}

// Every entry point by which this host tells a library's format.
struct FormatEntries
{
    PluginFormat format;
    std::vector<const char*> names;
    bool all; // every name must be exported (else any one)
};

std::vector<FormatEntries> KnownEntries()
{
    return {
        {PluginFormat::Vst2, {"VSTPluginMain", "main"}, false},
        {PluginFormat::Aax, AAXEffect::EntryNames(), true},
        {PluginFormat::Rtas, RTASEffect::EntryNames(), true},
    };
}
} // namespace

const char* FormatName(PluginFormat format)
{
    switch (format)
    {
    case PluginFormat::Vst2:
        return "VST2";
    case PluginFormat::Aax:
        return "AAX";
    case PluginFormat::Rtas:
        return "RTAS";
    }
    return "?";
}

namespace
{
// The format of the library loaded as module; false with the reason.
bool FormatOfModule(const PluginModule& module, const std::string& path, PluginFormat& format,
                    std::string& error)
{
    std::vector<std::string> found;
    std::vector<PluginFormat> formats;
    for (const FormatEntries& entries : KnownEntries())
    {
        std::size_t present = 0;
        for (const char* name : entries.names)
            if (module.Export(name) != nullptr)
            {
                ++present;
                found.emplace_back(name);
            }
        if (entries.all ? present == entries.names.size() : present > 0)
            formats.push_back(entries.format);
    }
    if (formats.empty())
    {
        std::string have;
        for (const std::string& name : found)
            have += (have.empty() ? "" : ", ") + name;
        error = "not a VST2, AAX or RTAS plug-in: " + path + " exports " +
                (have.empty() ? std::string("none of their entry points") : "only " + have) +
                " (VST2 needs VSTPluginMain or main, AAX the seven ACF entry points, RTAS NewPlugIn, "
                "_PI_GetRoutineDescriptor, WinPlugInOpen and WinPlugInClose)";
        return false;
    }
    if (formats.size() > 1)
    {
        error = path + " exports the entry points of more than one format";
        return false;
    }
    format = formats.front();
    return true;
}
} // namespace

bool HostedEffect::FormatOf(const std::string& path, PluginFormat& format, std::string& error)
{
    std::unique_ptr<PluginModule> module = PluginModule::Open(path, error);
    return module && FormatOfModule(*module, path, format, error);
}

std::unique_ptr<HostedEffect> HostedEffect::Load(const std::string& path, int channels, std::string& error)
{
    if (channels != 1 && channels != 2)
    {
        error = "channels must be 1 or 2";
        return nullptr;
    }
    // A first look at the exports; each format's loader then opens the library its own way.
    // Kept loaded until the format's loader has opened the library too, so that the
    // library is not unloaded and loaded again in between.
    std::unique_ptr<PluginModule> module = PluginModule::Open(path, error);
    PluginFormat format = PluginFormat::Vst2;
    if (!module || !FormatOfModule(*module, path, format, error))
        return nullptr;
    switch (format)
    {
    case PluginFormat::Vst2:
        return Vst2Effect::Load(path, error);
    case PluginFormat::Aax:
        return AAXEffect::Load(path, channels, error);
    case PluginFormat::Rtas:
        return RTASEffect::Load(path, channels, error);
    }
    return nullptr;
}

int HostedEffect::FindParameter(const std::string& indexOrName)
{
    std::vector<std::string> names;
    for (int i = 0; i < ParamCount(); ++i)
        names.push_back(ParamName(i));
    return FindIndexOrName(indexOrName, names);
}

bool HostedEffect::SetParameterTextByDisplay(int index, const std::string& text)
{
    double target = 0.0;
    if (index < 0 || index >= ParamCount() || !LeadingNumber(text, target))
        return false;
    const double before = GetParameter(index);
    auto shown = [&](double normalized, double& number)
    { return SetParameter(index, normalized) && LeadingNumber(ParamDisplay(index), number); };
    double atZero = 0.0, atOne = 0.0;
    if (!shown(0.0, atZero) || !shown(1.0, atOne) || atZero == atOne)
    {
        SetParameter(index, before);
        return false;
    }
    const bool rising = atOne > atZero;
    if (target < std::min(atZero, atOne) || target > std::max(atZero, atOne))
    {
        SetParameter(index, before);
        return false;
    }
    // The display rounds: the values showing target form an interval. Its two ends are
    // found by bisection (the first value showing at least target, the last showing at
    // most target) and its middle is taken, which is the exact value where the display
    // rounds to nearest and the mapping is smooth.
    auto edge = [&](bool upper)
    {
        double lo = 0.0, hi = 1.0;
        for (int step = 0; step < 60; ++step)
        {
            const double mid = 0.5 * (lo + hi);
            double number = 0.0;
            if (!shown(mid, number))
                return -1.0;
            const bool below = rising ? (upper ? number <= target : number < target)
                                      : (upper ? number >= target : number > target);
            (below ? lo : hi) = mid;
        }
        return upper ? lo : hi;
    };
    const double first = edge(false), last = edge(true);
    if (first < 0.0 || last < 0.0)
    {
        SetParameter(index, before);
        return false;
    }
    // Where the display steps over target (no value shows it), the first value past it.
    return SetParameter(index, first <= last ? 0.5 * (first + last) : first);
}

bool PreparedInstanceEffect::CheckPrepare(double sampleRate, int blockSize, bool doublePrecision,
                                          std::string& error) const
{
    if (resumed_)
        return error = "prepare only while suspended", false;
    if (!(sampleRate >= 1.0 && sampleRate <= 1e6))
        return error = "sample rate must be 1 to 1000000 Hz", false;
    if (blockSize < 1 || blockSize > kMaxBlockSize)
        return error = "block size must be 1 to " + std::to_string(kMaxBlockSize), false;
    if (doublePrecision)
        return error = std::string(FormatName(Format())) + " has no 64-bit processing", false;
    return true;
}
