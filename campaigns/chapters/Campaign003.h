#pragma once
// The orb-defence chapter ("camp003"): two orbs, the top and the bottom
// one, stand on the map. The quest's opening has a small bug bite an orb,
// two camera highlights freeze the player, a first kill is taught, and then
// for a set time waves of small and big bugs march on the orb of their side.
// The time running out with both orbs standing completes the chapter; the
// first orb destroyed fails it. A quest restart clears it for another try.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "campaigns/chapters/CampaignUtilities.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/CampaignHudEvents.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector2.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor {
class BuffData;
}
namespace Quillmoor::Common {
class ObjectPool;
}

namespace Quillmoor::Campaigns {

struct SpawnWaveData {
    EOrbPosition OrbPosition = EOrbPosition::Top;
    int32_t SpawnAtSecond = 0;
    int32_t SmallBugAmount = 0;
    int32_t BigBigAmount = 0;  // big bugs
    float EachEnemySpawnInterval = 0.0f;
    static void Reflect(loom::Fields<SpawnWaveData>& f) {
        f.Add("OrbPosition", &SpawnWaveData::OrbPosition)
            .Add("SpawnAtSecond", &SpawnWaveData::SpawnAtSecond)
            .Add("SmallBugAmount", &SpawnWaveData::SmallBugAmount)
            .Add("BigBigAmount", &SpawnWaveData::BigBigAmount)
            .Add("EachEnemySpawnInterval", &SpawnWaveData::EachEnemySpawnInterval);
    }
};

struct SpawnTickData {
    SpawnTickData(int32_t enemyID, EOrbPosition orbPosition, int32_t spawnTick, int32_t numberOfWave)
        : EnemyID(enemyID), OrbPosition(orbPosition), SpawnTick(spawnTick), NumberOfWave(numberOfWave) {}
    int32_t EnemyID = 0;
    EOrbPosition OrbPosition = EOrbPosition::Top;
    int32_t SpawnTick = 0;
    int32_t NumberOfWave = 0;
};

class Campaign003 final : public loom::net::NetworkBehaviour, public loom::dialogue::IMessageHandler {
public:
    LOOM_COMPONENT(Campaign003)
    static constexpr int32_t kNoSpawnTick = 2147483647;
    static constexpr int32_t kOrbStartHP = 99;
    static inline loom::DeviceSlot<const Quillmoor::CatCharacterSO> CatCharacterSO;

    // Scene data.
    const Quillmoor::CatCharacterSO* _characterSO = nullptr;
    const BaseWeaponSO* _baseWeaponSO = nullptr;
    const BaseWeaponSO* _augmentSkillWeaponSO = nullptr;
    const GearSkillSO* _characterSkillSO = nullptr;
    const BuffData* _disableAllAttackEffectSO = nullptr;
    Agents::CharacterAgent* _orbAgent = nullptr;
    int32_t _orbHP = 0;
    loom::Vector2 _orbGreenPosition{}, _orbRedPosition{};
    const BuffData* _hpLowerBoundBuff = nullptr;
    Agents::CharacterAgent* _smallBugAgent = nullptr;
    Agents::CharacterAgent* _bigBugAgent = nullptr;
    loom::Vector2 _enemyGreenSpawnPosition{}, _enemyRedSpawnPosition{};
    int32_t _totalGameplayTimeInSecond = 0;
    std::vector<SpawnWaveData> _spawnWaveData;
    loom::Vector2 _firstVelkStonePosition{}, _secondVelkStonePosition{}, _firstSwarmSpawnPosition{};
    float _zoomSize = -1.0f;
    Common::ObjectPool* _teleportObjectPool = nullptr;
    Common::ObjectPool* _orbGreenHighlightObjectPool = nullptr;
    Common::ObjectPool* _orbRedHighlightObjectPool = nullptr;
    loom::GameObject* _explodeVFX = nullptr;
    std::string _currentRandomSeed;  // authoring only

