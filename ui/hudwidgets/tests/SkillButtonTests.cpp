// The phone HUD's skill buttons on the real game screen, touched and dragged
// through the stage: the aim circle, the icon's lean, the skill direction and
// telegraph, the refused presses and auto-aim.

#include <gtest/gtest.h>

#include "core/hub/events/CombatEvents.h"
#include "ui/hudwidgets/InRoundHud.h"
#include "ui/hudwidgets/SkillButton.h"
#include "ui/popups/OverlayPopups.h"
#include "ui/tests/HudTestSupport.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using namespace Quillmoor::MessageHubEvents;

namespace {

// The main skill's telegraph calls (the shoot stick beside it has its own).
struct RecordingTelegraph : ISkillTelegraph {
    void OnTouchStart(ESkillType t) override {
        if (t == ESkillType::MainSkill) calls.push_back("start");
    }
    // Keeps only the latest move in last, while calls keeps the order of all of them. Other skills
    // are ignored so that they cannot blur either record.
    void OnTouchMove(ESkillType t, float x, float y, float r) override {
        if (t != ESkillType::MainSkill) return;
        calls.push_back("move");
        last = {x, y, r};
    }
    void OnTouchEnd(ESkillType t) override {
        if (t == ESkillType::MainSkill) calls.push_back("end");
    }
    std::vector<std::string> calls;
    std::array<float, 3> last{};
};

class SkillButtonTest : public HudTest {
protected:
    SkillButtonTest() {
        SkillButtonServices::Reset();
        auto& s = SkillButtonServices::Current();
        // An id is a uint8_t and compares as an int from 0 to 255, so the default buff of -1
        // matches none and stands for no buff.
        s.hasBuff = [this](uint8_t id) { return buff == id; };
        s.inCooldownOrNoStack = [this](ESkillType) { return cooling; };
        s.anySkillActive = [this] { return active; };
        s.isDead = [this] { return dead; };
        s.skillAutoAim = [this] { return autoAim; };
        s.updateMobileAimLock = [this](ESkillType, bool on) { aimLocks.push_back(on); };
        s.defaultLookDirection = [] { return loom::Vector2{0, -1}; };
        s.setSkillPressed = [this](bool pressed, ESkillType) { presses.push_back(pressed); };
        s.setSkillDirection = [this](loom::Vector2 d, ESkillType) { direction = d; };
        // The services are in place before the widgets are installed and the game opens. They read
        // the fixture's fields on each call, so a test can change a condition between two presses.
        HudServices::Current().telegraph = [this] { return &telegraph; };
        InstallInRoundHudWidgets();
        InstallOverlayPopups();
        // Any view information sets up the touch controls.
        OpenGame(ViewInfo{{"shootButton", static_cast<loom::GameObject*>(nullptr)}});
        // Sent after the game is open, because the button must exist to hear it.
        hub->Publish(UpdateSkillAimModeEvent{ESkillType::MainSkill, ESkillAimMode::Aimable});
    }
    ~SkillButtonTest() override { SkillButtonServices::Reset(); }
    Game::UI_SkillButton& Button() { return *Layout().m_SkillButton1; }
    // The marker's position is its corner, so half its size is added. The tests compare centres,
    // which is what the drag distances refer to.
    loom::Vector2 MarkerCentre() {
        auto* m = Button().m_AimHelper;
        return {m->x() + m->width() / 2, m->y() + m->height() / 2};
    }

