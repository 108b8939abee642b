#pragma once
// Places the mission's exit portal on the server: at a given position, or
// far from the players by mirroring a random player's cell through the map's
// centre out to its border, then searching outward in diamond rings for a
// free ground cell with room for the portal, on walkable ground that every
// player spawn position can reach. The chosen position is kept for the game
// session (one per device), so a map built again gets its portal back.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "missions/SetupSteps.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Campaigns {

struct PortalPathNode {
    loom::Vector3 position;
    bool walkable = false;
    uint32_t area = 0;
};

// What the generator asks of the mission map and its path-finding grid.
// Cells are (x, y, z) on the map's grid with the tile layer z / 2.
class IExitPortalTerrain {
public:
    virtual ~IExitPortalTerrain() = default;
    virtual loom::Vector3Int WorldToCell(loom::Vector3 position) const = 0;
    virtual loom::Vector3 CellToWorld(loom::Vector3Int cell) const = 0;
    // The main area's tile at layer cell.z / 2 is occupied.
    virtual bool IsOccupied(loom::Vector3Int cell) const = 0;
    // The tile one layer below is ground.
    virtual bool IsGroundBelow(loom::Vector3Int cell) const = 0;
    // width × depth cells from `cell` towards +x and +y are free and stand on
    // Ground / General / Normal.
    virtual bool IsAreaValid(int width, int depth, loom::Vector3Int cell) const = 0;
    // Any free width × depth area at `height` on the enemy spawn tiles.
    virtual std::optional<loom::Vector3Int> TryFindValidArea(int width, int depth, int height) const = 0;
    virtual std::optional<PortalPathNode> NearestNode(loom::Vector3 position) const = 0;
    virtual std::optional<PortalPathNode> NearestWalkableNodeInArea(loom::Vector3 position,
                                                                    uint32_t area) const = 0;
    virtual bool IsPathPossible(const PortalPathNode& a, const PortalPathNode& b) const = 0;
};

// The border cell opposite (px, py) through the centre of a width × depth
// area (integer division truncating toward zero).
loom::Vector2Int GetOppositeCoordinate(int px, int py, int width, int depth);
// The 4r cells at Manhattan distance r from (ox, oy), starting r to the west
// and turning through +y, east and −y.
std::vector<loom::Vector2Int> RingCells(int ox, int oy, int r);

// The latest made is the round's portal generator while it lives, so the
// set-up step hands it the built map.
class PortalGenerator final : public loom::Component, public Missions::IPortalGenerator {
public:
    LOOM_COMPONENT(PortalGenerator)
    // The portal object of the scene; its children hold the extraction portal.
    loom::Handle<loom::GameObject> portal;

    // Game-session state of this device's server.
    static void Server_OnGameSessionStart();
    static bool Server_IsSpawned();
    static loom::Vector3 Server_SpawnPosition();

    // After the map is built: the terrain, and the main area's size.
    void Init(const IExitPortalTerrain* terrain, int width, int depth);
    // The same over the built mission map and its scene's path-finding.
    void Init(Maps::Map* map) override;
    void Awake() override;
    void OnDestroy() override;
    // The search; returns the chosen position (also saved and placed).
    loom::Vector3 Server_GeneratePortal() override;
    void Server_GeneratePortalAtPosition(loom::Vector3 worldPosition) override;

    // Spawn positions of the players and the cell of a randomly picked
    // player; the player manager's by default.
    std::function<std::vector<loom::Vector3>()> playerSpawnPositions;
    std::function<std::optional<loom::Vector3>()> randomPlayerPosition;
    // How many candidates the last search tested.
    int lastCandidatesTested = 0;

private:
    void Server_SpawnPortal();
    bool CheckIfPortalNodeIsWalkable(loom::Vector3Int cell, PortalPathNode& portalNode,
                                     loom::Vector3& portalPosition) const;
    bool CheckIfAllPlayersCanReachPortalFromSpawnPosition(loom::Vector3Int cell,
                                                          const PortalPathNode& portalNode) const;

    const IExitPortalTerrain* _terrain = nullptr;
    std::unique_ptr<IExitPortalTerrain> _mapTerrain;
    int _width = 0;
    int _depth = 0;
};

}  // namespace Quillmoor::Campaigns
