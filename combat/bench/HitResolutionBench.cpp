// Hit resolution at 60 ticks a second on a dedicated server: 500 live simple
// box projectiles (four spawners firing one a tick each, 125 ticks of life)
// radiate through a 10 × 10 grid of hitboxes. Each tick every projectile
// sweeps its box (the lag-compensated query and the 2D query), every overlap
// goes through hit processing, and the hitboxes settle enter and exit on the
// global tick. The first argument is the number of hitboxes: 0 is the
// baseline of the same projectiles sweeping an empty world, 100 the measured
// case; the second, when 1, has the hit query take the plain walk over every
// hitbox that its search is checked against.
//
// Reports the server's time per tick (mean, 99th percentile), the overlaps
// reported per tick and the enters per tick.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "agents/AgentServices.h"
#include "agents/Factions.h"
#include "agents/NetworkGlobal.h"
#include "combat/bench/BenchSpread.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/KinematicProjectiles.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

using namespace Quillmoor;
using namespace Quillmoor::Core::Projectiles;
using namespace loom;
using namespace loom::net;

namespace {

constexpr float kCentre = 10.0f;
ProjectileBase* gBox = nullptr;
int64_t gInside = 0;  // projectiles inside a hitbox, over all hitboxes
int64_t gEnters = 0;

class CountingReceiver final : public Component, public IHitboxCallback {
public:
    LOOM_COMPONENT(CountingReceiver)
    void OnEnterHitbox(IProjectileActionData&) override {
        ++gInside;
        ++gEnters;
    }
    void OnExitHitbox(IProjectileActionData&) override { --gInside; }
};

// Four spawners around the centre, each firing one box a tick on a turning heading.
class HitBenchShooter final : public NetworkBehaviour {
public:
    LOOM_COMPONENT(HitBenchShooter)
    int index = 0;

protected:
    void Spawned() override {
        auto* spawner = GetComponent<ProjectileSpawner>();
        spawner->SetFactionMember(GetComponent<Agents::FactionMember>());
        spawner->Local_AddProjectilePrefab(gBox);
        spawner->OnSpawned();
        index = static_cast<int>(object()->id() % 4);
    }
    void FixedUpdateNetwork() override {
        auto* spawner = GetComponent<ProjectileSpawner>();
        const float angle = static_cast<float>((runner()->tick() * 7 + index * 90) % 360) * 0.01745329f;
        spawner->Network_SpawnProjectile(gBox, Vector3(kCentre, kCentre, 0),
                                         Vector3(std::cos(angle), std::sin(angle), 0));
        spawner->OnFixedUpdate();
    }
};

void RegisterTemplates() {
    auto& registry = TemplateRegistry::Instance();
    registry.Register("HitBench.Box", [](GameObject& root) {
        auto* box = root.AddComponent<SimpleKinematicBoxProjectile>();
        SimpleKinematicBoxProjectileFields fields;
        fields.DefaultSpeed = 10.0f;
        fields.MaxTime = 125.0f / 60.0f;
        box->Local_SetFields(fields);
    });
    registry.Register("HitBench.Global", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<Networking::NetworkGlobal>();
    });
    registry.Register("HitBench.Shooter", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Player));
        auto* spawner = root.AddComponent<ProjectileSpawner>();
        spawner->SetStore(root.AddComponent<ProjectileSpawnerStore_128>());
        root.AddComponent<HitBenchShooter>();
    });
    registry.Register("HitBench.Target", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<HitboxRoot>();
        auto* member = root.AddComponent<Agents::FactionMember>();
        member->SetDesignTimeFaction(Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<Hitbox>()->boxExtents = {0.5f, 0.5f, 0.0f};
        auto* callbacks = root.AddComponent<HitboxCallbacks>();
        callbacks->_factionMember = member;
        callbacks->AddCallback(root.AddComponent<CountingReceiver>());
    });
}

using Bench::Spread;
using Bench::SpreadOf;

