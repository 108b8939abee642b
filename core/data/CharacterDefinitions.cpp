/*
 * Collects a cat hero's origins and looks up its localized name.
 */
#include "core/data/CharacterDefinitions.h"

#include "core/data/GearDefinitions.h"
#include "core/localization/LocalizationData.h"

namespace Quillmoor {

std::vector<OriginSO*> CatCharacterSO::Origins() const {
    std::vector<OriginSO*> origins;
    origins.reserve(_origins.size());
    // Get()'s result is kept even when null, so positions match _origins.
    for (const auto& origin : _origins) origins.push_back(origin.Get());
    return origins;
}

std::string CatCharacterSO::LocalizedCharacterName() const {
    // ID() keeps 16 bits: id 65537 reads "C_1_Name".
    return Localization::LocalizationData::GetLocaleString("CharacterLocalization",
                                                           "C_" + std::to_string(ID()) + "_Name");
}

}  // namespace Quillmoor
