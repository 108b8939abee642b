#pragma once
// Creates a room's per-cell arrays and copies rooms, walls, tunnels and their
// pre-spawned objects into the main area's tile grid, every x and y shifted by
// the dungeon's paint offset. A later painting overrides an earlier one on the
// same tile, so floors painted after walls win. Writes outside the grid are
// dropped by the GridWriter (one error line per step).

#include <array>
#include <memory>
#include <string>

#include "dungeons/DungeonRoom.h"

namespace Quillmoor::DungeonGeneration {

using SectionGroupArray = std::array<std::shared_ptr<DungeonSectionGroup>, 4>;

struct RoomGenerationUtility {
    static void InitTileArrays(Array3<Maps::AreaType>& areaTypeArray,
                               Array3<Maps::TileAreaType>& tileAreaTypeArray,
                               Array3<Maps::TileType>& tileTypeArray, Array3<int32_t>& tileIdArray,
                               Vector3Int size, Maps::AreaType areaType, Maps::TileAreaType tileAreaType,
                               Maps::TileType tileType, int32_t id);
    static void InitCarpetArrays(Array3<std::vector<Maps::TileInfo>>& carpets, Vector3Int size,
                                 Maps::AreaType areaType, Maps::TileAreaType tileAreaType,
                                 Maps::TileType tileType, int32_t id);
    static void InitEmptyPrefabIdArray(Array3<std::string>& prefabIdArray,
                                       Array3<Maps::MapValueDictionary>& preSpawnInfoArray, Vector3Int size,
                                       const std::string& defaultPrefabId,
                                       const Maps::MapValueDictionary& defaultPreSpawnInfo);

    static void PaintRoomNow(const DungeonRoom& room, GridWriter& writer, int32_t paintOffset);
    static void PaintWallNow(const DungeonRoom& room, GridWriter& writer, int32_t paintOffset);
    // False when the room has no pre-spawn arrays.
    static bool PreSpawnPrefabsNow(const DungeonRoom& room, GridWriter& writer, int32_t paintOffset);

    static loom::Routine PaintRooms(const SectionGroupArray& groups, GridWriter& writer, int32_t paintOffset);
    static loom::Routine CreateWalls(const SectionGroupArray& groups, GridWriter& writer,
                                     int32_t paintOffset);
    static loom::Routine PaintWalls(const SectionGroupArray& groups, GridWriter& writer, int32_t paintOffset);
    static loom::Routine PreSpawnPrefabs(const SectionGroupArray& groups, GridWriter& writer,
                                         int32_t paintOffset);
};

struct TunnelGenerationUtility {
    static void PaintTunnel(const DungeonTunnel& tunnel, Maps::TileAreaType areaType, GridWriter& writer,
                            int32_t paintOffset);
    static loom::Routine PaintTunnels(const SectionGroupArray& groups, Maps::TileAreaType tunnelTileAreaType,
                                      GridWriter& writer, int32_t paintOffset);
};

}  // namespace Quillmoor::DungeonGeneration
