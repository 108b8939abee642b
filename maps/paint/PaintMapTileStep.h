#pragma once
// The build step that paints the built map into the tilemaps of its grid.

#include "maps/paint/TilePainter.h"
#include "maps/steps/BuildStep.h"

namespace Quillmoor::Maps {

class PaintMapTileStep : public BuildStep {
public:
    loom::Handle<ATilePainter> _tilePainter;

    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "PaintMapTileStep"; }
};

}  // namespace Quillmoor::Maps
