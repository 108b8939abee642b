#pragma once
// A gear's upgrade requirements: one record per level step, each a list of
// materials and a photon price. The backend sends these lists and the agent
// data keeps local ones for three weapons; both read the same record.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quillmoor {

struct GearLevelUpMaterial {
    std::optional<std::string> ItemID;
    int32_t Quantity = 0;
    std::optional<std::string> InventoryType;  // a key of the inventory's resource stocks

    GearLevelUpMaterial() = default;
    GearLevelUpMaterial(std::string itemID, int32_t quantity, std::string inventoryType)
        : ItemID(std::move(itemID)), Quantity(quantity), InventoryType(std::move(inventoryType)) {}

    template <class V>
    void Visit(V& v) {
        v("ItemID", ItemID);
        v("Quantity", Quantity);
        v("InventoryType", InventoryType);
    }
};

// One level step of a gear; element 0 of a list is the step from level 0.
struct GearLevelUpRequirement {
    std::optional<std::vector<GearLevelUpMaterial>> items;
    int32_t nPhoton = 0;

    template <class V>
    void Visit(V& v) {
        v("items", items);
        v("nPhoton", nPhoton);
    }
};

}  // namespace Quillmoor
