// The enemy waves of a round on a host and a client: the host spawns, both
// run the waves' events and the wave bar's callbacks.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "agents/CharacterAgent.h"
#include "agents/records/CharacterData.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "dungeons/tests/CampaignZoneStandIns.h"
#include "enemies/components/EnemySpawnRequest.h"
#include "enemies/content/EnemyContent.h"
#include "maps/definitions/EnemyWaveCallbacks.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/definitions/WaveSO.h"
#include "maps/model/Map.h"
#include "missions/CampaignObjectives.h"
#include "missions/EnemyGenerator.h"
#include "missions/QuestCompleteScripts.h"
#include "missions/QuestSetupSteps.h"
#include "missions/RoundSteps.h"
#include "missions/SetupSteps.h"
#include "missions/SpawnPlayerAlgorithm.h"
#include "missions/WaveEvents.h"
#include "missions/WaveRuntimeData.h"
#include "missions/tests/RoundTestKit.h"
#include "net/context/GameContext.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetComponents.h"
#include "platform/net/NetworkObject.h"
#include "platform/pathfinding/PathfindingComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/testing/TempFolder.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/TilemapComponents.h"

namespace Quillmoor::Missions::testing {
namespace {

using loom::net::GameMode;
using Maps::Models::GameContext;

Maps::WaveEnemyData Enemies(int32_t amount) {
    Maps::WaveEnemyData data;
    data.Amount = amount;
    return data;
}

struct PeerLog {
    std::vector<std::string> events;  // "start 0@tick", "end 0@tick", "standalone 0@tick"
    std::vector<int32_t> waveIndexCallbacks;
    int remainingCallbacks = 0;
    int finished = 0;
};
std::map<loom::Engine*, PeerLog*> g_logs;
PeerLog& LogOfThisDevice() {
    return *g_logs.at(&loom::Engine::Current());
}

class RecordingWaveEvent final : public Maps::WaveEvent {
public:
    explicit RecordingWaveEvent(std::string kind) : kind_(std::move(kind)) {}
    void Local_Execute(loom::net::NetworkRunner* runner, Maps::IWaveGenerator*,
                       Maps::WaveData& wave) override {
        LogOfThisDevice().events.push_back(kind_ + " " + std::to_string(wave.WaveNumber) + "@" +
                                           std::to_string(runner ? runner->tick() : 0));
    }
    void Local_Execute(loom::net::NetworkRunner* runner, Maps::IWaveGenerator*,
                       Maps::StandaloneWaveData&) override {
        LogOfThisDevice().events.push_back(kind_ + "@" + std::to_string(runner ? runner->tick() : 0));
    }

private:
    std::string kind_;
};

// Spawns nothing: keeps each allowed request (its tick), so the test can
// kill the enemies it stands for. It answers with a stand-in agent, kept
// asleep under an inactive holder on the spawning device (which owns it):
// a null answer would mean the enemy did not come.
class RecordingSpawner final : public Enemies::IEnemySpawner {
public:
    struct Spawn {
        std::shared_ptr<Agents::SpawnEnemyData> request;
        int32_t tick;
    };
    loom::net::NetworkRunner* runner = nullptr;
    std::vector<Spawn> spawns;
    Agents::CharacterAgent* Server_TrySpawnEnemy(const std::shared_ptr<Agents::SpawnEnemyData>& data,
                                                 loom::Vector2) override {
        if (!data->CanSpawnEnemyCondition()()) return nullptr;
        spawns.push_back({data, runner ? runner->tick() : 0});
        data->OnEnemySpawned()(nullptr);
        if (!_standIn) {
            auto* holder = loom::GameObject::Create("StandInHolder");
            holder->SetActive(false);
            _standIn = loom::GameObject::Create("StandIn", holder)->AddComponent<Agents::CharacterAgent>();
        }
        return _standIn;
    }
    void KillAll() {
        for (auto& s : spawns)
            if (s.request) std::exchange(s.request, nullptr)->OnEnemyDead()(nullptr);
    }

private:
    Agents::CharacterAgent* _standIn = nullptr;
};

// 10 s waves: wave 1 of sub-waves of 3 (at 0 s) and 2 (at 4 s), wave 2
// waiting for the field to be cleared with 2 enemies, a standalone pair at
// 5 s; at most `cap` living enemies.
std::unique_ptr<Maps::WaveSO> MissionWaves(int32_t cap) {
    auto waves = std::make_unique<Maps::WaveSO>();
    waves->assetName = "Mission_m01_waves";
    waves->_waveDuration = 10;
    waves->_maxTotalEnemyCount = cap;
    auto sub = [](int amount, float start, float end) {
        Maps::SubWaveData s;
        s.WaveEnemyDataList.push_back(Enemies(amount));
        s.SubWaveStartTime = start;
        s.SubWaveEndTime = end;
        return s;
    };
    Maps::WaveData first;
    first.SubWaveList = {sub(3, 0, 3), sub(2, 4, 6)};
    Maps::WaveData second;
    second.WaveStartCondition = Maps::EWaveStartCondition::StartWhenAllEnemiesInPreviousWavesAreCleared;
    second.SubWaveList = {sub(2, 0, 2)};
    for (Maps::WaveData* wave : {&first, &second}) {
        wave->OnWaveStartEvents.push_back(std::make_shared<RecordingWaveEvent>("start"));
        wave->OnWaveEndEvents.push_back(std::make_shared<RecordingWaveEvent>("end"));
    }
    waves->_waveDataList = {first, second};
    Maps::StandaloneWaveData pair;
    pair.WaveEnemyDataList.push_back(Enemies(2));
    pair.WaveStartTime = 5;
    pair.WaveEndTime = 6;
    pair.SpawnTimeBetweenEnemy = 0.5f;
    pair.TotalEnemyCount = 2;
    pair.WaveEvents.push_back(std::make_shared<RecordingWaveEvent>("standalone"));
    waves->_standaloneWaveDataList = {pair};
    waves->ValidateValue();
    return waves;
}

class Waves : public ::testing::Test {
protected:
    void SetUp() override {
        loom::Log::SetStderrEnabled(getenv("ROUND_LOG") != nullptr);
        auto& templates = loom::TemplateRegistry::Instance();
        if (!templates.Has("TestEnemyGenerator"))
            templates.Register("TestEnemyGenerator", [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<EnemyGenerator>();
            });
        logs.resize(devices.size());
        for (size_t i = 0; i < devices.size(); ++i) {
            g_logs[&devices.engine(i)] = &logs[i];
            auto in = devices.Enter(i);
            devices.engine(i).scenes().CreateScene("Main");
            loom::GameObject::DontDestroyOnLoad(
                loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>()->gameObject());
            auto* grid = loom::GameObject::Create("Grid")->AddComponent<loom::tilemap::Grid>();
            maps.push_back(std::make_unique<Maps::Map>(16, 16, 2, grid));
            GameContext::SetCurrentMap(maps.back().get());
            PeerLog& log = logs[i];
            Maps::EnemyWaveCallbacks::OnWaveIndexChangedCallback.Get().Connect(
                [&log](int32_t index) { log.waveIndexCallbacks.push_back(index); });
            Maps::EnemyWaveCallbacks::OnTickRemainsUntilNextNormalWaveCallback.Get().Connect(
                [&log](int32_t) { ++log.remainingCallbacks; });
            Maps::EnemyWaveCallbacks::OnNormalWaveFinishedCallback.Get().Connect([&log] { ++log.finished; });
            peers.push_back(StartPeer(devices, i, i == 0 ? GameMode::Host : GameMode::Client, net,
                                      [this] { devices.RunFrame(); }));
            devices.RunFrames(5);
        }
        devices.RunFrames(20);
    }
    void TearDown() override {
        for (size_t i = devices.size(); i-- > 0;) {
            auto in = devices.Enter(i);
            if (peers[i] && peers[i]->IsValid()) peers[i]->Shutdown(true);
        }
        devices.RunFrames(3);
        for (size_t i = 0; i < devices.size(); ++i) {
            auto in = devices.Enter(i);
            Maps::EnemyWaveCallbacks::OnWaveIndexChangedCallback.Get().DisconnectAll();
            Maps::EnemyWaveCallbacks::OnTickRemainsUntilNextNormalWaveCallback.Get().DisconnectAll();
            Maps::EnemyWaveCallbacks::OnNormalWaveFinishedCallback.Get().DisconnectAll();
            GameContext::ResetForTesting();
        }
        g_logs.clear();
    }

