/*
 * Declares plain data records whose Visit templates offer their members to the JSON reader by key.
 * The reader starts from a default record and calls Visit once for each key in the answer, filling
 * the member whose name matches. A missing key therefore leaves the default written here, while
 * null is accepted by Nullable members but makes a plain number or flag throw. Keys must match the
 * backend's letter for letter, since an unknown key is ignored without an error. The records don't
 * check one member against another.
 */
#pragma once
// Answers of the achievement, achievement-point reward, gacha and mailbox
// requests. Read only: the client never writes them.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backend/records/APIInventorySchemaV2.h"
#include "backend/records/APIProfile.h"
#include "backend/records/Json.h"
#include "backend/records/RewardRecords.h"

namespace Quillmoor {

struct APIAchievementData {
    struct Item {
        Nullable<std::string> itemID;
        int32_t quntity = 0;  // the backend's spelling

        template <class V>
        void Visit(V& v) {
            // Changing this key to the usual spelling would make the reader ignore the backend's
            // value and leave the amount at 0.
            v("itemID", itemID);
            v("quntity", quntity);
        }
    };
    using Reward = RewardLists<Item>;

    Nullable<std::string> id;
    int32_t stage = 0;
    // Kept as text instead of an enumeration, so a type the client doesn't know still reads; an
    // unknown enumeration name would fail the whole answer.
    Nullable<std::string> type;  // "COMMENDER", "BATTLE" or "MOBS"
    Nullable<std::string> target;
    int32_t requirement = 0;
    int32_t AP = 0;
    Nullable<Reward> rewards;
    int32_t nGammaFree = 0;
    int32_t nPhoton = 0;
    int32_t extra_energy = 0;

    template <class V>
    void Visit(V& v) {
        v("id", id);
        v("stage", stage);
        v("type", type);
        v("target", target);
        v("requirement", requirement);
        v("AP", AP);
        v("rewards", rewards);
        v("nGammaFree", nGammaFree);
        v("nPhoton", nPhoton);
        v("extra_energy", extra_energy);
    }
};

// achieved is read as sent, not worked out from player_progression and requirement, so the three
// can disagree if the backend sends them so. claimed is likewise a flag of its own.
struct APIPlayerAchievement {
    Nullable<std::string> player_address;
    Nullable<std::string> achievement_id;
    int32_t stage = 0;
    bool achieved = false;
    bool claimed = false;
    int32_t requirement = 0;
    int32_t player_progression = 0;

    template <class V>
    void Visit(V& v) {
        v("player_address", player_address);
        v("achievement_id", achievement_id);
        v("stage", stage);
        v("achieved", achieved);
        v("claimed", claimed);
        v("requirement", requirement);
        v("player_progression", player_progression);
    }
};

// An id with an amount (essences, fragments).
struct IdQuantity {
    Nullable<std::string> id;
    int32_t quantity = 0;

    template <class V>
    void Visit(V& v) {
        v("id", id);
        v("quantity", quantity);
    }
};

// Essence and Fragment are two names for one type, so the compiler won't catch a list of one
// passed where the other is meant.
struct APIPlayerClaimAchievement {
    using Essence = IdQuantity;
    using Fragment = IdQuantity;
    using ResourceItem = ItemQuantity;

    struct Update {
        // For these lists, unset means the key was missing or null, while an empty array gives a
        // list that is set and empty. Test for a value before looping.
        Nullable<std::vector<APIInventorySchemaV2::InvCharacter>> character;
        Nullable<std::vector<APIInventorySchemaV2::InvGear>> gear;
        Nullable<std::vector<Essence>> essence;
        Nullable<std::vector<Fragment>> fragment;
        Nullable<std::vector<ResourceItem>> resource_items;
        // These four are plain numbers, so a missing key reads as 0 and can't be told from a 0
        // that was sent.
        int32_t ap = 0;
        int32_t extra_energy_cap = 0;
        int32_t nGammaFree = 0;
        int32_t nPhoton = 0;

        template <class V>
        void Visit(V& v) {
            v("character", character);
            v("gear", gear);
            v("essence", essence);
            v("fragment", fragment);
            v("resource_items", resource_items);
            v("ap", ap);
            v("extra_energy_cap", extra_energy_cap);
            v("nGammaFree", nGammaFree);
            v("nPhoton", nPhoton);
        }
    };

