// The trigger, skills, weapon swap and fruit use over the tick's input
// record, against fake weapon, skill and inventory code.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "agents/CharacterEvents.h"
#include "agents/player/PlayerAgentInput.h"
#include "agents/player/PlayerControllers.h"
#include "agents/player/Revive.h"
#include "agents/player/WeaponBehaviors.h"
#include "agents/records/CharacterStateManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/ui/UIToggleMediator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor::Agents::testing {
namespace {

using B = EInputButton;

// Writes each call to the log it shares with the skill fake, so a test sees the order of calls
// across both. windup and id are the answers a test can change between ticks.
struct FakeWeaponTriggers final : IWeaponTriggerController {
    std::vector<std::string>& log;
    bool windup = false;
    // A present id is announced as its decimal text, here "21"; with no id the press is announced
    // as "unknown".
    std::optional<uint16_t> id = 21;
    explicit FakeWeaponTriggers(std::vector<std::string>& log) : log(log) {}
    void Network_OnPrimaryFirePressed() override { log.push_back("pressed"); }
    void Network_OnPrimaryFireHeld() override { log.push_back("held"); }
    void Network_OnPrimaryFireReleased() override { log.push_back("released"); }
    void Network_OnShootDisabled() override { log.push_back("shoot disabled"); }
    std::optional<uint16_t> Network_PrimaryWeaponID() const override { return id; }
    bool IsInWindupState() const override { return windup; }
    void Network_TrySwitchPrimaryAndSecondaryWeapon_SetAsDefaultAndActiveWeapon() override {
        log.push_back("switch");
    }
};

struct FakeSkillInput final : ISkillInputController {
    std::vector<std::string>& log;
    bool active = false;
    // The skills the player owns. A skill missing from this list counts as an empty slot.
    std::vector<ESkillType> slots{ESkillType::MainSkill, ESkillType::AugmentSkill,
                                  ESkillType::PrimaryCharacterSkill};
    explicit FakeSkillInput(std::vector<std::string>& log) : log(log) {}
    bool Network_IsAnySkillActive() const override { return active; }
    bool Network_HasSkill(ESkillType t) const override {
        return std::find(slots.begin(), slots.end(), t) != slots.end();
    }
    static std::string Name(ESkillType t) {
        switch (t) {
            case ESkillType::MainSkill:
                return "MainSkill";
            case ESkillType::AugmentSkill:
                return "AugmentSkill";
            case ESkillType::PrimaryCharacterSkill:
                return "PrimaryCharacterSkill";
            default:
                return "other";
        }
    }
    void Network_TryPressSkill(ESkillType t) override { log.push_back("press " + Name(t)); }
    void Network_TryReleaseSkill(ESkillType t) override { log.push_back("release " + Name(t)); }
};

// Builds an input record in which just the listed buttons are down; a plain {} in the tests is a
// record with none down.
InputData With(std::initializer_list<B> held) {
    InputData d;
    for (B b : held) d.Set(b, true);
    return d;
}

struct PlayerActions : ::testing::Test {
    // Comes first because the hub on the next line is created as a game object in this engine, and
    // members are built in the order they are declared.
    loom::Engine engine{loom::ManualClockOptions()};
    IMessageHub* hub = &loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>()->GetMessageHub();
    std::vector<std::string> log;
    FakeWeaponTriggers weapons{log};
    FakeSkillInput skills{log};
    bool forward = true;
    bool proxy = false;
    // forward and proxy are read through functions at the time of use, so a test can flip them
    // between ticks without building the behaviour again. They capture the fixture itself, and the
    // pointers lead to its members.
    ActionBehaviorContext context{&weapons, &skills, nullptr, [this] { return forward; },
                                  [this] { return proxy; }};
    PlayerAgentInput input;
    std::vector<std::string> attackEvents;
    TokenList tokens;

