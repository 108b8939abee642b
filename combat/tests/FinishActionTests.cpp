// What finished projectiles leave behind: respawn chains of a bounded
// length, spawns that a respawn suppresses, and the directions new shots
// take.

#include <gtest/gtest.h>

#include <cmath>

#include "combat/projectiles/KinematicProjectiles.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/SpawnProjectileActions.h"
#include "combat/tests/CombatTestKit.h"
#include "core/services/Logger.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Templates.h"
#include "platform/net/tests/NetTestKit.h"

namespace Quillmoor::Core::Projectiles {
namespace {

using loom::net::GameMode;
using loom::net::testing::NetFixture;
using loom::net::testing::Peer;
using Testing::RegisterSpawnerTemplate;
using Testing::SpawnerHost;
using D = ESpawnProjectileDirection;

// Lets actions be added to a template while no spawner exists yet.
struct NoBuilder final : IProjectileActionContext {
    ProjectileSpawner* Spawner() const override { return nullptr; }
};

// Sets up the services, a spawner template with a 32-record store and a parent for the projectile
// templates. Tests build their shots with MakeBox and then list them in SpawnerHost::templates,
// before the spawner is spawned.
struct FinishFixture : NetFixture {
    FinishFixture() {
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        loom::GameObject::Create("Global")->AddComponent<Global>();
        root = loom::GameObject::Create("Templates");
        // The projectile templates hang below this object, so they must outlive a scene load.
        loom::GameObject::DontDestroyOnLoad(root);
        RegisterSpawnerTemplate<ProjectileSpawnerStore_32>("Spawner32");
        // This is the base fixture's list of template names; SpawnerHost::templates is a separate
        // list that holds pointers to the template components.
        templates.push_back("Spawner32");
    }
    // The static list outlives the fixture, and its pointers would dangle in the next test if they
    // stayed.
    ~FinishFixture() override { SpawnerHost::templates.clear(); }

    // A short-lived box (a tenth of a second) that ends without impact.
    SimpleKinematicBoxProjectile* MakeBox(const std::string& name) {
        // The registered function runs for every instance, so the fields are set anew on each box
        // and not just on the template returned below.
        loom::TemplateRegistry::Instance().Register(name, [](loom::GameObject& object) {
            auto* box = object.AddComponent<SimpleKinematicBoxProjectile>();
            SimpleKinematicBoxProjectileFields fields;
            fields.MaxTime = 0.1f;
            box->Local_SetFields(fields);
        });
        templates.push_back(name);
        loom::GameObject* object = loom::Instantiate(name);
        object->SetActive(false);
        object->SetParent(root);
        return object->GetComponent<SimpleKinematicBoxProjectile>();
    }