    int buff = -1;
    bool cooling = false, active = false, dead = false, autoAim = false;
    std::vector<bool> aimLocks, presses;
    // Empty means that no direction has been set since the last reset, which a zero vector could
    // not express.
    std::optional<loom::Vector2> direction;
    RecordingTelegraph telegraph;
};

const char* kButton = "GameView_Mobile/SkillButton1";

TEST_F(SkillButtonTest, ADragAimsInsideTheCircleAndTheMarkerGlidesBack) {
    // Two reference points are needed: rest is where the marker belongs without a touch, and
    // start, taken after the press, is where the drag is measured from.
    const loom::Vector2 rest = MarkerCentre();
    const float iconX = Button().m_UpperIcon->x();
    ASSERT_TRUE(driver.TouchBegin(kButton));
    EXPECT_EQ(presses, (std::vector<bool>{true}));
    EXPECT_EQ(Button().m_state->selectedPage(), "pressed");
    ASSERT_TRUE(direction);
    EXPECT_FLOAT_EQ(direction->y, -1.0f);  // a tap aims where the cat looks
    const loom::Vector2 start = MarkerCentre();

    // The drag of 300 is twice the circle's radius of 150, so the marker stops at 150. The icon
    // leans by 50 at that point, and the direction is a unit vector, independent of the distance.
    driver.TouchMoveBy({300, 0});
    EXPECT_NEAR(MarkerCentre().x - start.x, 150, 1e-3);
    EXPECT_NEAR(MarkerCentre().y - start.y, 0, 1e-3);
    EXPECT_NEAR(Button().m_UpperIcon->x() - iconX, 50, 1e-3);
    EXPECT_NEAR(direction->x, 1, 1e-5);
    EXPECT_NEAR(direction->y, 0, 1e-5);
    EXPECT_NEAR(telegraph.last[0], 150, 1e-3);
    EXPECT_NEAR(telegraph.last[1], 0, 1e-3);
    EXPECT_FLOAT_EQ(telegraph.last[2], 150);
    EXPECT_EQ(aimLocks, (std::vector<bool>{false}));  // the first move ends the lock

    driver.TouchEnd();
    // On release the flag and the icon go back at once, without a frame. The marker glides instead
    // and is back at rest within the 0.4 s below.
    EXPECT_EQ(presses.back(), false);
    EXPECT_FLOAT_EQ(Button().m_UpperIcon->x(), iconX);
    EXPECT_EQ(telegraph.calls.back(), "end");
    Frames(4, 0.1);
    EXPECT_NEAR(MarkerCentre().x, rest.x, 1e-3);
    EXPECT_NEAR(MarkerCentre().y, rest.y, 1e-3);

    // Upward on screen is upward in the world; the telegraph's y is halved and flipped.
    ASSERT_TRUE(driver.TouchBegin(kButton));
    // The marker is held at -150 on screen. Flipped and halved, that gives the telegraph 75, while
    // the skill direction is only flipped and keeps its full length of 1.
    driver.TouchMoveBy({0, -300});
    EXPECT_NEAR(direction->x, 0, 1e-5);
    EXPECT_NEAR(direction->y, 1, 1e-5);
    EXPECT_NEAR(telegraph.last[1], 75, 1e-3);
    driver.TouchEnd();
}

TEST_F(SkillButtonTest, RefusedPressesSetNoFlagButTheReleaseClearsIt) {
    struct Case {
        const char* what;
        int buff;
        bool cooling, active, dead;
    };
    // Each row switches on exactly one reason to refuse, so a failure names the condition that was
    // missed.
    const Case cases[] = {{"buff 11", 11, false, false, false},        {"buff 14", 14, false, false, false},
                          {"buff 36", 36, false, false, false},        {"cooling", -1, true, false, false},
                          {"a skill running", -1, false, true, false}, {"dead", -1, false, false, true}};
    for (const auto& c : cases) {
        buff = c.buff;
        cooling = c.cooling;
        active = c.active;
        dead = c.dead;
        presses.clear();
        telegraph.calls.clear();
        driver.TouchBegin(kButton);
        driver.TouchMoveBy({100, 0});
        driver.TouchEnd();
        // One entry and no true: the press set nothing, yet the release still reports false. The
        // drag in between must not start the telegraph either.
        EXPECT_EQ(presses, (std::vector<bool>{false})) << c.what;
        EXPECT_TRUE(telegraph.calls.empty()) << c.what;
    }
    // 12 lies between the refused ids 11 and 14, which shows that ids are matched one by one and
    // not as a range. The last row left dead set, so it is cleared first.
    buff = 12;  // another buff does not refuse
    dead = false;
    presses.clear();
    driver.TouchBegin(kButton);
    driver.TouchEnd();
    EXPECT_EQ(presses, (std::vector<bool>{true, false}));
}

TEST_F(SkillButtonTest, AutoAimLocksOnPressAndIgnoresDrags) {
    autoAim = true;
    const loom::Vector2 rest = MarkerCentre();
    ASSERT_TRUE(driver.TouchBegin(kButton));
    EXPECT_EQ(aimLocks, (std::vector<bool>{true}));
    // Cleared after the press, so that a value found later could only come from the drag.
    direction.reset();
    driver.TouchMoveBy({300, 0});
    EXPECT_FALSE(direction);
    EXPECT_NEAR(MarkerCentre().x, rest.x, 1e-3);
    // Only moves are counted, since the press itself may already have recorded a start.
    EXPECT_EQ(std::count(telegraph.calls.begin(), telegraph.calls.end(), "move"), 0);
    driver.TouchEnd();
}

// The finger that pressed first owns the aim until it lifts. A second one can press, drag and lift
// without moving the marker or ending the first one's drag.
TEST_F(SkillButtonTest, ASecondFingerDoesNotTakeOverTheAim) {
    ASSERT_TRUE(driver.TouchBegin(kButton, 0));
    const loom::Vector2 start = MarkerCentre();
    ASSERT_TRUE(driver.TouchBegin(kButton, 1));
    EXPECT_NEAR(MarkerCentre().x, start.x, 1e-3);
    driver.TouchMoveBy({100, 0}, 1);
    EXPECT_NEAR(MarkerCentre().x, start.x, 1e-3);
    driver.TouchEnd(1);
    driver.TouchMoveBy({100, 0}, 0);
    // 100 is inside the radius of 150, so the marker follows the first finger exactly, with
    // nothing added from the second finger's drag.
    EXPECT_NEAR(MarkerCentre().x - start.x, 100, 1e-3);
    driver.TouchEnd(0);
}

}  // namespace
