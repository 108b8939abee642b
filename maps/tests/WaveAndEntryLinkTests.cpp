// Wave definitions (the timetable in ticks, spawn positions by key, the
// derived totals) and the map entry links of the current map.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/data/DataManager.h"
#include "core/data/MapDefinitions.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/definitions/MapEntryLinkListSO.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/definitions/WaveSO.h"
#include "maps/model/Map.h"
#include "maps/tests/MapFixture.h"
#include "net/context/GameContext.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Maps {
namespace {

using loom::Vector3;

// Answers the timetable's questions from plain fields that each test sets, and counts the calls of
// StartNewWave, so that a test can see whether a query started a wave.
struct Generator final : IWaveGenerator {
    int32_t start = 1000;
    // Empty means no real start is known: the timetable then adds up the durations of the earlier
    // waves from start. A value takes the place of that sum.
    std::optional<int32_t> currentWaveStart;
    int32_t living = 0;
    int32_t startedWaves = 0;
    int32_t WaveStartTick() const override { return start; }
    std::optional<int32_t> CurrentWaveStartTick() const override { return currentWaveStart; }
    int32_t CurrentTotalNormalWaveEnemyCount() const override { return living; }
    void StartNewWave() override { ++startedWaves; }
};

// Both overloads do nothing because no fight runs here. The tests only place the event in a wave's
// lists, where its type is what ValidateValue and IsBossWave go by.
struct Boss final : BossBattleWaveEvent {
    void Local_Execute(loom::net::NetworkRunner*, IWaveGenerator*, WaveData&) override {}
    void Local_Execute(loom::net::NetworkRunner*, IWaveGenerator*, StandaloneWaveData&) override {}
};

// Times are in seconds, and each amount becomes one enemy entry, so {3, 2} gives two entries and
// five enemies. The derived counts and the enemy templates are left at their defaults.
SubWaveData SubWave(float start, float end, std::vector<int32_t> amounts) {
    SubWaveData sub;
    sub.SubWaveStartTime = start;
    sub.SubWaveEndTime = end;
    for (int32_t a : amounts) {
        WaveEnemyData e;
        e.Amount = a;
        sub.WaveEnemyDataList.push_back(e);
    }
    return sub;
}

// 30 s waves; the second lasts 45 s; the third ends when cleared.
WaveSO ThreeWaves() {
    WaveSO so;
    so._waveDuration = 30;
    for (int k = 0; k < 3; ++k) {
        WaveData wave;
        // Each wave sends 2 + 3 + 2 = 7 enemies, and its second sub-wave is due 2.5 s in, which is
        // 150 ticks at 60 a second.
        wave.SubWaveList = {SubWave(0, 2, {2}), SubWave(2.5f, 6, {3, 2})};
        so._waveDataList.push_back(wave);
    }
    // At 60 ticks a second this puts the start of the wave at index 2 at T0 + 1800 + 2700 ticks.
    so._waveDataList[1].OverrideWaveDuration = true;
    so._waveDataList[1].WaveDuration = 45;
    // The condition decides how this wave itself ends: it is the end query for index 2 that looks
    // at the living enemies.
    so._waveDataList[2].WaveStartCondition =
        EWaveStartCondition::StartWhenAllEnemiesInPreviousWavesAreCleared;
    StandaloneWaveData standalone;
    // 12.25 is exact in binary floating point, so 12.25 × 60 is exactly 735 and rounding up adds
    // no tick.
    standalone.WaveStartTime = 12.25f;
    standalone.WaveEndTime = 20;
    // Only the entry list is taken from the helper, so the zero times passed to it have no effect.
    standalone.WaveEnemyDataList = SubWave(0, 0, {4}).WaveEnemyDataList;
    so._standaloneWaveDataList.push_back(standalone);
    return so;
}

TEST(Waves, SubWavesStandaloneWavesAndWaveEndsFollowTheTimetableInTicks) {
    const WaveSO so = ThreeWaves();
    Generator generator;
    int32_t tick = 0;
    // Sub-wave 1 of each wave at 60 ticks a second from T0 = 1000.
    for (const auto& [wave, expected] :
         std::vector<std::pair<int32_t, int32_t>>{{0, 1150}, {1, 2950}, {2, 5650}}) {
        // The sub-wave index is that of the current one, and the answer is for the one after it.
        // Wave 0 gives 1000 + 150, wave 1 gives 1000 + 1800 + 150 = 2950, and wave 2 adds the 2700
        // ticks of the longer wave: 5650.
        EXPECT_TRUE(so.TryGetTickToStartNextSubWave(60, generator, wave, 0, tick));
        EXPECT_EQ(tick, expected) << wave;
    }
    // After the last sub-wave, and past the last wave: false.
    EXPECT_FALSE(so.TryGetTickToStartNextSubWave(60, generator, 0, 1, tick));
    // A failed query overwrites the output with -1, so the 5650 of the last success does not
    // linger.
    EXPECT_EQ(tick, -1);
    EXPECT_FALSE(so.TryGetTickToStartNextSubWave(60, generator, 3, 0, tick));
    // Standalone: T0 + ⌈12.25 × 60⌉.
    EXPECT_TRUE(so.TryStartNextStandaloneWave(60, generator, 0, tick));
    EXPECT_EQ(tick, 1735);
    EXPECT_FALSE(so.TryStartNextStandaloneWave(60, generator, 1, tick));
    // Wave ends from the current tick: the asset's 30 s, the override's 45 s.
    EXPECT_TRUE(so.TryGetWaveEndTick(60, 2000, generator, 0, tick));
    // 2000 + 30 × 60. The tick passed in is the base, and the generator's start of 1000 plays no
    // part.
    EXPECT_EQ(tick, 3800);
    EXPECT_TRUE(so.TryGetWaveEndTick(60, 2000, generator, 1, tick));
    EXPECT_EQ(tick, 4700);
    EXPECT_FALSE(so.TryGetWaveEndTick(60, 2000, generator, 3, tick));
}

TEST(Waves, AWaveEndedByClearingStartsTheNextOnlyWhenNoEnemyIsLeft) {
    const WaveSO so = ThreeWaves();
    Generator generator;
    int32_t tick = 0;
    // With enemies alive the query must leave the generator alone, hence the check that no wave
    // was started.
    generator.living = 2;
    EXPECT_FALSE(so.TryGetWaveEndTick(60, 2000, generator, 2, tick));
    EXPECT_EQ(generator.startedWaves, 0);
    generator.living = 0;
    // False is the answer here too, since a wave that ends by clearing has no end tick to give.
    // The result shows in the generator instead: the query itself calls StartNewWave once the
    // living count is 0.
    EXPECT_FALSE(so.TryGetWaveEndTick(60, 2000, generator, 2, tick));
    EXPECT_EQ(tick, -1);
    EXPECT_EQ(generator.startedWaves, 1);
}

TEST(Waves, SubWavesCountFromTheTickTheirWaveReallyStarted) {
    // The first wave was cleared early and the second started at tick 1500:
    // its sub-wave comes 150 ticks later, not at the sum of the durations.
    WaveSO so = ThreeWaves();
    so._waveDataList[0].WaveStartCondition =
        EWaveStartCondition::StartWhenAllEnemiesInPreviousWavesAreCleared;
    Generator generator;
    // The real start replaces the sum of durations: 1500 + 150 = 1650, where counting from T0
    // would give 1000 + 1800 + 150 = 2950.
    generator.currentWaveStart = 1500;
    int32_t tick = 0;
    EXPECT_TRUE(so.TryGetTickToStartNextSubWave(60, generator, 1, 0, tick));
    EXPECT_EQ(tick, 1650);
    // A looped sequence back at its first wave, started at tick 9000.
    generator.currentWaveStart = 9000;
    EXPECT_TRUE(so.TryGetTickToStartNextSubWave(60, generator, 0, 0, tick));
    // 9000 + 150: even for wave 0 the known start wins over the generator's 1000.
    EXPECT_EQ(tick, 9150);
}

TEST(Waves, TotalsCountEnemiesAndLeaveOutBossOnlyWavesOnce) {
    WaveSO so = ThreeWaves();
    WaveData bossOnly;
    // Two boss events on one wave check that waves are subtracted, not events: 4 waves less 1 is
    // 3, while counting events would give 2.
    bossOnly.OnWaveStartEvents = {std::make_shared<Boss>(), std::make_shared<Boss>()};
    so._waveDataList.push_back(bossOnly);
    // A boss event among the end events only: a boss, not a boss wave.
    so._waveDataList[0].OnWaveEndEvents = {std::make_shared<Boss>()};
    loom::ScopedLogCapture log;
    // Fills in the derived fields read below: the totals, the wave numbers and the spawn
    // intervals. The log capture has to exist before this call, because the reports are written
    // during it.
    so.ValidateValue();
    EXPECT_EQ(so.TotalNormalWaveEnemyCount, 3 * 7);
    EXPECT_EQ(so.TotalStandaloneWaveEnemyCount, 4);
    EXPECT_TRUE(so.HasBoss);
    EXPECT_EQ(so.TotalWaveCountWithoutBoss, 3);
    EXPECT_FALSE(WaveSO::IsBossWave(so._waveDataList[0]));
    EXPECT_TRUE(WaveSO::IsBossWave(so._waveDataList[3]));
    // Wave numbers start at 1, so index 2 is wave 3.
    EXPECT_EQ(so._waveDataList[2].WaveNumber, 3);
    EXPECT_EQ(so._waveDataList[0].SubWaveList[1].SubWaveTotalEnemyCount, 5);
    // The sub-wave's length is divided by its number of enemies, not by the gaps between them: (6
    // - 2.5) / 5 = 0.7, where four gaps would give 0.875.
    EXPECT_FLOAT_EQ(so._waveDataList[0].SubWaveList[1].SpawnTimeBetweenEnemy, 0.7f);
    EXPECT_EQ(so._waveDataList[3].WaveTotalEnemyCount, 0);
    // The test's entries carry no enemy template: each is reported, the totals still computed.
    EXPECT_TRUE(log->Contains(
        "waveEnemyData.CharacterAgent null! [DebugInfo] WaveNumber:1, subWaveIndex:0, waveEnemyDataIndex:0"));
}

// The round trusts a document's stored counts (it waits for as many enemies
// as a wave says it sends), so a count that disagrees with its enemies is
// refused by name.
TEST(Waves, ADocumentWhoseStoredCountsDisagreeWithItsEnemiesIsRefused) {
    // This hook is static and so outlives the test. It accepts every template key here and is set
    // back to null at the end, so that later tests do not inherit it.
    WaveSO::isKnownTemplate = [](const std::string&) { return true; };
    // Builds an asset that passes CheckValues: each enemy gets a template key, then the stored
    // counts are computed from the entries.
    auto counted = [] {
        WaveSO so = ThreeWaves();
        for (WaveData& wave : so._waveDataList)
            for (SubWaveData& sub : wave.SubWaveList)
                for (WaveEnemyData& enemy : sub.WaveEnemyDataList)
                    enemy.CharacterAgent.templateKey = "Rootling";
        for (StandaloneWaveData& wave : so._standaloneWaveDataList)
            for (WaveEnemyData& enemy : wave.WaveEnemyDataList) enemy.CharacterAgent.templateKey = "Rootling";
        // This has to come before a case alters a count, as it computes the stored counts anew and
        // would undo the change.
        so.ValidateValue();
        return so;
    };
    EXPECT_EQ(counted().CheckValues(), "");
    // Each case alters one stored number and leaves the enemies as they are. The messages count
    // from 1, so indexes [1][1] read as "wave 2, sub-wave 2".
    const std::vector<std::pair<std::function<void(WaveSO&)>, std::string>> cases = {
        {[](WaveSO& so) { so._waveDataList[1].SubWaveList[1].SubWaveTotalEnemyCount = 6; },
         "wave 2, sub-wave 2: SubWaveTotalEnemyCount is 6 but its enemies number 5"},
        {[](WaveSO& so) { so._waveDataList[0].WaveTotalEnemyCount = 8; },
         "wave 1: WaveTotalEnemyCount is 8 but its enemies number 7"},
        {[](WaveSO& so) { so.TotalNormalWaveEnemyCount = 0; },
         "TotalNormalWaveEnemyCount is 0 but its enemies number 21"},
        {[](WaveSO& so) { so._standaloneWaveDataList[0].TotalEnemyCount = 3; },
         "standalone wave 1: TotalEnemyCount is 3 but its enemies number 4"},
        {[](WaveSO& so) { so.TotalStandaloneWaveEnemyCount = 5; },
         "TotalStandaloneWaveEnemyCount is 5 but its enemies number 4"},
    };
    for (const auto& [spoil, expected] : cases) {
        // A fresh asset for each case keeps one altered count from showing up in the next report.
        WaveSO so = counted();
        spoil(so);
        EXPECT_NE(so.CheckValues().find(expected), std::string::npos) << so.CheckValues();
    }
    WaveSO::isKnownTemplate = nullptr;
}

// Spawn lookups are not handed a map, so the fixture makes its own the current one. The destructor
// body runs before the members are destroyed, so the context lets go of the map while it still
// exists.
struct SpawnPositions : Testing::MapFixture {
    SpawnPositions() : map(8, 8, 2, grid) { Models::GameContext::SetCurrentMap(&map); }
    ~SpawnPositions() override { Models::GameContext::SetCurrentMap(nullptr); }
    Map map;
};

TEST_F(SpawnPositions, EnemiesTakeANamedPositionOrTheListedOnesInTurn) {
    auto list = std::make_shared<PositionListInfo>();
    // Each x equals the position's index, so the collected x values show directly which position
    // was picked.
    list->ShiftedPositions = std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    map.TryAddPositionListInfo("TowerSpawnPositions", list);
    map.TryAddPositionInfo("Gate", std::make_shared<PositionInfo>(Vector3{7, 7, 0}));
    SpawnMethodInfo method;
    method.SpawnMethod = ESpawnMethod::SpawnAroundPosition;
    method.SpawnAroundPositionKey = "TowerSpawnPositions";
    method.MinSpawnAroundPositionRadius = 2;
    method.MaxSpawnAroundPositionRadius = 5;
    const SubWaveData sub = SubWave(0, 5, {3, 2});
    std::vector<float> xs;
    for (int32_t entry = 0; entry < 2; ++entry)
        for (int32_t n = 0; n < sub.WaveEnemyDataList[static_cast<size_t>(entry)].Amount; ++n) {
            Vector3 p;
            // The turn runs on across entries: the enemies of earlier entries are added to n, and
            // the sum wraps at the list's size. Entry 1 with n = 0 takes index 3, and with n = 1
            // index 4, which wraps to 0.
            ASSERT_TRUE(method.GetSpawnPosition(sub.WaveEnemyDataList, entry, n, p));
            xs.push_back(p.x);
        }
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 3, 0}));
    // The radii are reported separately; the positions above came back exact, without any offset
    // from them.
    EXPECT_EQ(method.GetMinSpawnRadius(), 2);
    EXPECT_EQ(method.GetMaxSpawnRadius(), 5);

    method.SpawnAroundPositionKey = "Gate";
    Vector3 p;
    // A single named position serves any enemy, here the second of the second entry.
    ASSERT_TRUE(method.GetSpawnPosition(sub.WaveEnemyDataList, 1, 1, p));
    EXPECT_EQ(p, Vector3(7, 7, 0));
    // Without a key, or with an unknown one, and no players: no position.
    for (const char* key : {"", "Nowhere"}) {
        method.SpawnAroundPositionKey = key;
        loom::ScopedLogCapture log;
        EXPECT_FALSE(method.GetSpawnPosition(sub.WaveEnemyDataList, 0, 0, p));
        // Both keys fail, but only the empty one logs this message. The capture is made anew for
        // each key, so the first key's message cannot count for the second.
        EXPECT_EQ(log->Contains("SpawnAroundPositionKey is null"), std::string(key).empty());
    }
}