    loom::GameObject* root = nullptr;
    loom::ScopedLogCapture log;
    NoBuilder noBuilder;
};

// One shot is fired and everything after it comes from finish actions. Three respawns, then one
// child, make five records in slots 0 to 4, which are read back once all have ended.
TEST_F(FinishFixture, ARespawnChainEndsAfterItsCountAndSuppressesLaterSpawns) {
    SimpleKinematicBoxProjectile* shot = MakeBox("ChainShot");
    SimpleKinematicBoxProjectile* child = MakeBox("ChildShot");
    auto respawn = std::make_shared<RespawnProjectileActionFields>();
    respawn->SpawnDirection = D::RelativeOffsetAngleToFireDirection;
    respawn->OffsetAngle = 90.0f;
    // Counts the respawns and not the shots: 3 gives four generations, the fired one included.
    respawn->RespawnCount = 3;
    shot->Local_AddProjectileAction<RespawnProjectileAction>(respawn, noBuilder);
    // Listed after the respawn: it fires only once the chain stops respawning.
    shot->Local_AddProjectileAction<SpawnProjectileAction>(std::make_shared<SpawnProjectileActionFields>(),
                                                           noBuilder);
    // Adding the action gives it default fields, so the prefab is filled in afterwards on the
    // template's own action.
    shot->GetComponent<SpawnProjectileAction>()->Configure().ProjectilePrefab = child;
    // The position in this list becomes the PrefabId: shot is 0 and child is 1, as the checks
    // below expect.
    SpawnerHost::templates = {shot, child};

    Peer& solo = MakePeer("Solo");
    ASSERT_TRUE(Start(solo, GameMode::Single).ok);
    auto* spawner = solo.runner->Spawn("Spawner32")->GetComponent<ProjectileSpawner>();
    bool fired = false;
    // The host calls this on each tick, so the flag keeps it to a single shot. The captures are
    // locals of the test, which is fine because the frames run before it returns.
    spawner->GetComponent<SpawnerHost>()->fire = [&](ProjectileSpawner& s, loom::net::NetworkRunner&) {
        if (!fired) s.Network_SpawnProjectile(shot, loom::Vector3(1, 1, 0), loom::Vector3(1, 0, 0));
        fired = true;
    };
    // Generations live one after another for a tenth of a second each, so the whole chain must fit
    // into these frames.
    Frames(120);

    // The fired one and three generations, each turned a quarter further;
    // then the last generation fires the child once.
    ASSERT_EQ(spawner->NetworkProjectileCount(), 5);
    // The turn adds up from one generation to the next, at 0, 90, 180 and 270 degrees, and these
    // are the cosines. Had each turn started from the first direction, slot 2 would show 0 instead
    // of -1.
    const float expectedX[] = {1, 0, -1, 0};
    for (int slot = 0; slot < 4; ++slot) {
        const ProjectileNetworkData data = spawner->Store()->ReadRecord(slot);
        // The count travels in the record: 0 for the fired shot, one more with each respawn, and
        // at 3 the chain stops.
        EXPECT_EQ(data.RespawnCount, slot) << slot;
        EXPECT_EQ(data.PrefabId, 0) << slot;
        EXPECT_NEAR(data.FireDirection.x, expectedX[slot], 1e-5f) << slot;
        EXPECT_TRUE(data.IsFinished()) << slot;
    }
    const ProjectileNetworkData last = spawner->Store()->ReadRecord(3);
    const ProjectileNetworkData spawned = spawner->Store()->ReadRecord(4);
    EXPECT_EQ(spawned.PrefabId, 1);
    EXPECT_FLOAT_EQ(spawned.FirePosition.z, 2.0f) << "children start at the flying depth";
    // The child starts where its parent ended, a tenth of a second along the parent's velocity.
    // The last generation flies along negative y, so its x hardly changes.
    EXPECT_NEAR(spawned.FirePosition.x, last.FirePosition.x + last.FireVelocity().x * 0.1f, 1e-3f);
}

// Two shots expire in flight without respawning, and then the respawn is called directly with a
// record that did impact but has no position.
TEST_F(FinishFixture, RespawnOnlyOnImpactWaitsForAnImpactAndTheOriginIsRefused) {
    SimpleKinematicBoxProjectile* shot = MakeBox("ImpactShot");
    auto respawn = std::make_shared<RespawnProjectileActionFields>();
    respawn->SpawnDirection = D::FireDirection;
    respawn->RespawnOnlyOnImpact = true;
    shot->Local_AddProjectileAction<RespawnProjectileAction>(respawn, noBuilder);
    SpawnerHost::templates = {shot};

    Peer& solo = MakePeer("Solo");
    ASSERT_TRUE(Start(solo, GameMode::Single).ok);
    auto* spawner = solo.runner->Spawn("Spawner32")->GetComponent<ProjectileSpawner>();
    // The template's own action data, so the respawn can be called without waiting for a shot to
    // finish.
    const auto& respawnData = shot->GetComponent<RespawnProjectileAction>()->ActionData();
    int shots = 0;
    // Starts as true so that the check below also fails if the direct call is not reached.
    bool respawnedAtOrigin = true;
    spawner->GetComponent<SpawnerHost>()->fire = [&](ProjectileSpawner& s, loom::net::NetworkRunner&) {
        FireParameter still;
        still.Number = 0.0f;
        // One that expires, one with no speed; later an impact at the origin.
        if (shots == 0) s.Network_SpawnProjectile(shot, loom::Vector3(1, 1, 0), loom::Vector3(1, 0, 0));
        if (shots == 1)
            s.Network_SpawnProjectile(shot, loom::Vector3(2, 2, 0), loom::Vector3(1, 0, 0),
                                      {{"speed", still}});
        // By tick 40 both shots have had time to expire, so the direct call does not mix with
        // their finish.
        if (shots == 40) {
            ProjectileNetworkData atOrigin;
            // Marked as impacted so that the impact condition is met and the refusal comes from
            // the position, which was left at its default.
            atOrigin.SetImpacted({0.5f, 0, 0});
            respawnedAtOrigin =
                respawnData->Network_RespawnProjectileOnFinished(*shot, *s.Context(), atOrigin, {});
        }
        ++shots;
    };
    Frames(60);
    EXPECT_EQ(spawner->NetworkProjectileCount(), 2) << "an expiry is no impact";
    EXPECT_FALSE(respawnedAtOrigin) << "a refused respawn does not count";
    // The message ties the refusal to the position and rules out some other reason for a false
    // result.
    EXPECT_TRUE(log->Contains("because firePosition is at default position (0, 0, 0)"));
}

TEST(SpawnDirections, FixedRulesAndTheirFallbacks) {
    loom::Engine engine{loom::ManualClockOptions()};
    loom::ScopedLogCapture log;
    auto* parent = loom::GameObject::Create("Parent")->AddComponent<SimpleKinematicBoxProjectile>();
    // No runner, tick 0 and no spawner: there is nothing to return to, and no hostile exists in
    // this world.
    ProjectileContext context(nullptr, 0, nullptr);
    ProjectileNetworkData data;
    data.FireDirection = loom::Vector3(1, 0, 0);

    // A row names a rule and what it must give; where the result is invalid, the expected
    // direction is zero. With the fallback that turns the fire direction, an offset of 0 leaves
    // (1, 0, 0) as it was.
    struct Case {
        const char* name;
        D direction;
        float offsetAngle;
        bool onlyIfTarget;
        D fallback;
        loom::Vector3 expected;
        bool invalid;
    } cases[] = {
        {"the fire direction", D::FireDirection, 0, false, D::FireDirection, {1, 0, 0}, false},
        {"turned counter-clockwise",
         D::RelativeOffsetAngleToFireDirection,
         90,
         false,
         D::FireDirection,
         {0, 1, 0},
         false},
        {"turned clockwise",
         D::RelativeOffsetAngleToFireDirection,
         -90,
         false,
         D::FireDirection,
         {0, -1, 0},
         false},
        {"no agent to return to", D::BackToSpawner, 0, false, D::FireDirection, {}, true},
        {"no hostile: the fallback",
         D::NearestHostile,
         0,
         false,
         D::RelativeOffsetAngleToFireDirection,
         {1, 0, 0},
         false},
        {"no hostile and a target required", D::FurthestHostile, 0, true, D::FireDirection, {}, true},
        {"an unusable fallback", D::NearestHostile, 0, false, D::BackToSpawner, {}, true},
        {"an unknown rule", static_cast<D>(9), 0, false, D::FireDirection, {}, true},
    };
    for (const auto& c : cases) {
        SpawnProjectileActionData action;
        action.Settings.SpawnDirection = c.direction;
        action.Settings.OffsetAngle = c.offsetAngle;
        action.Settings.SpawnOnlyIfHaveTargetInRadius = c.onlyIfTarget;
        action.Settings.FallbackSpawnDirection = c.fallback;
        // The direction is handed in beside the settings that name it, so both are filled from the
        // same row.
        const auto [direction, invalid] = SpawnProjectileActionUtilities::GetFireDirection(
            action, c.direction, {3, 3, 0}, *parent, context, data);
        EXPECT_EQ(invalid, c.invalid) << c.name;
        EXPECT_NEAR(direction.x, c.expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(direction.y, c.expected.y, 1e-5f) << c.name;
    }
    // Comes from the row with value 9, which matches no rule.
    EXPECT_TRUE(log->Contains("SpawnProjectileAction: Did not handle Unknown! Unable to fire"));

    SpawnProjectileActionData random;
    // The draws differ, so only what holds for each of them is checked: valid, of unit length and
    // flat in z.
    for (int i = 0; i < 20; ++i) {
        const auto [direction, invalid] = SpawnProjectileActionUtilities::GetFireDirection(
            random, D::Random, {3, 3, 0}, *parent, context, data);
        EXPECT_FALSE(invalid);
        EXPECT_NEAR(direction.magnitude(), 1.0f, 1e-4f);
        EXPECT_EQ(direction.z, 0.0f);
    }
}

}  // namespace
}  // namespace Quillmoor::Core::Projectiles
