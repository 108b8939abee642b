#pragma once
// The four cat sprite catalogues and sprite libraries of the data manager
// (empty without one). A data manager whose content brings catalogues but no
// libraries (the embedded default content) gets the art set's libraries:
// every part of a catalogue is the drawing "CatFront.<sprite id>" on a
// front-facing rig and "CatBack.<sprite id>" on a back-facing one (the front
// drawing where the back has none of its own). A right-facing rig takes the
// other side's drawing of a left/right pair ("_L" and "_R"), whose place the
// catalogue mirrors. The death marks and the weapon slot get no drawing: the
// death sequence and the weapon display show them.

#include <memory>
#include <string>
#include <vector>

#include "core/data/DisplayMirelSpriteData.h"
#include "platform/render/SpriteLibrary.h"

namespace Quillmoor::Home {

struct CatCatalogues {
    std::vector<DisplayMirelSpriteData*> catalogues;
    std::vector<std::shared_ptr<loom::render::SpriteLibraryAsset>> libraries;

    static CatCatalogues Fetch();
};

// The art set's library of the catalogue of rig `rig` (0 back-left, 1
// front-left, 2 front-right, 3 back-right).
std::shared_ptr<loom::render::SpriteLibraryAsset> ArtCatLibrary(const DisplayMirelSpriteData& catalogue,
                                                                int rig);
// The drawing a part of rig `rig` is drawn from.
std::string ArtCatPartName(const std::string& spriteId, int rig);

}  // namespace Quillmoor::Home