TEST_F(SpawnPositions, ASubWaveUsesItsOwnMethodElseItsWavesElseTheAssets) {
    map.TryAddPositionInfo("A", std::make_shared<PositionInfo>(Vector3{1, 0, 0}));
    map.TryAddPositionInfo("B", std::make_shared<PositionInfo>(Vector3{2, 0, 0}));
    map.TryAddPositionInfo("C", std::make_shared<PositionInfo>(Vector3{3, 0, 0}));
    // The three positions differ only in x, so x = 1, 2 or 3 tells whether the asset's, the wave's
    // or the sub-wave's method was used.
    auto at = [](const char* key) {
        SpawnMethodInfo m;
        m.SpawnMethod = ESpawnMethod::SpawnAroundPosition;
        m.SpawnAroundPositionKey = key;
        return m;
    };
    WaveSO so;
    so._spawnMethodInfo = at("A");
    WaveData wave;
    wave.SpawnMethodInfo = at("B");
    SubWaveData sub = SubWave(0, 1, {1});
    sub.SpawnMethodInfo = at("C");
    Vector3 p;
    for (const auto& [waveOverrides, subOverrides, x] : std::vector<std::tuple<bool, bool, float>>{
             {false, false, 1}, {true, false, 2}, {true, true, 3}, {false, true, 3}}) {
        // All three methods stay filled in and only the flags change. The last row shows that a
        // sub-wave's override does not depend on its wave's.
        wave.OverrideSpawnMethod = waveOverrides;
        sub.OverrideSpawnMethod = subOverrides;
        ASSERT_TRUE(sub.GetSpawnPosition(so, wave, 0, 0, p));
        EXPECT_EQ(p.x, x);
    }
}

