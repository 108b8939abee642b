// A player's shot on its whole road into an enemy: the shooter's projectile
// flies on the host, the enemy's hitbox hands its damage to the character's
// health, both peers show the number, and a lethal shot pays out once and
// despawns the enemy after its fade.

#include "EnemyTestKit.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/KinematicProjectiles.h"
#include "combat/projectiles/ProjectileActionKindFields.h"
#include "combat/projectiles/ProjectileActions.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/net/LagCompensation.h"

namespace Quillmoor::Enemies::testing {
namespace {

using namespace Core::Projectiles;

// Builds its damaging box shot on every peer and fires it to the right on
// the host when asked.
class TestShooter final : public loom::net::NetworkBehaviour, public IProjectileActionContext {
public:
    LOOM_COMPONENT(TestShooter)
    static inline int32_t basePotency = 30;
    // Set by Spawned on each peer. The tests fire only through the host's shooter, which passes
    // its own copy to the spawner as the prefab to shoot.
    ProjectileBase* shot = nullptr;
    ProjectileSpawner* Spawner() const override { return GetComponent<ProjectileSpawner>(); }
    void Fire() {
        Spawner()->Network_SpawnProjectile(shot, loom::Vector3(0.0f, 0.0f, 0.0f),
                                           loom::Vector3(1.0f, 0.0f, 0.0f));
    }

protected:
    // The order matters for the kit: the shot gets its damage action first, is then listed with
    // the spawner, and only then is the spawner's own OnSpawned run, so the spawner starts with a
    // finished prefab. Running this on every peer gives the client the same prefab list as the
    // host.
    void Spawned() override {
        ProjectileSpawner* spawner = Spawner();
        spawner->SetFactionMember(GetComponent<Agents::FactionMember>());
        loom::GameObject* prefab = loom::Instantiate("EnemiesTest.Shot");
        // This object is the pattern for shots and not a shot itself, so it stays inactive below
        // the shooter and takes no part in the flight.
        prefab->SetActive(false);
        prefab->SetParent(gameObject(), false);
        shot = prefab->GetComponent<ProjectileBase>();
        auto damage = std::make_shared<DamageActionFields>();
        // The static potency is copied here, at the spawn. Changing it afterwards leaves this
        // shooter's shot as it was.
        damage->BasePotency = basePotency;
        damage->PotencyFluctuation = 0.0f;
        shot->Local_AddProjectileAction<DamageAction>(damage, *this);
        spawner->Local_AddProjectilePrefab(shot);
        spawner->OnSpawned();
    }
    // The spawner is moved by hand: without these two forwards its projectiles would neither
    // advance nor be drawn.
    void FixedUpdateNetwork() override { Spawner()->OnFixedUpdate(); }
    void Render() override { Spawner()->OnRender(); }
};

inline constexpr const char* kShooter = "EnemiesTest.Shooter";
inline constexpr const char* kHittable = "EnemiesTest.Hittable";

// Templates live in a registry shared by the tests of the process. All three are registered in one
// go, so finding the shooter's name is enough to know that the others are there too.
void RegisterRoadTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kShooter)) return;
    registry.Register("EnemiesTest.Shot", [](loom::GameObject& root) {
        SimpleKinematicBoxProjectileFields fields;
        fields.DefaultSpeed = 10.0f;
        root.AddComponent<SimpleKinematicBoxProjectile>()->Local_SetFields(fields);
    });
    registry.Register(kShooter, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Player));
        root.AddComponent<ProjectileSpawner>()->SetStore(root.AddComponent<ProjectileSpawnerStore_32>());
        root.AddComponent<TestShooter>();
    });
    // The test enemy with a hitbox whose receiver is the character's health.
    registry.Register(kHittable, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<loom::net::HitboxRoot>();
        auto* health = root.AddComponent<CharacterHealth>();
        health->_healthBar = root.AddComponent<TestHealthBar>();
        root.AddComponent<TestFadeOut>();
        root.AddComponent<TreeBehavior>();
        auto* member = root.AddComponent<Agents::FactionMember>();
        member->SetDesignTimeFaction(Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        // The hitbox sits on a child, while the health sits on the root. The callbacks component
        // joins them: it carries the root's faction member and lists the health as a receiver of
        // hits.
        auto* body = loom::GameObject::Create("Body", &root);
        body->AddComponent<loom::net::Hitbox>()->boxExtents = {0.5f, 0.5f, 0.0f};
        auto* callbacks = body->AddComponent<HitboxCallbacks>();
        callbacks->_factionMember = member;
        callbacks->AddCallback(health);
        root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
    });
}

