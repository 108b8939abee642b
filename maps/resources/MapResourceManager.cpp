/*
 * Keeps the networked records of resources being collected and the list of those already
 * collected, and ties each record to a local instance by GUID. Server_StartCollect and
 * Server_StopCollecting edit a slot, OnFixedUpdate advances tracked slots on the state authority
 * and frees them, and OnRender turns the same records into visuals. The occupied flags and the
 * index queue live beside the networked array and have to change in step with it. An instance must
 * be registered with Local_AddToMapResourcesInMap before a record can find it, and collection,
 * tick and render calls do nothing until OnSpawned has run.
 */
#include "maps/resources/MapResourceManager.h"

#include <algorithm>
#include <vector>

#include "core/net/RenderUtilities.h"
#include "core/util/RNG.h"
#include "maps/resources/MapResource.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Maps {

using Common::Services::RNG;
using loom::Log;

// The same helper serves both directions, so a round trip depends on its byte reordering being its
// own inverse. Dictionary keys, collected entries and slot lookups go through From, which keeps
// them comparable byte for byte.
WireGuid WireGuid::From(const loom::Guid& guid) {
    return {RNG::GuidFromDrawnBytes(guid.bytes).bytes};
}
loom::Guid WireGuid::ToGuid() const {
    return RNG::GuidFromDrawnBytes(bytes);
}

void MapResourceManager::Spawned() {
    _instance = loom::Handle<MapResourceManager>(this);
    Init();
}

void MapResourceManager::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    // Cleared only while it still points here, so a manager that registered itself in the meantime
    // is not unregistered by the old one leaving.
    if (_instance.Get().Get() == this) _instance = loom::Handle<MapResourceManager>();
    NetworkBehaviour::Despawned(runner, hasState);
}

void MapResourceManager::Init() {
    _network_collectedResources.Clear();
}

void MapResourceManager::OnSpawned() {
    // The runner may be null when there is no network object; OnFixedUpdate and OnRender test for
    // that before they use the context.
    _local_mapResourceContext = std::make_unique<MapResourceContext>(object() ? object()->runner() : nullptr);
    _local_hasStateAuthority = HasStateAuthority();
    _local_hasSpawned = true;
    if (_local_hasStateAuthority) {
        // Flags and queue start empty together: a slot index is in the queue exactly when its flag
        // is set.
        _server_occupiedIndexes.fill(false);
        _server_trackedMapResourcesOccupiedIndexQueue.clear();
    }
}

// ---- the local dictionary ----

void MapResourceManager::Local_AddToMapResourcesInMap(MapResource* instance) {
    const auto key = WireGuid::From(instance->InstanceGuid()).bytes;
    auto it = _local_MapResourcesInMap.find(key);
    // Only a live entry blocks the new one. A key whose handle no longer tests true falls through
    // and is overwritten below.
    if (it != _local_MapResourcesInMap.end() && it->second) {
        const auto& seed = RNG::Seed();
        Log::Error(
            loom::Format(
                "Unable to add map resource {0} to MapResourceManager.MapResourcesInGame! GUID already "
                "exists: {1}! Map resource visuals may not be synced correctly. [Debug Info] RNG Seed: "
                "{2}, RNG CheckCount: {3}",
                instance->gameObject()->name(), true, seed ? *seed : std::string(), RNG::CheckCount()),
            instance->gameObject()->name());
        return;
    }
    _local_MapResourcesInMap[key] = loom::Handle<MapResource>(instance);
}

MapResource* MapResourceManager::Local_FindMapResource(const loom::Guid& guid) const {
    auto it = _local_MapResourcesInMap.find(WireGuid::From(guid).bytes);
    return it == _local_MapResourcesInMap.end() ? nullptr : it->second.Get();
}

void MapResourceManager::Local_DiscardAllCollectedMapResourcesFromMap() {
    // Iterates over a copy because Local_DiscardMapResourceInstance erases from the dictionary,
    // which would invalidate the iterator of a loop running over the original.
    const auto copy = _local_MapResourcesInMap;
    for (const auto& [key, handle] : copy) {
        MapResource* instance = handle.Get();
        if (!instance || !WasResourceCollected(instance->InstanceGuid())) continue;
        Log::Info(loom::Format("{0} has been collected before! Discarding... [Debug Info] GUID: {1}",
                               instance->gameObject()->name(), instance->InstanceGuid().ToString()));
        Local_DiscardMapResourceInstance(instance);
    }
}

