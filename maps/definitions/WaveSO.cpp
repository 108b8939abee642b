/*
 * Works out when and where the enemies of a wave definition appear, and checks that definition's
 * numbers. A spawn request goes from a sub-wave or standalone wave through SpawnMethod, which
 * picks the settings that apply, to SpawnMethodInfo, which takes a named map position or a random
 * player's. The timetable methods turn seconds into network ticks for an IWaveGenerator.
 * ValidateValue derives counts and pauses from the enemy lists, while CheckValues changes nothing
 * and returns the first problem as text. Wave events are built by factories, which must be
 * registered under their tag before Read meets it.
 */
#include "maps/definitions/WaveSO.h"

#include <cmath>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "agents/player/PlayerManager.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Random.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Maps {

using loom::Log;

namespace {

// ⌈seconds × rate⌉ with the product in single precision.
int32_t TicksOf(float seconds, int32_t tickRate) {
    // A part of a tick counts as a whole one: 2.51 seconds at 60 ticks a second is 150.6 and
    // becomes 151.
    return loom::Mathf::CeilToInt(seconds * static_cast<float>(tickRate));
}

// A player agent chosen with the engine's own random source.
bool RandomPlayerPosition(loom::Vector3& position) {
    // On false the caller's position is left untouched. Null agents are dropped before the draw,
    // so the index is drawn over usable entries, and it relies on Range leaving out its upper
    // bound.
    auto* players = Agents::PlayerManager::Instance();
    if (!players) return false;
    std::vector<Agents::Agent*> present;
    for (Agents::Agent* agent : players->GetPlayers())
        if (agent) present.push_back(agent);
    if (present.empty()) return false;
    position = present[static_cast<size_t>(loom::Random::Range(0, static_cast<int>(present.size())))]
                   ->transform()
                   ->position();
    return true;
}

// A key stored with a null record is treated like a missing key. The pointer is borrowed from the
// map's record, so it must not be kept beyond it.
const PositionListInfo* NamedList(const Map& map, const std::string& key) {
    auto it = map.PositionListsInfo.find(key);
    if (it == map.PositionListsInfo.end() || !it->second) return nullptr;
    return it->second.get();
}

// Shifted positions win whenever they are set, even if that list is empty. The reference points
// into the record passed in.
const std::vector<loom::Vector3>& ListedPositions(const PositionListInfo& list) {
    return list.ShiftedPositions ? *list.ShiftedPositions : list.Positions;
}

}  // namespace

// ---- spawn methods ----

bool SpawnMethodInfo::GetSpawnPosition(const std::vector<WaveEnemyData>& entries,
                                       int32_t waveEnemyDataListIndex, int32_t currentCountInWaveEnemyData,
                                       loom::Vector3& position) const {
    // Tries a single named position first, then a named list, then a random player. The last step
    // also serves the other spawn methods, an empty or unknown key, a missing map and an empty
    // list, so false comes back only when no player is present.
    if (SpawnMethod == ESpawnMethod::SpawnAroundPosition) {
        const Map* map = Models::GameContext::CurrentMap();
        if (SpawnAroundPositionKey.empty()) {
            Log::Error(
                "WaveData.GetSpawnPosition: SpawnAroundPositionKey is null. Return random player position "
                "instead.");
        } else if (map) {
            auto named = map->PositionsInfo.find(SpawnAroundPositionKey);
            if (named != map->PositionsInfo.end() && named->second) {
                position = named->second->Position;
                return true;
            }
            if (const PositionListInfo* list = NamedList(*map, SpawnAroundPositionKey)) {
                const auto& positions = ListedPositions(*list);
                if (!positions.empty()) {
                    // Numbers the enemy across the whole sub-wave, so that successive enemies take
                    // successive positions even when the entry changes. With amounts 3, 2 and 4,
                    // the enemy with count 1 in entry 2 gets 1 + 3 + 2 = 6; among four positions,
                    // 6 % 4 picks index 2.
                    int64_t running = currentCountInWaveEnemyData;
                    for (int32_t i = 0;
                         i < waveEnemyDataListIndex && i < static_cast<int32_t>(entries.size()); ++i)
                        running += entries[static_cast<size_t>(i)].Amount;
                    const int64_t count = static_cast<int64_t>(positions.size());
                    // The remainder of a negative number is negative in C++, so count is added and
                    // the remainder taken again. A running value of -1 with four positions gives
                    // -1, then 3, and stays a valid index.
                    position = positions[static_cast<size_t>(((running % count) + count) % count)];
                    return true;
                }
            }
        }
    }
    return RandomPlayerPosition(position);
}

