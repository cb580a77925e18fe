// The scripted-input language of the host tool's editor commands.
#include "tools/InputScript.h"

#include <gtest/gtest.h>

TEST(InputScript, EveryStepKindWithItsFigures)
{
    std::vector<InputStep> steps;
    std::string error;
    // Steps are separated by ';' or a newline, with spaces around them ignored and trailing
    // separators adding nothing, so these ten items give exactly ten steps.
    ASSERT_TRUE(ParseInputScript(" click 30,40; rclick 1,2\ndclick 0,0 ;drag 10,20 10,80; wheel 5,6 -2;"
                                 " key a; key f12; key enter; type 12.5; wait 250;",
                                 steps, error))
        << error;
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps[0].kind, InputStep::kClick);
    EXPECT_EQ(steps[0].x, 30);
    EXPECT_EQ(steps[0].y, 40);
    EXPECT_EQ(steps[1].kind, InputStep::kRightClick);
    EXPECT_EQ(steps[2].kind, InputStep::kDoubleClick);
    EXPECT_EQ(steps[3].kind, InputStep::kDrag);
    // A drag's second point goes into x1 and y1, here 10,80.
    EXPECT_EQ(steps[3].x1, 10);
    EXPECT_EQ(steps[3].y1, 80);
    EXPECT_EQ(steps[4].kind, InputStep::kWheel);
    EXPECT_EQ(steps[4].amount, -2);
    EXPECT_EQ(steps[5].key, 'A'); // letters by their capital's virtual key
    // f12 and enter give the codes that KeyNamesMapToVirtualKeys lists for them.
    EXPECT_EQ(steps[6].key, 0x7B);
    EXPECT_EQ(steps[7].key, 0x0D);
    EXPECT_EQ(steps[8].kind, InputStep::kType);
    EXPECT_EQ(steps[8].text, "12.5");
    EXPECT_EQ(steps[9].kind, InputStep::kWait);
    EXPECT_EQ(steps[9].amount, 250);
}

TEST(InputScript, KeyNamesMapToVirtualKeys)
{
    const struct
    {
        const char* name;
        int code;
    } cases[] = {{"a", 0x41},      {"Z", 0x5A},     {"7", 0x37},         {"space", 0x20}, {"enter", 0x0D},
                 {"escape", 0x1B}, {"tab", 0x09},   {"backspace", 0x08}, {"up", 0x26},    {"down", 0x28},
                 {"left", 0x25},   {"right", 0x27}, {"f1", 0x70},        {"f12", 0x7B}};
    for (const auto& c : cases)
    {
        std::vector<InputStep> steps;
        std::string error;
        ASSERT_TRUE(ParseInputScript(std::string("key ") + c.name, steps, error)) << c.name << ": " << error;
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].key, c.code) << c.name;
    }
}

TEST(InputScript, MalformedStepsAreRefusedByNumber)
{
    const struct
    {
        const char* script;
        const char* message;
    } cases[] = {
        {"click 30", "input step 1 ('click 30'): click takes one point X,Y"},
        {"click 1,2; drag 1,2", "input step 2 ('drag 1,2'): drag takes two points X0,Y0 X1,Y1"},
        {"click -1,2", "input step 1 ('click -1,2'): click takes one point X,Y"},
        {"click 1,40000", "input step 1 ('click 1,40000'): click takes one point X,Y"},
        {"wheel 1,2 0",
         "input step 1 ('wheel 1,2 0'): wheel takes a point X,Y and notches, -100 to 100 but not 0"},
        {"wheel 1,2 101",
         "input step 1 ('wheel 1,2 101'): wheel takes a point X,Y and notches, -100 to 100 but not 0"},
        {"key F12",
         "input step 1 ('key F12'): key takes one key name: a letter, a digit, space, enter, escape, "
         "tab, backspace, up, down, left, right, f1 to f12"},
        {"key f13",
         "input step 1 ('key f13'): key takes one key name: a letter, a digit, space, enter, escape, "
         "tab, backspace, up, down, left, right, f1 to f12"},
        {"type", "input step 1 ('type'): type takes the text to type"},
        {"wait 60001", "input step 1 ('wait 60001'): wait takes milliseconds, 0 to 60000"},
        {"press 1,2", "input step 1 ('press 1,2'): unknown step 'press'"},
    };
    for (const auto& c : cases)
    {
        // The vector starts with three steps, so finding it empty afterwards shows that a failed
        // parse clears it.
        std::vector<InputStep> steps(3);
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.script, steps, error)) << c.script;
        EXPECT_EQ(error, c.message);
        EXPECT_TRUE(steps.empty());
    }
    std::vector<InputStep> steps;
    std::string error;
    // A script made only of separators and whitespace parses and gives no steps.
    EXPECT_TRUE(ParseInputScript(" ;\n; ", steps, error));
    EXPECT_TRUE(steps.empty());
}
