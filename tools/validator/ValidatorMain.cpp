// grovane-validate: runs the battery of checks against a VST2, AAX or RTAS plug-in library
// and prints one line per check (those that do not apply to the format say why) and a
// summary; exits 0 when every check passed, 1 when one failed,
// 2 on a usage error. Each check runs in a child process of this program, so that a
// plug-in that crashes or hangs fails that check and the battery goes on.
#include "tools/validator/CheckSupport.h"
#include "tools/validator/ChildProcess.h"
#include "tools/validator/Validator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The child prints its verdict after this tag. RunIsolated takes the last line that starts with
// it, so anything else the plug-in writes to standard output is ignored.
constexpr const char* kResultTag = "@@result ";
// Lines with this tag name the step in progress when a child died; RunIsolated appends that step
// to its crash and exit messages.
constexpr const char* kCrashTag = "@@crash ";

void Usage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: grovane-validate [options] PLUGIN\n"
                 "Runs the battery of checks against a VST2, AAX or RTAS plug-in library (.dll, .so),\n"
                 "telling the format by the library's exports. Checks that do not apply to the\n"
                 "format are listed as N/A with the reason.\n"
                 "  --quick          the thread check runs 1 s and the denormal check 6 s of silence\n"
                 "                   (instead of 10 s and 60 s); everything else as in the full battery\n"
                 "  --check LIST     only these checks: numbers or names, separated by commas\n"
                 "  --stereo-by-design  the plug-in's left and right outputs differ on purpose (a panner,\n"
                 "                   a stereo reverb): identical inputs need not give identical outputs\n"
                 "  --list           list the checks and exit\n"
                 "  --in-process     run the checks in this process (a crash ends the run)\n"
                 "  --timeout SEC    time limit of each check (default 600)\n");
}

// quick and stereoByDesign are kept apart from options so that RunIsolated can pass them on to
// children as flags; child stays 0 in the parent process.
struct Arguments
{
    std::string plugin;
    ValidatorOptions options;
    bool quick = false;
    bool stereoByDesign = false;
    bool inProcess = false;
    bool list = false;
    double timeout = 600.0;
    std::vector<CheckId> checks;
    int child = 0; // in a child: the check to run
};

// Splits on commas and appends, so several --check options add up and a repeated check runs twice;
// '3,silence' gives TextBounds and Silence. An empty item, as in '3,,4', is an error, and an empty
// list returns false.
bool ParseChecks(const std::string& text, std::vector<CheckId>& checks)
{
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
    {
        CheckId id;
        if (!FindCheck(item, id))
        {
            std::fprintf(stderr, "grovane-validate: no check named %s (see --list)\n", item.c_str());
            return false;
        }
        checks.push_back(id);
    }
    return !checks.empty();
}

bool Parse(int argc, char** argv, Arguments& args)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // A value option given last has no value. It then skips its own branch and is reported as
        // an unknown option, since it starts with '-'.
        const bool hasValue = i + 1 < argc;
        if (arg == "--quick")
        {
            args.quick = true;
            // Replaces options wholesale; stereoByDesign is copied in after the loop, so its
            // position relative to --quick does not matter.
            args.options = ValidatorOptions::Quick();
        }
        else if (arg == "--stereo-by-design")
            args.stereoByDesign = true;
        else if (arg == "--in-process")
            args.inProcess = true;
        else if (arg == "--list")
            args.list = true;
        else if (arg == "--check" && hasValue)
        {
            if (!ParseChecks(argv[++i], args.checks))
                return false;
        }
        else if (arg == "--timeout" && hasValue)
        {
            // atof gives 0 for text that is not a number, so '--timeout abc' is rejected; the
            // negated comparison also rejects NaN.
            args.timeout = std::atof(argv[++i]);
            if (!(args.timeout > 0.0))
                return false;
        }
        else if (arg == "--child" && hasValue)
        {
            // --child is the flag RunIsolated passes to its children; only 1 to kCheckCount is
            // accepted.
            args.child = std::atoi(argv[++i]);
            if (args.child < 1 || args.child > kCheckCount)
                return false;
        }
        else if (arg == "-h" || arg == "--help")
        {
            Usage(stdout);
            std::exit(0);
        }
        else if (!arg.empty() && arg[0] == '-')
        {
            std::fprintf(stderr, "grovane-validate: unknown option %s\n", arg.c_str());
            return false;
        }
        else if (args.plugin.empty())
            args.plugin = arg;
        else
            return false;
    }
    args.options.stereoByDesign = args.stereoByDesign;
    // Without --check, the whole battery runs in order.
    if (args.checks.empty())
        for (const CheckInfo& info : Checks())
            args.checks.push_back(info.id);
    // --list needs no plug-in; every other run does.
    return args.list || !args.plugin.empty();
}

