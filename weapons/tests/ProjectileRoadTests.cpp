// One shot on its whole road: a predicting client fires a builder-made box
// projectile with damage and impact at a hostile target on a host; both peers
// fly it alike, hit the target where the shooter saw it, roll the same
// potency, and the host alone applies the damage, once. An area fired the
// same way pulses on the host alone.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "agents/AgentServices.h"
#include "agents/Factions.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/KinematicProjectiles.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkInput.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/tests/NetTestKit.h"
#include "weapons/services/ProjectileBuilder.h"

namespace Quillmoor::Weapons {
namespace {

using namespace Core::Projectiles;
using loom::net::GameMode;
using loom::net::NetworkRunner;
using loom::net::testing::NetFixture;
using loom::net::testing::Peer;

struct FireInput {
    int32_t fire = 0;
};

struct Delivery {
    uint32_t target;
    bool host;
    bool forward;
    bool enter;
    int32_t tick;
    int32_t potency;
};
std::vector<Delivery>* deliveries = nullptr;
std::map<bool, int32_t> hitPoints;  // by host or client

// The target's receiver: notes every delivery, and loses hit points on the
// state authority only, as the game's health does.
class TestHealthReceiver final : public loom::Component, public IHitboxCallback {
public:
    LOOM_COMPONENT(TestHealthReceiver)
    void OnEnterHitbox(IProjectileActionData& data) override { Note(data, true); }
    void OnExitHitbox(IProjectileActionData& data) override { Note(data, false); }

private:
    void Note(IProjectileActionData& data, bool enter) {
        auto* damage = dynamic_cast<DamageActionData*>(&data);
        if (!damage) return;
        auto* object = GetComponentInParent<loom::net::NetworkObject>();
        NetworkRunner* runner = object->runner();
        const bool host = runner->isServer();
        if (deliveries) {
            deliveries->push_back(
                {object->id(), host, runner->isForward(), enter, runner->tick(), damage->FinalPotency});
        }
        if (enter && host) hitPoints[host] -= damage->FinalPotency;
    }
};

// The per-tick enter and exit pass of the target's hitbox, in forward ticks
// after every projectile of the tick has reported. The mission's global tick
// runs it in the game; here the two peers share one engine, so each target
// runs its own.
class TargetHitPass final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(TargetHitPass)
    bool SimulateOnProxies() const override { return true; }

protected:
    void AfterTick() override {
        if (!runner()->isForward()) return;
        for (auto* callbacks : GetComponentsInChildren<HitboxCallbacks>(true)) callbacks->OnFixedUpdate();
    }
};

// Builds its shot on every peer when it appears and fires it on its input.
class RoadShooter final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(RoadShooter)
    static inline std::shared_ptr<WeaponProjectileProperties> description;
    static inline loom::Vector3 firePosition{1, 0, 0};
    ProjectileBase* shot = nullptr;
    bool SimulateOnProxies() const override { return true; }

protected:
    void Spawned() override {
        auto* spawner = GetComponent<ProjectileSpawner>();
        auto* member = GetComponent<Agents::FactionMember>();
        spawner->SetFactionMember(member);
        shot = ProjectileBuilder(spawner, description).BuildPrefab();
        spawner->OnSpawned();
    }
    void FixedUpdateNetwork() override {
        auto* spawner = GetComponent<ProjectileSpawner>();
        FireInput in;
        if (runner()->TryGetInput(inputAuthority(), in) && in.fire == 1) {
            spawner->Network_SpawnProjectile(shot, firePosition, loom::Vector3(1, 0, 0));
        }
        spawner->OnFixedUpdate();
    }
    void Render() override { GetComponent<ProjectileSpawner>()->OnRender(); }
};

struct ProjectileRoad : NetFixture {
    struct Input : loom::net::RunnerCallbacks {
        int32_t fireTick = -1;
        void OnInput(NetworkRunner& r, loom::net::NetworkInput& input) override {
            input.Set(FireInput{r.tick() == fireTick ? 1 : 0});
        }
    } input;

