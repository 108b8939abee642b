// The shot and the turret on the host at 60 ticks a second: the shot goes
// to the nearest of the tree's targets after the anticipation, the turret
// fires on its period and, switched off, keeps the period without firing.

#include "EnemyTestKit.h"
#include "combat/projectiles/KinematicProjectiles.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/data/DataManager.h"
#include "core/data/MapDefinitions.h"
#include "enemies/attacks/DummyCharacterAttack.h"
#include "enemies/attacks/SimpleRangedAttack.h"

namespace Quillmoor::Enemies::testing {
namespace {

using namespace Core::Projectiles;

// Builds an archer, a firing turret and a switched-off turret as templates, then checks on the
// host when and how they shoot. The fixture writes the shared ranged-attack values before any
// enemy is spawned, and the templates point at those shared assets. A test notes a starting tick,
// runs frames until the host's runner reaches an offset from it, and reads the records in the
// shooter's own spawner. The attack and the spawner of one shooter refer to the same projectile
// object, which is what ties a request to the records read back.
inline constexpr const char* kArcher = "EnemiesTest.Archer";
inline constexpr const char* kTurret = "EnemiesTest.Turret";
inline constexpr const char* kIdleTurret = "EnemiesTest.IdleTurret";

// A spawner with one box shot of its own on every peer.
ProjectileBase* ArmSpawner(loom::GameObject& root) {
    // Needs the faction member on the root already, since it is looked up here rather than added.
    // The templates therefore run the shared enemy setup first and call this after it.
    auto* spawner = root.AddComponent<ProjectileSpawner>();
    spawner->SetStore(root.AddComponent<ProjectileSpawnerStore_32>());
    spawner->SetFactionMember(root.GetComponent<Agents::FactionMember>());
    auto* shot = loom::GameObject::Create("Shot", &root);
    SimpleKinematicBoxProjectileFields fields;
    auto* box = shot->AddComponent<SimpleKinematicBoxProjectile>();
    box->Local_SetFields(fields);
    // The child serves as the pattern shots are made from, so it is kept inactive and does not
    // take part in the scene as a shot itself.
    shot->SetActive(false);
    spawner->Local_AddProjectilePrefab(box);
    return box;
}

void RegisterShootingTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // Checking one name is enough, because the archer and both turrets are registered in this one
    // function. The registry outlives a single test, so later set-ups stop here.
    if (registry.Has(kArcher)) return;
    auto enemy = [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterHealth>();
    };
    // The helper lambda is captured by copy: the registry runs this builder long after the
    // function's locals are gone.
    registry.Register(kArcher, [enemy](loom::GameObject& root) {
        enemy(root);
        ProjectileBase* shot = ArmSpawner(root);
        root.AddComponent<SimpleRangedAttack>()->_projectile = shot;
        // The variables declared here are the ones the test reads back by name; the target list
        // among them is filled by hand.
        root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(TestTree(
            "Archer",
            R"(, {"name": "TargetAgents", "type": "AgentList"}, {"name": "AttackStartUp", "type": "Float"},
                                  {"name": "AttackRecovery", "type": "Float"}, {"name": "AttackInterval", "type": "Float"},
                                  {"name": "AttackRange", "type": "Float"})"));
        root.AddComponent<CharacterBehavior>();
        root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().archer);
    });
    for (const char* name : {kTurret, kIdleTurret}) {
        // Compares addresses, not text. That holds because the loop runs over the very same
        // pointer constants.
        const bool enabled = name == kTurret;
        registry.Register(name, [enemy, enabled](loom::GameObject& root) {
            enemy(root);
            ProjectileBase* shot = ArmSpawner(root);
            auto* turret = root.AddComponent<DummyCharacterAttack>();
            turret->_projectile = shot;
            turret->_isAttackEnabled = enabled;
            // Length 2 on purpose: the test expects a recorded y of 1, so a direction passed on
            // without normalising would show.
            turret->_fireDirection = {0.0f, 2.0f};
            root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
        });
    }
}

struct ShootingPeers : EnemyPeers {
    void SetUp() override {
        RegisterShootingTemplates();
        auto& ranged = EnemyAssets::Shared().ranged;
        // Written ahead of the base set-up and again for every test, because the asset is shared
        // between them.
        ranged.AttackStartUp = 0.3f;
        ranged.AttackRecovery = 0.5f;
        ranged.AttackInterval = 1.5f;
        ranged.AttackRange = 5.0f;
        ranged.AttackAnticipationDuration = 0.2f;
        EnemyPeers::SetUp();
    }
    int32_t Tick() {
        // The named scope object keeps the host's context entered until the tick has been read.
        auto in = devices->Enter(0);
        return peers[0].runner->tick();
    }
    void RunToTick(int32_t tick) {
        // The tick is read before each frame, so a target already reached runs no frame. If the
        // runner stalls, the loop gives up after 900 frames and leaves the failure to the caller's
        // expectations.
        for (int guard = 0; guard < 900 && Tick() < tick; ++guard) devices->RunFrame();
    }
    // What the host's spawner of `agent` has fired so far.
    std::vector<ProjectileNetworkData> Fired(CharacterAgent* agent) {
        // Collects from slot 0 on every call, so the result covers the whole test so far: a second
        // shot shows up as size 2 with the new record at index 1.
        std::vector<ProjectileNetworkData> fired;
        At(0, [&] {
            auto* spawner = agent->GetComponent<ProjectileSpawner>();
            for (int slot = 0; slot < spawner->NetworkProjectileCount(); ++slot) {
                fired.push_back(spawner->Store()->ReadRecord(slot));
            }
        });
        return fired;
    }
};

TEST_F(ShootingPeers, TheShotGoesToTheNearestTargetAfterTheAnticipation) {
    auto at = [](float x, float y) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition({x, y, 2.0f});
        return request;
    };
    // One target is 6 units to the left, beyond the range of 5, and the other 3 units above. The
    // farther one is also listed first, so taking the first entry would give a shot along negative
    // x instead of positive y.
    CharacterAgent* far = SpawnEnemy(at(-6.0f, 0.0f));
    CharacterAgent* near = SpawnEnemy(at(0.0f, 3.0f));
    CharacterAgent* archer = SpawnEnemy(at(0.0f, 0.0f), kArcher);
    ASSERT_TRUE(far && near && archer);
    devices->RunFrames(3);
    int32_t asked = 0;
    At(0, [&] {
        auto* behavior = archer->GetComponent<CharacterBehavior>();
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("AttackStartUp"), 0.3f);
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("AttackRecovery"), 0.5f);
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("AttackInterval"), 1.5f);
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("AttackRange"), 5.0f);
        *behavior->Server_TryGetAgentListVariable("TargetAgents") = {far, near};
        // 0.2 s at 60 ticks a second is 12 ticks.
        EXPECT_EQ(archer->GetComponent<SimpleRangedAttack>()->AnticipationTicks(), 12);
        asked = peers[0].runner->tick();
        archer->GetComponent<SimpleRangedAttack>()->Attack("");
    });
    // Tick +11 is one short of the 12 of anticipation, so no record may exist yet; +13 is one past
    // it, which leaves the firing tick time to finish.
    RunToTick(asked + 11);
    EXPECT_TRUE(Fired(archer).empty());
    RunToTick(asked + 13);
    const auto fired = Fired(archer);
    ASSERT_EQ(fired.size(), 1u);
    const loom::Vector3 direction(fired[0].FireDirection);
    EXPECT_NEAR(direction.x, 0.0f, 1e-3f);
    EXPECT_GT(direction.y, 0.0f) << "towards the nearer target above";
    EXPECT_FLOAT_EQ(fired[0].FireSpeed, 10.0f) << "no map scaling";

    // The map's projectile speed scaling, in place by the time the shot
    // leaves though not yet when the attack began.
    MapScalingSO scalingData;
    scalingData._mapScalingDataList = {{MapScalingDataKey::EnemyProjectileSpeedScaling, 1.5f}};
    At(0, [&] {
        asked = peers[0].runner->tick();
        archer->GetComponent<SimpleRangedAttack>()->Attack("");
    });
    // Halfway through the 12 ticks, so the scaling appears after the request and before the shot.
    // The speed then goes from 10 to 10 × 1.5 = 15.
    RunToTick(asked + 6);
    At(0,
       [&] { loom::GameObject::Create("Scaling")->AddComponent<MapScaling>()->_baseScaling = &scalingData; });
    RunToTick(asked + 13);
    const auto scaled = Fired(archer);
    ASSERT_EQ(scaled.size(), 2u);
    EXPECT_FLOAT_EQ(scaled[1].FireSpeed, 15.0f) << "the speed multiplier is read when the shot is fired";
    // The scaling component points at a local of this test and is reached through a global
    // instance, so it is destroyed before the test ends.
    At(0, [&] { loom::Object::Destroy(MapScaling::Instance()->gameObject()); });
}

