#pragma once
// The grid of the current map (the game context's), or null without one.

namespace loom::tilemap {
class Grid;
}

namespace Quillmoor::DungeonGeneration {
loom::tilemap::Grid* CurrentMapGrid();
}
