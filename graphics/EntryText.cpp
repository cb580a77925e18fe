/*
 * Filters the characters typed into the value entry and turns the finished text into a normalized
 * value for the control, so every window layer applies the same rules.
 */
#include "graphics/EntryText.h"

#include "core/PluginParam.h"
#include "graphics/Control.h"

#include <cmath>
#include <cstdlib>

bool EntryCharacterAccepted(const PluginParam* param, unsigned c)
{
    if (!param)
        return true;
    const bool digit = c >= '0' && c <= '9';
    const bool sign = c == '-' || c == '+';
    // Numeric kinds pass only ASCII digits, signs and, for doubles, the point; a kind not listed
    // here accepts any character.
    const int kind = param->Type();
    if (kind == PluginParam::kTypeBool || kind == PluginParam::kTypeInt || kind == PluginParam::kTypeEnum)
        return digit || sign;
    if (kind == PluginParam::kTypeDouble)
        return digit || sign || c == '.';
    return true;
}

void ApplyEnteredText(Control* control, PluginParam* param, const char* text)
{
    if (!control || !text)
        return;
    if (!param)
    {
        control->SetValueFromText(text);
        return;
    }
    double v = 0.0;
    const int kind = param->Type();
    if (kind == PluginParam::kTypeEnum || kind == PluginParam::kTypeBool)
    {
        int listed = 0;
        // An unmatched text leaves v at 0 instead of rejecting the entry.
        if (param->LookUpDisplayText(text, &listed))
            v = listed;
    }
    else
    {
        v = std::strtod(text, nullptr);
        if (param->NegateDisplay())
            v = -v;
    }
    if (std::isnan(v))
        return;
    control->ApplyEnteredValue(param->NormalizeValue(v));
}
