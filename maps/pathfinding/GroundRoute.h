#pragma once
// The way a player's character walks to a place over its map's ground tiles,
// searched again twice a second or when the place has moved. Only a wall
// stops a cat (the one tile the map's collision layer fills), so every other
// ground tile is open, the rims too: on a cave map the whole floor round the
// mission's room is rim, and a cat or an enemy that stepped out there is
// walked to and back over it. The tiles, not the server's path-finding
// grids: those also close the rims and a ring round every wall and resource,
// which leaves their open nodes in many small pieces on a mission map. Our
// scripted network client walks its fights with it, and an input script's
// walk to a thing in the world goes round the walls with it.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Vector3.h"

namespace Quillmoor::Maps {

class Map;

class GroundRoute {
public:
    // The next point to walk to from `at` on the way to `to` over the
    // current map's ground; none once there or when no way is found.
    std::optional<loom::Vector3> NextStep(loom::Vector3 at, loom::Vector3 to);

    // How it walks ("a way of 12 tiles", "no way over the ground tiles").
    const std::string& Told() const { return _told; }

private:
    void Search(const Map& map, loom::Vector3 at, loom::Vector3 to);

    const Map* _map = nullptr;
    std::vector<loom::Vector3> _points;
    loom::Vector3 _to;
    std::chrono::steady_clock::time_point _searchedAt;
    std::string _told = "no route asked";
};

}  // namespace Quillmoor::Maps
