#pragma once
// The value entry's text rules, shared by the window layers (the Windows EDIT field and the
// field X11 draws itself): which typed characters a parameter's entry takes, and how the
// entered text becomes the control's value. [editor thread]

class Control;
class PluginParam;

// Whether the entry for param takes the typed character c: digits and signs for on/off,
// whole-number and enumerated parameters, a point as well for real ones, anything for
// other kinds and for an entry without a parameter. Control characters are the window
// layer's to judge.
bool EntryCharacterAccepted(const PluginParam* param, unsigned c);

// Applies text as entered for control: without param the control's SetValueFromText;
// with one, the value of the display text equal to text (0 when none is) for enumerated
// and on/off parameters, else text read as a decimal number (negated where the parameter
// shows negated values), clamped, normalized and given to ApplyEnteredValue. A text that
// reads as NaN changes nothing. Absent control or text does nothing.
void ApplyEnteredText(Control* control, PluginParam* param, const char* text);
