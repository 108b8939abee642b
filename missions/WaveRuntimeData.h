#pragma once
// The counters of one running wave schedule on the state authority: whether
// another wave enemy may spawn (the cap on living enemies) and when every
// enemy of the schedule is gone (OnAllEnemiesKilled, which a mission turns
// into a win). An enemy the cap refuses is counted out as if it had died,
// so the round can still be won.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Signal.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::Maps {
class WaveSO;
}

namespace Quillmoor::Missions {

// The out-result of the position searches.
class Vector2Result {
public:
    loom::Vector2 Value;
};

class WaveRuntimeData {
public:
    WaveRuntimeData(Maps::WaveSO* waveSO, int32_t waveStartTick, bool showLog);

    int32_t SubWaveIndex = 0;
    int32_t TickToStartNextSubWave = 0;
    int32_t TickToStartNextStandaloneWave = 0;
    int32_t TotalSpawnedWaveEnemyCount = 0;
    int32_t TotalSpawnedStandaloneWaveEnemyCount = 0;
    int32_t CurrentTotalNormalWaveEnemyCount = 0;
    int32_t CurrentTotalStandaloneWaveEnemyCount = 0;
    int32_t TotalNormalWaveEnemyCount = 0;
    int32_t TotalStandaloneWaveEnemyCount = 0;
    int32_t WaveStartTick = 0;
    // One-shot: called once when the started sub-waves' enemies are all gone.
    std::vector<std::function<void()>> OnAllPreviousNormalWaveEnemyKilled;
    loom::Signal<> OnAllEnemiesKilled;
    Maps::WaveSO* WaveSO = nullptr;
    bool IsSpawningEnabled = false;
    std::map<std::string, std::any> EventRuntimeData;
    bool ShowLog = false;

    int32_t TotalSpawnedEnemyCount() const {
        return TotalSpawnedWaveEnemyCount + TotalSpawnedStandaloneWaveEnemyCount;
    }
    int32_t CurrentTotalWaveEnemyCount() const {
        return CurrentTotalNormalWaveEnemyCount + CurrentTotalStandaloneWaveEnemyCount;
    }
    int32_t TotalEnemyCount() const { return TotalNormalWaveEnemyCount + TotalStandaloneWaveEnemyCount; }

    void EnableSpawning() { IsSpawningEnabled = true; }
    void DisableSpawning() { IsSpawningEnabled = false; }
    void AddCurrentTotalNormalWaveEnemy(int32_t amount) { CurrentTotalNormalWaveEnemyCount += amount; }
    void AddCurrentTotalStandaloneWaveEnemy(int32_t amount) {
        CurrentTotalStandaloneWaveEnemyCount += amount;
    }
    bool IsTotalEnemyCountBelowMax() const;
    bool CanSpawnWaveEnemy() const;

    void OnWaveEnemySpawned();
    void OnStandaloneWaveEnemySpawned();
    void OnWaveEnemyKilled();
    void OnStandaloneWaveEnemyKilled();
    // A wave enemy the cap refused: out of the current and schedule totals,
    // with the same callbacks a death would give.
    void OnWaveEnemyRefused();
    void OnStandaloneWaveEnemyRefused();

private:
    void CountOutNormal();
    void CountOutStandalone();
};

}  // namespace Quillmoor::Missions
