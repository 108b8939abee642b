#pragma once
// The home scene's manager: the player's own place between missions, a
// single-player session in which this device is state and input authority
// over everything. When the scene starts it builds the flat home floor (the
// inner Width × Depth cells and an Edge ring) as the current map, has it
// painted, marks the fixed buildings' cells as occupied, prepares the
// path-finding grid, waits for the data managers, the game configuration, the
// session's player manager, the profile and the inventories, spawns the local
// player at the spawn point, starts the energy poll, asks for the companion
// when the player owns one, allows input and opens the home-space screen.
//
// Main thread only; the routines interleave at their waiting points.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/EventFieldTypes.h"
#include "home/scene/EnergyPoll.h"
#include "maps/model/TileEnums.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/VectorInt.h"

namespace loom {
class GameObject;
class Transform;
}  // namespace loom
namespace loom::tilemap {
class Grid;
}
namespace loom::pathfinding {
class GridGraph;
}
namespace Quillmoor::Maps {
class Map;
class ATilePainter;
}  // namespace Quillmoor::Maps
namespace Quillmoor::Agents {
class PlayerManager;
}
namespace Quillmoor {
struct InventoryListUpdateFromServerEvent;
}

namespace Quillmoor::Home {

// A fixed building's footprint: origin cell and size in cells.
struct StaticBuilding {
    loom::Vector2Int Coord;
    loom::Vector2Int Size;
};

// Marks each building's footprint occupied on the floor of `area` (normal
// ground, height 2), without forcing; a footprint that cannot be placed is
// skipped.
void PlaceStaticBuildings(Maps::Map& map, const std::vector<StaticBuilding>& buildings, Maps::AreaType area);

class HomeSpaceManager final : public loom::Component {
public:
    LOOM_COMPONENT(HomeSpaceManager)

    static constexpr float GridNodeSize = 0.35355338f;  // a quarter of √2

    // What the start routine waits for and the energy poll calls; an unset
    // entry is the real backend facade or data manager.
    struct Services {
        std::function<loom::Task<void>()> loadDataManager;
        std::function<loom::Task<void>()> loadAgentDataManager;
        std::function<loom::Task<void>()> fetchGameConfig;
        std::function<loom::Task<void>()> fetchGameProfile;
        std::function<loom::Task<void>()> fetchAllInventoryData;
        std::function<loom::Task<void>()> fetchUpdateEnergy;
        std::function<void()> setupRegion;
        // Milliseconds since the Unix epoch.
        std::function<int64_t()> unixNowMilliseconds;
        // The dialogue system's, installed at boot; nothing while unset.
        std::function<void()> stopAllConversations;
    };
    static inline loom::DeviceValue<Services> services;

    // Scene data.
    int32_t Width = 10;
    int32_t Depth = 6;
    int32_t Height = 2;
    loom::Handle<loom::tilemap::Grid> grid;
    loom::Handle<Maps::ATilePainter> tilePainter;
    loom::Handle<Agents::PlayerManager> playerManager;
    loom::Handle<loom::Transform> spawnPoint;
    loom::Handle<loom::GameObject> _mobileJoystick, _switchGunButton, _backpackButton, _useItemButton,
        _shootJoystick, _dashButton, _settingButton, _emoteButton;
    std::vector<StaticBuilding> StaticBuildings;
    // What the session's player spawner places here: the home's player agent
    // and its companion (empty: the spawner's own).
    std::string playerTemplate, sableBeanTemplate;

    // The home space's map while a home scene holds it; also the current map.
    static Maps::Map* HomeMap() { return _homeMap.get(); }

    // Builds the floor unless a home map exists.
    void GenerateHomeSpaceFloor();
    // Marks each building's cells, in list order; a footprint that is not
    // free, or not all home ground, is skipped.
    void SetStaticBuildingTilesAsOccupied();
    // The scene's path-finding grid at the home node size; after the scan a
    // work item closes every node above no tile, a non-ground tile, a wall
    // or an edge.
    void SetupGridGraph();
    // The phone controls of the home-space screen, by key.
    void SetupMobileUI(ViewInfo& viewInfo) const;
    void SpawnPlayer();
    // One pass of the energy poll; true when it called the backend.
    loom::Task<bool> UpdateEnergyOnce();

    bool isPlayerSpawned() const { return _isPlayerSpawned; }
    // The start routine reached its end (the screen is open).
    bool isStarted() const { return _isStarted; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    loom::Routine StartRoutine();
    loom::Routine PaintHomeSpace();
    loom::Routine SpawnPlayerCoroutine();
    loom::Routine UpdateEnergyCoroutine();
    void OnInventoryListUpdateFromServerEvent(const InventoryListUpdateFromServerEvent& e);

    bool _isPlayerSpawned = false;
    bool _isStarted = false;
    TokenList _tokenList;
    EnergyPoll _energyPoll;
    static inline loom::DeviceSlot<Maps::Map> _homeMap;
};

}  // namespace Quillmoor::Home