    EnemyGenerator* GeneratorOf(size_t i) {
        auto in = devices.Enter(i);
        return EnemyGenerator::Instance();
    }

    // Spawns the generator, prepares it everywhere and starts it on the host.
    void StartWaves(Maps::WaveSO* waves) {
        {
            auto in = devices.Enter(0);
            peers[0]->Spawn("TestEnemyGenerator");
        }
        devices.RunFrames(10);
        for (size_t i = 0; i < devices.size(); ++i) {
            auto in = devices.Enter(i);
            ASSERT_NE(EnemyGenerator::Instance(), nullptr) << "device " << i;
            EnemyGenerator::Instance()->enemySpawner = &spawners[i];
            spawners[i].runner = peers[i].Get();
            EnemyGenerator::Instance()->Initialize(waves);
        }
        auto in = devices.Enter(0);
        startTick = peers[0]->tick();
        EnemyGenerator::Instance()->Server_StartGenerator();
    }

    int32_t HostTick() {
        auto in = devices.Enter(0);
        return peers[0]->tick();
    }
    void RunSeconds(double seconds) { devices.RunFrames(static_cast<int>(seconds * 60.0)); }

    loom::net::InProcessNetwork net;
    loom::testing::Devices devices{2};
    std::vector<loom::Handle<loom::net::NetworkRunner>> peers;
    std::vector<std::unique_ptr<Maps::Map>> maps;
    std::vector<PeerLog> logs;
    RecordingSpawner spawners[2];
    int32_t startTick = 0;
};

TEST_F(Waves, TheHostSpawnsTheScheduleAndEveryPeerRunsTheWaveEvents) {
    auto waves = MissionWaves(-1);
    StartWaves(waves.get());
    int allKilled = 0;
    {
        auto in = devices.Enter(0);
        GeneratorOf(0)->server_waveRuntimeData->OnAllEnemiesKilled.Connect([&allKilled] { ++allKilled; });
    }
    RunSeconds(9);
    // Wave 1's 3 + 2 and the standalone pair, all on the host.
    ASSERT_EQ(spawners[0].spawns.size(), 7u);
    EXPECT_TRUE(spawners[1].spawns.empty());
    const int32_t rate = 60;
    EXPECT_LE(spawners[0].spawns[3].tick - startTick, 4 * rate + 5);  // the second sub-wave at 4 s
    EXPECT_GE(spawners[0].spawns[3].tick - startTick, 4 * rate);
    RunSeconds(2);
    // Past 10 s wave 2 waits for wave 1's enemies.
    EXPECT_EQ(spawners[0].spawns.size(), 7u);
    EXPECT_EQ(GeneratorOf(0)->CurrentWaveStartTick().has_value(), true);
    {
        auto in = devices.Enter(0);
        EXPECT_EQ(EnemyGenerator::WaveIndex(), 0);
        spawners[0].KillAll();
    }
    RunSeconds(3);
    ASSERT_EQ(spawners[0].spawns.size(), 9u);
    {
        auto in = devices.Enter(0);
        EXPECT_EQ(EnemyGenerator::WaveIndex(), 1);
        EXPECT_EQ(allKilled, 0);
        spawners[0].KillAll();
        EXPECT_EQ(allKilled, 1);
    }
    devices.RunFrames(5);
    for (size_t i = 0; i < 2; ++i) {
        const auto& events = logs[i].events;
        ASSERT_EQ(events.size(), 4u) << "device " << i;
        EXPECT_EQ(events[0].rfind("start 1@", 0), 0u);
        EXPECT_EQ(events[1].rfind("standalone@", 0), 0u);
        EXPECT_EQ(events[2].rfind("end 1@", 0), 0u);
        EXPECT_EQ(events[3].rfind("start 2@", 0), 0u);
        EXPECT_EQ(logs[i].waveIndexCallbacks, (std::vector<int32_t>{0, 1}));
        EXPECT_GT(logs[i].remainingCallbacks, 500);
        EXPECT_EQ(logs[i].finished, 1);  // the last wave, waiting for the clear, ends the normal waves
    }
    // Wave 1 ends at 10 s on both peers.
    EXPECT_EQ(logs[0].events[2], logs[1].events[2]);
    EXPECT_EQ(logs[0].events[2], "end 1@" + std::to_string(startTick + 1 + 10 * 60));
    // At the last wave the host's ticks no longer look for a next one, nor
    // log a line each that there is none.
    auto said = std::make_shared<loom::CaptureLogSink>();
    loom::Log::AddSink(said);
    RunSeconds(1);
    loom::Log::RemoveSink(said);
    EXPECT_FALSE(said->Contains("already at last wave"));
    EXPECT_EQ(logs[0].events.size(), 4u);
}

TEST_F(Waves, EnemiesTheCapRefusesAreCountedOutSoTheRoundCanStillBeWon) {
    auto waves = MissionWaves(4);
    StartWaves(waves.get());
    int allKilled = 0;
    std::shared_ptr<WaveRuntimeData> data;
    {
        auto in = devices.Enter(0);
        data = GeneratorOf(0)->server_waveRuntimeData;
        data->OnAllEnemiesKilled.Connect([&allKilled] { ++allKilled; });
    }
    RunSeconds(9);
    // 3 of wave 1's first sub-wave, then the cap of 4 refuses the rest but one.
    EXPECT_EQ(spawners[0].spawns.size(), 4u);
    EXPECT_EQ(data->TotalSpawnedEnemyCount(), 4);
    EXPECT_EQ(data->TotalEnemyCount(), 4 + 2);  // the living four and wave 2's two
    {
        auto in = devices.Enter(0);
        spawners[0].KillAll();
    }
    RunSeconds(3);
    {
        auto in = devices.Enter(0);
        spawners[0].KillAll();
    }
    EXPECT_EQ(spawners[0].spawns.size(), 6u);
    EXPECT_EQ(allKilled, 1);
}

TEST(WaveCounts, TheFirstClearOfTheStartedSubWavesIsAnnouncedOnce) {
    Maps::WaveSO waves;
    waves._waveDataList.resize(1);
    waves._waveDataList[0].SubWaveList.resize(1);
    waves._waveDataList[0].SubWaveList[0].WaveEnemyDataList.push_back(Enemies(2));
    waves.ValidateValue();
    WaveRuntimeData data(&waves, 0, false);
    int cleared = 0;
    data.OnAllPreviousNormalWaveEnemyKilled.push_back([&cleared] { ++cleared; });
    data.AddCurrentTotalNormalWaveEnemy(2);
    data.OnWaveEnemySpawned();
    data.OnWaveEnemySpawned();
    data.OnWaveEnemyKilled();
    EXPECT_EQ(cleared, 0);
    data.OnWaveEnemyKilled();
    data.OnWaveEnemyKilled();  // a stray death: counts stay at 0, no second call
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(data.CurrentTotalNormalWaveEnemyCount, 0);
    EXPECT_EQ(data.TotalSpawnedWaveEnemyCount, 0);
}

// The shipped content and its map list, loaded through the real loaders.
class ShippedMission : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMissionTypes();
        // What the map list's templates (grid, resources, chests, pickables) are made of.
        loom::net::RegisterComponents();
        loom::physics::RegisterComponents();
        loom::render::RegisterComponents();
        loom::tilemap::RegisterComponents();
        loom::pathfinding::RegisterComponents();
        // The waves name the shipped enemies' templates.
        Enemies::RegisterEnemyTemplates();
        // The secret base's zones, from the layer above.
        DungeonGeneration::Testing::CampaignStandIns::Register();
        content.Configure({std::string(QUILLMOOR_SOURCE_DIR) + "/content",
                           {},
                           (folder / "missions-content-cache").string()});
        content.InstallResolver();
        auto init = content.InitializeAsync();
        for (int i = 0; i < 200 && !init.IsDone(); ++i) engine.RunFrame();
        ASSERT_TRUE(init.IsDone());
        op = content.LoadAssetAsync<MapListSO>("Data/Maps/MapList.json");
        for (int i = 0; i < 200 && !op.IsDone(); ++i) engine.RunFrame();
        ASSERT_NE(op.Result(), nullptr) << op.ErrorMessage();
    }
    void TearDown() override {
        if (op.IsValid()) content.Release(op);
    }

