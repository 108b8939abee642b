#pragma once
// A map's identity by planet and biome. The biome is kept in the field that
// the planet selects; planets without biomes keep none.

#include <cstdint>

namespace Quillmoor {

enum class EPlanetID : int32_t { Special = 0, Planet1 = 1, Planet2 = 2, Planet3 = 3, NONE = -1, ALL = -2 };
enum class ESpecialEvents : int32_t {
    All = 0,
    Testing = 1,
    Tutorial = 2,
    CurseRoom = 3,
    DEPRECATED_Campaign001 = 4,
    Campaign002_Drill = 5,
    Campaign003_Orb = 6,
    Campaign004_NewHammer = 7,
    Campaign005_Shotgun = 8,
    Campaign006_Boss = 9,
    TrainingRoom = 10,
    Dirty = 11,
    TowerDefence = 12,
    Roguelike = 13,
};
enum class EPlanet1Biomes : int32_t { All = 0, BossRaid = 1, Ruins = 2, Forest = 3, Dungeon = 4 };
enum class EPlanet2Biomes : int32_t { All = 0, BossRaid = 1, Garden = 2, Resident = 3, Forest = 4 };

namespace Common::Models {

class MapId {
public:
    EPlanetID PlanetID = EPlanetID::Special;
    EPlanet1Biomes Planet1Biome = EPlanet1Biomes::All;
    EPlanet2Biomes Planet2Biome = EPlanet2Biomes::All;
    ESpecialEvents SpecialEvents = ESpecialEvents::All;

    MapId() = default;
    MapId(int32_t planetID, int32_t biomeID);
    MapId(EPlanetID planetID, int32_t biomeID) : MapId(static_cast<int32_t>(planetID), biomeID) {}

    void SetBiomeId(int32_t value);
    // The biome of the current planet; 0 for planets without biomes.
    int32_t GetBiomeID() const;
    // Carries the planet and its biome only.
    MapId Clone() const;
    bool Equals(const MapId& other) const;
    bool Equals(int32_t planetID, int32_t biomeID) const;
};

}  // namespace Common::Models
}  // namespace Quillmoor