// Entry links: a resolver of the entries by key, the current map's profile.
struct EntryLinks : Testing::MapFixture {
    // Hands out pointers into a std::map, whose elements do not move when others are added. The
    // requested type is ignored because every key here names a MapEntryDataSO; an unknown key
    // gives null.
    struct Entries final : loom::AssetResolver {
        // The transparent std::less<> lets find take the string_view directly, without building a
        // string.
        std::map<std::string, MapEntryDataSO, std::less<>> entries;
        void* Resolve(std::type_index, std::string_view key) override {
            auto it = entries.find(key);
            return it == entries.end() ? nullptr : &it->second;
        }
    } resolver;
    EntryLinks() : map(8, 8, 2, grid) {
        // Two assets of the entry "Cave": one entry.
        for (const auto& [key, id] : std::vector<std::pair<std::string, std::string>>{{"cave", "Cave"},
                                                                                      {"cave-copy", "Cave"},
                                                                                      {"exit", "Exit"},
                                                                                      {"portal", "Portal"},
                                                                                      {"default", "Default"}})
            resolver.entries[key].EntryId = id;
        loom::AssetResolver::SetCurrent(&resolver);
        // Planet 1, biome 4: the groups below are matched against this pair.
        profile.MapId = {1, 4};
        map.MapProfile = &profile;
        Models::GameContext::SetCurrentMap(&map);
        links._defaultMapEntryData = loom::AssetRef<MapEntryDataSO>("default");
        auto group = [](int32_t planet, int32_t biome,
                        std::vector<std::pair<const char*, const char*>> pairs) {
            MapEntryLinkByMap g;
            g.mapInfo = {planet, biome};
            for (const auto& [from, to] : pairs)
                g.List.push_back({loom::AssetRef<MapEntryDataSO>(from), loom::AssetRef<MapEntryDataSO>(to)});
            return g;
        };
        // The first group has the right planet but the wrong biome, so matching by planet alone
        // would send "cave" to "Portal". The second lists "cave" twice to show that the earlier
        // link wins.
        links.MapEntryLinkList = {group(1, 3, {{"cave", "portal"}}),
                                  group(1, 4, {{"cave", "exit"}, {"cave", "portal"}}),
                                  group(1, 4, {{"exit", "cave"}})};
    }
    // Both registrations point at members of this fixture, so they are cleared before those
    // members are destroyed.
    ~EntryLinks() override {
        Models::GameContext::SetCurrentMap(nullptr);
        loom::AssetResolver::SetCurrent(nullptr);
    }
    // operator[] adds an empty entry for an unknown key, so pass only keys that the constructor
    // filled in.
    const MapEntryDataSO& Entry(const char* key) { return resolver.entries[key]; }
    Map map;
    MapProfileSO profile;
    MapEntryLinkListSO links;
};

