#pragma once
// The answer to a path request.

#include <string>
#include <vector>

#include "platform/engine/Vector3.h"

namespace loom::pathfinding {

class GridNode;

struct Path {
    // From the start point through the node centres to the end point (the
    // requested end when it lies on a walkable node, else the nearest
    // walkable node's centre).
    std::vector<Vector3> vectorPath;
    // Valid until their graph is scanned again.
    std::vector<GridNode*> nodes;
    bool error = false;
    std::string errorLog;
    Vector3 start;
    Vector3 end;
    // World length along vectorPath.
    float length = 0.0f;

    bool IsDone() const { return error || !vectorPath.empty(); }
    // Emptied for a new answer between `from` and `to`, its lists and text
    // keeping their room: paths asked again every few ticks take nothing new.
    void Reset(Vector3 from = {}, Vector3 to = {}) {
        vectorPath.clear();
        nodes.clear();
        error = false;
        errorLog.clear();
        start = from;
        end = to;
        length = 0.0f;
    }
};

}  // namespace loom::pathfinding