bool SpawnMethodInfo::GetSpawnPosition(loom::Vector3& position) const {
    // Follows the same order of choices as the overload above, but has no enemy number to go by.
    if (SpawnMethod == ESpawnMethod::SpawnAroundPosition) {
        const Map* map = Models::GameContext::CurrentMap();
        if (SpawnAroundPositionKey.empty()) {
            Log::Error(
                "WaveData.GetSpawnPosition: SpawnAroundPositionKey is null. Return random player position "
                "instead.");
        } else if (map) {
            auto named = map->PositionsInfo.find(SpawnAroundPositionKey);
            if (named != map->PositionsInfo.end() && named->second) {
                position = named->second->Position;
                return true;
            }
            if (const PositionListInfo* list = NamedList(*map, SpawnAroundPositionKey)) {
                const auto& positions = ListedPositions(*list);
                if (!positions.empty()) {
                    // Draws one entry at random instead of going round the list, so the same
                    // position may come up twice in a row.
                    position = positions[static_cast<size_t>(
                        loom::Random::Range(0, static_cast<int>(positions.size())))];
                    return true;
                }
            }
        }
    }
    return RandomPlayerPosition(position);
}

// The choice depends on SpawnMethod alone, not on where GetSpawnPosition found its position.
// GetMaxSpawnRadius tests the same condition, so the two values belong to one pair.
float SpawnMethodInfo::GetMinSpawnRadius() const {
    return SpawnMethod == ESpawnMethod::SpawnAroundPosition ? MinSpawnAroundPositionRadius
                                                            : MinSpawnAroundPlayerRadius;
}

float SpawnMethodInfo::GetMaxSpawnRadius() const {
    return SpawnMethod == ESpawnMethod::SpawnAroundPosition ? MaxSpawnAroundPositionRadius
                                                            : MaxSpawnAroundPlayerRadius;
}

// The narrowest override wins: the sub-wave's own settings, then the wave's, then the asset's. The
// result refers to a member of one of the three, so that object must stay alive while it is used.
const Maps::SpawnMethodInfo& SubWaveData::SpawnMethod(const WaveSO& waveSO, const WaveData& wave) const {
    return OverrideSpawnMethod        ? SpawnMethodInfo
           : wave.OverrideSpawnMethod ? wave.SpawnMethodInfo
                                      : waveSO.SpawnMethodInfo();
}

bool SubWaveData::GetSpawnPosition(const WaveSO& waveSO, const WaveData& wave, int32_t waveEnemyDataListIndex,
                                   int32_t currentCountInWaveEnemyData, loom::Vector3& position) const {
    return SpawnMethod(waveSO, wave)
        .GetSpawnPosition(WaveEnemyDataList, waveEnemyDataListIndex, currentCountInWaveEnemyData, position);
}

// A standalone wave has no enclosing wave, so there are two levels here instead of three.
const Maps::SpawnMethodInfo& StandaloneWaveData::SpawnMethod(const WaveSO& waveSO) const {
    return OverrideSpawnMethod ? SpawnMethodInfo : waveSO.SpawnMethodInfo();
}

bool StandaloneWaveData::GetSpawnPosition(const WaveSO& waveSO, int32_t waveEnemyDataListIndex,
                                          int32_t currentCountInWaveEnemyData,
                                          loom::Vector3& position) const {
    return SpawnMethod(waveSO).GetSpawnPosition(WaveEnemyDataList, waveEnemyDataListIndex,
                                                currentCountInWaveEnemyData, position);
}

// Changes the entry at index or, for an index past the end, appends one. With two entries, index 5
// adds the new one at index 2. A negative index does nothing. The stored totals and the pause
// between enemies are not touched here; ValidateValue derives them again.
void SubWaveData::UpdateWaveEnemy(Agents::CharacterAgent* characterAgent, int32_t index, int32_t amount) {
    if (index < 0) return;
    if (index < static_cast<int32_t>(WaveEnemyDataList.size())) {
        WaveEnemyData& entry = WaveEnemyDataList[static_cast<size_t>(index)];
        entry.Amount = amount;
        // The behaviour tree and pursuit setting belong to the previous character, so they are
        // reset only when the character changes. A mere change of amount keeps them.
        if (entry.CharacterAgent.Get() != characterAgent) {
            entry.CharacterAgent = characterAgent;
            entry.ExternalBehaviorTree.clear();
            entry.IsAutoPursuit = true;
        }
        return;
    }
    WaveEnemyData entry;
    entry.CharacterAgent = characterAgent;
    entry.Amount = amount;
    entry.IsAutoPursuit = true;
    WaveEnemyDataList.push_back(std::move(entry));
}

