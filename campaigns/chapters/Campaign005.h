#pragma once
// The training chapter ("camp005"), played alone with the local peer as the
// state authority: training dummies that refill while left alone, the
// get-closer hint after enough attack presses, the item-use debuff of the
// start, and the boss that keeps its health across restarts of the fight.
// The quest drives it with "Campaign005" messages and hears back the same.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "campaigns/chapters/CampaignUtilities.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/dialogue/DialogueDatabase.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor {
class BuffData;
class ItemDataSO;
}  // namespace Quillmoor
namespace Quillmoor::Maps {
class MapResource;
class ResourceDataSO;
}  // namespace Quillmoor::Maps
namespace Quillmoor::Missions {
class MissionManager;
}
namespace Quillmoor::Common {
class ObjectPool;
}
namespace Quillmoor::Core::Projectiles {
class ProjectileBase;
class ProjectileSO;
class ProjectileSpawner;
}  // namespace Quillmoor::Core::Projectiles

namespace Quillmoor::Campaigns {

class Campaign005TeleportPortal;

class Campaign005 final : public loom::net::NetworkBehaviour, public loom::dialogue::IMessageHandler {
public:
    LOOM_COMPONENT(Campaign005)
    static inline loom::DeviceSlot<const Quillmoor::CatCharacterSO> CatCharacterSO;

    // Scene data.
    const Quillmoor::CatCharacterSO* _catCharacterSO = nullptr;
    const BaseWeaponSO* _primaryWeaponSO = nullptr;
    const BaseWeaponSO* _augmentSkillWeaponSO = nullptr;
    float _zoomDuration = 0.0f, _zoomSize = -1.0f;  // the camera's look at the fruit
    std::vector<loom::Vector3> _trainingDummySpawnPositions;
    Agents::CharacterAgent* _trainingDummyPrefab = nullptr;
    float _trainingDummyRefillHPInterval = 0.0f;
    int32_t _targetShootCountToShowHint = 0;
    // The lob attack before the boss fight: the chapter's own spawner (the
    // one on its object when left empty) fires the projectile `count` times
    // from the spawn position, one every interval.
    Core::Projectiles::ProjectileSpawner* _projectileSpawner = nullptr;
    Core::Projectiles::ProjectileBase* _squirmKingLobProjectile = nullptr;
    loom::Vector3 _squirmKingLobProjectileSpawnPosition{};
    int32_t _lobProjectileCount = 0;
    float _lobProjectileInterval = 0.0f;
    const BuffData* _disableUseItemDebuff = nullptr;
    const Maps::ResourceDataSO* _fruitResource = nullptr;  // the fruit template's resource definition
    Agents::CharacterAgent* _squirmKingPrefab = nullptr;
    loom::Vector3 _squirmKingSpawnPosition{};
    std::string _teleportPortalPrefab;  // both portals
    loom::Vector3 _portalSpawnPosition{}, _teleportTargetPosition{}, _respawnPosition{};
    // The effects shown where the player leaves and arrives; may be empty.
    loom::Handle<Common::ObjectPool> _teleportOutObjectPool, _teleportInObjectPool;
    float _teleportEffectDuration = 0.0f, _fadeToBlackDuration = 0.0f, _playerFadeDuration = 0.0f,
          _playerDeathAnimationDuration = 0.0f;
    std::string _fruitResourcePrefab;  // a map-resource template
    loom::Vector3 _fruitSpawnPosition{};
    std::vector<std::string> _mapResourcePrefabs;  // map-resource templates kept on the map
    std::vector<loom::Vector3> _mapResourceSpawnPositions;
    int32_t _maxMapResources = 0;
    float _mapResourceSpawnInterval = 0.0f;
    static constexpr int32_t kMaxTopUpTries = 11;

    // A resource the top-up placed and the position it holds.
    struct MapResourceSpawnData {
        MapResourceSpawnData(Maps::MapResource* instance, loom::Vector3 position)
            : MapResourceInstance(instance), SpawnPosition(position) {}
        Maps::MapResource* MapResourceInstance = nullptr;
        loom::Vector3 SpawnPosition{};
    };

