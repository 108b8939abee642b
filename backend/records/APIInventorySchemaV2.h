#pragma once
// The backend's inventory document, the client's model of its parts, and the
// small records that travel beside it. Parts not being fetched or saved are
// null; the backend keeps what it stored for a part sent as null.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backend/records/Json.h"
#include "core/data/GearLevelUpRequirement.h"

namespace Quillmoor {

// A resource stack; its key in the inner dictionary of
// `resource_inventories` equals its `itemID`.
struct ResourceInventoryItem {
    Nullable<std::string> itemID;
    int32_t quantity = 0;

    template <class V>
    void Visit(V& v) {
        v("itemID", itemID);
        v("quantity", quantity);
    }
};

// An item id with an amount: the shape of several answers' item lists.
using ItemQuantity = ResourceInventoryItem;

struct ResourceInventoryItemQuantity {
    int32_t quantity = 0;

    template <class V>
    void Visit(V& v) {
        v("quantity", quantity);
    }
};

// Stock of resource stacks: resource type name to (item id to stack).
using ResourceInventories = std::map<std::string, std::map<std::string, ResourceInventoryItem>>;

struct APIInventorySchemaV2 {
    // The parts that can be fetched; the values are the wire integers.
    enum class InventoryType : int32_t {
        inventory = 0,
        backpack = 1,
        toolbar = 2,
        building = 3,
        player_state = 4,
        on_chain_inventory = 5,
        inventories = 6,
        misc = 7,
        character = 8,
        gear = 9,
        resource_inventories = 10,
        fragment = 11,
        essence = 12,
    };
    // The word of a fetch path; `building` stands for both building parts.
    static std::string PathWord(InventoryType type);
    // The path words of `types` in order, joined by "," without blanks.
    static std::string PathWords(const std::vector<InventoryType>& types);

    struct Item {
        enum class ItemType : int32_t { inventory = 0, buildingInput = 1, buildingOutput = 2 };
        Nullable<std::string> itemID;
        int32_t count = 0;
        int32_t slotIndex = 0;
        Nullable<std::string> instanceId;
        ItemType itemType = ItemType::inventory;

        template <class V>
        void Visit(V& v) {
            v("itemID", itemID);
            v("count", count);
            v("slotIndex", slotIndex);
            v("instanceId", instanceId);
            v("itemType", itemType);
        }
    };

    struct InvGearCharacterBase {
        // Kind letter, "_" and definition number: "G_12", "C_51".
        Nullable<std::string> itemID;
        // The definition number: the second "_"-separated field of `itemID`;
        // none when `itemID` has no "_".
        Nullable<std::string> id() const;
    };

    struct InvGear : InvGearCharacterBase {
        int32_t gearLevel = 0;  // counted from 0
        int32_t gearLevelFrom0() const { return gearLevel; }
        void SetGearLevelFrom0(int32_t level) { gearLevel = level; }

        template <class V>
        void Visit(V& v) {
            v("itemID", itemID);
            v.Derived("id", id());
            v("gearLevel", gearLevel);
            // Same storage under its current name; the later key read wins.
            v("gearLevelFrom0", gearLevel);
        }
    };

    struct InvCharacterStats {
        int32_t strength = 0;
        int32_t tech = 0;
        int32_t occult = 0;
        int32_t agility = 0;
        int32_t vitality = 0;
        int32_t resilience = 0;

        template <class V>
        void Visit(V& v) {
            v("strength", strength);
            v("tech", tech);
            v("occult", occult);
            v("agility", agility);
            v("vitality", vitality);
            v("resilience", resilience);
        }
    };

    struct ValorStats {
        int32_t valor = 0;
        int32_t valorLevel = 0;
        int32_t lastValorRequired = 0;
        int32_t nextValorRequired = 0;

        template <class V>
        void Visit(V& v) {
            v("valor", valor);
            v("valorLevel", valorLevel);
            v("lastValorRequired", lastValorRequired);
            v("nextValorRequired", nextValorRequired);
        }
    };

    struct InvCharacter : InvGearCharacterBase {
        int32_t reincarnationCount = 0;
        int32_t lvl = 0;
        int32_t exp = 0;
        Nullable<InvCharacterStats> stats;
        Nullable<ValorStats> valorStats;

        template <class V>
        void Visit(V& v) {
            v("itemID", itemID);
            v.Derived("id", id());
            v("reincarnationCount", reincarnationCount);
            v("lvl", lvl);
            v("exp", exp);
            v("stats", stats);
            v("valorStats", valorStats);
        }
    };

    struct AdvanceData {
        int32_t mileage = 0;

        template <class V>
        void Visit(V& v) {
            v("mileage", mileage);
        }
    };

    struct Building {
        Nullable<std::string> prefabId;
        Nullable<std::string> instanceId;
        int32_t x = 0;
        int32_t y = 0;
        int32_t z = 0;
        Nullable<std::map<std::string, Json>> states;

        template <class V>
        void Visit(V& v) {
            v("prefabId", prefabId);
            v("instanceId", instanceId);
            v("x", x);
            v("y", y);
            v("z", z);
            v("states", states);
        }
    };

    struct Misc {
        Nullable<std::string> questSave;      // opaque; empty: no saved quests
        int32_t equippedSableBeanIndex = -1;  // -1: none chosen

        template <class V>
        void Visit(V& v) {
            v("questSave", questSave);
            v("equippedSableBeanIndex", equippedSableBeanIndex);
        }
    };

