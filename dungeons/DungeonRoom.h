/*
 * Rooms and tunnels are linked by pointers: a room keeps a raw pointer to a neighbour on each of
 * four sides and shares ownership of its tunnels, while a tunnel points back at its head and tail
 * rooms without owning them. Size and height have to be settled before the tile arrays are built,
 * since ArraySize is computed from both. SetTileInfo, CreateRoomWalls and ModifyRoom are the
 * virtual steps through which a room type changes the result, and a type that overrides none of
 * them gets the base versions.
 */
#pragma once
// A room of the section-group dungeon and the tunnels between rooms. A room
// describes its own tiles in arrays relative to its rectangle (floors on
// layer 0, props and pre-spawned objects on layer 2); the painting utility
// copies them into the map. Only ModifyRoom, the room's last pass, reads or
// edits the painted map. The room types decide the area type, the pre-spawned
// objects and the walls.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dungeons/MazeAlgorithm.h"
#include "maps/model/TileInfo.h"

namespace Quillmoor::DungeonGeneration {

// The tunnel class below stores room pointers before the room class is defined, so the name has to
// be declared here. The alias is the same concrete class, not a separate interface.
class DungeonRoom;
using IDungeonRoom = DungeonRoom;

class DungeonTunnel {
public:
    // One axis-aligned piece of the tunnel. A tunnel holds a list of these because a bent path
    // can't be covered by a single rectangle.
    struct SubTunnel {
        Vector2Int bottomLeftPos;
        Vector2Int size;
    };

    DungeonTunnel(IDungeonRoom* headRoom, IDungeonRoom* tailRoom, Side headToTailDirection,
                  int32_t tunnelWidth, int32_t minTunnelWidth, int32_t tunnelGapThreshold);

    const std::vector<SubTunnel>& SubTunnels() const { return _subTunnels; }
    Vector2Int HeadPos() const { return _headPos; }
    Vector2Int TailPos() const { return _tailPos; }
    int32_t TunnelWidth() const { return _tunnelWidth; }

private:
    void InitHeadTailPos(const Rect& h, const Rect& t, Side direction, int32_t width);
    void GenerateSubTunnels();
    void GenerateBentSubTunnels(int axis);
    void MergeStraight(int axis);

    std::vector<SubTunnel> _subTunnels;
    // Non-owning on purpose: rooms hold their tunnels through shared_ptr, so an owning pointer
    // back would form a cycle that never frees. Both rooms must outlive any use of these pointers.
    IDungeonRoom* _headRoom;
    IDungeonRoom* _tailRoom;
    Vector2Int _headPos, _tailPos;
    Side _headToTailDirection;
    int32_t _tunnelWidth, _minTunnelWidth, _tunnelGapThreshold;
};

using TunnelPtr = std::shared_ptr<DungeonTunnel>;

// Has no virtual functions, so dynamic_cast can't recover a derived parameter type from a pointer
// to this one; the receiving constructor has to know which type it was given.
struct DungeonRoomParameters {};

class DungeonRoom {
public:
    using PrefabInfo = Maps::MapValueDictionary;

    DungeonRoom(DungeonSectionGroup* parentSectionGroup, SpawnRoomInfoPtr spawnRoomInfo,
                const DungeonRoomParameters* roomParameters = nullptr);
    virtual ~DungeonRoom() = default;

    const Rect& GetRect() const { return _rect; }
    // Editing the rectangle doesn't resize tile arrays that were already built from it.
    Rect& MutableRect() { return _rect; }
    int32_t RoomBottomZPosition() const { return _roomBottomZPosition; }
    int32_t RoomHeight() const { return _roomHeight; }
    Vector2Int SectionPosition() const { return _sectionPosition; }
    // Keyed by side, so a room has at most one tunnel on each side. The shared pointer lets the
    // rooms at both ends hold the same tunnel object.
    const std::map<Side, TunnelPtr>& Tunnels() const { return _tunnels; }
    std::map<Side, TunnelPtr>& MutableTunnels() { return _tunnels; }
    // Dereferences without a check, so the room must have been given a non-null info. Although the
    // method is const, the caller gets a modifiable reference.
    SpawnRoomInfo& RoomInfo() const { return *_roomInfo; }
    DungeonSectionGroup* ParentSectionGroup() const { return _parentSectionGroup; }
    IDungeonRoom* Neighbour(Side side) const;

