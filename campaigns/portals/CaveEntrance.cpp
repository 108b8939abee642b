#include "campaigns/portals/CaveEntrance.h"

#include <cmath>

#include "agents/player/PlayerManager.h"
#include "campaigns/portals/MapEntryArrival.h"
#include "campaigns/zones/PlayerZone.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "core/util/MapId.h"
#include "net/ChangeMapEvents.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/physics/BoxCollider2D.h"

namespace Quillmoor::Campaigns {

namespace {
void SetActive(const loom::Handle<loom::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}
}  // namespace

CaveEntrance::CaveEntrance() {
    _wayOutOpen.OnChanged([this](bool, bool now) {
        if (now) ShowWayOut();
    });
}

CaveEntrance::~CaveEntrance() {
    Release();
}

void CaveEntrance::Release() {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

void CaveEntrance::OnBeforeSpawned(std::string mapEntryId, bool isOpen) {
    _mapEntryId = std::move(mapEntryId);
    _isOpen = isOpen;
}

void CaveEntrance::Spawned() {
    // Where players arrive who come by an entry linked to this one.
    if (HasStateAuthority())
        MapEntryPlaces::Add(_mapEntryId, transform(), [this](loom::Vector3 at) { return IsInZone(at); });
    Logger::Log("CaveEntrance.Spawned(): Spawned at " + gameObject()->transform()->position().ToString() +
                ". _isOpen: " + (_isOpen.Get() ? "True" : "False"));
    if (boundaryObject) boundaryObject->transform()->SetLocalPosition({0.0f, 0.0f, -1.5f});
    if (_isOpen.Get()) {
        OpenEntrance();
        return;
    }
    CloseEntrance();
    if (_wayOutOpen.Get()) {
        ShowWayOut();
    } else if (HasStateAuthority()) {
        if (auto* hub = MessageHubSingleton::Instance())
            _tokenList.push_back(
                hub->Subscribe<BossDeadEvent>([this](const BossDeadEvent&) { Server_OpenWayOut(); }));
    }
}

void CaveEntrance::OpenEntrance() {
    Logger::Log("CaveEntrance.OpenEntrance(): Dungeon boss not dead");
    SetActive(_openDisplay, true);
    SetActive(_closedDisplay, false);
    SetActive(countdownZoneObject, false);
    if (auto* hub = MessageHubSingleton::Instance()) {
        _tokenList.push_back(hub->Subscribe<SetActiveCaveEntranceZoneCountdown>(
            [this](const SetActiveCaveEntranceZoneCountdown&) { OpenZone(); }));
    }
}

void CaveEntrance::OpenZone() {
    SetActive(countdownZoneObject, true);
    // The zone waits for the round's players: a zone without targets would
    // count any feet, and a character walking in would move the whole
    // session to the dungeon.
    if (!HasStateAuthority() || !countdownZoneObject || !Agents::PlayerManager::HasInstance()) return;
    if (auto* zone = countdownZoneObject->GetComponent<PlayerZone>())
        zone->SetupZoneTargetAgents(Agents::PlayerManager::Instance()->GetPlayers());
}

void CaveEntrance::CloseEntrance() {
    Logger::Log("CaveEntrance.CloseEntrance(): Dungeon boss is dead");
    SetActive(countdownZoneObject, false);
    SetActive(boundaryObject, false);
    SetActive(_openDisplay, false);
    SetActive(_uiDisplay, false);
    SetActive(_closedDisplay, true);
}

void CaveEntrance::Server_OpenWayOut() {
    if (!HasStateAuthority() || _isOpen.Get() || _wayOutOpen.Get()) return;
    if (!LinkedDestination(_mapEntryId)) {
        // A data fault of the map's links: said where it can be seen.
        loom::Log::Warning("CaveEntrance.Server_OpenWayOut(): the exit '" + _mapEntryId +
                           "' leads to no other map; it stays shut");
        return;
    }
    // Every peer opens it from the change, the authority included.
    _wayOutOpen = true;
}

void CaveEntrance::ShowWayOut() {
    Logger::Log("CaveEntrance.ShowWayOut(): Dungeon boss is dead, the way out is open");
    SetActive(_closedDisplay, false);
    SetActive(_openDisplay, true);
    SetActive(boundaryObject, true);
    SetActive(_uiDisplay, true);
    OpenZone();
}

bool CaveEntrance::IsInZone(loom::Vector3 position) const {
    if (!countdownZoneObject) return false;
    const auto* box = countdownZoneObject->GetComponent<loom::physics::BoxCollider2D>();
    if (!box) return false;
    // A player's feet reach beyond where they stand, and a blow may push
    // them a little: a whole unit of room keeps an arrival clear of the zone.
    constexpr float kFeetReach = 1.0f;
    const loom::Vector3 centre = countdownZoneObject->transform()->position();
    const float halfX = box->size().x * 0.5f + kFeetReach, halfY = box->size().y * 0.5f + kFeetReach;
    return std::abs(position.x - (centre.x + box->offset().x)) <= halfX &&
           std::abs(position.y - (centre.y + box->offset().y)) <= halfY;
}

void CaveEntrance::OnCountdownEnd() {
    if (!HasStateAuthority() || _requested) return;
    _requested = true;
    StartCoroutine(NetworkEnterCave());
}

loom::Routine CaveEntrance::NetworkEnterCave() {
    // Game time: the wait ends with the entrance's object.
    co_await loom::WaitForSeconds(EnterCaveDelaySeconds);
    // The whole room changes map (every peer stores its player, follows the
    // new session map and rebuilds), and the players arrive by the entry
    // linked to this one there.
    ServerRequestChangeMapEvent event;
    if (_isOpen.Get()) {
        Logger::Log("CaveEntrance.NetworkEnterCave(): Requesting to enter cave...");
        event.MapId =
            Common::Models::MapId(EPlanetID::Planet1, static_cast<int32_t>(EPlanet1Biomes::Dungeon));
        event.MapEntry = EntryKeyOf(_mapEntryId);
    } else {
        const auto destination = LinkedDestination(_mapEntryId);
        if (!destination) co_return;  // said when it stayed shut
        Logger::Log("CaveEntrance.NetworkEnterCave(): Requesting to leave the cave...");
        event.MapId = destination->mapId;
        event.MapEntry = destination->entryKey;
    }
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(event);
}

void CaveEntrance::Despawned(loom::net::NetworkRunner&, bool) {
    MapEntryPlaces::Remove(transform());
    Release();
    StopAllCoroutines();
}

}  // namespace Quillmoor::Campaigns
