/*
 * Keeps the list of items lying in a trigger zone and runs the portal that closes a mission or
 * moves the room to another map. The state authority alone fills the item list, from trigger
 * callbacks, and reads it once when a home portal's countdown ends. Activation travels through the
 * networked Network_IsActive: Server_OnPortalCreated sets it, and its change handler shows the
 * portal and points the indicator at it. A map-change portal must have had Server_SetupPortal
 * called on the server before the countdown ends, since OnCountdownEnd reads the stored
 * destination.
 */
#include "campaigns/portals/ExtractionPortal.h"

#include <algorithm>
#include <utility>

#include "agents/player/PlayerManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "maps/model/Map.h"
#include "net/ChangeMapEvents.h"
#include "net/context/GameContext.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/Collider2D.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Campaigns {

using loom::net::RpcSources;
using loom::net::RpcTargets;

// --- item zone ---

IPickableItem* PickableItemZone::ItemOf(loom::physics::Collider2D* col) {
    if (!col || !col->gameObject()) return nullptr;
    // The collider may sit on a part below the item's own object, so the parents are searched
    // first and the children only when that finds nothing.
    if (auto* item = col->gameObject()->GetComponentInParent<IPickableItem>()) return item;
    return col->gameObject()->GetComponentInChildren<IPickableItem>();
}

void PickableItemZone::Spawned() {
    if (HasStateAuthority()) _server_itemsInZone.clear();
}

// Drops the entries whose IsValidItem has turned false. Entering, leaving and counting all run
// this first, so that ids and amounts are asked only of items that still stand. The list holds
// plain pointers and owns none of the items.
void PickableItemZone::VerifyItemsInZoneList() {
    if (!HasStateAuthority()) return;
    std::erase_if(_server_itemsInZone, [](IPickableItem* item) {
        if (item->IsValidItem()) return false;
        Logger::Log("PickableItemZone.VerifyItemsInZoneList(): Removed invalid item '" +
                    item->ItemObjectName() + "'");
        return true;
    });
}

void PickableItemZone::LogItems() const {
    std::string line = "(" + gameObject()->name() + ") Items in zone: [";
    for (size_t i = 0; i < _server_itemsInZone.size(); ++i) {
        if (i) line += ", ";
        line += "[" + _server_itemsInZone[i]->ItemID() + ": " +
                std::to_string(_server_itemsInZone[i]->CurrentStackAmount()) + "]";
    }
    Logger::Log(line + "]");
}

void PickableItemZone::TriggerEnter(loom::physics::Collider2D* col) {
    IPickableItem* item = ItemOf(col);
    if (!item) return;
    VerifyItemsInZoneList();
    if (!HasStateAuthority() || !object()) return;
    // TriggerStay comes here too, and an item may have several colliders, so the same item turns
    // up again and again. One entry per item keeps a stack of 5 counted as 5.
    if (std::find(_server_itemsInZone.begin(), _server_itemsInZone.end(), item) != _server_itemsInZone.end())
        return;
    _server_itemsInZone.push_back(item);
    LogItems();
}

// The first collider to leave takes the item off the list. If another of its colliders still lies
// inside, the next TriggerStay puts the item back.
void PickableItemZone::TriggerExit(loom::physics::Collider2D* col) {
    IPickableItem* item = ItemOf(col);
    if (!item) return;
    VerifyItemsInZoneList();
    if (!HasStateAuthority() || !object()) return;
    auto it = std::find(_server_itemsInZone.begin(), _server_itemsInZone.end(), item);
    if (it == _server_itemsInZone.end()) return;
    _server_itemsInZone.erase(it);
    LogItems();
}

// Fills two parallel lists in which index i of both speaks of the same id. Stacks of wood 3, ore 2
// and wood 4 give the ids wood, ore and the amounts 7, 2.
std::pair<std::vector<std::string>, std::vector<int32_t>> PickableItemZone::Server_CountItemsInZone() {
    std::pair<std::vector<std::string>, std::vector<int32_t>> counts;
    if (!HasStateAuthority()) return counts;
    VerifyItemsInZoneList();
    for (IPickableItem* item : _server_itemsInZone) {
        const std::string id = item->ItemID();
        auto at = std::find(counts.first.begin(), counts.first.end(), id);
        if (at == counts.first.end()) {
            counts.first.push_back(id);
            counts.second.push_back(item->CurrentStackAmount());
        } else {
            counts.second[static_cast<size_t>(at - counts.first.begin())] += item->CurrentStackAmount();
        }
    }
    return counts;
}

// --- portal ---

namespace {
// A device that hands its own ground over (tests, tools) is asked; otherwise
// the current map's occupancy takes the portal's cells.
void TakeGround(loom::Vector3 position, int size) {
    if (IPortalGround* ground = portalGround.get()) {
        ground->ForcePlaceObject(position, size);
        return;
    }
    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    const loom::tilemap::Grid* grid = map ? map->GetGrid() : nullptr;
    // The side is passed on as uint8_t, so 255 is the largest that fits; 256 would wrap to 0.
    if (!grid || size <= 0 || size > 255) {
        Logger::LogError("ExtractionPortal: no map ground to take for the portal");
        return;
    }
    const auto side = static_cast<uint8_t>(size);
    std::optional<Maps::PlacedObjectData> placed;
    map->TryPlaceObjectAtPosition(side, side, grid->WorldToCell(position), placed, true);
}
}  // namespace

