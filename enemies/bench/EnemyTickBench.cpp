// One forward simulation tick of a mission on a dedicated server: 4 scripted
// players walking circles and 100 enemies (60 melee, 30 ranged, 10
// wanderers) on the shipped trees, over a 256 x 256 path grid a fifth of
// which is blocked. Each frame runs exactly one tick; the runner's wall time
// of it is one sample. Printed beside it, measured in the same run: the
// same world with every tree switched off (the baseline: what the enemies
// cost without deciding), the 500 us budget, the split of a tick (trees,
// path-finding within the mission's search budget, physics, the rest:
// components and networking), searches per second, and ticks from a path
// request to its path.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <typeindex>
#include <vector>

#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/Factions.h"
#include "agents/NetworkGlobal.h"
#include "agents/records/CharacterData.h"
#include "combat/projectiles/KinematicProjectiles.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "core/util/CoroutineHelper.h"
#include "enemies/attacks/SimpleMeleeAttack.h"
#include "enemies/attacks/SimpleRangedAttack.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/components/CharacterKnockback.h"
#include "enemies/components/CharacterMovement.h"
#include "enemies/components/CharacterPresentation.h"
#include "enemies/tasks/TaskBases.h"
#include "platform/bt/BehaviorManager.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/bt/TreeAsset.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"
#include "platform/pathfinding/LocalAvoidance.h"
#include "platform/pathfinding/PathAgent.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

using namespace Quillmoor;
using namespace Quillmoor::Agents;

namespace {

// Cells along one side, 65536 in total. World coordinates run from 0 to 256, so a cell's index is
// the floor of its position.
constexpr int kGrid = 256;
constexpr int kPlayers = 4;
// These add up to the 100 in the benchmark's name; the spawn loop picks the kind by comparing its
// index with these counts.
constexpr int kMelee = 60, kRanged = 30, kWanderers = 10;
// A tick at 60 per second lasts about 16667 us, so the budget is 3 percent of it.
constexpr double kBudgetUs = 500.0;
constexpr double kDt = 1.0 / 60.0;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Blocked unit cells: a fifth of the map in short wall pieces, the middle
// kept open where everyone starts.
class CellObstacles final : public loom::pathfinding::IObstacleSource {
public:
    CellObstacles() : blocked_(static_cast<size_t>(kGrid * kGrid), false) {
        // A fixed seed gives the same map on each run, so results can be compared. The generator
        // is used directly because its sequence is fixed by the standard, while the library's
        // distributions may differ between implementations.
        std::mt19937 rng(1234);
        // 65536 / 25 gives 2621 pieces of 5 cells, 13105 cells or about 20 percent. Overlaps, the
        // map's edge and the open middle bring the real share slightly below that.
        for (int i = 0; i < kGrid * kGrid / 25; ++i) {
            const int x = static_cast<int>(rng() % kGrid), y = static_cast<int>(rng() % kGrid);
            const bool horizontal = rng() & 1u;
            // A piece grows right or up from its first cell and may run over the edge; Set drops
            // what falls outside.
            for (int k = 0; k < 5; ++k) Set(horizontal ? x + k : x, horizontal ? y : y + k);
        }
    }
    // Radius and mask are ignored: only the cell under the centre decides, so walls do not grow
    // with the size of the probe.
    bool OverlapCircle(loom::Vector2 c, float, loom::pathfinding::LayerMask) const override { return At(c); }
    bool OverlapBox(loom::Vector2 c, loom::Vector2, float, loom::pathfinding::LayerMask) const override {
        return At(c);
    }

private:
    void Set(int x, int y) {
        // Keeps cells 117 to 139 open on both axes, 23 by 23 cells around the centre at 128.
        const bool middle = std::abs(x - kGrid / 2) < 12 && std::abs(y - kGrid / 2) < 12;
        // Both axes must be tested before indexing. Otherwise x = 256, y = 3 would give index
        // 1024, which is cell (0, 4) on the next row.
        if (!middle && x >= 0 && y >= 0 && x < kGrid && y < kGrid)
            blocked_[static_cast<size_t>(y * kGrid + x)] = true;
    }
    bool At(loom::Vector2 c) const {
        // Floor and not a plain cast: -0.5 must become -1, outside the map, while a cast would
        // give cell 0.
        const int x = static_cast<int>(std::floor(c.x)), y = static_cast<int>(std::floor(c.y));
        // Positions outside the map count as free; the range tests also keep the index within the
        // vector.
        return x >= 0 && y >= 0 && x < kGrid && y < kGrid && blocked_[static_cast<size_t>(y * kGrid + x)];
    }
    std::vector<bool> blocked_;
};

// A player stand-in: walks a circle of its own about the middle.
class ScriptedPlayer final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(ScriptedPlayer)
    float phase = 0.0f;
    void FixedUpdateNetwork() override {
        // 0.6 radians per second is 0.01 per tick, so a full circle takes about 10.5 simulated
        // seconds.
        phase += 0.6f * static_cast<float>(kDt);
        // The radius swings between 4 and 8, which stays within the open middle, so players never
        // walk through a wall.
        const float r = 6.0f + 2.0f * std::sin(phase * 0.7f);
        transform()->SetPosition(
            {kGrid * 0.5f + r * std::cos(phase), kGrid * 0.5f + r * std::sin(phase), 0.0f});
    }
};

