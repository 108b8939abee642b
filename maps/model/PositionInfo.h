#pragma once
// Named positions of a room. The stamping of a room writes the shifted
// (world-space) values into these very records and registers the same records
// with the map, so they are shared between the room asset and the map.

#include <optional>
#include <vector>

#include "platform/engine/Vector3.h"

namespace Quillmoor::Maps {

class PositionInfo {
public:
    PositionInfo() = default;
    explicit PositionInfo(loom::Vector3 position) : Position(position) {}
    loom::Vector3 Position;
    loom::Vector3 ShiftedPosition;  // (0, 0, 0) until stamped
};

class PositionListInfo {
public:
    PositionListInfo() = default;
    explicit PositionListInfo(std::vector<loom::Vector3> positions) : Positions(std::move(positions)) {}
    std::vector<loom::Vector3> Positions;
    std::optional<std::vector<loom::Vector3>> ShiftedPositions;  // absent until stamped
};

}  // namespace Quillmoor::Maps
