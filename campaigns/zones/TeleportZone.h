#pragma once
// Moves an agent that enters to another place of the map: onto free ground
// around the teleport zone its map entry is linked to, or to one of its own
// destinations. One teleport runs at a time on this device's server, from
// its start until 2.5 s after the move; other entries meanwhile are ignored.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaigns/zones/ZoneCallbacks.h"
#include "core/hub/EventCommand.h"
#include "dungeons/rooms/CampaignZones.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Rpc.h"

namespace Quillmoor::Campaigns {

// What a teleport asks of the current map.
class ITeleportMap {
public:
    virtual ~ITeleportMap() = default;
    // The entry id the link list leads to from `entryId` in the current
    // map's group of links, or the list's default entry.
    virtual std::string GetMapEntryLinkTarget(const std::string& entryId) const = 0;
    // World positions of the unoccupied tiles within `radius` cells of the
    // grid cell of `position` + (0, 0, 1), that cell itself left out.
    virtual std::vector<loom::Vector3> FindSurroundingUnoccupiedTiles(loom::Vector3 position,
                                                                      int radius) const = 0;
};
inline loom::DeviceSlot<ITeleportMap> teleportMap;

class TeleportZone final : public loom::net::NetworkBehaviour,
                           public PlayerZoneListener,
                           public DungeonGeneration::ITeleportZone {
public:
    LOOM_COMPONENT(TeleportZone)
    static constexpr float ShowTransitionSeconds = 2.0f;
    static constexpr float HoldAfterMoveSeconds = 2.5f;
    TeleportZone();
    ~TeleportZone() override;

    int32_t _size = 4;

    // From the spawn hook of whoever spawns the zone; either may be absent.
    // The destinations are shared, not copied.
    void OnBeforeSpawn(std::optional<std::string> mapEntryId,
                       std::shared_ptr<std::vector<loom::Vector3>> teleportDestination);
    // From a map build's spawn hook (the secret base's two zones): no entry,
    // the destinations copied.
    void OnBeforeSpawn(const Maps::MapEntryDataSO* mapEntryData,
                       const std::vector<loom::Vector3>& teleportDestination) override;
    const std::optional<std::string>& MapEntryId() const { return _mapEntryId; }

    void OnAgentEnterZone(Agents::Agent* enteredAgent, const AgentList&, const AgentList&, bool) override;

    TeleportZone* GetTargetTeleportZone() const;
    // This device's teleport lock and registry start over with a session.
    static void Server_OnGameSessionStart();
    static bool IsProcessing();

    loom::net::Rpc<loom::net::PlayerRef> RPC_ShowTeleportTransition;
    loom::net::Rpc<loom::net::PlayerRef> RPC_HideTeleportTransition;

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    loom::Routine Server_TeleportPlayer(loom::Handle<Agents::Agent> enteredAgent);
    void PublishTeleport(loom::net::PlayerRef player, bool finished);
    void ReleaseLock();

    std::optional<std::string> _mapEntryId;
    std::shared_ptr<std::vector<loom::Vector3>> _teleportDestination;
    bool _holdsLock = false;
};

// Runs its commands when the local player's character enters.
class ChangeSceneZone final : public loom::net::SimulationBehaviour, public PlayerZoneListener {
public:
    LOOM_COMPONENT(ChangeSceneZone)
    std::vector<std::shared_ptr<EventCommand>> eventCommands;
    void OnAgentEnterZone(Agents::Agent* enteredAgent, const AgentList&, const AgentList&, bool) override;
};

}  // namespace Quillmoor::Campaigns
