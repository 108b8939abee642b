/*
 * Checks how LocalAimDirectionInput turns a set of player controls into an aim direction, button
 * states and an aim lock, with the surrounding game replaced by plain flags. World holds those
 * flags and hands them to the aim as callbacks, while Controls gives each stick a different value
 * so that a result shows which source was chosen. The two table-driven tests build a new World and
 * aim for every row. The other two keep one aim object across several calls, because they check
 * state it carries: the last aim and the lock.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "agents/player/LocalAimDirectionInput.h"

namespace Quillmoor::Agents::testing {
namespace {

struct World {
    std::set<ESkillType> skills{ESkillType::MainSkill, ESkillType::AugmentSkill};
    std::optional<loom::Vector2> enemy;
    bool skillActive = false;
    bool weaponEnabled = true;
    bool collectionGunEnabled = false;
    bool comboStartup = false;

    // The lambdas capture this, so the World must outlive the aim object that holds them and must
    // not be moved meanwhile. In return, a flag changed after this call is seen by the next query.
    LocalAimDirectionInput::Queries Queries() {
        LocalAimDirectionInput::Queries q;
        q.nearestEnemy = [this] { return enemy; };
        // Doubling marks a direction that went through auto-aim: the stick's (1, 0) comes back as
        // (2, 0), which no raw control value equals.
        q.quadrantAutoAim = [](loom::Vector2 joystick) { return joystick * 2.0f; };
        q.weaponDisplayScreenPosition = [] { return std::optional<loom::Vector2>(loom::Vector2{100, 50}); };
        q.hasSkill = [this](ESkillType t) { return skills.count(t) > 0; };
        q.isAnySkillActive = [this] { return skillActive; };
        q.isActiveWeaponEnabled = [this] { return weaponEnabled; };
        q.isCollectionGunEnabled = [this] { return collectionGunEnabled; };
        q.isInComboStartupDuration = [this] { return comboStartup; };
        return q;
    }
};

PlayerInputState Controls() {
    PlayerInputState c;
    c.MoveDirection = {0, 1};
    c.JoystickAimDirection = {1, 0};
    c.MainSkillAimDirection = {0.5f, 0.5f};
    c.AugmentSkillAimDirection = {-0.5f, 0.5f};
    c.MouseAimPosition = {130, 90};
    return c;
}

TEST(PlayerAim, MobileDirectionsFollowSkillsShootingAndTheMoveStick) {
    struct Case {
        const char* what;
        bool aimLock;
        // A plain function pointer accepts only lambdas without captures, so a row can change
        // nothing but the World and controls passed to it.
        void (*setup)(World&, PlayerInputState&);
        loom::Vector2 expected;
    } cases[] = {
        {"move stick", false, [](World&, PlayerInputState&) {}, {0, 1}},
        {"shooting: quadrant auto-aim of the joystick",
         false,
         [](World&, PlayerInputState& c) { c.IsShootPressed = true; },
         {2, 0}},
        {"shooting with a disabled weapon: move stick",
         false,
         [](World& w, PlayerInputState& c) {
             w.weaponEnabled = false;
             c.IsShootPressed = true;
         },
         {0, 1}},
        {"main skill button",
         false,
         [](World&, PlayerInputState& c) { c.IsSkill1Pressed = true; },
         {0.5f, 0.5f}},
        {"augment skill button",
         false,
         [](World&, PlayerInputState& c) { c.IsSkill2Pressed = true; },
         {-0.5f, 0.5f}},
        {"a button of a skill the player lacks",
         false,
         [](World&, PlayerInputState& c) { c.IsSkill3Pressed = true; },
         {0, 1}},
        {"a skill running: the last aim",
         false,
         [](World& w, PlayerInputState& c) {
             // The button is pressed as well, so the row also proves that a running skill outranks
             // it: the answer is not (0.5, 0.5). No direction was asked for before, so (-1, 0) is
             // what a new aim holds as its last one.
             w.skillActive = true;
             c.IsSkill1Pressed = true;
         },
         {-1, 0}},
        {"combo start-up: the last aim",
         false,
         [](World& w, PlayerInputState&) { w.comboStartup = true; },
         {-1, 0}},
        {"aim lock at a hostile",
         true,
         [](World& w, PlayerInputState&) {
             // The vector has length 5 and is expected back as it is, not scaled to length 1.
             w.enemy = loom::Vector2{3, 4};
         },
         {3, 4}},
        {"aim lock without a hostile, skill button: move stick",
         true,
         [](World&, PlayerInputState& c) { c.IsSkill1Pressed = true; },
         {0, 1}},
    };
    for (const Case& c : cases) {
        World world;
        PlayerInputState controls = Controls();
        c.setup(world, controls);
        LocalAimDirectionInput aim(true, world.Queries());
        // A mobile aim starts locked, so the rows with false need this call. Otherwise the main
        // skill row, which has no enemy, would give the move stick (0, 1).
        aim.Local_ToggleAimLock(c.aimLock);
        const loom::Vector2 got = aim.Local_GetUnnormalizedAimDirection(controls);
        EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.what;
    }
}

// The button tests the weapons and skills read: a button counts only with
// its skill or its gun out.
TEST(PlayerAim, ButtonTestsCountOnlyWithTheirSkillOrGun) {
    struct Case {
        const char* what;
        void (*setup)(World&, PlayerInputState&);
        bool main, augment, character, shooting, collecting;
    } cases[] = {
        {"nothing pressed", [](World&, PlayerInputState&) {}, false, false, false, false, false},
        {"all pressed, main and augment skills, weapon out",
         [](World&, PlayerInputState& c) {
             c.IsSkill1Pressed = c.IsSkill2Pressed = c.IsSkill3Pressed = c.IsShootPressed =
                 c.IsCollectPressed = true;
         },
         true, true, false, true, false},
        {"all pressed, character skill only, collection gun out",
         [](World& w, PlayerInputState& c) {
             // Replaces the default set, so the main and augment buttons stop counting although
             // they are still pressed.
             w.skills = {ESkillType::PrimaryCharacterSkill};
             w.weaponEnabled = false;
             w.collectionGunEnabled = true;
             c.IsSkill1Pressed = c.IsSkill2Pressed = c.IsSkill3Pressed = c.IsShootPressed =
                 c.IsCollectPressed = true;
         },
         false, false, true, false, true},
    };
    for (const Case& c : cases) {
        World world;
        PlayerInputState controls = Controls();
        c.setup(world, controls);
        const LocalAimDirectionInput aim(true, world.Queries());
        EXPECT_EQ(aim.Local_IsPressingMainSkillButton(controls), c.main) << c.what;
        EXPECT_EQ(aim.Local_IsPressingAugmentSkillButton(controls), c.augment) << c.what;
        EXPECT_EQ(aim.Local_IsPressingCharacterSkillButton(controls), c.character) << c.what;
        EXPECT_EQ(aim.IsShooting(controls), c.shooting) << c.what;
        EXPECT_EQ(aim.IsCollecting(controls), c.collecting) << c.what;
    }
    // With empty Queries no callback is set, so IsShooting has to answer without calling the
    // weapon query.
    PlayerInputState shoot;
    shoot.IsShootPressed = true;
    EXPECT_FALSE(LocalAimDirectionInput(true, {}).IsShooting(shoot)) << "no weapon query: not shooting";
}

TEST(PlayerAim, ReleasingASkillButtonKeepsTheSkillsAimAndDesktopAimsFromTheWeaponPoint) {
    World world;
    LocalAimDirectionInput mobile(true, world.Queries());
    mobile.Local_ToggleAimLock(false);
    PlayerInputState controls = Controls();
    controls.IsSkill1Pressed = true;
    // Called for its effect, not its result: it stores (0.5, 0.5) as the main skill's aim, which
    // the call after the release must return instead of the move stick's (0, 1).
    mobile.Local_GetUnnormalizedAimDirection(controls);
    controls.IsSkill1Pressed = false;
    const loom::Vector2 kept = mobile.Local_GetUnnormalizedAimDirection(controls);
    EXPECT_FLOAT_EQ(kept.x, 0.5f);
    EXPECT_FLOAT_EQ(kept.y, 0.5f);

    LocalAimDirectionInput desktop(false, world.Queries());
    EXPECT_FALSE(desktop.IsAimLockActivated()) << "desktop starts without the lock, mobile with it";
    EXPECT_TRUE(LocalAimDirectionInput(true, world.Queries()).IsAimLockActivated());
    // The result is the pointer minus the weapon's screen point: (130, 90) - (100, 50) = (30, 40).
    // The move stick in the same controls has no say.
    const loom::Vector2 pointer = desktop.Local_GetUnnormalizedAimDirection(Controls());
    EXPECT_FLOAT_EQ(pointer.x, 30.0f);
    EXPECT_FLOAT_EQ(pointer.y, 40.0f);
}

TEST(PlayerAim, TheMobileAimLockTurnsOnOnlyForASkillThePlayerHas) {
    World world;
    LocalAimDirectionInput aim(true, world.Queries());
    // The lock starts on here, so it has to be switched off first, or the refused request below
    // would prove nothing.
    aim.UpdateMobileAimLock(EUpdateMobileAimLockSource::ShootButton, false);
    EXPECT_FALSE(aim.IsAimLockActivated());
    aim.UpdateMobileAimLock(ESkillType::PrimaryCharacterSkill, true);
    EXPECT_FALSE(aim.IsAimLockActivated()) << "no character skill: the lock stays off";
    aim.UpdateMobileAimLock(ESkillType::MainSkill, true);
    EXPECT_TRUE(aim.IsAimLockActivated());
    // The skill that could not turn the lock on may still turn it off, since ownership matters
    // only for turning on.
    aim.UpdateMobileAimLock(ESkillType::PrimaryCharacterSkill, false);
    EXPECT_FALSE(aim.IsAimLockActivated()) << "turning it off always passes";
    EXPECT_EQ(GetSource(ESkillType::WeaponBasicAttack), EUpdateMobileAimLockSource::UNKNOWN);
    aim.UpdateMobileAimLock(ESkillType::WeaponBasicAttack, true);
    EXPECT_FALSE(aim.IsAimLockActivated()) << "an unknown source is ignored";
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
