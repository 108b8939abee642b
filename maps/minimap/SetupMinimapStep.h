#pragma once
// The build step that puts the built map on the minimap and starts its fog.
// It runs on every peer after the tiles are filled; a peer whose scene has no
// minimap (the headless server) logs that and goes on.

#include "maps/steps/BuildStep.h"

namespace Quillmoor::Maps {

class SetupMinimapStep : public BuildStep {
public:
    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "SetupMinimapStep"; }
    static void Reflect(Fields<SetupMinimapStep>& f) { f.Inherit<BuildStep>(); }

private:
    static loom::Routine SetupMinimap();
};

}  // namespace Quillmoor::Maps
