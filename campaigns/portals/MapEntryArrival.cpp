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
loom::DeviceValue<std::vector<std::pair<std::string, loom::Handle<loom::Transform>>>> _places;

// The current map's link list; null when it names none.
const Maps::MapEntryLinkListSO* CurrentLinks() {
    Maps::Map* map = GameContext::CurrentMap();
    Maps::MapProfileSO* profile = map ? map->MapProfile : nullptr;
    if (!profile || profile->_mapEntryLinks.empty()) return nullptr;
    const Maps::MapEntryLinkListSO* links = profile->_mapEntryLinks.Get();
    if (!links)
        loom::Log::Error("MapEntryLinks: the map's link list '" + profile->_mapEntryLinks.key() +
                         "' is not loaded");
    return links;
}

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

void MapEntryPlaces::Add(const std::string& entryId, loom::Transform* place) {
    if (entryId.empty() || !place) return;
    Remove(place);
    _places->emplace_back(entryId, loom::Handle<loom::Transform>(place));
}

void MapEntryPlaces::Remove(const loom::Transform* place) {
    std::erase_if(*_places,
                  [place](const auto& entry) { return !entry.second || entry.second.Get() == place; });
}

loom::Transform* MapEntryPlaces::Find(const std::string& entryId) {
    for (const auto& [id, place] : *_places)
        if (id == entryId && place) return place.Get();
    return nullptr;
}

std::string LinkedEntryId(const std::string& entryId) {
    const Maps::MapEntryLinkListSO* links = CurrentLinks();
    if (!links) return {};
    Maps::MapEntryDataSO from;
    from.EntryId = entryId;
    const Maps::MapEntryDataSO* target = links->GetMapEntryLinkTarget(from);
    return target ? target->EntryId : std::string();
}

std::vector<loom::Vector3> FreeTilesAround(loom::Vector3 position, int radius) {
    std::vector<loom::Vector3> free;
    Maps::Map* map = GameContext::CurrentMap();
    loom::tilemap::Grid* grid = map ? map->GetGrid() : nullptr;
    if (!grid) return free;
    const Maps::MapAreaData& area = map->MainArea();
    if (!area.TileData) return free;
    const loom::Vector3Int centre = grid->WorldToCell(position) + loom::Vector3Int{0, 0, 1};
    const int32_t layer = centre.z / 2;
    for (int32_t y = centre.y - radius; y <= centre.y + radius; ++y) {
        for (int32_t x = centre.x - radius; x <= centre.x + radius; ++x) {
            if (x == centre.x && y == centre.y) continue;
            const int32_t lx = x - area.Position.x, ly = y - area.Position.y;
            if (layer < 1 || !area.TileData->Contains(lx, ly, layer)) continue;
            Maps::TileRef tile = (*area.TileData)(lx, ly, layer);
            // Standing ground: a free cell over a normal tile.
            if (tile.IsOccupied() ||
                (*area.TileData)(lx, ly, layer - 1).TileAreaType != Maps::TileAreaType::Normal)
                continue;
            free.push_back(tile.WorldPosition);
        }
    }
    return free;
}

std::vector<loom::Vector3> ArrivalPositions(const std::string& mapEntryKey) {
    if (!CurrentLinks()) return {};  // this map links nothing: its own start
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
    constexpr int kArrivalRadius = 2;
    return FreeTilesAround(place->position(), kArrivalRadius);
}

void InstallMapEntryLinks() {
    static CurrentMapLinks links;
    teleportMap = &links;
    Missions::SpawnPlayersStep::arrivalPositions = [](const std::string& key) {
        return ArrivalPositions(key);
    };
}

}  // namespace Quillmoor::Campaigns
