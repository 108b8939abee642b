#pragma once
// The game rules the client expects of its backend and its Parts leave to
// the backend, read once at start from the rule folder (devbackend/rules by
// default): energy, round rewards and experience, map drops, gacha pools,
// check-in cycles, achievements, mail, redeem codes, news, shops, store
// products, the players' starting states. Every file is checked whole; a
// mistake stops the start with a message naming the file and the field.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "devbackend/Records.h"

namespace Quillmoor::DevBackend {

class RuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a grant gives: items (each into its resource type's stock), cats and
// weapons, and currencies.
struct Grant {
    Nullable<std::vector<ItemQuantity>> items;
    Nullable<std::vector<std::string>> characters;  // "C_<id>"
    Nullable<std::vector<std::string>> gears;       // "G_<id>"
    int32_t nGammaFree = 0;
    int32_t nGammaPaid = 0;
    int32_t nPhoton = 0;

    template <class V>
    void Visit(V& v) {
        v("items", items);
        v("characters", characters);
        v("gears", gears);
        v("nGammaFree", nGammaFree);
        v("nGammaPaid", nGammaPaid);
        v("nPhoton", nPhoton);
    }
};

struct EnergyRule {
    int32_t per_interval = 1;
    int32_t interval_minutes = 10;
    int32_t max = 120;
    int32_t per_game = 30;
    int32_t fuel_restore = 60;
    Nullable<std::string> fuel_item;
    int32_t ad_restore = 30;
    int32_t ad_restores_per_day = 3;

    template <class V>
    void Visit(V& v) {
        v("per_interval", per_interval);
        v("interval_minutes", interval_minutes);
        v("max", max);
        v("per_game", per_game);
        v("fuel_item", fuel_item);
        v("fuel_restore", fuel_restore);
        v("ad_restore", ad_restore);
        v("ad_restores_per_day", ad_restores_per_day);
    }
};

struct ConfigRules {
    Nullable<std::string> game_version;
    // A request whose "game-version" is older is refused with
    // "[VERSION_UPDATE]"; empty: every version is served.
    Nullable<std::string> minimum_game_version;
    EnergyRule energy;
    Nullable<std::map<std::string, APIRestoreEnergy>> energy_restores;  // keyed "1", "2", ...
    Nullable<std::vector<API::GameVersionData>> versions;

    template <class V>
    void Visit(V& v) {
        v("game_version", game_version);
        v("minimum_game_version", minimum_game_version);
        v("energy", energy);
        v("energy_restores", energy_restores);
        v("versions", versions);
    }
};

struct ItemRules {
    // The resource type ("CommonReward", "Orb", "FUEL", ...) of every item
    // the backend hands out or takes.
    std::map<std::string, std::string> resource_types;
    // The items kept on chain: item id to its key in the on-chain inventory.
    std::map<std::string, std::string> on_chain;
    Nullable<std::vector<std::string>> essences;
    Nullable<std::vector<std::string>> fragments;

    template <class V>
    void Visit(V& v) {
        v("resource_types", resource_types);
        v("on_chain", on_chain);
        v("essences", essences);
        v("fragments", fragments);
    }
};

struct RoundReward {
    int32_t photon = 0;
    int32_t exp = 0;
    int32_t valor = 0;
    Nullable<std::vector<ItemQuantity>> items;

    template <class V>
    void Visit(V& v) {
        v("photon", photon);
        v("exp", exp);
        v("valor", valor);
        v("items", items);
    }
};
struct ModeRewards {
    RoundReward win;
    RoundReward loss;

    template <class V>
    void Visit(V& v) {
        v("win", win);
        v("loss", loss);
    }
};
struct MobReward {
    int32_t kills = 10;  // one reward per this many kills
    Nullable<ItemQuantity> item;
    int32_t photon = 0;

    template <class V>
    void Visit(V& v) {
        v("kills", kills);
        v("item", item);
        v("photon", photon);
    }
};
// What a round's collected map resources give at most: the items each
// resource of a kind drops, as the game's resources of that kind drop them,
// for the resources of each kind a round's end counts (at most `most_a_round`
// of one kind, as many as a map holds). A report of the items the player
// kept gives those within it; fruit only bound what a server's fruit report
// may gain.
struct CollectedRule {
    int32_t most_a_round = 64;
    std::map<std::string, std::vector<ItemQuantity>> drops;  // map-resource kind to its drops

    template <class V>
    void Visit(V& v) {
        v("most_a_round", most_a_round);
        v("drops", drops);
    }
};
struct RoundRules {
    std::map<std::string, ModeRewards> modes;  // "mission", "quick_match"
    MobReward mobs;
    CollectedRule collected;
    int32_t first_win_gamma = 0;
    Nullable<std::vector<ItemQuantity>> first_win_items;
    // Game mode to (mission id to the item ids it can drop); a won round
    // gives one of each of its mission's drops.
    std::map<std::string, std::map<std::string, std::vector<std::string>>> map_drops;
    std::vector<int32_t> valor_levels;  // valor needed for each valor level from 1

    template <class V>
    void Visit(V& v) {
        v("modes", modes);
        v("mobs", mobs);
        v("collected", collected);
        v("first_win_gamma", first_win_gamma);
        v("first_win_items", first_win_items);
        v("map_drops", map_drops);
        v("valor_levels", valor_levels);
    }
};

struct CharacterRules {
    Nullable<std::vector<APICharacterData>> base;
    // Experience needed to leave each level: element 0 takes level 1 to 2.
    std::vector<int32_t> level_exp;
    APIInventorySchemaV2::InvCharacterStats level_gain;
    std::map<std::string, int32_t> exp_items;  // item id to the experience it gives
    int32_t reincarnation_level = 0;           // 0: no reincarnation
    APIInventorySchemaV2::InvCharacterStats reincarnation_gain;
    std::vector<std::string> tutorial_cats;  // by the tutorial's selection index
    APIInventorySchemaV2::InvCharacterStats starting_stats;
    // The companion's foods: on-chain item id to the experience one gives,
    // eaten in this order.
    std::map<std::string, int32_t> companion_foods;

    template <class V>
    void Visit(V& v) {
        v("base", base);
        v("level_exp", level_exp);
        v("level_gain", level_gain);
        v("exp_items", exp_items);
        v("reincarnation_level", reincarnation_level);
        v("reincarnation_gain", reincarnation_gain);
        v("tutorial_cats", tutorial_cats);
        v("starting_stats", starting_stats);
        v("companion_foods", companion_foods);
    }
};

struct GearRules {
    // Gear item id to its steps; element 0 is the step from level 0.
    std::map<std::string, std::vector<GearLevelUpRequirement>> upgrades;
    Nullable<std::vector<GearLevelUpRequirement>> default_upgrades;

    template <class V>
    void Visit(V& v) {
        v("upgrades", upgrades);
        v("default_upgrades", default_upgrades);
    }
};

struct RepeatRule {
    std::string item;  // the essence or fragment item a repeated draw gives
    int32_t quantity = 1;

    template <class V>
    void Visit(V& v) {
        v("item", item);
        v("quantity", quantity);
    }
};
struct GachaRules {
    // The pools with their rates and items: the answers' "/gacha" list, each
    // pool's details from its "/gacha/detail/<id>" document.
    std::vector<APIGachaData> pools;
    std::string first_draw_pool;
    std::string ticket_item;                    // one ticket pays one draw before any currency
    std::map<std::string, RepeatRule> repeats;  // drawn id to what a repeat gives

    // gacha.json; the pools are read from the answers.
    template <class V>
    void Visit(V& v) {
        v("first_draw_pool", first_draw_pool);
        v("ticket_item", ticket_item);
        v("repeats", repeats);
    }
};

struct CheckInRules {
    std::vector<std::string> campaign_ids;
    // Each campaign as the answers' "/check-in-reward/<id>" document holds it
    // (times in Unix seconds, reward types as the client reads them).
    std::vector<DailyBonusData> campaigns;

    // checkin.json; the campaigns are read from the answers.
    template <class V>
    void Visit(V& v) {
        v("campaigns", campaign_ids);
    }
};

struct AchievementRule {
    APIAchievementData achievement;
    // The counter it measures: "enemies_killed", "rounds_won",
    // "rounds_played", "missions_won", "resources_collected", or "friends"
    // (which no request of this backend counts: the chat service keeps the
    // friends, so it stays where the player's documents left it).
    std::string counter;

    template <class V>
    void Visit(V& v) {
        v("achievement", achievement);
        v("counter", counter);
    }
};
struct AchievementRules {
    // Achievement id to the counter its stages measure, which the answers
    // do not say.
    std::map<std::string, std::string> counters;
    // The stages as the answers' "/achievement" document lists them, each
    // with its counter; the tiers as "/ap-rewards/details" does.
    std::vector<AchievementRule> achievements;
    std::vector<APRewardDetail> ap_rewards;

    // achievements.json; the stages and tiers are read from the answers.
    template <class V>
    void Visit(V& v) {
        v("counters", counters);
    }
};

struct RedeemRule {
    std::string code;
    Nullable<int64_t> expired_at;  // Unix milliseconds; none: never
    Grant grant;

    template <class V>
    void Visit(V& v) {
        v("code", code);
        v("expired_at", expired_at);
        v("grant", grant);
    }
};
struct MessageRules {
    std::vector<NewsData> news;
    std::vector<RedeemRule> redeem_codes;

    template <class V>
    void Visit(V& v) {
        v("news", news);
        v("redeem_codes", redeem_codes);
    }
};

struct StoreProduct {
    std::string id;
    Grant grant;

    template <class V>
    void Visit(V& v) {
        v("id", id);
        v("grant", grant);
    }
};
struct ShopRules {
    // The daily shops as the answers' "/player_shop" document shows them at
    // the start of a day: each offer's quantity is the day's stock, a
    // purchase takes from it; the player's own fields are each player's.
    std::vector<PlayerShop> shops;
    std::vector<StoreProduct> store_products;  // what a credited store purchase gives
    std::vector<std::string> stores;           // the stores whose receipts are accepted
    std::vector<APIChestData> chests;

    // shops.json; the daily shops are read from the answers.
    template <class V>
    void Visit(V& v) {
        v("store_products", store_products);
        v("stores", stores);
        v("chests", chests);
    }
};

// A player's state as a seed. The profile, the inventory and the mailbox are
// the backend's answer documents of that player (backend/answers/<name>:
// profile_game.json, game_inventory.json, mail.json, achievement_player.json),
// so the client's boot tests and this backend start a player alike;
// players.json adds what the answers do not show (the chests, the counters
// no achievement measures).
struct PlayerSeed {
    APIProfile profile;
    APIInventorySchemaV2 inventory;
    std::vector<MailBoxData> mails;
    // Their progress and claimed stages become the counters and claims.
    std::vector<APIPlayerAchievement> achievements;
    // The documents' own "now" (the profile's last energy update): a mail's
    // times keep their distance from it.
    int64_t answered_at = 0;
    // The new player's cats as the answers show them after the lessons; the
    // account starts without them and the tutorial's claim gives them.
    std::map<std::string, APIInventorySchemaV2::InvCharacter> tutorial_cats;
    std::map<std::string, int64_t> counters;
    std::map<std::string, int32_t> chests;          // chest id to count
    std::vector<std::string> claimed_achievements;  // "<id>:<stage>", from the answers

    // The players.json part; the rest is read from the answers.
    template <class V>
    void Visit(V& v) {
        v("counters", counters);
        v("chests", chests);
    }
};
struct PlayerRules {
    PlayerSeed new_player;
    PlayerSeed returning_player;

    template <class V>
    void Visit(V& v) {
        v("new", new_player);
        v("returning", returning_player);
    }
};

// The answer folder of this checkout (backend/answers), for the tests and
// the default setting.
std::string DefaultAnswersFolder();

struct Rules {
    ConfigRules config;
    ItemRules items;
    RoundRules rounds;
    CharacterRules characters;
    GearRules gear;
    GachaRules gacha;
    CheckInRules checkin;
    AchievementRules achievements;
    MessageRules messages;
    ShopRules shops;
    PlayerRules players;

    // Reads and checks every file of `folder` and the players' answer
    // documents in `answers`; throws RuleError naming the file and the field.
    static Rules Load(const std::string& folder, const std::string& answers = DefaultAnswersFolder());

    // Look-ups of checked rules.
    const APIGachaData* FindPool(const std::string& id) const;
    const DailyBonusData* FindCampaign(const std::string& id) const;
    const AchievementRule* FindAchievement(const std::string& id, int32_t stage) const;
    const APRewardDetail* FindApReward(int32_t ap) const;
    const PlayerShop* FindShop(const std::string& id) const;
    const StoreProduct* FindProduct(const std::string& id) const;
    const APIChestData* FindChest(const std::string& id) const;
    // The resource type of an item; empty when the rules name none.
    std::string ResourceTypeOf(const std::string& itemId) const;
    // A number that changes whenever a rule does (the configuration and
    // map-drop stamps the client caches by).
    int64_t Fingerprint() const;
};

// The rule folder of this checkout, for the tests and the default setting.
std::string DefaultRulesFolder();

}  // namespace Quillmoor::DevBackend