void MapResourceManager::Local_DiscardMapResourceInstance(MapResource* instance) {
    if (!instance) return;
    // The entry goes first, while the GUID can still be read from the instance; from here on
    // lookups by this GUID return null.
    _local_MapResourcesInMap.erase(WireGuid::From(instance->InstanceGuid()).bytes);
    instance->Discard();
}

// ---- the collected list ----

bool MapResourceManager::WasResourceCollected(const loom::Guid& guid) const {
    return _network_collectedResources.Contains(WireGuid::From(guid));
}

void MapResourceManager::AddToCollectedResources(const loom::Guid& guid) {
    // A duplicate is refused rather than stored twice, so a repeated GUID cannot use up one of the
    // limited entries.
    if (WasResourceCollected(guid)) {
        Log::Error(loom::Format(
            "MapResourceManager: Collected resources already includes the GUID {0}! Are you sure "
            "the map resources instance GUIDs are unique? Ignoring...",
            guid.ToString()));
        return;
    }
    Log::Info(loom::Format("MapResourceManager.AddToCollectedResources: Added {0} to collected resources!",
                           guid.ToString()));
    // A full list logs and keeps what it has; the collection still ends.
    if (!_network_collectedResources.Add(WireGuid::From(guid)))
        Log::Error(loom::Format(
            "MapResourceManager: the list of {0} collected resources is full! {1} is not recorded "
            "as collected; a peer joining later will still show it.",
            MAX_COLLECTED_RESOURCES, guid.ToString()));
}

// ---- slots ----

int MapResourceManager::FindTrackedIndex(const loom::Guid& guid) const {
    const WireGuid wire = WireGuid::From(guid);
    for (int i = 0; i < MAX_NETWORKED_RESOURCES_COUNT; ++i) {
        const MapResourceNetworkData data = _network_trackedMapResources.Get(i);
        // The tracked bit is tested as well as the GUID, because a finished record keeps its GUID
        // in the slot after it is released. Without the test a released slot would count as a
        // match.
        if (data.IsActivelyTracked() && data.InstanceGuidBytes == wire.bytes) return i;
    }
    return -1;
}

std::string MapResourceManager::FlagsJson() const {
    std::string out = "[";
    for (int i = 0; i < MAX_NETWORKED_RESOURCES_COUNT; ++i) {
        if (i) out += ",";
        out += _server_occupiedIndexes[static_cast<size_t>(i)] ? "true" : "false";
    }
    return out + "]";
}

std::string MapResourceManager::QueueJson() const {
    std::string out = "[";
    bool first = true;
    for (int i : _server_trackedMapResourcesOccupiedIndexQueue) {
        if (!first) out += ",";
        first = false;
        out += std::to_string(i);
    }
    return out + "]";
}

// Returns the lowest free slot: with 0 and 2 occupied it gives 1. With none free it gives up the
// slot that was occupied longest ago, the front of the queue. Either way the slot is not reserved,
// so the caller must follow with Server_SetIndexAsOccupied.
int MapResourceManager::Server_GetUnoccupiedIndex() {
    for (int i = 0; i < MAX_NETWORKED_RESOURCES_COUNT; ++i) {
        if (!_server_occupiedIndexes[static_cast<size_t>(i)]) return i;
    }
    int index = 0;
    if (!_server_trackedMapResourcesOccupiedIndexQueue.empty()) {
        index = _server_trackedMapResourcesOccupiedIndexQueue.front();
        _server_trackedMapResourcesOccupiedIndexQueue.pop_front();
    }
    // Popping the queue and clearing the flag together lets Server_SetIndexAsOccupied take the
    // slot again without reporting a double entry. The index then joins the back: a queue starting
    // 3, 0, 1 ends with 3.
    _server_occupiedIndexes[static_cast<size_t>(index)] = false;
    Log::Error(loom::Format(
        "MapResourceManager: No unoccupied index found! Returning earliest occupied index {0} "
        "instead and setting it as unoccupied. Consider increasing MAX_NETWORKED_RESOURCES_COUNT! "
        "Array: {1}, Queue: {2}",
        index, FlagsJson(), QueueJson()));
    return index;
}