    // The same settings as the scene's document names them; resolved when
    // spawned into the fields above that code left empty.
    loom::AssetRef<Quillmoor::CatCharacterSO> _catCharacterSOReference;
    loom::AssetRef<BaseWeaponSO> _primaryWeaponSOReference, _augmentSkillWeaponSOReference;
    loom::AssetRef<BuffData> _disableUseItemDebuffReference;
    loom::AssetRef<Maps::ResourceDataSO> _fruitResourceReference;
    loom::TemplateRef _trainingDummyTemplate, _squirmKingTemplate;
    // The lob projectile's definition, built on the chapter's spawner when spawned.
    loom::AssetRef<Core::Projectiles::ProjectileSO> _squirmKingLobProjectileReference;
    static void Reflect(loom::Fields<Campaign005>& f);
    // The configuration checks, with the document's references resolved.
    std::vector<std::string> OnValidate();

    void OnMessage(const loom::dialogue::MessageArgs& args) override;

    const std::vector<loom::Handle<Agents::CharacterAgent>>& TrainingDummies() const {
        return _trainingDummyInstances;
    }
    bool AreTrainingDummiesActivated() const { return _areTrainingDummiesActivated; }
    int32_t ShootCount() const { return _shootCount; }
    int32_t RefillIntervalTicks() const { return _trainingDummyRefillHPIntervalTicks; }
    Campaign005TeleportPortal* Portal() const { return _portalInstance.Get(); }
    Agents::CharacterAgent* SquirmKing() const { return _squirmKingInstance.Get(); }
    Maps::MapResource* Fruit() const;
    const std::vector<MapResourceSpawnData>& SpawnedMapResources() const { return _spawnedMapResources; }
    // One top-up of the map's resources; false when nothing was placed.
    bool TryTopUpMapResource();
    // `_maxMapResources` top-ups at once.
    void SpawnMaxMapResources();
    std::optional<int32_t> SquirmKingLastHP() const { return _squirmKingLastHP; }
    // Whether a consumed item is the fruit eaten in the lesson: the first
    // drop of the fruit's resource, while node "EatFruit" is active.
    static bool IsFruitEatenInLesson(const ItemDataSO* consumed, const Maps::ResourceDataSO* fruit,
                                     std::optional<loom::dialogue::QuestNodeState> eatFruitNode);
    // The boss at its place, with the health saved by the last restart.
    void SpawnSquirmKing();
    // The boss's health saved and the boss gone, as a restart of the fight does.
    void SaveAndDespawnSquirmKing();
    // A dummy's damage, as its local damage callback runs it.
    void OnTrainingDummyDamaged();

protected:
    void FixedUpdateNetwork() override;
    void Render() override;
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void ResolveSceneReferences();
    void StartProjectileSpawner();
    loom::Routine LobAttack();
    // The cat the lob lands on.
    static Agents::Agent* LobTarget();
    void SpawnTrainingDummies();
    void ActivateTrainingDummies();
    void OnTrainingDummyDied();
    void OnAttackPressed();
    void OnConsumedItem(const ItemDataSO* item);
    void OnServerAppliedItemUse(const std::string& itemID);
    static std::optional<loom::dialogue::QuestNodeState> EatFruitNodeState();
    void SendCampaign005(const char* parameter);
    Campaign005TeleportPortal* SpawnArmedPortal(loom::Vector3 at, std::function<void()> onStepped);
    loom::Routine TeleportToBoss();
    loom::Routine RestartBossFight();
    loom::Routine EndChapter();
    void SpawnFruit();
    void HighlightFruit();
    loom::Routine FirstTopUp();
    // A map resource of `templateName` on the ground tile of the cell at
    // `at`, not forced; null when the cell takes none.
    Maps::MapResource* PlaceMapResource(const std::string& templateName, loom::Vector3 at);

    std::vector<SubscriptionToken> _tokenList;
    loom::Handle<Missions::MissionManager> _missionManager;
    float _startTime = 0.0f;
    std::vector<loom::Handle<Agents::CharacterAgent>> _trainingDummyInstances;
    bool _areTrainingDummiesActivated = false;
    int32_t _shootCount = 0;
    int32_t _deadTrainingDummyCount = 0;
    int32_t _trainingDummyRefillHPIntervalTicks = 0;
    int32_t _lastRefillTrainingDummyHPTick = 0;
    loom::Handle<Campaign005TeleportPortal> _portalInstance;
    loom::Handle<Agents::CharacterAgent> _squirmKingInstance;
    loom::Vector3 _squirmKingLastPosition{};
    std::optional<int32_t> _squirmKingLastHP;
    loom::Handle<Maps::MapResource> _fruitInstance;
    std::vector<MapResourceSpawnData> _spawnedMapResources;
    int32_t _mapResourceSpawnIntervalTicks = 0;
    int32_t _lastSpawnedMapResourceTick = 0;
    ChapterMessageListener _messages;
};

}  // namespace Quillmoor::Campaigns
