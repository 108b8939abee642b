// The mission screen's touch controls on the phone road and the desktop
// road: input flags, the shoot stick's aim lock and telegraph, the skill
// cooldown sweep on a hand-stepped clock, charge stacks, the dash and weapon
// timers and the use-item button.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include "agents/CharacterEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"

#include "agents/player/InputActionBased.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputSystem.h"
#include "platform/input/OnScreenStick.h"
#include "ui/hud/Joystick.h"
#include "ui/tests/HudTestSupport.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using namespace Quillmoor::MessageHubEvents;

namespace {

// The first part of the control paths that the driver is given.
constexpr const char* kView = "GameView_Mobile";

// Calls are stored as text in one list, so a single comparison covers their order, their number
// and their values.
struct RecordingTelegraph : ISkillTelegraph {
    std::vector<std::string> calls;
    void OnTouchStart(ESkillType type) override {
        calls.push_back("start " + std::to_string(static_cast<int>(type)));
    }
    void OnTouchMove(ESkillType, float x, float y, float r) override {
        char line[64];
        // Offsets keep one decimal and the radius none, which hides float noise: an offset of (30,
        // 0) with radius 125 reads "move 30.0 0.0 125".
        std::snprintf(line, sizeof line, "move %.1f %.1f %.0f", x, y, r);
        calls.push_back(line);
    }
    void OnTouchEnd(ESkillType) override { calls.push_back("end"); }
};

class HudControlsTest : public HudTest {
protected:
    // The room is set up first, then the services the screen asks for are replaced by ones that
    // write to the fixture or read from it. This must happen before OpenGame, so that the screen
    // finds them when it opens.
    void SetUp() override {
        Room({{1, "Mirel", 42}, {2, "Bram", 60}});
        shoot = loom::GameObject::Create("ShootStick");
        // The threshold is fixed here so that the drag distances in the aim test can be chosen
        // around 40.
        shoot->AddComponent<ShootButton>()->_autoAimThreshold = 40.0f;
        auto& s = HudServices::Current();
        s.telegraph = [this]() -> ISkillTelegraph* { return &telegraph; };
        s.setShootAimLock = [this](bool locked) { locks.push_back(locked); };
        s.useItemContent = [this] { return fruit; };
        // The screen's refresh callback is kept instead of being tied to a real event, so a test
        // decides when the button looks at its item again.
        s.subscribeUseItemChanged = [this](IMessageHub&, std::function<void()> changed) {
            refreshUseItem = std::move(changed);
            return SubscriptionToken{};
        };
    }
    // The key must be the one the screen looks up. Tests that also need a movement stick call
    // OpenGame themselves with both keys.
    void OpenWithSticks() { OpenGame(ViewInfo{{"shootButton", shoot}}); }
    std::string Path(const char* part) const { return std::string(kView) + "/" + part; }