// The enemies' and players' definitions.
struct BenchAssets final : loom::AssetResolver {
    // Handed out by address from Resolve and to the agents, so these records must outlive the
    // mission that uses them.
    CharacterData melee, ranged, wanderer, player;
    CharacterBaseStat stat;
    CharacterHealthData health;
    CharacterMovementData movement;
    SimpleMeleeAttackData meleeAttack;
    SimpleRangedAttackData rangedAttack;
    BenchAssets() {
        health.MaxHP = 100;
        movement.MovementSpeed = 2.0f;
        movement.MovementAcceleration = 8.0f;
        meleeAttack.BaseDamage = 7;
        meleeAttack.AttackInterval = 2.0f;
        meleeAttack.AttackRange = 0.75f;
        meleeAttack.AttackAnticipationDuration = 0.5f;
        rangedAttack.AttackStartUp = 0.3f;
        rangedAttack.AttackRecovery = 0.5f;
        rangedAttack.AttackInterval = 1.5f;
        rangedAttack.AttackRange = 5.0f;
        rangedAttack.AttackAnticipationDuration = 0.2f;
        // Fills one definition. Stat and parts are stored as keys, which Resolve later turns into
        // the shared records above, so melee and ranged enemies use the same health and movement.
        auto base = [this](CharacterData& d, const char* id, std::vector<const char*> parts) {
            d._characterID = id;
            d._characterName = id;
            d._baseStat = loom::AssetRef<CharacterBaseStat>("stat");
            for (const char* part : parts)
                d._characterDataComponents.push_back(loom::AssetRef<CharacterDataComponent>(part));
        };
        base(melee, "Melee", {"health", "movement", "melee"});
        base(ranged, "Ranged", {"health", "movement", "ranged"});
        base(wanderer, "Wanderer", {"health", "movement"});
        base(player, "Player", {"health"});
    }
    // The key alone is not enough: the requested type must match too, and it is compared as a
    // pointer type. An unknown pair gives null.
    void* Resolve(std::type_index type, std::string_view key) override {
        const bool part = type == std::type_index(typeid(CharacterDataComponent*));
        if (key == "stat" && type == std::type_index(typeid(CharacterBaseStat*))) return &stat;
        if (part && key == "health") return &health;
        if (part && key == "movement") return &movement;
        if (part && key == "melee") return &meleeAttack;
        if (part && key == "ranged") return &rangedAttack;
        return nullptr;
    }
};

BenchAssets& Assets() {
    // Built on first use and kept until the program ends, which keeps the raw pointers taken from
    // it valid.
    static BenchAssets assets;
    return assets;
}

std::shared_ptr<const loom::bt::TreeAsset> ShippedTree(const char* name) {
    // A failed load gives null here and is only noticed when the mission checks the spawned
    // enemy's active tree.
    auto load = loom::bt::TreeAsset::FromFile(std::string(QUILLMOOR_CONTENT_DIR) + "/Data/Behaviors/" + name +
                                              ".json");
    return load ? load.asset : nullptr;
}

void RegisterTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // The registry outlives a single mission and the benchmark body may run more than once. The
    // five names are registered together, so finding one is enough.
    if (registry.Has("Bench.Melee")) return;
    auto enemy = [](const char* treeName, CharacterData* data, bool ranged) {
        // Loaded once per template and captured, so enemies of a kind share one tree asset instead
        // of reading the file at each spawn.
        auto tree = ShippedTree(treeName);
        return [tree, data, ranged](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<loom::physics::Rigidbody2D>();
            root.AddComponent<loom::pathfinding::PathAgent>();
            root.AddComponent<loom::pathfinding::LocalAvoidance>();
            root.AddComponent<Enemies::CharacterHealth>();
            root.AddComponent<Enemies::CharacterMovement>();
            root.AddComponent<Enemies::CharacterKnockback>();
            // Kept in a variable because the projectile spawner below needs to know whose side its
            // shots are on.
            auto* member = root.AddComponent<FactionMember>();
            member->SetDesignTimeFaction(ShippedFaction(EDesignTimeFaction::Enemy));
            auto* spawner = root.AddComponent<Core::Projectiles::ProjectileSpawner>();
            spawner->SetStore(root.AddComponent<Core::Projectiles::ProjectileSpawnerStore_32>());
            spawner->SetFactionMember(member);
            // Wanderers get no attack: they and the melee enemies both pass ranged as false, so
            // the data pointer tells the two apart.
            if (ranged) {
                auto* shot = loom::GameObject::Create("Shot", &root);
                auto* box = shot->AddComponent<Core::Projectiles::SimpleKinematicBoxProjectile>();
                box->Local_SetFields(Core::Projectiles::SimpleKinematicBoxProjectileFields{});
                // Switched off because this child is the pattern for shots, not a shot in flight.
                // It is then given to both the spawner and the attack, which must name the same
                // projectile.
                shot->SetActive(false);
                spawner->Local_AddProjectilePrefab(box);
                root.AddComponent<Enemies::SimpleRangedAttack>()->_projectile = box;
            } else if (data == &Assets().melee) {
                root.AddComponent<Enemies::SimpleMeleeAttack>();
            }
            root.AddComponent<Enemies::CharacterFlip>();
            root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(tree);
            root.AddComponent<Enemies::CharacterBehavior>();
            root.AddComponent<CharacterAgent>()->SetCharacterData(data);
        };
    };
    registry.Register("Bench.Melee", enemy("MeleeGrunt", &Assets().melee, false));
    registry.Register("Bench.Ranged", enemy("RangedShooter", &Assets().ranged, true));
    registry.Register("Bench.Wanderer", enemy("Wanderer", &Assets().wanderer, false));
    // Players need no body, path agent or tree, since ScriptedPlayer writes their position
    // directly.
    registry.Register("Bench.Player", [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Enemies::CharacterHealth>();
        root.AddComponent<ScriptedPlayer>();
        root.AddComponent<FactionMember>()->SetDesignTimeFaction(ShippedFaction(EDesignTimeFaction::Player));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&Assets().player);
    });
    registry.Register("Bench.Global", [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* global = root.AddComponent<Networking::NetworkGlobal>();
        // A child object holds the spawner, and the global object is told about it; the mission
        // later reaches it through NetworkGlobal.
        auto* spawner = loom::GameObject::Create("CharacterSpawner", &root)->AddComponent<CharacterSpawner>();
        spawner->SetPlayerFaction(ShippedFaction(EDesignTimeFaction::Player));
        global->SetCharacterSpawner(spawner);
    });
}

struct Figures {
    double mean = 0, p99 = 0;
};

// Takes the samples by value, so sorting does not disturb the caller's order. No samples give
// zeros.
Figures Summarise(std::vector<double> samples) {
    Figures f;
    if (samples.empty()) return f;
    std::sort(samples.begin(), samples.end());
    f.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
    // Index of the 99th percentile in sorted order: 1200 samples give 1200 * 99 / 100 = 1188, with
    // 11 larger samples above it. One sample gives index 0.
    f.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    return f;
}

