/*
 * Carries one map resource from placement to removal. A template's PlaceAndInit registers the
 * footprint and makes a copy, whose Local_Init must run before ticks or frames because it fixes
 * the extraction time that both OnFixedUpdate and OnRender measure with. Hitbox callbacks turn a
 * collecting hit into start and stop requests to MapResourceManager, and progress is then computed
 * from the network record handed in. The end of a collection is announced through the message hub
 * and a server signal, either by the render hooks or by Server_FinishWithoutRendering. Discard
 * gives the footprint back and destroys the object.
 */
#include "maps/resources/MapResource.h"

#include <algorithm>

#include "agents/Agent.h"
#include "agents/player/PlayerManager.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/InventoryEvents.h"
#include "maps/minimap/MiniMapObject.h"
#include "maps/model/Map.h"
#include "maps/resources/MapResourceManager.h"
#include "maps/resources/ResourceActions.h"
#include "maps/resources/ResourceInventory.h"
#include "maps/resources/ResourcePlacer.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/GridObstacle.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Maps {

using loom::Log;

void MapResource::Reflect(loom::Fields<MapResource>& f) {
    f.Add("resourceDataSO", &MapResource::resourceDataSO)
        .Add("resourceType", &MapResource::resourceType)
        .Add("xFlip", &MapResource::xFlip)
        .Add("collectParticle", &MapResource::collectParticle)
        .Add("_progressBar", &MapResource::_progressBar)
        .Add("_dynamicGridObstacle", &MapResource::_dynamicGridObstacle)
        .Add("_miniMapObject", &MapResource::_miniMapObject)
        .Add("_dissolveControlData", &MapResource::_dissolveControlData)
        .Add("_offset", &MapResource::_offset);
}

// Without a definition the result is the four-letter text "null", not an empty string, so callers
// can't detect the failure by testing for empty.
std::string MapResource::AssetID() const {
    if (const ResourceDataSO* data = Definition()) return data->AssetID;
    Log::Error(
        gameObject()->name() + " might have a mapResource component while it shouldn't. Returning 'null'...",
        gameObject()->name());
    return "null";
}

// Never below 1, so an empty player list can't bring the extraction time to zero.
int32_t MapResource::GetCollectionTimeMultiplier() {
    if (!Agents::PlayerManager::HasInstance()) return 1;
    return std::max(1, Agents::PlayerManager::Instance()->GetPlayerCount());
}

namespace {
// Null also when the system exists but has no grid graph yet, so callers need only one check
// before updating the graph.
loom::pathfinding::PathfindingSystem* GridOf(const loom::GameObject& object) {
    auto* system = loom::pathfinding::PathfindingSystem::For(object.scene());
    return system && system->gridGraph() ? system : nullptr;
}
}  // namespace

// Prepares a fresh copy. The GUID is appended to the object's current name, so each call makes the
// name longer.
void MapResource::Local_Init(const loom::Guid& instanceGuid,
                             std::optional<PlacedObjectData> placedObjectData) {
    gameObject()->SetName(gameObject()->name() + instanceGuid.ToString());
    ResetVisuals(0, false);
    // Listeners must connect after Local_Init; those connected earlier are dropped here.
    Server_OnMapResourceCollected.DisconnectAll();
    _placedObjectData = std::move(placedObjectData);
    _isFinishedCollecting = false;
    _isDiscarded = false;
    _static_instanceGuid = instanceGuid;
    const ResourceDataSO* data = Definition();
    // The player count is read once, so players who join later don't change the time. An
    // ExtractionTime of 3 with four players gives 12 seconds; since progress divides the time by
    // the number of collectors, all four together need 3 seconds and one alone needs 12.
    _static_extractionTime =
        (data ? data->ExtractionTime : 0.0f) * static_cast<float>(GetCollectionTimeMultiplier());
    // Reached when the definition is missing or its time is 0. Progress answers 0 for a zero
    // divisor, so a time of 0 would never show any advance. The fallback is not multiplied by the
    // player count.
    if (_static_extractionTime == 0.0f) {
        Log::Error("MapResource.Init(): ResourceName '" + AssetID() +
                       "' extractionTime == 0! Hard coding to 2 seconds...",
                   gameObject()->name());
        _static_extractionTime = ZeroTimeFallbackSeconds;
    }
    if (auto* manager = MapResourceManager::Instance()) manager->Local_AddToMapResourcesInMap(this);
    // The collecting gun reaches a resource through the hit callbacks of the
    // resource's own object, which its template does not carry.
    auto* callbacks = GetComponent<Core::Projectiles::HitboxCallbacks>();
    if (!callbacks) callbacks = gameObject()->AddComponent<Core::Projectiles::HitboxCallbacks>();
    // Adds this resource only when the callbacks hold no ICollectable yet, so running Local_Init
    // again doesn't register a second one.
    if (ICollectable* own = nullptr; !callbacks->TryGetCallback(own)) callbacks->AddCallback(this);
    if (MiniMapObject* marker = _miniMapObject.Get()) marker->Init();
    if (auto* obstacle = _dynamicGridObstacle.Get()) {
        // The graph learns of the resource once; the obstacle then stays off
        // so it costs nothing per tick.
        if (auto* grid = GridOf(*gameObject())) grid->UpdateGraphs(obstacle->bounds());
        obstacle->SetEnabled(false);
    }
    // The actions are collected once and kept as plain pointers, so one added to the object later
    // is not triggered by OnFixedUpdate.
    _resourcesActions = gameObject()->GetComponentsInChildren<IResourceAction>(true);
}

