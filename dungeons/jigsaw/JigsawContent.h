#pragma once
// The shipped jigsaw set: a 4 × 4 centre with a connector on each side (Red
// left and right, Blue up and down) and three link pieces joining Red to Red
// and Blue to Blue, at most 10 pieces before scaling.

#include <tuple>
#include <vector>

#include "dungeons/jigsaw/JigsawGenerator.h"

namespace Quillmoor::DungeonGeneration {

// A piece template under `templates` with its connectors (side, colour,
// offset) and `children` child resource slots laid out row by row.
JigsawPiece* MakeJigsawPiece(
    loom::GameObject* templates, const char* name, loom::Vector2Int size,
    const std::vector<std::tuple<ConnectorSide, ConnectorColor, loom::Vector2Int>>& connectors,
    int children = 0);

// Makes the piece templates under `templates` (an inactive holder) and gives
// them to `generator`.
void ShippedJigsawSet(JigsawGenerator& generator, loom::GameObject* templates);

}  // namespace Quillmoor::DungeonGeneration
