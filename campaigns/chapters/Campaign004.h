#pragma once
// The tutorial-waves chapter ("camp004"), played alone with the local peer
// as the state authority: two tutorial waves, each spawned again every 8
// game seconds until its first kill, then the final trial, in which bugs
// cross the map along the routes for a set time and at least 150 points
// win. A failed trial is retried through the mission manager's restart.
// On a dedicated server, which holds the round without a player of its own,
// it equips every player's cat, starts the trial and completes without a
// start card or fade to wait for, and a missed trial is every player's
// loss; its clients hear the outcome in the round's verdict.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "campaigns/chapters/CampaignUtilities.h"
#include "core/hub/SubscriptionToken.h"
#include "core/util/RNG.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Missions {
class MissionManager;
}

namespace Quillmoor::Campaigns {

struct Camp004_SpawnWaveData {
    int32_t SpawnAtSecond = 0;
    int32_t SmallBugAmount = 0;
    int32_t BigBigAmount = 0;  // big bugs
    int32_t SquirollAmount = 0;
    float EachEnemySpawnInterval = 0.0f;
    static void Reflect(loom::Fields<Camp004_SpawnWaveData>& f) {
        f.Add("SpawnAtSecond", &Camp004_SpawnWaveData::SpawnAtSecond)
            .Add("SmallBugAmount", &Camp004_SpawnWaveData::SmallBugAmount)
            .Add("BigBigAmount", &Camp004_SpawnWaveData::BigBigAmount)
            .Add("SquirollAmount", &Camp004_SpawnWaveData::SquirollAmount)
            .Add("EachEnemySpawnInterval", &Camp004_SpawnWaveData::EachEnemySpawnInterval);
    }
};

struct Camp004_SpawnTickData {
    Camp004_SpawnTickData(int32_t enemyID, int32_t spawnTick) : EnemyID(enemyID), SpawnTick(spawnTick) {}
    int32_t EnemyID = 0;
    int32_t SpawnTick = 0;
};

class Campaign004 final : public loom::net::NetworkBehaviour, public loom::dialogue::IMessageHandler {
public:
    LOOM_COMPONENT(Campaign004)
    static constexpr int32_t TargetPoints = 150;
    static constexpr int32_t kNoSpawnTick = 2147483647;
    static constexpr int32_t kTutorialRespawnSeconds = 8;
    static inline loom::DeviceSlot<const Quillmoor::CatCharacterSO> CatCharacterSO;

    // Scene data.
    ChapterFrame::RouteTable StartToEndLocations;
    const Quillmoor::CatCharacterSO* _characterSO = nullptr;
    const BaseWeaponSO* _baseWeaponSO = nullptr;
    const BaseWeaponSO* _augmentSkillWeaponSO = nullptr;
    const GearSkillSO* _characterSkillSO = nullptr;
    Agents::CharacterAgent* _smallBugAgent = nullptr;
    Agents::CharacterAgent* _bigBugAgent = nullptr;
    Agents::CharacterAgent* _squirollAgent = nullptr;
    int32_t _totalGameplayTimeInSecond = 0;
    int32_t _smallBugPoints = 0, _bigBugPoints = 0, _squirollPoints = 0;
    Camp004_SpawnWaveData _firstWaveData, _secondWaveData;
    std::vector<Camp004_SpawnWaveData> _finalTrialSpawnWaveData;
    std::string _currentRandomSeed;

    // The same settings as the scene's document names them; resolved when
    // spawned into the fields above that code left empty.
    loom::AssetRef<Quillmoor::CatCharacterSO> _characterSOReference;
    loom::AssetRef<BaseWeaponSO> _baseWeaponSOReference, _augmentSkillWeaponSOReference;
    loom::AssetRef<GearSkillSO> _characterSkillSOReference;
    loom::TemplateRef _smallBugTemplate, _bigBugTemplate, _squirollTemplate;
    std::vector<ChapterFrame::ChapterRoute> _routeDocument;
    static void Reflect(loom::Fields<Campaign004>& f);
    // The configuration checks, with the document's references resolved.
    std::vector<std::string> OnValidate();

    void GenerateRandomSeed() { _currentRandomSeed = CampaignUtilities::GenerateRandomSeedString(20); }

    void OnMessage(const loom::dialogue::MessageArgs& args) override;

    // The queue of one stage's waves from tick `tick`.
    void BuildSchedule(const std::vector<Camp004_SpawnWaveData>& waves, int32_t tick, int32_t tickRate);
    const std::deque<Camp004_SpawnTickData>& SpawnQueue() const { return _currentSpawnTickDataQueue; }
    // A kill of id `enemyId` as its death callback runs it.
    void OnEnemyDead(int32_t enemyId);
    int32_t Points() const { return _points; }
    int32_t FailedCount() const { return _failedCount; }
    bool IsTimerRunning() const { return _timerCoroutine.IsRunning(); }
    void SetPointsForTesting(int32_t points) { _points = points; }

protected:
    void FixedUpdateNetwork() override;
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void ResolveSceneReferences();
    void SpawnOne(int32_t enemyId);
    void Score(int32_t enemyId);
    loom::Routine TutorialWave(bool first);
    loom::Routine AfterWaveCleared(bool first);
    void StartFinalTrial();
    loom::Routine TrialTimer(int32_t seconds);
    loom::Routine AnswerNewGameOrRetry();
    loom::Routine RechargeMainSkill();
    void Complete();
    void OnGameComplete(bool isWin);
    void Reset();
    void ClearCounters();

    std::vector<SubscriptionToken> _tokens;
    SubtractiveRandom _random{0};
    int32_t _timePassed = 0;
    loom::RoutineHandle _timerCoroutine;
    std::map<int32_t, Agents::CharacterAgent*> _characterAgents;
    std::map<std::string, int32_t> _enemyKilledCounter;
    std::deque<Camp004_SpawnTickData> _currentSpawnTickDataQueue;
    bool _hasQueue = false;
    int32_t _minSpawnTick = kNoSpawnTick;
    int32_t _points = 0;
    int32_t _failedCount = 0;
    bool _isCheckingFirstSpawnWaveClear = false;
    bool _isCheckingSecondSpawnWaveClear = false;
    bool _isCheckingFinalTrialSpawnWaveClear = false;
    bool _isListeningUsedMainSkill = false;
    bool _finishPublished = false;
    std::function<void()> _onFirstSpawnWaveClearCallback, _onSecondSpawnWaveClearCallback;
    loom::Handle<Missions::MissionManager> _missionManager;
    ChapterMessageListener _messages;
    // The score as the state authority keeps it, for the result page of a
    // client that sees none of the kills.
    loom::net::Networked<int32_t> _network_points{this, "_network_points", 0};
};

}  // namespace Quillmoor::Campaigns
