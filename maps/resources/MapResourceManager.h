#pragma once
// The one networked service of map resources: 16 tracking records of the
// resources being collected or reverting, addressed by instance GUID, and the
// GUIDs collected in this session. The state authority runs the collection
// rules in its tick; every rendering peer shows progress and runs the end of
// a collection from the records in its frame. A peer that does not render
// (the dedicated server) does the server part of an end in its tick.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "agents/INetworkGlobalService.h"
#include "maps/resources/CollectionUtility.h"
#include "maps/resources/MapResourceNetworkData.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"

namespace Quillmoor::Maps {

class MapResource;

// A GUID in the standard 16-byte layout, as the networked state keeps it.
struct WireGuid {
    std::array<uint8_t, 16> bytes{};
    static WireGuid From(const loom::Guid& guid);
    loom::Guid ToGuid() const;
    bool operator==(const WireGuid&) const = default;
};

class MapResourceManager final : public loom::net::NetworkBehaviour,
                                 public Networking::INetworkGlobalService {
public:
    LOOM_COMPONENT(MapResourceManager)
    static constexpr int MAX_NETWORKED_RESOURCES_COUNT = 16;
    static constexpr int MAX_COLLECTED_RESOURCES = 256;

    static MapResourceManager* Instance() { return _instance.Get().Get(); }

    bool SimulateOnProxies() const override { return true; }

    void Local_AddToMapResourcesInMap(MapResource* instance);
    void Local_DiscardAllCollectedMapResourcesFromMap();
    void Local_DiscardMapResourceInstance(MapResource* instance);
    MapResource* Local_FindMapResource(const loom::Guid& guid) const;
    size_t Local_MapResourceCount() const { return _local_MapResourcesInMap.size(); }

    bool WasResourceCollected(const loom::Guid& guid) const;
    void AddToCollectedResources(const loom::Guid& guid);
    int CollectedResourceCount() const { return _network_collectedResources.Count(); }

    void Server_StartCollect(MapResource* instance, uint32_t agentId);
    void Server_StopCollecting(MapResource* instance, uint32_t agentId);
    MapResource* Server_GetMapResourceCollectedByAgentId(uint32_t agentId) const;

    MapResourceNetworkData TrackedRecord(int index) const { return _network_trackedMapResources.Get(index); }
    // The property offsets in the object's words, for the layout checks.
    const loom::net::PropertyBase& CollectedResourcesProperty() const { return _network_collectedResources; }
    const loom::net::PropertyBase& TrackedResourcesProperty() const { return _network_trackedMapResources; }

    // INetworkGlobalService
    void OnSpawned() override;
    void OnFixedUpdate() override;
    void OnRender() override;

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void Init();
    int FindTrackedIndex(const loom::Guid& guid) const;
    int Server_GetUnoccupiedIndex();
    void Server_SetIndexAsOccupied(int index);
    void Server_SetIndexAsUnoccupied(int index);
    std::string FlagsJson() const;
    std::string QueueJson() const;
    void RenderMapResources();
    void ResetVisualsOf(const WireGuid& guid);

    loom::net::NetworkLinkedList<WireGuid, MAX_COLLECTED_RESOURCES> _network_collectedResources{
        this, "_network_collectedResources"};
    loom::net::NetworkArray<MapResourceNetworkData, MAX_NETWORKED_RESOURCES_COUNT>
        _network_trackedMapResources{this, "_network_trackedMapResources"};
    loom::net::Rpc<WireGuid> RPC_ResetMapResourceVisuals{
        this, "RPC_ResetMapResourceVisuals", loom::net::RpcSources::StateAuthority,
        loom::net::RpcTargets::All, [this](const WireGuid& guid) { ResetVisualsOf(guid); }};

    std::map<std::array<uint8_t, 16>, loom::Handle<MapResource>> _local_MapResourcesInMap;
    std::array<bool, MAX_NETWORKED_RESOURCES_COUNT> _server_occupiedIndexes{};
    std::deque<int> _server_trackedMapResourcesOccupiedIndexQueue;
    bool _local_hasStateAuthority = false;
    bool _local_hasSpawned = false;
    std::unique_ptr<MapResourceContext> _local_mapResourceContext;

    static inline loom::DeviceValue<loom::Handle<MapResourceManager>> _instance;
};

}  // namespace Quillmoor::Maps
