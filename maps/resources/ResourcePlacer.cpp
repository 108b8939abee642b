/*
 * Turns resource generators into objects standing on the current map. The generators' draws are
 * gathered into one list, and each entry is then given a cell: one the map finds, one drawn at
 * random, a zone's centre or a fixed position. The ResourcePlacer asset supplies the valid tiles
 * and starts the routines; the utilities do the work. Cells, zone order and GUIDs come from the
 * shared RNG, so the number and order of draws must stay equal on all peers: one extra draw shifts
 * everything after it. Where a GUID is drawn here, that happens only once a place is found.
 */
#include "maps/resources/ResourcePlacer.h"

#include <algorithm>

#include "core/util/RNG.h"
#include "maps/model/Map.h"
#include "maps/resources/MapResource.h"
#include "maps/zones/Zone.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Maps {

using Common::Services::RNG;
using loom::Log;
using loom::Vector2Int;
using loom::Vector3Int;

namespace {

// Logs a missing map and still returns null, so each caller tests the result. GetSpawnPosition
// asks the context directly instead, because it has an answer without a map.
Map* CurrentMap() {
    Map* map = Models::GameContext::CurrentMap();
    if (!map) Log::Error("ResourcePlacer: there is no current map to place resources on");
    return map;
}

void LogCannotPlace(const IPlaceable& placeable) {
    const Vector2Int size = placeable.GetSize();
    Log::Error(loom::Format("ResourcePlacerUtilities: Cannot place resource {0} with size {1}, {2}",
                            placeable.GetAssetID(), size.x, size.y));
}

void LogInvalidZ(int32_t z) {
    Log::Error(loom::Format(
        "ResourcePlacer.CheckPlacementValid(): Invalid z ({0}). Should be at least {1} for checking "
        "ground tile underneath. Returning true anyways...",
        z, ResourcePlacerUtilities::MinimumZ));
}

// The far edges compare with >=, so an area may not touch the last column or row: on a main area
// 100 wide, an object 2 wide passes at x 97 (99 < 100) and is refused at x 98.
bool OutsideMainArea(const Map& map, Vector3Int at, int32_t width, int32_t depth) {
    const MapAreaData& main = map.MainArea();
    return at.x < 0 || at.y < 0 || at.x + width >= main.Width() || at.y + depth >= main.Depth();
}

// A null list and an empty one mean the same: normal ground in the general area, not "any tile".
std::vector<CoreTileInfo> OrGroundGeneralNormal(const std::vector<CoreTileInfo>* validTiles) {
    if (validTiles && !validTiles->empty()) return *validTiles;
    return {CoreTileInfo(TileType::Ground, AreaType::General, TileAreaType::Normal)};
}

// x then y, each drawn only when its range is not empty.
Vector3Int DrawCell(Vector2Int bottomLeft, Vector2Int maxTopRight) {
    // The limits already have the object's size taken off. For a rectangle from 10 to 14 and an
    // object 4 wide the limit is 10, so x stays 10 and no number is taken from the RNG. An object
    // wider than the rectangle also stays at the left edge and sticks out to the right.
    const int32_t x = bottomLeft.x < maxTopRight.x ? RNG::Next(bottomLeft.x, maxTopRight.x) : bottomLeft.x;
    const int32_t y = bottomLeft.y < maxTopRight.y ? RNG::Next(bottomLeft.y, maxTopRight.y) : bottomLeft.y;
    return {x, y, ResourcePlacerUtilities::MinimumZ};
}

}  // namespace

loom::Vector3 ResourcePlacerUtilities::GetSpawnPosition(Vector3Int at) {
    Map* map = Models::GameContext::CurrentMap();
    if (!map) return {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)};
    const MapAreaData& main = map->MainArea();
    // Tile data is indexed by half the cell's z, rounded down, so z 2 and z 3 both read index 1.
    // Cells outside the data fall back to the grid's own conversion, and without a grid to the
    // bare coordinates.
    if (main.TileData && main.TileData->Contains(at.x, at.y, at.z / 2))
        return (*main.TileData)(at.x, at.y, at.z / 2).WorldPosition;
    Log::Error(loom::Format(
        "ResourcePlacer error! See below for more information. Trying to get spawn position from "
        "grid directly... [Debug Info] placeCoordinates: {0}, MapArea.Main Size: {1}",
        at.ToString(), Vector2Int(main.Width(), main.Depth()).ToString()));
    Log::Error(loom::Format("ResourcePlacer: the cell {0} lies outside the main area", at.ToString()));
    if (auto* grid = map->GetGrid()) return grid->CellToWorld(at);
    return {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)};
}

