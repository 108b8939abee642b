#pragma once
// The room-propagation dungeon: a map algorithm that grows rectangular rooms
// joined by L-shaped tunnels on the main area, outward from a first room in
// the middle. Every built room proposes RoomExpansionCount rooms around it at
// random angles; proposals are taken first in, first out, so the dungeon
// spreads ring by ring. A proposal is built when the chain of rooms it
// extends stays short enough, its rectangle is free in the coarse occupancy
// grid and a tunnel back to its proposer can be laid (the builder decides).
// At the end the chains become the map's zone graph, the far end of the
// longest chain becomes the entry room, and every room gets its edge and
// wall rings.
//
// Every draw comes from the shared RNG in a fixed order and count, and the
// angles use our own single-precision trigonometry, so every peer grows the
// same dungeon.

#include <cstdint>
#include <memory>
#include <vector>

#include "dungeons/DungeonUtility.h"
#include "maps/model/TileEnums.h"
#include "maps/steps/MapAlgorithm.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Maps {
class MapProfileSO;
}

namespace Quillmoor::DungeonGeneration {

class DungeonBuilder;

class GenerateDungeonStructure : public Maps::MapAlgorithm {
public:
    // Bounds of the asset's values, which come with downloaded content.
    static constexpr int32_t MaxCellCount = 1024;
    static constexpr int32_t MaxRoomCount = 4096;
    static constexpr int32_t MaxExpansionCount = 64;
    static constexpr int32_t MaxThickness = 64;

    class RoomInfo {
    public:
        RoomInfo() = default;
        RoomInfo(int32_t index, Vector2Int center, int32_t width, int32_t depth)
            : Index(index), Center(center), Width(width), Depth(depth) {}
        int32_t Index = -2;  // the room's number once built; −2 for a proposal
        Vector2Int Center;
        int32_t Width = 0;
        int32_t Depth = 0;

        int32_t Left() const { return Center.x - Width / 2; }
        int32_t Right() const { return Center.x + Width / 2; }
        int32_t Bottom() const { return Center.y - Depth / 2; }
        int32_t Top() const { return Center.y + Depth / 2; }
        Vector2Int BottomLeftCorner() const { return {Left(), Bottom()}; }
        Vector2Int TopRightCorner() const { return {Right(), Top()}; }
        Vector2Int BottomRightCorner() const { return {Right(), Bottom()}; }
        Vector2Int TopLeftCorner() const { return {Left(), Top()}; }
    };
    using RoomRef = std::shared_ptr<RoomInfo>;
    using RoomPath = std::vector<RoomRef>;

    class RoomQueue {
    public:
        RoomQueue() = default;
        explicit RoomQueue(RoomRef roomInfo) : RoomInfo(std::move(roomInfo)) {}
        RoomQueue(RoomRef roomInfo, RoomRef parentRoomInfo)
            : RoomInfo(std::move(roomInfo)), ParentRoomInfo(std::move(parentRoomInfo)) {}
        RoomRef RoomInfo;
        RoomRef ParentRoomInfo;  // none for the first room
    };

    GenerateDungeonStructure();

    Maps::MapProfileSO* MapProfile = nullptr;  // carried with the asset, not read
    std::shared_ptr<DungeonGeneration::DungeonBuilder> DungeonBuilder;
    Vector2Int DungeonSize;
    Maps::MapAreaData* mapAreaData = nullptr;
    int32_t CellCount = 20;
    Vector2Int RoomLength;
    Vector2Int RoomDistance;
    int32_t RoomExpansionCount = 5;
    int32_t RoomExpansionAngle = 0;
    int32_t RoomMargin = 1;
    int32_t RoomEdgeThickness = 0;
    int32_t RoomWallThickness = 0;
    int32_t TunnelInnerMargin = 1;
    int32_t TunnelOuterMargin = 1;
    int32_t TunnelWidth = 2;
    int32_t TunnelEdgeThickness = 0;
    int32_t TunnelWallThickness = 0;
    int32_t RoomTotalThreshold = 20;
    int32_t PathLengthThreshold = 5;
    int32_t DeadEndThreshold = 5;

