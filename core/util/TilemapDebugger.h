#pragma once
// A debug component: lays a block of tiles into a tile map when it starts,
// and can walk a range of cells, marking each tiled one and lifting the
// tiles of level 2 one level up.

#include <memory>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace loom::tilemap {
class Tilemap;
class TileBase;
}  // namespace loom::tilemap

namespace Quillmoor {

class TilemapDebugger : public loom::Component {
public:
    LOOM_COMPONENT(TilemapDebugger)

    loom::Handle<loom::tilemap::Tilemap> _tileMap;
    int _lowerRange = 0;
    int _upperRange = 0;
    loom::BoundsInt _boundsInt;
    std::vector<std::shared_ptr<loom::tilemap::TileBase>> _tileBaseArray;

    loom::Routine RaiseSecondFloor();

protected:
    void Start() override;
};

}  // namespace Quillmoor