    Nullable<Update> update;

    template <class V>
    void Visit(V& v) {
        v("update", update);
    }
};

// Differs from APIAchievementData in its item type: rewards hold the shared ItemQuantity, not the
// Item with the "quntity" key.
struct APRewardDetail {
    using Reward = RewardLists<ItemQuantity>;

    int32_t ap = 0;
    Nullable<Reward> rewards;
    int32_t nGammaFree = 0;
    int32_t nPhoton = 0;
    int32_t extra_energy = 0;

    template <class V>
    void Visit(V& v) {
        v("ap", ap);
        v("rewards", rewards);
        v("nGammaFree", nGammaFree);
        v("nPhoton", nPhoton);
        v("extra_energy", extra_energy);
    }
};

struct PlayerAPDetail {
    Nullable<std::string> player_address;
    int32_t ap = 0;
    bool claimed = false;
    int64_t created_at = 0;
    int64_t updated_at = 0;

    template <class V>
    void Visit(V& v) {
        v("player_address", player_address);
        v("ap", ap);
        v("claimed", claimed);
        v("created_at", created_at);
        v("updated_at", updated_at);
    }
};

struct APIGachaData {
    // The numbers are what the writer puts out and the reader accepts, so renumbering changes the
    // JSON. A number outside 0 to 2 is cast as it stands and matches no enumerator.
    enum class PaidByType : int32_t { SABLE_PHOTON = 0, SABLE_GAMMA_FREE = 1, SABLE_GAMMA_PAID = 2 };

    struct RarityProbability {
        Nullable<std::string> v;
        Nullable<std::string> g;
        Nullable<std::string> c;

        // The parameter is called visitor because one called v would hide the member v, and the
        // calls below need both.
        template <class V>
        void Visit(V& visitor) {
            visitor("v", v);
            visitor("g", g);
            visitor("c", c);
        }
    };
    struct Item {
        Nullable<std::string> itemID;  // "G…" gear, "C…" heroes
        bool isUp = false;
        // Unset when missing or null, which keeps "not given" apart from a probability of 0. The
        // text "0.05" reads as well as the number.
        Nullable<double> probability;  // a fraction

        template <class V>
        void Visit(V& v) {
            v("itemID", itemID);
            v("isUp", isUp);
            v("probability", probability);
        }
    };
    struct ItemData {
        Nullable<std::string> name;
        Nullable<std::string> typeId;
        Nullable<std::string> id;
        int32_t rarity = 0;
        // Values that aren't text are converted: 3 becomes "3" and true becomes "True". A nested
        // object or list as a value fails the read, and a null one is left out with a warning.
        Nullable<std::map<std::string, std::string>> attributes;

        template <class V>
        void Visit(V& v) {
            v("name", name);
            v("typeId", typeId);
            v("id", id);
            v("rarity", rarity);
            v("attributes", attributes);
        }
    };
    struct Details {
        Nullable<std::vector<RarityProbability>> rarityProbability;
        int32_t upMultiplier = 0;
        Nullable<std::vector<Item>> items;

        template <class V>
        void Visit(V& v) {
            v("rarityProbability", rarityProbability);
            v("upMultiplier", upMultiplier);
            v("items", items);
        }
    };

    Nullable<std::string> id;
    Nullable<std::string> name;
    Nullable<std::string> description;
    // A missing key gives SABLE_PHOTON, the same as a 0 that was sent.
    PaidByType paid_by = PaidByType::SABLE_PHOTON;
    // The default is 0, not -1, so an answer without this key looks like a price of zero, not like
    // no price set.
    int32_t cost_per_draw = 0;  // -1: no price set
    Nullable<Details> details;

