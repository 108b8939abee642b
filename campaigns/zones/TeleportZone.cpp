/*
 * Takes an agent that enters the zone, shows its player a transition and moves it to a random
 * candidate position. Control runs from OnAgentEnterZone on the state authority into the coroutine
 * Server_TeleportPlayer, which notifies the player, waits, chooses the place and finally frees the
 * lock. The zones of one device share a registry with that lock and the list of zones that can be
 * link targets, so a zone's entry id must be set before Spawned registers it. ChangeSceneZone is
 * independent of all this and runs commands for the local player.
 */
#include "campaigns/zones/TeleportZone.h"

#include <algorithm>

#include "agents/player/PlayerManager.h"
#include "campaigns/portals/MapEntryArrival.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/services/Logger.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/ViewHelper.h"
#include "maps/definitions/MapEntryDataSO.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Campaigns {

using loom::net::RpcSources;
using loom::net::RpcTargets;

namespace {
// The pointers are raw and own nothing, so a zone has to take itself off the list before it goes
// away.
struct TeleportRegistry {
    bool isProcessing = false;
    std::vector<TeleportZone*> zones;
};
// One per device: a server and a client in one process keep their own.
loom::DeviceValue<TeleportRegistry> _registry;
}  // namespace

TeleportZone::TeleportZone()
    : RPC_ShowTeleportTransition(this, "RPC_ShowTeleportTransition", RpcSources::StateAuthority,
                                 RpcTargets::All,
                                 [](const loom::net::RpcInfo&, const loom::net::PlayerRef&) {
                                     ViewHelper::AddPopup(EViewLogicID::TeleportTransition, {}, false);
                                 }),
      RPC_HideTeleportTransition(this, "RPC_HideTeleportTransition", RpcSources::StateAuthority,
                                 RpcTargets::All, [](const loom::net::RpcInfo&, const loom::net::PlayerRef&) {
                                     if (auto* hub = MessageHubSingleton::Instance())
                                         hub->Publish<CompleteTeleportTransitionEvent>();
                                 }) {}

// Covers a zone destroyed without Despawned; after a normal despawn both steps find nothing left
// to do.
TeleportZone::~TeleportZone() {
    ReleaseLock();
    std::erase(_registry->zones, this);
}

// Drops the zone list along with the lock. Zones join the list only in Spawned, so this must run
// before the new session's zones spawn, or GetTargetTeleportZone could not find them.
void TeleportZone::Server_OnGameSessionStart() {
    *_registry = TeleportRegistry{};
}
bool TeleportZone::IsProcessing() {
    return _registry->isProcessing;
}

// If both arguments are given, the entry id wins: Server_TeleportPlayer reads the destinations
// only when there is no id.
void TeleportZone::OnBeforeSpawn(std::optional<std::string> mapEntryId,
                                 std::shared_ptr<std::vector<loom::Vector3>> teleportDestination) {
    _mapEntryId = std::move(mapEntryId);
    _teleportDestination = std::move(teleportDestination);
}

void TeleportZone::OnBeforeSpawn(const Maps::MapEntryDataSO* mapEntryData,
                                 const std::vector<loom::Vector3>& teleportDestination) {
    OnBeforeSpawn(mapEntryData ? std::optional<std::string>(mapEntryData->EntryId) : std::nullopt,
                  std::make_shared<std::vector<loom::Vector3>>(teleportDestination));
}

void TeleportZone::Spawned() {
    // A zone without an entry id stays unregistered. It can still send agents to its own
    // destinations, but no link can lead to it.
    if (HasStateAuthority() && _mapEntryId) {
        _registry->zones.push_back(this);
        MapEntryPlaces::Add(*_mapEntryId, transform());
    }
}

void TeleportZone::Despawned(loom::net::NetworkRunner&, bool) {
    std::erase(_registry->zones, this);
    MapEntryPlaces::Remove(transform());
    ReleaseLock();
}

// The per-zone flag ensures that a zone frees only a lock it took itself; without it, despawning
// an idle zone would end the exclusion while another zone's teleport is still running. Repeated
// calls do nothing.
void TeleportZone::ReleaseLock() {
    if (!_holdsLock) return;
    _holdsLock = false;
    _registry->isProcessing = false;
}

