#include "maps/paint/PaintMapTileStep.h"

#include <stdexcept>

#include "maps/minimap/MiniMapTilePainter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Maps {

ATilePainter* PaintMapTileStep::PainterFor(const Map& map) const {
    if (ATilePainter* own = _tilePainter.Get()) return own;
    const loom::tilemap::Grid* grid = map.GetGrid();
    loom::Scene* scene = grid ? grid->gameObject()->scene() : nullptr;
    if (!scene) return nullptr;
    // The minimap's painter paints only the minimap's fog from its own build
    // step; given the map's grid it would paint nothing, and the ground would
    // stay bare.
    for (ATilePainter* painter : scene->FindObjectsOfType<ATilePainter>())
        if (!dynamic_cast<MiniMapTilePainter*>(painter)) return painter;
    return nullptr;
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