    loom::GameObject* shoot = nullptr;
    RecordingTelegraph telegraph;
    std::vector<bool> locks;
    std::optional<HudUseItemContent> fruit;
    std::function<void()> refreshUseItem;
};

TEST_F(HudControlsTest, HeldButtonsSetAndClearTheirInputFlags) {
    OpenWithSticks();
    // Interact and revive have to be shown by their events before they accept a touch.
    hub->Publish(Agents::ToggleInteractUIEvent{true});
    hub->Publish(Agents::ToggleReviveUIEvent{true});
    struct Case {
        const char* part;
        // A pointer to member lets one loop check a different input flag for each button.
        bool Agents::PlayerInputState::*flag;
        // False for the use-item button, whose state page is not checked.
        bool pages;
    };
    const Case cases[] = {{"InteractButton", &Agents::PlayerInputState::IsInteractPressed, true},
                          {"ReviveButton", &Agents::PlayerInputState::IsRevivePressed, true},
                          {"NewEmoteButton", &Agents::PlayerInputState::IsEmotePressed, true},
                          {"UseItemButton", &Agents::PlayerInputState::IsUseItemPressed, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        ASSERT_TRUE(driver.TouchBegin(Path(c.part)));
        EXPECT_TRUE(input->State().*c.flag);
        if (c.pages) {
            EXPECT_EQ(driver.Page(Path(c.part), "state"), "pressed");
        }
        driver.TouchEnd();
        EXPECT_FALSE(input->State().*c.flag);
        if (c.pages) {
            EXPECT_EQ(driver.Page(Path(c.part), "state"), "default");
        }
    }
    // Hidden again, the interact button takes no touch.
    hub->Publish(Agents::ToggleInteractUIEvent{false});
    EXPECT_FALSE(Layout().m_InteractButton->visible());
    EXPECT_FALSE(Layout().m_InteractButton->touchable());

    ASSERT_TRUE(driver.Click(Path("DashPanel")));
    EXPECT_TRUE(input->State().IsDashPressed);
    ASSERT_TRUE(driver.Click(Path("BackpackButton")));
    EXPECT_TRUE(input->State().IsBackpackPressed);
    // A click raises the flag and leaves it up until a frame has run, unlike the held buttons
    // above, which clear theirs when the finger lifts.
    Frames(1);
    EXPECT_FALSE(input->State().IsDashPressed) << "one-shot flags end with the frame";
}

TEST_F(HudControlsTest, TheShootStickLocksAimOnlyStrictlyInsideTheThresholdAndAlwaysReportsTheRelease) {
    OpenWithSticks();
    int released = 0;
    tokens.push_back(hub->Subscribe<AttackButtonReleasedEvent>([&] { ++released; }));
    // The touch begins at the centre, at distance 0, and this alone already locks the aim: it is
    // the first of the four recorded values.
    ASSERT_TRUE(driver.TouchBegin(Path("ShootJoystick")));
    driver.TouchMoveBy({30, 0}, 0, 1);
    driver.TouchMoveBy({10, 0}, 0, 1);   // exactly at the threshold
    // The drags add up to offsets of (30, 0), (40, 0) and (40, 20), with lengths 30, 40 and about
    // 44.7. Against the threshold of 40 this gives locked, free, free; 40 itself no longer locks.
    driver.TouchMoveBy({0, -20}, 0, 1);  // upward on the stage is +y for the aim
    // The hosted copy's knob follows the finger; the round's object stays.
    loom::GameObject* hosted = Layout().m_ShootJoystick->m_outerHolder->nativeObject();
    // The screen works on its own copy of the stick, so the object passed in must keep its
    // position.
    ASSERT_TRUE(hosted && hosted != shoot);
    loom::Transform* knob = hosted->GetComponentInChildren<ShootButton>()->transform();
    EXPECT_EQ(knob->localPosition(), (loom::Vector3{40, 20, 0}));
    EXPECT_EQ(shoot->transform()->localPosition(), (loom::Vector3{}));
    driver.TouchEnd();
    EXPECT_EQ(knob->localPosition(), (loom::Vector3{})) << "back when the finger lifts";
    EXPECT_EQ(locks, (std::vector<bool>{true, true, false, false}));
    // The telegraph gets the vertical offset halved: the knob stands at 20, but the last move
    // reports 10. The horizontal offset and the radius of 125 are passed on as they are.
    EXPECT_EQ(telegraph.calls, (std::vector<std::string>{"start 4", "move 30.0 0.0 125", "move 40.0 0.0 125",
                                                         "move 40.0 10.0 125", "end"}));
    EXPECT_EQ(released, 1);
    // No shot, no move: the release is still reported.
    ASSERT_TRUE(driver.TouchBegin(Path("ShootJoystick")));
    // There was no move in between, so the release event depends on the finger lifting alone.
    driver.TouchEnd();
    EXPECT_EQ(released, 2);
}

TEST_F(HudControlsTest, TheHostedMovementStickDrivesTheMoveAction) {
    loom::input::InputSystem system;
    // The stick control below writes to a gamepad path, so a gamepad has to be present in this
    // system.
    system.AddDevice("Gamepad");
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Input/InputActionBased.json");
    std::stringstream asset;
    asset << in.rdbuf();
    std::string error;
    auto actions = Agents::InputActionBased::FromJson(system, asset.str(), "InputActionBased.json", &error);
    ASSERT_NE(actions, nullptr) << error;
    actions->PlayerActions().Enable();
    // The actions are tied to the input system of this test, a local, which is why they are taken
    // away again at the end.
    input->SetActions(std::move(actions));

    const float stageHeight = loom::ui::UIRoot::inst()->height();
    // This is the control of the round's own stick. It serves as a witness: it must still be
    // unheld after the drag on the hosted copy.
    loom::input::OnScreenStick control(system, "<Gamepad>/leftStick", {140, stageHeight - 500}, 50.0f);
    auto* stickObject = loom::GameObject::Create("MovementStick");
    auto* joystick = stickObject->AddComponent<MoveJoystick>();
    joystick->onScreenStick = &control;
    joystick->hub = hub;
    OpenGame(ViewInfo{{"movementJoystick", stickObject}, {"shootButton", shoot}});
    Frames(1);
    // The screen hosts a copy with a stick control of its own.
    loom::GameObject* hosted = Layout().m_JoystickHolder->nativeObject();
    ASSERT_NE(hosted, nullptr);
    ASSERT_NE(hosted, stickObject);
    auto* copy = hosted->GetComponent<MoveJoystick>();
    ASSERT_NE(copy, nullptr);
    // The copy must not share the control it was cloned with, or a touch on the screen would move
    // the round's stick as well.
    ASSERT_NE(copy->onScreenStick, &control);

    ASSERT_TRUE(driver.TouchBegin(Path("JoystickHolder")));
    driver.TouchMoveBy({40, 0}, 0, 2);
    // The drag changes the control; the move action sees it once the system updates. The time
    // passed in rises from update to update.
    system.Update(1.0);
    EXPECT_GT(input->State().MoveDirection.x, 0.9f);
    EXPECT_NEAR(input->State().MoveDirection.y, 0.0f, 1e-4);
    EXPECT_TRUE(copy->imagesShown());
    EXPECT_FALSE(control.held()) << "the round's own stick is not touched";
    driver.TouchEnd();
    system.Update(1.1);
    EXPECT_FLOAT_EQ(input->State().MoveDirection.magnitude(), 0.0f);
    EXPECT_FALSE(copy->imagesShown());
    // A handle can still be asked after its object is destroyed and then gives null; the raw
    // pointer could not be used for that.
    loom::Handle<loom::GameObject> hostedCopy(hosted);
    hub->Publish(RemoveAllViewsEvent{});
    Frames(1);
    EXPECT_EQ(hostedCopy.Get(), nullptr) << "the copy goes with the screen";
    EXPECT_EQ(loom::Handle<loom::GameObject>(stickObject).Get(), stickObject) << "the round's stick stays";
    // The input lives longer than the local input system, so the actions built on it are released
    // first.
    input->SetActions(nullptr);
}

// A phone has no controller: the shipped sticks drive the on-screen game
// pad, so a finger on the movement stick moves and one on the shoot stick
// fires, aiming where it leans, until it lifts.
TEST_F(HudControlsTest, WithoutAControllerTheShippedSticksMoveAndFireThroughTheOnScreenPad) {
    // Unlike the test above, no gamepad is added, so what the actions read has to come from the
    // sticks themselves.
    loom::input::InputSystem system;
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Input/InputActionBased.json");
    std::stringstream asset;
    asset << in.rdbuf();
    std::string error;
    auto actions = Agents::InputActionBased::FromJson(system, asset.str(), "InputActionBased.json", &error);
    ASSERT_NE(actions, nullptr) << error;
    actions->PlayerActions().Enable();
    input->SetActions(std::move(actions));
    // The templates are registered with this test's input system before they are instantiated,
    // which connects the sticks to it.
    RegisterHudTemplates(&system);
    auto* shipped = loom::Instantiate("shootButton");
    auto* move = loom::Instantiate("movementJoystick");
    ASSERT_TRUE(shipped && move);
    OpenGame(ViewInfo{{"movementJoystick", move}, {"shootButton", shipped}});
    Frames(1);

    ASSERT_TRUE(driver.TouchBegin(Path("ShootJoystick")));
    // No drag has happened yet: touching the stick is enough to fire.
    system.Update(1.0);
    EXPECT_TRUE(input->State().IsShootPressed) << "the touch holds the fire button";
    // The drag is twice the aim range, so an unclamped direction would be -2; the test expects -1.
    driver.TouchMoveBy({-2.0f * ShootButton::kAimRange, 0}, 0, 2);
    system.Update(1.1);
    EXPECT_TRUE(input->State().IsShootPressed);
    EXPECT_NEAR(input->State().JoystickAimDirection.x, -1.0f, 1e-4) << "leaning left, at most fully";
    EXPECT_NEAR(input->State().JoystickAimDirection.y, 0.0f, 1e-4);
    driver.TouchEnd();
    system.Update(1.2);
    EXPECT_FALSE(input->State().IsShootPressed) << "lifting the finger stops the fire";
    EXPECT_FLOAT_EQ(input->State().JoystickAimDirection.magnitude(), 0.0f);

    ASSERT_TRUE(driver.TouchBegin(Path("JoystickHolder")));
    // Stage y grows downwards, so a drag of -80 must come out as a positive move direction.
    driver.TouchMoveBy({0, -80}, 0, 2);
    system.Update(1.3);
    EXPECT_GT(input->State().MoveDirection.y, 0.9f) << "dragging up the stage moves up";
    driver.TouchEnd();
    system.Update(1.4);
    EXPECT_FLOAT_EQ(input->State().MoveDirection.magnitude(), 0.0f);

    hub->Publish(RemoveAllViewsEvent{});
    // The screen removes its hosted copies, not the objects it was given, so the test destroys
    // these itself and runs a frame.
    loom::Object::Destroy(move);
    loom::Object::Destroy(shipped);
    Frames(1);
    input->SetActions(nullptr);
    // The registry is global, and these templates were registered with the local input system, so
    // they must not remain for later tests.
    loom::TemplateRegistry::Instance().Remove("movementJoystick");
    loom::TemplateRegistry::Instance().Remove("shootButton");
}

TEST_F(HudControlsTest, ACooldownCountsDownOnTheClockAndStopsInAPause) {
    OpenWithSticks();
    auto& button = *Layout().m_SkillButton1;
    // Above one second the text shows whole seconds rounded up, so 2.3 starts as "3".
    hub->Publish(StartSkillCooldownUIEvent{ESkillType::MainSkill, 2.3f});
    EXPECT_EQ(button.m_IsOnCooldown->selectedIndex(), 1);
    EXPECT_TRUE(button.m_UpperIcon->grayed());
    EXPECT_EQ(button.m_SkillCooldownText->text(), "3");
    EXPECT_FLOAT_EQ(button.m_SkillCooldownFiller->fillAmount, 1.0f);
    std::vector<std::string> seen{button.m_SkillCooldownText->text()};
    // 24 frames of 0.1 s are 2.4 s, just past the 2.3 s of the cooldown.
    for (int i = 0; i < 24; ++i) {
        Frames(1, 0.1);
        if (seen.back() != button.m_SkillCooldownText->text())
            seen.push_back(button.m_SkillCooldownText->text());
    }
    // The list holds changes only. Whole seconds are shown down to 1, for example "2" while 1.1 s
    // remain, and below that the text goes on in tenths to "0.0".
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", "0.9", "0.8", "0.7", "0.6", "0.5", "0.4", "0.3",
                                              "0.2", "0.1", "0.0"}));
    EXPECT_EQ(button.m_IsOnCooldown->selectedIndex(), 0);
    EXPECT_FALSE(button.m_UpperIcon->grayed()) << "completion ungreys the icon";

    // A pause holds the sweep and the stack timer; the dash bar keeps filling.
    hub->Publish(StartSkillCooldownUIEvent{ESkillType::MainSkill, 2.0f});
    hub->Publish(
        UpdateSkillStackUIEvent(ESkillType::MainSkill, true).WithStackCount(2).WithCooldownDuration(2.0f));
    hub->Publish(DashEvent{true, 2.0f, Ref(1)});
    Frames(5, 0.1);
    const float filler = button.m_SkillCooldownFiller->fillAmount;
    const double stack = button.m_StackTimer->value();
    const double dash = Layout().m_DashPanel->m_DashTimer->value();
    hub->Publish(LocalGamePausedEvent{true});
    // As many frames as before the pause, enough to show movement in any timer that had not
    // stopped.
    Frames(5, 0.1);
    EXPECT_FLOAT_EQ(button.m_SkillCooldownFiller->fillAmount, filler);
    EXPECT_EQ(button.m_StackTimer->value(), stack);
    EXPECT_GT(Layout().m_DashPanel->m_DashTimer->value(), dash);
    EXPECT_EQ(button.m_StackCount->text(), "2");
    hub->Publish(LocalGamePausedEvent{false});
    Frames(2, 0.1);
    // The sweep goes on from the value it was held at and falls below it.
    EXPECT_LT(button.m_SkillCooldownFiller->fillAmount, filler);
}

