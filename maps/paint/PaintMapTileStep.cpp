#include "maps/paint/PaintMapTileStep.h"

#include <stdexcept>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Maps {

ATilePainter* PaintMapTileStep::PainterFor(const Map& map) const {
    if (ATilePainter* own = _tilePainter.Get()) return own;
    const loom::tilemap::Grid* grid = map.GetGrid();
    loom::Scene* scene = grid ? grid->gameObject()->scene() : nullptr;
    return scene ? scene->FindFirstObjectOfType<ATilePainter>() : nullptr;
}

loom::Routine PaintMapTileStep::ExecuteAsync(MapDataSO*) {
    Map* map = _mainMap();
    if (!map || !map->GetGrid()) throw std::runtime_error("there is no current map with a grid to paint");
    ATilePainter* painter = PainterFor(*map);
    if (!painter) throw std::runtime_error("the step has no tile painter and the map's scene holds none");
    painter->Init();
    loom::Routine paint = painter->Paint(*map, *map->GetGrid());
    co_await paint;
    loom::Log::Info("Build Step completed: PaintMapTileStep.");
}

}  // namespace Quillmoor::Maps