bool ResourcePlacerUtilities::IsAreaValid(Vector3Int at, Vector2Int size,
                                          const std::vector<CoreTileInfo>* validTiles) {
    // A z that is too low counts as valid here, before the map is even looked up, while
    // Local_TryPlaceResourceAtPosition refuses the same z. The random searches below are not
    // affected, as they draw cells at MinimumZ.
    if (at.z < MinimumZ) {
        LogInvalidZ(at.z);
        return true;
    }
    Map* map = CurrentMap();
    if (!map || OutsideMainArea(*map, at, size.x, size.y)) return false;
    // The map takes sizes as bytes, here and in the placing methods below, so each side must lie
    // within 0 to 255; 256 would arrive as 0.
    return map->IsAreaValid(static_cast<uint8_t>(size.x), static_cast<uint8_t>(size.y), at,
                            OrGroundGeneralNormal(validTiles));
}

bool ResourcePlacerUtilities::Local_TryPlaceResourceAtPosition(uint8_t width, uint8_t depth, Vector3Int at,
                                                               std::optional<PlacedObjectData>& placed,
                                                               const std::vector<CoreTileInfo>* validTiles,
                                                               bool isForcePlace) {
    // Cleared first, so that after any early return the caller does not find a record from a
    // previous call.
    placed.reset();
    if (at.z < MinimumZ) {
        Log::Error(
            loom::Format("ResourcePlacer.CheckPlacementValid(): Invalid z ({0}). Should be at least {1} for "
                         "checking ground tile underneath. Returning false...",
                         at.z, MinimumZ));
        return false;
    }
    Map* map = CurrentMap();
    if (!map || OutsideMainArea(*map, at, width, depth)) return false;
    // The tile list goes to the map as it came, null included; the ground default used by
    // IsAreaValid is not filled in here.
    return map->TryPlaceObjectAtPosition(width, depth, at, validTiles, placed, isForcePlace);
}

bool ResourcePlacerUtilities::CompareCoreTileInfo(const std::vector<CoreTileInfo>& list, ConstTileRef tile) {
    return RegionalPlaceObjectAlgorithm::IsCoreTileInfoEqualToTileInfo(list, tile);
}

void ResourcePlacerUtilities::PlaceAndInitializeResource(IPlaceable& placeable, Vector3Int coordinate,
                                                         const loom::Guid& guid) {
    placeable.PlaceAndInit(coordinate, guid);
}

std::vector<IPlaceable*> ResourcePlacerUtilities::GenerateResourceList(
    const std::vector<std::shared_ptr<ResourceGenerator>>& generators,
    const std::function<void(const std::vector<IPlaceable*>&)>& callback) {
    std::vector<IPlaceable*> list;
    for (const auto& generator : generators) {
        if (!generator) continue;
        for (IPlaceable* p : generator->Generate()) list.push_back(p);
    }
    if (callback) callback(list);
    return list;
}

void ResourcePlacerUtilities::SortByLargestDimension(std::vector<IPlaceable*>& templates) {
    // Large objects go first, while wide free areas are still left. The sort must be stable: sizes
    // 2, 5, 2 become 5, then the first 2, then the second, whereas an unstable sort could order
    // equal sizes differently between peers. The comparison reads each entry, so the list may not
    // hold null.
    std::stable_sort(templates.begin(), templates.end(), [](const IPlaceable* a, const IPlaceable* b) {
        return a->GetLargestDimension() > b->GetLargestDimension();
    });
}

// The result tells whether the entry is a MapResource, not whether it was placed; the calling
// routine uses it to decide on a frame wait.
bool ResourcePlacerUtilities::PlaceOne(IPlaceable& placeable, const std::vector<CoreTileInfo>& validTiles) {
    const Vector2Int size = placeable.GetSize();
    auto* resource = dynamic_cast<MapResource*>(&placeable);
    Map* map = CurrentMap();
    if (!map) return resource != nullptr;
    // Other placeables only get a free cell and do the rest in PlaceAndInit. For a MapResource the
    // map finds the area and places the object in one call, and the resulting record is handed on.
    if (!resource) {
        Vector3Int cell;
        if (map->TryFindValidArea(static_cast<uint8_t>(size.x), static_cast<uint8_t>(size.y), MinimumZ,
                                  validTiles, cell))
            placeable.PlaceAndInit(cell, RNG::NextGuid());
        else
            LogCannotPlace(placeable);
        return false;
    }
    std::optional<PlacedObjectData> record;
    if (map->TryFindAndPlaceObject(static_cast<uint8_t>(size.x), static_cast<uint8_t>(size.y), MinimumZ,
                                   validTiles, record) &&
        record)
        resource->PlaceAndInit(*record, RNG::NextGuid());
    else
        LogCannotPlace(placeable);
    return true;
}

