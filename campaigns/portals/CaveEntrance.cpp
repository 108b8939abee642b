#include "campaigns/portals/CaveEntrance.h"

#include "agents/player/PlayerManager.h"
#include "campaigns/portals/MapEntryArrival.h"
#include "campaigns/zones/PlayerZone.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "core/util/MapId.h"
#include "net/ChangeMapEvents.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::Campaigns {

namespace {
void SetActive(const loom::Handle<loom::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}
}  // namespace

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
    if (HasStateAuthority()) MapEntryPlaces::Add(_mapEntryId, transform());
    Logger::Log("CaveEntrance.Spawned(): Spawned at " + gameObject()->transform()->position().ToString() +
                ". _isOpen: " + (_isOpen.Get() ? "True" : "False"));
    if (boundaryObject) boundaryObject->transform()->SetLocalPosition({0.0f, 0.0f, -1.5f});
    if (_isOpen.Get())
        OpenEntrance();
    else
        CloseEntrance();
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

void CaveEntrance::OnCountdownEnd() {
    if (HasStateAuthority()) StartCoroutine(NetworkEnterCave());
}

loom::Routine CaveEntrance::NetworkEnterCave() {
    // Game time: the wait ends with the entrance's object.
    co_await loom::WaitForSeconds(EnterCaveDelaySeconds);
    Logger::Log("CaveEntrance.NetworkEnterCave(): Requesting to enter cave...");
    if (auto* hub = MessageHubSingleton::Instance()) {
        RequestChangeMapWithMapIdEvent event;
        event.MapId =
            Common::Models::MapId(EPlanetID::Planet1, static_cast<int32_t>(EPlanet1Biomes::Dungeon));
        hub->Publish(event);
    }
}

void CaveEntrance::Despawned(loom::net::NetworkRunner&, bool) {
    MapEntryPlaces::Remove(transform());
    Release();
    StopAllCoroutines();
}

}  // namespace Quillmoor::Campaigns
