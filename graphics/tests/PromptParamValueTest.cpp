// Asking the user for a parameter value: a menu of display texts, or a text field, and how
// the text entered there is taken.
#include "graphics/EntryText.h"
#include "graphics/tests/GraphicsFixtures.h"
#include "graphics/tests/RecordingGraphics.h"

#include <gtest/gtest.h>

namespace
{

using Log = std::vector<std::string>;

class Plain : public Control
{
public:
    using Control::Control;
    bool Render(Graphics&) override { return true; }
};

// A plug-in with an attached recording editor; parameter 0 is set up by each test.
struct Editor
{
    // Builds a plug-in with two parameters and a recording window layer; parameter 1 gets a fixed
    // decibel setup because the text entry tests use it, while parameter 0 is left for each test
    // to set up.
    Editor() : plug(2), g(new RecordingGraphics(&plug, 100, 100, 25))
    {
        // With a range of -36..36, 0 dB normalizes to 0.5 and 18 dB to (18 + 36) / 72 = 0.75,
        // which the entered-text cases rely on.
        plug.ParamAt(1)->SetupDouble("Gain", 0.0, -36.0, 36.0, 0.01, "dB");
    }
    // Attaching must come before the clean-up, so any redraw marks or host values the attach step
    // leaves behind are cleared and each test sees only what the prompt itself did.
    void Attach()
    {
        plug.AttachEditor(g);
        for (int i = 0; i < g->ControlCount(); ++i)
            g->ControlAt(i)->MarkClean();
        plug.hostValues.clear();
    }
    Control* Add(const Bounds& b, int param) { return g->AddControl(new Plain(&plug, b, param)); }
    EditorPlugin plug;
    RecordingGraphics* g; // owned by plug once attached
};

// Makes an enum with count values and a default of 1, then gives display texts to the first texts
// values; texts can be larger than count to offer more names than the range holds.
void SetUpThreeWay(PluginParam* p, int count = 3, int texts = 3)
{
    p->SetupEnum("Mode", 1, count);
    const char* names[] = {"Low", "Mid", "High", "Extra", "More"};
    for (int i = 0; i < texts; ++i)
        p->AddDisplayText(i, names[i]);
}

} // namespace

TEST(PromptParamValue, ThreeDisplayTextsShowThreeItemsWithTheCurrentOneChecked)
{
    Editor e;
    SetUpThreeWay(e.plug.ParamAt(0));
    Control* c = e.Add({10, 10, 40, 30}, 0);
    e.Attach();
    // The default 1 in the range 0..2 normalizes to 1 / 2 = 0.5.
    EXPECT_DOUBLE_EQ(c->Value(), 0.5);

    // Index 2 picks "High", the item after the checked current one.
    e.g->menuChoice = 2;
    const Bounds at{1, 2, 3, 4};
    e.g->PromptParamValue(c, e.plug.ParamAt(0), &at);
    ASSERT_EQ(e.g->menus.size(), 1u);
    EXPECT_EQ(e.g->menus[0].texts, (Log{"Low", "Mid", "High"}));
    EXPECT_EQ(e.g->menus[0].flags, (std::vector<int>{0, PopupMenuItem::kChecked, 0}));
    EXPECT_EQ(e.g->menus[0].bounds, at);
    // The third item: the normalized form of 2 in 0..2.
    EXPECT_DOUBLE_EQ(c->Value(), 1.0);
    EXPECT_TRUE(c->NeedsRedraw());
    EXPECT_DOUBLE_EQ(e.plug.ParamAt(0)->Value(), 2.0);
    // The host is told once, with the parameter index and the normalized value rather than the
    // plain 2.
    ASSERT_EQ(e.plug.hostValues.size(), 1u);
    EXPECT_EQ(e.plug.hostValues[0], (std::pair<int, double>{0, 1.0}));
}

