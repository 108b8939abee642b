/*
 * Works out where players appear after a change of map, and where an entry leads. Entrances
 * register their transforms under an entry id in a list kept per device, and the current map's
 * link list pairs the ids. On leaving, LinkedDestination finds the other map and the key of the
 * entry left by. On arrival, ArrivalPositions turns that key into the linked entry, its registered
 * place and the free tiles around it, so places must be registered before it runs. An empty result
 * means the map's own start is used.
 */
#include "campaigns/portals/MapEntryArrival.h"

#include <algorithm>
#include <utility>

#include "campaigns/zones/TeleportZone.h"
#include "maps/definitions/MapEntryDataSO.h"
#include "maps/definitions/MapEntryLinkListSO.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/model/Map.h"
#include "missions/RoundSteps.h"
#include "net/context/GameContext.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Campaigns {

using Maps::Models::GameContext;

namespace {

// One list per device: a server and a client in one process keep their own.
struct EntryPlace {
    std::string entryId;
    // A handle rather than a pointer: it tests false once the transform is gone, and the lookups
    // pass over such entries.
    loom::Handle<loom::Transform> place;
    MapEntryPlaces::KeepOut keepOut;
};
loom::DeviceValue<std::vector<EntryPlace>> _places;

// The current map's link list; null when it names none.
const Maps::MapEntryLinkListSO* CurrentLinks() {
    Maps::Map* map = GameContext::CurrentMap();
    Maps::MapProfileSO* profile = map ? map->MapProfile : nullptr;
    // A map without links is an ordinary case and stays quiet; a list that is named but not loaded
    // is logged as an error. Callers get null for both.
    if (!profile || profile->_mapEntryLinks.empty()) return nullptr;
    const Maps::MapEntryLinkListSO* links = profile->_mapEntryLinks.Get();
    if (!links)
        loom::Log::Error("MapEntryLinks: the map's link list '" + profile->_mapEntryLinks.key() +
                         "' is not loaded");
    return links;
}

// Hands the teleport zones' questions to the functions below. It stores nothing, so each answer
// follows whichever map is current at the time of the call.
class CurrentMapLinks final : public ITeleportMap {
public:
    std::string GetMapEntryLinkTarget(const std::string& entryId) const override {
        return LinkedEntryId(entryId);
    }
    std::vector<loom::Vector3> FindSurroundingUnoccupiedTiles(loom::Vector3 position,
                                                              int radius) const override {
        return FreeTilesAround(position, radius);
    }
};

}  // namespace

void MapEntryPlaces::Add(const std::string& entryId, loom::Transform* place, KeepOut keepOut) {
    if (entryId.empty() || !place) return;
    // A place stands for one entry at a time, so adding it again replaces its id and its keep-out
    // test. Two places may still share an id; Find then returns the one added first.
    Remove(place);
    _places->push_back({entryId, loom::Handle<loom::Transform>(place), std::move(keepOut)});
}

void MapEntryPlaces::Remove(const loom::Transform* place) {
    // Entries whose transform has gone are swept out along with the one asked for.
    std::erase_if(*_places,
                  [place](const EntryPlace& entry) { return !entry.place || entry.place.Get() == place; });
}

loom::Transform* MapEntryPlaces::Find(const std::string& entryId) {
    for (const EntryPlace& entry : *_places)
        if (entry.entryId == entryId && entry.place) return entry.place.Get();
    return nullptr;
}

// A place that gave no keep-out test, or is not registered, allows every position.
bool MapEntryPlaces::MayArriveAt(const loom::Transform* place, loom::Vector3 position) {
    for (const EntryPlace& entry : *_places)
        if (entry.place && entry.place.Get() == place && entry.keepOut && entry.keepOut(position))
            return false;
    return true;
}

std::string LinkedEntryId(const std::string& entryId) {
    const Maps::MapEntryLinkListSO* links = CurrentLinks();
    if (!links) return {};
    // The link list is searched by entry, so a temporary one carrying just the id serves as the
    // question.
    Maps::MapEntryDataSO from;
    from.EntryId = entryId;
    const Maps::MapEntryDataSO* target = links->GetMapEntryLinkTarget(from);
    return target ? target->EntryId : std::string();
}

// Searches the link groups of the other maps for the entry and takes the first match in list
// order. The key returned is that of the entry being left, not of its target: the map arrived at
// resolves the link itself in ArrivalPositions.
std::optional<EntryDestination> LinkedDestination(const std::string& entryId) {
    const Maps::MapEntryLinkListSO* links = CurrentLinks();
    Maps::Map* map = GameContext::CurrentMap();
    if (!links || !map || !map->MapProfile || entryId.empty()) return std::nullopt;
    const Common::Models::MapId current = map->MapProfile->MapId.ToMapId();
    for (const Maps::MapEntryLinkByMap& group : links->MapEntryLinkList) {
        const Common::Models::MapId there = group.mapInfo.ToMapId();
        // Links grouped under the current map stay within it, so they give no map to change to. An
        // entry listed both there and under another map yields the other map.
        if (there.Equals(current)) continue;
        for (const Maps::MapEntryLink& link : group.List) {
            const Maps::MapEntryDataSO* from = link.EntryData.Get();
            if (from && from->EntryId == entryId) return EntryDestination{there, link.EntryData.key()};
        }
    }
    return std::nullopt;
}