    Array3<Maps::AreaType> AreaTypeArray;
    Array3<Maps::TileAreaType> TileAreaTypeArray;
    Array3<Maps::TileType> TileTypeArray;
    Array3<int32_t> TileIdArray;
    // Being optional, this separates a room with no carpet data from one whose carpet array exists
    // but has empty cells.
    std::optional<Array3<std::vector<Maps::TileInfo>>> TileCarpetArray;
    // Walls carry their own origin and size, apart from the room rectangle, so wall array indices
    // must not be mixed with room-relative ones.
    Vector2Int WallBottomLeftPos, WallSize;
    Array3<Maps::AreaType> WallAreaTypeArray;
    Array3<Maps::TileAreaType> WallTileAreaTypeArray;
    Array3<Maps::TileType> WallTileTypeArray;
    Array3<int32_t> WallTileIdArray;
    // Absent (empty) unless the room describes pre-spawned objects.
    Array3<std::string> PreSpawnPrefabIdArray;
    Array3<PrefabInfo> PreSpawnPrefabInfoArray;

    virtual loom::Routine SetTileInfo();
    // `writer` reaches the painted map, bounds-checked.
    virtual loom::Routine ModifyRoom(GridWriter& writer, int32_t paintOffset);
    virtual void CreateRoomWalls();
    virtual std::string ToString() const;

    void SetSize(Vector2Int size) { _rect.size = size; }
    // Height is the z extent that ArraySize returns. It starts at 0, which would give arrays no
    // layers, and props on layer 2 need a height of at least 3.
    void SetHeightAndBottomZPosition(int32_t height, int32_t bottomZPosition) {
        _roomHeight = height;
        _roomBottomZPosition = bottomZPosition;
    }
    void SetAdjacentRoom(Side side, IDungeonRoom* room);
    void ConnectRooms(Side side, IDungeonRoom* room);
    loom::Routine SetAllAdjacentRooms();
    void SetAllAdjacentRoomsNow();
    loom::Routine GenerateTunnels(int32_t minTunnelWidth, int32_t maxTunnelWidth, int32_t gapThreshold);
    // Drops only this room's references; a tunnel that another room still holds stays alive there.
    void ClearTunnels() { _tunnels.clear(); }

    std::vector<Vector2Int> GetTunnelAbsolutePositions(Side side, int32_t paintOffset) const;
    std::vector<Vector2Int> GetTunnelEntrancePositions(Side side) const;

protected:
    void InitBaseArrays(Maps::AreaType areaType);
    void InitEmptyPrefabs();
    // Computed afresh on each call: a size of 8 by 6 with height 3 gives {8, 6, 3}.
    Vector3Int ArraySize() const { return {_rect.size.x, _rect.size.y, _roomHeight}; }
    void BuildWalls(Maps::AreaType areaType, int32_t tileId);

    SpawnRoomInfoPtr _roomInfo;
    Rect _rect{{0, 0}, {1, 1}};
    int32_t _roomHeight = 0;
    int32_t _roomBottomZPosition = 0;
    // Null means no neighbour has been set on that side, so check before following. These pointers
    // don't own the rooms.
    IDungeonRoom* _topRoom = nullptr;
    IDungeonRoom* _downRoom = nullptr;
    IDungeonRoom* _leftRoom = nullptr;
    IDungeonRoom* _rightRoom = nullptr;
    DungeonSectionGroup* _parentSectionGroup;
    Vector2Int _sectionPosition;
    std::map<Side, TunnelPtr> _tunnels;

private:
    IDungeonRoom* GetRoom(Side side) const;
};

using RoomPtr = std::shared_ptr<DungeonRoom>;

// The room types.
class EntryDungeonRoom : public DungeonRoom {
public:
    EntryDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info);
    loom::Routine SetTileInfo() override;
};

// Overrides none of the virtual steps, so its tiles and walls come from the base class. The store
// and toilet types below differ from it only in the log name they pass.
class NormalDungeonRoom : public DungeonRoom {
public:
    NormalDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info,
                      const char* logName = "NormalDungeonRoom");
};

