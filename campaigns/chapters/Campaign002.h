#pragma once
// The drill-defence chapter ("camp002"): from the quest's "MissionStarted"
// the chapter runs its stages, each raising the number of drills and
// spotlights on the map. A drill destroyed early scores more; destroyed
// drills come back elsewhere after a delay, self-despawned spotlights at a
// random place. The first drill to self-destruct, or the death of every
// player-side cat, ends the chapter a set delay later.

#include <cstdint>
#include <vector>

#include "campaigns/chapters/CampaignUtilities.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/CampaignHudEvents.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Campaigns {

using EEndCampaignReason = ::Quillmoor::Campaign002::EEndCampaignReason;

// One stage: the totals of drills and spotlights it brings the map to.
struct StageData {
    float Duration = 0.0f;  // seconds
    int32_t NumberOfDrills = 0;
    int32_t NumberOfSpotlights = 0;
    static void Reflect(loom::Fields<StageData>& f) {
        f.Add("Duration", &StageData::Duration)
            .Add("NumberOfDrills", &StageData::NumberOfDrills)
            .Add("NumberOfSpotlights", &StageData::NumberOfSpotlights);
    }
};

struct SpawnedDrillData {
    SpawnedDrillData(int32_t id, const loom::net::NetworkRunner& runner, Agents::CharacterAgent* drill,
                     float selfDestructDuration, loom::Vector3 spawnPosition);
    int32_t Id = 0;
    Agents::CharacterAgent* DrillInstance = nullptr;
    int32_t SelfDestructTick = 0;
    loom::Vector3 SpawnPosition{};
    int32_t SpawnTick = 0;
};

struct RespawnData {
    int32_t SpawnTick = 0;
    loom::Vector3 PreviousPosition{};
};

class Campaign002 final : public loom::net::NetworkBehaviour, public loom::dialogue::IMessageHandler {
public:
    LOOM_COMPONENT(Campaign002)
    static inline loom::DeviceSlot<Campaign002> Instance;
    static inline loom::DeviceSlot<const Quillmoor::CatCharacterSO> CatCharacterSO;
    static constexpr int32_t kMaxRetry = 101;

    // Scene data.
    const Quillmoor::CatCharacterSO* _catCharacterSO = nullptr;
    const BaseWeaponSO* _primaryWeaponSO = nullptr;
    const BaseWeaponSO* _augmentSkillWeaponSO = nullptr;
    std::vector<loom::Vector3> _drillSpawnPositions;
    Agents::CharacterAgent* _drillPrefab = nullptr;
    float _drillSelfDestructCountdownDuration = 0.0f;
    float _drillRespawnDelay = 0.0f;
    float _drillMinRespawnRadius = 0.0f;
    std::vector<loom::Vector3> _spotlightSpawnPositions;
    Agents::CharacterAgent* _spotlightPrefab = nullptr;
    float _spotlightRespawnDelay = 0.0f;
    float _delayBetweenDrillSelfDestructAndCampaignEnd = 0.0f;
    float _drillSelfDestructWarningThreshold = 0.0f;
    std::vector<StageData> _stageDataList;

    // The same settings as the scene's document names them; resolved when
    // spawned into the fields above that code left empty.
    loom::AssetRef<Quillmoor::CatCharacterSO> _catCharacterSOReference;
    loom::AssetRef<BaseWeaponSO> _primaryWeaponSOReference, _augmentSkillWeaponSOReference;
    loom::TemplateRef _drillTemplate, _spotlightTemplate;
    static void Reflect(loom::Fields<Campaign002>& f);
    // The configuration checks (the drill and spotlight templates too), with
    // the document's references resolved.
    std::vector<std::string> OnValidate();

    Campaign002();
    ~Campaign002() override;

    void OnMessage(const loom::dialogue::MessageArgs& args) override;
    // The decision to end; only the first while active counts.
    void OnBeforeEndCampaign(EEndCampaignReason endReason);

    // A drill's score for the seconds of its countdown left.
    static int32_t DrillScore(float secondsLeft);
    // The local player's remaining health in percent, halves to even.
    static int32_t HealthPercent(int32_t currentHP, int32_t maxHP);

    bool IsCampaignActive() const { return _isCampaignActive; }
    int32_t TotalScore() const { return _totalScore; }
    // The score as every peer reads it (the state authority's).
    int32_t SharedScore() const { return _network_totalScore.Get(); }
    int32_t CurrentStageIndex() const { return _currentStageIndex; }
    int32_t GoToNextStageTick() const { return _goToNextStageTick; }
    const std::vector<SpawnedDrillData>& SpawnedDrills() const { return _spawnedDrills; }
    bool IsSelfDestructWarningEnabled() const { return _network_isSelfDestructWarningEnabled.Get(); }
    // The destroyed drill's bookkeeping, as its death callback runs it.
    void OnDrillDestroyed(int32_t id);

protected:
    void FixedUpdateNetwork() override;
    void Render() override;
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void ResolveSceneReferences();
    void StartCampaign();
    void GoToNextStage();
    void EndCampaign();
    bool TryGetAnyFreePlace(loom::Vector3& place) const;
    bool TryGetFreePlaceAwayFrom(loom::Vector3 previous, loom::Vector3& place) const;
    bool TryPick(const std::vector<loom::Vector3>& from, loom::Vector3& place) const;
    bool IsOccupied(loom::Vector3 place) const;
    void SpawnDrill(loom::Vector3 place);
    void SpawnSpotlight();
    int32_t NextTickPlus(float seconds) const;
    void OnWarningChanged();
    void PublishFinished(int32_t score);
    void OnGameComplete();

    loom::net::Networked<bool> _network_isSelfDestructWarningEnabled{
        this, "_network_isSelfDestructWarningEnabled", false};
    // A peer that does not run the schedule (a client of a dedicated server)
    // opens its result screen with the score the state authority counted.
    loom::net::Networked<int32_t> _network_totalScore{this, "_network_totalScore", 0};
    std::vector<SubscriptionToken> _tokenList;
    bool _isCampaignActive = false;
    float _campaignStartTime = 0.0f;
    std::vector<SpawnedDrillData> _spawnedDrills;
    std::vector<RespawnData> _dataToRespawnDrill;
    std::vector<int32_t> _ticksToSpawnSpotlight;
    int32_t _accumulatedDrillCount = 0;
    int32_t _currentStageIndex = 0;
    int32_t _goToNextStageTick = 0;
    int32_t _totalScore = 0;
    int32_t _endCampaignTick = 0;
    bool _finishPublished = false;
    ChapterMessageListener _messages;
};

}  // namespace Quillmoor::Campaigns