// The child's side: run one check, print its verdict, end without running the plug-in's
// static destructors (its threads may still be stuck).
[[noreturn]] void RunChild(const Arguments& args)
{
    InstallCrashReporter();
    const CheckResult result = RunCheck(static_cast<CheckId>(args.child), args.plugin, args.options);
    std::string figure = result.figure;
    for (char& c : figure)
        if (c == '\n' || c == '\r')
            c = ' ';
    // The leading newline starts the tag on a fresh line even if the plug-in left a partial line
    // on stdout. The figure's line breaks were flattened above, so the verdict stays on one line.
    std::printf("\n%s%s %s\n", kResultTag,
                !result.applies ? "N/A "
                : result.passed ? "PASS"
                                : "FAIL",
                figure.c_str());
    std::fflush(stdout);
    // _Exit does not flush stdio buffers, hence the fflush just before it.
    std::_Exit(0);
}

// The last line of the child's output that starts with tag, without the tag.
bool TaggedLine(const std::string& output, const char* tag, std::string& line)
{
    bool found = false;
    std::stringstream stream(output);
    std::string each;
    while (std::getline(stream, each))
    {
        // Strips a trailing carriage return, so output with CRLF line ends still matches.
        if (!each.empty() && each.back() == '\r')
            each.pop_back();
        // rfind from position 0 is a starts-with test; a later match replaces an earlier one.
        if (each.rfind(tag, 0) == 0)
        {
            line = each.substr(std::strlen(tag));
            found = true;
        }
    }
    return found;
}

CheckResult RunIsolated(CheckId id, const Arguments& args)
{
    // The child gets only the flags that change the check's options; the time limit is applied
    // here through RunSelf, not in the child.
    std::vector<std::string> childArgs{"--child", std::to_string(static_cast<int>(id))};
    if (args.quick)
        childArgs.push_back("--quick");
    if (args.stereoByDesign)
        childArgs.push_back("--stereo-by-design");
    childArgs.push_back(args.plugin);
    const ChildOutcome outcome = RunSelf(childArgs, args.timeout);
    if (!outcome.started)
        return {false, "could not start a child process of the validator (" + outcome.startError + ")"};
    std::string line;
    // A verdict line decides the result even if the child then hung or crashed. The child writes
    // 'PASS figure', 'FAIL figure' or 'N/A  reason', with the verdict padded to four characters
    // and then a space, so the figure starts at index 5 in every case.
    if (TaggedLine(outcome.output, kResultTag, line) && line.size() >= 4)
        return {line.rfind("PASS", 0) == 0, line.size() > 5 ? line.substr(5) : std::string(),
                line.rfind("N/A", 0) != 0};
    std::string step;
    const bool hasStep = TaggedLine(outcome.output, kCrashTag, step);
    // A timeout is reported before a crash, and a crash before a plain exit code.
    if (outcome.timedOut)
        return {false,
                Format("no verdict within %g s (deadlock or endless loop in the plug-in?)", args.timeout)};
    if (outcome.crashed)
        return {false, "the plug-in crashed (" + outcome.crash + ")" +
                           (hasStep ? " during " + step : std::string())};
    // A sanitizer's report ends the process with a code of its own; the report is on
    // standard error.
    return {false, Format("the check's process died (exit code %d, no verdict)%s", outcome.exitCode,
                          hasStep ? (" during " + step).c_str() : "")};
}
} // namespace

int main(int argc, char** argv)
{
    Arguments args;
    if (!Parse(argc, argv, args))
    {
        Usage(stderr);
        return 2;
    }
    // A child runs its one check and exits inside RunChild, never returning here.
    if (args.child != 0)
        RunChild(args);
    if (args.list)
    {
        for (const CheckInfo& info : Checks())
            std::printf("%2d %-17s %s\n", static_cast<int>(info.id), info.name, info.summary);
        return 0;
    }
    std::printf("grovane-validate: %s\n", args.plugin.c_str());
    const std::string scaled = args.options.ScaledDescription();
    if (!scaled.empty())
        std::printf("scaled (--quick): %s\n", scaled.c_str());
    if (args.stereoByDesign)
        std::printf("stereo by design: identical left and right inputs need not give identical outputs\n");
    // Flushing after the header and after each result line lets a reader follow progress through
    // long checks.
    std::fflush(stdout);
    int passed = 0;
    int failed = 0;
    int notApplicable = 0;
    for (CheckId id : args.checks)
    {
        const CheckResult result =
            args.inProcess ? RunCheck(id, args.plugin, args.options) : RunIsolated(id, args);
        std::printf("%s\n", FormatResultLine(id, result).c_str());
        std::fflush(stdout);
        (!result.applies ? notApplicable : result.passed ? passed : failed) += 1;
    }
    std::printf("%s\n", FormatSummaryLine(passed, failed, notApplicable).c_str());
    // Only failures set the exit code; N/A results do not.
    return failed == 0 ? 0 : 1;
}
