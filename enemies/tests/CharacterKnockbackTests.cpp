// Knockback on the host at 60 ticks a second: the push travels, the stun
// starts and ends on exact ticks, and the movement comes back as it was.

#include "EnemyTestKit.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Pushes a walking enemy on the host and follows the knockback by tick: first the travel with a
// dynamic body, then the stun with the movement restored, then the end of the state. Tests read
// the tick just before or after a push, with no frame in between, and count from there. Push takes
// seconds, which become ticks at 60 a second.
struct KnockbackPeers : EnemyPeers {
    void SetUp() override {
        EnemyPeers::SetUp();
        ASSERT_NE(SpawnEnemy(nullptr, kWalker), nullptr);
        devices->RunFrames(5);
    }
    int32_t Tick() {
        auto in = devices->Enter(0);
        return peers[0].runner->tick();
    }
    // Runs frames until the host has simulated `tick`.
    void RunToTick(int32_t tick) {
        for (int guard = 0; guard < 600 && Tick() < tick; ++guard) devices->RunFrame();
    }
    void Push(float travel, float stun) {
        At(0, [&] {
            On<CharacterKnockback>(0)->Network_Knockback(Agents::EKnockbackSource::Hostile,
                                                         {4.0f, 0.0f, 0.0f}, travel, stun);
        });
    }
    loom::physics::Rigidbody2D* Body() { return On<loom::physics::Rigidbody2D>(0); }
};

TEST_F(KnockbackPeers, AShortPushStunsTwelveTicksLaterAndEndsThirtyAfterThat) {
    const int32_t hit = Tick();
    Push(0.2f, 0.5f);
    auto* knockback = On<CharacterKnockback>(0);
    auto* movement = On<CharacterMovement>(0);
    // 0.2 s of travel is 12 ticks and 0.5 s of stun is 30, so the stun runs from hit + 12 to hit +
    // 42.
    EXPECT_EQ(knockback->StartStunTick(), hit + 12);
    EXPECT_EQ(knockback->FinishStunTick(), hit + 42);
    EXPECT_TRUE(knockback->Network_IsInKnockbackState());
    EXPECT_FALSE(movement->Network_IsRigidbodyKinematic()) << "pushed by a dynamic body";
    EXPECT_FALSE(movement->Server_IsObstacleAvoidanceEnabled());

    // One tick short of the stun, the body must still be dynamic; together with the next check
    // this pins the change to one exact tick.
    RunToTick(hit + 11);
    EXPECT_FALSE(movement->Network_IsRigidbodyKinematic());
    RunToTick(hit + 12);
    EXPECT_TRUE(movement->Network_IsRigidbodyKinematic()) << "stopped and restored at the start tick";
    EXPECT_EQ(Body()->velocity(), (loom::Vector2{0.0f, 0.0f}));
    EXPECT_TRUE(movement->Server_IsObstacleAvoidanceEnabled());
    EXPECT_FALSE(On<loom::pathfinding::PathAgent>(0)->canMove()) << "path finding waits for a task";
    // The finish tick is exclusive: the state still holds at hit + 41 and is gone at hit + 42.
    RunToTick(hit + 41);
    EXPECT_TRUE(knockback->Network_IsInKnockbackState());
    RunToTick(hit + 42);
    EXPECT_FALSE(knockback->Network_IsInKnockbackState());
    devices->RunFrames(5);
    EXPECT_FALSE(On<CharacterKnockback>(1)->Network_IsInKnockbackState()) << "the client follows";
}

TEST_F(KnockbackPeers, ASecondPushRestoresWhatWasThereBeforeTheFirst) {
    const int32_t hit = Tick();
    Push(0.2f, 0.5f);
    RunToTick(hit + 5);
    // If this push saved the movement as it finds it, the restore would bring back a dynamic body
    // without avoidance. The state saved by the first push has to survive.
    Push(0.2f, 0.5f);  // lands while the body is dynamic and avoidance off
    const int32_t second = Tick();
    // The new push also restarts the timing, so the stun counts from it and not from the first
    // hit.
    EXPECT_EQ(On<CharacterKnockback>(0)->StartStunTick(), second + 12);
    RunToTick(second + 12);
    EXPECT_TRUE(On<CharacterMovement>(0)->Network_IsRigidbodyKinematic());
    EXPECT_TRUE(On<CharacterMovement>(0)->Server_IsObstacleAvoidanceEnabled());
}

TEST_F(KnockbackPeers, AnImmovableOneStaysPutAndADyingOneStopsAtOnce) {
    At(0, [&] {
        On<CharacterAgent>(0)->GetCharacterStateManager().ApplyBooleanEffect(
            Agents::EBooleanCharacterState::Immovable, 2);
    });
    Push(0.2f, 0.5f);
    // Immovable cancels the movement only: the body stays kinematic with no velocity, while the
    // knockback state is entered as usual.
    EXPECT_TRUE(On<CharacterKnockback>(0)->Network_IsInKnockbackState()) << "the state still runs";
    EXPECT_TRUE(On<CharacterMovement>(0)->Network_IsRigidbodyKinematic());
    EXPECT_EQ(Body()->velocity(), (loom::Vector2{0.0f, 0.0f}));

    At(0, [&] {
        On<CharacterAgent>(0)->GetCharacterStateManager().RemoveBooleanEffect(
            Agents::EBooleanCharacterState::Immovable, 2);
    });
    Push(0.2f, 0.5f);
    // Asserted because the checks after the kill would prove nothing if the body had not been
    // dynamic before it.
    ASSERT_FALSE(On<CharacterMovement>(0)->Network_IsRigidbodyKinematic());
    At(0, [&] {
        // Keeps the dead enemy spawned, so that its components can still be read below.
        On<TreeBehavior>(0)->deathSequence = true;
        On<CharacterHealth>(0)->Network_Kill();
    });
    EXPECT_TRUE(On<CharacterMovement>(0)->Network_IsRigidbodyKinematic());
    EXPECT_EQ(Body()->velocity(), (loom::Vector2{0.0f, 0.0f}));
    // Unlike a push that runs out, death stops the body without turning avoidance back on.
    EXPECT_FALSE(On<CharacterMovement>(0)->Server_IsObstacleAvoidanceEnabled());
}

// Uses the base fixture, since KnockbackPeers would already have spawned a walker. The capture
// starts before the spawn because the first error is written there.
TEST_F(EnemyPeers, WithoutAPathAgentOrBodyWalkingAndPushesAreSkippedWithErrors) {
    loom::ScopedLogCapture log;
    ASSERT_NE(SpawnEnemy(nullptr, kStiff), nullptr);
    EXPECT_TRUE(log->Contains("CharacterMovement has no path agent")) << "said at spawn";
    At(0, [&] {
        auto* movement = On<CharacterMovement>(0);
        movement->Server_SetDestination({3.0f, 3.0f, 0.0f}, 2.0f);
        EXPECT_FALSE(movement->Server_HasPath());
        On<CharacterKnockback>(0)->Network_Knockback(Agents::EKnockbackSource::Hostile, {1.0f, 0.0f, 0.0f},
                                                     0.2f, 0.5f);
        // A push that cannot be carried out must not leave the enemy in the knockback state.
        EXPECT_FALSE(On<CharacterKnockback>(0)->Network_IsInKnockbackState());
    });
    // Either message will do: the push may be refused at the component check or when the force is
    // to be added.
    EXPECT_TRUE(log->Contains(
                    ".CharacterKnockback: No CharacterMovement or Rigidbody component! Cannot knockback!") ||
                log->Contains("CharacterMovement does not have rigidbody! Cannot add force!"));
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