    // The same settings as the scene's document names them; resolved when
    // spawned into the fields above that code left empty.
    loom::AssetRef<Quillmoor::CatCharacterSO> _characterSOReference;
    loom::AssetRef<BaseWeaponSO> _baseWeaponSOReference, _augmentSkillWeaponSOReference;
    loom::AssetRef<GearSkillSO> _characterSkillSOReference;
    loom::AssetRef<BuffData> _disableAllAttackEffectSOReference, _hpLowerBoundBuffReference;
    loom::TemplateRef _orbTemplate, _smallBugTemplate, _bigBugTemplate;
    static void Reflect(loom::Fields<Campaign003>& f);
    // The configuration checks, with the document's references resolved.
    std::vector<std::string> OnValidate();

    void GenerateRandomSeed() { _currentRandomSeed = CampaignUtilities::GenerateRandomSeedString(20); }

    void OnMessage(const loom::dialogue::MessageArgs& args) override;

    // The wave queue from tick `tick`, as the defence builds it.
    void BuildWaveQueue(int32_t tick, int32_t tickRate);
    const std::deque<SpawnTickData>& SpawnQueue() const { return _currentSpawnTickDataQueue; }
    int32_t WaveEnemyRemaining(int32_t wave) const;
    int32_t MinSpawnTick() const { return _minSpawnTick; }
    int32_t SmallBugKilledAmount() const { return _smallBugKilledAmount; }
    int32_t BigBugKilledAmount() const { return _bigBugKilledAmount; }
    int32_t TimePassed() const { return _timePassed; }
    bool IsTimerRunning() const { return _timerCoroutine.IsRunning(); }
    bool IsCampaignFinished() const { return _isCampaignFinished; }
    Agents::CharacterAgent* Orb(EOrbPosition side) const;
    // An enemy's death, as its death callback runs it.
    void OnEnemyDead(int32_t enemyId, int32_t wave);
    // The orb's damage reaction, as its local damage callback runs it.
    void OnOrbDamaged(EOrbPosition side);

protected:
    void FixedUpdateNetwork() override;
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void ResolveSceneReferences();
    void Opening();
    void SpawnOrb(EOrbPosition side, loom::Vector2 at);
    void OnOrbDead(EOrbPosition side);
    // The opening's no-attack effect on the players concerned, or taken off.
    void PublishFinished(bool completed);
    void OnGameComplete(bool isWin);
    void SpawnEnemies(int32_t enemyId, int32_t amount, loom::Vector2 at, Agents::CharacterAgent* target,
                      int32_t wave);
    void StartDefence();
    void ResetOrbsHealth(bool withBuff);
    void ShowHighlights();
    void HideHighlights();
    void Restart();
    void StopRoutine(loom::RoutineHandle& handle);
    void ClearSchedule();
    Camp003_MissionFinishedEvent Finished(bool completed) const;
    void LookAt(std::vector<loom::Vector2> points, float zoom, std::function<void()> done);
    loom::Routine FirstHighlight();
    loom::Routine ShowTwoOrbs();
    loom::Routine DamageFlash(EOrbPosition side);
    loom::Routine OrbDestroyed(EOrbPosition side);
    loom::Routine DefenceTimer(int32_t seconds);
    loom::Routine Teleport();

    std::vector<SubscriptionToken> _tokens;
    loom::Handle<Agents::CharacterAgent> _orbObjectiveGreen, _orbObjectiveRed;
    loom::Handle<loom::GameObject> _topOrbGreenHighlightVFX, _topOrbRedHighlightVFX,
        _bottomOrbGreenHighlightVFX, _bottomOrbRedHighlightVFX;
    loom::RoutineHandle _timerCoroutine, _highlightCoroutine, _showOrbsCoroutine, _teleportCoroutine,
        _topOrbOnDamageCoroutine, _bottomOrbOnDamageCoroutine, _orbDestroyedCoroutine;
    int32_t _timePassed = 0;
    int32_t _smallBugKilledAmount = 0;
    int32_t _bigBugKilledAmount = 0;
    int32_t _currentSpawnedWave = 0;
    bool _isListeningKillFirstSmallBug = false;
    bool _isForceStartCheckWave = false;
    bool _isCampaignFinished = false;
    bool _finishPublished = false;
    std::deque<SpawnTickData> _currentSpawnTickDataQueue;
    std::map<int32_t, int32_t> _currentWaveEnemyRemaining;
    int32_t _minSpawnTick = kNoSpawnTick;
    std::map<int32_t, Agents::CharacterAgent*> _characterAgents;
    ChapterMessageListener _messages;
};

}  // namespace Quillmoor::Campaigns