void TeleportZone::OnAgentEnterZone(Agents::Agent* enteredAgent, const AgentList&, const AgentList&, bool) {
    if (!HasStateAuthority() || !enteredAgent || _registry->isProcessing) return;
    // Taken before the coroutine starts, so a second agent entering during the wait is turned away
    // by the check above.
    _registry->isProcessing = true;
    _holdsLock = true;
    StartCoroutine(Server_TeleportPlayer(enteredAgent));
}

// Matches the link target against the registered zones. Without a match it logs an error and falls
// back to the first registered zone, so the result is null only when the list is empty.
TeleportZone* TeleportZone::GetTargetTeleportZone() const {
    const auto& zones = _registry->zones;
    const std::string target =
        teleportMap.get() && _mapEntryId ? teleportMap->GetMapEntryLinkTarget(*_mapEntryId) : std::string();
    for (TeleportZone* zone : zones) {
        if (zone->_mapEntryId && *zone->_mapEntryId == target) return zone;
    }
    Logger::LogError("targetTeleportZone null! Cannot find teleport zone with entry id " + target +
                     "! Trying to return the first one in the list... [Debug Info] _teleportZones.Count: " +
                     std::to_string(zones.size()));
    return zones.empty() ? nullptr : zones.front();
}

void TeleportZone::PublishTeleport(loom::net::PlayerRef player, bool finished) {
    if (auto* hub = MessageHubSingleton::Instance()) {
        TeleportPlayerInServerEvent event;
        event.PlayerRefs = {player};
        event.IsFinished = finished;
        hub->Publish(event);
    }
}

// Takes a handle because the agent may disappear during the waits. The player is read up front, so
// the transition can still be hidden if the agent is gone by then. With the two waits of 2 s and
// 2.5 s the lock is held for about 4.5 s.
loom::Routine TeleportZone::Server_TeleportPlayer(loom::Handle<Agents::Agent> enteredAgent) {
    const loom::net::PlayerRef player =
        enteredAgent->object() ? enteredAgent->object()->inputAuthority() : loom::net::PlayerRef::None();
    PublishTeleport(player, false);
    RPC_ShowTeleportTransition.InvokeOn(player, player);
    co_await loom::WaitForSecondsRealtime(ShowTransitionSeconds);

    std::vector<loom::Vector3> candidates;
    if (_mapEntryId) {
        if (TeleportZone* target = GetTargetTeleportZone(); target && teleportMap.get()) {
            // The radius grows with the target's size to reach past the zone: size 4 gives 4 / 2 +
            // 2 = 4 cells, and size 5 also gives 4 because the division drops the remainder.
            candidates = teleportMap->FindSurroundingUnoccupiedTiles(
                target->gameObject()->transform()->position(), target->_size / 2 + 2);
        }
    } else if (_teleportDestination) {
        candidates = *_teleportDestination;
    }
    if (candidates.empty()) {
        // The player must not stay in loading, nor the lock stay taken.
        Logger::LogError("TeleportZone: no place to teleport " + gameObject()->name() + "'s agent to");
    } else if (Agents::Agent* agent = enteredAgent.Get()) {
        const auto index = static_cast<size_t>(loom::Random::Range(0, static_cast<int>(candidates.size())));
        agent->gameObject()->transform()->SetPosition(candidates[index]);
    }
    // Reached on success and failure alike, so each start notice gets its matching finish.
    RPC_HideTeleportTransition.InvokeOn(player, player);
    PublishTeleport(player, true);
    co_await loom::WaitForSecondsRealtime(HoldAfterMoveSeconds);
    ReleaseLock();
}

// Has no authority check: the local-player test picks out the one peer whose own character
// entered, and the other peers return early.
void ChangeSceneZone::OnAgentEnterZone(Agents::Agent* enteredAgent, const AgentList&, const AgentList&,
                                       bool) {
    if (!enteredAgent || !Agents::PlayerManager::HasInstance() ||
        Agents::PlayerManager::Instance()->LocalPlayer.Get() != enteredAgent)
        return;
    for (const auto& command : eventCommands) {
        if (command) command->Execute(runner());
    }
}

}  // namespace Quillmoor::Campaigns
