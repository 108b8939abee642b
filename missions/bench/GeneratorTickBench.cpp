// One frame of a round's wave generator on the state authority: the
// generator's network tick and its spawn routines, with 0, 100 or 1,000
// living enemies and 0, 10 or 50 spawn routines waiting between enemies.
// The baseline, measured in the same run, is the same frame without the
// generator; the generator's share is the difference. The spawner only
// counts the enemies, so the figures leave the characters' own cost out.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "core/hub/MessageHubSingleton.h"
#include "enemies/components/EnemySpawnRequest.h"
#include "maps/definitions/WaveSO.h"
#include "maps/model/Map.h"
#include "missions/EnemyGenerator.h"
#include "net/context/GameContext.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/testing/SoloRunner.h"
#include "platform/tilemap/Grid.h"

using namespace Quillmoor;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Counts each allowed request as a living enemy.
class CountingSpawner final : public Enemies::IEnemySpawner {
public:
    int64_t living = 0;
    Agents::CharacterAgent* Server_TrySpawnEnemy(const std::shared_ptr<Agents::SpawnEnemyData>& data,
                                                 loom::Vector2) override {
        if (!data->CanSpawnEnemyCondition()()) return nullptr;
        ++living;
        data->OnEnemySpawned()(nullptr);
        return nullptr;
    }
};

// One long wave: a first sub-wave of `enemies` spawned one a frame, then
// `routines` sub-waves that spawn one enemy each and then wait for good.
std::unique_ptr<Maps::WaveSO> Waves(int32_t enemies, int32_t routines) {
    auto waves = std::make_unique<Maps::WaveSO>();
    waves->assetName = "Bench_waves";
    waves->_waveDuration = 100000;
    waves->_maxTotalEnemyCount = -1;
    Maps::WaveData wave;
    // The pause between a sub-wave's enemies is its length over its count.
    auto sub = [](int32_t amount, float length) {
        Maps::SubWaveData s;
        Maps::WaveEnemyData entry;
        entry.Amount = amount;
        s.WaveEnemyDataList.push_back(entry);
        s.SubWaveStartTime = 0;
        s.SubWaveEndTime = length;
        return s;
    };
    if (enemies > 0) wave.SubWaveList.push_back(sub(enemies, 0));
    for (int32_t i = 0; i < routines; ++i) wave.SubWaveList.push_back(sub(2, 100000));
    waves->_waveDataList = {wave};
    waves->ValidateValue();
    return waves;
}

struct Round {
    loom::Engine engine{loom::ManualClockOptions()};
    loom::net::InProcessNetwork network;
    loom::net::NetworkRunner* runner = nullptr;
    std::unique_ptr<Maps::Map> map;
    std::unique_ptr<Maps::WaveSO> waves;
    CountingSpawner spawner;

    bool Start() {
        loom::Log::SetStderrEnabled(std::getenv("BENCH_LOG") != nullptr);
        auto& templates = loom::TemplateRegistry::Instance();
        if (!templates.Has("Bench.EnemyGenerator"))
            templates.Register("Bench.EnemyGenerator", [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Missions::EnemyGenerator>();
            });
        loom::Scene* scene = engine.scenes().CreateScene("Mission");
        engine.scenes().SetActiveScene(scene);
        loom::GameObject::DontDestroyOnLoad(
            loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>()->gameObject());
        auto* grid = loom::GameObject::Create("Grid", scene)->AddComponent<loom::tilemap::Grid>();
        map = std::make_unique<Maps::Map>(64, 64, 2, grid);
        Maps::Models::GameContext::SetCurrentMap(map.get());
        runner = loom::net::testing::StartSoloRunner(engine, scene, network, kFrame);
        return runner != nullptr;
    }

    bool StartGenerator(int32_t enemies, int32_t routines) {
        runner->Spawn("Bench.EnemyGenerator");
        engine.RunFrames(2, kFrame);
        auto* generator = Missions::EnemyGenerator::Instance();
        if (!generator) return false;
        waves = Waves(enemies, routines);
        generator->enemySpawner = &spawner;
        generator->Initialize(waves.get());
        generator->Server_StartGenerator();
        const int64_t target = enemies + routines;
        for (int64_t f = 0; f < 20 * target + 600 && spawner.living < target; ++f)
            engine.RunFrames(1, kFrame);
        return spawner.living == target;
    }

    ~Round() { Maps::Models::GameContext::ResetForTesting(); }
};

void Frame(benchmark::State& state, Round& round) {
    for (auto _ : state) round.engine.RunFrames(1, kFrame);
}

void GeneratorFrame(benchmark::State& state) {
    Round round;
    const auto enemies = static_cast<int32_t>(state.range(0));
    const auto routines = static_cast<int32_t>(state.range(1));
    if (!round.Start() || !round.StartGenerator(enemies, routines)) {
        state.SkipWithError("the round did not reach its living enemies");
        return;
    }
    Frame(state, round);
    state.SetLabel(routines == 0 ? "budget: 2 us above the baseline" : "");
}
BENCHMARK(GeneratorFrame)
    ->ArgsProduct({{0, 100, 1000}, {0, 10, 50}})
    ->ArgNames({"living", "routines"})
    ->Unit(benchmark::kMicrosecond);

// The baseline: the same frame with no generator.
void EmptyFrame(benchmark::State& state) {
    Round round;
    if (!round.Start()) {
        state.SkipWithError("the round did not start");
        return;
    }
    Frame(state, round);
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
