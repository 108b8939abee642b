/*
 * Chooses a position for the exit portal, saves it for the device and moves the scene's existing
 * portal object there. Init supplies the terrain and the map size and must come before a search,
 * while placing at a given position needs no terrain. Both ways write the saved state first and
 * then call Server_SpawnPortal, which reads the position from there. Because that state outlives
 * the component, Init on a rebuilt map puts the portal back without a new search, until the start
 * of a game session clears it.
 */
#include "campaigns/portals/PortalGenerator.h"

#include <algorithm>
#include <cstdlib>

#include "agents/player/PlayerManager.h"
#include "campaigns/portals/ExtractionPortal.h"
#include "campaigns/portals/MapPortalTerrain.h"
#include "core/services/Logger.h"
#include "maps/model/Map.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkTransform.h"
#include "platform/pathfinding/PathfindingSystem.h"

namespace Quillmoor::Campaigns {

namespace {
// The position has a meaning only while isSpawned is true.
struct SavedPortal {
    bool isSpawned = false;
    loom::Vector3 position;
};
// One per device: the server that placed the portal keeps it for its game
// session, and a peer beside it in the same process does not share it.
loom::DeviceValue<SavedPortal> _server_saved;

std::string CellText(loom::Vector3 p) {
    return p.ToString();
}
}  // namespace

// Mirrors the cell through the centre and stretches the line to the border. In a 21 × 11 area the
// centre is (10, 5); a player at (4, 3) gives dx = 6 and dy = 2, so the right border is met at y =
// 5 + 2 * 10 / 6 = 8, and the result is (20, 8).
loom::Vector2Int GetOppositeCoordinate(int px, int py, int width, int depth) {
    const int cx = (width - 1) / 2;
    const int cy = (depth - 1) / 2;
    const int dx = (width - 1 - px) - cx;
    const int dy = (depth - 1 - py) - cy;
    int ox = 0;
    int oy = 0;
    // Compares the slope of the line with that of the area's diagonal by cross-multiplying, which
    // avoids a division by zero. When this holds, dy cannot be 0, so dividing by it below is
    // sound.
    if (std::abs(dy) * cx > std::abs(dx) * cy) {
        ox = cx + (dx * cy) / std::abs(dy);
        oy = dy < 0 ? 0 : depth - 1;
    } else {
        // A player exactly at the centre has no direction (dx and dy are 0); the result is then
        // the middle of the right border.
        oy = dx == 0 ? cy : cy + (dy * cx) / std::abs(dx);
        ox = dx < 0 ? 0 : width - 1;
    }
    Logger::Log("PortalGenerator.GetOppositeCoordinate(): player: (" + std::to_string(px) + ", " +
                std::to_string(py) + "), opposite: (" + std::to_string(ox) + ", " + std::to_string(oy) + ")");
    return {ox, oy};
}

// Each of the four sides adds r cells and stops short of the next corner, so no cell comes twice.
// For r = 2 around (5, 5): (3,5), (4,6), (5,7), (6,6), (7,5), (6,4), (5,3), (4,4). r = 0 gives an
// empty list.
std::vector<loom::Vector2Int> RingCells(int ox, int oy, int r) {
    static constexpr loom::Vector2Int directions[] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    std::vector<loom::Vector2Int> cells;
    loom::Vector2Int at{ox - r, oy};
    for (const auto& d : directions) {
        for (int step = 0; step < r; ++step) {
            cells.push_back(at);
            at = {at.x + d.x, at.y + d.y};
        }
    }
    return cells;
}

// Without this reset, Init in a new session would place the portal where the last session had it.
void PortalGenerator::Server_OnGameSessionStart() {
    *_server_saved = SavedPortal{};
}
bool PortalGenerator::Server_IsSpawned() {
    return _server_saved->isSpawned;
}
loom::Vector3 PortalGenerator::Server_SpawnPosition() {
    return _server_saved->position;
}

// The terrain is borrowed: it must live as long as searches may run.
void PortalGenerator::Init(const IExitPortalTerrain* terrain, int width, int depth) {
    _terrain = terrain;
    _width = width;
    _depth = depth;
    if (_server_saved->isSpawned) Server_SpawnPortal();
}

void PortalGenerator::Init(Maps::Map* map) {
    if (!map) {
        Logger::LogError("PortalGenerator.Init: no map!");
        return;
    }
    // The generator owns this adapter, which in turn refers to the map. Replacing it destroys the
    // previous one, so _terrain has to be pointed at the new one right after.
    _mapTerrain = std::make_unique<MapPortalTerrain>(
        *map, loom::pathfinding::PathfindingSystem::For(gameObject()->scene()));
    Init(_mapTerrain.get(), map->width(), map->depth());
}

void PortalGenerator::Awake() {
    Missions::IPortalGenerator::Current = this;
}

void PortalGenerator::OnDestroy() {
    // Clears the entry only if it is still this generator; a newer one that has taken over stays
    // registered.
    if (Missions::IPortalGenerator::Current.get() == this) Missions::IPortalGenerator::Current = nullptr;
}

void PortalGenerator::Server_GeneratePortalAtPosition(loom::Vector3 worldPosition) {
    Logger::Log("Spawning portal...");
    *_server_saved = SavedPortal{true, loom::Vector3(worldPosition.x, worldPosition.y, 0.5f)};
    Server_SpawnPortal();
}

void PortalGenerator::Server_SpawnPortal() {
    // Without an object the saved position stays set, so a later Init tries the placement again.
    loom::GameObject* object = portal.Get();
    if (!object) {
        Logger::LogError("PortalGenerator: no portal object to place");
        return;
    }
    const loom::Vector3 position = _server_saved->position;
    object->transform()->SetPosition(position);
    // Every peer's portal stands where the state authority placed it: its
    // players walk into the zone the state authority counts.
    if (auto* placement = object->GetComponent<loom::net::NetworkTransform>())
        placement->Teleport({position.x, position.y});
    if (auto* extraction = object->GetComponentInChildren<ExtractionPortal>(true))
        extraction->Server_OnPortalCreated();
    Logger::Log("Spawned portal at position " + CellText(position));
}

bool PortalGenerator::CheckIfPortalNodeIsWalkable(loom::Vector3Int cell, PortalPathNode& portalNode,
                                                  loom::Vector3& portalPosition) const {
    if (cell.z < 2) {
        Logger::Log("PortalGenerator.CheckIfPortalNodeIsWalkable(): gridZ (" + std::to_string(cell.z) +
                    ") < 2! Setting gridZ = 2...");
        cell.z = 2;
    }
    // Two z steps down is one tile layer: a portal cell at z = 2 is looked up at z = 0, the ground
    // it stands on. portalPosition is written even when the check then fails.
    portalPosition = _terrain->CellToWorld({cell.x, cell.y, cell.z - 2});
    auto node = _terrain->NearestNode(portalPosition);
    if (!node) return false;
    portalNode = *node;
    return node->walkable;
}

bool PortalGenerator::CheckIfAllPlayersCanReachPortalFromSpawnPosition(
    loom::Vector3Int cell, const PortalPathNode& portalNode) const {
    if (cell.z < 2) {
        Logger::Log("PortalGenerator.CheckIfAllPlayersCanReachPortalFromSpawnPosition(): gridZ (" +
                    std::to_string(cell.z) + ") < 2! Setting gridZ = 2...");
        cell.z = 2;
    }
    std::vector<loom::Vector3> spawns;
    if (playerSpawnPositions) {
        spawns = playerSpawnPositions();
    } else if (Agents::PlayerManager::HasInstance()) {
        spawns = Agents::PlayerManager::Instance()->PlayerSpawnPositions;
    }
    // With no spawn positions the loop does not run and the portal counts as reachable.
    for (const loom::Vector3& spawn : spawns) {
        // Uses the height at which the portal's own node was looked up, so both lookups are made
        // on the same level.
        auto playerNode = _terrain->NearestWalkableNodeInArea(
            loom::Vector3(spawn.x, spawn.y, static_cast<float>(cell.z - 2)), portalNode.area);
        if (!playerNode) {
            Logger::LogError(
                "Player node is not on the same walkable area as the exit portal! Assuming the player can "
                "still reach "
                "the portal from spawn position...");
            continue;
        }
        const std::string info =
            ". [Debug Info] playerNode.Walkable:" + std::string(playerNode->walkable ? "True" : "False") +
            ", playerNode.Area: " + std::to_string(playerNode->area) +
            ", portalNode.Walkable: " + std::string(portalNode.walkable ? "True" : "False") +
            ", portalNode.Area: " + std::to_string(portalNode.area);
        if (!_terrain->IsPathPossible(portalNode, *playerNode)) {
            Logger::Log("No path between " + CellText(portalNode.position) + " and " +
                        CellText(playerNode->position) + info);
            return false;
        }
        // substr(1) drops the leading full stop of info, since this sentence already ends with an
        // exclamation mark.
        Logger::Log("Have path between position " + CellText(playerNode->position) + " and exit portal " +
                    CellText(portalNode.position) + "!" + info.substr(1));
    }
    return true;
}

loom::Vector3 PortalGenerator::Server_GeneratePortal() {
    Logger::Log("Spawning portal...");
    lastCandidatesTested = 0;
    loom::Vector3 portalPosition;
    if (!_terrain || _width < 1 || _depth < 1) {
        Logger::LogError("PortalGenerator: no map to search; call Init first");
        return portalPosition;
    }
    std::optional<loom::Vector3> player;
    if (randomPlayerPosition) {
        player = randomPlayerPosition();
    } else if (Agents::PlayerManager::HasInstance()) {
        auto players = Agents::PlayerManager::Instance()->GetPlayers();
        if (!players.empty()) {
            player = players[static_cast<size_t>(loom::Random::Range(0, static_cast<int>(players.size())))]
                         ->gameObject()
                         ->transform()
                         ->position();
        }
    }
    loom::Vector3Int playerCell = player ? _terrain->WorldToCell(*player) : loom::Vector3Int{};
    // A player standing outside the map is moved to its nearest edge cell, for instance x = -3 to
    // 0, so that the mirrored cell stays inside.
    const int px = std::clamp(playerCell.x, 0, _width - 1);
    const int py = std::clamp(playerCell.y, 0, _depth - 1);
    const loom::Vector2Int o = GetOppositeCoordinate(px, py, _width, _depth);

    constexpr int z = 2;
    // The Manhattan distance to the farthest corner: from (20, 8) in a 21 × 11 area it is 20 + 8 =
    // 28, the distance to (0, 0).
    const int maxRadius = std::max(o.x, _width - 1 - o.x) + std::max(o.y, _depth - 1 - o.y);
    bool found = false;
    // Up to maxRadius itself: the farthest corner lies on that ring.
    for (int r = 0; r <= maxRadius && !found; ++r) {
        for (const loom::Vector2Int& c : RingCells(o.x, o.y, r)) {
            // Rings reach past the border, so cells off the map are skipped before the terrain is
            // asked.
            if (c.x < 0 || c.x >= _width || c.y < 0 || c.y >= _depth) continue;
            const loom::Vector3Int cell{c.x, c.y, z};
            if (_terrain->IsOccupied(cell) || !_terrain->IsGroundBelow(cell)) continue;
            // Counts just the free cells above ground, not every cell visited. The area, node and
            // spawn checks come after the simple tile lookups.
            ++lastCandidatesTested;
            if (!_terrain->IsAreaValid(5, 5, cell)) continue;
            PortalPathNode portalNode;
            if (!CheckIfPortalNodeIsWalkable(cell, portalNode, portalPosition)) continue;
            if (!CheckIfAllPlayersCanReachPortalFromSpawnPosition(cell, portalNode)) continue;
            found = true;
            break;
        }
    }
    if (!found) {
        // The fallback asks for a smaller 2 × 2 area and makes no check of nodes or spawns. If
        // that fails too, portalPosition keeps what the last node check wrote, and the portal is
        // still placed.
        if (auto area = _terrain->TryFindValidArea(2, 2, z)) {
            portalPosition = _terrain->CellToWorld(*area);
        } else {
            Logger::LogError("No paths possible to exit portal. Spawning anyways...");
        }
    }
    portalPosition.z = 0.5f;
    *_server_saved = SavedPortal{true, portalPosition};
    // The state is saved just before, because Server_SpawnPortal takes the position from there and
    // not from an argument.
    Server_SpawnPortal();
    return portalPosition;
}

}  // namespace Quillmoor::Campaigns
