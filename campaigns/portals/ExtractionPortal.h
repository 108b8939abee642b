#pragma once
// The way out of a mission map: a listener of a countdown zone whose targets
// are all players. When the countdown ends the server either ends the mission
// (a portal that leads home, counting the items lying in its item zone) or
// asks for a change of map. Until the generator activates it, a home portal
// is hidden; the HUD's indicator points at an active portal while the local
// player stands outside it.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "campaigns/zones/PlayerZone.h"
#include "campaigns/zones/ZoneCountdown.h"
#include "core/hub/SubscriptionToken.h"
#include "core/util/MapId.h"
#include "platform/net/Rpc.h"

namespace Quillmoor::Campaigns {

// A pickable item as the item zone counts it (the map's items implement it).
class IPickableItem {
public:
    virtual ~IPickableItem() = default;
    virtual std::string ItemID() const = 0;
    virtual int32_t CurrentStackAmount() const = 0;
    // False once its networked object or runner is gone.
    virtual bool IsValidItem() const = 0;
    virtual std::string ItemObjectName() const = 0;
};

// The mission map's ground, as a map-change portal takes it.
class IPortalGround {
public:
    virtual ~IPortalGround() = default;
    // Occupies size × size cells at the position's cell, even where they are
    // not free.
    virtual void ForcePlaceObject(loom::Vector3 position, int size) = 0;
};
inline loom::DeviceSlot<IPortalGround> portalGround;

class PickableItemZone final : public loom::net::NetworkBehaviour, public IOnTrigger2DCallbacks {
public:
    LOOM_COMPONENT(PickableItemZone)
    void TriggerEnter(loom::physics::Collider2D* col) override;
    void TriggerStay(loom::physics::Collider2D* col) override { TriggerEnter(col); }
    void TriggerExit(loom::physics::Collider2D* col) override;
    // Ids in order of first appearance with their summed amounts; both
    // empty off the state authority.
    std::pair<std::vector<std::string>, std::vector<int32_t>> Server_CountItemsInZone();
    size_t ItemsInZoneCount() const { return _server_itemsInZone.size(); }

protected:
    void Spawned() override;

private:
    static IPickableItem* ItemOf(loom::physics::Collider2D* col);
    void VerifyItemsInZoneList();
    void LogItems() const;
    std::vector<IPickableItem*> _server_itemsInZone;
};

class ExtractionPortal final : public loom::net::NetworkBehaviour,
                               public IZoneCountdownCallbacks,
                               public PlayerZoneListener {
public:
    LOOM_COMPONENT(ExtractionPortal)
    // The most item kinds one count carries; the rest are not sent.
    static constexpr size_t MaxCountedItems = 64;
    ExtractionPortal();
    ~ExtractionPortal() override;

    loom::Handle<loom::GameObject> display;
    loom::Handle<ZoneCountdown> zoneCountdown;
    int32_t size = 3;
    bool toHomeSpace = true;
    loom::Handle<PlayerZone> _playerZone;
    loom::Handle<PickableItemZone> _pickableItemZone;

    // A portal placed from a document names its parts by their object paths.
    static void Reflect(loom::Fields<ExtractionPortal>& f) {
        f.Add("display", &ExtractionPortal::display)
            .Add("zoneCountdown", &ExtractionPortal::zoneCountdown)
            .Add("size", &ExtractionPortal::size)
            .Add("toHomeSpace", &ExtractionPortal::toHomeSpace)
            .Add("_playerZone", &ExtractionPortal::_playerZone)
            .Add("_pickableItemZone", &ExtractionPortal::_pickableItemZone);
    }

    bool IsPortalActive() const;
    void Server_OnPortalCreated();
    // A map-change portal's destination: the map and the entry the players
    // arrive by (the boss room's setting; empty for the map's default entry).
    void Server_SetupPortal(const Common::Models::MapId& mapId, std::string mapEntryData);
    const std::string& MapEntryData() const { return _mapEntryData; }

    void OnAgentEnterZone(Agents::Agent* enteredAgent, const AgentList&, const AgentList&, bool) override;
    void OnAgentExitZone(Agents::Agent* exitedAgent, const AgentList&, const AgentList&) override;
    void OnCountdownStart(loom::net::NetworkRunner*, const loom::net::TickTimer&, float) override {}
    void OnCountdownCancelled() override {}
    void OnCountdownEnd() override;

    loom::net::Rpc<std::vector<std::string>, std::vector<int32_t>> RPC_CountPickableItemsInZone;

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void Show(bool shown);
    void PublishIndicator(bool pointAtPortal);
    bool IsLocalPlayer(const Agents::Agent* agent) const;

    loom::net::Networked<bool> Network_IsActive{this, "Network_IsActive"};
    Common::Models::MapId _mapId;
    std::string _mapEntryData;
    bool _isLocalPlayerOutside = true;
    bool _countdownEnded = false;
    TokenList _tokenList;
};

}  // namespace Quillmoor::Campaigns
