#pragma once
// The kinds of a map tile. In a filter (CoreTileInfo) `ALL` matches any value;
// it is 1 in TileType and 0 in the other enumerations.

#include <cstdint>

namespace Quillmoor::Maps {

enum class TileType : uint8_t { EMPTY = 0, ALL = 1, Ground = 2, Water = 3, Prop = 4, COUNT = 5 };

enum class AreaType : uint8_t {
    ALL = 0,
    General = 1,
    HomeSpace = 2,
    BossRoom = 3,
    NormalRoom = 4,
    EggRoom = 5,
    EnemyRoom = 6,
    CorpseRoom = 7,
    TreasureRoom = 8,
    EntryRoom = 9,
    CaveEntrance = 10,
    BossRoomEntryRoom = 11,
    SecretBase = 12,
    SocialHub = 13,
    Bridge = 14,
};

enum class TileAreaType : uint8_t {
    ALL = 0,
    Normal = 1,
    Entrance = 2,
    Outside = 3,
    Wall = 4,
    Edge = 5,
    COUNT = 6
};

enum class CarpetType : int32_t { ALL = 0, Grass = 1, Water = 2 };

// The names of the values, as logs show them ("?" outside the enumeration).
const char* TileTypeName(TileType t);
const char* AreaTypeName(AreaType t);
const char* TileAreaTypeName(TileAreaType t);

// Area ids of MapAreasData.
inline constexpr uint8_t MainMapAreaId = 255;
inline constexpr uint8_t SecretBaseMapAreaId = 254;

}  // namespace Quillmoor::Maps