// Puts a shooter and, 3 units to its right, the hittable enemy on the host, then waits until the
// client has the enemy too. The shooter is kept as a network id and looked up again for each shot,
// so no pointer is held across frames.
struct HitRoad : EnemyPeers {
    void SetUp() override {
        RegisterRoadTemplates();
        EnemyPeers::SetUp();
        // Subscribed within the host's scope, so the list holds what the host's hub delivers, in
        // the order of delivery.
        At(0, [&] {
            auto* hub = MessageHubSingleton::Instance();
            hub->Subscribe<KilledEnemyServerEvent>(
                [&](const KilledEnemyServerEvent&) { events.push_back("Killed"); });
            hub->Subscribe<ServerGainExpEvent>([&](const ServerGainExpEvent&) { events.push_back("Exp"); });
            hub->Subscribe<DealDamageServerEvent>(
                [&](const DealDamageServerEvent&) { events.push_back("Damage"); });
        });
        shooter = Spawn(0, kShooter)->id();
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition({3.0f, 0.0f, 0.0f});
        ASSERT_NE(SpawnEnemy(request, kHittable), nullptr);
        devices->RunFrames(20);
        ASSERT_NE(On<CharacterHealth>(1), nullptr);
    }
    void Fire() {
        At(0, [&] { peers[0].runner->FindObject(shooter)->GetComponent<TestShooter>()->Fire(); });
    }
    // The potency is static and would otherwise carry 5000 over into the next test's shooter.
    void TearDown() override { TestShooter::basePotency = 30; }
    loom::net::NetworkId shooter{};
    std::vector<std::string> events;
};

TEST_F(HitRoad, APlayersShotHurtsTheEnemyAndBothPeersShowTheNumber) {
    Fire();
    devices->RunFrames(40);  // 3 units at 10 a second, and the way back
    // The host's number serves as the reference for both peers, so the test does not depend on how
    // potency becomes damage.
    const std::vector<int32_t> shown = On<TestHealthBar>(0)->popups;
    ASSERT_EQ(shown.size(), 1u) << "one hit, once";
    EXPECT_GT(shown[0], 0);
    for (size_t peer : {0u, 1u}) {
        SCOPED_TRACE(peer);
        // The enemy starts with 120 HP; a shown 30, for example, would have to leave 90 on host
        // and client alike.
        EXPECT_EQ(On<CharacterHealth>(peer)->CurrentHP(), 120 - shown[0]);
        EXPECT_EQ(On<TestHealthBar>(peer)->popups, shown);
    }
    EXPECT_EQ(events, std::vector<std::string>{"Damage"});
}

// The shot is built when the shooter spawns.
struct LethalHitRoad : HitRoad {
    // The potency has to be raised before the base set-up spawns the shooter, or the shot would
    // still carry 30.
    void SetUp() override {
        TestShooter::basePotency = 5000;
        HitRoad::SetUp();
    }
};

TEST_F(LethalHitRoad, ALethalShotPaysOutOnceAndTheEnemyGoesAfterItsFade) {
    Fire();
    devices->RunFrames(40);
    // Comparing the whole list pins both the order, with the kill and its reward ahead of the
    // damage event, and that each comes once.
    EXPECT_EQ(events, (std::vector<std::string>{"Killed", "Exp", "Damage"}));
    // The health stops at 0 and does not go below it, however large the hit.
    EXPECT_EQ(On<CharacterHealth>(1)->CurrentHP(), 0);
    devices->RunFrames(60);  // 100 frames after the shot left: about 1.4 s after the hit
    ASSERT_NE(On<CharacterAgent>(0), nullptr) << "still fading out";
    // By now 140 frames have passed since the shot, about 2 s after the hit, and the fade is over
    // on both peers.
    devices->RunFrames(40);
    EXPECT_EQ(On<CharacterAgent>(0), nullptr);
    EXPECT_EQ(On<CharacterAgent>(1), nullptr);
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