    template <class V>
    void Visit(V& v) {
        v("id", id);
        v("name", name);
        v("description", description);
        v("paid_by", paid_by);
        v("cost_per_draw", cost_per_draw);
        v("details", details);
    }
};

// Lets paid_by be read by name, so "SABLE_GAMMA_FREE", "1" and 1 all give the same value. It
// stands at namespace scope, as a specialisation of EnumNames must, and has to be seen before
// reading APIGachaData is instantiated; otherwise names would be refused.
template <>
struct EnumNames<APIGachaData::PaidByType> {
    using E = APIGachaData::PaidByType;
    static constexpr std::pair<const char*, E> values[] = {{"SABLE_PHOTON", E::SABLE_PHOTON},
                                                           {"SABLE_GAMMA_FREE", E::SABLE_GAMMA_FREE},
                                                           {"SABLE_GAMMA_PAID", E::SABLE_GAMMA_PAID}};
};

struct APIGachaResultData {
    Nullable<APIInventorySchemaV2::AdvanceData> advance_data;
    Nullable<std::map<std::string, APIInventorySchemaV2::InvCharacter>> character;
    Nullable<std::map<std::string, APIInventorySchemaV2::InvGear>> gear;
    // Id to amount in one map, unlike the lists of IdQuantity in
    // APIPlayerClaimAchievement::Update.
    Nullable<std::map<std::string, int32_t>> essence;
    Nullable<std::map<std::string, int32_t>> fragment;
    // A null entry is dropped with a warning, so the list can be shorter than the array sent and
    // later positions move up.
    Nullable<std::vector<APIGachaData::Item>> drawingResults;  // in draw order
    Nullable<ResourceInventories> resource_inventories;
    // Nullable here, unlike in the claim answer, so a balance that wasn't sent can be told from
    // one that is 0.
    Nullable<int32_t> nGammaFree;
    Nullable<int32_t> nGammaPaid;
    Nullable<int32_t> nPhoton;

    template <class V>
    void Visit(V& v) {
        v("advance_data", advance_data);
        v("character", character);
        v("gear", gear);
        v("essence", essence);
        v("fragment", fragment);
        v("drawingResults", drawingResults);
        v("resource_inventories", resource_inventories);
        v("nGammaFree", nGammaFree);
        v("nGammaPaid", nGammaPaid);
        v("nPhoton", nPhoton);
    }
};

// user is read into a fresh APIProfile, so keys its object lacks end up at their defaults, not at
// the values the client already holds.
struct ConfirmFirstGachaResult {
    Nullable<APIProfile> user;
    Nullable<APIInventorySchemaV2::AdvanceData> advance_data;
    Nullable<std::map<std::string, APIInventorySchemaV2::InvCharacter>> character;
    Nullable<std::map<std::string, APIInventorySchemaV2::InvGear>> gear;

    template <class V>
    void Visit(V& v) {
        v("user", user);
        v("advance_data", advance_data);
        v("character", character);
        v("gear", gear);
    }
};

struct MailBoxData {
    using Items = ItemQuantity;

    Nullable<std::string> id;
    Nullable<std::string> type;
    Nullable<std::string> title;
    Nullable<std::string> message;
    // A missing expire_at or created_at reads as 0, the same as a 0 that was sent.
    int64_t expire_at = 0;
    int64_t created_at = 0;
    bool is_read = false;
    bool is_deleted = false;
    // May be unset, or set without an "items" key, so look the key up before using its list. The
    // gamma and photon amounts are separate members and can come without it.
    Nullable<std::map<std::string, std::vector<Items>>> rewards;  // the screen reads "items"
    int32_t nGammaFree = 0;
    int32_t nPhoton = 0;
    bool is_claimed = false;

    template <class V>
    void Visit(V& v) {
        v("id", id);
        v("type", type);
        v("title", title);
        v("message", message);
        v("expire_at", expire_at);
        v("created_at", created_at);
        v("is_read", is_read);
        v("is_deleted", is_deleted);
        v("rewards", rewards);
        v("nGammaFree", nGammaFree);
        v("nPhoton", nPhoton);
        v("is_claimed", is_claimed);
    }
};

struct APIMailBoxData {
    Nullable<std::vector<MailBoxData>> data;
    // Read as sent, not counted from the is_read flags in data.
    int32_t unreadCount = 0;

    template <class V>
    void Visit(V& v) {
        v("data", data);
        v("unreadCount", unreadCount);
    }
};

}  // namespace Quillmoor
