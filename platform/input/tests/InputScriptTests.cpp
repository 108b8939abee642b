/*
 * Checks how input scripts are parsed: one long script must turn into the right steps, and each
 * malformed script must be refused with its exact message. No step is carried out; the tests look
 * only at the parsed fields and the error text. The first test finds steps by index, so adding or
 * removing a script line means renumbering the checks after it.
 */
#include <gtest/gtest.h>

#include "platform/input/InputScript.h"

namespace loom::input {
namespace {

using Op = ScriptStep::Op;
using Kind = ScriptCondition::Kind;

TEST(InputScript, EveryStepReadsItsWordsNumbersAndQuotedTexts) {
    std::string error;
    auto script = InputScript::Parse(R"(# a first launch
press w   # held
release w
tap space
mouse-down
mouse-up right
pointer 568 320.5
pad-down buttonSouth
stick left -1 0.5
click StartView/btn_guest
click-text "Play as \"guest\""

wait 0.5
wait-for screen Login within 30
wait-for no shown "Loading View/bar"
assert text "1000"
assert event ConnectSocialHubEvent
wait-for log "signed in"
screenshot road.png
quit 3
type "Mo Rin"
hold "GameView/ShootJoystick"
drag Options/Card0 Slots/Primary
walk-to 12 -9.5
walk-to 3 4 within 20
tap-until GameView/ShootJoystick event TutorialShootDummyEvent within 60
tap-until "Shop View/btn_buy" no shown Shop/Dialog
walk-to Templates/Bosses/ExitPortal.json within 30)",
                                     &error);
    ASSERT_TRUE(script) << error;
    const auto& s = script->steps;
    // The text has 28 lines; without the opening comment and the blank line, 26 steps remain. This
    // is an ASSERT because the checks below would index past the end of a shorter list.
    ASSERT_EQ(s.size(), 26u);
    EXPECT_EQ(s[0].line, 2);
    EXPECT_EQ(s[0].op, Op::KeyDown);
    // The name ends before the spaces and the comment that follow it on the line.
    EXPECT_EQ(s[0].name, "w");
    EXPECT_EQ(s[2].op, Op::KeyTap);
    EXPECT_EQ(s[3].op, Op::MouseDown);
    EXPECT_EQ(s[3].name, "left") << "the left button unless named";
    EXPECT_EQ(s[4].name, "right");
    EXPECT_FLOAT_EQ(s[5].y, 320.5f);
    EXPECT_EQ(s[6].op, Op::PadDown);
    EXPECT_EQ(s[7].name, "left");
    EXPECT_FLOAT_EQ(s[7].x, -1.0f);
    EXPECT_EQ(s[8].name, "StartView/btn_guest");
    EXPECT_EQ(s[9].op, Op::ClickText);
    // The raw string passes the backslashes on as they are, so it is the parser that turns each
    // escaped quote into a plain one.
    EXPECT_EQ(s[9].name, "Play as \"guest\"");
    EXPECT_EQ(s[10].line, 13) << "blank lines count";
    EXPECT_DOUBLE_EQ(s[10].seconds, 0.5);
    EXPECT_EQ(s[11].condition.kind, Kind::Screen);
    EXPECT_EQ(s[11].condition.subject, "Login");
    EXPECT_DOUBLE_EQ(s[11].seconds, 30.0);
    // The word "no" sets the flag and stays out of the subject, which is the bare path.
    EXPECT_TRUE(s[12].condition.negated);
    EXPECT_EQ(s[12].condition.subject, "Loading View/bar");
    // A wait without "within" gets the default time, as do walk-to and tap-until below.
    EXPECT_DOUBLE_EQ(s[12].seconds, InputScript::kDefaultWait);
    EXPECT_EQ(s[13].op, Op::Assert);
    EXPECT_EQ(Describe(s[13].condition), "text \"1000\"");
    EXPECT_EQ(s[14].condition.kind, Kind::Event);
    EXPECT_EQ(s[15].condition.kind, Kind::Log);
    EXPECT_EQ(s[16].name, "road.png");
    EXPECT_EQ(s[17].op, Op::Quit);
    EXPECT_EQ(s[17].status, 3);
    EXPECT_EQ(s[18].op, Op::Type);
    EXPECT_EQ(s[18].name, "Mo Rin");
    EXPECT_EQ(s[18].line, 21);
    EXPECT_EQ(s[19].op, Op::Hold);
    EXPECT_EQ(s[19].name, "GameView/ShootJoystick");
    EXPECT_EQ(s[20].op, Op::Drag);
    EXPECT_EQ(s[20].name, "Options/Card0");
    EXPECT_EQ(s[20].target, "Slots/Primary");
    EXPECT_EQ(s[21].op, Op::WalkTo);
    EXPECT_FLOAT_EQ(s[21].x, 12.0f);
    EXPECT_FLOAT_EQ(s[21].y, -9.5f) << "a world point may lie below the origin";
    EXPECT_DOUBLE_EQ(s[21].seconds, InputScript::kDefaultWait);
    EXPECT_DOUBLE_EQ(s[22].seconds, 20.0);
    EXPECT_EQ(s[23].op, Op::TapUntil);
    EXPECT_EQ(s[23].name, "GameView/ShootJoystick");
    // The script gives this event without quotes; Describe adds them either way.
    EXPECT_EQ(Describe(s[23].condition), "event \"TutorialShootDummyEvent\"");
    EXPECT_DOUBLE_EQ(s[23].seconds, 60.0);
    EXPECT_EQ(s[24].name, "Shop View/btn_buy");
    EXPECT_TRUE(s[24].condition.negated);
    EXPECT_DOUBLE_EQ(s[24].seconds, InputScript::kDefaultWait);
    EXPECT_EQ(s[25].op, Op::WalkTo);
    EXPECT_EQ(s[25].name, "Templates/Bosses/ExitPortal.json") << "a thing of the world by its name";
    EXPECT_DOUBLE_EQ(s[25].seconds, 30.0);
    // A walk-to holds either a point or a name, and the empty name is how the two can be told
    // apart.
    EXPECT_TRUE(s[21].name.empty()) << "a point names nothing";
}

TEST(InputScript, AMalformedLineIsRefusedWithItsNumberAndReason) {
    // Messages are compared whole, so a change of wording in the parser has to be made here too.
    // Lines count from 1, and the number is that of the faulty line: a bad second line reports 2.
    // Several rows sit just past a limit, such as 601 where 600 seconds is the most and 256 where
    // 255 is. The "nan" row matters because common number conversions accept that word. An
    // unquoted name of two words after walk-to is read as X and Y, which is why "Exit" is reported
    // as a bad number.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait 1\njump", "line 2: unknown step \"jump\""},
        {"press", "line 1: usage: press KEY"},
        {"press w s", "line 1: usage: press KEY"},
        {"press sapce", "line 1: the keyboard has no key \"sapce\""},
        {"pad-down leftStick", "line 1: the game pad has no button \"leftStick\""},
        {"mouse-down thumb", "line 1: a mouse button is left, right or middle, not \"thumb\""},
        {"pointer 10", "line 1: usage: pointer X Y"},
        {"pointer 10 ten", "line 1: Y must be a number, not \"ten\""},
        {"pointer 10 nan", "line 1: Y must be a number, not \"nan\""},
        {"stick up 0 1", "line 1: a stick is left or right, not \"up\""},
        {"stick left 0 2", "line 1: a stick's X and Y are from -1 to 1"},
        {"wait -1", "line 1: a time must be from 0 to 600 seconds, not -1"},
        {"wait-for screen Home within 601", "line 1: a time must be from 0 to 600 seconds, not 601"},
        {"wait-for screen",
         "line 1: a condition is [no] screen NAME | shown PATH | text TEXT | event NAME | log TEXT"},
        {"wait-for screen Home Shop",
         "line 1: a condition is [no] screen NAME | shown PATH | text TEXT | event NAME | log TEXT"},
        {"assert colour red",
         "line 1: unknown condition \"colour\"; a condition is [no] screen NAME | shown PATH | "
         "text TEXT | event NAME | log TEXT"},
        {"assert text \"\"",
         "line 1: a condition is [no] screen NAME | shown PATH | text TEXT | event NAME | log TEXT"},
        {"click-text \"Play", "line 1: a quoted text is not closed"},
        {"click \"\"", "line 1: click needs a widget"},
        {"quit 256", "line 1: a status is a whole number from 0 to 255"},
        {"quit 1.5", "line 1: a status is a whole number from 0 to 255"},
        {"hold", "line 1: usage: hold PATH"},
        {"drag Options/Card0", "line 1: usage: drag PATH PATH"},
        {"drag \"\" Slots/Primary", "line 1: drag needs the widget taken and the one it goes to"},
        {"walk-to 3", "line 1: usage: walk-to X Y|NAME [within SECONDS]"},
        {"walk-to 3 4 in 5", "line 1: usage: walk-to X Y|NAME [within SECONDS]"},
        {"walk-to \"\" within 5", "line 1: usage: walk-to X Y|NAME [within SECONDS]"},
        {"walk-to Exit Portal", "line 1: X must be a number, not \"Exit\""},
        {"walk-to 3 north", "line 1: Y must be a number, not \"north\""},
        {"walk-to 3 4 within 700", "line 1: a time must be from 0 to 600 seconds, not 700"},
        {"tap-until GameView/ShootJoystick", "line 1: usage: tap-until PATH CONDITION [within SECONDS]"},
        {"tap-until \"\" screen Home", "line 1: usage: tap-until PATH CONDITION [within SECONDS]"},
        {"tap-until Stick bell rings",
         "line 1: unknown condition \"bell\"; a condition is [no] screen NAME | shown PATH | text TEXT | "
         "event NAME | log TEXT"},
    };
    // Non-fatal checks let the remaining rows run after one fails, and the printed text tells
    // which row it was.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    // A file that can't be read has no line to point at, so the message names the path instead.
    EXPECT_FALSE(InputScript::Load("/nonexistent/road.script", &error));
    EXPECT_EQ(error, "cannot read \"/nonexistent/road.script\"");
}

}  // namespace
}  // namespace loom::input