// ---- events ----

void WaveData::Local_ExecuteOnWaveStartEvents(loom::net::NetworkRunner* runner, IWaveGenerator* generator) {
    // Events run in list order, and null entries are skipped. Each one receives this wave, not a
    // copy, along with the runner and generator.
    for (const auto& e : OnWaveStartEvents)
        if (e) e->Local_Execute(runner, generator, *this);
}

void WaveData::Local_ExecuteOnWaveEndEvents(loom::net::NetworkRunner* runner, IWaveGenerator* generator) {
    for (const auto& e : OnWaveEndEvents)
        if (e) e->Local_Execute(runner, generator, *this);
}

void StandaloneWaveData::Local_ExecuteWaveEvents(loom::net::NetworkRunner* runner,
                                                 IWaveGenerator* generator) {
    // Standalone waves have a single event list, with no split between start and end.
    for (const auto& e : WaveEvents)
        if (e) e->Local_Execute(runner, generator, *this);
}

// ---- the timetable ----

int32_t WaveSO::GetTickRate(const loom::net::NetworkRunner* runner) {
    // Without a runner the timetable assumes 60 ticks a second.
    return runner ? runner->tickRate() : 60;
}

// The overloads taking a runner only read its rate and tick and pass them on, so the arithmetic
// below can be run with plain numbers. Without a runner the current tick is taken as 0.
bool WaveSO::TryGetWaveEndTick(const loom::net::NetworkRunner* runner, IWaveGenerator& generator,
                               int32_t currentWaveIndex, int32_t& waveEndTick) const {
    return TryGetWaveEndTick(GetTickRate(runner), runner ? runner->tick() : 0, generator, currentWaveIndex,
                             waveEndTick);
}

bool WaveSO::TryGetTickToStartNextSubWave(const loom::net::NetworkRunner* runner,
                                          const IWaveGenerator& generator, int32_t currentWaveIndex,
                                          int32_t currentSubWaveIndex,
                                          int32_t& tickToStartNextSubWave) const {
    return TryGetTickToStartNextSubWave(GetTickRate(runner), generator, currentWaveIndex, currentSubWaveIndex,
                                        tickToStartNextSubWave);
}

bool WaveSO::TryStartNextStandaloneWave(const loom::net::NetworkRunner* runner,
                                        const IWaveGenerator& generator, int32_t newWaveIndex,
                                        int32_t& tickToStartNextStandaloneWave) const {
    return TryStartNextStandaloneWave(GetTickRate(runner), generator, newWaveIndex,
                                      tickToStartNextStandaloneWave);
}

bool WaveSO::TryGetWaveEndTick(int32_t tickRate, int32_t currentTick, IWaveGenerator& generator,
                               int32_t currentWaveIndex, int32_t& waveEndTick) const {
    // -1 stands for "no tick", and the return value at the end tests whether it was replaced.
    waveEndTick = -1;
    if (currentWaveIndex < 0 || currentWaveIndex >= static_cast<int32_t>(_waveDataList.size())) {
        Log::Info("EnemyGenerator: WaveSO.TryStartNextWave already at last wave, cannot start next wave.");
        return false;
    }
    const WaveData& wave = _waveDataList[static_cast<size_t>(currentWaveIndex)];
    if (wave.WaveStartCondition == EWaveStartCondition::None) {
        // The end is counted from the tick of this call, so calling again later gives a later end.
        // At tick 1000, a 30-second wave at 60 ticks a second ends at 1000 + 1800 = 2800.
        waveEndTick = currentTick + TicksOf(DurationOf(wave), tickRate);
    } else if (generator.CurrentTotalNormalWaveEnemyCount() == 0) {
        // A wave with a start condition has no end tick. Once no normal enemies are left, this
        // query itself starts the next wave, which is why the generator is not const here, and it
        // still returns false.
        generator.StartNewWave();
    }
    return waveEndTick != -1;
}

