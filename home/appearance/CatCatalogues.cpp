#include "home/appearance/CatCatalogues.h"

#include "core/data/AgentDataManager.h"

namespace Quillmoor::Home {

CatCatalogues CatCatalogues::Fetch() {
    CatCatalogues out;
    if (AgentDataManager* manager = AgentDataManager::Instance()) {
        out.catalogues = manager->GetDisplayMirelSpriteDatas();
        out.libraries = manager->GetSpriteLibraryAssets();
    }
    return out;
}

}  // namespace Quillmoor::Home
