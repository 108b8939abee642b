/*
 * Each room holds its tiles in arrays counted from its own corner; this code fills them with
 * defaults, then stamps them on the grid by adding the corner, the bottom layer and the paint
 * offset. SetTileData does that copy for floors and walls, while pre-spawned objects and tunnels
 * write their own tile fields. The routines walk the groups, skip null ones and spread the work
 * over frames. Tunnels have to be painted after walls, because PaintTunnel opens walls already on
 * the grid and a later wall painting would close them again.
 */
#include "dungeons/RoomGenerationUtility.h"

#include "dungeons/DungeonSectionGroup.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::DungeonGeneration {

using Maps::AreaType;
using Maps::TileAreaType;
using Maps::TileType;

void RoomGenerationUtility::InitTileArrays(Array3<AreaType>& area, Array3<TileAreaType>& tileArea,
                                           Array3<TileType>& type, Array3<int32_t>& id, Vector3Int size,
                                           AreaType areaType, TileAreaType tileAreaType, TileType tileType,
                                           int32_t tileId) {
    area = Array3<AreaType>(size, areaType);
    tileArea = Array3<TileAreaType>(size, tileAreaType);
    // Only layer 0 receives tileType, while the area, tile area and id fill every layer. A 4 × 3 ×
    // 2 room gets 12 cells of tileType and 12 EMPTY ones above them.
    type = Array3<TileType>(size, TileType::EMPTY);
    id = Array3<int32_t>(size, tileId);
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y)
            if (size.z > 0) type(x, y, 0) = tileType;
}

void RoomGenerationUtility::InitCarpetArrays(Array3<std::vector<Maps::TileInfo>>& carpets, Vector3Int size,
                                             AreaType areaType, TileAreaType tileAreaType, TileType tileType,
                                             int32_t id) {
    carpets = Array3<std::vector<Maps::TileInfo>>(size);
    // The array has been replaced by now, so even a room without layers drops its old carpets. The
    // return keeps the loop from touching a layer 0 that does not exist.
    if (size.z <= 0) return;
    Maps::TileInfo record;
    record.TileType = tileType;
    record.AreaType = areaType;
    record.TileAreaType = tileAreaType;
    record.TileId = id;
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y) carpets(x, y, 0) = {record};
}

// Both arrays must get the same size: PreSpawnPrefabsNow checks bounds on the ids alone and then
// reads the infos at the same cell.
void RoomGenerationUtility::InitEmptyPrefabIdArray(Array3<std::string>& ids,
                                                   Array3<Maps::MapValueDictionary>& infos, Vector3Int size,
                                                   const std::string& defaultId,
                                                   const Maps::MapValueDictionary& defaultInfo) {
    ids = Array3<std::string>(size, defaultId);
    infos = Array3<Maps::MapValueDictionary>(size, defaultInfo);
}

namespace {
// The offset o shifts x and y but not z: with corner (10, 20, 0) and o = 5, local cell (2, 3, 1)
// lands on tile (17, 28, 1).
template <class Carpets>
void SetTileData(GridWriter& writer, int32_t o, Vector3Int size, Vector3Int bl, const Array3<AreaType>& area,
                 const Array3<TileAreaType>& tileArea, const Array3<TileType>& type,
                 const Array3<int32_t>& id, Carpets* carpets) {
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y)
            for (int z = 0; z < size.z; ++z) {
                // Bounds are checked on the area array alone, so the other arrays, carpets
                // included, must be at least as large. Cells outside it leave their tile
                // untouched.
                if (!area.Contains(x, y, z)) continue;
                Maps::TilePtr tile = writer.At(bl.x + x + o, bl.y + y + o, bl.z + z);
                if (!tile) continue;
                // EMPTY is written like any other type, so a room's upper layers erase what was
                // painted there before.
                tile->TileType = type(x, y, z);
                tile->AreaType = area(x, y, z);
                tile->TileAreaType = tileArea(x, y, z);
                tile->TileId = id(x, y, z);
                if (carpets) {
                    // InitCarpetArrays leaves the world coordinate and position unset; they are
                    // known only once the cell has been matched to a grid tile.
                    for (Maps::TileRef record : (*carpets)(x, y, z)) record.WorldCoord = tile->WorldCoord;
                    for (Maps::TileRef record : (*carpets)(x, y, z))
                        record.WorldPosition = tile->WorldPosition;
                }
            }
}
}  // namespace

void RoomGenerationUtility::PaintRoomNow(const DungeonRoom& room, GridWriter& writer, int32_t o) {
    const Rect& r = room.GetRect();
    // The cast is needed because painting writes world positions into the room's own carpet
    // records, so this call changes a room it takes as const.
    auto& carpets = const_cast<DungeonRoom&>(room).TileCarpetArray;
    SetTileData(writer, o, {r.size.x, r.size.y, room.RoomHeight()},
                {r.bottomLeftPos.x, r.bottomLeftPos.y, room.RoomBottomZPosition()}, room.AreaTypeArray,
                room.TileAreaTypeArray, room.TileTypeArray, room.TileIdArray, carpets ? &*carpets : nullptr);
}

void RoomGenerationUtility::PaintWallNow(const DungeonRoom& room, GridWriter& writer, int32_t o) {
    // The template argument is spelt out because a bare nullptr gives the compiler nothing to
    // deduce Carpets from.
    SetTileData<Array3<std::vector<Maps::TileInfo>>>(
        writer, o, {room.WallSize.x, room.WallSize.y, room.RoomHeight()},
        {room.WallBottomLeftPos.x, room.WallBottomLeftPos.y, room.RoomBottomZPosition()},
        room.WallAreaTypeArray, room.WallTileAreaTypeArray, room.WallTileTypeArray, room.WallTileIdArray,
        nullptr);
}