    loom::TempFolder folder;
    loom::Engine engine{loom::ManualClockOptions()};
    loom::content::ContentSystem content;
    loom::content::Operation<MapListSO*> op;
};

// Every shipped mission of the map list: its map, the round's step kinds in
// order (the terrain, zones, resources, painting, path-finding grid,
// minimap, players, companion, quest and portal), a room with four player
// positions, a wave quest ended by the general mission script, and waves
// that name only registered enemy templates.
// The missions whose last wave is a boss's battle, and the boss of each.
const std::map<std::string, std::string> kBossWaves{
    {"1-6", "Boss.BushiBushi"}, {"2-2", "Boss.RangeBot"}, {"2-3", "Boss.SquirmQueen"}};

TEST_F(ShippedMission, EveryMissionBuildsItsMapPlayersQuestAndPortalAndRunsItsWaves) {
    ASSERT_EQ(op.Result()->MissionMapDataList.size(), 9u);
    const std::vector<std::string> kindsInOrder{"GenerateTerrianStep",      "GenerateMapZoneStep",
                                                "GenerateMapResourcesStep", "GenerateMapZoneResourceStep",
                                                "PaintMapTileStep",         "SetupAStarStep",
                                                "SetupMinimapStep",         "SpawnPlayersStep",
                                                "SpawnAICatStep",           "SetupGeneralQuestStep",
                                                "SetupPortalStep"};
    int32_t lastTotal = 0;
    for (const char* id : {"1-1", "1-2", "1-3", "1-4", "1-5", "1-6", "2-1", "2-2", "2-3"}) {
        SCOPED_TRACE(id);
        const std::string mission = id;
        MapDataSO* map = op.Result()->GetMapData(&mission);
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(map->IsMission);
        ASSERT_NE(Maps::ProfileOf(*map), nullptr);
        std::vector<std::string> kinds;
        for (Maps::BuildStep* step : Maps::BuildStepsOf(*map)) kinds.emplace_back(step->KindName());
        // A mission with a boss wave places its boss battle before its players.
        const auto bossOf = kBossWaves.find(mission);
        const bool boss = bossOf != kBossWaves.end();
        std::vector<std::string> expected = kindsInOrder;
        if (boss) expected.insert(expected.begin() + 7, "SpawnSceneTemplateStep");
        EXPECT_EQ(kinds, expected);
        auto* players = dynamic_cast<SpawnPlayersStep*>(Maps::BuildStepsOf(*map).at(boss ? 8 : 7));
        ASSERT_NE(players, nullptr);
        EXPECT_NE(dynamic_cast<SpawnPlayerAtRoomAlgorithm*>(players->Algorithm()), nullptr);
        const auto rooms = Maps::RoomsOf(*map);
        ASSERT_EQ(rooms.size(), 1u);
        EXPECT_EQ(rooms[0]->PositionListsInfo.at("PlayerSpawnPositions")->Positions.size(), 4u);
        QuestObjective* waves = TryGetGeneralQuestObjective(*map, "m01g010");
        ASSERT_NE(waves, nullptr);
        EXPECT_NE(dynamic_cast<GeneralMissionQuestComplete*>(waves->GetQuestComplete()), nullptr);
        Maps::WaveSO* shipped = Maps::GetEnemyWaveSO(*map);
        ASSERT_NE(shipped, nullptr);
        // Each mission sends more than the one before it.
        const int32_t total = shipped->TotalNormalWaveEnemyCount + shipped->TotalStandaloneWaveEnemyCount;
        EXPECT_GT(total, lastTotal);
        lastTotal = total;
        for (const auto& wave : shipped->WaveDataList())
            for (const auto& sub : wave.SubWaveList)
                for (const auto& entry : sub.WaveEnemyDataList)
                    EXPECT_TRUE(loom::TemplateRegistry::Instance().Has(entry.CharacterAgent.templateKey))
                        << entry.CharacterAgent.templateKey;
        EXPECT_EQ(shipped->HasBoss, boss);
        if (!boss) continue;
        // Its last wave is its boss's battle, fought by the battle the map places.
        auto* battle = dynamic_cast<SpawnSceneTemplateStep*>(Maps::BuildStepsOf(*map).at(7));
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(battle->_template, "Templates/Bosses/BossBattle.json");
        const Maps::WaveData& last = shipped->WaveDataList().back();
        ASSERT_TRUE(Maps::WaveSO::IsBossWave(last));
        ASSERT_EQ(last.OnWaveStartEvents.size(), 1u);
        auto* event = dynamic_cast<BossBattleWaveEvent*>(last.OnWaveStartEvents[0].get());
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->_bossCharacterAgent, bossOf->second);
        EXPECT_TRUE(loom::TemplateRegistry::Instance().Has(event->_bossCharacterAgent));
    }
}