// Resolves a network object id to its agent. The runner is taken from the manager's network
// object, so a missing manager, object or runner gives null, as does an id that is unknown or
// belongs to something other than an agent.
Agents::Agent* MapResource::FindAgent(uint32_t agentId) const {
    auto* manager = MapResourceManager::Instance();
    loom::net::NetworkRunner* runner = manager && manager->object() ? manager->object()->runner() : nullptr;
    if (!runner) return nullptr;
    loom::net::NetworkObject* object = runner->FindObject(agentId);
    return object ? object->GetComponent<Agents::Agent>() : nullptr;
}

// Only passes the request on; the network record is not touched here. An agent without a network
// object has no id to send and is ignored.
void MapResource::StartToCollect(Agents::Agent* agent) {
    if (!agent || !agent->object()) return;
    if (auto* manager = MapResourceManager::Instance())
        manager->Server_StartCollect(this, agent->object()->id());
}

void MapResource::StopCollecting(Agents::Agent* agent) {
    if (!agent || !agent->object()) return;
    if (auto* manager = MapResourceManager::Instance())
        manager->Server_StopCollecting(this, agent->object()->id());
}

void MapResource::OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) {
    auto* collect = dynamic_cast<Core::Projectiles::Models::CollectActionData*>(&actionData);
    // Hits carrying any other action data leave the collection alone.
    if (!collect) return;
    if (Agents::Agent* agent = FindAgent(collect->CollectInstigatorId)) StartToCollect(agent);
}

void MapResource::OnExitHitbox(Core::Projectiles::IProjectileActionData& actionData) {
    auto* collect = dynamic_cast<Core::Projectiles::Models::CollectActionData*>(&actionData);
    if (!collect) return;
    // An agent that can no longer be found sends no stop from here.
    if (Agents::Agent* agent = FindAgent(collect->CollectInstigatorId)) StopCollecting(agent);
}

void MapResource::OnFixedUpdate(const MapResourceContext& context, MapResourceNetworkData& data) {
    float progress = 0;
    CollectionUtility::OnFixedUpdate(context, _static_extractionTime, data, progress);
    // While the collection reverts, progress is 0, so actions see a drop to 0 and not the falling
    // value the bar shows.
    for (IResourceAction* action : _resourcesActions) action->TryTriggerAction(progress);
}