    PlayerActions() {
        tokens.push_back(hub->Subscribe<AttackPressedEvent>(
            [this](const AttackPressedEvent& e) { attackEvents.push_back(e.WeaponID); }));
    }
    // The handler captures the fixture, so its subscription has to end with it.
    ~PlayerActions() override { hub->Unsubscribe(tokens); }
    // One tick: the previous tick's record, then this one's.
    void Tick(HumanoidBehavior& behavior, const InputData& previous, const InputData& current) {
        // A press is a button up in the previous record and down in the current one, a release the
        // reverse. Both records come with each call, so two calls need not follow on: a test can
        // press twice in a row without a release between.
        input.SetInTick(true);
        input.SetFixedInput(previous, true);
        input.SetFixedInput(current, false);
        behavior.HandleInput(input);
    }
};

TEST_F(PlayerActions, TheTriggerAndTheSkillsGetOnePressAndOneReleaseATick) {
    // Skill1, Skill2 and Skill3 stand for the main, augment and primary character skill, and when
    // several change in one tick the earliest in that order wins. Presses and releases are picked
    // separately: going from Skill2 held to Skill1 held gives one press and one release, the press
    // first. Wind-up and an active skill hold back skill presses but leave the trigger alone.
    struct Case {
        const char* name;
        InputData previous, current;
        bool windup, skillActive;
        std::vector<std::string> calls;
    } cases[] = {
        {"press shoot", {}, With({B::Shoot}), false, false, {"pressed", "held"}},
        {"hold shoot", With({B::Shoot}), With({B::Shoot}), false, false, {"held"}},
        {"release shoot", With({B::Shoot}), {}, false, false, {"released"}},
        {"two skill presses", {}, With({B::Skill1, B::Skill2}), false, false, {"press MainSkill"}},
        {"augment press", {}, With({B::Skill2}), false, false, {"press AugmentSkill"}},
        {"two skill releases", With({B::Skill1, B::Skill3}), {}, false, false, {"release MainSkill"}},
        {"augment release", With({B::Skill2, B::Skill3}), {}, false, false, {"release AugmentSkill"}},
        {"character skill release", With({B::Skill3}), {}, false, false, {"release PrimaryCharacterSkill"}},
        {"skill 3 has no press", {}, With({B::Skill3}), false, false, {}},
        {"wind-up loses a release", With({B::Skill1}), {}, true, false, {}},
        {"active skill blocks a press", {}, With({B::Skill1}), false, true, {}},
        {"trigger works while winding up", {}, With({B::Shoot, B::Skill1}), true, false, {"pressed", "held"}},
        {"press and release of another skill",
         With({B::Skill2}),
         With({B::Skill1}),
         false,
         false,
         {"press MainSkill", "release AugmentSkill"}},
    };
    // One behaviour serves all the cases; the log and both flags are set anew before each, and the
    // edges come from the records passed in.
    Shoot shoot(context);
    shoot.OnSpawned(true);
    for (const Case& c : cases) {
        log.clear();
        weapons.windup = c.windup;
        skills.active = c.skillActive;
        Tick(shoot, c.previous, c.current);
        EXPECT_EQ(log, c.calls) << c.name;
    }
}

TEST_F(PlayerActions, AnEmptySlotIgnoresItsButtonsAndAPressIsAnnouncedOnlyInAForwardTick) {
    Shoot shoot(context);
    // With no skill owned, neither the press nor the release reaches the controller, so nothing is
    // logged.
    skills.slots = {};
    Tick(shoot, {}, With({B::Skill1}));
    Tick(shoot, With({B::Skill1}), {});
    EXPECT_TRUE(log.empty());

    // Three presses follow: a forward tick with id 21, a tick that is not forward, and a forward
    // tick without an id. Two events come out, since running a tick again would otherwise announce
    // its press a second time.
    Tick(shoot, {}, With({B::Shoot}));
    forward = false;
    Tick(shoot, {}, With({B::Shoot}));
    weapons.id.reset();
    forward = true;
    Tick(shoot, {}, With({B::Shoot}));
    EXPECT_EQ(attackEvents, (std::vector<std::string>{"21", "unknown"}))
        << "the resimulated press is not announced";
}

TEST_F(PlayerActions, DisablingShootReleasesAHeldTriggerAndSwitchingSkipsProxies) {
    Shoot shoot(context);
    shoot.OnSpawned(true);
    Tick(shoot, {}, With({B::Shoot}));
    // Drops the press and hold just logged, leaving only what the disabling causes.
    log.clear();
    shoot.Network_DisableBehavior(EDisableHumanoidBehaviorSource::Dead);
    // The second source adds no entries: the trigger was let go when the list stopped being empty,
    // and the hook does not run again while it has a source.
    shoot.Network_DisableBehavior(EDisableHumanoidBehaviorSource::Stunned);
    EXPECT_EQ(log, (std::vector<std::string>{"released", "shoot disabled"})) << "once, on the first source";

    SwitchGun gun(context);
    log.clear();
    // A press switches, the same button still held does not, and a fresh press on a proxy does not
    // either, which leaves one entry from three ticks.
    Tick(gun, {}, With({B::SwitchGun}));
    Tick(gun, With({B::SwitchGun}), With({B::SwitchGun}));
    proxy = true;
    Tick(gun, {}, With({B::SwitchGun}));
    EXPECT_EQ(log, (std::vector<std::string>{"switch"}));
}

struct FakeRevivingOthers final : IAgentRevivingOthersController {
    std::vector<std::string>& log;
    explicit FakeRevivingOthers(std::vector<std::string>& log) : log(log) {}
    void Network_TryStartRevivingOthers() override { log.push_back("start"); }
    void Network_StopRevivingOthers() override { log.push_back("stop"); }
};

TEST_F(PlayerActions, TheReviveButtonAsksEveryRunWhileTheObjectIsValid) {
    FakeRevivingOthers revivingOthers(log);
    bool valid = true;
    // Both functions are asked when the behaviour runs, so changing valid later takes effect
    // without a new Revive.
    Revive revive([&] { return &revivingOthers; }, [&] { return valid; });
    revive.OnSpawned(true);
    // No edge is needed here: down gives a start each tick and up a stop each tick, so the
    // controller has to bear repeats. The four valid ticks log start, start, stop, stop and the
    // invalid one nothing. The fifth entry comes from the disabling, which stops reviving even
    // though the object is still marked invalid.
    Tick(revive, {}, With({B::Revive}));
    Tick(revive, With({B::Revive}), With({B::Revive}));
    Tick(revive, With({B::Revive}), {});
    Tick(revive, {}, {});
    valid = false;
    Tick(revive, {}, With({B::Revive}));
    revive.Network_DisableBehavior(EDisableHumanoidBehaviorSource::Dead);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "start", "stop", "stop", "stop"}));
}