bool RoomGenerationUtility::PreSpawnPrefabsNow(const DungeonRoom& room, GridWriter& writer, int32_t o) {
    if (room.PreSpawnPrefabIdArray.Empty()) return false;
    const Rect& r = room.GetRect();
    for (int x = 0; x < r.size.x; ++x)
        for (int y = 0; y < r.size.y; ++y)
            for (int z = 0; z < room.RoomHeight(); ++z) {
                const std::string* id = room.PreSpawnPrefabIdArray.At(x, y, z);
                if (!id) continue;
                Maps::TilePtr tile = writer.At(r.bottomLeftPos.x + x + o, r.bottomLeftPos.y + y + o,
                                               room.RoomBottomZPosition() + z);
                if (!tile) continue;
                tile->PreSpawnPrefabId = *id;
                tile->PreSpawnPrefabInfo = room.PreSpawnPrefabInfoArray(x, y, z);
            }
    // True means that the room had arrays, not that a tile was reached. PreSpawnPrefabs uses it to
    // spend a frame only on such rooms.
    return true;
}

// The routine keeps references, not copies, across its pauses, so the groups and the writer must
// outlive it. It spends one frame per room, the last room included.
loom::Routine RoomGenerationUtility::PaintRooms(const SectionGroupArray& groups, GridWriter& writer,
                                                int32_t o) {
    for (const auto& group : groups) {
        if (!group) continue;
        for (const RoomPtr& room : group->Rooms()) {
            PaintRoomNow(*room, writer, o);
            co_await loom::NextFrame();
        }
    }
}

loom::Routine RoomGenerationUtility::PaintWalls(const SectionGroupArray& groups, GridWriter& writer,
                                                int32_t o) {
    for (const auto& group : groups) {
        if (!group) continue;
        for (const RoomPtr& room : group->Rooms()) {
            PaintWallNow(*room, writer, o);
            co_await loom::NextFrame();
        }
    }
}

loom::Routine RoomGenerationUtility::CreateWalls(const SectionGroupArray& groups, GridWriter& writer,
                                                 int32_t o) {
    // Every group finishes creating its walls before the first wall is painted, since PaintWalls
    // reads the arrays and sizes of all of them.
    for (const auto& group : groups)
        if (group) co_await group->CreateRoomWalls();
    co_await PaintWalls(groups, writer, o);
}

loom::Routine RoomGenerationUtility::PreSpawnPrefabs(const SectionGroupArray& groups, GridWriter& writer,
                                                     int32_t o) {
    for (const auto& group : groups) {
        if (!group) continue;
        for (const RoomPtr& room : group->Rooms())
            if (PreSpawnPrefabsNow(*room, writer, o)) co_await loom::NextFrame();
    }
}

void TunnelGenerationUtility::PaintTunnel(const DungeonTunnel& tunnel, TileAreaType areaType,
                                          GridWriter& writer, int32_t o) {
    for (const auto& sub : tunnel.SubTunnels()) {
        if (sub.size.x < 1 || sub.size.y < 1) continue;
        for (int x = sub.bottomLeftPos.x; x < sub.bottomLeftPos.x + sub.size.x; ++x)
            for (int y = sub.bottomLeftPos.y; y < sub.bottomLeftPos.y + sub.size.y; ++y) {
                if (Maps::TilePtr tile = writer.At(x + o, y + o, 0)) {
                    tile->TileType = TileType::Ground;
                    tile->AreaType = AreaType::General;
                    tile->TileAreaType = areaType;
                    tile->TileId = 0;
                }
            }
    }
    // The second pass opens walls beside the finished floor, on every layer. Only the four sides
    // count: a 1 × 1 piece at (3, 4) opens (3, 5), (3, 3), (4, 4) and (2, 4), while a wall at the
    // corner (4, 5) stays.
    const int layers = writer.Layers();
    for (const auto& sub : tunnel.SubTunnels()) {
        if (sub.size.x < 1 || sub.size.y < 1) continue;
        for (int x = sub.bottomLeftPos.x; x < sub.bottomLeftPos.x + sub.size.x; ++x)
            for (int y = sub.bottomLeftPos.y; y < sub.bottomLeftPos.y + sub.size.y; ++y)
                for (int k = 0; k < layers; ++k)
                    for (Vector2Int n : {Vector2Int{x, y + 1}, Vector2Int{x, y - 1}, Vector2Int{x + 1, y},
                                         Vector2Int{x - 1, y}}) {
                        Maps::TilePtr tile = writer.At(n.x + o, n.y + o, k);
                        // The tile area type tells walls from floor, so neighbouring room ground
                        // is left alone. Only the tile type is cleared; an opened tile still
                        // counts as Wall by area.
                        if (tile && tile->TileAreaType == TileAreaType::Wall &&
                            tile->TileType != TileType::EMPTY)
                            tile->TileType = TileType::EMPTY;
                    }
    }
}

loom::Routine TunnelGenerationUtility::PaintTunnels(const SectionGroupArray& groups, TileAreaType areaType,
                                                    GridWriter& writer, int32_t o) {
    for (const auto& group : groups) {
        if (!group) continue;
        for (const TunnelPtr& tunnel : group->GetTunnels()) PaintTunnel(*tunnel, areaType, writer, o);
    }
    // All tunnels are painted in one frame, and this single pause follows even when there are
    // none.
    co_await loom::NextFrame();
}

}  // namespace Quillmoor::DungeonGeneration
