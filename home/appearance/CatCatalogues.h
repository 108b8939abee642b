#pragma once
// The four cat sprite catalogues and sprite libraries of the data manager
// (empty without one).

#include <memory>
#include <vector>

#include "core/data/DisplayMirelSpriteData.h"
#include "platform/render/SpriteLibrary.h"

namespace Quillmoor::Home {

struct CatCatalogues {
    std::vector<DisplayMirelSpriteData*> catalogues;
    std::vector<std::shared_ptr<loom::render::SpriteLibraryAsset>> libraries;

    static CatCatalogues Fetch();
};

}  // namespace Quillmoor::Home
