/*
 * Resolves where a map entry leads by first picking the link group of the map being played and
 * then the link whose source has the same entry id. Failed searches are logged, and the target
 * lookup then falls back to the list's default entry.
 */
#include "maps/definitions/MapEntryLinkListSO.h"

#include "core/content/SceneSO.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Maps {

bool MapEntryLinkListSO::TryFindMapEntryLink(const MapEntryDataSO& mapEntryData,
                                             const MapEntryLink*& mapEntryLink) const {
    mapEntryLink = nullptr;
    const Map* map = Models::GameContext::CurrentMap();
    const MapProfileSO* profile = map ? map->MapProfile : nullptr;
    // Without a current map or profile the search still runs, with the id (NONE, 0).
    const Common::Models::MapId current =
        profile ? profile->MapId.ToMapId() : Common::Models::MapId(EPlanetID::NONE, 0);
    const MapEntryLinkByMap* group = nullptr;
    for (const MapEntryLinkByMap& candidate : MapEntryLinkList) {
        if (candidate.mapInfo.ToMapId().Equals(current)) {
            group = &candidate;
            // The first matching group is final: links in a second group for the same map are not
            // searched.
            break;
        }
    }
    if (!group) {
        loom::Log::Error(loom::Format(
            "Cannot find mapEntryLinkByMap in MapEntryLinkList with planet id {0} and biome id {1}!",
            ToString(current.PlanetID), current.GetBiomeID()));
        return false;
    }
    for (const MapEntryLink& link : group->List) {
        const MapEntryDataSO* from = link.EntryData.Get();
        if (from && from->EntryId == mapEntryData.EntryId) {
            // Points into MapEntryLinkList, so it is valid only while that list is unchanged.
            mapEntryLink = &link;
            return true;
        }
    }
    loom::Log::Error("Cannot find target map entry data for " + mapEntryData.EntryId +
                     "! Returning default map entry data");
    return false;
}

// Can return null, when the found link has no target or no default is set.
const MapEntryDataSO* MapEntryLinkListSO::GetMapEntryLinkTarget(const MapEntryDataSO& mapEntryData) const {
    const MapEntryLink* link = nullptr;
    if (TryFindMapEntryLink(mapEntryData, link)) return link->TargetEntryData.Get();
    return _defaultMapEntryData.Get();
}

}  // namespace Quillmoor::Maps