// Flag and queue are checked separately, so if one already holds the index the other is still
// brought into line. New indexes go to the back, which keeps the queue in order of occupation.
void MapResourceManager::Server_SetIndexAsOccupied(int index) {
    auto& flag = _server_occupiedIndexes[static_cast<size_t>(index)];
    if (flag)
        Log::Error(loom::Format("MapResourceManager: Index {0} already marked as occupied! Array: {1}", index,
                                FlagsJson()));
    else
        flag = true;
    auto& queue = _server_trackedMapResourcesOccupiedIndexQueue;
    if (std::find(queue.begin(), queue.end(), index) != queue.end())
        Log::Error(loom::Format("MapResourceManager: Queue already contains index {0}! Queue: {1}", index,
                                QueueJson()));
    else
        queue.push_back(index);
}

// Removes the index from wherever it stands in the queue, since collections need not end in the
// order they began.
void MapResourceManager::Server_SetIndexAsUnoccupied(int index) {
    auto& flag = _server_occupiedIndexes[static_cast<size_t>(index)];
    if (!flag)
        Log::Error(loom::Format("MapResourceManager: Index {0} already marked as unoccupied! Array: {1}",
                                index, FlagsJson()));
    else
        flag = false;
    auto& queue = _server_trackedMapResourcesOccupiedIndexQueue;
    auto it = std::find(queue.begin(), queue.end(), index);
    if (it != queue.end())
        queue.erase(it);
    else
        Log::Error(loom::Format("MapResourceManager: Queue does not contain index {0}! Queue: {1}", index,
                                QueueJson()));
}

// ---- collection rules, state authority ----

void MapResourceManager::Server_StartCollect(MapResource* instance, uint32_t agentId) {
    if (!instance || !_local_hasSpawned || !HasStateAuthority()) return;
    loom::net::NetworkRunner* runner = object()->runner();
    const CollectionClock clock = CollectionClock::Of(*runner);
    int i = FindTrackedIndex(instance->InstanceGuid());
    MapResourceNetworkData data;
    // Not tracked yet: take a slot and begin with a fresh record. A resource that is reverting is
    // still tracked and takes the other branch, so it keeps its slot and its record.
    if (i == -1) {
        i = Server_GetUnoccupiedIndex();
        Server_SetIndexAsOccupied(i);
        CollectionUtility::OnInitialStartToCollect(clock, data);
        // Read before Set overwrites the slot. If it is still tracked, the slot was taken from
        // another resource, and this copy is the last place its GUID can be had for the reset
        // call.
        const MapResourceNetworkData previous = _network_trackedMapResources.Get(i);
        if (previous.IsActivelyTracked()) {
            Log::Error(loom::Format(
                "No space for another tracked map resource - buffer should be increased. Resetting "
                "the map resource visuals for GUID {0} in all clients at index {1} to make space "
                "for tracking another map resource...",
                previous.InstanceGuid().ToString(), i));
            RPC_ResetMapResourceVisuals(WireGuid{previous.InstanceGuidBytes});
        }
    } else {
        const MapResourceNetworkData existing = _network_trackedMapResources.Get(i);
        data = existing;
        // A false result leaves the networked record untouched, since data is only a local copy
        // until Set.
        if (!CollectionUtility::OnSubsequentAttemptToStartToCollect(
                clock, agentId, instance->ExtractionTime(), existing, data))
            return;
    }
    CollectionUtility::OnStartToCollectDefaultSetup(agentId, instance->InstanceGuid(), data);
    _network_trackedMapResources.Set(i, data);
}

void MapResourceManager::Server_StopCollecting(MapResource* instance, uint32_t agentId) {
    if (!instance || !_local_hasSpawned || !HasStateAuthority()) return;
    const int i = FindTrackedIndex(instance->InstanceGuid());
    // Also reached when the resource lost its slot to another one while it was being collected.
    if (i == -1) {
        Log::Error(loom::Format(
            "MapResourceManager.StopCollecting: Network data does not exist for '{0}' [GUID: {1}]! "
            "Ignoring...",
            instance->gameObject()->name(), instance->InstanceGuid().ToString()));
        return;
    }
    MapResourceNetworkData data = _network_trackedMapResources.Get(i);
    CollectionUtility::OnStopCollecting(CollectionClock::Of(*object()->runner()), agentId,
                                        instance->ExtractionTime(), data);
    // The slot is not released here. OnFixedUpdate does that once the record is finished or no
    // longer tracked.
    _network_trackedMapResources.Set(i, data);
}

