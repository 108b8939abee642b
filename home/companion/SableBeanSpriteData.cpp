/*
 * Answers lookups on a rig's trait catalogue and adds entries to it, using linear searches with
 * exact, case-sensitive names.
 */
#include "home/companion/SableBeanSpriteData.h"

#include <algorithm>

namespace Quillmoor::Home {

bool SableBeanSpriteData::ContainsCatergory(std::string_view name) const {
    return std::any_of(catergories.begin(), catergories.end(), [&](const auto& c) { return c.Name == name; });
}

// Creates the category on first use. Repeated ids are appended, not merged, and the effect
// template stays empty.
void SableBeanSpriteData::AddToCatergory(const std::string& catergoryName, const std::string& spriteId,
                                         loom::Vector2 position, ETraitAnimationType animationType,
                                         int32_t layerId) {
    SableBeanSpriteCatergory* category = nullptr;
    for (auto& c : catergories)
        if (c.Name == catergoryName) category = &c;
    if (!category) {
        catergories.push_back({catergoryName, {}});
        // Taken only after push_back, which may move the categories and invalidate older pointers
        // to them.
        category = &catergories.back();
    }
    category->SableBeanTraitsSpriteData.push_back({spriteId, position, animationType, layerId, {}});
}

bool SableBeanSpriteData::PairsWithBody(std::string_view code) const {
    return std::find(traitIdsWithBodyPairList.begin(), traitIdsWithBodyPairList.end(), code) !=
           traitIdsWithBodyPairList.end();
}

}  // namespace Quillmoor::Home
