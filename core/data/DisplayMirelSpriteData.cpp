/*
 * Finds and extends the named sprite lists by a linear search on exact, case-sensitive names, so
 * when a name occurs twice the first one wins.
 */
#include "core/data/DisplayMirelSpriteData.h"

namespace Quillmoor {

bool DisplayMirelSpriteData::ContainsCatergory(std::string_view name) const {
    for (const auto& c : catergories)
        if (c.name == name) return true;
    return false;
}

void DisplayMirelSpriteData::AddToCatergory(const std::string& catergoryName, const std::string& spriteId,
                                            loom::Vector2 position, int32_t layerId) {
    // Iterating by reference makes the append reach the stored category instead of a copy.
    for (auto& c : catergories) {
        if (c.name == catergoryName) {
            c.catAssetData.push_back({spriteId, position, layerId});
            return;
        }
    }
    catergories.push_back({catergoryName, {{spriteId, position, layerId}}});
}

}  // namespace Quillmoor