// Gathers what TryRender needs to end a collection on this peer. OnRender builds it anew each
// frame, so the player ids are current. The callbacks capture this object and must not be kept
// longer than it lives.
CollectionRenderHooks MapResource::RenderHooks() {
    CollectionRenderHooks hooks;
    hooks.HasPlayerManager = Agents::PlayerManager::HasInstance();
    // Returned with empty callbacks; HasPlayerManager is what tells the receiver that there is
    // nothing to call.
    if (!hooks.HasPlayerManager) return hooks;
    Agents::PlayerManager* players = Agents::PlayerManager::Instance();
    for (Agents::Agent* agent : players->GetPlayers()) {
        if (agent && agent->object()) hooks.PlayerIds.push_back(agent->object()->id());
    }
    if (Agents::Agent* local = players->LocalPlayer.Get(); local && local->object())
        hooks.LocalPlayerId = local->object()->id();
    // The local id is copied into the callback, because a reference to hooks would dangle once
    // this function has returned. Every player found gets a particle, but only the local player's
    // id adds the drops to this peer's inventory. A resource without drops does neither.
    hooks.OnEachPlayer = [this, localId = hooks.LocalPlayerId](uint32_t id) {
        const ResourceDataSO* data = Definition();
        if (!data || !data->HasItemDrops()) return;
        if (Agents::Agent* agent = FindAgent(id)) CreateCollectParticle(agent->transform());
        if (localId && *localId == id) {
            if (auto* inventory = CollectedResourceInventory::Get())
                inventory->Local_AddCollectedResourceToInventory(*data);
            else
                Log::Error("MapResource: no inventory to add the drops of " + data->ResourceName + " to!",
                           gameObject()->name());
        }
    };
    hooks.OnFinished = [this](bool isFirstCollector) {
        _isFinishedCollecting = true;
        CollectedResourceLocalEvent event;
        event.ResourceType = resourceType;
        event.ResourceData = Definition();
        event.IsFirstCollector = isFirstCollector;
        if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(event);
    };
    hooks.RaiseServerEvent = [this] {
        if (Server_OnMapResourceCollected.Count() > 0) Server_OnMapResourceCollected();
    };
    return hooks;
}

void MapResource::OnRender(const MapResourceContext& context, const MapResourceNetworkData& data) {
    float progress = 0;
    // False means there is no progress to show this frame, so sprites and bar keep their last
    // state. The end of a collection also comes out here, after its hooks have run.
    if (!CollectionUtility::TryRender(context, _static_extractionTime, data, RenderHooks(), progress)) return;
    SetDissolveAmount(progress);
    if (auto* bar = _progressBar.Get()) bar->SetProgress(progress, 1);
}

// Stands in for the hooks on a peer that doesn't render the end. It publishes the same event and
// raises the same signal as they do and has no guard of its own, so one collection must go through
// only one of the two paths.
void MapResource::Server_FinishWithoutRendering() {
    _isFinishedCollecting = true;
    // The round counts the collection here too: its totals, each player's
    // share of the drops and the quest's progress are the server's to keep.
    // No player of this peer collected it first.
    CollectedResourceLocalEvent event;
    event.ResourceType = resourceType;
    event.ResourceData = Definition();
    event.IsFirstCollector = false;
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(event);
    if (Server_OnMapResourceCollected.Count() > 0) Server_OnMapResourceCollected();
}

loom::GameObject* MapResource::CreateCollectParticle(loom::Transform* target) {
    return CollectionUtility::CreateCollectParticle(collectParticle, transform()->position(), target);
}

// Returns the sprites to dissolve amount 0 after the delay. A reset still pending is killed first,
// so the latest call alone decides the time and whether an error is logged.
void MapResource::ResetVisuals(float delay, bool logError) {
    if (_dissolveTween.IsActive()) _dissolveTween.Kill();
    // The delayed call may fire after the resource is gone, so it holds a handle and checks it
    // instead of capturing this.
    loom::Handle<MapResource> self(this);
    _dissolveTween = loom::tween::DelayedCall(
        delay,
        [self, logError] {
            MapResource* resource = self.Get();
            if (!resource) return;
            resource->SetDissolveAmount(0);
            if (logError)
                Log::Error("MapResource: Visuals forced reset for " + resource->gameObject()->name() + "!",
                           resource->gameObject()->name());
        },
        true);
}

void MapResource::OnDestroy() {
    // A reset still waiting would find no resource later, so it is cancelled and its effect
    // applied now.
    if (_dissolveTween.IsActive()) {
        _dissolveTween.Kill();
        SetDissolveAmount(0);
    }
}

// Takes the resource off the map for good. The graph update and the footprint's removal need the
// obstacle's bounds and the stored record, so both come before Destroy.
void MapResource::Discard() {
    if (auto* obstacle = _dynamicGridObstacle.Get()) {
        if (auto* grid = GridOf(*gameObject())) {
            obstacle->SetEnabled(true);
            grid->UpdateGraphs(obstacle->bounds());
        }
    }
    _isDiscarded = true;
    if (_placedObjectData) {
        if (Map* map = Models::GameContext::CurrentMap()) map->TryRemoveObject(*_placedObjectData);
        // Clearing the record means a second Discard can't remove the same footprint again, when
        // another object may already stand there.
        _placedObjectData.reset();
    }
    loom::Object::Destroy(gameObject());
}

