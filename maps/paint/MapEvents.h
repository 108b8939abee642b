/*
 * Carries the grid's tilemaps from MainGrid::Start to the painter that subscribed in
 * FasterTilePainter::Init.
 */
#pragma once
// Hub events of the map layer.

#include <vector>

#include "core/hub/EventType.h"
#include "platform/engine/Handle.h"
#include "platform/tilemap/Tilemap.h"

namespace loom {
class GameObject;
}

namespace Quillmoor::Maps {

struct OnMainGridInstantiateEvent {
    QM_EVENT(OnMainGridInstantiateEvent);
    loom::GameObject* mainGrid = nullptr;
    loom::Handle<loom::tilemap::Tilemap> buildTilemap;
    // Order matters: ConditionalTilePainter searches entry 0 and decorates entry 1.
    std::vector<loom::Handle<loom::tilemap::Tilemap>> groundTilemapList;
};

}  // namespace Quillmoor::Maps