TEST_F(HudControlsTest, ZeroDurationsAndOtherSkillTypes) {
    OpenWithSticks();
    auto& button = *Layout().m_SkillButton2;
    hub->Publish(StartSkillCooldownUIEvent{ESkillType::AugmentSkill, 2.0f});
    // Part of the sweep must have run, so that later values can be told apart from a full one.
    Frames(3, 0.1);
    const float filler = button.m_SkillCooldownFiller->fillAmount;
    // A duration of 0 changes the page but starts no new sweep and does not cancel the old one;
    // the filler keeps falling in the frames below.
    hub->Publish(StartSkillCooldownUIEvent{ESkillType::AugmentSkill, 0.0f});
    EXPECT_EQ(button.m_IsOnCooldown->selectedIndex(), 0) << "0 turns the page off at once";
    Frames(2, 0.1);
    EXPECT_LT(button.m_SkillCooldownFiller->fillAmount, filler) << "and leaves the running sweep";

    // A second cooldown restarts from full.
    hub->Publish(StartSkillCooldownUIEvent{ESkillType::AugmentSkill, 2.0f});
    // The first sweep is still unfinished here, so a filler of exactly 1 shows that the new
    // cooldown replaced it.
    EXPECT_FLOAT_EQ(button.m_SkillCooldownFiller->fillAmount, 1.0f);
    Frames(1, 0.1);
    EXPECT_EQ(button.m_IsOnCooldown->selectedIndex(), 1);

    // The secondary character skill and the basic attack have no sweep here.
    auto& fourth = *Layout().m_SkillButton4;
    // Both kinds of event are sent for each type, so neither the cooldown page nor the stack
    // display of the fourth button may react.
    for (auto type : {ESkillType::SecondaryCharacterSkill, ESkillType::WeaponBasicAttack}) {
        hub->Publish(StartSkillCooldownUIEvent{type, 2.0f});
        hub->Publish(UpdateSkillStackUIEvent(type, true).WithStackCount(5));
    }
    EXPECT_EQ(fourth.m_IsOnCooldown->selectedIndex(), 0);
    EXPECT_EQ(fourth.m_HasStack->selectedIndex(), 0);
}