bool WaveSO::TryGetTickToStartNextSubWave(int32_t tickRate, const IWaveGenerator& generator,
                                          int32_t currentWaveIndex, int32_t currentSubWaveIndex,
                                          int32_t& tickToStartNextSubWave) const {
    tickToStartNextSubWave = -1;
    if (currentWaveIndex < 0 || currentWaveIndex >= static_cast<int32_t>(_waveDataList.size())) {
        Log::Info(
            "EnemyGenerator: WaveSO.TryGetTickToStartNextSubWave already at last wave, cannot start next "
            "sub-wave.");
        return false;
    }
    const WaveData& wave = _waveDataList[static_cast<size_t>(currentWaveIndex)];
    // An index of -1 therefore asks for the first sub-wave. After the last one the method returns
    // false with the tick at -1 and without a log line, unlike a wave index out of range.
    const int32_t next = currentSubWaveIndex + 1;
    if (next < 0 || next >= static_cast<int32_t>(wave.SubWaveList.size())) return false;
    // From the tick the wave really started: a wave ended early by clearing,
    // or a sequence started again, keeps its sub-waves' timetable. Without
    // that record, from the sum of the earlier waves' durations.
    int32_t waveStart;
    // The test is whether a start tick was recorded, not whether it is above zero, so a wave that
    // began at tick 0 uses its record too.
    if (const std::optional<int32_t> started = generator.CurrentWaveStartTick()) {
        waveStart = *started;
    } else {
        // Seconds are added up first and rounded once, so rounding up does not add a tick for each
        // earlier wave. Earlier waves of 20 and 30 seconds put this one 3000 ticks after the
        // generator's start at 60 ticks a second.
        float before = 0;
        for (int32_t i = 0; i < currentWaveIndex; ++i)
            before += DurationOf(_waveDataList[static_cast<size_t>(i)]);
        waveStart = generator.WaveStartTick() + TicksOf(before, tickRate);
    }
    // SubWaveStartTime counts from the start of its own wave. With a wave start at tick 600, a
    // sub-wave at 2.5 seconds comes at 600 + 150 = 750 at 60 ticks a second.
    tickToStartNextSubWave =
        waveStart + TicksOf(wave.SubWaveList[static_cast<size_t>(next)].SubWaveStartTime, tickRate);
    return true;
}

// Computes the tick and starts nothing itself. Standalone waves are timed from the generator's
// overall start, so the current normal wave has no influence on them.
bool WaveSO::TryStartNextStandaloneWave(int32_t tickRate, const IWaveGenerator& generator,
                                        int32_t newWaveIndex, int32_t& tickToStartNextStandaloneWave) const {
    tickToStartNextStandaloneWave = -1;
    if (newWaveIndex < 0 || newWaveIndex >= static_cast<int32_t>(_standaloneWaveDataList.size()))
        return false;
    tickToStartNextStandaloneWave =
        generator.WaveStartTick() +
        TicksOf(_standaloneWaveDataList[static_cast<size_t>(newWaveIndex)].WaveStartTime, tickRate);
    return true;
}

// ---- derived values ----

bool WaveSO::IsBossWave(const WaveData& wave) {
    // Looks at the start events alone; a boss battle among the end events does not make this true.
    // A null entry casts to null and is passed over.
    for (const auto& e : wave.OnWaveStartEvents)
        if (dynamic_cast<const BossBattleWaveEvent*>(e.get())) return true;
    return false;
}

