/*
 * Turns a text script of input steps into InputStep records. ParseInputScript splits the script on
 * semicolons and newlines, trims each piece and skips empty ones. It hands each remaining piece to
 * ParseStep, which reads the first word as the verb and the rest as whitespace-separated
 * arguments. Points, key names and integers pass through small helpers that reject partial or
 * out-of-range text. At the first bad step the list is emptied and the error names that step and
 * its text.
 */
#include "tools/InputScript.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace
{

// Virtual-key codes (the Windows values, which also name keys elsewhere).
struct NamedKey
{
    const char* name;
    int code;
};
// Names here are matched exactly and case-sensitively; single letters, digits and f1 to f12 are
// handled in KeyCode instead.
constexpr NamedKey kKeys[] = {{"space", 0x20}, {"enter", 0x0D},     {"escape", 0x1B},
                              {"tab", 0x09},   {"backspace", 0x08}, {"up", 0x26},
                              {"down", 0x28},  {"left", 0x25},      {"right", 0x27}};

std::string Trim(const std::string& s)
{
    std::size_t a = 0;
    std::size_t b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

bool ParseInt(const std::string& text, int& value)
{
    // Fails on empty text, a leading '+', trailing characters or a value outside int, because
    // from_chars must consume the whole text without error.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// "X,Y" with 0 <= X, Y < 32768.
bool ParsePoint(const std::string& text, int& x, int& y)
{
    // Only the first comma splits, so "1,2,3" fails: "2,3" is not a whole integer.
    const auto comma = text.find(',');
    return comma != std::string::npos && ParseInt(text.substr(0, comma), x) &&
           ParseInt(text.substr(comma + 1), y) && x >= 0 && y >= 0 && x < 32768 && y < 32768;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    // Runs of whitespace separate words, so leading, trailing or repeated whitespace yields no
    // empty words.
    while (i < text.size())
    {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        std::size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        if (end > i)
            words.push_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

bool KeyCode(const std::string& name, int& code)
{
    // A lone letter or digit maps to its uppercase character code, e.g. "a" gives 0x41 and "7"
    // gives 0x37.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    {
        code = std::toupper(static_cast<unsigned char>(name[0]));
        return true;
    }
    for (const NamedKey& key : kKeys)
        if (name == key.name)
        {
            code = key.code;
            return true;
        }
    int f = 0;
    // f1 to f12 map to 0x70 to 0x7B, e.g. "f5" gives 0x70 + 5 - 1 = 0x74.
    if (name.size() >= 2 && name[0] == 'f' && ParseInt(name.substr(1), f) && f >= 1 && f <= 12)
    {
        code = 0x70 + f - 1;
        return true;
    }
    return false;
}

bool ParseStep(const std::string& text, InputStep& step, std::string& why)
{
    // With no space or tab, the whole text is the verb and args is empty.
    const auto space = text.find_first_of(" \t");
    const std::string verb = text.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : Trim(text.substr(space));
    const std::vector<std::string> args = Words(rest);
    if (verb == "click" || verb == "rclick" || verb == "dclick")
    {
        step.kind = verb == "click"    ? InputStep::kClick
                    : verb == "rclick" ? InputStep::kRightClick
                                       : InputStep::kDoubleClick;
        if (args.size() != 1 || !ParsePoint(args[0], step.x, step.y))
            return why = verb + " takes one point X,Y", false;
        return true;
    }
    if (verb == "drag")
    {
        step.kind = InputStep::kDrag;
        if (args.size() != 2 || !ParsePoint(args[0], step.x, step.y) ||
            !ParsePoint(args[1], step.x1, step.y1))
            return why = "drag takes two points X0,Y0 X1,Y1", false;
        return true;
    }
    if (verb == "wheel")
    {
        step.kind = InputStep::kWheel;
        if (args.size() != 2 || !ParsePoint(args[0], step.x, step.y) || !ParseInt(args[1], step.amount) ||
            step.amount < -100 || step.amount > 100 || step.amount == 0)
            return why = "wheel takes a point X,Y and notches, -100 to 100 but not 0", false;
        return true;
    }
    if (verb == "key")
    {
        step.kind = InputStep::kKey;
        if (args.size() != 1 || !KeyCode(args[0], step.key))
            return why = "key takes one key name: a letter, a digit, space, enter, escape, tab, backspace, "
                         "up, down, left, right, f1 to f12",
                   false;
        // The key name is kept as written, alongside its code.
        step.text = args[0];
        return true;
    }
    if (verb == "type")
    {
        step.kind = InputStep::kType;
        if (rest.empty())
            return why = "type takes the text to type", false;
        // Unlike other verbs, type keeps the trimmed rest whole, including inner spacing.
        step.text = rest;
        return true;
    }
    if (verb == "wait")
    {
        step.kind = InputStep::kWait;
        if (args.size() != 1 || !ParseInt(args[0], step.amount) || step.amount < 0 || step.amount > 60000)
            return why = "wait takes milliseconds, 0 to 60000", false;
        return true;
    }
    return why = "unknown step '" + verb + "'", false;
}

} // namespace

bool ParseInputScript(const std::string& script, std::vector<InputStep>& steps, std::string& error)
{
    steps.clear();
    std::size_t start = 0;
    int number = 0;
    // The <= lets the piece after the last separator be parsed. After it, start = size + 1 ends
    // the loop. For "wait 5;" the pieces are "wait 5" and an empty one, which is skipped.
    while (start <= script.size())
    {
        std::size_t end = script.find_first_of(";\n", start);
        if (end == std::string::npos)
            end = script.size();
        const std::string text = Trim(script.substr(start, end - start));
        start = end + 1;
        if (text.empty())
            continue;
        // Only non-empty pieces are counted, so in "click 1,2;;bad" the error names step 2.
        ++number;
        InputStep step;
        std::string why;
        if (!ParseStep(text, step, why))
        {
            error = "input step " + std::to_string(number) + " ('" + text + "'): " + why;
            steps.clear();
            return false;
        }
        steps.push_back(step);
    }
    return true;
}
