#pragma once
// Which map entry leads to which, per map: a teleport zone asks for the target
// of its own entry and then looks for the zone that carries that target, so
// one entry asset serves several maps with different links.

#include <functional>
#include <string>
#include <vector>

#include "core/data/MapDefinitions.h"
#include "maps/definitions/MapEntryDataSO.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Maps {

struct MapEntryLink {
    loom::AssetRef<MapEntryDataSO> EntryData;
    loom::AssetRef<MapEntryDataSO> TargetEntryData;
    static void Reflect(Fields<MapEntryLink>& f) {
        f.Add("EntryData", &MapEntryLink::EntryData).Add("TargetEntryData", &MapEntryLink::TargetEntryData);
    }
};

struct MapEntryLinkByMap {
    MapIdData mapInfo;
    std::vector<MapEntryLink> List;
    static void Reflect(Fields<MapEntryLinkByMap>& f) {
        f.Add("mapInfo", &MapEntryLinkByMap::mapInfo).Add("List", &MapEntryLinkByMap::List);
    }
};

class MapEntryLinkListSO : public DataAsset {
public:
    loom::AssetRef<MapEntryDataSO> _defaultMapEntryData;
    std::vector<MapEntryLinkByMap> MapEntryLinkList;

    // The first link from `mapEntryData` (by id) in the first group of the
    // current map; false with an error line when the map has no group or the
    // group no such link.
    bool TryFindMapEntryLink(const MapEntryDataSO& mapEntryData, const MapEntryLink*& mapEntryLink) const;
    // The link's target, else the default target.
    const MapEntryDataSO* GetMapEntryLinkTarget(const MapEntryDataSO& mapEntryData) const;

    static void Reflect(Fields<MapEntryLinkListSO>& f) {
        f.Inherit<DataAsset>()
            .Add("_defaultMapEntryData", &MapEntryLinkListSO::_defaultMapEntryData)
            .Add("MapEntryLinkList", &MapEntryLinkListSO::MapEntryLinkList);
    }
};

// Asks the map's players to be placed by a map entry; nothing sends it yet.
struct ServerRequestUpdatePlayerSpawnPositionByMapEntryEvent {
    std::function<void(const std::vector<loom::Vector3>&)> OnPlayerPositionAssigned;
};

}  // namespace Quillmoor::Maps
