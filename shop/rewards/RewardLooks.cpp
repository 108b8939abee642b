/*
 * Turns a reward's type and id into an icon and a name by searching the loaded definitions. Items
 * are matched by their id text, while weapons and cats are looked up by the number that
 * NumberAfter reads from the id.
 */
#include "shop/rewards/RewardLooks.h"

#include <exception>

#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"

namespace Quillmoor::DailyBonus {

namespace {

// Accepts an id only when the prefix stands at its start and the whole rest is a number: "G_12"
// with "G_" gives 12.
std::optional<int32_t> NumberAfter(const std::string& itemID, const std::string& prefix) {
    if (itemID.rfind(prefix, 0) != 0) return std::nullopt;
    try {
        size_t used = 0;
        const std::string digits = itemID.substr(prefix.size());
        const int value = std::stoi(digits, &used);
        // std::stoi stops quietly at the first non-digit, so "12x" reads as 12 with 2 of 3
        // characters used, and this check rejects it.
        if (used != digits.size()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        // std::stoi throws when there are no digits, as for "G_", and when the number does not fit
        // an int.
        return std::nullopt;
    }
}

}  // namespace

std::optional<Look> DefinitionsLook(DailyBonusItemType type, const std::string& itemID) {
    switch (type) {
        case DailyBonusItemType::Items: {
            auto* data = DataManager::Instance();
            if (!data) return std::nullopt;
            for (const ItemDataSO* item : data->GetAllItems()) {
                if (item && item->itemId == itemID)
                    return Look{item->_displayIcon.key(), item->DisplayName()};
            }
            return std::nullopt;
        }
        case DailyBonusItemType::Gear: {
            auto* agents = AgentDataManager::Instance();
            const auto id = NumberAfter(itemID, "G_");
            // A missing manager and an unreadable id both end as a null weapon, and so as an empty
            // look.
            const BaseWeaponSO* weapon = agents && id ? agents->GetBaseWeaponSO(*id) : nullptr;
            return weapon ? Look{weapon->icon, weapon->weaponName} : Look{};
        }
        case DailyBonusItemType::Character: {
            auto* agents = AgentDataManager::Instance();
            const auto id = NumberAfter(itemID, "C_");
            const CatCharacterSO* cat = agents && id ? agents->GetCharacterSO(*id) : nullptr;
            return cat ? Look{cat->_icon.key(), cat->LocalizedCharacterName()} : Look{};
        }
        default:
            return Look{};
    }
}

}  // namespace Quillmoor::DailyBonus