TEST_F(HudControlsTest, TheDesktopRoadIgnoresPhoneHandlersAndTakesShotsWithoutAWeaponBar) {
    // The road is chosen when the screen opens, so the flag is set before OpenWithSticks.
    mobile = false;
    OpenWithSticks();
    EXPECT_TRUE(IsOpen(EViewLogicID::Control) == false) << "the profile has seen the controls";
    auto& button = *Layout().m_SkillButton1;
    hub->Publish(StartSkillCooldownUIEvent{ESkillType::MainSkill, 2.0f});
    // The same event turns this page on in the phone tests; on the desktop road it must have no
    // effect on the layout.
    EXPECT_EQ(button.m_IsOnCooldown->selectedIndex(), 0);
    // Three shots arrive without a frame between them, so a timer could be restarted while
    // running. The second of frames that follows outlasts their 0.5 s, and finishing without a
    // crash is the check.
    for (int i = 0; i < 3; ++i) hub->Publish(ShootLocalEvent{Ref(1), 0.5f});
    Frames(10, 0.1);
    SUCCEED() << "shots on a layout without a weapon bar do nothing";
}

TEST_F(HudControlsTest, TheUseItemButtonShowsTheFirstFruitStack) {
    OpenWithSticks();
    auto& use = *Layout().m_UseItemButton;
    // The fixture's item starts as an empty optional, which hides both the icon and the count.
    EXPECT_FALSE(use.m_icon->visible());
    EXPECT_FALSE(use.m_itemStackCount->visible());
    // The callback is filled in when the opening screen subscribes; calling it while empty would
    // throw.
    ASSERT_TRUE(refreshUseItem);
    // Changing the content alone does nothing; the button reads it again when the callback is run.
    fruit = HudUseItemContent{"ui://Game/Berry", 3};
    refreshUseItem();
    EXPECT_TRUE(use.m_icon->visible());
    EXPECT_EQ(use.m_itemStackCount->text(), "3");
    // A stack of 0 is still present as content but is hidden just as if there were no item.
    fruit->amount = 0;
    refreshUseItem();
    EXPECT_FALSE(use.m_icon->visible());
}

}  // namespace