TEST(PromptParamValue, ADismissedMenuOrTheSameChoiceChangesNothing)
{
    // -2 makes the recording layer return no menu, as if it were dismissed; 1 re-picks the current
    // value. Either way the control stays clean and nothing reaches the host.
    for (int choice : {-2, 1})
    {
        Editor e;
        SetUpThreeWay(e.plug.ParamAt(0));
        Control* c = e.Add({10, 10, 40, 30}, 0);
        e.Attach();
        e.g->menuChoice = choice;
        const Bounds at{1, 2, 3, 4};
        e.g->PromptParamValue(c, e.plug.ParamAt(0), &at);
        EXPECT_EQ(e.g->menus.size(), 1u);
        EXPECT_DOUBLE_EQ(c->Value(), 0.5);
        EXPECT_FALSE(c->NeedsRedraw()) << choice;
        EXPECT_TRUE(e.plug.hostValues.empty());
    }
}

// Each case gives the number of display texts, the menu index answered, the expected item count,
// and the expected normalized and plain values.
TEST(PromptParamValue, ChoicesAndListsBeyondTheRangeStayInRange)
{
    struct Case
    {
        int texts;
        int choice;
        size_t items;
        double value;
        double plain;
    };
    // Range 0..2 throughout.
    const Case cases[] = {
        {5, 4, 3, 1.0, 2.0},  // a longer table offers only the values the range holds
        {3, 7, 3, 1.0, 2.0},  // an index past the list becomes the maximum
        {3, -1, 3, 0.0, 0.0}, // no index becomes the minimum
        {3, 0, 3, 0.0, 0.0},
    };
    for (const Case& k : cases)
    {
        Editor e;
        SetUpThreeWay(e.plug.ParamAt(0), 3, k.texts);
        Control* c = e.Add({10, 10, 40, 30}, 0);
        e.Attach();
        e.g->menuChoice = k.choice;
        const Bounds at{1, 2, 3, 4};
        e.g->PromptParamValue(c, e.plug.ParamAt(0), &at);
        ASSERT_EQ(e.g->menus.size(), 1u);
        EXPECT_EQ(e.g->menus[0].texts.size(), k.items) << k.texts << " texts, choice " << k.choice;
        EXPECT_DOUBLE_EQ(c->Value(), k.value) << k.choice;
        EXPECT_DOUBLE_EQ(e.plug.ParamAt(0)->Value(), k.plain) << k.choice;
    }
}

// A boolean with default true lists "off" and "on" with "on" checked; choosing 0 sets the value to
// 0 through the menu, and no text field opens.
TEST(PromptParamValue, BooleansWithTextsShowAList)
{
    Editor e;
    e.plug.ParamAt(0)->SetupBool("Bypass", true);
    Control* c = e.Add({0, 0, 10, 10}, 0);
    e.Attach();
    e.g->menuChoice = 0;
    const Bounds at{0, 0, 10, 10};
    e.g->PromptParamValue(c, e.plug.ParamAt(0), &at);
    ASSERT_EQ(e.g->menus.size(), 1u);
    EXPECT_EQ(e.g->menus[0].texts, (Log{"off", "on"}));
    EXPECT_EQ(e.g->menus[0].flags, (std::vector<int>{0, PopupMenuItem::kChecked}));
    EXPECT_DOUBLE_EQ(c->Value(), 0.0);
    EXPECT_TRUE(e.g->entries.empty());
}