    // A definition names its builder by key instead.
    loom::AssetRef<DungeonGeneration::DungeonBuilder> DungeonBuilderAsset;

    const char* KindName() const override { return "GenerateDungeonStructure"; }
    loom::Routine ExecuteAsyn(Maps::IMap* map, Runner* runner) override;
    static void Reflect(loom::Fields<GenerateDungeonStructure>& f);
    // The bounds of the values; empty when every one is within them.
    // `requireBuilder` also asks for the builder itself (a run needs it; a
    // read definition only names it).
    std::string ValueProblem(bool requireBuilder) const;
    std::string CheckValues() const;

    // Occupancy grid: 0 free, n > 0 the room of Index n, −1 a tunnel.
    int32_t CellLength() const;
    int32_t PosToCell(int32_t tile) const;
    Vector2Int TileToCell(Vector2Int tile) const;
    bool CellInGrid(int32_t i, int32_t j) const { return i >= 0 && j >= 0 && i < CellCount && j < CellCount; }
    int32_t& CellData(int32_t i, int32_t j) {
        return _cellData[static_cast<size_t>(i) * static_cast<size_t>(CellCount) + static_cast<size_t>(j)];
    }
    int32_t CellData(int32_t i, int32_t j) const {
        return _cellData[static_cast<size_t>(i) * static_cast<size_t>(CellCount) + static_cast<size_t>(j)];
    }
    // The cell of a tile, when it lies in the grid; null otherwise.
    int32_t* CellOfTile(int32_t x, int32_t y);

    // The chains of rooms, each from the first room.
    std::vector<RoomPath>& Paths() { return _roomInfo; }
    const std::vector<RoomPath>& Paths() const { return _roomInfo; }
    int32_t CurrentRoomCount() const { return _currentRoomCount; }

    // Tile writers of the builders, on the main area; a write outside it is
    // skipped (one error line per run).
    void SetTileData(int32_t x, int32_t y, Maps::TileType tileType, Maps::AreaType areaType);
    void SetBridgeTile(int32_t x, int32_t y);
    void SetEdgeTile(Vector2Int bottomLeftCorner, Vector2Int topRightCorner, bool isTunnel);

    // The geometry of the proposals, in single precision.
    static float GetMinimalRoomDistance(float direction, float width, float height);
    static Vector2Int MoveVector(Vector2Int position, float degrees, float distance);
    // The degrees of each proposal direction (draws from RNG).
    std::vector<int32_t> GetRoomCenterDirections() const;

    // False (with an error line) when a value is outside its bounds.
    bool ValidateParameters() const;

private:
    loom::Routine DungeonInitiation();
    loom::Routine DungeonPropagation(RoomQueue startRoomQueue);
    loom::Routine DungeonTermination();
    bool IsPathLengthWithinThreshold(const RoomQueue& q, RoomPath*& directPath, RoomPath*& branchedPath);
    bool IsDeadEndWithinThreshold(const RoomQueue& q, const RoomPath* directPath,
                                  const RoomPath* branchedPath) const;
    void TryFindValidExpandRoomCenters(const RoomRef& parent, std::vector<RoomQueue>& out) const;
    bool IsValidRoomCenter(Vector2Int center) const;
    void TryAssignEdgeTile(int32_t x, int32_t y, Maps::TileAreaType tileAreaType, int32_t tileId);
    Maps::TilePtr Tile(int32_t x, int32_t y, int32_t layer);

    std::vector<int32_t> _cellData;
    std::vector<RoomPath> _roomInfo;
    int32_t _currentRoomCount = 0;
    std::unique_ptr<GridWriter> _writer;
};

}  // namespace Quillmoor::DungeonGeneration