    ProjectileRoad() {
        auto* services = loom::GameObject::Create("Services");
        loom::GameObject::DontDestroyOnLoad(services);
        factions = services->AddComponent<Agents::FactionManager>();
        factions->SetDesignTimeFactions(Agents::ShippedDesignTimeFactions());
        services->AddComponent<Logger>();
        services->AddComponent<Global>(factions);
        factions->OnEarlyInitialize();
        factions->OnLateInitialize();

        auto box = std::make_shared<SimpleKinematicBoxProjectileFields>();
        box->DefaultSpeed = 10.0f;
        auto damage = std::make_shared<DamageActionFields>();  // 35 ± 5 %
        RoadShooter::description = std::make_shared<WeaponProjectileProperties>();
        RoadShooter::description->WithProjectileBase(box).WithProjectileAction(damage).WithProjectileAction(
            std::make_shared<ImpactActionFields>());

        Template("RoadShooter", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
                Agents::ShippedFaction(Agents::EDesignTimeFaction::Player));
            auto* spawner = root.AddComponent<ProjectileSpawner>();
            spawner->SetStore(root.AddComponent<ProjectileSpawnerStore_32>());
            root.AddComponent<RoadShooter>();
        });
        // The test target: a hitbox with callbacks, hostile to players, and
        // a small health receiver.
        Template("RoadTarget", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<loom::net::HitboxRoot>();
            root.AddComponent<TargetHitPass>();
            auto* member = root.AddComponent<Agents::FactionMember>();
            member->SetDesignTimeFaction(Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
            auto* body = loom::GameObject::Create("Body", root.scene());
            body->transform()->SetParent(root.transform(), false);
            body->AddComponent<loom::net::Hitbox>()->boxExtents = {0.5f, 0.5f, 0.0f};
            auto* callbacks = body->AddComponent<HitboxCallbacks>();
            callbacks->_factionMember = member;
            callbacks->AddCallback(body->AddComponent<TestHealthReceiver>());
        });
    }
    ~ProjectileRoad() override {
        if (client.runner) client.runner->RemoveCallbacks(&input);
        deliveries = nullptr;
        RoadShooter::description.reset();
        RoadShooter::firePosition = {1, 0, 0};
    }

    Agents::FactionManager* factions = nullptr;
    Peer& host = MakePeer("Host");
    Peer& client = MakePeer("Client");

    // A host and a predicting client over a link with latency, the
    // client's shooter and targets at `targetXs`; the client fires once.
    loom::net::NetworkObject* StartAndFire(std::initializer_list<float> targetXs) {
        net.SetConditions({0.05, 0.01, 0.0});
        EXPECT_TRUE(Start(host, GameMode::Host).ok);
        client.runner->SetProvideInput(true);
        client.runner->AddCallbacks(&input);
        EXPECT_TRUE(Start(client, GameMode::Client).ok);
        for (float x : targetXs) targets.push_back(host.runner->Spawn("RoadTarget", {x, 0, 0})->id());
        loom::net::NetworkObject* shooter =
            host.runner->Spawn("RoadShooter", {}, loom::Quaternion::identity(), client.runner->localPlayer());
        Frames(60);
        for (auto id : targets) EXPECT_NE(client.runner->FindObject(id), nullptr);
        deliveries = &seen;
        hitPoints = {{true, 100}, {false, 100}};
        input.fireTick = client.runner->tick() + 5;
        Frames(90);
        return shooter;
    }

    std::vector<loom::net::NetworkId> targets;
    std::vector<Delivery> seen;
};

