#pragma once
// The builders the room-propagation dungeon consults for every proposal: the
// first room, whether a room's rectangle is free, an L-shaped tunnel from the
// proposing room to the new one, and the painting of rooms and tunnels.
// DungeonBuilder paints rectangles; DungeonBuilderSakura paints a single
// petal inside the same rectangle. Draws come from the shared RNG in a fixed
// order (they are part of what every peer must repeat).

#include <cstdint>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "dungeons/propagation/GenerateDungeonStructure.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::DungeonGeneration {

class DungeonBuilder : public DataAsset {
public:
    using RoomInfo = GenerateDungeonStructure::RoomInfo;
    using RoomRef = GenerateDungeonStructure::RoomRef;
    using RoomPath = GenerateDungeonStructure::RoomPath;
    using RoomQueue = GenerateDungeonStructure::RoomQueue;

    ~DungeonBuilder() override = default;
    static void Reflect(Fields<DungeonBuilder>& f) { f.Inherit<DataAsset>(); }

    GenerateDungeonStructure* DungeonInfo = nullptr;
    // The legs of the last tunnel path tested.
    Vector2Int tunnelHorStartPoint, tunnelHorEndPoint;
    Vector2Int tunnelVerStartPoint, tunnelVerEndPoint;

    virtual RoomRef GetFirstRoomInfo();
    virtual bool IsRoomValid(Vector2Int startCorner, Vector2Int endCorner);
    virtual bool IsTunnelValid(const RoomQueue& currentRoomQueue);
    virtual int32_t BuildRoom(int32_t currentRoomCount, const RoomQueue& currentRoomQueue,
                              Vector2Int startCorner, Vector2Int endCorner, RoomPath* directPath,
                              RoomPath* branchedPath);
    virtual void BuildTunnel(const RoomQueue& currentRoomQueue);
    virtual int32_t PosToCell(int32_t tile) const { return DungeonInfo->PosToCell(tile); }
    virtual Vector2Int TileToCell(Vector2Int tile) const { return DungeonInfo->TileToCell(tile); }

    // Candidate turning points of a tunnel from `parent` to `child`: leaving
    // the parent vertically (first list) or horizontally (second list).
    void GetValidTurningPoints(const RoomInfo& parent, const RoomInfo& child,
                               std::vector<Vector2Int>& verticalToParent,
                               std::vector<Vector2Int>& verticalToChild) const;
    bool IsTunnelPathValid(Vector2Int turningPoint, bool firstList, const RoomInfo& parent,
                           const RoomInfo& child);

protected:
    // Appends the new room to its chain (a new chain for the first room or a
    // branch).
    void UpdateRoomInfo(const RoomQueue& q, RoomPath* directPath, RoomPath* branchedPath);
    bool IsCellFreeFor(int32_t i, int32_t j, int32_t parentIndex) const;
};

class DungeonBuilderSakura : public DungeonBuilder {
public:
    Vector2Int RoomVertices;
    Vector2Int RoomShapeStrength;
    float RoomSize = 1.0f;
    static void Reflect(Fields<DungeonBuilderSakura>& f) {
        f.Inherit<DungeonBuilder>()
            .Add("RoomVertices", &DungeonBuilderSakura::RoomVertices)
            .Add("RoomShapeStrength", &DungeonBuilderSakura::RoomShapeStrength)
            .Add("RoomSize", &DungeonBuilderSakura::RoomSize);
    }
    // Vertices of 3 to 256 and strengths of 0 to 64, each smallest first,
    // and a size within (0, 4].
    std::string CheckValues() const;

    bool IsRoomValid(Vector2Int startCorner, Vector2Int endCorner) override;
    int32_t BuildRoom(int32_t currentRoomCount, const RoomQueue& currentRoomQueue, Vector2Int startCorner,
                      Vector2Int endCorner, RoomPath* directPath, RoomPath* branchedPath) override;

    // The petal's outline around the room (three draws: points, ripple,
    // direction).
    std::vector<loom::Vector2> GetShapeVertices(const RoomInfo& room) const;
    // The even-odd rule.
    static bool IsPointInShape(loom::Vector2 point, const std::vector<loom::Vector2>& outline);
};

}  // namespace Quillmoor::DungeonGeneration
