#pragma once
// The swarm-extermination chapter ("camp001"): the quest teaches shooting,
// waits out the preparation time, then for the waves' total time enemies of
// four kinds appear at seeded random ticks and cross the map along the
// configured routes; kills of the first three kinds score. The seed text
// makes a scene's schedule and routes the same in every run.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "campaigns/chapters/CampaignUtilities.h"
#include "core/hub/SubscriptionToken.h"
#include "core/util/RNG.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector2.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor {
class BuffData;
}

namespace Quillmoor::Campaigns {

// One wave: how long its spawns spread and how many of each kind.
struct SpawnIntervalData {
    int32_t Duration = 0;  // seconds
    int32_t NumberOfSmallBug = 0;
    int32_t NumberOfBigBug = 0;
    int32_t NumberOfSquiroll = 0;
    int32_t NumberOfMiniBomb = 0;
    static void Reflect(loom::Fields<SpawnIntervalData>& f) {
        f.Add("Duration", &SpawnIntervalData::Duration)
            .Add("NumberOfSmallBug", &SpawnIntervalData::NumberOfSmallBug)
            .Add("NumberOfBigBug", &SpawnIntervalData::NumberOfBigBug)
            .Add("NumberOfSquiroll", &SpawnIntervalData::NumberOfSquiroll)
            .Add("NumberOfMiniBomb", &SpawnIntervalData::NumberOfMiniBomb);
    }
};

// One pending spawn.
struct EnemySpawnTickData {
    EnemySpawnTickData(int32_t spawnTick, int32_t enemyAgentID)
        : SpawnTick(spawnTick), EnemyAgentID(enemyAgentID) {}
    int32_t SpawnTick = 0;
    int32_t EnemyAgentID = 0;  // 0 small bug, 1 big bug, 2 squiroll, 3 mini bomb
};

class Campaign001 final : public loom::net::NetworkBehaviour, public loom::dialogue::IMessageHandler {
public:
    LOOM_COMPONENT(Campaign001)
    static constexpr int32_t SMALLBUG_POINTS = 1;
    static constexpr int32_t BIGBUG_POINTS = 3;
    static constexpr int32_t SQUIROLL_POINTS = 5;
    static constexpr int32_t kNoSpawnTick = 2147483647;
    static constexpr int32_t kMiniBombId = 3;
    // The hero of the most recently spawned chapter, for its result view.
    static inline loom::DeviceSlot<const Quillmoor::CatCharacterSO> CatCharacterSO;

    // Scene data.
    const Quillmoor::CatCharacterSO* _characterSO = nullptr;
    const BaseWeaponSO* _baseWeaponSO = nullptr;
    const BaseWeaponSO* _augmentSkillWeaponSO = nullptr;
    std::string _currentRandomSeed;
    std::vector<std::pair<loom::Vector2, loom::Vector2>> StartToEndLocations;  // in configured order
    std::vector<loom::Vector2> _minibombSpawnPositions;
    float _intervalToTriggerSelfDetonate = 0.0f;
    float _anticipationTime = 0.0f;
    Agents::CharacterAgent* _smallBugAgent = nullptr;
    Agents::CharacterAgent* _bigBugAgent = nullptr;
    Agents::CharacterAgent* _squirollAgent = nullptr;
    Agents::CharacterAgent* _miniBombAgent = nullptr;
    std::vector<SpawnIntervalData> _spawnIntervalData;
    const BuffData* _invincibleBuff = nullptr;

    // The same settings as the scene's document names them; resolved when
    // spawned into the fields above that code left empty.
    loom::AssetRef<Quillmoor::CatCharacterSO> _characterSOReference;
    loom::AssetRef<BaseWeaponSO> _baseWeaponSOReference, _augmentSkillWeaponSOReference;
    loom::AssetRef<BuffData> _invincibleBuffReference;
    loom::TemplateRef _smallBugTemplate, _bigBugTemplate, _squirollTemplate, _miniBombTemplate;
    std::vector<ChapterFrame::ChapterRoute> _routeDocument;
    static void Reflect(loom::Fields<Campaign001>& f);
    // The configuration checks, with the document's references resolved.
    std::vector<std::string> OnValidate();

    // Authoring: a new 20-character seed text.
    void GenerateRandomSeed() { _currentRandomSeed = CampaignUtilities::GenerateRandomSeedString(20); }

    void OnMessage(const loom::dialogue::MessageArgs& args) override;

    int32_t Points() const { return _points; }
    const std::map<std::string, int32_t>& EnemyKilledCounter() const { return _enemyKilledCounter; }
    int32_t TimePassed() const { return _timePassed; }
    int32_t CurrentAliveEnemies() const { return _currentAliveEnemies; }
    int32_t MinSpawnTick() const { return _minSpawnTick; }
    bool IsCountdownRunning() const { return _timerCoroutine.IsRunning(); }
    bool IsCurrentWaveCompleted() const;
    const std::deque<EnemySpawnTickData>& SpawnQueue(int32_t enemyId) const { return _spawnQueues[enemyId]; }

    // Scheduling and the kill score on their own, for the tick loop and the
    // death callbacks.
    void ScheduleWave(const SpawnIntervalData& wave, int32_t tick, int32_t tickRate);
    void OnEnemyDead(int32_t enemyId);

protected:
    void FixedUpdateNetwork() override;
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void OnDestroy() override;

private:
    void StartSwarmExtermination();
    loom::Routine Countdown(int32_t totalSeconds);
    loom::Routine AnswerAfterPreparation();
    void SpawnEnemiesOfTick(int32_t tick);
    void SpawnOne(int32_t enemyId);
    void OnGameComplete(bool isWin);
    void RecomputeMinSpawnTick();
    void PublishFinished(bool completed);
    void ResolveSceneReferences();

    std::vector<SubscriptionToken> _tokenList;
    SubscriptionToken _attackListener;
    bool _listeningForAttack = false;
    bool _finishPublished = false;
    SubtractiveRandom _random{0};
    int32_t _points = 0;
    std::map<std::string, int32_t> _enemyKilledCounter;
    std::map<int32_t, Agents::CharacterAgent*> _characterAgents;
    int32_t _timePassed = 0;
    int32_t _currentAliveEnemies = 0;
    int32_t _minSpawnTick = kNoSpawnTick;
    int32_t _lastFiredEventInSecond = 0;
    loom::RoutineHandle _timerCoroutine;
    std::deque<SpawnIntervalData> _spawnWaveQueue;
    std::deque<EnemySpawnTickData> _spawnQueues[4];
    ChapterMessageListener _messages;
};

}  // namespace Quillmoor::Campaigns
