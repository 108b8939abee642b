// The player's move: the capped force per tick, the speed's networked
// accuracy, and the modifiers that change direction, speed and body.

#include <gtest/gtest.h>

#include <cmath>

#include "agents/player/Move.h"
#include "agents/player/PlayerKnockback.h"

namespace Quillmoor::Agents::testing {
namespace {

// Integrates the force over one tick as the physics step does.
struct FakeBody : IMoveBody {
    // With a mass of 2, a force that left the mass out would give only half the velocity change
    // the tests expect.
    loom::Vector2 velocity;
    loom::Vector2 force;
    float mass = 2.0f;
    bool kinematic = false;
    loom::Vector2 Velocity() const override { return velocity; }
    void SetVelocity(loom::Vector2 v) override { velocity = v; }
    float Mass() const override { return mass; }
    void AddForce(loom::Vector2 f) override { force += f; }
    void SetKinematic(bool k) override { kinematic = k; }
    void Step(float dt) {
        velocity += force / mass * dt;
        // Clearing the force keeps one tick's push from being integrated again on the next.
        force = {};
    }
};

constexpr float kTick = 1.0f / 60.0f;

struct MoveTest : ::testing::Test {
    FakeBody body;
    float multiplier = 1.0f;
    // The lambda reads the multiplier at each call, so a test can change it after construction.
    // The body is declared first because the move is built on it.
    Move move{body, [this] { return multiplier; }};
    // Without a speed pointer the move starts at its default of 2.4, which the tests below rely
    // on.
    void SetUp() override { move.OnSpawned(nullptr, {1.0f, 0.0f}); }
    // Input comes first and the physics step second, so the velocity read after a tick already
    // includes that tick's force.
    void Tick(loom::Vector2 stick, float timeScale = 1.0f) {
        move.HandleInput(stick, kTick, timeScale);
        body.Step(kTick);
    }
};

TEST_F(MoveTest, AccelerationCapsTheVelocityChangePerTick) {
    Tick({1.0f, 0.0f});
    EXPECT_NEAR(body.velocity.x, 20.0f / 60.0f, 1e-5f);  // 0.333 per tick at 20
    // Seven ticks at 0.333 give 2.333, and the eighth needs only the last 0.067. The remaining
    // ticks show that the speed holds at 2.4.
    for (int i = 0; i < 10; ++i) Tick({1.0f, 0.0f});
    EXPECT_NEAR(body.velocity.x, 2.4f, 1e-4f);  // reached, not exceeded
    Tick({1.0f, 0.0f});
    EXPECT_NEAR(body.velocity.x, 2.4f, 1e-4f);
    // Releasing the stick brakes at the same rate.
    Tick({});
    EXPECT_NEAR(body.velocity.x, 2.4f - 20.0f / 60.0f, 1e-4f);
    // A small change is reached within one tick.
    body.velocity = {0.1f, 0.0f};
    // Stopping from 0.1 needs less than the 0.333 allowed per tick, so the brake lands on zero
    // instead of overshooting to -0.233.
    Tick({});
    EXPECT_NEAR(body.velocity.x, 0.0f, 1e-6f);
}

TEST_F(MoveTest, SpeedIsStoredAtOneDecimalHalvesAwayFromZero) {
    // The pairs sit around the halves: 2.44 goes down and 2.45 up, while -0.05 moves away from
    // zero to -0.1.
    const std::pair<float, float> cases[] = {{2.44f, 2.4f}, {2.45f, 2.5f}, {-0.05f, -0.1f},
                                             {0.04f, 0.0f}, {3.0f, 3.0f},  {-2.46f, -2.5f}};
    for (auto [set, stored] : cases) {
        move.Network_SetSpeed(set);
        EXPECT_FLOAT_EQ(move.Network_CurrentSpeed(), stored) << set;
    }
    move.Network_ResetSpeed();
    EXPECT_FLOAT_EQ(move.Network_CurrentSpeed(), 2.4f);
    float catSpeed = 2.0f + 0.05f * 7.0f;  // agility 7
    move.OnSpawned(&catSpeed, {1.0f, 0.0f});
    EXPECT_FLOAT_EQ(move.Network_CurrentSpeed(), 2.4f);  // 2.35 stored as 2.4
}

TEST_F(MoveTest, NoForceAtTimeScaleZero) {
    // HandleInput is called without the body's step, which would clear the force before it could
    // be checked.
    move.HandleInput({1.0f, 0.0f}, kTick, 0.0f);
    EXPECT_EQ(body.force, loom::Vector2{});
}

TEST_F(MoveTest, ModifiersChangeSpeedAndDirection) {
    multiplier = 1.5f;
    EXPECT_FLOAT_EQ(move.Network_GetRuntimeSpeed(), 2.4f * 1.5f);
    move.Network_SetIgnoreSpeedMultiplier(true);
    EXPECT_FLOAT_EQ(move.Network_GetRuntimeSpeed(), 2.4f);

    // One listed source is enough to bring the speed to zero, whatever the multiplier settings
    // say.
    move.Network_AddImmobile(3);
    EXPECT_FLOAT_EQ(move.Network_GetRuntimeSpeed(), 0.0f);
    move.Network_RemoveImmobile(3);

    // Unstoppable steers by the last direction moved, whatever the stick.
    Tick({0.0f, -0.5f});
    move.Network_AddUnstoppable(1);
    // The last stick was half tilted at {0, -0.5}, yet the result has length 1: only its direction
    // is remembered.
    const loom::Vector2 d = move.Network_GetRuntimeDirection({1.0f, 0.0f});
    EXPECT_NEAR(d.x, 0.0f, 1e-6f);
    EXPECT_NEAR(d.y, -1.0f, 1e-6f);
    move.Network_RemoveUnstoppable(1);
    // With the source gone the stick comes back unchanged, its half length included.
    EXPECT_EQ(move.Network_GetRuntimeDirection({0.5f, 0.0f}), (loom::Vector2{0.5f, 0.0f}));

    // A full list refuses the next source instead of overrunning it.
    for (int i = 0; i < Move::MAX_IMMOBILE_SOURCES; ++i) EXPECT_TRUE(move.Network_AddImmobile(i));
    // Source 3 was removed above, so the loop had every slot free. Source 99 isn't listed yet and
    // would need one slot more.
    EXPECT_FALSE(move.Network_AddImmobile(99));
}

TEST_F(MoveTest, AnOverrideVelocityIsRepairedOnceWhileAccelerationIsOff) {
    move.Network_SetAccelerationEnabled(false);
    move.Network_OverrideRigidbodyVelocity({5.0f, 0.0f});
    // Writing to the body directly goes round the move, which still holds {5, 0} as the velocity
    // to restore.
    body.velocity = {1.0f, 0.0f};  // as after a resimulation
    move.HandleInput({}, kTick, 1.0f);
    EXPECT_EQ(body.velocity, (loom::Vector2{5.0f, 0.0f}));
    body.velocity = {1.0f, 0.0f};
    move.HandleInput({}, kTick, 1.0f);
    EXPECT_EQ(body.velocity, (loom::Vector2{1.0f, 0.0f}));  // checked once only
    EXPECT_EQ(body.force, loom::Vector2{});
}

TEST_F(MoveTest, KinematicWhileAnySourceIsListedAndGhostWhileIntangible) {
    move.Local_SetRigidbodyKinematic(EDisableDynamicRigidbodySource::IsDead);
    move.Local_SetRigidbodyKinematic(EDisableDynamicRigidbodySource::IsTeleporting);
    // Each source is removed on its own: with death gone, teleporting still keeps the body
    // kinematic.
    move.Local_SetRigidbodyDynamic(EDisableDynamicRigidbodySource::IsDead);
    EXPECT_TRUE(body.kinematic);
    move.Local_SetRigidbodyDynamic(EDisableDynamicRigidbodySource::IsTeleporting);
    EXPECT_FALSE(body.kinematic);

    EXPECT_STREQ(move.FeetLayer(), "Player");
    move.Network_EnableIntangible(EEnableIntangibleSource::GearSkill);
    EXPECT_STREQ(move.FeetLayer(), "GhostCharacter");
    move.Network_DisableIntangible(EEnableIntangibleSource::GearSkill);
    // Buffs are a second way to become intangible, listed by id apart from the enum sources.
    // Either one puts the feet on the ghost layer.
    move.Network_AddIntangibleBuff(4);
    EXPECT_TRUE(move.Network_IsIntangible());
    move.Network_RemoveIntangibleBuff(4);
    EXPECT_STREQ(move.FeetLayer(), "Player");
}

}  // namespace
}  // namespace Quillmoor::Agents::testing