// requests keeps the flag of each call, true to use and false to cancel, including calls that are
// refused.
struct FakeInventory final : IFruitInventory {
    std::optional<int32_t> firstStack;
    bool accepts = true;
    float useDuration = 0.0f;  // 0: used at once, no call back
    std::vector<bool> requests;
    UsingItemCallback callback;
    bool Local_TryUseSelectedFruit(bool isUsing, UsingItemCallback cb) override {
        requests.push_back(isUsing);
        if (!accepts) return false;
        callback = cb;
        // The call back happens before this function returns, so UseItem has to be ready for it
        // while its own request is still under way.
        if (useDuration > 0.0f) cb(isUsing, nullptr, useDuration);
        return true;
    }
    std::optional<int32_t> FirstFruitStackAmount() const override { return firstStack; }
};

// The use control is read from the device function and not from the tick's record, which is why
// these tests pass empty records and change pressed instead.
struct PlayerUseItem : PlayerActions {
    FakeInventory inventory;
    bool pressed = true;
    loom::ui::UIImage bar;
    // Declared after the inventory, the flag and the bar it points to, so it is destroyed before
    // them.
    UseItem use{UseItem::Device{&inventory, [this] { return pressed; }}};
    PlayerUseItem() {
        // The mediator's state is static and shared by all tests, so it is reset here and again in
        // the destructor; otherwise a screen left open by one test would block item use in the
        // next.
        UIToggleMediator::Initialize();
        UIToggleMediator::ResetAll();
        UIToggleMediator::Register(EUIToggle::MiniMap);
        UIToggleMediator::Register(EUIToggle::Backpack);
        // The bar is handed over before the spawn call, so it is already there when spawning runs.
        use._useItemDurationUI = &bar;
        use.OnSpawned(true);
    }
    ~PlayerUseItem() override {
        UIToggleMediator::ResetAll();
        UIToggleMediator::Initialize(nullptr);
    }
};

