/*
 * Looks up the current map on each call, so a map change is seen at once.
 */
#include "dungeons/CurrentMapGrid.h"

#include "maps/model/Map.h"
#include "net/context/GameContext.h"

namespace Quillmoor::DungeonGeneration {

loom::tilemap::Grid* CurrentMapGrid() {
    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    return map ? map->GetGrid() : nullptr;
}

}  // namespace Quillmoor::DungeonGeneration