class StoreDungeonRoom : public NormalDungeonRoom {
public:
    StoreDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info)
        : NormalDungeonRoom(g, std::move(info), "StoreDungeonRoom") {}
};

class ToiletDungeonRoom : public NormalDungeonRoom {
public:
    ToiletDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info)
        : NormalDungeonRoom(g, std::move(info), "ToiletDungeonRoom") {}
};

class EggDungeonRoom : public DungeonRoom {
public:
    static constexpr int32_t REGULAR_GROUND_RANKING = 0, EMPTY_1_RANKING = 1, EMPTY_2_RANKING = 2,
                             EGG_STAGE_1_RANKING = 3, EGG_STAGE_2_RANKING = 4, EGG_STAGE_3_RANKING = 5,
                             EGG_STAGE_4_RANKING = 6;
    EggDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info);
    loom::Routine SetTileInfo() override;
    loom::Routine ModifyRoom(GridWriter& writer, int32_t paintOffset) override;
    void CreateRoomWalls() override { BuildWalls(Maps::AreaType::EggRoom, 1); }

private:
    // Writing "class" in the parameter declares Cluster on the spot, so this header doesn't need
    // its definition.
    void PaintEggCluster(const class Cluster& cluster);
    int32_t CalculateRanking(const Array3<int32_t>& rankings, int32_t emptyCount, int32_t egg3Count,
                             int32_t centerDistance, int32_t x, int32_t y) const;
    int32_t _boundaryGapThreshold = 3;
    // Both cluster bounds are 1, so the cluster range holds a single value, while eggs per cluster
    // range from 6 to 10.
    int32_t _minEggClusters = 1, _maxEggClusters = 1, _minEggsPerCluster = 6, _maxEggsPerCluster = 10;
    std::map<int32_t, int32_t> _rankingToTileIdMap;
};

class BossDungeonRoom : public DungeonRoom {
public:
    // The only room type here whose constructor accepts parameters; there is no default, so
    // callers must pass a pointer explicitly.
    BossDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info, const DungeonRoomParameters* parameters);
    loom::Routine SetTileInfo() override;
};

class TreasureDungeonRoom : public DungeonRoom {
public:
    TreasureDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info);
    loom::Routine SetTileInfo() override;
};

class CorpseDungeonRoom : public DungeonRoom {
public:
    CorpseDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info);
    loom::Routine SetTileInfo() override;
    loom::Routine ModifyRoom(GridWriter& writer, int32_t paintOffset) override;

private:
    void BlockPassageToSelf(GridWriter& writer, int32_t paintOffset);
};

class EnemyDungeonRoom : public DungeonRoom {
public:
    static constexpr int32_t MIN_MOTHERBOMB_SPAWN_AMOUNT = 2, MAX_MOTHERBOMB_SPAWN_AMOUNT = 4,
                             OFFSET_FROM_ROOM_EDGE = 1, RETRY_LIMIT = 500;
    EnemyDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info);
    loom::Routine SetTileInfo() override;
    loom::Routine ModifyRoom(GridWriter& writer, int32_t paintOffset) override;
    void GenerateMotherBombSpawnCoordinates();
    // Returns a reference to the live list, so it is valid only while the room exists and shows
    // later changes to the list.
    const std::vector<Vector2Int>& MotherBombSpawnCoordinates() const {
        return _motherBombSpawnCoordinatesList;
    }

private:
    // Both helpers are const and return a position by value, so neither can add its pick to the
    // list; the non-const generator has to store it.
    Vector2Int GetRandomUnoccupiedSpawnCoordinates() const;
    Vector2Int GenerateRandomSpawnCoordinates() const;
    std::vector<Vector2Int> _motherBombSpawnCoordinatesList;
};

class DummyDungeonRoom : public DungeonRoom {
public:
    DummyDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info);
    loom::Routine SetTileInfo() override;
    loom::Routine ModifyRoom(GridWriter& writer, int32_t paintOffset) override;
    // Deliberately empty, so this type builds no walls and leaves the wall arrays as they were.
    void CreateRoomWalls() override {}
};

}  // namespace Quillmoor::DungeonGeneration