namespace Quillmoor::Agents::testing {
namespace {

struct ImpulseBody : IMoveBody {
    loom::Vector2 velocity;
    loom::Vector2 Velocity() const override { return velocity; }
    void SetVelocity(loom::Vector2 v) override { velocity = v; }
    float Mass() const override { return 1.0f; }
    void AddForce(loom::Vector2) override {}
    void SetKinematic(bool) override {}
};

TEST(PlayerKnockbackSequence, PushStopAtTheStunTickAndEndAtTheFinishTick) {
    ImpulseBody body;
    Move move{body, {}};
    bool teleporting = false;
    // The push is added to the velocity at once, so its effect can be read right after the call
    // without a physics step.
    PlayerKnockback knockback{move, [&](loom::Vector2 f) { body.velocity += f; },
                              [&] { return teleporting; }};
    knockback.OnSpawned();

    knockback.DisableHostileKnockback(EDisableHostileKnockbackSource::GearSkill);
    knockback.Network_Knockback(EKnockbackSource::Hostile, {3.0f, 0.0f}, 0.2f, 0.5f, 100, 60);
    EXPECT_EQ(body.velocity, loom::Vector2{});  // dropped during the gear skill
    knockback.Network_Knockback(EKnockbackSource::Self, {3.0f, 0.0f}, 0.2f, 0.5f, 100, 60);
    EXPECT_EQ(body.velocity, (loom::Vector2{3.0f, 0.0f}));
    // At 60 ticks a second, 0.2 s is 12 ticks, so the stun starts at 100 + 12 = 112. The 0.5 s
    // stun adds 30, which ends it at 142.
    EXPECT_EQ(knockback.Ticks().startStunTick, 112);
    EXPECT_EQ(knockback.Ticks().finishStunTick, 142);

    for (int32_t tick = 101; tick < 112; ++tick) knockback.FixedUpdateNetwork(tick);
    EXPECT_EQ(body.velocity.x, 3.0f);
    // The stun tick stops the body but doesn't end the knockback, which lasts until the finish
    // tick.
    knockback.FixedUpdateNetwork(112);
    EXPECT_EQ(body.velocity, loom::Vector2{});
    EXPECT_TRUE(knockback.IsInKnockbackState());
    knockback.FixedUpdateNetwork(142);
    EXPECT_FALSE(knockback.IsInKnockbackState());

    teleporting = true;
    // Hostile knockback is allowed again here, which leaves teleporting as the one reason for the
    // next push to be refused.
    knockback.EnableHostileKnockback(EDisableHostileKnockbackSource::GearSkill);
    knockback.Network_Knockback(EKnockbackSource::Hostile, {1.0f, 0.0f}, 0.2f, 0.5f, 200, 60);
    EXPECT_FALSE(knockback.IsInKnockbackState());
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
