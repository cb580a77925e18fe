/*
 * Command-line host for plug-in libraries. RunHostTool prints the usage text on request, parses
 * and checks the arguments into Options through ParseArgs, and dispatches to one command function.
 * Every command that loads a plug-in goes through StartPlugin, which loads it, prepares it for a
 * rate, block size and precision, and applies state, program and parameter settings in that order.
 * Most of these commands finish with SaveState. Failures come back as false with the reason in
 * error, which RunHostTool prints and turns into exit code 1; argument faults give exit code 2
 * with the usage text.
 */
#include "tools/HostTool.h"

#include "tools/AAXHost.h"
#include "tools/Bench.h"
#include "tools/DemoSignal.h"
#include "tools/EditorRun.h"
#include "tools/HostedEffect.h"
#include "tools/HostedPlugin.h"
#include "tools/Renderer.h"
#include "tools/ResponsePlot.h"
#include "tools/ResponseProbe.h"
#include "tools/WavFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>

namespace
{
// Printed for help and after every argument fault. Which options apply to which command is
// enforced by kOptionCommands, not by this text.
constexpr const char* kUsage = R"(usage: grovane-host COMMAND PLUGIN [options]

Loads a VST2, AAX or RTAS plug-in library (the format told by its exports: VSTPluginMain
or main, the ACF entry points, the RTAS entry routines) and drives it as a host of that
format does.

commands:
  info PLUGIN                   what the plug-in declares: names, version, flags, I/O,
                                parameters (name, value, display text, label), programs
  render PLUGIN --out OUT.wav [--in IN.wav]
                                audio through the plug-in; without --in, a built-in demo
                                signal (a bass line with kicks, 8 s)
  response PLUGIN --out PLOT.png [--table]
                                magnitude response at the current settings as a PNG plot
  bench PLUGIN [PLUGIN...]      time per frame of the process calls (stereo noise)
  screenshot PLUGIN --out EDITOR.png
                                opens the plug-in's editor in a window of its own
                                (a display is needed: under Wine or X11 a virtual one
                                will do), lets it run a few frames and writes the
                                window's pixels to a PNG
  compare A.wav B.wav           the largest sample difference between two renders
  editor PLUGIN                 opens the editor for a person, with the demo signal
                                running through the plug-in in real time (meters move),
                                until the window is closed

settings (every command, applied in this order after open):
  --rate HZ            sample rate (default 48000; render with --in uses the file's)
  --block N            block size in frames (default 512)
  --mono               AAX and RTAS: the mono component or effect type (default stereo)
  --load-state FILE    state chunk to load (VST2 effSetChunk; AAX and RTAS their chunk)
  --program N          program to select (VST2)
  --param P=V          parameter P (index or name) to normalized value V, 0 to 1, in the
                       format's own scale (VST2 setParameter); repeatable, in order
  --param-text P=TEXT  parameter P from the plug-in's own text, e.g. Frequency=80
                       (VST2 effString2Parameter; AAX and RTAS: the value whose display
                       text reads so); repeatable
  --save-state FILE    write the state chunk at the end
  --bank               VST2 state files hold the bank chunk instead of the program chunk
  --double             64-bit processing (VST2 processDoubleReplacing)
render:
  --format F           output samples: float (32-bit float, default), pcm24, pcm16
  --seconds S          length of the demo signal (default 8)
response:
  --table              also print the figures
  --points N           probe frequencies, 10 Hz to 20 kHz (default 100)
  --level DB           probe level in dB full scale (default -12)
  --size WxH           plot size in pixels (default 960x600)
bench:
  --seconds S          audio timed per plug-in and path (default 10)
screenshot and editor:
  --input SCRIPT       input sent to the editor before the screenshot, at editor
                       coordinates: steps separated by ';', each one of
                       click X,Y | rclick X,Y | dclick X,Y | drag X0,Y0 X1,Y1 |
                       wheel X,Y N | key NAME | type TEXT | wait MS
  --input-file FILE    the same steps from a file, one per line
screenshot:
  --frames N           editor frames (40 ms) before and after the input (default 5)
  --audio              feed the demo signal in real time meanwhile (meters show levels)
editor:
  --seconds S          close the editor after S seconds instead of waiting
)";

// One --param or --param-text setting. id is the index or name exactly as given and is resolved by
// FindParameter only when applied; text records which of the two options produced it.
struct ParamSetting
{
    std::string id;
    std::string value;
    bool text = false;
};

// Everything the command line sets. rate and seconds are optional so each command can pick its own
// default (seconds: render 8, bench 10, editor no limit) and so render can refuse them beside
// --in. plugins holds every positional argument, which are the two WAV paths for compare. channels
// is 2 unless --mono sets 1.
struct Options
{
    std::string command;
    std::vector<std::string> plugins;
    std::optional<double> rate;
    int block = 512;
    bool useDouble = false;
    int channels = 2;
    std::vector<ParamSetting> params;
    std::optional<int> program;
    std::string loadState, saveState;
    bool bank = false;
    std::string input, output;
    WavSampleFormat format = WavSampleFormat::Float32;
    std::optional<double> seconds;
    bool table = false;
    int points = 100;
    double level = -12.0;
    int width = 960, height = 600;
    int frames = 5;
    bool audio = false;
    std::vector<InputStep> script;
};

// Stores the message and answers false, so each fault is one return statement.
bool UsageFault(std::string& error, std::string message)
{
    error = std::move(message);
    return false;
}

// The whole text must be one finite number, so trailing characters, inf and nan are refused.
// Leading whitespace is skipped by strtod and so is accepted.
bool ParseDouble(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// The whole text must be a decimal int. A leading '+', spaces, or a value outside int's range make
// from_chars fail or stop short, which is refused.
bool ParseInt(const std::string& text, int& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Which commands take which option; "*" for all.
const std::map<std::string, std::string> kOptionCommands = {
    {"--rate", "*"},
    {"--block", "*"},
    {"--load-state", "*"},
    {"--program", "*"},
    {"--param", "*"},
    {"--param-text", "*"},
    {"--save-state", "*"},
    {"--bank", "*"},
    {"--double", "*"},
    {"--mono", "*"},
    {"--in", "render"},
    {"--out", "render response screenshot"},
    {"--format", "render"},
    {"--seconds", "render bench editor"},
    {"--frames", "screenshot"},
    {"--audio", "screenshot"},
    {"--input", "screenshot editor"},
    {"--input-file", "screenshot editor"},
    {"--table", "response"},
    {"--points", "response"},
    {"--level", "response"},
    {"--size", "response"},
};

bool ParseArgs(const std::vector<std::string>& args, Options& o, std::string& error)
{
    if (args.empty())
        return UsageFault(error, "no command given");
    o.command = args[0];
    // Only these seven commands get past here, which lets RunHostTool treat bench as its final
    // case.
    if (o.command != "info" && o.command != "render" && o.command != "response" && o.command != "bench" &&
        o.command != "screenshot" && o.command != "editor" && o.command != "compare")
        return UsageFault(error, "unknown command '" + o.command + "'");
    for (std::size_t i = 1; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // Anything not starting with "--", including "-" and "-x", is positional: a plug-in path,
        // or a WAV file for compare.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0)
        {
            o.plugins.push_back(arg);
            continue;
        }
        const auto known = kOptionCommands.find(arg);
        if (known == kOptionCommands.end())
            return UsageFault(error, "unknown option " + arg);
        // Matches whole words of the space-separated command list by padding both sides with
        // spaces. --seconds lists "render bench editor", so " bench " is found for bench while
        // screenshot is refused.
        if (known->second != "*" &&
            (" " + known->second + " ").find(" " + o.command + " ") == std::string::npos)
            return UsageFault(error, "option " + arg + " does not apply to " + o.command);
        if (arg == "--mono")
        {
            o.channels = 1;
            continue;
        }
        // These flags take no value; the conditional expression picks which bool member is set to
        // true through a reference.
        if (arg == "--bank" || arg == "--double" || arg == "--table" || arg == "--audio")
        {
            (arg == "--bank"     ? o.bank
             : arg == "--double" ? o.useDouble
             : arg == "--audio"  ? o.audio
                                 : o.table) = true;
            continue;
        }
        // Every other option consumes the next argument as its value, even one starting with "--".
        if (i + 1 >= args.size())
            return UsageFault(error, "option " + arg + " needs a value");
        const std::string& v = args[++i];
        double d = 0.0;
        int n = 0;
        if (arg == "--rate")
        {
            if (!ParseDouble(v, d) || d < 1.0 || d > 1e6)
                return UsageFault(error, "--rate takes a sample rate in Hz, 1 to 1000000");
            o.rate = d;
        }
        else if (arg == "--block")
        {
            if (!ParseInt(v, n) || n < 1 || n > HostedEffect::kMaxBlockSize)
                return UsageFault(error, "--block takes a frame count, 1 to " +
                                             std::to_string(HostedEffect::kMaxBlockSize));
            o.block = n;
        }
        else if (arg == "--program")
        {
            if (!ParseInt(v, n) || n < 0)
                return UsageFault(error, "--program takes a program index");
            o.program = n;
        }
        else if (arg == "--param" || arg == "--param-text")
        {
            const auto eq = v.find('=');
            // eq == 0 refuses an empty parameter name. An empty value after '=' passes here and is
            // judged when the setting is applied.
            if (eq == std::string::npos || eq == 0)
                return UsageFault(error, arg + " takes PARAMETER=VALUE");
            o.params.push_back({v.substr(0, eq), v.substr(eq + 1), arg == "--param-text"});
        }
        else if (arg == "--load-state")
            o.loadState = v;
        else if (arg == "--save-state")
            o.saveState = v;
        else if (arg == "--in")
            o.input = v;
        else if (arg == "--out")
            o.output = v;
        else if (arg == "--format")
        {
            if (v == "float")
                o.format = WavSampleFormat::Float32;
            else if (v == "pcm24")
                o.format = WavSampleFormat::Pcm24;
            else if (v == "pcm16")
                o.format = WavSampleFormat::Pcm16;
            else
                return UsageFault(error, "--format takes float, pcm24 or pcm16");
        }
        else if (arg == "--seconds")
        {
            if (!ParseDouble(v, d) || d < 0.1 || d > 3600.0)
                return UsageFault(error, "--seconds takes 0.1 to 3600");
            o.seconds = d;
        }
        else if (arg == "--frames")
        {
            if (!ParseInt(v, n) || n < 1 || n > 1000)
                return UsageFault(error, "--frames takes 1 to 1000");
            o.frames = n;
        }
        else if (arg == "--input" || arg == "--input-file")
        {
            std::string script = v;
            if (arg == "--input-file")
            {
                std::vector<std::uint8_t> bytes;
                // A script file is read whole, refused beyond 1 << 20 bytes (1 MiB).
                if (!ReadWholeFile(v, bytes, 1 << 20, error))
                    return false;
                script.assign(bytes.begin(), bytes.end());
            }
            std::vector<InputStep> steps;
            if (!ParseInputScript(script, steps, error))
                return UsageFault(error, error);
            // Steps from several --input and --input-file options accumulate and run in
            // command-line order.
            o.script.insert(o.script.end(), steps.begin(), steps.end());
        }
        else if (arg == "--points")
        {
            if (!ParseInt(v, n) || n < 2 || n > 10000)
                return UsageFault(error, "--points takes 2 to 10000");
            o.points = n;
        }
        else if (arg == "--level")
        {
            if (!ParseDouble(v, d) || d > 0.0 || d < -120.0)
                return UsageFault(error, "--level takes -120 to 0 dB full scale");
            o.level = d;
        }
        else if (arg == "--size")
        {
            // The split is at the first 'x', so "960x600" gives 960 and 600. Both are parsed
            // straight into Options and then checked against the plot minimums and 8000.
            const auto x = v.find('x');
            if (x == std::string::npos || !ParseInt(v.substr(0, x), o.width) ||
                !ParseInt(v.substr(x + 1), o.height) || o.width < kPlotMinWidth ||
                o.height < kPlotMinHeight || o.width > 8000 || o.height > 8000)
                return UsageFault(error, "--size takes WIDTHxHEIGHT, from " + std::to_string(kPlotMinWidth) +
                                             "x" + std::to_string(kPlotMinHeight) + " to 8000x8000");
        }
    }
    if (o.plugins.empty())
        return UsageFault(error, o.command + " needs a plug-in library");
    // compare needs exactly two files and skips the checks below, which concern the plug-in
    // commands.
    if (o.command == "compare")
    {
        if (o.plugins.size() != 2)
            return UsageFault(error, "compare takes two WAV files");
        return true;
    }
    if (o.command != "bench" && o.plugins.size() > 1)
        return UsageFault(error, o.command + " takes one plug-in; unexpected '" + o.plugins[1] + "'");
    // These commands write a file and cannot run without --out.
    if ((o.command == "render" || o.command == "response" || o.command == "screenshot") && o.output.empty())
        return UsageFault(error, o.command + " needs --out FILE");
    // With --in, the file sets both length and rate, so giving either as an option is an error
    // rather than being ignored.
    if (o.command == "render" && !o.input.empty() && o.seconds)
        return UsageFault(error, "--seconds sets the demo signal's length; it does not apply with --in");
    if (o.command == "render" && !o.input.empty() && o.rate)
        return UsageFault(error, "--rate does not apply with --in: the file's sample rate is used");
    return true;
}

// Formats one double with a printf format into at most 63 characters.
std::string Number(double value, const char* format)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Pads on the right to the width. Longer text is kept whole, so a table column shifts rather than
// truncating.
std::string Pad(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// Non-finite samples are skipped. A peak of 0.5 gives 20 × log10(0.5) = -6.0 dBFS; when no finite
// sample is non-zero, including an empty channel, the result is "silent".
std::string PeakDb(const std::vector<double>& samples)
{
    double peak = 0.0;
    for (double v : samples)
        if (std::isfinite(v))
            peak = std::max(peak, std::abs(v));
    return peak > 0.0 ? Number(20.0 * std::log10(peak), "%.1f dBFS") : std::string("silent");
}

// When the plug-in reports no name, falls back to the file name without directory or extension,
// e.g. "/lib/Foo.dll" gives "Foo".
std::string PluginName(HostedEffect& plugin, const std::string& path)
{
    std::string name = plugin.Name();
    return name.empty() ? std::filesystem::path(path).stem().string() : name;
}

// Lists at most the first 64 parameters, as "0 Gain, 1 Mix", for the error about an unknown
// parameter name.
std::string ParamList(HostedEffect& plugin)
{
    std::string names;
    for (int i = 0; i < plugin.ParamCount() && i < 64; ++i)
        names += (i ? ", " : "") + std::to_string(i) + " " + plugin.ParamName(i);
    return names.empty() ? "none" : names;
}

// Applies --load-state, --program, --param and --param-text in that order.
bool ApplySettings(HostedEffect& plugin, const Options& o, std::ostream& err, std::string& error)
{
    // State files larger than kMaxStateBytes are refused. A plug-in that answers 0 to the chunk
    // only triggers a warning, not a failure.
    if (!o.loadState.empty())
    {
        std::vector<std::uint8_t> chunk;
        if (!ReadWholeFile(o.loadState, chunk, HostedEffect::kMaxStateBytes, error))
            return false;
        bool accepted = false;
        if (!plugin.SetState(o.bank, chunk, accepted, error))
            return false;
        if (!accepted)
            err << "grovane-host: warning: the plug-in answered 0 to the state in " << o.loadState
                << " (it may have rejected it)\n";
    }
    if (o.program)
    {
        // Only VST2 plug-ins expose programs here; for any other format, --program is an error.
        HostedPlugin* vst2 = plugin.Vst2();
        if (vst2 == nullptr)
            return error = std::string("--program: ") + FormatName(plugin.Format()) +
                           " plug-ins have no programs",
                   false;
        if (!vst2->SetProgram(*o.program))
        {
            error = "program " + std::to_string(*o.program) + " does not exist (the plug-in has " +
                    std::to_string(vst2->ProgramCount()) + ")";
            return false;
        }
    }
    // Settings apply in command-line order, so a later setting of the same parameter overrides an
    // earlier one.
    for (const ParamSetting& p : o.params)
    {
        const int index = plugin.FindParameter(p.id);
        if (index < 0)
        {
            error = "no parameter '" + p.id + "'; the plug-in has: " + ParamList(plugin);
            return false;
        }
        if (p.text)
        {
            if (!plugin.SetParameterText(index, p.value))
            {
                error = "the plug-in refused the text '" + p.value + "' for parameter " +
                        std::to_string(index) + " (" + plugin.ParamName(index) + ")";
                return false;
            }
            continue;
        }
        double v = 0.0;
        // Plain --param values must be normalized numbers from 0 to 1. Anything else fails, with a
        // pointer to --param-text.
        if (!ParseDouble(p.value, v) || v < 0.0 || v > 1.0)
        {
            error = "--param " + p.id + "=" + p.value +
                    ": normalized values are numbers from 0 to 1 (use --param-text for plain values)";
            return false;
        }
        plugin.SetParameter(index, v);
    }
    return true;
}

// Load, prepare, configure. The first step that fails leaves its reason in error, and the partly
// set-up plug-in is released as nullptr is returned.
std::unique_ptr<HostedEffect> StartPlugin(const std::string& path, const Options& o, double rate,
                                          bool useDouble, std::ostream& err, std::string& error)
{
    std::unique_ptr<HostedEffect> plugin = HostedEffect::Load(path, o.channels, error);
    if (!plugin || !plugin->Prepare(rate, o.block, useDouble, error) ||
        !ApplySettings(*plugin, o, err, error))
        return nullptr;
    return plugin;
}

// Does nothing without --save-state. The message names the bank or program chunk for VST2 and just
// "state" for other formats.
bool SaveState(HostedEffect& plugin, const Options& o, std::ostream& out, std::string& error)
{
    if (o.saveState.empty())
        return true;
    std::vector<std::uint8_t> chunk;
    if (!plugin.GetState(o.bank, chunk, error) || !WriteWholeFile(o.saveState, chunk, error))
        return false;
    out << "state: " << chunk.size() << " bytes ("
        << (plugin.Vst2() == nullptr ? "state"
            : o.bank                 ? "bank"
                                     : "program")
        << " chunk) written to " << o.saveState << "\n";
    return true;
}

bool Info(const Options& o, std::ostream& out, std::ostream& err, std::string& error)
{
    // The rate only serves the prepare call here; it is 48000 Hz unless --rate is given.
    auto plugin = StartPlugin(o.plugins[0], o, o.rate.value_or(48000.0), o.useDouble, err, error);
    if (!plugin)
        return false;
    HostedEffect& p = *plugin;
    out << "plug-in        " << o.plugins[0] << " (" << p.Origin() << ")\n";
    out << "format         " << FormatName(p.Format()) << "\n";
    p.Describe(out);
    out << "parameters     " << p.ParamCount() << "\n";
    // Parameter and program lists stop at 1000 entries, followed by a count of the rest.
    constexpr int kListed = 1000;
    if (p.ParamCount() > 0)
        out << "  index  " << Pad("name", 24) << Pad("value", 10) << Pad("display", 16) << "label\n";
    for (int i = 0; i < p.ParamCount() && i < kListed; ++i)
        out << "  " << Pad(std::to_string(i), 7) << Pad(p.ParamName(i), 24)
            << Pad(Number(p.GetParameter(i), "%.6f"), 10) << Pad(p.ParamDisplay(i), 16) << p.ParamLabel(i)
            << "\n";
    if (p.ParamCount() > kListed)
        out << "  ... and " << p.ParamCount() - kListed << " more\n";
    if (HostedPlugin* v = p.Vst2())
    {
        out << "programs       " << v->ProgramCount() << " (current " << v->CurrentProgram() << ")\n";
        for (int i = 0; i < v->ProgramCount() && i < kListed; ++i)
            out << "  " << Pad(std::to_string(i), 7) << v->ProgramName(i) << "\n";
        if (v->ProgramCount() > kListed)
            out << "  ... and " << v->ProgramCount() - kListed << " more\n";
    }
    return SaveState(p, o, out, error);
}

bool Render(const Options& o, std::ostream& out, std::ostream& err, std::string& error)
{
    AudioData input;
    // A file supplies its own rate. The demo signal uses --rate and --seconds, defaulting to 48000
    // Hz and 8 s.
    if (!o.input.empty())
    {
        WavInfo info;
        if (!ReadWavFile(o.input, input, info, error))
            return false;
        if (info.nonFiniteSamples > 0)
            err << "grovane-host: warning: " << info.nonFiniteSamples << " NaN or infinite samples in "
                << o.input << " read as 0\n";
        if (input.Frames() == 0)
        {
            error = o.input + " holds no audio";
            return false;
        }
    }
    else
    {
        input = MakeDemoSignal(o.rate.value_or(48000.0), o.seconds.value_or(8.0));
    }
    // The plug-in is prepared at the input's rate, so a file is processed at its own rate.
    auto plugin = StartPlugin(o.plugins[0], o, input.sampleRate, o.useDouble, err, error);
    if (!plugin)
        return false;
    if (plugin->OutputCount() < 1)
    {
        error = "the plug-in has no outputs to render";
        return false;
    }
    // Only a note, not a failure. A mono input, or one whose channel count matches the plug-in's
    // inputs, prints nothing.
    if (input.ChannelCount() != 1 && input.ChannelCount() != plugin->InputCount())
        err << "grovane-host: note: the input has " << input.ChannelCount() << " channels, the plug-in "
            << plugin->InputCount() << " inputs; missing inputs get silence, extra channels are left out\n";
    // Rendering runs in offline mode between Resume and Suspend. Suspend comes before the result
    // is checked, so the plug-in is left suspended either way.
    plugin->SetRealtime(false);
    plugin->Resume();
    AudioData output;
    const bool rendered = RenderAudio(*plugin, input, o.useDouble, output, error);
    plugin->Suspend();
    if (!rendered)
        return false;
    // Non-finite output samples are counted and warned about, but the output is still written.
    std::size_t nonFinite = 0;
    for (const auto& channel : output.channels)
        nonFinite += static_cast<std::size_t>(
            std::count_if(channel.begin(), channel.end(), [](double v) { return !std::isfinite(v); }));
    if (nonFinite > 0)
        err << "grovane-host: warning: the plug-in produced " << nonFinite << " NaN or infinite samples\n";
    if (!WriteWavFile(o.output, output, o.format, error))
        return false;
    // Frames divided by the rate gives seconds, e.g. 384000 frames at 48000 Hz print as 8.00 s.
    out << "rendered " << output.Frames() << " frames ("
        << Number(output.Frames() / output.sampleRate, "%.2f") << " s at "
        << Number(output.sampleRate, "%.0f") << " Hz) of "
        << (o.input.empty() ? std::string("the demo signal") : o.input) << " through " << plugin->Name()
        << " (" << FormatName(plugin->Format()) << " "
        << (plugin->Vst2() == nullptr ? "render"
            : o.useDouble             ? "processDoubleReplacing"
                                      : "processReplacing")
        << ", " << o.block << "-frame blocks) into " << o.output << "\n";
    for (int c = 0; c < input.ChannelCount(); ++c)
        out << "  in " << c + 1 << " peak " << PeakDb(input.channels[static_cast<std::size_t>(c)]) << "\n";
    for (int c = 0; c < output.ChannelCount(); ++c)
        out << "  out " << c + 1 << " peak " << PeakDb(output.channels[static_cast<std::size_t>(c)]) << "\n";
    return SaveState(*plugin, o, out, error);
}

bool Response(const Options& o, std::ostream& out, std::ostream& err, std::string& error)
{
    const double rate = o.rate.value_or(48000.0);
    auto plugin = StartPlugin(o.plugins[0], o, rate, o.useDouble, err, error);
    if (!plugin)
        return false;
    ResponseOptions options;
    options.points = o.points;
    options.levelDb = o.level;
    options.useDouble = o.useDouble;
    // The response is probed in offline mode, as in render.
    plugin->SetRealtime(false);
    std::vector<ResponsePoint> response;
    if (!MeasureResponse(*plugin, options, response, error))
        return false;
    const std::string name = PluginName(*plugin, o.plugins[0]);
    const std::string title = name + " magnitude response at " + Number(rate, "%.0f") + " Hz";
    const RgbImage plot = DrawResponsePlot(title, response, o.width, o.height);
    if (!plot.WritePng(o.output, error))
        return false;
    if (o.table)
    {
        out << Pad("Hz", 12);
        // The table has one column per output, taken from the first frequency point.
        for (std::size_t c = 0; c < response.front().gainDb.size(); ++c)
            out << Pad("out " + std::to_string(c + 1) + " dB", 12);
        out << "\n";
        for (const auto& point : response)
        {
            out << Pad(Number(point.hz, "%.1f"), 12);
            // Negative infinity prints as "-inf"; any other non-finite value prints as "nan".
            for (double db : point.gainDb)
                out << Pad(std::isfinite(db) ? Number(db, "%.3f") : db < 0 ? "-inf" : "nan", 12);
            out << "\n";
        }
    }
    out << "response of " << name << " (" << response.size() << " frequencies, " << Number(o.level, "%.0f")
        << " dBFS probes) plotted in " << o.output << " (" << plot.Width() << "x" << plot.Height() << ")\n";
    return SaveState(*plugin, o, out, error);
}

bool Bench(const Options& o, std::ostream& out, std::ostream& err, std::string& error)
{
    const double rate = o.rate.value_or(48000.0);
    const double seconds = o.seconds.value_or(10.0);
    out << "bench: " << o.block << "-frame blocks at " << Number(rate, "%.0f") << " Hz, "
        << Number(seconds, "%g") << " s of audio per path, median of 10 passes\n";
    for (const std::string& path : o.plugins)
    {
        // Float first, then double, each with a freshly loaded plug-in prepared for that
        // precision. A plug-in without 64-bit processing stops after its float row, and any
        // failure ends the whole bench.
        for (int precision = 0; precision < 2; ++precision)
        {
            const bool useDouble = precision == 1;
            auto plugin = StartPlugin(path, o, rate, useDouble, err, error);
            if (!plugin)
                return false;
            BenchResult result;
            if (!BenchPlugin(*plugin, seconds, useDouble, result, error))
                return false;
            const std::string pathName = useDouble ? "processDoubleReplacing"
                                         : plugin->Vst2() != nullptr
                                             ? "processReplacing"
                                             : std::string(FormatName(plugin->Format())) + " render";
            // The realtime factor is the real time per frame divided by the measured time. 1e9 /
            // rate is 20833 ns at 48000 Hz, so a measured 20.83 ns/frame prints 1000x.
            out << "  " << Pad(PluginName(*plugin, path), 20) << Pad(pathName, 24)
                << Number(result.nsPerFrame, "%8.2f") << " ns/frame (best "
                << Number(result.bestNsPerFrame, "%.2f") << ", " << plugin->InputCount() << " in / "
                << plugin->OutputCount() << " out, " << Number(1e9 / rate / result.nsPerFrame, "%.0f")
                << "x realtime)\n";
            if (!plugin->CanDouble())
                break;
        }
    }
    return true;
}

bool Screenshot(const Options& o, std::ostream& out, std::ostream& err, std::string& error)
{
    // The editor is always run with the plug-in prepared for single precision.
    auto plugin = StartPlugin(o.plugins[0], o, o.rate.value_or(48000.0), false, err, error);
    if (!plugin)
        return false;
    EditorRunOptions run;
    run.frames = o.frames;
    run.audio = o.audio;
    run.input = o.script;
    run.capture = true;
    EditorRunResult result;
    if (!RunEditor(*plugin, run, result, error))
        return false;
    // RunEditor succeeds without an image when the user closed the window before the capture.
    if (!result.image)
        return error = "the editor window was closed before the screenshot", false;
    if (!result.image->WritePng(o.output, error))
        return false;
    out << "screenshot of the editor of " << PluginName(*plugin, o.plugins[0]) << " (" << result.width << "x"
        << result.height << ") after " << o.frames << " + " << o.frames << " frames";
    if (!o.script.empty())
        out << " around " << o.script.size() << " input step" << (o.script.size() == 1 ? "" : "s");
    if (o.audio)
        out << ", " << result.blocks << " blocks of the demo signal in real time";
    out << ", written to " << o.output << "\n";
    out << "editor ticks: " << DescribeTicks(result.tickMs) << "\n";
    return SaveState(*plugin, o, out, error);
}

bool Editor(const Options& o, std::ostream& out, std::ostream& err, std::string& error)
{
    auto plugin = StartPlugin(o.plugins[0], o, o.rate.value_or(48000.0), false, err, error);
    if (!plugin)
        return false;
    EditorRunOptions run;
    // One frame before and after the input, audio always on, then running until the window is
    // closed, or for --seconds when given.
    run.frames = 1;
    run.audio = true;
    run.input = o.script;
    run.untilClosed = true;
    run.seconds = o.seconds.value_or(0.0);
    // std::endl flushes, so the line appears before RunEditor blocks on the window.
    out << "editor of " << PluginName(*plugin, o.plugins[0]) << " open"
        << (run.seconds > 0.0 ? " for " + Number(run.seconds, "%g") + " s"
                              : std::string(" until its window is closed"))
        << ", the demo signal playing through it" << std::endl;
    EditorRunResult result;
    if (!RunEditor(*plugin, run, result, error))
        return false;
    out << "editor closed" << (result.closedByUser ? " by its window" : "") << " after " << result.blocks
        << " blocks of audio\n";
    out << "editor ticks: " << DescribeTicks(result.tickMs) << "\n";
    return SaveState(*plugin, o, out, error);
}
// Two renders side by side: the largest difference of any sample, where it is, and how
// many samples differ at all (exactly).
bool Compare(const Options& o, std::ostream& out, std::string& error)
{
    AudioData a, b;
    WavInfo info;
    // One WavInfo serves both reads and is not consulted afterwards.
    if (!ReadWavFile(o.plugins[0], a, info, error) || !ReadWavFile(o.plugins[1], b, info, error))
        return false;
    // Both files must match in channel count and frame count; no alignment or resampling is
    // attempted.
    if (a.ChannelCount() != b.ChannelCount() || a.Frames() != b.Frames())
        return error = "the files differ in shape: " + std::to_string(a.ChannelCount()) + " x " +
                       std::to_string(a.Frames()) + " and " + std::to_string(b.ChannelCount()) + " x " +
                       std::to_string(b.Frames()) + " (channels x frames)",
               false;
    double largest = 0.0;
    std::size_t where = 0, differing = 0;
    int channel = 0;
    for (int c = 0; c < a.ChannelCount(); ++c)
        for (std::size_t i = 0; i < a.Frames(); ++i)
        {
            const double x = a.channels[static_cast<std::size_t>(c)][i];
            const double y = b.channels[static_cast<std::size_t>(c)][i];
            // NaN compares unequal to everything, itself included: count it as a difference.
            const double d = x == y              ? 0.0
                             : std::isnan(x - y) ? std::numeric_limits<double>::infinity()
                                                 : std::fabs(x - y);
            // Any inexact match counts, however small, since values are compared exactly.
            differing += d > 0.0 ? 1 : 0;
            // Strictly greater keeps the first position among equal largest differences. where is
            // a 0-based frame, while channel is printed 1-based.
            if (d > largest)
                largest = d, where = i, channel = c;
        }
    out << "compare " << o.plugins[0] << " with " << o.plugins[1] << ": " << a.ChannelCount() << " channels, "
        << a.Frames() << " frames: ";
    // Identical files leave largest at 0, so the dB figure, whose log10 would be -inf, is printed
    // only when something differs.
    if (differing == 0)
        out << "identical\n";
    else
        out << differing << " samples differ, the largest by " << Number(largest, "%.9g") << " ("
            << Number(20.0 * std::log10(largest), "%.1f") << " dBFS) at frame " << where << " of channel "
            << channel + 1 << "\n";
    return true;
}
} // namespace

int RunHostTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Help is recognised only as the first argument and goes to out with exit code 0.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help"))
    {
        out << kUsage;
        return 0;
    }
    Options o;
    std::string error;
    if (!ParseArgs(args, o, error))
    {
        err << "grovane-host: " << error << "\n\n" << kUsage;
        return 2;
    }
    bool ok = false;
    // ParseArgs admits only the seven known commands, so the final else is bench.
    if (o.command == "info")
        ok = Info(o, out, err, error);
    else if (o.command == "render")
        ok = Render(o, out, err, error);
    else if (o.command == "response")
        ok = Response(o, out, err, error);
    else if (o.command == "screenshot")
        ok = Screenshot(o, out, err, error);
    else if (o.command == "editor")
        ok = Editor(o, out, err, error);
    else if (o.command == "compare")
        ok = Compare(o, out, error);
    else
        ok = Bench(o, out, err, error);
    if (!ok)
    {
        err << "grovane-host: " << error << "\n";
        return 1;
    }
    return 0;
}