// Turns an entry's id into its asset key, the form in which a map change carries it and
// ArrivalPositions loads it. Both ends of each link are tried, since the entry may be named only
// as a target.
std::string EntryKeyOf(const std::string& entryId) {
    const Maps::MapEntryLinkListSO* links = CurrentLinks();
    if (!links || entryId.empty()) return {};
    for (const Maps::MapEntryLinkByMap& group : links->MapEntryLinkList) {
        for (const Maps::MapEntryLink& link : group.List) {
            for (const auto* ref : {&link.EntryData, &link.TargetEntryData}) {
                const Maps::MapEntryDataSO* entry = ref->Get();
                if (entry && entry->EntryId == entryId) return ref->key();
            }
        }
    }
    return {};
}

// Scans the square around the position row by row, leaving out the centre cell, and returns the
// world positions of the tiles that can be stood on. Radius 2 looks at 24 cells, radius 6 at 168.
std::vector<loom::Vector3> FreeTilesAround(loom::Vector3 position, int radius, bool rimToo) {
    std::vector<loom::Vector3> free;
    Maps::Map* map = GameContext::CurrentMap();
    loom::tilemap::Grid* grid = map ? map->GetGrid() : nullptr;
    if (!grid) return free;
    const Maps::MapAreaData& area = map->MainArea();
    if (!area.TileData) return free;
    // Two cell steps in z make one layer. A cell z of 2 becomes 3, and 3 / 2 gives layer 1, whose
    // ground is then read from layer 0.
    const loom::Vector3Int centre = grid->WorldToCell(position) + loom::Vector3Int{0, 0, 1};
    const int32_t layer = centre.z / 2;
    for (int32_t y = centre.y - radius; y <= centre.y + radius; ++y) {
        for (int32_t x = centre.x - radius; x <= centre.x + radius; ++x) {
            if (x == centre.x && y == centre.y) continue;
            // Tile data is indexed from the area's own corner: cell x 12 in an area that begins at
            // 10 is column 2.
            const int32_t lx = x - area.Position.x, ly = y - area.Position.y;
            // Layer 0 has nothing beneath it to stand on, and the read of layer - 1 below would
            // leave the data.
            if (layer < 1 || !area.TileData->Contains(lx, ly, layer)) continue;
            Maps::TileRef tile = (*area.TileData)(lx, ly, layer);
            // Standing ground: a free cell over a normal tile.
            const Maps::TileRef ground = (*area.TileData)(lx, ly, layer - 1);
            const Maps::TileAreaType below = ground.TileAreaType;
            if (rimToo) {
                // The rim is walked like the ground it edges, though the
                // placement of objects keeps it free (its cells hold no valid
                // size): nothing must stand on the cell, and ground lie below.
                if (tile.TileType != Maps::TileType::EMPTY || ground.TileType != Maps::TileType::Ground ||
                    (below != Maps::TileAreaType::Normal && below != Maps::TileAreaType::Edge))
                    continue;
            } else if (tile.IsOccupied() || below != Maps::TileAreaType::Normal) {
                continue;
            }
            free.push_back(tile.WorldPosition);
        }
    }
    return free;
}

std::vector<loom::Vector3> ArrivalPositions(const std::string& mapEntryKey) {
    if (!CurrentLinks()) return {};  // this map links nothing: its own start
    // The key names the entry the players left by on the previous map; the place to look for here
    // is the one linked to it.
    const Maps::MapEntryDataSO* left = loom::AssetRef<Maps::MapEntryDataSO>(mapEntryKey).Get();
    if (!left) {
        loom::Log::Error("MapEntryLinks: no map entry '" + mapEntryKey +
                         "'; the players arrive at the map's start");
        return {};
    }
    const std::string target = LinkedEntryId(left->EntryId);
    loom::Transform* place = target.empty() ? nullptr : MapEntryPlaces::Find(target);
    if (!place) {
        loom::Log::Warning("MapEntryLinks: the map holds no place of the entry '" + target + "' linked to '" +
                           left->EntryId + "'; the players arrive at the map's start");
        return {};
    }
    // Out to a few cells further when the place keeps its nearest tiles free
    // (an open cave's zone would take the players straight back).
    constexpr int kArrivalRadius = 2, kFurthestArrivalRadius = 6;
    // A place laid on the ground (a cave stands on layer 0, at z 0) is looked
    // at from the layer the players walk on, above it (z 2).
    constexpr float kWalkingZ = 2.0f;
    loom::Vector3 at = place->position();
    // Only raises the height: a place at z 0 is looked at from 2, one at z 3 stays at 3.
    at.z = std::max(at.z, kWalkingZ);
    // The search stops at the first radius that leaves a tile, so players land as near the place
    // as its keep-out test allows.
    for (int radius = kArrivalRadius; radius <= kFurthestArrivalRadius; ++radius) {
        // A map of trees keeps little ground off its rim: arrivals stand on it too.
        std::vector<loom::Vector3> free = FreeTilesAround(at, radius, true);
        std::erase_if(free,
                      [place](loom::Vector3 tile) { return !MapEntryPlaces::MayArriveAt(place, tile); });
        if (!free.empty()) return free;
    }
    loom::Log::Warning("MapEntryLinks: no free tile to arrive on beside the entry '" + target +
                       "'; the players arrive at the map's start");
    return {};
}

void InstallMapEntryLinks() {
    // The static object outlives every use of the pointer, and installing twice sets the same one
    // again.
    static CurrentMapLinks links;
    teleportMap = &links;
    Missions::SpawnPlayersStep::arrivalPositions = [](const std::string& key) {
        return ArrivalPositions(key);
    };
}

}  // namespace Quillmoor::Campaigns