// Rebuilds the derived fields from the lists, from the inside out: enemies into sub-waves,
// sub-waves into waves, waves into the asset's totals. Every sum is reset first, so running it
// again gives the same result. Problems found on the way are logged and do not stop it.
void WaveSO::ValidateValue() {
    TotalNormalWaveEnemyCount = 0;
    TotalWaveCountWithoutBoss = 0;
    HasBoss = false;
    for (size_t k = 0; k < _waveDataList.size(); ++k) {
        WaveData& wave = _waveDataList[k];
        // Wave numbers start at 1 and follow the list, so a stored number is overwritten after
        // reordering.
        wave.WaveNumber = static_cast<int32_t>(k) + 1;
        wave.WaveTotalEnemyCount = 0;
        for (size_t s = 0; s < wave.SubWaveList.size(); ++s) {
            SubWaveData& sub = wave.SubWaveList[s];
            sub.SubWaveTotalEnemyCount = 0;
            for (size_t e = 0; e < sub.WaveEnemyDataList.size(); ++e) {
                const WaveEnemyData& enemy = sub.WaveEnemyDataList[e];
                if (!enemy.CharacterAgent.Names())
                    Log::Error(
                        loom::Format("{0}: waveEnemyData.CharacterAgent null! [DebugInfo] WaveNumber:{1}, "
                                     "subWaveIndex:{2}, "
                                     "waveEnemyDataIndex:{3}",
                                     assetName, wave.WaveNumber, s, e));
                sub.SubWaveTotalEnemyCount += enemy.Amount;
            }
            if (sub.SubWaveStartTime > sub.SubWaveEndTime)
                Log::Error(
                    loom::Format("WaveSO ({0}): SubWaveStartTime is greater than SubWaveEndTime! {1} > {2}",
                                 assetName, sub.SubWaveStartTime, sub.SubWaveEndTime));
            // Without enemies there is no pause to give.
            sub.SpawnTimeBetweenEnemy = sub.SubWaveTotalEnemyCount > 0
                                            ? (sub.SubWaveEndTime - sub.SubWaveStartTime) /
                                                  static_cast<float>(sub.SubWaveTotalEnemyCount)
                                            : 0.0f;
            wave.WaveTotalEnemyCount += sub.SubWaveTotalEnemyCount;
        }
        TotalNormalWaveEnemyCount += wave.WaveTotalEnemyCount;
        // The wave is counted first and taken back below if it turns out to be only a boss battle.
        // Three waves, the last with a boss event and no enemies, give 2; with five enemies beside
        // the boss they give 3.
        ++TotalWaveCountWithoutBoss;
        bool boss = false;
        // Both event lists are searched, and the flag is set at most to true, so several boss
        // events still take back one wave.
        for (const auto* events : {&wave.OnWaveStartEvents, &wave.OnWaveEndEvents})
            for (const auto& e : *events)
                if (dynamic_cast<const BossBattleWaveEvent*>(e.get())) boss = true;
        if (boss) {
            HasBoss = true;
            // A wave of nothing but its boss battle is not counted, however
            // many boss-battle events it carries.
            if (wave.WaveTotalEnemyCount == 0) --TotalWaveCountWithoutBoss;
        }
    }
    // Standalone waves have their own total and do not enter TotalNormalWaveEnemyCount or the wave
    // count.
    TotalStandaloneWaveEnemyCount = 0;
    for (StandaloneWaveData& wave : _standaloneWaveDataList) {
        wave.TotalEnemyCount = 0;
        for (const WaveEnemyData& enemy : wave.WaveEnemyDataList) wave.TotalEnemyCount += enemy.Amount;
        TotalStandaloneWaveEnemyCount += wave.TotalEnemyCount;
        if (wave.WaveStartTime > wave.WaveEndTime)
            Log::Error(loom::Format("WaveSO ({0}): WaveStartTime is greater than WaveEndTime! {1} > {2}",
                                    assetName, wave.WaveStartTime, wave.WaveEndTime));
        // The span is divided by the number of enemies, not by the gaps between them: 15 enemies
        // from second 10 to second 40 are 30 / 15 = 2 seconds apart. The test for zero guards the
        // division.
        wave.SpawnTimeBetweenEnemy = wave.TotalEnemyCount > 0 ? (wave.WaveEndTime - wave.WaveStartTime) /
                                                                    static_cast<float>(wave.TotalEnemyCount)
                                                              : 0.0f;
    }
}

// ---- wave event kinds ----

