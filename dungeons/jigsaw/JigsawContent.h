#pragma once
// The shipped jigsaw set: a 4 × 4 centre with a connector on each side (Red
// left and right, Blue up and down) and three link pieces joining Red to Red
// and Blue to Blue, at most 10 pieces before scaling.

#include "dungeons/jigsaw/JigsawGenerator.h"

namespace Quillmoor::DungeonGeneration {

// Makes the piece templates under `templates` (an inactive holder) and gives
// them to `generator`.
void ShippedJigsawSet(JigsawGenerator& generator, loom::GameObject* templates);

}  // namespace Quillmoor::DungeonGeneration
