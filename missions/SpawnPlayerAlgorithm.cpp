/*
 * Works out where a round's players appear, with one ComputePositions for each way of choosing: a
 * fixed point, the start zone, a room's list, a shared list, or a search over the map's tiles.
 * Init has to run first, because it sizes the position list that ComputePositions fills;
 * GenerateSpawnPositionAsync then runs that step. The tile searches pick candidates from layer 0
 * of the main area and take the height from a setting instead of the tile. One kind also reserves
 * a cell on the map, which OnPlayersSpawned releases, so that call belongs after the players are
 * placed.
 */
#include "missions/SpawnPlayerAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/util/RNG.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/model/Map.h"
#include "maps/zones/MapZoneData.h"
#include "maps/zones/Zone.h"
#include "net/context/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::Missions {

using Maps::Models::GameContext;

namespace {

// All three kinds have to match, so a ground tile in an entry room is refused by its AreaType.
// Occupancy is left out on purpose of the test's scope: callers check it themselves, on the layer
// that matters to them.
bool IsWalkable(const Maps::ConstTileRef& tile) {
    return tile.TileType == Maps::TileType::Ground && tile.TileAreaType == Maps::TileAreaType::Normal &&
           tile.AreaType == Maps::AreaType::General;
}

// The pointer is borrowed from the map's main area and may be null, so callers test it before they
// read the grid.
const Maps::TileGrid* MainGrid(const Maps::Map& map) {
    return map.MainArea().TileData.get();
}

// Height counts too: (0, 0, 0) to (3, 4, 0) gives 5, and a difference in z makes it longer.
float Distance(loom::Vector3 a, loom::Vector3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

loom::Vector3 AsFloat(loom::Vector3Int v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

}  // namespace

void SpawnPlayerAlgorithm::Init(Maps::IMap* map, Maps::MapProfileSO* mapProfile, int32_t numberOfPlayers) {
    // The cast gives null when the interface is backed by another class; the kinds that work on
    // _map test for that before using it.
    _map = dynamic_cast<Maps::Map*>(map);
    _mapProfile = mapProfile;
    _numberOfPlayers = numberOfPlayers;
    // assign replaces what an earlier run left, so the positions start at the origin again. It
    // also drops old reservations without releasing them, so OnPlayersSpawned has to come before a
    // second Init. A negative count is raised to 0 first, since casting -1 to size_t would ask for
    // a huge list.
    _spawnPositions.assign(static_cast<size_t>(std::max(numberOfPlayers, 0)), loom::Vector3{});
    _placedObjectDatas.assign(static_cast<size_t>(std::max(numberOfPlayers, 0)), std::nullopt);
}

// Emptying each slot after the removal makes a second call harmless. Without a current map nothing
// is removed and the slots keep their records.
void SpawnPlayerAlgorithm::OnPlayersSpawned() {
    Maps::Map* map = GameContext::CurrentMap();
    if (!map) return;
    for (auto& placed : _placedObjectDatas) {
        if (placed) map->TryRemoveObject(*placed);
        placed.reset();
    }
}

loom::Routine SpawnPlayerAlgorithm::GenerateSpawnPositionAsync() {
    if (!ComputePositions()) co_return;
    co_await loom::NextFrame();
}

// Overwrites the slots Init made and adds none, so with zero players, or before Init, it changes
// nothing.
void SpawnPlayerAlgorithm::SetAll(loom::Vector3 position) {
    for (auto& p : _spawnPositions) p = position;
}

// Steps along x and y cells run along the two diagonals of the screen, each half a unit across and
// a quarter up. Cell (4, 2) gives x = (4 - 2) * 0.5 = 1 and y = (4 + 2) * 0.25 = 1.5; z is passed
// through unscaled.
loom::Vector3 SpawnPlayerAtStartZoneAlgorithm::CellToWorld(loom::Vector3Int cell, int32_t z) {
    const auto cx = static_cast<float>(cell.x), cy = static_cast<float>(cell.y);
    return {(cx - cy) * 0.5f, (cx + cy) * 0.25f, static_cast<float>(z)};
}

bool SpawnPlayerAtStartZoneAlgorithm::ComputePositions() {
    // The zones come from the Map class itself and not from _map, so the map given to Init plays
    // no part in this kind.
    const auto& zones = Maps::Map::MapZoneData.Get();
    if (!zones || !zones->StartZone) {
        loom::Log::Error(assetName + ": the map has no start zone");
        return false;
    }
    SetAll(CellToWorld(zones->StartZone->Center(), _spawnZPosition));
    return true;
}

bool SpawnPlayerAtRoomAlgorithm::ComputePositions() {
    Maps::Map* map = GameContext::CurrentMap();
    // A missing map and a map without room data end in the same error.
    Maps::RoomDataSO* room = map ? map->RoomData : nullptr;
    if (!room) {
        loom::Log::Error(
            "SpawnPlayerAtRoomAlgorithm.GenerateSpawnPositionAsync: no room data! this shouldnt happen, so "
            "good luck to "
            "the next developer! [Debug Info] this.name: " +
            assetName);
        return false;
    }
    auto it = room->PositionListsInfo.find("PlayerSpawnPositions");
    const std::vector<loom::Vector3>* list = nullptr;
    // ShiftedPositions, once set, replaces Positions as a whole; the two are not mixed, and an
    // empty shifted list leads to the error below.
    if (it != room->PositionListsInfo.end() && it->second)
        list = it->second->ShiftedPositions ? &*it->second->ShiftedPositions : &it->second->Positions;
    if (!list || list->empty()) {
        loom::Log::Error("SpawnPlayerAtRoomAlgorithm.GenerateSpawnPositionAsync: room data " +
                         room->assetName + " does not have PlayerSpawnPositions!");
        return false;
    }
    // With 3 listed positions and 4 players the indices run 0, 1, 2, 0, so the fourth player
    // shares the first one's place. The check for an empty list above also keeps this modulo from
    // dividing by zero.
    for (size_t i = 0; i < _spawnPositions.size(); ++i) _spawnPositions[i] = (*list)[i % list->size()];
    return true;
}

bool SpawnPlayerWithSharedPositionsAlgorithm::ComputePositions() {
    Maps::Map* map = GameContext::CurrentMap();
    // No map and no cached list both count as zero positions, which lets one check cover them
    // before anything is drawn from the RNG.
    const auto n =
        map && map->CachedSharedPositions ? static_cast<int32_t>(map->CachedSharedPositions->size()) : 0;
    if (n <= 0) {
        loom::Log::Error(
            "SpawnPlayerWithSharedPositionsAlgorithm.GenerateSpawnPositionAsync: "
            "GameContext.CurrentMap.CachedSharedPositions.Count <= 0! Ignoring...");
        return false;
    }
    // One draw serves all players. The number and order of draws from the seeded RNG must stay the
    // same on every peer, or later results drift apart.
    const int32_t k = Common::Services::RNG::Next(0, n);
    auto& shared = *map->CachedSharedPositions;
    const loom::Vector2 p = shared[static_cast<size_t>(k)];
    SetAll({p.x, p.y, static_cast<float>(_spawnZPosition)});
    // The point was copied into p before this, because erasing shifts the later entries down.
    // Taking it out means a later draw from this list cannot pick the same entry.
    shared.erase(shared.begin() + k);
    return true;
}

bool SakuraSpawnPlayerAlgorithm::TryFindNearestWalkable(const Maps::Map& map, loom::Vector3 target,
                                                        loom::Vector3& worldPosition) {
    const Maps::TileGrid* grid = MainGrid(map);
    if (!grid) return false;
    // Starting from the float maximum lets the first free walkable tile win, and the strict
    // comparison below keeps the earlier tile on a tie. Tiles are visited row by row, x fastest.
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (int32_t y = 0; y < grid->GetLength(1); ++y) {
        for (int32_t x = 0; x < grid->GetLength(0); ++x) {
            const Maps::ConstTileRef tile = (*grid)(x, y, 0);
            if (!IsWalkable(tile) || tile.IsOccupied()) continue;
            // The distance is measured in cells, while the result handed back is the tile's world
            // position. Passing a world point as target would mix the two units.
            const float d = Distance(AsFloat(tile.WorldCoord), target);
            if (d < best) {
                best = d;
                worldPosition = tile.WorldPosition;
                found = true;
            }
        }
    }
    return found;
}

bool SakuraSpawnPlayerAlgorithm::ComputePositions() {
    if (!_map || _idealSpawnPositions.empty()) {
        loom::Log::Error(assetName + ": no map or no ideal spawn positions");
        return false;
    }
    const loom::Vector3 ideal = _idealSpawnPositions[static_cast<size_t>(
        loom::Random::Range(0, static_cast<int>(_idealSpawnPositions.size())))];
    // The ideal points are offsets in cells from the tile under mapCenterPosition. With that tile
    // at cell (20, 20, 0), an ideal point (3, -2, 0) becomes the target (23, 18, 0). If there is
    // no such tile the offset is zero and the ideal point is used as a cell directly.
    Maps::ConstTilePtr centre = _map->GetTileByWorldPosition(mapCenterPosition, Maps::MainMapAreaId);
    const loom::Vector3 origin = centre ? AsFloat(centre->WorldCoord) : loom::Vector3{};
    loom::Vector3 chosen;
    if (!TryFindNearestWalkable(*_map, {ideal.x + origin.x, ideal.y + origin.y, ideal.z + origin.z},
                                chosen)) {
        loom::Log::Error(assetName + ": no free walkable tile to spawn the players on");
        return false;
    }
    // Only x and y are kept from the tile; the height comes from the setting.
    SetAll({chosen.x, chosen.y, static_cast<float>(_spawnZPosition)});
    return true;
}

// Reads no map, so it cannot fail.
bool TestSpawnPlayerAlgorithm::ComputePositions() {
    SetAll({0, 0, static_cast<float>(_spawnHeight)});
    return true;
}

bool UFORuinsCaveSpawnPlayerAlgorithm::ComputePositions() {
    const Maps::TileGrid* grid = _map ? MainGrid(*_map) : nullptr;
    if (!grid || grid->GetLength(0) <= 0 || grid->GetLength(1) <= 0) {
        loom::Log::Error(assetName + ": no map to spawn the players on");
        return false;
    }
    const int32_t width = grid->GetLength(0), depth = grid->GetLength(1);
    // A map without an entry room would keep the draw going for ever: after
    // as many draws as four times the cells, the first entry-room tile of a
    // scan is taken, and without one the positions stay where they are.
    const int64_t tries = static_cast<int64_t>(width) * depth * 4;
    // Each player draws separately, so two may land on the same tile.
    for (auto& position : _spawnPositions) {
        std::optional<loom::Vector3> at;
        for (int64_t t = 0; t < tries && !at; ++t) {
            const Maps::ConstTileRef tile =
                (*grid)(loom::Random::Range(0, width), loom::Random::Range(0, depth), 0);
            if (tile.AreaType == Maps::AreaType::EntryRoom) at = tile.WorldPosition;
        }
        // Runs only when all the draws missed. The scan covers every cell, so failing here proves
        // there is no entry room, and that can only show up on the first player, before any
        // position is written.
        for (int32_t y = 0; y < depth && !at; ++y)
            for (int32_t x = 0; x < width && !at; ++x)
                if ((*grid)(x, y, 0).AreaType == Maps::AreaType::EntryRoom)
                    at = (*grid)(x, y, 0).WorldPosition;
        if (!at) {
            loom::Log::Error(assetName + ": the map has no entry room");
            return false;
        }
        position = {at->x, at->y, static_cast<float>(_spawnZPosition)};
    }
    return true;
}

namespace {

// The occupied tiles' positions sorted into square buckets, so the nearest
// one to a point is found by searching rings of buckets around it instead of
// the whole list. Distances are the same float values a full scan computes.
class OccupiedBuckets {
public:
    explicit OccupiedBuckets(const std::vector<loom::Vector3>& points) {
        if (points.empty()) return;
        float maxX = points[0].x, maxY = points[0].y;
        minX_ = points[0].x;
        minY_ = points[0].y;
        for (const loom::Vector3& p : points) {
            minX_ = std::min(minX_, p.x);
            minY_ = std::min(minY_, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        // About one point a bucket over the points' extent.
        const double area = std::max(1e-6, static_cast<double>(maxX - minX_) * (maxY - minY_));
        size_ = static_cast<float>(std::sqrt(area / static_cast<double>(points.size())));
        if (!(size_ > 1e-3f)) size_ = 1;
        width_ = static_cast<int32_t>((maxX - minX_) / size_) + 1;
        depth_ = static_cast<int32_t>((maxY - minY_) / size_) + 1;
        std::vector<int32_t> bucketOf(points.size());
        // starts_ has one entry more than there are buckets, so the points of bucket b are those
        // from starts_[b] up to, but not including, starts_[b + 1]. Counts go in one place to the
        // right: buckets holding 2, 0 and 1 points give 0, 2, 0, 1, which the running sum turns
        // into 0, 2, 2, 3.
        starts_.assign(static_cast<size_t>(width_) * depth_ + 1, 0);
        for (size_t i = 0; i < points.size(); ++i) {
            bucketOf[i] = BucketIndex(Column(points[i].x), Row(points[i].y));
            ++starts_[static_cast<size_t>(bucketOf[i]) + 1];
        }
        for (size_t b = 1; b < starts_.size(); ++b) starts_[b] += starts_[b - 1];
        points_.resize(points.size());
        // A working copy of the starts: each point goes to its bucket's next open slot, and
        // starts_ itself stays intact for the searches.
        std::vector<int32_t> next(starts_.begin(), starts_.end() - 1);
        for (size_t i = 0; i < points.size(); ++i)
            points_[static_cast<size_t>(next[static_cast<size_t>(bucketOf[i])]++)] = points[i];
    }

    // The distance to the nearest point (the float maximum when there is
    // none). Stops early with a value no greater than `enough` once such a
    // point turns up, since the caller then has no use for the exact figure.
    float Nearest(loom::Vector3 p, float enough) const {
        float nearest = std::numeric_limits<float>::max();
        if (points_.empty()) return nearest;
        // A point outside the extent begins at the closest edge bucket. The ring bound still holds
        // there, since moving onto the edge never makes a stored point farther away, and height
        // can only add distance.
        const int32_t cx = std::clamp(Column(p.x), 0, width_ - 1);
        const int32_t cy = std::clamp(Row(p.y), 0, depth_ - 1);
        const int32_t lastRing = std::max(width_, depth_);
        for (int32_t r = 0; r <= lastRing; ++r) {
            // Every bucket beyond ring r - 1 lies at least (r - 1) sizes away;
            // one ring of slack keeps float rounding of the bucket edges out.
            if (r >= 2 && static_cast<float>(r - 2) * size_ > nearest) break;
            const int32_t x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
            auto scan = [&](int32_t x, int32_t y) {
                const size_t b = static_cast<size_t>(y * width_ + x);
                for (int32_t i = starts_[b]; i < starts_[b + 1]; ++i)
                    nearest = std::min(nearest, Distance(p, points_[static_cast<size_t>(i)]));
            };
            for (int32_t y = std::max(y0, 0); y <= std::min(y1, depth_ - 1); ++y) {
                // The top and bottom rows of a ring are scanned in full, the rows between only at
                // their two ends, so no bucket is visited twice.
                if (y == y0 || y == y1) {
                    for (int32_t x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) scan(x, y);
                } else {
                    if (x0 >= 0) scan(x0, y);
                    if (x1 < width_ && x1 != x0) scan(x1, y);
                }
            }
            if (nearest <= enough) return nearest;
        }
        return nearest;
    }

private:
    int32_t Column(float x) const { return static_cast<int32_t>(std::floor((x - minX_) / size_)); }
    int32_t Row(float y) const { return static_cast<int32_t>(std::floor((y - minY_) / size_)); }
    int32_t BucketIndex(int32_t x, int32_t y) const {
        // Clamping keeps a point on the far edge inside the table even if rounding puts it one
        // bucket too far.
        return std::clamp(y, 0, depth_ - 1) * width_ + std::clamp(x, 0, width_ - 1);
    }

    float minX_ = 0, minY_ = 0, size_ = 1;
    int32_t width_ = 0, depth_ = 0;
    std::vector<int32_t> starts_;
    std::vector<loom::Vector3> points_;
};

}  // namespace

bool UFORuinsSpawnPlayerAlgorithm::TryFindFarthestFree(const Maps::Map& map, loom::Vector3& worldPosition,
                                                       loom::Vector3Int& worldCoord) {
    const Maps::TileGrid* grid = MainGrid(map);
    // Layer 2 is read below, so the grid needs at least three layers.
    if (!grid || grid->GetLength(2) < 3) return false;
    std::vector<loom::Vector3> occupied;
    struct Free {
        loom::Vector3 position;
        loom::Vector3Int coord;
    };
    std::vector<Free> free;
    for (int32_t y = 0; y < grid->GetLength(1); ++y) {
        for (int32_t x = 0; x < grid->GetLength(0); ++x) {
            const Maps::ConstTileRef ground = (*grid)(x, y, 0);
            if (!IsWalkable(ground)) continue;
            const Maps::ConstTileRef above = (*grid)(x, y, 2);
            // The ground is judged on layer 0 but occupancy on layer 2. Tiles that are not
            // walkable are in neither list, so they do not push the players away.
            if (above.IsOccupied())
                occupied.push_back(ground.WorldPosition);
            else
                free.push_back({ground.WorldPosition, ground.WorldCoord});
        }
    }
    if (free.empty()) return false;
    const OccupiedBuckets buckets(occupied);
    // The first tile of the scan with the greatest distance wins, so a tile
    // needs only be measured exactly while it could still beat the best.
    float best = -1;
    // Points into free, which must not grow from here on.
    const Free* chosen = nullptr;
    for (const Free& f : free) {
        const float nearest = buckets.Nearest(f.position, best);
        if (nearest > best) {
            best = nearest;
            chosen = &f;
        }
    }
    worldPosition = chosen->position;
    worldCoord = chosen->coord;
    return true;
}

bool UFORuinsSpawnPlayerAlgorithm::ComputePositions() {
    loom::Vector3 position;
    loom::Vector3Int coord;
    if (!_map || !TryFindFarthestFree(*_map, position, coord)) {
        // No candidate: the players stay at the origin rather than nowhere.
        loom::Log::Error(assetName + ": no free walkable tile to spawn the players on");
        return false;
    }
    const std::vector<Maps::CoreTileInfo> valid{
        Maps::CoreTileInfo(Maps::TileType::Ground, Maps::AreaType::General, Maps::TileAreaType::Normal)};
    std::optional<Maps::PlacedObjectData> placed;
    // The reservation is made on the layer the players stand on.
    _map->TryPlaceObjectAtPosition(1, 1, {coord.x, coord.y, std::max(coord.z, 2)}, &valid, placed, false);
    // All players share one spot, so there is one reservation and it goes in slot 0. If nothing
    // was placed the slot stays empty and OnPlayersSpawned has nothing to remove.
    if (!_placedObjectDatas.empty()) _placedObjectDatas[0] = placed;
    SetAll({position.x, position.y + 0.25f, static_cast<float>(_spawnZPosition)});
    return true;
}

// Releases slot 0, the only one this kind fills, and empties it so that a repeated call does
// nothing.
void UFORuinsSpawnPlayerAlgorithm::OnPlayersSpawned() {
    Maps::Map* map = GameContext::CurrentMap();
    if (!map || _placedObjectDatas.empty() || !_placedObjectDatas[0]) return;
    map->TryRemoveObject(*_placedObjectDatas[0]);
    _placedObjectDatas[0].reset();
}

}  // namespace Quillmoor::Missions