// The mission: engine, services, path grid, a dedicated-server runner, the
// players and the enemies.
struct Mission {
    // Declared first and so destroyed last, after the network and the lists that refer to objects
    // living in it.
    loom::Engine engine;
    loom::Scene* scene = nullptr;
    loom::net::InProcessNetwork network;
    loom::net::NetworkRunner* runner = nullptr;
    loom::pathfinding::PathfindingSystem* paths = nullptr;
    std::vector<CharacterAgent*> enemies;
    // Empty when the mission is ready. The constructor stops at its first failure and leaves the
    // reason here, so callers must look before measuring.
    std::string error;

    static loom::EngineOptions Options() {
        loom::EngineOptions options;
        // Simulated time moves by the step passed to RunFrames and not with the wall clock, so a
        // slow machine does not get extra ticks.
        options.clock = std::make_unique<loom::ManualClock>();
        return options;
    }

    Mission() : engine(Options()) {
        loom::Log::SetStderrEnabled(false);
        // Set before anything spawns, since the character definitions hold only keys until a
        // resolver is there.
        loom::AssetResolver::SetCurrent(&Assets());
        // Before RegisterTemplates, which loads the trees that use these tasks.
        BehaviorTree::RegisterEnemyTasks();
        RegisterTemplates();
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        // gameObject() steps back from the new component to its object, so both components end up
        // on Hub.
        loom::GameObject::Create("Hub")
            ->AddComponent<MessageHubSingleton>()
            ->gameObject()
            ->AddComponent<CoroutineHelper>();
        auto* services = loom::GameObject::Create("Services");
        auto* factions = services->AddComponent<FactionManager>();
        factions->SetDesignTimeFactions(ShippedDesignTimeFactions());
        services->AddComponent<Global>(factions);
        scene = engine.scenes().CreateScene("Mission");
        paths = loom::GameObject::Create("Pathfinding", scene)
                    ->AddComponent<loom::pathfinding::PathfindingSystem>();
        // The obstacle source, size, centre and mask must all be in place before Scan, which works
        // out the walkable nodes from them.
        paths->SetObstacleSource(std::make_shared<CellObstacles>());
        auto* graph = paths->AddGridGraph();
        graph->SetDimensions(kGrid, kGrid, 1.0f);
        // Centred on 128, a 256-wide grid with unit nodes covers 0 to 256, so its nodes line up
        // with the cells of CellObstacles.
        graph->SetCenter({kGrid * 0.5f, kGrid * 0.5f, 0.0f});
        graph->collision().mask = 1u;
        paths->Scan();
        auto* runnerObject = loom::GameObject::Create("Runner", scene);
        runnerObject->AddComponent<loom::net::RunnerSimulatePhysics2D>();
        runner = runnerObject->AddComponent<loom::net::NetworkRunner>();
        loom::net::StartGameArgs args;
        args.gameMode = loom::net::GameMode::Server;
        args.sessionName = "Bench";
        args.scene = scene;
        args.network = &network;
        auto start = runner->StartGame(args);
        // Starting takes an unknown number of frames and advances only while frames run. The limit
        // of 200 frames, about 3.3 simulated seconds, keeps a failed start from hanging the
        // benchmark.
        for (int f = 0; f < 200 && !start.IsCompleted(); ++f) engine.RunFrames(1, kDt);
        if (!start.IsCompleted() || !start.Result().ok) {
            error = "the dedicated-server runner did not start";
            return;
        }
        // Spawned first, with two frames to come alive, because players and enemies below are
        // created through its character spawner.
        runner->Spawn("Bench.Global");
        engine.RunFrames(2, kDt);
        // Its own fixed seed, so start positions repeat between runs and do not depend on how the
        // map was drawn.
        std::mt19937 rng(77);
        auto spawn = [&](const char* name, float radius) -> CharacterAgent* {
            // Start on open ground around the middle.
            for (int guard = 0; guard < 1000; ++guard) {
                // An angle in thousandths of a radian, from 0 to 6.282, just under a full turn.
                const float a = static_cast<float>(rng() % 6283) / 1000.0f;
                // The square root spreads starts evenly over the disc. With a radius of 60, a draw
                // of 0.25 gives 30: a quarter of the points fall in the inner half, which holds a
                // quarter of the area.
                const float r = radius * std::sqrt(static_cast<float>(rng() % 1000) / 1000.0f);
                const loom::Vector3 at{kGrid * 0.5f + r * std::cos(a), kGrid * 0.5f + r * std::sin(a), 0.0f};
                loom::pathfinding::GridNode* node = paths->GetNearest(at);
                // The nearest node can itself be blocked; then a new point is drawn. After 1000
                // failures the caller gets null.
                if (!node || !node->walkable()) continue;
                auto request = std::make_shared<AgentSpawnData>();
                request->WithSpawnPosition(node->position());
                return Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(name, request);
            }
            return nullptr;
        };
        for (int i = 0; i < kPlayers; ++i) {
            CharacterAgent* player = spawn("Bench.Player", 8.0f);
            if (!player) {
                error = "a player did not spawn";
                return;
            }
            // About a quarter turn apart: 0, 1.57, 3.14 and 4.71. The phase decides the position
            // from the first tick on, so the spawn point hardly matters.
            player->GetComponent<ScriptedPlayer>()->phase = 1.57f * static_cast<float>(i);
        }
        for (int i = 0; i < kMelee + kRanged + kWanderers; ++i) {
            // Indices 0 to 59 are melee, 60 to 89 ranged and 90 to 99 wanderers.
            const char* name =
                i < kMelee ? "Bench.Melee" : (i < kMelee + kRanged ? "Bench.Ranged" : "Bench.Wanderer");
            CharacterAgent* enemy = spawn(name, 60.0f);
            // An enemy without a tree would cost next to nothing and make the figures look good,
            // so it stops the run.
            if (!enemy || !enemy->GetComponent<loom::bt::BehaviorTree>()->activeAsset()) {
                error = "an enemy or its shipped tree did not load";
                return;
            }
            enemies.push_back(enemy);
        }
        engine.RunFrames(2, kDt);
        for (CharacterAgent* enemy : enemies) {
            auto* behavior = enemy->GetComponent<Enemies::CharacterBehavior>();
            // Null for a tree that has no such list, which is then left as it is.
            if (AgentList* targets = behavior->Server_TryGetAgentListVariable("TargetAgents"))
                *targets = AgentManager::PlayerSideAgentList();
            behavior->Server_TryToggleBehaviorTree(true);
        }
        // One simulated second of warm-up, so the trees' first ticks and the first burst of path
        // requests stay out of the samples.
        engine.RunFrames(60, kDt);
    }