// The difficulty of the shipped missions, printed for one and four players:
// the enemies the waves send, how many kinds, the valor level, and the
// health of an enemy of the mission (its per-mission stat times the scaling
// tables' enemy health factor) summed over every enemy sent. The waves send
// the same enemies whatever the room's size; the tables make them sturdier.
TEST_F(ShippedMission, DifficultyRisesFromTheFirstMissionToTheLast) {
    auto healthFactor = [&](int32_t players) {
        float factor = 1.0f;
        for (const std::string& key : {std::string("Data/Maps/BaseScaling.json"),
                                       "Data/Maps/PlayerScaling" + std::to_string(players) + ".json"}) {
            auto table = content.LoadAssetAsync<MapScalingSO>(key);
            for (int i = 0; i < 200 && !table.IsDone(); ++i) engine.RunFrame();
            EXPECT_NE(table.Result(), nullptr) << key;
            if (table.Result()) factor *= table.Result()->GetScaling(MapScalingDataKey::EnemyHealthScaling);
            content.Release(table);
        }
        return factor;
    };
    const float one = healthFactor(1), four = healthFactor(4);
    EXPECT_GT(four, one) << "four players meet sturdier enemies";

    std::map<std::string, int32_t> missionHealth;  // "<kind> <mission>" → MaxHP
    std::vector<loom::content::Operation<Agents::CharacterData*>> loaded;
    auto maxHP = [&](const std::string& kind, const std::string& mission) -> int32_t {
        auto op = content.LoadAssetAsync<Agents::CharacterData>("Data/Characters/" + kind + ".json");
        for (int i = 0; i < 200 && !op.IsDone(); ++i) engine.RunFrame();
        int32_t hp = 0;
        if (const Agents::CharacterData* data = op.Result())
            for (const auto& entry : data->MissionCharacterBaseStatList())
                if (entry.MissionID == mission) hp = entry.CharacterBaseStat.MaxHP;
        loaded.push_back(std::move(op));
        return hp;
    };

    std::ostringstream table;
    table << "mission  enemies  kinds  valor  health(1 player)  health(4 players)\n";
    int32_t lastTotal = 0, lastValor = 0;
    float lastPool = 0;
    for (const char* id : {"1-1", "1-2", "1-3", "1-4", "1-5", "1-6", "2-1", "2-2", "2-3"}) {
        SCOPED_TRACE(id);
        const std::string mission = id;
        MapDataSO* map = op.Result()->GetMapData(&mission);
        ASSERT_NE(map, nullptr);
        Maps::WaveSO* waves = Maps::GetEnemyWaveSO(*map);
        ASSERT_NE(waves, nullptr);
        std::set<std::string> kinds;
        float pool = 0;
        auto count = [&](const Maps::WaveEnemyData& entry) {
            const std::string& kind = entry.CharacterAgent.templateKey;
            kinds.insert(kind);
            const int32_t hp = maxHP(kind, mission);
            EXPECT_GT(hp, 0) << kind << " has no stats for " << mission;
            pool += static_cast<float>(entry.Amount) * static_cast<float>(hp);
        };
        for (const auto& wave : waves->WaveDataList())
            for (const auto& sub : wave.SubWaveList)
                for (const auto& entry : sub.WaveEnemyDataList) count(entry);
        for (const auto& wave : waves->StandaloneWaveDataList())
            for (const auto& entry : wave.WaveEnemyDataList) count(entry);
        const int32_t total = waves->TotalNormalWaveEnemyCount + waves->TotalStandaloneWaveEnemyCount;
        table << loom::Format("{0,-8} {1,7} {2,6} {3,6} {4,17} {5,18}\n", mission, total, kinds.size(),
                              waves->ValorLevel(), static_cast<int64_t>(pool * one),
                              static_cast<int64_t>(pool * four));
        EXPECT_GT(total, lastTotal);
        EXPECT_GE(waves->ValorLevel(), lastValor);
        EXPECT_GT(pool, lastPool);
        lastTotal = total;
        lastValor = waves->ValorLevel();
        lastPool = pool;
    }
    for (auto& op : loaded) content.Release(op);
    std::printf("%s", table.str().c_str());
}

// The planet maps of the map list, found by their planet and biome: the
// ruins (quick match and team rooms) and the forest (a server room started
// for it) each build the whole round, place their players in their room
// standing on the ground (height 2, where every character walks), and offer
// their quests; the forest's first holds the line against waves of
// registered enemies and ends as a mission does.
TEST_F(ShippedMission, EveryPlanetMapBuildsItsRoundAndPlacesItsPlayersOnTheGround) {
    struct Planet {
        int32_t biome;
        const char* name;
        std::vector<std::string> kinds;
        std::vector<std::string> quests;
        bool waves;
    };
    const std::vector<std::string> ruins{"GenerateTerrianStep",   "GenerateMapZoneStep", "PaintMapTileStep",
                                         "SetupAStarStep",        "SetupMinimapStep",    "SpawnPlayersStep",
                                         "SetupGeneralQuestStep", "SetupPortalStep"};
    const std::vector<std::string> forest{"GenerateTerrianStep",      "GenerateMapZoneStep",
                                          "GenerateMapResourcesStep", "GenerateMapZoneResourceStep",
                                          "PaintMapTileStep",         "SetupAStarStep",
                                          "SetupMinimapStep",         "SpawnPlayersStep",
                                          "SpawnAICatStep",           "SetupGeneralQuestStep",
                                          "SetupPortalStep"};
    const Planet planets[] = {{2, "Planet1_Ruins", ruins, {"m00g002", "m00g003"}, false},
                              {3, "Planet1_Forest", forest, {"m01g010", "m00g002"}, true}};
    for (const Planet& planet : planets) {
        SCOPED_TRACE(planet.name);
        MapDataSO* map = op.Result()->GetMapData(Common::Models::MapId(1, planet.biome));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->assetName, planet.name);
        EXPECT_FALSE(map->IsMission);
        const auto* profile = Maps::ProfileOf(*map);
        ASSERT_NE(profile, nullptr);
        EXPECT_TRUE(profile->MapId.ToMapId().Equals(1, planet.biome));
        std::vector<std::string> kinds;
        SpawnPlayersStep* players = nullptr;
        for (Maps::BuildStep* step : Maps::BuildStepsOf(*map)) {
            kinds.emplace_back(step->KindName());
            if (auto* p = dynamic_cast<SpawnPlayersStep*>(step)) players = p;
        }
        EXPECT_EQ(kinds, planet.kinds);
        ASSERT_NE(players, nullptr);
        EXPECT_NE(dynamic_cast<SpawnPlayerAtRoomAlgorithm*>(players->Algorithm()), nullptr);
        const auto rooms = Maps::RoomsOf(*map);
        ASSERT_EQ(rooms.size(), 1u);
        const auto& places = rooms[0]->PositionListsInfo.at("PlayerSpawnPositions")->Positions;
        EXPECT_EQ(places.size(), 4u);
        for (const loom::Vector3& at : places) EXPECT_EQ(at.z, 2.0f) << at.ToString();
        // The first quest is the one a room that names none plays.
        std::vector<std::string> quests;
        for (const auto& ref : map->GeneralQuestObjectives)
            if (auto* objective = dynamic_cast<QuestObjective*>(ref.Get()))
                quests.push_back(objective->QuestID());
        EXPECT_EQ(quests, planet.quests);
        Maps::WaveSO* waves = Maps::GetEnemyWaveSO(*map);
        ASSERT_EQ(waves != nullptr, planet.waves);
        if (!waves) continue;
        QuestObjective* first = TryGetGeneralQuestObjective(*map, planet.quests.front());
        ASSERT_NE(first, nullptr);
        EXPECT_NE(dynamic_cast<GeneralMissionQuestComplete*>(first->GetQuestComplete()), nullptr);
        EXPECT_GT(waves->TotalNormalWaveEnemyCount + waves->TotalStandaloneWaveEnemyCount, 0);
        for (const auto& wave : waves->WaveDataList())
            for (const auto& sub : wave.SubWaveList)
                for (const auto& entry : sub.WaveEnemyDataList)
                    EXPECT_TRUE(loom::TemplateRegistry::Instance().Has(entry.CharacterAgent.templateKey))
                        << entry.CharacterAgent.templateKey;
    }
}

// The map selection's chapters and training room and the hub onboarding's
// two chapters each find their map: the map's own scene object (the chapter
// script or the training room) spawned before the players are placed, and
// for a chapter its campaign objective, quest database and ending.
TEST_F(ShippedMission, EverySpecialStartFindsAMapThatPlacesItsSceneObjectBeforeThePlayers) {
    struct Start {
        int32_t biome;
        const char* quest;  // empty: no quest
        const char* sceneTemplate;
    };
    const Start starts[] = {
        {4, "camp001", "Templates/Campaigns/Campaign001.json"},
        {5, "camp002", "Templates/Campaigns/Campaign002.json"},
        {7, "camp004", "Templates/Campaigns/Campaign004.json"},
        {8, "camp005", "Templates/Campaigns/Campaign005.json"},
        {10, "", "Templates/Tutorial/TrainingRoom.json"},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.biome);
        MapDataSO* map = op.Result()->GetMapData(Common::Models::MapId(0, start.biome));
        ASSERT_NE(map, nullptr);
        EXPECT_FALSE(map->IsMission);
        const auto* profile = Maps::ProfileOf(*map);
        ASSERT_NE(profile, nullptr);
        EXPECT_TRUE(profile->MapId.ToMapId().Equals(0, start.biome));
        ASSERT_EQ(Maps::RoomsOf(*map).size(), 1u);
        std::vector<std::string> kinds;
        const SpawnSceneTemplateStep* scene = nullptr;
        for (Maps::BuildStep* step : Maps::BuildStepsOf(*map)) {
            kinds.emplace_back(step->KindName());
            if (auto* s = dynamic_cast<SpawnSceneTemplateStep*>(step)) scene = s;
        }
        const bool chapter = *start.quest != 0;
        std::vector<std::string> expected{"GenerateTerrianStep", "SpawnSceneTemplateStep",
                                          "SpawnPlayersStep"};
        if (chapter) expected.insert(expected.end(), {"SetupCoreQuestStep", "SetupPortalStep"});
        EXPECT_EQ(kinds, expected);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->_template, start.sceneTemplate);
        if (!chapter) continue;
        QuestObjective* objective = TryGetCoreQuestObjective(*map, start.quest);
        ASSERT_NE(objective, nullptr);
        EXPECT_EQ(objective->QuestID(), start.quest);
        EXPECT_NE(dynamic_cast<CampaignQuestObjective*>(objective), nullptr);
        EXPECT_EQ(objective->DialogueDatabases(),
                  std::vector<std::string>{"Data/Dialogue/CampaignQuests.json"});
        EXPECT_NE(objective->GetQuestComplete(), nullptr);
    }
}

}  // namespace
}  // namespace Quillmoor::Missions::testing
