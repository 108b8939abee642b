#pragma once
// The ids a backend's answers name, and whether each resolves to exactly one
// definition the booted game ships: items by item id, cats by "C_" number,
// weapons by "G_" number, the companion's foods by on-chain id. Shared by the
// boot tests of the answer documents and of the development backend.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "inventory/InventoryManager.h"
#include "weapons/data/BaseWeaponSO.h"

namespace Quillmoor::test {

// The ids a document names, by kind: items by item id, cats by "C_"
// number, weapons by "G_" number, the companion's foods by on-chain id.
struct Named {
    using Json = nlohmann::json;
    std::map<std::string, std::set<std::string>> items, cats, weapons, onChain;  // id -> where
    void Id(const std::string& id, const std::string& where) {
        if (id.empty()) return;
        const std::string number = id.size() > 2 ? id.substr(2) : std::string();
        const bool numbered = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
        if (numbered && id.starts_with("C_"))
            cats[number].insert(where);
        else if (numbered && id.starts_with("G_"))
            weapons[number].insert(where);
        else
            items[id].insert(where);
    }
    // An answer of the request whose document is `name` (its path, "/" as "_").
    void WalkAnswer(const Json& document, const std::string& name) {
        Walk(document, "", name);
        // A mission's drops: item ids by mission id.
        if (name.starts_with("map_drop_"))
            for (const auto& [mission, drops] : document.items())
                for (const auto& id : drops) Id(id, name + " " + mission);
    }
    // Every id an answer document names, by the records' keys.
    void Walk(const Json& value, const std::string& key, const std::string& where) {
        if (value.is_object()) {
            for (const auto& [k, v] : value.items()) {
                if (key == "resource_inventories" || key == "resourceInventories") {
                    for (const auto& [id, entry] : v.items()) Id(id, where);
                } else if (key == "on_chain_inventory") {
                    onChain[k].insert(where);
                } else if (key == "essence" || key == "fragment") {
                    // Keys "<kind>_<name>[_…]" stand for "ESSENCE_<name>" / "FRAGMENT_<name>".
                    const auto first = k.find('_'), second = k.find('_', first + 1);
                    if (first != std::string::npos)
                        Id((key == "essence" ? "ESSENCE_" : "FRAGMENT_") +
                               k.substr(first + 1, second - first - 1),
                           where);
                }
                if (v.is_string() && (k == "itemID" || k == "item_id")) Id(v.get<std::string>(), where);
                Walk(v, k, where);
            }
        } else if (value.is_array()) {
            for (const auto& v : value) {
                if (v.is_string() && (key == "characters" || key == "gears")) Id(v.get<std::string>(), where);
                Walk(v, key, where);
            }
        }
    }
};

// Checks, in the booted game's content, that one id names one definition
// and that every id `named` holds resolves to one.
inline void ExpectEveryNamedIdIsShipped(const Named& named) {
    auto* data = DataManager::Instance();
    auto* agents = AgentDataManager::Instance();
    auto* inventory = Inventory::InventoryManager::Instance();
    ASSERT_TRUE(data && data->GetAddressablesDataManager() && agents && agents->_addressablesDataManager &&
                inventory);
    // The shipped definitions by id; one id must name one definition.
    std::map<std::string, std::set<const ItemDataSO*>> items;
    for (const ItemDataSO* item : data->GetAllItems()) items[item->ItemID()].insert(item);
    std::map<std::string, std::set<const CatCharacterSO*>> cats;
    auto allCats = agents->LocalCatCharacterSOList();
    for (auto* cat : agents->_addressablesDataManager->CatCharacterSOList()) allCats.push_back(cat);
    for (auto* cat : allCats) cats[std::to_string(cat->id)].insert(cat);
    std::map<std::string, std::set<const BaseWeaponSO*>> weapons;
    auto allWeapons = agents->LocalBaseWeaponSOList();
    for (auto* weapon : agents->_addressablesDataManager->BaseWeaponList()) allWeapons.push_back(weapon);
    for (auto* weapon : allWeapons) weapons[std::to_string(weapon->baseWeaponID)].insert(weapon);
    for (const auto& [id, found] : items) EXPECT_EQ(found.size(), 1u) << "item " << id;
    for (const auto& [id, found] : cats) EXPECT_EQ(found.size(), 1u) << "cat " << id;
    for (const auto& [id, found] : weapons) EXPECT_EQ(found.size(), 1u) << "weapon " << id;
    for (const auto& [id, where] : named.items) {
        auto it = items.find(id);
        EXPECT_TRUE(it != items.end() && it->second.size() == 1)
            << "item " << id << " (named by " << ::testing::PrintToString(where) << ")";
        EXPECT_NE(data->FindItemByID(id, ItemReferenceType::ANY), nullptr) << id;
    }
    for (const auto& [id, where] : named.cats)
        EXPECT_EQ(cats[id].size(), 1u)
            << "cat " << id << " (named by " << ::testing::PrintToString(where) << ")";
    for (const auto& [id, where] : named.weapons)
        EXPECT_EQ(weapons[id].size(), 1u)
            << "weapon " << id << " (named by " << ::testing::PrintToString(where) << ")";
    std::set<std::string> foods;
    for (const auto& row : inventory->onChainIdItemReferences) {
        EXPECT_TRUE(foods.insert(row.OnChainId).second) << "on-chain id " << row.OnChainId << " twice";
        EXPECT_EQ(data->FindItemByID(row.ReferenceItem->ItemID(), ItemReferenceType::ANY), row.ReferenceItem)
            << "the food " << row.ReferenceItem->ItemID() << " is the listed definition";
    }
    for (const auto& [id, where] : named.onChain)
        EXPECT_TRUE(foods.count(id)) << "on-chain id " << id << " (named by "
                                     << ::testing::PrintToString(where) << ")";
}

}  // namespace Quillmoor::test