TEST(PromptParamValue, OtherParametersOpenATextEntryWithTheValuePrinted)
{
    struct Case
    {
        const char* name;
        double value;
        bool negate;
        bool integer;
        const char* text;
    };
    // A double parameter prints with two decimals, an int parameter with none; a negated display
    // prints the value with its sign flipped.
    const Case cases[] = {
        {"precision 2", 12.5, false, false, "12.50"},
        {"negated", 12.5, true, false, "-12.50"},
        {"integer", 7, false, true, "7"},
        {"negated integer", 7, true, true, "-7"},
    };
    for (const Case& k : cases)
    {
        Editor e;
        PluginParam* p = e.plug.ParamAt(0);
        if (k.integer)
            p->SetupInt("Steps", 0, -10, 10);
        else
            p->SetupDouble("Gain", 0.0, -36.0, 36.0, 0.01, "dB");
        p->SetNegateDisplay(k.negate);
        p->SetValue(k.value);
        Control* c = e.Add({0, 0, 10, 10}, 0);
        e.Attach();
        const Bounds at{5, 6, 55, 22};
        // Without display texts the prompt opens a text field instead of a menu, and the control,
        // parameter and bounds are passed on unchanged.
        e.g->PromptParamValue(c, p, &at);
        ASSERT_EQ(e.g->entries.size(), 1u) << k.name;
        EXPECT_EQ(e.g->entries[0].text, k.text) << k.name;
        EXPECT_EQ(e.g->entries[0].control, c);
        EXPECT_EQ(e.g->entries[0].param, p);
        EXPECT_EQ(e.g->entries[0].bounds, at);
        EXPECT_TRUE(e.g->menus.empty());
    }
}

// Each call leaves out exactly one of the three arguments, and no call shows a menu or opens a
// field.
TEST(PromptParamValue, AbsentArgumentsDoNothing)
{
    Editor e;
    SetUpThreeWay(e.plug.ParamAt(0));
    Control* c = e.Add({0, 0, 10, 10}, 0);
    e.Attach();
    const Bounds at{0, 0, 10, 10};
    e.g->PromptParamValue(nullptr, e.plug.ParamAt(0), &at);
    e.g->PromptParamValue(c, nullptr, &at);
    e.g->PromptParamValue(c, e.plug.ParamAt(0), nullptr);
    EXPECT_TRUE(e.g->menus.empty());
    EXPECT_TRUE(e.g->entries.empty());
}

// Worked case: the centre is ((10 + 31) / 2, (20 + 41) / 2) = (20, 30), and a 50 x 16 box around
// it spans -5..45 and 22..38. The box is not clipped to the editor. A control with parameter -1
// opens nothing and asks for no further redraw.
TEST(OpenValueEntry, TextEntryBoxIs50By16OnTheControlsCentre)
{
    Editor e;
    Control* c = e.Add({10, 20, 31, 41}, 1); // sums 41 and 61 halve to 20 and 30
    Control* free = e.Add({50, 50, 60, 60}, -1);
    e.Attach();
    c->OpenValueEntry();
    ASSERT_EQ(e.g->entries.size(), 1u);
    EXPECT_EQ(e.g->entries[0].bounds, (Bounds{-5, 22, 45, 38}));
    EXPECT_EQ(e.g->entries[0].text, "0.00");
    EXPECT_TRUE(c->RedrawAgain());
    free->OpenValueEntry();
    EXPECT_EQ(e.g->entries.size(), 1u);
    EXPECT_FALSE(free->RedrawAgain());
}

// For a parameter with display texts, the menu uses the control's own bounds, not a centred box;
// the mouse state with only its second flag set opens it, and the one with only its first flag set
// adds no menu.
TEST(OpenValueEntry, AListUsesTheControlBoundsAndARightClickOpensIt)
{
    Editor e;
    SetUpThreeWay(e.plug.ParamAt(0));
    e.Add({10, 20, 31, 41}, 0);
    e.Attach();
    e.g->HandleMouseDown(15, 25, MouseState{false, true, false, false, false});
    ASSERT_EQ(e.g->menus.size(), 1u);
    EXPECT_EQ(e.g->menus[0].bounds, (Bounds{10, 20, 31, 41}));
    e.g->HandleMouseDown(15, 25, MouseState{true, false, false, false, false});
    EXPECT_EQ(e.g->menus.size(), 1u);
}