TEST_F(EntryLinks, TheFirstGroupOfTheMapAndItsFirstLinkByIdGiveTheTarget) {
    EXPECT_EQ(links.GetMapEntryLinkTarget(Entry("cave"))->EntryId, "Exit");
    // A different asset with the same EntryId finds the same link, so entries are compared by id
    // and not by address.
    EXPECT_EQ(links.GetMapEntryLinkTarget(Entry("cave-copy"))->EntryId, "Exit");
    // "exit" is only linked in the second group of the map, which is not searched.
    loom::ScopedLogCapture log;
    // The fallback is the default entry, not null, and the message names the EntryId "Exit" rather
    // than the asset key "exit".
    EXPECT_EQ(links.GetMapEntryLinkTarget(Entry("exit"))->EntryId, "Default");
    EXPECT_TRUE(
        log->Contains("Cannot find target map entry data for Exit! Returning default map entry data"));
}

TEST_F(EntryLinks, AMapWithoutAGroupGetsTheDefaultTargetAfterAnError) {
    // No group has this pair, so the search fails before any link is compared.
    profile.MapId = {2, 2};
    loom::ScopedLogCapture log;
    const MapEntryLink* link = nullptr;
    EXPECT_FALSE(links.TryFindMapEntryLink(Entry("cave"), link));
    EXPECT_EQ(link, nullptr);
    EXPECT_EQ(links.GetMapEntryLinkTarget(Entry("cave"))->EntryId, "Default");
    // The planet is printed by name and the biome as a bare number.
    EXPECT_TRUE(log->Contains(
        "Cannot find mapEntryLinkByMap in MapEntryLinkList with planet id Planet2 and biome id 2!"));
}

