/*
 * Keeps three tallies in step as enemies come and go: the living ones checked against the cap,
 * those outstanding from started sub-waves, and those left in the whole schedule. A spawn raises
 * only the living tally. A death lowers all three, while a refusal lowers just the last two
 * through the same CountOut helpers, which also fire the callbacks.
 */
#include "missions/WaveRuntimeData.h"

#include <algorithm>

#include "maps/definitions/WaveSO.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Missions {

// The schedule totals are copied here and then counted down, so the asset's own counts stay
// unchanged; a null schedule starts both at zero.
WaveRuntimeData::WaveRuntimeData(Maps::WaveSO* waveSO, int32_t waveStartTick, bool showLog)
    : TotalNormalWaveEnemyCount(waveSO ? waveSO->TotalNormalWaveEnemyCount : 0),
      TotalStandaloneWaveEnemyCount(waveSO ? waveSO->TotalStandaloneWaveEnemyCount : 0),
      WaveStartTick(waveStartTick),
      WaveSO(waveSO),
      ShowLog(showLog) {}

bool WaveRuntimeData::IsTotalEnemyCountBelowMax() const {
    // No schedule or no maximum means no cap. Normal and standalone enemies share it: with a
    // maximum of 50, 30 normal and 19 standalone pass, and one more of either kind closes it.
    return !WaveSO || WaveSO->HasNoMaxTotalEnemyCount() ||
           TotalSpawnedEnemyCount() < WaveSO->GetMaxTotalEnemyCount();
}

bool WaveRuntimeData::CanSpawnWaveEnemy() const {
    const bool below = IsTotalEnemyCountBelowMax();
    if (ShowLog) {
        loom::Log::Info(
            below ? loom::Format("CanSpawnWaveEnemy: Spawning! totalEnemyCount {0}", TotalSpawnedEnemyCount())
                  : loom::Format("CanSpawnWaveEnemy: totalEnemyCount {0} is not below max! Not spawning...",
                                 TotalSpawnedEnemyCount()));
    }
    return below;
}

void WaveRuntimeData::OnWaveEnemySpawned() {
    ++TotalSpawnedWaveEnemyCount;
    if (ShowLog)
        loom::Log::Info(loom::Format(
            "Spawned Wave Enemy. Total Spawned Wave Enemy Count: {0}, Total Spawned Enemy Count: "
            "{1}, Total Wave Enemy Count: {2}, Total Enemy Count: {3}",
            TotalSpawnedWaveEnemyCount, TotalSpawnedEnemyCount(), CurrentTotalNormalWaveEnemyCount,
            CurrentTotalWaveEnemyCount()));
}

void WaveRuntimeData::OnStandaloneWaveEnemySpawned() {
    ++TotalSpawnedStandaloneWaveEnemyCount;
    if (ShowLog)
        loom::Log::Info(
            loom::Format("Spawned Standalone Wave Enemy. Total Spawned Standalone Wave Enemy Count: {0}, "
                         "Total Spawned Enemy Count: "
                         "{1}, Total Wave Enemy Count: {2}, Total Enemy Count: {3}",
                         TotalSpawnedStandaloneWaveEnemyCount, TotalSpawnedEnemyCount(),
                         CurrentTotalNormalWaveEnemyCount, CurrentTotalWaveEnemyCount()));
}

// With 1 current enemy and 5 in the schedule, this leaves 0 and 4: the one-shot callbacks run, but
// OnAllEnemiesKilled waits for the remaining 4.
void WaveRuntimeData::CountOutNormal() {
    CurrentTotalNormalWaveEnemyCount = std::max(0, CurrentTotalNormalWaveEnemyCount - 1);
    --TotalNormalWaveEnemyCount;
    if (CurrentTotalNormalWaveEnemyCount == 0 && !OnAllPreviousNormalWaveEnemyKilled.empty()) {
        // The list is emptied before the calls, so a callback may register another without
        // disturbing this loop; the new one waits for a later count-out.
        auto once = std::move(OnAllPreviousNormalWaveEnemyKilled);
        OnAllPreviousNormalWaveEnemyKilled.clear();
        for (auto& callback : once)
            if (callback) callback();
    }
    if (TotalNormalWaveEnemyCount + TotalStandaloneWaveEnemyCount == 0) OnAllEnemiesKilled.Raise();
}

// Standalone enemies never release the one-shot callbacks, which depend on the normal count alone.
void WaveRuntimeData::CountOutStandalone() {
    CurrentTotalStandaloneWaveEnemyCount = std::max(0, CurrentTotalStandaloneWaveEnemyCount - 1);
    --TotalStandaloneWaveEnemyCount;
    if (TotalStandaloneWaveEnemyCount + TotalNormalWaveEnemyCount == 0) OnAllEnemiesKilled.Raise();
}

void WaveRuntimeData::OnWaveEnemyKilled() {
    TotalSpawnedWaveEnemyCount = std::max(0, TotalSpawnedWaveEnemyCount - 1);
    if (ShowLog)
        loom::Log::Info(loom::Format("WaveRuntimeData.OnWaveEnemyKilled: total enemy count: {0}",
                                     TotalSpawnedEnemyCount()));
    CountOutNormal();
}

void WaveRuntimeData::OnStandaloneWaveEnemyKilled() {
    TotalSpawnedStandaloneWaveEnemyCount = std::max(0, TotalSpawnedStandaloneWaveEnemyCount - 1);
    CountOutStandalone();
}

// The living count stays as it is, because a refused enemy was never added to it.
void WaveRuntimeData::OnWaveEnemyRefused() {
    CountOutNormal();
}
void WaveRuntimeData::OnStandaloneWaveEnemyRefused() {
    CountOutStandalone();
}

}  // namespace Quillmoor::Missions
