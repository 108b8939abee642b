#pragma once
// How a reward looks (its icon and display name), from the loaded
// definitions: items by id, weapons by "G_<id>", cat characters by
// "C_<id>". Apart from the backend's records, whose gear requirement has
// another shape than the definitions'.

#include <cstdint>
#include <optional>
#include <string>

namespace Quillmoor::DailyBonus {

// The reward kinds by their `type` text, as the day items' `m_type` pages.
enum class DailyBonusItemType : int32_t {
    SablePhoton = 0,
    SableGamma = 1,
    Items = 2,
    Gear = 3,
    Character = 4
};

struct Look {
    std::string icon;  // empty: none
    std::string name;
};

// None for an item that is not found; an empty look for a weapon or cat
// that is not found, and for the currencies.
std::optional<Look> DefinitionsLook(DailyBonusItemType type, const std::string& itemID);

}  // namespace Quillmoor::DailyBonus