namespace {
// The map is built on first use, so a Register call made while other globals are still being
// initialised finds it ready. The transparent std::less<> lets Has search by string_view without
// building a string. Callers hold KindsMutex while they use the map.
std::map<std::string, WaveEventKinds::Factory, std::less<>>& Kinds() {
    static std::map<std::string, WaveEventKinds::Factory, std::less<>> kinds;
    return kinds;
}
std::mutex& KindsMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

void WaveEventKinds::Register(std::string tag, Factory factory) {
    std::lock_guard lock(KindsMutex());
    // Registering a tag again replaces its earlier factory.
    Kinds()[std::move(tag)] = std::move(factory);
}

bool WaveEventKinds::Has(std::string_view tag) {
    std::lock_guard lock(KindsMutex());
    return Kinds().find(tag) != Kinds().end();
}

std::vector<std::string> WaveEventKinds::Tags() {
    std::lock_guard lock(KindsMutex());
    std::vector<std::string> tags;
    // The tags are copied out under the lock and come in sorted order, because the map keeps its
    // keys sorted.
    for (const auto& [tag, factory] : Kinds()) tags.push_back(tag);
    return tags;
}

// Returns null after reporting to ctx when the value has no text "type" or its tag is unknown.
// Otherwise the result is whatever the factory returns.
std::shared_ptr<WaveEvent> WaveEventKinds::Read(const loom::Json& value, loom::FieldReadContext& ctx) {
    if (!value.is_object() || !value.contains("type") || !value["type"].is_string()) {
        ctx.Error("a wave event is an object with its kind's \"type\"");
        return nullptr;
    }
    const std::string tag = value["type"].get<std::string>();
    // The factory is copied under the lock and called after its release. The mutex is not
    // recursive, so a factory that reads a nested event or registers a kind would otherwise lock
    // up.
    Factory factory;
    {
        std::lock_guard lock(KindsMutex());
        auto it = Kinds().find(tag);
        if (it != Kinds().end()) factory = it->second;
    }
    if (!factory) {
        ctx.Error("unknown wave event '" + tag + "'");
        return nullptr;
    }
    // The tag is removed from a copy, so the factory sees just the fields of its own kind and the
    // caller's value stays whole.
    loom::Json fields = value;
    fields.erase("type");
    return factory(fields, ctx);
}

// ---- checks of a read definition ----

namespace {
// If isKnownTemplate is set, its answer is final and the template registry is not asked.
bool KnownTemplate(const std::string& key) {
    if (WaveSO::isKnownTemplate) return WaveSO::isKnownTemplate(key);
    return loom::TemplateRegistry::Instance().Has(key);
}

// Like the other checks here, returns an empty string when all is well and otherwise the first
// problem, prefixed with its place.
std::string CheckEnemies(const std::vector<WaveEnemyData>& enemies, const std::string& where) {
    if (enemies.size() > 64) return where + ": more than 64 kinds of enemy";
    for (const WaveEnemyData& enemy : enemies) {
        const std::string& key = enemy.CharacterAgent.templateKey;
        if (key.empty()) return where + ": an enemy names no template";
        if (!KnownTemplate(key)) return where + ": unknown enemy template '" + key + "'";
        // An amount of 0 is allowed. With at most 64 entries of 256, one list holds no more than
        // 16384 enemies.
        if (enemy.Amount < 0 || enemy.Amount > 256)
            return where + ": " + key + " comes " + std::to_string(enemy.Amount) + " times, not 0 to 256";
    }
    return {};
}

std::string CheckSpawnMethod(const SpawnMethodInfo& m, const std::string& where) {
    const float radii[] = {m.MinSpawnAroundPlayerRadius, m.MaxSpawnAroundPlayerRadius,
                           m.MinSpawnAroundPositionRadius, m.MaxSpawnAroundPositionRadius};
    // The isfinite test is needed because NaN compares false with everything and would slip past
    // both limits. All four radii are checked, including the pair that the chosen SpawnMethod does
    // not use.
    for (float r : radii)
        if (!std::isfinite(r) || r < 0.0f || r > 256.0f)
            return where + ": a spawn radius is not within 0 to 256";
    if (m.MinSpawnAroundPlayerRadius > m.MaxSpawnAroundPlayerRadius ||
        m.MinSpawnAroundPositionRadius > m.MaxSpawnAroundPositionRadius)
        return where + ": a smallest spawn radius is larger than its largest";
    return {};
}

// Adds in 64 bits, so the counted side of CheckCount cannot wrap round and match a stored number
// by chance.
int64_t Enemies(const std::vector<WaveEnemyData>& enemies) {
    int64_t n = 0;
    for (const WaveEnemyData& enemy : enemies) n += enemy.Amount;
    return n;
}

// A stored count the round trusts: a wave counting more enemies than it
// sends would wait for ever for the ones that never come.
std::string CheckCount(int32_t stored, int64_t counted, const std::string& what) {
    // The comparison widens the stored count to 64 bits. A stored 5 beside entries of 3 and 1 is
    // refused, and so is a stored 3: the match has to be exact.
    if (stored == counted) return {};
    return what + " is " + std::to_string(stored) + " but its enemies number " + std::to_string(counted);
}

std::string CheckTimes(float start, float end, const std::string& where) {
    // One limit is tested on each side, and the next line closes the gap: a start of 90000 with an
    // end of 100 passes here but fails as starting after its end.
    if (!std::isfinite(start) || !std::isfinite(end) || start < 0.0f || end > 86400.0f)
        return where + ": its times are not within 0 to 86400 seconds";
    if (start > end) return where + ": it starts after it ends";
    return {};
}
}  // namespace

// Compares the stored counts with the lists and repairs nothing, so a definition edited by hand
// needs ValidateValue before it can pass. Settings are checked from the asset down to the enemies,
// and the totals once their parts are known.
std::string WaveSO::CheckValues() const {
    int64_t normalEnemies = 0;
    if (_waveDataList.size() > 64 || _standaloneWaveDataList.size() > 64)
        return "more than 64 waves in a list";
    if (!std::isfinite(_waveDuration) || _waveDuration < 0.0f || _waveDuration > 86400.0f)
        return "_waveDuration is not within 0 to 86400 seconds";
    // -1 is accepted along with 0 to 1024.
    if (_maxTotalEnemyCount < -1 || _maxTotalEnemyCount > 1024)
        return "_maxTotalEnemyCount is not within -1 to 1024";
    if (auto bad = CheckSpawnMethod(_spawnMethodInfo, "_spawnMethodInfo"); !bad.empty()) return bad;
    for (size_t w = 0; w < _waveDataList.size(); ++w) {
        const WaveData& wave = _waveDataList[w];
        // Messages number waves and sub-waves from 1, so list index 0 is reported as "wave 1".
        const std::string where = "wave " + std::to_string(w + 1);
        if (wave.SubWaveList.size() > 64) return where + ": more than 64 sub-waves";
        // The duration is looked at only when the override is on. The spawn settings below are
        // checked whether or not their override is on.
        if (wave.OverrideWaveDuration && (!std::isfinite(wave.WaveDuration) || wave.WaveDuration < 0.0f))
            return where + ": its duration is negative";
        if (auto bad = CheckSpawnMethod(wave.SpawnMethodInfo, where); !bad.empty()) return bad;
        int64_t waveEnemies = 0;
        for (size_t i = 0; i < wave.SubWaveList.size(); ++i) {
            const SubWaveData& sub = wave.SubWaveList[i];
            const std::string at = where + ", sub-wave " + std::to_string(i + 1);
            // Amounts are checked before they are summed, so a negative one is refused here and
            // cannot cancel out another in the total.
            if (auto bad = CheckEnemies(sub.WaveEnemyDataList, at); !bad.empty()) return bad;
            if (auto bad = CheckCount(sub.SubWaveTotalEnemyCount, Enemies(sub.WaveEnemyDataList),
                                      at + ": SubWaveTotalEnemyCount");
                !bad.empty())
                return bad;
            waveEnemies += Enemies(sub.WaveEnemyDataList);
            if (auto bad = CheckTimes(sub.SubWaveStartTime, sub.SubWaveEndTime, at); !bad.empty()) return bad;
            if (auto bad = CheckSpawnMethod(sub.SpawnMethodInfo, at); !bad.empty()) return bad;
        }
        if (auto bad = CheckCount(wave.WaveTotalEnemyCount, waveEnemies, where + ": WaveTotalEnemyCount");
            !bad.empty())
            return bad;
        // Full lists at every limit come to 64 × 64 × 16384 = 67108864 enemies, which still fits
        // the 32-bit stored total.
        normalEnemies += waveEnemies;
    }
    if (auto bad = CheckCount(TotalNormalWaveEnemyCount, normalEnemies, "TotalNormalWaveEnemyCount");
        !bad.empty())
        return bad;
    int64_t standaloneEnemies = 0;
    for (size_t w = 0; w < _standaloneWaveDataList.size(); ++w) {
        const StandaloneWaveData& wave = _standaloneWaveDataList[w];
        const std::string where = "standalone wave " + std::to_string(w + 1);
        if (auto bad = CheckEnemies(wave.WaveEnemyDataList, where); !bad.empty()) return bad;
        if (auto bad = CheckCount(wave.TotalEnemyCount, Enemies(wave.WaveEnemyDataList),
                                  where + ": TotalEnemyCount");
            !bad.empty())
            return bad;
        standaloneEnemies += Enemies(wave.WaveEnemyDataList);
        if (auto bad = CheckTimes(wave.WaveStartTime, wave.WaveEndTime, where); !bad.empty()) return bad;
        if (auto bad = CheckSpawnMethod(wave.SpawnMethodInfo, where); !bad.empty()) return bad;
    }
    // An empty result from this last comparison means that the whole definition passed.
    return CheckCount(TotalStandaloneWaveEnemyCount, standaloneEnemies, "TotalStandaloneWaveEnemyCount");
}

// ---- fields ----

void WaveEnemyData::Reflect(Fields<WaveEnemyData>& f) {
    // Pairs each name with its member, as the other Reflect methods do. The names are spelled out
    // separately, so renaming a member leaves its name in the definition unchanged.
    f.Add("CharacterAgent", &WaveEnemyData::CharacterAgent)
        .Add("Amount", &WaveEnemyData::Amount)
        .Add("ExternalBehaviorTree", &WaveEnemyData::ExternalBehaviorTree)
        .Add("IsAutoPursuit", &WaveEnemyData::IsAutoPursuit);
}

// The radii for both spawn methods are listed whichever one is chosen, which is why
// CheckSpawnMethod looks at all of them.
void SpawnMethodInfo::Reflect(Fields<SpawnMethodInfo>& f) {
    f.Add("SpawnMethod", &SpawnMethodInfo::SpawnMethod)
        .Add("MinSpawnAroundPlayerRadius", &SpawnMethodInfo::MinSpawnAroundPlayerRadius)
        .Add("MaxSpawnAroundPlayerRadius", &SpawnMethodInfo::MaxSpawnAroundPlayerRadius)
        .Add("SpawnAroundPositionKey", &SpawnMethodInfo::SpawnAroundPositionKey)
        .Add("MinSpawnAroundPositionRadius", &SpawnMethodInfo::MinSpawnAroundPositionRadius)
        .Add("MaxSpawnAroundPositionRadius", &SpawnMethodInfo::MaxSpawnAroundPositionRadius);
}

// The total and the pause are fields too, although ValidateValue derives them. CheckValues
// compares the total with the enemy list but does not look at the pause.
void SubWaveData::Reflect(Fields<SubWaveData>& f) {
    f.Add("WaveEnemyDataList", &SubWaveData::WaveEnemyDataList)
        .Add("SubWaveStartTime", &SubWaveData::SubWaveStartTime)
        .Add("SubWaveEndTime", &SubWaveData::SubWaveEndTime)
        .Add("SpawnTimeBetweenEnemy", &SubWaveData::SpawnTimeBetweenEnemy)
        .Add("OverrideSpawnMethod", &SubWaveData::OverrideSpawnMethod)
        .Add("SpawnMethodInfo", &SubWaveData::SpawnMethodInfo)
        .Add("SubWaveTotalEnemyCount", &SubWaveData::SubWaveTotalEnemyCount);
}

// WaveDuration and SpawnMethodInfo are listed beside their override flags, so their values are
// kept apart from whether they apply.
void WaveData::Reflect(Fields<WaveData>& f) {
    f.Add("WaveNumber", &WaveData::WaveNumber)
        .Add("SubWaveList", &WaveData::SubWaveList)
        .Add("WaveStartCondition", &WaveData::WaveStartCondition)
        .Add("OverrideWaveDuration", &WaveData::OverrideWaveDuration)
        .Add("WaveDuration", &WaveData::WaveDuration)
        .Add("OverrideSpawnMethod", &WaveData::OverrideSpawnMethod)
        .Add("SpawnMethodInfo", &WaveData::SpawnMethodInfo)
        .Add("WaveTotalEnemyCount", &WaveData::WaveTotalEnemyCount)
        .Add("OnWaveStartEvents", &WaveData::OnWaveStartEvents)
        .Add("OnWaveEndEvents", &WaveData::OnWaveEndEvents);
}

// Unlike a sub-wave, this type carries its own events; its times are measured from the generator's
// start.
void StandaloneWaveData::Reflect(Fields<StandaloneWaveData>& f) {
    f.Add("WaveEnemyDataList", &StandaloneWaveData::WaveEnemyDataList)
        .Add("WaveStartTime", &StandaloneWaveData::WaveStartTime)
        .Add("WaveEndTime", &StandaloneWaveData::WaveEndTime)
        .Add("SpawnTimeBetweenEnemy", &StandaloneWaveData::SpawnTimeBetweenEnemy)
        .Add("OverrideSpawnMethod", &StandaloneWaveData::OverrideSpawnMethod)
        .Add("SpawnMethodInfo", &StandaloneWaveData::SpawnMethodInfo)
        .Add("TotalEnemyCount", &StandaloneWaveData::TotalEnemyCount)
        .Add("WaveEvents", &StandaloneWaveData::WaveEvents);
}

// The base class's fields come in through Inherit, so they need no repeating here. The asset-wide
// totals are listed with the settings, and CheckValues holds the two enemy totals against the
// lists.
void WaveSO::Reflect(Fields<WaveSO>& f) {
    f.Inherit<DataAsset>()
        .Add("TotalNormalWaveEnemyCount", &WaveSO::TotalNormalWaveEnemyCount)
        .Add("TotalStandaloneWaveEnemyCount", &WaveSO::TotalStandaloneWaveEnemyCount)
        .Add("HasBoss", &WaveSO::HasBoss)
        .Add("TotalWaveCountWithoutBoss", &WaveSO::TotalWaveCountWithoutBoss)
        .Add("_waveDuration", &WaveSO::_waveDuration)
        .Add("_spawnMethodInfo", &WaveSO::_spawnMethodInfo)
        .Add("_maxTotalEnemyCount", &WaveSO::_maxTotalEnemyCount)
        .Add("_valorLevel", &WaveSO::_valorLevel)
        .Add("_isLoop", &WaveSO::_isLoop)
        .Add("_waveDataList", &WaveSO::_waveDataList)
        .Add("_standaloneWaveDataList", &WaveSO::_standaloneWaveDataList);
}

}  // namespace Quillmoor::Maps