MapResource* MapResourceManager::Server_GetMapResourceCollectedByAgentId(uint32_t agentId) const {
    // The scan does not stop at a match, so if an agent is listed in several slots the highest
    // slot decides.
    std::optional<loom::Guid> found;
    for (int i = 0; i < MAX_NETWORKED_RESOURCES_COUNT; ++i) {
        const MapResourceNetworkData data = _network_trackedMapResources.Get(i);
        if (data.IsActivelyTracked() && !data.AgentsCollecting.Empty() &&
            data.AgentsCollecting.Contains(agentId))
            found = data.InstanceGuid();
    }
    return found ? Local_FindMapResource(*found) : nullptr;
}

void MapResourceManager::OnFixedUpdate() {
    // SimulateOnProxies lets the tick run on other peers too, so this test keeps the rules to the
    // state authority.
    if (!_local_hasSpawned || !_local_hasStateAuthority || !_local_mapResourceContext) return;
    MapResourceContext& context = *_local_mapResourceContext;
    loom::net::NetworkRunner* runner = context.Runner;
    if (!runner) return;
    // The context is shared with rendering, which writes its own fractional tick into it; each
    // path sets the value before using it.
    context.FloatTick = static_cast<float>(runner->tick());
    // A dedicated server never renders, so it ends collections in its tick.
    const bool renders = runner->gameMode() != loom::net::GameMode::Server;
    for (int slot = 0; slot < MAX_NETWORKED_RESOURCES_COUNT; ++slot) {
        MapResourceNetworkData data = _network_trackedMapResources.Get(slot);
        if (!data.IsActivelyTracked() || data.IsFinishedCollecting()) continue;
        MapResource* instance = Local_FindMapResource(data.InstanceGuid());
        if (!instance) {
            Log::Error(
                loom::Format("MapResourceManager.OnRender: The map resource with InstanceGuid {0} does not "
                             "exist! Ignoring...",
                             data.InstanceGuid().ToString()));
            continue;
        }
        // Works on the local copy; nothing reaches the other peers until Set below.
        instance->OnFixedUpdate(context, data);
        const bool finished = data.IsFinishedCollecting();
        if (finished) {
            // The finished bit and the GUID stay in the record, so rendering peers can still find
            // the instance and play its end although the slot is already free.
            data.SetIsActivelyTracked(false);
            AddToCollectedResources(data.InstanceGuid());
        }
        if (!data.IsActivelyTracked()) Server_SetIndexAsUnoccupied(slot);
        _network_trackedMapResources.Set(slot, data);
        // Rendering peers discard in RenderMapResources instead. Here the server part runs first,
        // while the instance has not yet been discarded.
        if (finished && !renders) {
            instance->Server_FinishWithoutRendering();
            Local_DiscardMapResourceInstance(instance);
        }
    }
}

void MapResourceManager::OnRender() {
    if (!_local_hasSpawned || !_local_mapResourceContext || !_local_mapResourceContext->Runner) return;
    if (_local_mapResourceContext->Runner->gameMode() == loom::net::GameMode::Server) return;
    RenderMapResources();
}

void MapResourceManager::RenderMapResources() {
    MapResourceContext& context = *_local_mapResourceContext;
    context.FloatTick = Common::Utilities::RenderUtilities::GetFloatTick(*object());
    for (int slot = 0; slot < MAX_NETWORKED_RESOURCES_COUNT; ++slot) {
        const MapResourceNetworkData data = _network_trackedMapResources.Get(slot);
        // The tracked bit is deliberately not required, because a finished record is already
        // untracked. Slots with no local instance, such as one discarded in an earlier frame, are
        // passed over without a log.
        MapResource* instance = Local_FindMapResource(data.InstanceGuid());
        if (!instance) continue;
        if (!instance->Local_IsDiscarded()) instance->OnRender(context, data);
        // Tested after OnRender, so an instance that finishes during this frame is discarded in
        // the same frame.
        if (instance->Local_IsFinishedCollecting()) Local_DiscardMapResourceInstance(instance);
    }
}

void MapResourceManager::ResetVisualsOf(const WireGuid& guid) {
    // Runs on every peer as the handler of RPC_ResetMapResourceVisuals, when a tracked resource
    // loses its slot to another.
    MapResource* instance = Local_FindMapResource(guid.ToGuid());
    if (!instance) {
        Log::Error(loom::Format(
            "MapResourceManager.ResetVisuals: No map resource with the guid {0} found! Ignoring...",
            guid.ToGuid().ToString()));
        return;
    }
    instance->ResetVisuals(MapResource::ForcedVisualResetDelay, true);
}

}  // namespace Quillmoor::Maps