    void ToggleTrees(bool on) {
        for (CharacterAgent* enemy : enemies)
            enemy->GetComponent<Enemies::CharacterBehavior>()->Server_TryToggleBehaviorTree(on);
        // Stand still, so the baseline walks nobody.
        if (!on)
            for (CharacterAgent* enemy : enemies)
                enemy->GetComponent<Enemies::CharacterMovement>()->Network_StopMovement();
    }

    // One frame of exactly one tick: its wall time in microseconds, or < 0.
    double OneTick() {
        const int32_t before = runner->tick();
        engine.RunFrames(1, kDt);
        // A frame may run no tick or several, and its time would then not be that of a single
        // tick; -1 tells the caller to leave it out.
        return runner->tick() == before + 1 ? runner->stats().lastTicksSeconds * 1e6 : -1.0;
    }

    ~Mission() {
        // This body runs before the members are destroyed, so the runner shuts down while the
        // network and engine still exist.
        if (runner) runner->Shutdown(false);
        engine.RunFrames(2, kDt);
    }
};

// The order of the three measurements matters: the normal ticks come first, then the split, which
// drives the phases by hand, and last the baseline, which switches the trees off for good.
void BM_MissionTickWith100Enemies(benchmark::State& state) {
    Mission mission;
    if (!mission.error.empty()) {
        state.SkipWithError(mission.error.c_str());
        return;
    }
    // Requests and their paths, seen from each enemy's path agent.
    std::vector<loom::pathfinding::PathAgent*> agents;
    for (CharacterAgent* enemy : mission.enemies)
        agents.push_back(enemy->GetComponent<loom::pathfinding::PathAgent>());
    // The tick at which a pending request was first seen, or -1 while the agent has none.
    std::vector<int32_t> askedAt(agents.size(), -1);
    std::vector<double> latencies;
    size_t served = 0;

    std::vector<double> samples;
    int ticks = 0;
    for (auto _ : state) {
        const double us = mission.OneTick();
        // Still uses up an iteration, so there can be fewer samples than iterations.
        if (us < 0.0) continue;
        samples.push_back(us);
        ++ticks;
        const int32_t now = mission.runner->tick();
        for (size_t i = 0; i < agents.size(); ++i) {
            const bool pending = agents[i]->pathPending();
            if (pending && askedAt[i] < 0) askedAt[i] = now;
            // Pending first seen after tick 100 and gone after tick 103 gives 3. A request made
            // and answered between two looks is never seen as pending, so it is not in these
            // figures.
            if (!pending && askedAt[i] >= 0) {
                latencies.push_back(static_cast<double>(now - askedAt[i]));
                askedAt[i] = -1;
                ++served;
            }
        }
    }
    if (samples.empty()) {
        state.SkipWithError("no single-tick frame");
        return;
    }
    const Figures trees = Summarise(samples);
    // Read before the trees are switched off, as proof that the measured ticks had them running.
    const int treesRunning = loom::bt::BehaviorManager::ForScene(mission.scene)->runningCount();

    // The split: each phase run alone on the same world for as many ticks.
    loom::bt::BehaviorManager* manager = loom::bt::BehaviorManager::ForScene(mission.scene);
    loom::physics::PhysicsWorld* world = loom::physics::PhysicsWorld::Find(mission.scene);
    constexpr int kSplit = 300;
    Clock::duration treeTime{}, pathTime{}, physicsTime{};
    for (int i = 0; i < kSplit; ++i) {
        // Neighbouring phases share a time stamp: t1 ends the trees and starts path-finding, so no
        // time falls between them.
        auto t0 = Clock::now();
        manager->Tick();
        auto t1 = Clock::now();
        mission.paths->Tick();
        auto t2 = Clock::now();
        // A scene without a physics world leaves this phase at almost zero.
        if (world) world->Step(static_cast<float>(kDt));
        auto t3 = Clock::now();
        treeTime += t1 - t0;
        pathTime += t2 - t1;
        physicsTime += t3 - t2;
    }
    const double treesUs = Seconds(treeTime) * 1e6 / kSplit;
    const double pathUs = Seconds(pathTime) * 1e6 / kSplit;
    const double physicsUs = Seconds(physicsTime) * 1e6 / kSplit;

    // The baseline: the same mission with every tree off.
    mission.ToggleTrees(false);
    // Half a simulated second for paths and movement still under way to die down before the
    // baseline starts.
    mission.engine.RunFrames(30, kDt);
    std::vector<double> idle;
    // As many frames as there were samples, so both 99th percentiles rest on similar numbers.
    for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
        const double us = mission.OneTick();
        if (us >= 0.0) idle.push_back(us);
    }
    const Figures baseline = Summarise(idle);

    state.counters["enemies"] = static_cast<double>(mission.enemies.size());
    state.counters["tick_mean_us"] = trees.mean;
    state.counters["tick_p99_us"] = trees.p99;
    state.counters["budget_us"] = kBudgetUs;
    state.counters["treesoff_mean_us"] = baseline.mean;
    state.counters["treesoff_p99_us"] = baseline.p99;
    state.counters["split_trees_us"] = treesUs;
    state.counters["split_path_us"] = pathUs;
    state.counters["split_physics_us"] = physicsUs;
    // The phases were timed in a separate pass, so their sum can exceed the tick's mean: 400 us
    // against 410 us would give -10, shown as 0.
    state.counters["split_rest_us"] = std::max(0.0, trees.mean - treesUs - pathUs - physicsUs);
    state.counters["search_budget_us"] = mission.paths->timeBudget() * 1e6;
    // Per simulated second, not wall time: 1200 ticks are 20 seconds, so 500 served requests give
    // 25.
    state.counters["searches_per_s"] = static_cast<double>(served) / (ticks * kDt);
    state.counters["req_to_path_ticks_mean"] = Summarise(latencies).mean;
    state.counters["req_to_path_ticks_p99"] = Summarise(latencies).p99;
    state.counters["trees_running"] = treesRunning;
}
// A fixed count stops the library from calling the function again with growing counts, which would
// build the mission anew each time. The library's own time covers whole frames and the
// bookkeeping; the counters hold the tick figures.
BENCHMARK(BM_MissionTickWith100Enemies)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace
