#include "maps/pathfinding/GroundRoute.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <utility>

#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Maps {

namespace {

bool OpenGroundCell(const Map& map, loom::Vector3Int cell, loom::Vector3& centre) {
    for (const auto& [id, area] : map.MapAreasData()) {
        if (!area->ContainsCell(cell.x, cell.y) || cell.z / 2 < 0 || cell.z / 2 >= area->Height()) continue;
        TilePtr tile = area->PtrOfCell(cell);
        if (!tile || tile->TileType != TileType::Ground || tile->TileAreaType == TileAreaType::Wall)
            return false;
        centre = tile->WorldPosition;
        return true;
    }
    return false;
}

// The characters stand at height 2, a layer above the ground tiles: read at
// their own height every tile is empty, so no way is ever found and the cat
// presses into the first wall between it and its goal. The ground is read at
// the bottom layer, as the server's grids read it, whatever height the cat
// has here (0 or 2, as its spawn reached this peer before or after the server
// set it down).
constexpr int kGroundLayerZ = 0;

}  // namespace

std::optional<loom::Vector3> GroundRoute::NextStep(loom::Vector3 at, loom::Vector3 to) {
    const Map* map = Models::GameContext::CurrentMap();
    if (!map || !map->GetGrid()) {
        _told = "no map";
        return std::nullopt;
    }
    const auto now = std::chrono::steady_clock::now();
    if (map != _map || std::hypot(to.x - _to.x, to.y - _to.y) > 0.5f ||
        now - _searchedAt >= std::chrono::milliseconds(500)) {
        _map = map;
        _searchedAt = now;
        _to = to;
        Search(*map, at, to);
    }
    // From the point of the path nearest the cat, the first a step ahead of
    // it: the points it has passed lie behind.
    size_t from = 0;
    for (size_t i = 1; i < _points.size(); ++i)
        if (std::hypot(_points[i].x - at.x, _points[i].y - at.y) <
            std::hypot(_points[from].x - at.x, _points[from].y - at.y))
            from = i;
    for (size_t i = from; i < _points.size(); ++i)
        if (std::hypot(_points[i].x - at.x, _points[i].y - at.y) > 0.3f) return _points[i];
    return std::nullopt;
}

void GroundRoute::Search(const Map& map, loom::Vector3 at, loom::Vector3 to) {
    _points.clear();
    const loom::Vector3Int start = map.GetGrid()->WorldToCell(at);
    const loom::Vector3Int end = map.GetGrid()->WorldToCell(to);
    // Breadth first over the four sides of each tile, at most a few rooms'
    // worth of tiles.
    std::map<std::pair<int, int>, std::pair<int, int>> cameFrom;
    std::map<std::pair<int, int>, loom::Vector3> centres;
    std::deque<std::pair<int, int>> open{{start.x, start.y}};
    cameFrom[{start.x, start.y}] = {start.x, start.y};
    bool found = false;
    while (!open.empty() && cameFrom.size() < 20000) {
        const std::pair<int, int> cell = open.front();
        open.pop_front();
        if (cell == std::pair<int, int>{end.x, end.y}) {
            found = true;
            break;
        }
        static const int sides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& side : sides) {
            const std::pair<int, int> next{cell.first + side[0], cell.second + side[1]};
            if (cameFrom.count(next)) continue;
            loom::Vector3 centre;
            const bool isEnd = next == std::pair<int, int>{end.x, end.y};
            if (!OpenGroundCell(map, {next.first, next.second, kGroundLayerZ}, centre) && !isEnd) continue;
            cameFrom[next] = cell;
            centres[next] = isEnd ? to : centre;
            open.push_back(next);
        }
    }
    if (!found) {
        _told = "no way over the ground tiles";
        return;
    }
    for (std::pair<int, int> cell{end.x, end.y}; cell != std::pair<int, int>{start.x, start.y};
         cell = cameFrom[cell])
        _points.push_back(centres[cell]);
    std::reverse(_points.begin(), _points.end());
    _told = "a way of " + std::to_string(_points.size()) + " tiles";
}

}  // namespace Quillmoor::Maps
