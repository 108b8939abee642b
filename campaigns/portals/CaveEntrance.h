#pragma once
// A cave entrance of the map: the open one takes the players into the
// dungeon when its countdown ends (its countdown zone switched on once the
// round starts); the closed one is the dungeon's shut exit, which opens once
// the map's boss has fallen and then takes the players to the map its entry
// leads to by the map's entry links (the state authority asks for the whole
// room's change of map; the players arrive by the entry linked there).

#include <string>

#include "campaigns/zones/ZoneCallbacks.h"
#include "core/hub/SubscriptionToken.h"
#include "maps/steps/BossRoomSteps.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Campaigns {

class CaveEntrance final : public loom::net::NetworkBehaviour,
                           public Maps::ICaveEntrance,
                           public IZoneCountdownCallbacks,
                           public PlayerZoneListener {
public:
    LOOM_COMPONENT(CaveEntrance)
    static constexpr float EnterCaveDelaySeconds = 0.2f;
    CaveEntrance();
    ~CaveEntrance() override;

    loom::Handle<loom::GameObject> countdownZoneObject;
    loom::Handle<loom::GameObject> boundaryObject;
    loom::Handle<loom::GameObject> _openDisplay;
    loom::Handle<loom::GameObject> _closedDisplay;
    loom::Handle<loom::GameObject> _uiDisplay;

    // An entrance placed from a document names its parts by their object paths.
    static void Reflect(loom::Fields<CaveEntrance>& f) {
        f.Add("countdownZoneObject", &CaveEntrance::countdownZoneObject)
            .Add("boundaryObject", &CaveEntrance::boundaryObject)
            .Add("_openDisplay", &CaveEntrance::_openDisplay)
            .Add("_closedDisplay", &CaveEntrance::_closedDisplay)
            .Add("_uiDisplay", &CaveEntrance::_uiDisplay);
    }

    // From the build step's spawn hook: the entry the cave stands for.
    void OnBeforeSpawned(std::string mapEntryId, bool isOpen);
    void OnBeforeSpawned(const Maps::MapEntryDataSO* mapEntryData, bool isOpen) override {
        OnBeforeSpawned(mapEntryData ? mapEntryData->EntryId : std::string(), isOpen);
    }
    bool IsOpen() const { return _isOpen.Get(); }
    // A shut exit opened by its boss's fall.
    bool IsWayOutOpen() const { return _wayOutOpen.Get(); }

    void OnCountdownStart(loom::net::NetworkRunner*, const loom::net::TickTimer&, float) override {}
    void OnCountdownCancelled() override {}
    void OnCountdownEnd() override;

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void OpenEntrance();
    // The round has started: the countdown zone shows and waits for the
    // players.
    void OpenZone();
    void CloseEntrance();
    // The boss has fallen: the shut exit opens if its entry leads anywhere.
    void Server_OpenWayOut();
    void ShowWayOut();
    // Whether `position` lies in the countdown zone: players arriving by
    // this cave are kept out of it.
    bool IsInZone(loom::Vector3 position) const;
    void Release();
    loom::Routine NetworkEnterCave();

    loom::net::Networked<bool> _isOpen{this, "_isOpen"};
    loom::net::Networked<bool> _wayOutOpen{this, "_wayOutOpen"};
    std::string _mapEntryId;
    bool _requested = false;
    TokenList _tokenList;
};

}  // namespace Quillmoor::Campaigns
