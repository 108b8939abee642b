#pragma once
// The build step that paints the built map into the tilemaps of its grid.

#include "maps/paint/TilePainter.h"
#include "maps/steps/BuildStep.h"

namespace Quillmoor::Maps {

class PaintMapTileStep : public BuildStep {
public:
    // Set by code. A step read from a map definition has none: it paints
    // with the painter of the map's scene (the round object carries one).
    loom::Handle<ATilePainter> _tilePainter;

    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "PaintMapTileStep"; }
    static void Reflect(Fields<PaintMapTileStep>& f) { f.Inherit<BuildStep>(); }
    // The painter a run uses on `map`: the step's own, else the first one of
    // the scene that holds the map's grid, leaving out the minimap's.
    ATilePainter* PainterFor(const Map& map) const;
};

}  // namespace Quillmoor::Maps
