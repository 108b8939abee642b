/*
 * Hands out the data manager's cat catalogues and sprite libraries as two parallel lists, and
 * builds the libraries from drawings when the manager has none. The position in the list is the
 * rig number, which decides between back and front drawings and between left and right ones. Built
 * libraries stay in a cache behind a mutex, so later calls share the same objects.
 */
#include "home/appearance/CatCatalogues.h"

#include <map>
#include <mutex>
#include <utility>

#include "core/data/AgentDataManager.h"
#include "platform/render/ArtSprite.h"

namespace Quillmoor::Home {

namespace {
bool IsBack(int rig) {
    return rig == 0 || rig == 3;
}
bool IsRight(int rig) {
    return rig == 2 || rig == 3;
}
}  // namespace

std::string ArtCatPartName(const std::string& spriteId, int rig) {
    std::string id = spriteId;
    // On rigs 2 and 3, "X5_L" becomes "X5_R" and the other way round. The length check also keeps
    // size() - 2 from wrapping on a short id.
    if (IsRight(rig) && id.size() > 2 && id[id.size() - 2] == '_') {
        if (id.back() == 'L')
            id.back() = 'R';
        else if (id.back() == 'R')
            id.back() = 'L';
    }
    if (IsBack(rig) && loom::render::HasArtDrawing("CatBack." + id)) return "CatBack." + id;
    return "CatFront." + id;
}

std::shared_ptr<loom::render::SpriteLibraryAsset> ArtCatLibrary(const DisplayMirelSpriteData& catalogue,
                                                                int rig) {
    auto library = std::make_shared<loom::render::SpriteLibraryAsset>();
    for (const CatAssetCatergory& category : catalogue.catergories) {
        if (category.name == "MELEE" || category.name.starts_with("Death")) continue;
        // The label stays the catalogue's own id even where the drawing is the other side's, so
        // lookups by catalogue id work on every rig.
        for (const CatAssetData& part : category.catAssetData)
            library->AddCategoryLabel(loom::render::ArtSprite(ArtCatPartName(part.spriteId, rig)),
                                      category.name, part.spriteId);
    }
    return library;
}

CatCatalogues CatCatalogues::Fetch() {
    CatCatalogues out;
    AgentDataManager* manager = AgentDataManager::Instance();
    if (!manager) return out;
    out.catalogues = manager->GetDisplayMirelSpriteDatas();
    out.libraries = manager->GetSpriteLibraryAssets();
    if (!out.libraries.empty()) return out;
    // The art set's libraries, made once per catalogue and shared by every cat.
    static std::mutex lock;
    // The index is part of the key because one catalogue used for two rigs needs different
    // drawings for each.
    static std::map<std::pair<const DisplayMirelSpriteData*, int>,
                    std::shared_ptr<loom::render::SpriteLibraryAsset>>
        made;
    std::lock_guard guard(lock);
    for (size_t i = 0; i < out.catalogues.size(); ++i) {
        const DisplayMirelSpriteData* catalogue = out.catalogues[i];
        if (!catalogue) {
            // A null entry keeps the libraries in step with the catalogues.
            out.libraries.push_back(nullptr);
            continue;
        }
        auto& library = made[{catalogue, static_cast<int>(i)}];
        if (!library) library = ArtCatLibrary(*catalogue, static_cast<int>(i));
        out.libraries.push_back(library);
    }
    return out;
}

}  // namespace Quillmoor::Home