TEST_F(ProjectileRoad, APredictedShotHitsWhereTheShooterSawItAndDamagesOnceOnTheHost) {
    loom::net::NetworkObject* shooter = StartAndFire({5.0f});

    // 35 ± ceil(1.75): 33 + the fire tick mod 4 on both peers.
    const int32_t potency = 33 + input.fireTick % 4;
    std::vector<Delivery> hostSeen, clientForward;
    for (const auto& d : seen) {
        if (d.host) hostSeen.push_back(d);
        if (!d.host && d.forward) clientForward.push_back(d);
    }
    ASSERT_EQ(hostSeen.size(), 2u) << "one enter and one exit on the host";
    EXPECT_TRUE(hostSeen[0].enter);
    EXPECT_FALSE(hostSeen[1].enter);
    EXPECT_EQ(hostSeen[0].tick, hostSeen[1].tick) << "both in the impact tick";
    EXPECT_EQ(hostSeen[0].potency, potency);
    ASSERT_EQ(clientForward.size(), 2u) << "the client predicted the hit once in its forward ticks";
    EXPECT_EQ(clientForward[0].potency, potency);
    EXPECT_EQ(clientForward[0].tick, hostSeen[0].tick) << "the same impact tick on both peers";
    EXPECT_EQ(hitPoints[true], 100 - potency) << "the target lost the potency once";

    // Both peers end the record at the impact point, in front of the target.
    ProjectileSpawner* onHost = shooter->GetComponent<ProjectileSpawner>();
    ProjectileSpawner* onClient = client.runner->FindObject(shooter->id())->GetComponent<ProjectileSpawner>();
    const ProjectileNetworkData hostRecord = onHost->Store()->ReadRecord(0);
    const ProjectileNetworkData clientRecord = onClient->Store()->ReadRecord(0);
    EXPECT_TRUE(hostRecord.HasImpacted());
    EXPECT_EQ(hostRecord.FinishTick, clientRecord.FinishTick);
    EXPECT_EQ(hostRecord.ImpactPosition(), clientRecord.ImpactPosition());
    EXPECT_NEAR(hostRecord.ImpactPosition().x, 4.5f, 0.2f);
}

TEST_F(ProjectileRoad, AShotThatIgnoresWhatItStartedInHitsNothingUntilItIsOutOfAll) {
    // Fired from inside the first target toward a second one.
    RoadShooter::description->GetProjectileBaseFields()->IgnoreInitialHitbox = true;
    RoadShooter::firePosition = {4.8f, 0, 0};
    StartAndFire({5.0f, 7.0f});
    std::vector<Delivery> hostEnters;
    for (const auto& d : seen) {
        if (d.host && d.enter) hostEnters.push_back(d);
    }
    ASSERT_EQ(hostEnters.size(), 1u);
    EXPECT_EQ(hostEnters[0].target, targets[1]) << "the target it started in is never hit";
    EXPECT_EQ(hitPoints[true], 100 - hostEnters[0].potency);
}

TEST_F(ProjectileRoad, AnAreaOfThreePulsesDamagesOnTheHostAtItsFireTickAndEachIntervalNeverOnTheClient) {
    auto area = std::make_shared<BoxAreaOfEffectProjectileFields>();
    area->MaxEffectCount = 3;
    area->EffectInterval = 0.5f;  // 30 ticks
    RoadShooter::description = std::make_shared<WeaponProjectileProperties>();
    RoadShooter::description->WithProjectileBase(area).WithProjectileAction(
        std::make_shared<DamageActionFields>());
    RoadShooter::firePosition = {5, 0, 0};  // on the target
    loom::net::NetworkObject* shooter = StartAndFire({5.0f});
    Frames(30);

    const int32_t fireTick = input.fireTick;
    const int32_t potency = 33 + fireTick % 4;  // seeded from the spawn tick, as every pulse
    std::vector<int32_t> hostEnters;
    for (const auto& d : seen) {
        EXPECT_TRUE(d.host) << "the predicting client never applies an area (tick " << d.tick << ")";
        if (d.host && d.enter) {
            hostEnters.push_back(d.tick);
            EXPECT_EQ(d.potency, potency);
        }
    }
    EXPECT_EQ(hostEnters, (std::vector<int32_t>{fireTick, fireTick + 30, fireTick + 60}));
    EXPECT_EQ(hitPoints[true], 100 - 3 * potency);

    // The client learns the end from the record.
    const ProjectileNetworkData hostRecord =
        shooter->GetComponent<ProjectileSpawner>()->Store()->ReadRecord(0);
    const ProjectileNetworkData clientRecord =
        client.runner->FindObject(shooter->id())->GetComponent<ProjectileSpawner>()->Store()->ReadRecord(0);
    EXPECT_EQ(hostRecord.FireTick, fireTick);
    EXPECT_EQ(hostRecord.FinishTick, fireTick + 60);
    EXPECT_TRUE(clientRecord.IsFinished());
    EXPECT_EQ(clientRecord.FinishTick, fireTick + 60);
    EXPECT_FALSE(hostRecord.HasImpacted()) << "an area never ends by impact";
}

}  // namespace
}  // namespace Quillmoor::Weapons