namespace
{

// A control keeping the texts it is given without a parameter.
class TextKeeper : public Plain
{
public:
    using Plain::Plain;
    // Keeps every text it is given, so the test can check that a control without a parameter
    // receives the raw entered text.
    void SetValueFromText(const char* text) override { texts.emplace_back(text); }
    Log texts;
};

} // namespace

// The entered text as both window layers apply it: list texts by name (no match reads as
// value 0), numbers as decimals (negated for a negated display), NaN ignored, and a control
// without a parameter given the text itself.
TEST(EntryText, EnteredTextBecomesTheValueTheParameterReadsItAs)
{
    Editor e;
    SetUpThreeWay(e.plug.ParamAt(0));
    Control* list = e.Add({0, 0, 10, 10}, 0);
    Control* gain = e.Add({0, 0, 10, 10}, 1);
    auto* keeper = static_cast<TextKeeper*>(e.g->AddControl(new TextKeeper(&e.plug, Bounds{0, 0, 10, 10}, -1)));
    e.Attach();
    PluginParam* mode = e.plug.ParamAt(0);
    PluginParam* level = e.plug.ParamAt(1);
    // Worked cases: "High" is index 2, giving 1.0; "Nothing" matches no name and reads as 0; "18"
    // gives 0.75, or 0.25 once negated to -18; "-36" reaches 0 and "99" is held at 1.0.
    const struct
    {
        Control* control;
        PluginParam* param;
        bool negate;
        const char* text;
        double value; // normalized afterwards
    } cases[] = {
        {list, mode, false, "High", 1.0}, {list, mode, false, "Nothing", 0.0}, {list, mode, false, "Mid", 0.5},
        {gain, level, false, "18", 0.75}, {gain, level, true, "18", 0.25},    {gain, level, false, "nan", 0.25},
        {gain, level, false, "-36", 0.0}, {gain, level, false, "99", 1.0},
    };
    // The cases share controls and run in order, so the "nan" case is checked against the 0.25
    // left by the negated case before it, and the negate flag stays set on the parameter until the
    // next case changes it.
    for (const auto& c : cases)
    {
        c.param->SetNegateDisplay(c.negate);
        ApplyEnteredText(c.control, c.param, c.text);
        EXPECT_DOUBLE_EQ(c.control->Value(), c.value) << c.text;
    }
    // A null control or a null text changes nothing, so gain keeps the 1.0 from the "99" case.
    ApplyEnteredText(keeper, nullptr, "free text");
    ApplyEnteredText(nullptr, level, "1");
    ApplyEnteredText(gain, level, nullptr);
    EXPECT_EQ(keeper->texts, (Log{"free text"}));
    EXPECT_DOUBLE_EQ(gain->Value(), 1.0);
}

// Decimal parameters take digits, signs and the point; integer parameters refuse the point; list
// parameters take digits and signs but refuse letters; without a parameter, every character is
// taken, spaces and tabs included.
TEST(EntryText, CharactersTakenByParameterKind)
{
    PluginParam real;
    real.SetupDouble("Gain", 0.0, -36.0, 36.0, 0.01, "dB");
    PluginParam whole;
    whole.SetupInt("Steps", 1, 0, 10, "");
    PluginParam list;
    SetUpThreeWay(&list);
    const struct
    {
        const PluginParam* param;
        const char* taken;
        const char* refused;
    } cases[] = {
        {&real, "0123456789+-.", "e ,aX"},
        {&whole, "0123456789+-", ". e"},
        {&list, "07-+", ".a "},
        {nullptr, "a .\t", ""},
    };
    for (const auto& c : cases)
    {
        for (const char* t = c.taken; *t; ++t)
            EXPECT_TRUE(EntryCharacterAccepted(c.param, static_cast<unsigned char>(*t))) << *t;
        for (const char* r = c.refused; *r; ++r)
            EXPECT_FALSE(EntryCharacterAccepted(c.param, static_cast<unsigned char>(*r))) << *r;
    }
}