TEST_F(PlayerUseItem, AnItemUsedAtOnceLetsTheNextPressUseTheNext) {
    inventory.firstStack = 2;
    Tick(use, {}, {});
    EXPECT_FALSE(use.IsTryingToUseItem()) << "no timed use is running";
    Tick(use, {}, {});
    EXPECT_EQ(inventory.requests, (std::vector<bool>{true}))
        << "a held control uses one item, not one a frame";
    // The control has to be seen up for one tick before it counts as pressed again. The first two
    // ticks with it held gave one request; this release and the new press give the second.
    pressed = false;
    Tick(use, {}, {});
    pressed = true;
    Tick(use, {}, {});
    EXPECT_EQ(inventory.requests, (std::vector<bool>{true, true}));

    // An absent amount is not the same as an amount of 0. Here the inventory is asked and does the
    // refusing itself, while a known 0 keeps the request from being made at all. The refusal must
    // not leave a use running.
    inventory.firstStack.reset();
    inventory.accepts = false;
    pressed = false;
    Tick(use, {}, {});
    pressed = true;
    Tick(use, {}, {});
    EXPECT_EQ(inventory.requests.size(), 3u) << "an empty inventory is still asked";
    EXPECT_FALSE(use.IsTryingToUseItem());
}

TEST_F(PlayerUseItem, ATimedUseFillsTheBarUntilItEndsOrIsCancelled) {
    inventory.firstStack = 1;
    inventory.useDuration = 1.0f;
    Tick(use, {}, {});
    EXPECT_TRUE(use.IsTryingToUseItem());
    EXPECT_TRUE(bar.visible());
    Tick(use, {}, {});
    EXPECT_EQ(inventory.requests.size(), 1u) << "a press during the use asks nothing";
    // Twelve frames of 0.1 make 1.2 seconds, past the 1.0 the use lasts, so the fill has ended for
    // certain.
    engine.RunFrames(12, 0.1);
    EXPECT_FALSE(use.IsTryingToUseItem()) << "the end of the fill ends the use";
    EXPECT_FALSE(bar.visible());
    EXPECT_EQ(bar.fillAmount, 0.0f);

    // The control has been down since the first tick, yet this tick starts a new use: after a
    // timed use no release is needed, unlike after one that took effect at once.
    Tick(use, {}, {});
    // At 0.3 of 1.0 seconds the bar is partly filled, so the disabling falls in the middle of the
    // use. It has to do three things: ask the inventory to cancel, end the use and hide the bar.
    engine.RunFrames(3, 0.1);
    EXPECT_GT(bar.fillAmount, 0.0f);
    use.Network_DisableBehavior(EDisableHumanoidBehaviorSource::Dead);
    EXPECT_EQ(inventory.requests.back(), false) << "disabling cancels the timed use";
    EXPECT_FALSE(use.IsTryingToUseItem());
    EXPECT_FALSE(bar.visible());
}

TEST_F(PlayerUseItem, NothingIsAskedWhileShootingAScreenIsOpenBuffsDisableOrTheFirstStackIsEmpty) {
    CharacterStateManager states;
    use.RegisterStates(states);
    inventory.firstStack = 1;
    // One tick with the control up makes the next one count as a fresh press. From then on it
    // stays down through each of the obstacles.
    pressed = false;
    Tick(use, {}, {});
    pressed = true;
    Tick(use, {}, With({B::Shoot}));
    UIToggleMediator::ToggleOn(EUIToggle::Backpack);
    // Switched on second, which leaves the backpack closed, so the minimap is the only screen that
    // can be blocking.
    UIToggleMediator::ToggleOn(EUIToggle::MiniMap);
    Tick(use, {}, {});
    EXPECT_EQ(inventory.requests.size(), 0u) << "the minimap blocks it even with the backpack closed";
    UIToggleMediator::ResetAll();
    UIToggleMediator::Register(EUIToggle::MiniMap);
    // The number names the effect's source; the removal has to pass the same one for the state to
    // be lifted.
    states.ApplyBooleanEffect(EBooleanCharacterState::DisableUseItem, 7);
    EXPECT_TRUE(use.Network_IsDisabledViaBuffs());
    Tick(use, {}, {});
    states.RemoveBooleanEffect(EBooleanCharacterState::DisableUseItem, 7);
    inventory.firstStack = 0;
    Tick(use, {}, {});
    EXPECT_EQ(inventory.requests.size(), 0u);
    // The control was never let go since the first blocked tick, so a blocked press is not used
    // up: it goes through on the first tick with no obstacle left, and just once.
    inventory.firstStack = 1;
    Tick(use, {}, {});
    EXPECT_EQ(inventory.requests.size(), 1u);
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