void BM_HitResolution500BoxesAgainstHitboxes(benchmark::State& state) {
    Log::SetStderrEnabled(false);
    InProcessNetwork network;
    EngineOptions options;
    options.clock = std::make_unique<ManualClock>();
    Engine engine(std::move(options));
    auto* services = GameObject::Create("Services");
    GameObject::DontDestroyOnLoad(services);
    auto* factions = services->AddComponent<Agents::FactionManager>();
    factions->SetDesignTimeFactions(Agents::ShippedDesignTimeFactions());
    services->AddComponent<Logger>();
    services->AddComponent<Global>(factions);
    factions->OnEarlyInitialize();
    factions->OnLateInitialize();
    RegisterTemplates();
    GameObject* templates = GameObject::Create("Templates");
    GameObject::DontDestroyOnLoad(templates);
    GameObject* boxObject = Instantiate("HitBench.Box");
    boxObject->SetActive(false);
    boxObject->SetParent(templates);
    gBox = boxObject->GetComponent<ProjectileBase>();
    // Damage only: no impact, so every projectile passes through and
    // enters and leaves each hitbox on its way.
    struct NoBuilder final : IProjectileActionContext {
        ProjectileSpawner* Spawner() const override { return nullptr; }
    } noBuilder;
    gBox->Local_AddProjectileAction<DamageAction>(std::make_shared<DamageActionFields>(), noBuilder);

    Scene* scene = engine.scenes().CreateScene("Server");
    auto* runner = GameObject::Create("ServerRunner", scene)->AddComponent<NetworkRunner>();
    StartGameArgs args;
    args.gameMode = GameMode::Server;
    args.sessionName = "HitBench";
    args.scene = scene;
    args.network = &network;
    args.playerCount = 4;
    auto task = runner->StartGame(args);
    for (int i = 0; i < 600 && !task.IsCompleted(); ++i) engine.RunFrames(1, 1.0 / 60.0);
    runner->Spawn("HitBench.Global");
    const int hitboxes = static_cast<int>(state.range(0));
    for (int i = 0; i < hitboxes; ++i) {
        const float x = 1.0f + 2.0f * static_cast<float>(i % 10),
                    y = 1.0f + 2.0f * static_cast<float>(i / 10);
        runner->Spawn("HitBench.Target", {x, y, 0});
    }
    for (int i = 0; i < 4; ++i) runner->Spawn("HitBench.Shooter");
    engine.RunFrames(250, 1.0 / 60.0);  // every ring holds its steady 125 live
    runner->lagCompensation().SetReferenceSearch(state.range(1) == 1);

    std::vector<double> ticks;
    int64_t insideSum = 0, samples = 0;
    const int64_t entersBefore = gEnters;
    for (auto _ : state) {
        const int32_t before = runner->tick();
        engine.RunFrames(1, 1.0 / 60.0);
        if (runner->tick() == before + 1) {
            ticks.push_back(runner->stats().lastTicksSeconds * 1e6);
            insideSum += gInside;
            ++samples;
        }
    }
    int live = 0;
    for (auto* o : runner->scene()->GetRootGameObjects()) {
        if (auto* spawner = o->GetComponent<ProjectileSpawner>()) {
            for (int slot = 0; slot < spawner->Store()->Capacity(); ++slot) {
                const ProjectileNetworkData d = spawner->Store()->ReadRecord(slot);
                live += d.IsActive() && !d.IsFinished() ? 1 : 0;
            }
        }
    }
    const Spread tick = SpreadOf(ticks);
    state.counters["hitboxes"] = hitboxes;
    state.counters["live_projectiles"] = live;
    state.counters["server_tick_mean_us"] = tick.mean;
    state.counters["server_tick_p99_us"] = tick.p99;
    state.counters["hits_per_tick"] =
        samples ? static_cast<double>(insideSum) / static_cast<double>(samples) : 0;
    state.counters["enters_per_tick"] =
        samples ? static_cast<double>(gEnters - entersBefore) / static_cast<double>(samples) : 0;
    for (const char* n : {"HitBench.Box", "HitBench.Global", "HitBench.Shooter", "HitBench.Target"}) {
        TemplateRegistry::Instance().Remove(n);
    }
    gInside = 0;
}
BENCHMARK(BM_HitResolution500BoxesAgainstHitboxes)
    ->Args({0, 0})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(1800)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