// Tries the zone's centre only, without searching for another cell. IsOccupied is set on success
// alone, so a zone whose centre was refused still counts as free. The result has the same meaning
// as in PlaceOne.
bool ResourcePlacerUtilities::PlaceOneOnZone(IPlaceable& placeable, Zone& zone,
                                             const std::vector<CoreTileInfo>& validTiles) {
    const Vector2Int size = placeable.GetSize();
    const Vector3Int center = zone.Center();
    auto* resource = dynamic_cast<MapResource*>(&placeable);
    Map* map = CurrentMap();
    if (!map) return resource != nullptr;
    if (!resource) {
        if (map->IsAreaValid(static_cast<uint8_t>(size.x), static_cast<uint8_t>(size.y), center,
                             validTiles)) {
            placeable.PlaceAndInit(center, RNG::NextGuid());
            zone.IsOccupied = true;
        } else {
            LogCannotPlace(placeable);
        }
        return false;
    }
    std::optional<PlacedObjectData> record;
    if (map->TryPlaceObjectAtPosition(static_cast<uint8_t>(size.x), static_cast<uint8_t>(size.y), center,
                                      &validTiles, record, false) &&
        record) {
        resource->PlaceAndInit(*record, RNG::NextGuid());
        zone.IsOccupied = true;
    } else {
        LogCannotPlace(placeable);
    }
    return true;
}

void ResourcePlacerUtilities::PlaceResourceInArea(IPlaceable& placeable, Vector2Int bottomLeft,
                                                  Vector2Int topRight,
                                                  const std::vector<CoreTileInfo>& validTiles) {
    const Vector2Int size = placeable.GetSize();
    // The object's cell is its lower left corner, so its size comes off the upper limit: with a
    // right edge of 20 and a width of 3, the limit for x is 17.
    const Vector2Int maxTopRight{topRight.x - size.x, topRight.y - size.y};
    Vector3Int cell = DrawCell(bottomLeft, maxTopRight);
    int32_t retries = 0;
    while (!IsAreaValid(cell, size, &validTiles)) {
        cell = DrawCell(bottomLeft, maxTopRight);
        // The new cell is drawn before the count is checked, so the last one drawn is never
        // tested. With a limit of 3, a failing search tests three cells but draws four. Moving the
        // check above the draw would change how far the RNG has advanced for everything placed
        // afterwards.
        if (++retries >= AreaRetries) {
            Log::Error(
                loom::Format("Failed to place resource {0} because no valid place can be found after "
                             "checking {1} random spots",
                             placeable.GetAssetID(), AreaRetries));
            return;
        }
    }
    placeable.PlaceAndInit(cell, RNG::NextGuid());
}

void ResourcePlacerUtilities::PlaceRandomly(IPlaceable& placeable,
                                            const std::vector<CoreTileInfo>& validTiles) {
    Map* map = CurrentMap();
    if (!map) return;
    const int32_t width = map->MainArea().Width(), depth = map->MainArea().Depth();
    // Draws over the whole main area without taking off the object's size. A cell too near the far
    // edge is turned down by IsAreaValid and costs a retry: 4 wide at x 97 does not fit into a
    // width of 100.
    auto draw = [&] {
        const int32_t x = RNG::Next(0, width);
        const int32_t y = RNG::Next(0, depth);
        return Vector3Int{x, y, MinimumZ};
    };
    Vector3Int cell = draw();
    int32_t retries = 0;
    while (!IsAreaValid(cell, placeable.GetSize(), &validTiles)) {
        cell = draw();
        if (++retries >= MapRetries) {
            Log::Error(
                loom::Format("Failed to place resource {0} because no valid place can be found after "
                             "checking {1} random spots",
                             placeable.GetAssetID(), MapRetries));
            return;
        }
    }
    placeable.PlaceAndInit(cell, RNG::NextGuid());
}

// The lists are taken by value because the routine is suspended between frames, when a reference
// to a caller's local could already be dangling. The placeables themselves are not copied and must
// live until the routine ends.
loom::Routine ResourcePlacerUtilities::Local_PlaceResources(std::vector<IPlaceable*> templates,
                                                            std::vector<CoreTileInfo> validTiles) {
    for (size_t i = 0; i < templates.size(); ++i) {
        if (!templates[i]) continue;
        const bool isMapResource = PlaceOne(*templates[i], validTiles);
        // The index counts null entries too, but a null entry is skipped before this point and so
        // never causes a wait.
        if (YieldsAfter(static_cast<int32_t>(i), isMapResource)) co_await loom::NextFrame();
    }
}

