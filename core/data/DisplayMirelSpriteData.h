#pragma once
// One facing direction's catalogue of cat part sprites: per part category,
// the sprite labels of that direction's sprite library with the local
// position and sorting order of the part inside its rig. Four exist, in the
// order back-left, front-left, front-right, back-right.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/AssetTypes.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor {

struct CatAssetData {
    std::string spriteId;  // a part code, or a part code, "_" and a flag ("HA7_NoEar")
    loom::Vector2 position;
    int32_t layerId = 0;

    static void Reflect(loom::Fields<CatAssetData>& f) {
        f.Add("spriteId", &CatAssetData::spriteId)
            .Add("position", &CatAssetData::position)
            .Add("layerId", &CatAssetData::layerId);
    }
};

struct CatAssetCatergory {
    std::string name;
    std::vector<CatAssetData> catAssetData;

    static void Reflect(loom::Fields<CatAssetCatergory>& f) {
        f.Add("name", &CatAssetCatergory::name).Add("catAssetData", &CatAssetCatergory::catAssetData);
    }
};

class DisplayMirelSpriteData : public loom::content::DataAsset {
public:
    std::vector<CatAssetCatergory> catergories;

    bool ContainsCatergory(std::string_view name) const;
    // Appends to the first category of that name (a new one at the end when
    // there is none); an entry of the same id is not looked for.
    void AddToCatergory(const std::string& catergoryName, const std::string& spriteId, loom::Vector2 position,
                        int32_t layerId);

    static void Reflect(loom::Fields<DisplayMirelSpriteData>& f) {
        f.Inherit<loom::content::DataAsset>().Add("catergories", &DisplayMirelSpriteData::catergories);
    }
};

}  // namespace Quillmoor