// ---- IPlaceable ----

int32_t MapResource::GetWeight() const {
    const ResourceDataSO* data = Definition();
    // A resource without a definition weighs 0.
    return data ? data->Weight : 0;
}

loom::Vector2Int MapResource::GetSize() const {
    const ResourceDataSO* data = Definition();
    if (!data) return {0, 0};
    // The flip swaps width and depth: SizeX 3 and SizeY 2 become {2, 3}. Callers get the size as
    // it lies on the map and must not swap it again.
    return xFlip ? loom::Vector2Int{data->SizeY, data->SizeX} : loom::Vector2Int{data->SizeX, data->SizeY};
}

loom::Vector3 MapResource::TransformPosition() const {
    return transform()->position();
}
void MapResource::SetTransformPosition(loom::Vector3 position) {
    transform()->SetPosition(position);
}
void MapResource::SetActive(bool active) {
    gameObject()->SetActive(active);
}
loom::GameObject* MapResource::PlaceableGameObject() const {
    return gameObject();
}

// Called on the template, which itself stays unchanged: the copy is what gets initialised and
// returned. It is parented to the map's grid, or to nothing when there is no map or grid. The copy
// keeps the occupancy record, which Discard later needs to free the cells.
MapResource* MapResource::PlaceAndInitAndReturnInstance(
    const std::optional<PlacedObjectData>& placedObjectData, const loom::Guid& instanceGuid) {
    if (!placedObjectData) {
        Log::Error("MapResource.PlaceAndInitAndReturnInstance: placedObjectData == null! Unable to place " +
                       gameObject()->name() + "! Returning null...",
                   gameObject()->name());
        return nullptr;
    }
    Map* map = Models::GameContext::CurrentMap();
    loom::GameObject* parent = map && map->GetGrid() ? map->GetGrid()->gameObject() : nullptr;
    loom::GameObject* copy = loom::Instantiate(
        gameObject(), ResourcePlacerUtilities::GetSpawnPosition(placedObjectData->WorldCoord),
        loom::Quaternion::identity(), parent);
    auto* instance = copy ? copy->GetComponent<MapResource>() : nullptr;
    if (!instance) return nullptr;
    instance->Local_Init(instanceGuid, placedObjectData);
    return instance;
}

void MapResource::PlaceAndInit(loom::Vector3Int coordinate, const loom::Guid& instanceGuid) {
    // The whole footprint is registered, so later placements keep off it.
    const loom::Vector2Int size = GetSize();
    std::optional<PlacedObjectData> record;
    if (Map* map = Models::GameContext::CurrentMap()) {
        const auto tiles = Map::DefaultValidTiles();
        map->TryPlaceObjectAtPosition(static_cast<uint8_t>(size.x), static_cast<uint8_t>(size.y), coordinate,
                                      &tiles, record, false);
    }
    // With no current map, or when the placement leaves the record empty, this call logs the error
    // and creates nothing.
    PlaceAndInitAndReturnInstance(record, instanceGuid);
}

// Lists the cells of a footprint from its lowest corner, column by column in x. At (5, 7, 2) with
// size (2, 1) the cells are (5, 7, 2) and (6, 7, 2); flipped they are (5, 7, 2) and (5, 8, 2).
// Pass the unflipped size, since the result of GetSize already includes the flip. A low z is
// logged, but the cells are still returned.
std::vector<loom::Vector3Int> MapResource::GetOccupiedTiles(loom::Vector3Int at, loom::Vector2Int size,
                                                            bool isFlip) {
    if (at.z <= 1)
        Log::Error(
            loom::Format("z coordinate ({0}) less than {1}!", at.z, ResourcePlacerUtilities::MinimumZ));
    const int32_t w = isFlip ? size.y : size.x;
    const int32_t d = isFlip ? size.x : size.y;
    std::vector<loom::Vector3Int> cells;
    for (int32_t i = 0; i < w; ++i)
        for (int32_t j = 0; j < d; ++j) cells.push_back({at.x + i, at.y + j, at.z});
    return cells;
}

}  // namespace Quillmoor::Maps