TEST_F(ShootingPeers, TheTurretFiresEveryThirtyTicksAndSwitchedOffKeepsItsPeriod) {
    CharacterAgent* turret = SpawnEnemy(nullptr, kTurret);
    CharacterAgent* idle = SpawnEnemy(nullptr, kIdleTurret);
    ASSERT_TRUE(turret && idle);
    int32_t first = 0, idleFirst = 0;
    At(0, [&] {
        // The first shot's tick is taken from the attack itself, so the offsets below do not
        // depend on how long spawning took.
        first = turret->GetComponent<DummyCharacterAttack>()->NextShotTick();
        idleFirst = idle->GetComponent<DummyCharacterAttack>()->NextShotTick();
    });
    // One tick past the third shot and well short of the fourth at +90, which makes the count
    // exactly three.
    RunToTick(first + 61);
    const auto fired = Fired(turret);
    ASSERT_EQ(fired.size(), 3u) << "at +0, +30 and +60";
    const loom::Vector3 direction(fired[0].FireDirection);
    EXPECT_NEAR(direction.x, 0.0f, 1e-3f);
    EXPECT_NEAR(direction.y, 1.0f, 1e-3f) << "normalised";
    EXPECT_TRUE(Fired(idle).empty());
    // The idle turret's schedule has stepped over +0, +30 and +60 as well, so its next tick is
    // +90. The wait was counted from the other turret's first shot, so this relies on both having
    // spawned close together.
    At(0, [&] { EXPECT_EQ(idle->GetComponent<DummyCharacterAttack>()->NextShotTick(), idleFirst + 90); });
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