    // A weapon looked up for a set: the gear definition id and its level from 0;
    // (0, 0) when the lookup fails.
    using WeaponRef = std::pair<int32_t, int32_t>;
    // Gear keyed by instance id, normally the player's gear.
    using GearDictionary = std::map<std::string, InvGear>;

    struct PlayerState {
        struct WeaponSet {
            Nullable<std::string> primaryWeaponInstanceID;
            Nullable<std::string> secondaryWeaponInstanceID;
            Nullable<std::string> weaponSetName;
            Nullable<std::vector<int32_t>> missionWeaponIDs;  // gear definition ids; 0 = empty place

            static WeaponSet Create();
            static std::vector<int32_t> CreateDefaultMissionWeaponInstanceIDs();
            static std::vector<std::string> CreateDefaultAugmentNonSkillWeaponInstanceIDs();
            // Fills a missing mission list with the default; returns false (the
            // level does not change anything).
            bool Validate(int32_t primaryWeaponLevelFrom0);

            WeaponRef GetCurrentPrimaryWeapon(const GearDictionary& gears) const;
            WeaponRef GetCurrentSecondaryWeapon(const GearDictionary& gears) const;
            WeaponRef GetFirstMissionWeapon(const GearDictionary& gears) const;
            std::vector<WeaponRef> GetCurrentMissionWeapons(const GearDictionary& gears) const;

            template <class V>
            void Visit(V& v) {
                v("primaryWeaponInstanceID", primaryWeaponInstanceID);
                v("secondaryWeaponInstanceID", secondaryWeaponInstanceID);
                v("weaponSetName", weaponSetName);
                v("missionWeaponIDs", missionWeaponIDs);
            }
        };

        int32_t currentCatNFTIndex = 0;
        Nullable<std::string> currentCharacterInstanceID;
        Nullable<std::vector<WeaponSet>> weaponSets;
        int32_t currentWeaponSetIndex = 0;

        // The active set, never missing: falls back to set 0 for an index out
        // of range, and installs one default set when there are none.
        WeaponSet& GetCurrentWeaponSet();
        std::string ToString() const;

        template <class V>
        void Visit(V& v) {
            v("currentCatNFTIndex", currentCatNFTIndex);
            v("currentCharacterInstanceID", currentCharacterInstanceID);
            v("weaponSets", weaponSets);
            v("currentWeaponSetIndex", currentWeaponSetIndex);
        }
    };

    Nullable<std::vector<Item>> backpack;
    Nullable<std::vector<Item>> inventory;
    Nullable<std::vector<Item>> toolbar;
    Nullable<std::map<std::string, std::vector<Item>>> inventories;
    Nullable<std::map<std::string, std::vector<Item>>> building_inventories;
    Nullable<std::vector<Building>> building;
    Nullable<Misc> misc;
    Nullable<AdvanceData> advance_data;
    Nullable<std::map<std::string, InvCharacter>> character;
    Nullable<GearDictionary> gear;
    Nullable<std::map<std::string, int32_t>> on_chain_inventory;
    Nullable<ResourceInventories> resource_inventories;
    Nullable<std::map<std::string, int32_t>> essence;
    Nullable<std::map<std::string, int32_t>> fragment;
    Nullable<PlayerState> player_state;
    Nullable<int64_t> inventories_updated_at;
    Nullable<int64_t> misc_updated_at;
    Nullable<int64_t> player_state_updated_at;

    // `instance` itself, or new all-zero stats when there are none.
    static ValorStats TryGetValorStats(const Nullable<ValorStats>& instance);
    // The answer of an inventory fetch while the backend is switched off.
    static APIInventorySchemaV2 CreateOfflineDocument();
    // A backend time stamp as milliseconds since 1970-01-01 UTC: values up to
    // 253402300799 are seconds, larger ones milliseconds.
    static int64_t StampToUnixMilliseconds(int64_t stamp);

    template <class V>
    void Visit(V& v) {
        v("backpack", backpack);
        v("inventory", inventory);
        v("toolbar", toolbar);
        v("inventories", inventories);
        v("building_inventories", building_inventories);
        v("building", building);
        v("misc", misc);
        v("advance_data", advance_data);
        v("character", character);
        v("gear", gear);
        v("on_chain_inventory", on_chain_inventory);
        v("resource_inventories", resource_inventories);
        v("essence", essence);
        v("fragment", fragment);
        v("player_state", player_state);
        v("inventories_updated_at", inventories_updated_at);
        v("misc_updated_at", misc_updated_at);
        v("player_state_updated_at", player_state_updated_at);
    }
};

template <>
struct EnumNames<APIInventorySchemaV2::InventoryType> {
    using E = APIInventorySchemaV2::InventoryType;
    static constexpr std::pair<const char*, E> values[] = {
        {"inventory", E::inventory},
        {"backpack", E::backpack},
        {"toolbar", E::toolbar},
        {"building", E::building},
        {"player_state", E::player_state},
        {"on_chain_inventory", E::on_chain_inventory},
        {"inventories", E::inventories},
        {"misc", E::misc},
        {"character", E::character},
        {"gear", E::gear},
        {"resource_inventories", E::resource_inventories},
        {"fragment", E::fragment},
        {"essence", E::essence},
    };
};

template <>
struct EnumNames<APIInventorySchemaV2::Item::ItemType> {
    using E = APIInventorySchemaV2::Item::ItemType;
    static constexpr std::pair<const char*, E> values[] = {{"inventory", E::inventory},
                                                           {"buildingInput", E::buildingInput},
                                                           {"buildingOutput", E::buildingOutput}};
};

}  // namespace Quillmoor
