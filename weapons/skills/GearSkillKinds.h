#pragma once
// The named gear skills' asset types and the networked templates of their
// helpers, as the shipped skills name them.

#include <memory>
#include <string>
#include <string_view>

#include "platform/content/AssetTypes.h"

namespace Quillmoor::Weapons {

// A skill kind's documents build that kind, whose texts are localized once
// localization is ready.
template <class T>
void RegisterGearSkillAsset(const std::string& typeName) {
    auto& types = loom::content::AssetTypes::Instance();
    types.RegisterDataAsset<T>(typeName);
    types.Register(
        typeName,
        [typeName](std::string_view key, std::string_view text) -> std::unique_ptr<loom::content::Asset> {
            auto asset = std::make_unique<T>();
            loom::content::detail::ReadDataAsset(loom::FieldsOf<T>(), typeName.c_str(), asset.get(), key,
                                                 text);
            asset->Local_StartInitLocale();
            return asset;
        });
}

// The asset types of every skill kind and skill action. Idempotent; run by
// RegisterGearSkillTypes().
void RegisterNamedGearSkillTypes();
// The helper templates the shipped skills name. Idempotent per name.
void RegisterShippedGearSkillHelperTemplates();

}  // namespace Quillmoor::Weapons
