#pragma once
// A collectable thing on a mission map (stone, crop, ore, flower, wreckage).
// Map resources are not networked objects: every peer places the same ones on
// the same cells with the same instance GUIDs from the shared seed, and the
// one networked MapResourceManager tracks the few being collected. The state
// authority decides from its hitbox callbacks; every rendering peer derives
// progress, visuals and the end of a collection from the networked record.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "combat/hits/CollectHits.h"
#include "combat/hits/HitboxCallbacks.h"
#include "maps/resources/CollectionUtility.h"
#include "maps/resources/CollectionVisuals.h"
#include "maps/resources/IPlaceable.h"
#include "maps/tiles/ResourceDataSO.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Signal.h"
#include "platform/tween/Tween.h"

namespace loom::pathfinding {
class GridObstacle;
}
namespace Quillmoor::Agents {
class Agent;
}

namespace Quillmoor {
// The kinds of map resources; the member names are the keys of a round's
// collected-resource counts.
enum class MapResourceType : int32_t {
    NONE = 0,
    VelkStone = 1,
    Glass = 2,
    SpaceRuinsCrop = 3,
    Rock = 4,
    Ores = 5,
    Flower_Bloom = 6,
    Flower_Cactus = 7,
    Flower_Octopus = 8,
    Flower_Unbloom = 9,
    Old_Purple_Wood = 10,
    Purple_Wood = 11,
    SpaceWreckage = 12,
    AmmoCreator = 13,
    HealingVortex = 14,
    ATM = 15,
    SableBun = 16,
    COUNT = 17,
};
}  // namespace Quillmoor

namespace Quillmoor::Maps {

class IResourceAction;
class MiniMapObject;

// Aimed at by the collection beam; the hit layer finds it among a hitbox's
// receivers.
using Core::Projectiles::ICollectable;

class MapResource final : public loom::Component,
                          public ICollectable,
                          public Core::Projectiles::IHitboxCallback,
                          public IPlaceable {
public:
    LOOM_COMPONENT(MapResource)
    static constexpr float REVERT_SPEED_UP_FACTOR = CollectionUtility::REVERT_SPEED_UP_FACTOR;
    static constexpr float ZeroTimeFallbackSeconds = 2.0f;
    static constexpr float ForcedVisualResetDelay = 5.0f;
    static void Reflect(loom::Fields<MapResource>& f);

    // Editor data.
    loom::AssetRef<ResourceDataSO> resourceDataSO;
    MapResourceType resourceType = MapResourceType::NONE;
    bool xFlip = false;
    loom::TemplateRef collectParticle;
    loom::Handle<SimpleProgressBar> _progressBar;
    loom::Handle<loom::pathfinding::GridObstacle> _dynamicGridObstacle;
    // The resource's mark on the minimap; optional. Announced when the
    // resource is initialised (hidden until the fog lifts).
    loom::Handle<MiniMapObject> _miniMapObject;
    std::vector<DissolveControlData> _dissolveControlData;
    loom::Vector2 _offset{0, -0.5f};

    bool Local_IsFinishedCollecting() const { return _isFinishedCollecting; }
    bool Local_IsDiscarded() const { return _isDiscarded; }
    // Raised once when the collection ends on the state authority.
    loom::Signal<> Server_OnMapResourceCollected;

    const ResourceDataSO* Definition() const { return resourceDataSO.Get(); }
    std::string AssetID() const;
    const loom::Guid& InstanceGuid() const { return _static_instanceGuid; }
    float ExtractionTime() const { return _static_extractionTime; }

    void Local_Init(const loom::Guid& instanceGuid, std::optional<PlacedObjectData> placedObjectData);
    static int32_t GetCollectionTimeMultiplier();

    // ICollectable
    void StartToCollect(Agents::Agent* agent) override;
    void StopCollecting(Agents::Agent* agent) override;
    // IHitboxCallback: the state authority's beam contacts.
    void OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) override;
    void OnExitHitbox(Core::Projectiles::IProjectileActionData& actionData) override;

    void OnFixedUpdate(const MapResourceContext& context, MapResourceNetworkData& data);
    void OnRender(const MapResourceContext& context, const MapResourceNetworkData& data);
    void SetDissolveAmount(float progress) {
        CollectionUtility::SetDissolveAmount(&_dissolveControlData, progress);
    }
    loom::GameObject* CreateCollectParticle(loom::Transform* target);
    void ResetVisuals(float delay, bool logError);
    void Discard();
    // A peer that does not render: the server part of a finished collection
    // (the collected event, with no first collector, and the server's event).
    void Server_FinishWithoutRendering();

    // IPlaceable
    const std::optional<PlacedObjectData>& GetPlacedObjectData() const override { return _placedObjectData; }
    void SetPlacedObjectData(std::optional<PlacedObjectData> data) override {
        _placedObjectData = std::move(data);
    }
    int32_t GetWeight() const override;
    loom::Vector2Int GetSize() const override;
    std::string GetAssetID() const override { return AssetID(); }
    void PlaceAndInit(loom::Vector3Int coordinate, const loom::Guid& instanceGuid) override;
    void PlaceAndInit(const PlacedObjectData& placedObjectData, const loom::Guid& instanceGuid) override {
        PlaceAndInitAndReturnInstance(placedObjectData, instanceGuid);
    }
    loom::Vector3 TransformPosition() const override;
    void SetTransformPosition(loom::Vector3 position) override;
    void SetActive(bool active) override;
    loom::GameObject* PlaceableGameObject() const override;

    MapResource* PlaceAndInitAndReturnInstance(const std::optional<PlacedObjectData>& placedObjectData,
                                               const loom::Guid& instanceGuid);
    static std::vector<loom::Vector3Int> GetOccupiedTiles(loom::Vector3Int tileWorldCoordinate,
                                                          loom::Vector2Int size, bool isFlip);

protected:
    void OnDestroy() override;

private:
    Agents::Agent* FindAgent(uint32_t agentId) const;
    CollectionRenderHooks RenderHooks();

    bool _isFinishedCollecting = false;
    bool _isDiscarded = false;
    loom::Guid _static_instanceGuid;
    float _static_extractionTime = 0;
    std::vector<IResourceAction*> _resourcesActions;
    loom::tween::Tween _dissolveTween;
    std::optional<PlacedObjectData> _placedObjectData;
};

}  // namespace Quillmoor::Maps
