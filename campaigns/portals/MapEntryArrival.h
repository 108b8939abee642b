#pragma once
// Map entries of the current map and the links between them: the places
// that carry an entry (teleport zones, cave entrances) put themselves on this
// device's list while they live on the state authority, the current map's
// profile names its link list, and a link leads from an entry left elsewhere
// (a portal's, or another zone's) to a place of this map. What the teleport
// zones and the players' arrival by a portal ask of the map is built on it.
//
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/util/MapId.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

namespace loom {
class Transform;
}

namespace Quillmoor::Campaigns {

class MapEntryPlaces {
public:
    // Where arriving players must not be put: a place whose own zone would
    // take them on again (an open cave's countdown zone) keeps them out of it.
    using KeepOut = std::function<bool(loom::Vector3 position)>;

    static void Add(const std::string& entryId, loom::Transform* place, KeepOut keepOut = {});
    static void Remove(const loom::Transform* place);
    // The first living place of the entry; null when none.
    static loom::Transform* Find(const std::string& entryId);
    // Whether players arriving at `place` may stand at `position`.
    static bool MayArriveAt(const loom::Transform* place, loom::Vector3 position);
};

// The entry id the current map's link list leads to from `entryId`, or the
// list's default; empty when the map has no link list. (The list logs the
// missing group or link.)
std::string LinkedEntryId(const std::string& entryId);

// Where the entry `entryId` of the current map leads off this map: the first
// group of the map's link list for another map that links from that entry,
// with the content key of the entry (what the players leave by). None when
// the map has no link list or no other map links from the entry.
struct EntryDestination {
    Common::Models::MapId mapId;
    std::string entryKey;
};
std::optional<EntryDestination> LinkedDestination(const std::string& entryId);

// The content key of the entry `entryId` as the current map's link list
// names it (in any group); empty when the list names no such entry.
std::string EntryKeyOf(const std::string& entryId);

// World positions of the unoccupied tiles of the current map within
// `radius` cells of the cell above `position`'s cell, that cell left out, in
// row order.
// `rimToo`: the ground's rim (the edge row a rim step paints) counts as
// standing ground as well, and a cell is free when nothing stands on it (the
// placement of objects keeps the rim's cells for itself).
std::vector<loom::Vector3> FreeTilesAround(loom::Vector3 position, int radius, bool rimToo = false);

// Where players that left by the entry of `mapEntryKey` (a content key)
// arrive on the current map: the free tiles around the place of the linked
// entry that the place lets them stand on (further out when the nearest are
// all kept out); none when the map links nothing or holds no such place.
std::vector<loom::Vector3> ArrivalPositions(const std::string& mapEntryKey);

// Installs the current map's links for the teleport zones and the arrival
// of the players by a portal.
void InstallMapEntryLinks();

}  // namespace Quillmoor::Campaigns