ExtractionPortal::ExtractionPortal()
    : RPC_CountPickableItemsInZone(
          this, "RPC_CountPickableItemsInZone", RpcSources::StateAuthority, RpcTargets::All,
          [](const loom::net::RpcInfo&, const std::vector<std::string>& itemIDs,
             const std::vector<int32_t>& amounts) {
              // The loop below indexes both lists by the same i, so unequal lengths would read
              // past the shorter one. A bad message is dropped whole rather than cut to fit.
              if (itemIDs.size() != amounts.size() || itemIDs.size() > MaxCountedItems) {
                  Logger::LogWarning(
                      "ExtractionPortal.RPC_CountPickableItemsInZone(): " + std::to_string(itemIDs.size()) +
                      " ids and " + std::to_string(amounts.size()) + " amounts; ignored");
                  return;
              }
              for (size_t i = 0; i < itemIDs.size(); ++i) {
                  Logger::Log("ExtractionPortal.RPC_CountPickableItemsInZone(): [" + itemIDs[i] + ": " +
                              std::to_string(amounts[i]) + "]");
              }
          }) {
    // Runs on each peer when the networked value changes, which is how clients learn of the
    // activation without a call of their own.
    Network_IsActive.OnChanged([this](const bool&, const bool& active) {
        Show(active);
        if (active) PublishIndicator(true);
    });
}

ExtractionPortal::~ExtractionPortal() {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
}

// The object and spawn checks come first because the networked value is read only once the portal
// has spawned.
bool ExtractionPortal::IsPortalActive() const {
    return object() && IsSpawned() && Network_IsActive.Get() && _isLocalPlayerOutside;
}

void ExtractionPortal::Show(bool shown) {
    if (display) display->SetActive(shown);
    if (zoneCountdown) zoneCountdown->gameObject()->SetActive(shown);
}

// Publishes the portal's transform as the target, or null to stop the pointing.
void ExtractionPortal::PublishIndicator(bool pointAtPortal) {
    auto* hub = MessageHubSingleton::Instance();
    if (!hub) return;
    SetPortalIndicatorEvent event;
    event.PointTarget = pointAtPortal ? gameObject()->transform() : nullptr;
    hub->Publish(event);
}

// Zone callbacks report any agent that crosses the edge, while the indicator belongs to this
// device's player; without this test a teammate's step would switch it.
bool ExtractionPortal::IsLocalPlayer(const Agents::Agent* agent) const {
    return agent && Agents::PlayerManager::HasInstance() &&
           Agents::PlayerManager::Instance()->LocalPlayer.Get() == agent;
}

void ExtractionPortal::Spawned() {
    _countdownEnded = false;
    if (HasStateAuthority()) Network_IsActive = false;
    // Only a home portal is hidden here to wait for its activation. A map-change portal keeps its
    // display as placed and claims its cells at once, on the authority alone.
    if (toHomeSpace) {
        Show(false);
    } else if (HasStateAuthority()) {
        TakeGround(gameObject()->transform()->position(), size);
    }
}

void ExtractionPortal::Despawned(loom::net::NetworkRunner&, bool hasState) {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    // The networked value is written only while its state still exists, which hasState tells.
    if (hasState && HasStateAuthority()) Network_IsActive = false;
    Show(false);
}

void ExtractionPortal::Server_OnPortalCreated() {
    if (!HasStateAuthority()) return;
    // The targets are set before the portal goes active, so the zone already knows whom to wait
    // for when it appears.
    if (_playerZone && Agents::PlayerManager::HasInstance())
        _playerZone->SetupZoneTargetAgents(Agents::PlayerManager::Instance()->GetPlayers());
    Network_IsActive = true;
}

// These are plain members and are not replicated, so the call has to reach the peer that runs
// OnCountdownEnd, the server.
void ExtractionPortal::Server_SetupPortal(const Common::Models::MapId& mapId, std::string mapEntryData) {
    _mapId = mapId.Clone();
    _mapEntryData = std::move(mapEntryData);
}

void ExtractionPortal::OnAgentEnterZone(Agents::Agent* enteredAgent, const AgentList&, const AgentList&,
                                        bool) {
    if (IsLocalPlayer(enteredAgent)) PublishIndicator(false);
}

void ExtractionPortal::OnAgentExitZone(Agents::Agent* exitedAgent, const AgentList&, const AgentList&) {
    if (IsLocalPlayer(exitedAgent)) PublishIndicator(true);
}

void ExtractionPortal::OnCountdownEnd() {
    if (!runner() || !runner()->isServer() || _countdownEnded) return;
    // The latch lets one countdown end act once: a second call would count the items or ask for
    // the map change again. Spawned clears it.
    _countdownEnded = true;
    auto* hub = MessageHubSingleton::Instance();
    if (toHomeSpace) {
        if (_pickableItemZone) {
            auto [ids, amounts] = _pickableItemZone->Server_CountItemsInZone();
            // Receivers refuse more than MaxCountedItems ids, so the lists are cut before sending.
            // With 70 kinds the first 64 found are sent, and both lists are cut alike to keep
            // their lengths equal.
            if (ids.size() > MaxCountedItems) {
                ids.resize(MaxCountedItems);
                amounts.resize(MaxCountedItems);
            }
            // The count is sent before the event that announces the countdown's end, while the
            // items are still there to be counted.
            RPC_CountPickableItemsInZone(ids, amounts);
        }
        if (hub) hub->Publish<ExtractionPortalCountdownEndEvent>();
    } else if (hub) {
        ServerRequestChangeMapEvent event;
        event.MapId = _mapId.Clone();
        event.MapEntry = _mapEntryData;
        hub->Publish(event);
    }
}

}  // namespace Quillmoor::Campaigns