// The level a mission map's enemies fight at is the valor level of the map's
// own waves, found through the map catalogue by the mission's id.
TEST(Waves, AMissionsEnemyLevelIsItsWavesValorLevelAndNoneWithoutMapOrWaves) {
    loom::Engine engine;
    struct Catalogue final : loom::AssetResolver {
        MapListSO list;
        MapDataSO waved, waveless;
        WaveSO waves;
        void* Resolve(std::type_index, std::string_view key) override {
            if (key == "list") return &list;
            if (key == "waved") return &waved;
            if (key == "waveless") return &waveless;
            // The wave is referenced as an AssetRef<DataAsset>, and the result passes through
            // void*, which loses the type. Converting to the base first makes the address that of
            // the DataAsset part, which is what the reader takes it for.
            if (key == "waves") return static_cast<DataAsset*>(&waves);
            return nullptr;
        }
    } catalogue;
    catalogue.waved.MissionID = "m07";
    catalogue.waved._defaultWave = loom::AssetRef<DataAsset>("waves");
    catalogue.waveless.MissionID = "m08";
    catalogue.waveless.assetName = "Waveless";
    catalogue.waves.SetValorLevel(23);
    catalogue.list.MissionMapDataList = {loom::AssetRef<MapDataSO>("waved"),
                                         loom::AssetRef<MapDataSO>("waveless")};
    loom::AssetResolver::SetCurrent(&catalogue);
    loom::ScopedLogCapture log;
    EXPECT_EQ(MissionWaveValorLevel("m07"), std::nullopt) << "no map catalogue yet";
    // The lookup is given only a mission id and finds the catalogue through this component, so it
    // has no answer until the component exists.
    auto* maps = loom::GameObject::Create("Maps")->AddComponent<MapDataManager>();
    maps->_mapList = loom::AssetRef<MapListSO>("list");
    EXPECT_EQ(MissionWaveValorLevel("m07"), 23);
    // The map is found but has no wave reference. This gives the same empty result as an unknown
    // mission; only the log tells them apart, a warning here and an error for "m99".
    EXPECT_EQ(MissionWaveValorLevel("m08"), std::nullopt);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Warning, "Waveless.GetEnemyWaveSO: _defaultWave null!"));
    EXPECT_EQ(MissionWaveValorLevel("m99"), std::nullopt);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "no map definition for mission 'm99'"));
    // The catalogue is a local variable, so the global pointer to it must be cleared before the
    // scope ends.
    loom::AssetResolver::SetCurrent(nullptr);
}

}  // namespace
}  // namespace Quillmoor::Maps
