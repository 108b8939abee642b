/*
 * Reads and writes the biome through the one field that PlanetID selects, and builds copying and
 * comparison on that. Assigning PlanetID directly therefore makes GetBiomeID read a different
 * field.
 */
#include "core/util/MapId.h"

namespace Quillmoor::Common::Models {

namespace {
constexpr int32_t kAll = static_cast<int32_t>(EPlanetID::ALL);
}

// PlanetID must be set before SetBiomeId runs, since it picks the field.
MapId::MapId(int32_t planetID, int32_t biomeID) : PlanetID(static_cast<EPlanetID>(planetID)) {
    SetBiomeId(biomeID);
}

void MapId::SetBiomeId(int32_t value) {
    switch (static_cast<int32_t>(PlanetID)) {
        case 0:
            SpecialEvents = static_cast<ESpecialEvents>(value);
            break;
        case 1:
            Planet1Biome = static_cast<EPlanet1Biomes>(value);
            break;
        case 2:
            Planet2Biome = static_cast<EPlanet2Biomes>(value);
            break;
        // Planet3, NONE and ALL have no field, so the value is dropped.
        default:
            break;
    }
}

int32_t MapId::GetBiomeID() const {
    switch (static_cast<int32_t>(PlanetID)) {
        case 0:
            return static_cast<int32_t>(SpecialEvents);
        case 1:
            return static_cast<int32_t>(Planet1Biome);
        case 2:
            return static_cast<int32_t>(Planet2Biome);
        default:
            return 0;
    }
}

MapId MapId::Clone() const {
    // Biome fields of the other planets go back to All in the copy.
    return MapId(static_cast<int32_t>(PlanetID), GetBiomeID());
}

bool MapId::Equals(const MapId& other) const {
    if (PlanetID == EPlanetID::ALL && other.PlanetID == EPlanetID::ALL) return true;
    if (PlanetID != other.PlanetID) return false;
    return GetBiomeID() == other.GetBiomeID();
}

bool MapId::Equals(int32_t planetID, int32_t biomeID) const {
    // GetBiomeID gives 0 for ALL, so without this test (-2, 5) would not match an ALL map. ALL
    // does not match other planets.
    if (planetID == kAll && static_cast<int32_t>(PlanetID) == kAll) return true;
    return planetID == static_cast<int32_t>(PlanetID) && biomeID == GetBiomeID();
}

}  // namespace Quillmoor::Common::Models