loom::Routine ResourcePlacerUtilities::Local_PlaceResourceOnRandomMapZone(
    std::vector<IPlaceable*> templates, std::vector<std::shared_ptr<Zone>> zones,
    std::vector<CoreTileInfo> validTiles) {
    // Shuffles the routine's own copy, leaving the caller's order alone. The zones are shared,
    // however, so IsOccupied set here is seen by the caller.
    RNG::Shuffle(zones);
    for (size_t i = 0; i < templates.size(); ++i) {
        // Each template is tied to the zone with its index. With 5 templates and 3 zones, the
        // first three are tried, the fourth is logged and the routine ends without reaching the
        // fifth.
        if (i >= zones.size()) {
            if (templates[i]) LogCannotPlace(*templates[i]);
            co_return;
        }
        // A null on either side uses up the pair; the other half is not matched with a later
        // entry.
        if (!templates[i] || !zones[i]) continue;
        const bool isMapResource = PlaceOneOnZone(*templates[i], *zones[i], validTiles);
        if (YieldsAfter(static_cast<int32_t>(i), isMapResource)) co_await loom::NextFrame();
    }
}

loom::Routine ResourcePlacerUtilities::Local_PlaceResourceAtPosition(IPlaceable* placeable, Vector3Int cell,
                                                                     std::vector<CoreTileInfo> validTiles) {
    Map* map = CurrentMap();
    if (placeable && map) {
        const Vector2Int size = placeable->GetSize();
        std::optional<PlacedObjectData> record;
        // The cell goes straight to the map, with no bounds or z check on this side. Unlike in
        // PlaceOne, each kind of placeable is started from the record.
        if (map->TryPlaceObjectAtPosition(static_cast<uint8_t>(size.x), static_cast<uint8_t>(size.y), cell,
                                          &validTiles, record, false) &&
            record)
            placeable->PlaceAndInit(*record, RNG::NextGuid());
        else
            LogCannotPlace(*placeable);
    }
    // Waits one frame whether or not anything was placed.
    co_await loom::NextFrame();
}

loom::Routine ResourcePlacerUtilities::Local_PlaceResourceInArea(IPlaceable* placeable, Vector2Int bottomLeft,
                                                                 Vector2Int topRight,
                                                                 std::vector<CoreTileInfo> validTiles) {
    if (placeable) PlaceResourceInArea(*placeable, bottomLeft, topRight, validTiles);
    co_return;
}

loom::Routine ResourcePlacerUtilities::Local_PlaceResourcesRandomly(std::vector<IPlaceable*> templates,
                                                                    std::vector<CoreTileInfo> validTiles) {
    for (IPlaceable* placeable : templates) {
        if (placeable) PlaceRandomly(*placeable, validTiles);
    }
    // There is no wait in the loop, so the whole list is placed within one frame. The co_return is
    // what makes this function a coroutine.
    co_return;
}

void ResourcePlacer::Reflect(loom::Fields<ResourcePlacer>& f) {
    f.Inherit<DataAsset>().Add("ValidTiles", &ResourcePlacer::ValidTiles);
}

loom::Routine ResourcePlacer::Local_FasterGenerateResource(
    std::vector<std::shared_ptr<ResourceGenerator>> generators) {
    // All generators draw before the first placement draw, and the sort comes after them, so it
    // changes the order of placing but not what was drawn. The generators parameter lives in the
    // routine's frame and keeps the placeables' owners alive during the wait below.
    auto list = ResourcePlacerUtilities::GenerateResourceList(generators);
    ResourcePlacerUtilities::SortByLargestDimension(list);
    co_await ResourcePlacerUtilities::Local_PlaceResources(std::move(list), ValidTiles);
}

loom::Routine ResourcePlacer::Local_GenerateOnRandomMapZone(
    std::vector<std::shared_ptr<ResourceGenerator>> generators, std::vector<std::shared_ptr<Zone>> zones) {
    // Not sorted by size: templates meet the shuffled zones in the order drawn, so when zones run
    // out it is the last ones drawn that are left over.
    auto list = ResourcePlacerUtilities::GenerateResourceList(generators);
    co_await ResourcePlacerUtilities::Local_PlaceResourceOnRandomMapZone(std::move(list), std::move(zones),
                                                                         ValidTiles);
}

}  // namespace Quillmoor::Maps
