#include "maps/paint/PaintMapTileStep.h"

#include <stdexcept>

#include "platform/engine/Log.h"

namespace Quillmoor::Maps {

loom::Routine PaintMapTileStep::ExecuteAsync(MapDataSO*) {
    Map* map = _mainMap();
    ATilePainter* painter = _tilePainter.Get();
    if (!map || !map->GetGrid()) throw std::runtime_error("there is no current map with a grid to paint");
    if (!painter) throw std::runtime_error("the step has no tile painter");
    painter->Init();
    loom::Routine paint = painter->Paint(*map, *map->GetGrid());
    co_await paint;
    loom::Log::Info("Build Step completed: PaintMapTileStep.");
}

}  // namespace Quillmoor::Maps
