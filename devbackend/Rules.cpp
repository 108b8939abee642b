/*
 * Loads the game's rule tables from two folders, the rules' own files and the answer documents,
 * into one Rules value, and refuses to go on if anything in them does not fit together. Load reads
 * every file first, joins the tables and the two player seeds, and then runs the checks, which
 * throw a RuleError naming the file and field at the first problem. The rest of the backend can
 * therefore rely on what the checks state, such as lists that are not empty and divisors above 0.
 * After loading, the Find methods look up entries by id and return pointers into the Rules object.
 * The default folders are looked for beside the executable.
 */
#include "devbackend/Rules.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "devbackend/StrictJson.h"

#ifndef QUILLMOOR_DEVBACKEND_RULES
// The build may define this as a folder of its own; DefaultRulesFolder returns it when no rules
// lie beside the executable.
#define QUILLMOOR_DEVBACKEND_RULES ""
#endif
#ifndef QUILLMOOR_DEVBACKEND_ANSWERS
// The same kind of fallback for DefaultAnswersFolder.
#define QUILLMOOR_DEVBACKEND_ANSWERS ""
#endif

namespace Quillmoor::DevBackend {

namespace {

// Reads one rule file whole into `value`; a syntax, key or type error names
// the file.
template <class T>
void ReadFile(const std::string& folder, const std::string& name, T& value) {
    const std::string path = folder + "/" + name;
    std::ifstream in(path);
    if (!in) throw RuleError("rules: cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    Json doc;
    // Syntax and content are tried apart, so the message can tell a file that is not JSON from one
    // with a wrong key or type.
    try {
        doc = Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        throw RuleError("rules: " + name + ": not JSON: " + e.what());
    }
    try {
        // Assigns the whole value, replacing what it held. Tables that come from other files must
        // therefore be filled in after the file that owns the record has been read.
        value = ReadStrict<T>(doc);
    } catch (const JsonReadError& e) {
        throw RuleError("rules: " + name + ": " + e.what());
    }
}

// The answer documents of a pool and of a check-in campaign.
std::string PoolDocument(const std::string& id) {
    // The id becomes part of a path, so ReadTables passes it through RequireDocumentId before
    // calling this.
    return "new/gacha_detail_" + id + ".json";
}
// Also puts an id into a path, under the same condition as PoolDocument.
std::string CampaignDocument(const std::string& id) {
    return "new/check-in-reward_" + id + ".json";
}

// The checks after reading: each names its file and the field.
class Checker {
public:
    // Keeps a reference and no copy, so the Rules object must outlive the checker, and the checks
    // see its current content.
    explicit Checker(const Rules& rules) : rules_(rules) {}

    // The message is built by the caller before the test is made, even when the check passes. An
    // argument must not read through a pointer or an empty value that this same call is testing;
    // the checks below therefore prove presence in one call and use the value in the next.
    void Require(bool ok, const std::string& file, const std::string& field, const std::string& what) const {
        if (!ok) throw RuleError("rules: " + file + ": " + field + ": " + what);
    }

    // AddItem refuses an item without a resource type while a player is being served; this finds
    // such an id at load instead.
    void Item(const std::string& file, const std::string& field, const std::string& id) const {
        Require(!rules_.ResourceTypeOf(id).empty(), file, field,
                "the item '" + id + "' has no resource type in items.json");
    }
    void Items(const std::string& file, const std::string& field,
               const Nullable<std::vector<ItemQuantity>>& items) const {
        // A missing list means nothing is given and passes.
        if (!items) return;
        for (size_t i = 0; i < items->size(); ++i) {
            const std::string at = field + "[" + std::to_string(i) + "]";
            // Must come before the next line, which reads the id. It also backs
            // PlayerState::Apply, which reads itemID without a test.
            Require(items->at(i).itemID && !items->at(i).itemID->empty(), file, at + ".itemID", "missing");
            Item(file, at + ".itemID", *items->at(i).itemID);
            Require(items->at(i).quantity > 0, file, at + ".quantity", "must be at least 1");
        }
    }
    // For kind 'C', "C_12" passes, while "C_" is too short, "G_12" has the wrong letter and "C_1a"
    // has a character that is no digit.
    void Owned(const std::string& file, const std::string& field, const std::string& id, char kind) const {
        const bool shaped = id.size() > 2 && id[0] == kind && id[1] == '_' &&
                            id.find_first_not_of("0123456789", 2) == std::string::npos;
        Require(shaped, file, field, std::string("'") + id + "' is not of the form " + kind + "_<number>");
    }
    // Checks everything that Apply hands out. Negative currencies are refused because Apply adds
    // each amount as it stands, without a lower bound.
    void GrantOf(const std::string& file, const std::string& field, const Grant& grant) const {
        Items(file, field + ".items", grant.items);
        if (grant.characters)
            for (size_t i = 0; i < grant.characters->size(); ++i)
                Owned(file, field + ".characters[" + std::to_string(i) + "]", grant.characters->at(i), 'C');
        if (grant.gears)
            for (size_t i = 0; i < grant.gears->size(); ++i)
                Owned(file, field + ".gears[" + std::to_string(i) + "]", grant.gears->at(i), 'G');
        Require(grant.nGammaFree >= 0 && grant.nGammaPaid >= 0 && grant.nPhoton >= 0, file, field,
                "currencies must not be negative");
    }
    void Stats(const std::string& file, const std::string& field,
               const APIInventorySchemaV2::InvCharacterStats& s) const {
        Require(s.strength >= 0 && s.tech >= 0 && s.occult >= 0 && s.agility >= 0 && s.vitality >= 0 &&
                    s.resilience >= 0,
                file, field, "stats must not be negative");
    }

private:
    const Rules& rules_;
};

// Checks the energy rules that PlayerState computes with, and the list of bought restores.
void CheckConfig(const Rules& r, const Checker& c) {
    const std::string f = "config.json";
    const auto& e = r.config.energy;
    c.Require(e.per_interval > 0, f, "energy.per_interval", "must be at least 1");
    // The energy clock divides by this interval, so 0 would stop the backend with a division by
    // zero.
    c.Require(e.interval_minutes > 0, f, "energy.interval_minutes", "must be at least 1");
    c.Require(e.max > 0, f, "energy.max", "must be at least 1");
    // A round that costs more than a full store could not be paid for from the basic maximum.
    c.Require(e.per_game >= 0 && e.per_game <= e.max, f, "energy.per_game",
              "must be between 0 and energy.max");
    c.Require(e.fuel_item && !e.fuel_item->empty(), f, "energy.fuel_item", "missing");
    c.Item(f, "energy.fuel_item", *e.fuel_item);
    // The ad restores may be 0, which turns them off; the fuel item must give something.
    c.Require(e.fuel_restore > 0 && e.ad_restore >= 0 && e.ad_restores_per_day >= 0, f, "energy",
              "restores must be positive");
    c.Require(r.config.energy_restores && !r.config.energy_restores->empty(), f, "energy_restores",
              "missing");
    // The map has n keys and each of "1" to "n" is looked for, so no other key can be left over.
    // The keys "1" and "3" fail at "2".
    for (int i = 1; i <= static_cast<int>(r.config.energy_restores->size()); ++i) {
        const auto key = std::to_string(i);
        auto it = r.config.energy_restores->find(key);
        c.Require(it != r.config.energy_restores->end(), f, "energy_restores",
                  "the keys must be \"1\" to \"" + std::to_string(r.config.energy_restores->size()) + "\"");
        c.Require(it->second.nGamma >= 0 && it->second.restore > 0, f, "energy_restores[\"" + key + "\"]",
                  "needs a price of 0 or more and a restore of 1 or more");
    }
}

// Runs before the other checks, since they judge items by the types listed here.
void CheckItems(const Rules& r, const Checker& c) {
    static const std::set<std::string> types = {"CommonReward", "Orb", "FUEL", "EXPReward", "Fruit", "Fishy"};
    for (const auto& [id, type] : r.items.resource_types)
        c.Require(types.count(type) > 0, "items.json", "resource_types[\"" + id + "\"]",
                  "'" + type + "' is not a resource type (CommonReward, Orb, FUEL, EXPReward, Fruit, Fishy)");
    // An item has one home. If it were in both tables, it would be unclear where its count is
    // kept.
    for (const auto& [id, key] : r.items.on_chain)
        c.Require(!key.empty() && r.ResourceTypeOf(id).empty(), "items.json", "on_chain[\"" + id + "\"]",
                  "needs a key, and an item is kept either on chain or in a resource type");
}

// Both named modes must exist; further modes are allowed and are held to the same rules.
void CheckRounds(const Rules& r, const Checker& c) {
    const std::string f = "rounds.json";
    for (const char* mode : {"mission", "quick_match"})
        c.Require(r.rounds.modes.count(mode) > 0, f, std::string("modes.") + mode, "missing");
    for (const auto& [mode, rewards] : r.rounds.modes) {
        // The pairs hold pointers, so both outcomes go through one body without copying the
        // rewards, and the name ends up in the error's field.
        for (const auto& [name, reward] :
             {std::pair{"win", &rewards.win}, std::pair{"loss", &rewards.loss}}) {
            const std::string at = "modes." + mode + "." + name;
            c.Require(reward->photon >= 0 && reward->exp >= 0 && reward->valor >= 0, f, at,
                      "photon, exp and valor must not be negative");
            c.Items(f, at + ".items", reward->items);
        }
    }
    c.Require(r.rounds.mobs.kills > 0, f, "mobs.kills", "must be at least 1");
    if (r.rounds.mobs.item) {
        // The single item is put into a list of one so that Items can check it; an error therefore
        // names it as "mobs.item[0]".
        Nullable<std::vector<ItemQuantity>> one = std::vector<ItemQuantity>{*r.rounds.mobs.item};
        c.Items(f, "mobs.item", one);
    }
    c.Require(r.rounds.collected.most_a_round > 0, f, "collected.most_a_round", "must be at least 1");
    // The kinds a round's report names: the map resources' kinds.
    static const std::set<std::string> kinds = {
        "VelkStone",    "Glass",         "SpaceRuinsCrop", "Rock",           "Ores",
        "Flower_Bloom", "Flower_Cactus", "Flower_Octopus", "Flower_Unbloom", "Old_Purple_Wood",
        "Purple_Wood",  "SpaceWreckage", "AmmoCreator",    "HealingVortex",  "ATM",
        "SableBun"};
    for (const auto& [kind, drops] : r.rounds.collected.drops) {
        const std::string at = "collected.drops[\"" + kind + "\"]";
        c.Require(kinds.count(kind) > 0, f, at, "'" + kind + "' is not a map resource kind");
        c.Items(f, at, Nullable<std::vector<ItemQuantity>>(drops));
    }
    c.Items(f, "first_win_items", r.rounds.first_win_items);
    // Drops are plain item ids by mode and mission. An error shows the full way to the entry, down
    // to its index in the list.
    for (const auto& [mode, missions] : r.rounds.map_drops)
        for (const auto& [mission, drops] : missions)
            for (size_t i = 0; i < drops.size(); ++i)
                c.Item(f, "map_drops." + mode + "[\"" + mission + "\"][" + std::to_string(i) + "]", drops[i]);
    // Equal neighbours are allowed and an empty table passes, which AddCharacter answers with a
    // need of 0.
    c.Require(std::is_sorted(r.rounds.valor_levels.begin(), r.rounds.valor_levels.end()), f, "valor_levels",
              "must not fall");
}

void CheckCharacters(const Rules& r, const Checker& c) {
    const std::string f = "characters.json";
    const auto& ch = r.characters;
    // AddExperience reads the last entry of this table, so it must not be empty.
    c.Require(!ch.level_exp.empty(), f, "level_exp", "needs at least one level");
    // A need of 0 would give a level for no experience, and a negative one would add experience
    // while levelling up.
    for (size_t i = 0; i < ch.level_exp.size(); ++i)
        c.Require(ch.level_exp[i] > 0, f, "level_exp[" + std::to_string(i) + "]", "must be at least 1");
    c.Stats(f, "level_gain", ch.level_gain);
    c.Stats(f, "reincarnation_gain", ch.reincarnation_gain);
    c.Stats(f, "starting_stats", ch.starting_stats);
    for (const auto& [food, exp] : ch.companion_foods)
        c.Require(exp > 0 && !food.empty(), f, "companion_foods[\"" + food + "\"]",
                  "must give 1 or more experience");
    for (const auto& [item, exp] : ch.exp_items) {
        c.Item(f, "exp_items[\"" + item + "\"]", item);
        c.Require(exp > 0, f, "exp_items[\"" + item + "\"]", "must be at least 1");
    }
    // A table of n steps has n + 1 levels: with 3 steps, 0 to 4 are accepted.
    c.Require(
        ch.reincarnation_level >= 0 && ch.reincarnation_level <= static_cast<int>(ch.level_exp.size()) + 1, f,
        "reincarnation_level", "must be a level of level_exp (or 0 for none)");
    c.Require(!ch.tutorial_cats.empty(), f, "tutorial_cats", "needs at least one cat");
    for (size_t i = 0; i < ch.tutorial_cats.size(); ++i)
        c.Owned(f, "tutorial_cats[" + std::to_string(i) + "]", ch.tutorial_cats[i], 'C');
    // A base entry without an id is checked as an empty text, which fails the form and is reported
    // with its index.
    if (ch.base)
        for (size_t i = 0; i < ch.base->size(); ++i)
            c.Owned(f, "base[" + std::to_string(i) + "].id", ch.base->at(i).id.value_or(""), 'C');
}

// Shared by the steps of each weapon and by the default steps; the field tells in the error which
// of them is meant.
void CheckRequirements(const Checker& c, const std::string& field,
                       const std::vector<GearLevelUpRequirement>& steps, const Rules& r) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string at = field + "[" + std::to_string(i) + "]";
        c.Require(steps[i].nPhoton >= 0, "gear.json", at + ".nPhoton", "must not be negative");
        if (!steps[i].items) continue;
        for (size_t j = 0; j < steps[i].items->size(); ++j) {
            const auto& m = steps[i].items->at(j);
            const std::string mat = at + ".items[" + std::to_string(j) + "]";
            c.Require(m.ItemID && !m.ItemID->empty(), "gear.json", mat + ".ItemID", "missing");
            c.Require(m.Quantity > 0, "gear.json", mat + ".Quantity", "must be at least 1");
            // The file repeats the item's type for the client, so it has to agree with items.json,
            // where the backend looks it up. The id was proved present two checks above and may be
            // read here.
            c.Require(m.InventoryType && *m.InventoryType == r.ResourceTypeOf(*m.ItemID), "gear.json",
                      mat + ".InventoryType", "must be the item's resource type in items.json");
        }
    }
}

void CheckGear(const Rules& r, const Checker& c) {
    for (const auto& [gear, steps] : r.gear.upgrades) {
        c.Owned("gear.json", "upgrades[\"" + gear + "\"]", gear, 'G');
        CheckRequirements(c, "upgrades[\"" + gear + "\"]", steps, r);
    }
    // The default steps are optional, and without them there is nothing to check.
    if (r.gear.default_upgrades) CheckRequirements(c, "default_upgrades", *r.gear.default_upgrades, r);
}

// Checks each pool's items and odds, then the repeats that stand in for second copies. The pool
// ids can be read directly because ReadTables has already matched them with the list.
void CheckGacha(const Rules& r, const Checker& c) {
    const std::string f = "gacha.json";
    std::set<std::string> ids;
    for (const auto& pool : r.gacha.pools) {
        const std::string detail = PoolDocument(*pool.id);
        ids.insert(*pool.id);
        // A cost of -1 marks a pool without a price; other negative costs are refused.
        c.Require(pool.cost_per_draw >= 0 || pool.cost_per_draw == -1, detail, "cost_per_draw",
                  "must be 0 or more, or -1 for no price");
        c.Require(pool.details && pool.details->items && !pool.details->items->empty(), detail,
                  "details.items", "a pool needs items");
        double total = 0;
        for (size_t i = 0; i < pool.details->items->size(); ++i) {
            const auto& item = pool.details->items->at(i);
            const std::string it = "details.items[" + std::to_string(i) + "]";
            const std::string id = item.itemID.value_or("");
            // The first letter decides the kind, and Owned then checks the rest of the id against
            // that same letter.
            c.Require(!id.empty() && (id[0] == 'C' || id[0] == 'G'), detail, it + ".itemID",
                      "must name a cat or a weapon");
            c.Owned(detail, it + ".itemID", id, id[0]);
            c.Require(item.probability && *item.probability > 0, detail, it + ".probability",
                      "must be above 0");
            total += *item.probability;
            auto dup = r.gacha.repeats.find(id);
            // Any item of a pool can be drawn again by a player who owns it, and without an entry
            // the repeat would give nothing.
            c.Require(dup != r.gacha.repeats.end(), f, "repeats", "'" + id + "' has no entry");
        }
        // Sums of fractions are rarely exact in floating point: ten times 0.1 comes to slightly
        // less than 1. The small tolerance lets that pass and still catches a forgotten item.
        c.Require(std::abs(total - 1.0) < 1e-6, detail, "details.items",
                  "the probabilities add up to " + std::to_string(total) + ", not 1");
    }
    c.Require(ids.count(r.gacha.first_draw_pool) > 0, f, "first_draw_pool", "names no pool");
    c.Item(f, "ticket_item", r.gacha.ticket_item);
    const auto& items = r.items;
    for (const auto& [id, dup] : r.gacha.repeats) {
        // AddEssenceOrFragment counts every id that is no essence as a fragment, so an unknown id
        // has to be caught here.
        const bool known =
            (items.essences && std::count(items.essences->begin(), items.essences->end(), dup.item)) ||
            (items.fragments && std::count(items.fragments->begin(), items.fragments->end(), dup.item));
        c.Require(known, f, "repeats[\"" + id + "\"].item",
                  "'" + dup.item + "' is no essence or fragment of items.json");
        c.Require(dup.quantity > 0, f, "repeats[\"" + id + "\"].quantity", "must be at least 1");
    }
}

// Goes through the days of each campaign; the reward's type decides which kind of id the day
// needs.
void CheckCheckIn(const Rules& r, const Checker& c) {
    for (const auto& campaign : r.checkin.campaigns) {
        const std::string f = CampaignDocument(*campaign.id);
        c.Require(campaign.rewards && !campaign.rewards->empty(), f, "rewards", "needs a day");
        for (size_t d = 0; d < campaign.rewards->size(); ++d) {
            const auto& reward = campaign.rewards->at(d);
            const std::string day = "rewards[" + std::to_string(d) + "]";
            const std::string type = reward.type.value_or("");
            c.Require(type == "SablePhoton" || type == "SableGamma" || type == "Items" || type == "Gear" ||
                          type == "Character",
                      f, day + ".type", "must be SablePhoton, SableGamma, Items, Gear or Character");
            // The quantity is kept as text. When std::stoll throws, for a missing text, for
            // letters or for a number too large, this stays 0 and fails the check below with the
            // day's name.
            int64_t quantity = 0;
            try {
                quantity = std::stoll(reward.quantity.value_or(""));
            } catch (const std::exception&) {
            }
            c.Require(quantity > 0, f, day + ".quantity", "must be a number of 1 or more, as text");
            const std::string id = reward.item_id.value_or("");
            // SablePhoton and SableGamma days name no item, so their item_id is not looked at.
            if (type == "Items") c.Item(f, day + ".item_id", id);
            if (type == "Gear") c.Owned(f, day + ".item_id", id, 'G');
            if (type == "Character") c.Owned(f, day + ".item_id", id, 'C');
        }
    }
}

// Checks that the counters, the achievement stages and the point tiers fit together. The error
// names the file that holds the faulty entry, which may be in either folder.
void CheckAchievements(const Rules& r, const Checker& c) {
    const std::string stages = "new/achievement.json", tiersFile = "new/ap-rewards_details.json";
    static const std::set<std::string> counters = {"enemies_killed", "rounds_won", "rounds_played",
                                                   "missions_won",   "friends",    "resources_collected"};
    for (const auto& [id, counter] : r.achievements.counters) {
        c.Require(counters.count(counter) > 0, "achievements.json", "counters[\"" + id + "\"]",
                  "must be one of enemies_killed, rounds_won, rounds_played, missions_won, "
                  "resources_collected, friends");
        // ReadTables has made sure that every achievement has a counter; this is the other
        // direction, and catches an entry left behind for an id that is no longer listed.
        const bool listed =
            std::any_of(r.achievements.achievements.begin(), r.achievements.achievements.end(),
                        [&](const auto& rule) { return rule.achievement.id == id; });
        c.Require(listed, "achievements.json", "counters[\"" + id + "\"]",
                  "names no achievement of " + stages);
    }
    std::set<std::pair<std::string, int32_t>> seen;
    for (size_t i = 0; i < r.achievements.achievements.size(); ++i) {
        const auto& rule = r.achievements.achievements[i];
        const auto& a = rule.achievement;
        const std::string at = "[" + std::to_string(i) + "]";
        // Id and stage count together, so one achievement may have many stages but each of them
        // once. FindAchievement would return only the first of two equal ones.
        c.Require(seen.insert({*a.id, a.stage}).second, stages, at, "the stage is listed twice");
        c.Require(a.stage >= 1, stages, at + ".stage", "stages count from 1");
        c.Require(a.requirement > 0, stages, at + ".requirement", "must be at least 1");
        const std::string type = a.type.value_or("");
        c.Require(type == "COMMENDER" || type == "BATTLE" || type == "MOBS", stages, at + ".type",
                  "must be COMMENDER, BATTLE or MOBS");
        // The id has an entry in the counters by now, but its text may still be empty.
        c.Require(!rule.counter.empty(), "achievements.json", "counters", "'" + *a.id + "' has no counter");
        if (a.rewards && a.rewards->items) {
            for (size_t j = 0; j < a.rewards->items->size(); ++j) {
                const auto& item = a.rewards->items->at(j);
                const std::string it = at + ".rewards.items[" + std::to_string(j) + "]";
                c.Item(stages, it + ".itemID", item.itemID.value_or(""));
                c.Require(item.quntity > 0, stages, it + ".quntity", "must be at least 1");
            }
        }
    }
    std::set<int32_t> tiers;
    for (size_t i = 0; i < r.achievements.ap_rewards.size(); ++i) {
        const auto& tier = r.achievements.ap_rewards[i];
        const std::string at = "[" + std::to_string(i) + "]";
        // The insert runs only for a value above 0 and fails on a repeat. FindApReward searches by
        // this number, so a second tier with the same one could not be reached.
        c.Require(tier.ap > 0 && tiers.insert(tier.ap).second, tiersFile, at + ".ap",
                  "must be above 0 and listed once");
        if (tier.rewards) c.Items(tiersFile, at + ".rewards.items", tier.rewards->items);
    }
}

void CheckMessages(const Rules& r, const Checker& c) {
    const std::string f = "messages.json";
    std::set<std::string> codes;
    for (size_t i = 0; i < r.messages.redeem_codes.size(); ++i) {
        const auto& code = r.messages.redeem_codes[i];
        const std::string at = "redeem_codes[" + std::to_string(i) + "]";
        // A code has to be unique, as it alone tells which grant is meant.
        c.Require(!code.code.empty() && codes.insert(code.code).second, f, at + ".code",
                  "missing or listed twice");
        c.GrantOf(f, at + ".grant", code.grant);
    }
    for (size_t i = 0; i < r.messages.news.size(); ++i)
        c.Require(r.messages.news[i].title && r.messages.news[i].content, f,
                  "news[" + std::to_string(i) + "]", "needs a title and a content");
}

// Covers the daily shops of the answer documents, then the store products and the chests of
// shops.json; the error names whichever of the two files is concerned.
void CheckShops(const Rules& r, const Checker& c) {
    const std::string f = "shops.json";
    const std::string answered = "new/player_shop.json";
    static const std::set<std::string> prices = {"SABLE_PHOTON", "SABLE_GAMMA", "SABLE_GAMMA_FREE",
                                                 "SABLE_GAMMA_PAID"};
    for (size_t i = 0; i < r.shops.shops.size(); ++i) {
        const auto& shop = r.shops.shops[i];
        const std::string at = "[" + std::to_string(i) + "]";
        // A shop without a refresh fails here, which lets the next check read its limit.
        c.Require(shop.refresh && shop.refresh->period == "DAILY", answered, at + ".refresh.period",
                  "only DAILY shops are served");
        c.Require(shop.refresh->limit > 0, answered, at + ".refresh.limit", "must be at least 1");
        c.Require(shop.items && !shop.items->empty(), answered, at + ".items", "a shop needs items");
        for (size_t j = 0; j < shop.items->size(); ++j) {
            const auto& offer = shop.items->at(j);
            const std::string it = at + ".items[" + std::to_string(j) + "]";
            const std::string id = offer.itemID.value_or("");
            // Offers may also be kept on chain, unlike the rewards, which need a resource type.
            c.Require(!r.ResourceTypeOf(id).empty() || r.items.on_chain.count(id), answered, it + ".itemID",
                      "the item '" + id + "' has no resource type nor on-chain key in items.json");
            c.Require(offer.quantity > 0 && offer.price >= 0, answered, it,
                      "needs a quantity of 1 or more and a price of 0 or more");
            c.Require(prices.count(offer.paid_by.value_or("")) > 0, answered, it + ".paid_by",
                      "must be SABLE_PHOTON, SABLE_GAMMA, SABLE_GAMMA_FREE or SABLE_GAMMA_PAID");
        }
    }
    std::set<std::string> products;
    for (size_t i = 0; i < r.shops.store_products.size(); ++i) {
        const auto& p = r.shops.store_products[i];
        const std::string at = "store_products[" + std::to_string(i) + "]";
        // FindProduct returns the first match, so a second product with the same id would never be
        // given.
        c.Require(!p.id.empty() && products.insert(p.id).second, f, at + ".id", "missing or listed twice");
        c.GrantOf(f, at + ".grant", p.grant);
    }
    for (size_t i = 0; i < r.shops.chests.size(); ++i) {
        const auto& chest = r.shops.chests[i];
        const std::string at = "chests[" + std::to_string(i) + "]";
        c.Require(chest.id && !chest.id->empty() && chest.rewards && !chest.rewards->empty(), f, at,
                  "needs an id and rewards");
        int64_t total = 0;
        for (size_t j = 0; j < chest.rewards->size(); ++j) {
            const auto& reward = chest.rewards->at(j);
            const std::string it = at + ".rewards[" + std::to_string(j) + "]";
            c.Item(f, it + ".itemID", reward.itemID.value_or(""));
            c.Require(reward.quantity > 0 && reward.weight >= 0, f, it, "needs a quantity of 1 or more");
            total += reward.weight;
        }
        // The total matters only for a chest that draws at random: weights of 70 and 30 need a
        // totalWeight of 100. Single weights may be 0, but not all of them.
        if (chest.details && chest.details->isRandom)
            c.Require(total == chest.details->totalWeight && total > 0, f, at + ".details.totalWeight",
                      "must be the sum of the rewards' weights");
    }
}

// Checks one seed against the finished rules. The name is "new" or "returning" and is also the
// folder shown in the errors.
void CheckSeed(const Rules& r, const Checker& c, const std::string& name, const PlayerSeed& seed) {
    const std::string f = "players.json";
    for (const auto& [chest, count] : seed.chests)
        c.Require(r.FindChest(chest) != nullptr && count > 0, f, name + ".chests[\"" + chest + "\"]",
                  "names no chest of shops.json or has no count");
    // The answer documents are named as the answers' folder holds them.
    const std::string mails = name + "/mail.json", profile = name + "/profile_game.json",
                      inventory = name + "/game_inventory.json";
    for (size_t i = 0; i < seed.mails.size(); ++i) {
        const auto& mail = seed.mails[i];
        const std::string at = "data[" + std::to_string(i) + "]";
        if (mail.rewards && mail.rewards->count("items"))
            c.Items(mails, at + ".rewards.items", mail.rewards->at("items"));
        c.Require(mail.id && !mail.id->empty(), mails, at + ".id", "missing");
        // A mail that expires at the moment it is created would never be readable, so equal times
        // are refused too.
        c.Require(mail.expire_at > mail.created_at, mails, at + ".expire_at", "must come after created_at");
    }
    if (seed.profile.details && seed.profile.details->checkInProgress)
        for (const auto& [campaign, progress] : *seed.profile.details->checkInProgress)
            c.Require(r.FindCampaign(campaign) != nullptr, profile,
                      "details.checkInProgress[\"" + campaign + "\"]", "names no campaign of checkin.json");
    const auto& inv = seed.inventory;
    if (inv.resource_inventories)
        for (const auto& [type, stacks] : *inv.resource_inventories)
            for (const auto& [id, stack] : stacks) {
                const std::string at = "resource_inventories[\"" + type + "\"][\"" + id + "\"]";
                // ItemCount looks for an item under its type from items.json. A stack filed under
                // another type would be stored but count as 0.
                c.Require(r.ResourceTypeOf(id) == type, inventory, at,
                          "is not in its resource type of items.json");
                c.Require(stack.itemID == id, inventory, at + ".itemID", "must be the stack's key");
            }
    if (inv.gear)
        for (const auto& [key, gear] : *inv.gear) c.Owned(inventory, "gear[\"" + key + "\"]", key, 'G');
    if (inv.character)
        for (const auto& [key, cat] : *inv.character)
            c.Owned(inventory, "character[\"" + key + "\"].itemID", cat.itemID.value_or(""), 'C');
}

// An id that names an answer document: letters, digits, '-' and '_' only,
// so it cannot lead out of the answers' folder.
void RequireDocumentId(const std::string& file, const std::string& field, const Nullable<std::string>& id) {
    // The character is taken as unsigned char because std::isalnum is undefined for negative
    // values, which bytes above 127 can be in a plain char.
    const bool plain = id && !id->empty() && std::all_of(id->begin(), id->end(), [](unsigned char ch) {
                           return std::isalnum(ch) || ch == '-' || ch == '_';
                       });
    if (!plain) throw RuleError("rules: " + file + ": " + field + ": missing, or not a plain id");
}

// The economy's tables, one source for the client's documents and this
// backend: the pools, the check-in campaigns, the achievements and their
// tiers, and the daily shops as the answers of a new player hold them (the
// returning player's copies are the same tables).
void ReadTables(const std::string& answers, Rules& r) {
    // The list gives the pool ids and their order; each pool's content comes from its own detail
    // document.
    std::vector<APIGachaData> listed;
    ReadFile(answers, "new/gacha.json", listed);
    for (size_t i = 0; i < listed.size(); ++i) {
        RequireDocumentId("new/gacha.json", "[" + std::to_string(i) + "].id", listed[i].id);
        // Compares with the entries before this one, so the error points at the second of two
        // equal ids.
        for (size_t j = 0; j < i; ++j)
            if (listed[j].id == listed[i].id)
                throw RuleError("rules: new/gacha.json: [" + std::to_string(i) + "].id: '" + *listed[i].id +
                                "' is listed twice");
        APIGachaData pool;
        const std::string detail = PoolDocument(*listed[i].id);
        ReadFile(answers, detail, pool);
        // A detail document copied from another pool and not renamed inside would otherwise be
        // served under the wrong id.
        if (pool.id != listed[i].id)
            throw RuleError("rules: " + detail + ": id: not the pool '" + *listed[i].id +
                            "' of new/gacha.json");
        r.gacha.pools.push_back(std::move(pool));
    }
    for (size_t i = 0; i < r.checkin.campaign_ids.size(); ++i) {
        const std::string field = "campaigns[" + std::to_string(i) + "]";
        RequireDocumentId("checkin.json", field, r.checkin.campaign_ids[i]);
        if (std::count(r.checkin.campaign_ids.begin(), r.checkin.campaign_ids.end(),
                       r.checkin.campaign_ids[i]) > 1)
            throw RuleError("rules: checkin.json: " + field + ": listed twice");
        DailyBonusData campaign;
        const std::string file = CampaignDocument(r.checkin.campaign_ids[i]);
        ReadFile(answers, file, campaign);
        // Also catches a document without an id, so later code can read the campaign's id
        // directly.
        if (campaign.id != r.checkin.campaign_ids[i])
            throw RuleError("rules: " + file + ": id: not the campaign '" + r.checkin.campaign_ids[i] + "'");
        // Whether today is claimed is each player's own.
        campaign.claimed_today = false;
        r.checkin.campaigns.push_back(std::move(campaign));
    }
    std::vector<APIAchievementData> stages;
    ReadFile(answers, "new/achievement.json", stages);
    for (size_t i = 0; i < stages.size(); ++i) {
        RequireDocumentId("new/achievement.json", "[" + std::to_string(i) + "].id", stages[i].id);
        auto counter = r.achievements.counters.find(*stages[i].id);
        if (counter == r.achievements.counters.end())
            throw RuleError("rules: achievements.json: counters: '" + *stages[i].id +
                            "' of new/achievement.json has no counter");
        // Each stage carries its counter's name. Stages of the same achievement share one counter,
        // as it is looked up by id alone.
        r.achievements.achievements.push_back(AchievementRule{stages[i], counter->second});
    }
    ReadFile(answers, "new/ap-rewards_details.json", r.achievements.ap_rewards);
    ReadFile(answers, "new/player_shop.json", r.shops.shops);
    for (size_t i = 0; i < r.shops.shops.size(); ++i) {
        auto& shop = r.shops.shops[i];
        RequireDocumentId("new/player_shop.json", "[" + std::to_string(i) + "].shop_id", shop.shop_id);
        for (size_t j = 0; j < i; ++j)
            if (r.shops.shops[j].shop_id == shop.shop_id)
                throw RuleError("rules: new/player_shop.json: [" + std::to_string(i) + "].shop_id: '" +
                                *shop.shop_id + "' is listed twice");
        // The documents were answers to one player. That player's address is removed from the shop
        // and its offers, and each offer is given the id of the shop it stands in.
        shop.player_address.reset();
        if (shop.items)
            for (auto& item : *shop.items) {
                item.player_address.reset();
                item.shop_id = shop.shop_id;
            }
    }
}

// A player's seed from the answer documents of `player`. What belongs to
// the account rather than the player's progress (its identity, its links to
// other services) is left for the account to fill.
void ReadSeed(const std::string& answers, const std::string& player, PlayerSeed& seed) {
    // Named "<player>/<file>" in an error, as the checks name them.
    ReadFile(answers, player + "/profile_game.json", seed.profile);
    ReadFile(answers, player + "/game_inventory.json", seed.inventory);
    APIMailBoxData box;
    ReadFile(answers, player + "/mail.json", box);
    seed.mails = box.data.value_or(std::vector<MailBoxData>{});
    // The profile's last energy update is taken as the time these answers were given.
    seed.answered_at = seed.profile.last_energy_update;
    ReadFile(answers, player + "/achievement_player.json", seed.achievements);
    APIProfile& p = seed.profile;
    p.address.reset();
    p.username.reset();
    p.display_name.reset();
    p.last_login_game_at.reset();
    // ProfileAnswer works this out for each answer, so no stored value is needed.
    p.nextDayTS = 0;
    p.oauthProviders = std::vector<std::string>{};
    if (p.details) p.details->bindCode.reset();
}

// The achievements' progress and claimed stages of the answers, as the
// counters they measure and the claims table keep them.
void AchievementsOf(const Rules& r, const Checker& c, const std::string& player, PlayerSeed& seed) {
    // Turns the progress shown per stage into one value per counter, plus a list of the claimed
    // stages.
    for (size_t i = 0; i < seed.achievements.size(); ++i) {
        const auto& a = seed.achievements[i];
        const AchievementRule* rule = r.FindAchievement(a.achievement_id.value_or(""), a.stage);
        c.Require(rule != nullptr, player + "/achievement_player.json", "[" + std::to_string(i) + "]",
                  "names no achievement stage of new/achievement.json");
        // Stages that share a counter can show different progress; 10 at one stage and 25 at
        // another leave the counter at 25.
        seed.counters[rule->counter] = std::max<int64_t>(seed.counters[rule->counter], a.player_progression);
        // The key is the achievement id, a colon and the stage. The id can be read directly, since
        // FindAchievement has found a stage for it.
        if (a.claimed) seed.claimed_achievements.push_back(*a.achievement_id + ":" + std::to_string(a.stage));
    }
}

// The new player's answers show the state after the lessons; an account
// starts before them: no onboarding step done, and the tutorial's cats (the
// ones the claim hands out) not yet given.
void BeforeTheLessons(const Rules& r, PlayerSeed& seed) {
    seed.profile.skipTutorial = TutorialSave{};
    if (seed.profile.details) seed.profile.details->claimedTutorialRewardV2 = false;
    auto& cats = seed.inventory.character;
    if (!cats) return;
    // The cats are moved and not just dropped: their full records stay in seed.tutorial_cats. An
    // id that the answers do not hold is passed over.
    for (const auto& id : r.characters.tutorial_cats)
        if (auto it = cats->find(id); it != cats->end()) {
            seed.tutorial_cats.emplace(id, it->second);
            cats->erase(it);
        }
    auto& state = seed.inventory.player_state;
    // The selected cat may be one of those just taken away, and the selection would then name a
    // cat the player does not have.
    if (state && seed.tutorial_cats.count(state->currentCharacterInstanceID.value_or("")))
        state->currentCharacterInstanceID = std::string();
}

}  // namespace

// The order matters. ReadFile replaces whole records, so the tables and seeds, which fill fields
// inside them, come after all the rule files; ReadTables also needs the campaign ids and counters
// read by then. The new player's tutorial cats are set aside before the seeds are checked. Items
// are checked first because most other checks look up their types. A RuleError leaves without a
// result, so no half-checked rules are returned.
Rules Rules::Load(const std::string& folder, const std::string& answers) {
    Rules r;
    ReadFile(folder, "config.json", r.config);
    ReadFile(folder, "items.json", r.items);
    ReadFile(folder, "rounds.json", r.rounds);
    ReadFile(folder, "characters.json", r.characters);
    ReadFile(folder, "gear.json", r.gear);
    ReadFile(folder, "gacha.json", r.gacha);
    ReadFile(folder, "checkin.json", r.checkin);
    ReadFile(folder, "achievements.json", r.achievements);
    ReadFile(folder, "messages.json", r.messages);
    ReadFile(folder, "shops.json", r.shops);
    ReadFile(folder, "players.json", r.players);
    ReadTables(answers, r);
    ReadSeed(answers, "new", r.players.new_player);
    ReadSeed(answers, "returning", r.players.returning_player);
    BeforeTheLessons(r, r.players.new_player);
    Checker c(r);
    CheckItems(r, c);
    CheckConfig(r, c);
    CheckRounds(r, c);
    CheckCharacters(r, c);
    CheckGear(r, c);
    CheckGacha(r, c);
    CheckCheckIn(r, c);
    CheckAchievements(r, c);
    CheckMessages(r, c);
    CheckShops(r, c);
    AchievementsOf(r, c, "new", r.players.new_player);
    AchievementsOf(r, c, "returning", r.players.returning_player);
    CheckSeed(r, c, "new", r.players.new_player);
    CheckSeed(r, c, "returning", r.players.returning_player);
    return r;
}

// Returns null for an unknown id. The pointer leads into this object, so it is valid only as long
// as the Rules object lives and its pools are not changed.
const APIGachaData* Rules::FindPool(const std::string& id) const {
    for (const auto& pool : gacha.pools)
        if (pool.id == id) return &pool;
    return nullptr;
}

// Null when no campaign has the id, which CheckSeed uses to find progress for a campaign that does
// not exist.
const DailyBonusData* Rules::FindCampaign(const std::string& id) const {
    for (const auto& campaign : checkin.campaigns)
        if (campaign.id == id) return &campaign;
    return nullptr;
}

// Both id and stage must match; a stage past the last one gives null rather than the highest
// stage.
const AchievementRule* Rules::FindAchievement(const std::string& id, int32_t stage) const {
    for (const auto& rule : achievements.achievements)
        if (rule.achievement.id == id && rule.achievement.stage == stage) return &rule;
    return nullptr;
}

// Looks for exactly this number of points, not for the nearest tier below it: with tiers at 10 and
// 20, 15 gives null.
const APRewardDetail* Rules::FindApReward(int32_t ap) const {
    for (const auto& tier : achievements.ap_rewards)
        if (tier.ap == ap) return &tier;
    return nullptr;
}

// Null for an unknown shop; ids are unique among the shops, so the first match is the only one.
const PlayerShop* Rules::FindShop(const std::string& id) const {
    for (const auto& shop : shops.shops)
        if (shop.shop_id == id) return &shop;
    return nullptr;
}

// Takes the id of a product in the store's list and returns null if the rules do not have it.
const StoreProduct* Rules::FindProduct(const std::string& id) const {
    for (const auto& product : shops.store_products)
        if (product.id == id) return &product;
    return nullptr;
}

// Returns the first chest with the id, or null; a caller must test the result before reading its
// rewards.
const APIChestData* Rules::FindChest(const std::string& id) const {
    for (const auto& chest : shops.chests)
        if (chest.id == id) return &chest;
    return nullptr;
}

// An empty text means the item has no resource type, which is also the answer for items kept on
// chain. Callers test for it instead of catching an error.
std::string Rules::ResourceTypeOf(const std::string& itemId) const {
    auto it = items.resource_types.find(itemId);
    return it == items.resource_types.end() ? std::string() : it->second;
}

// One number for the content of the rules: the same tables give the same number, and a change in a
// serialised value will almost surely give another. The pools, campaigns, stages and tiers are
// added by name next to the records that hold them.
int64_t Rules::Fingerprint() const {
    const std::string all = ToJson(config) + ToJson(items) + ToJson(rounds) + ToJson(characters) +
                            ToJson(gear) + ToJson(gacha) + ToJson(gacha.pools) + ToJson(checkin) +
                            ToJson(checkin.campaigns) + ToJson(achievements) +
                            ToJson(achievements.achievements) + ToJson(achievements.ap_rewards) +
                            ToJson(messages) + ToJson(shops) + ToJson(players);
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    // The arithmetic is unsigned, so it wraps instead of overflowing, and reading the text as
    // unsigned char gives the same result whether or not plain char is signed.
    for (unsigned char ch : all) hash = (hash ^ ch) * 1099511628211ull;
    // Clearing the top bit keeps the number positive as int64_t, and setting the lowest makes it
    // never 0.
    return static_cast<int64_t>(hash & 0x7FFFFFFFFFFFFFFFull) | 1;
}

std::string DefaultRulesFolder() {
    // Beside the executable (the build copies the folder there), else the
    // checkout's own folder.
    char exe[4096];
    // readlink does not end the text with a null, so one byte is held back for the one written
    // below. A result of 0 or less, as on a system without /proc, goes on to the fallback.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = '\0';
        auto beside = std::filesystem::path(exe).parent_path() / "devbackend-rules";
        // The folder counts only if it holds config.json, so an empty or half-copied folder does
        // not hide the fallback.
        if (std::filesystem::exists(beside / "config.json")) return beside.string();
    }
    return QUILLMOOR_DEVBACKEND_RULES;
}

// Works like DefaultRulesFolder, but takes the folder beside the executable when it has a "new"
// entry, the new player's documents that ReadTables and ReadSeed need.
std::string DefaultAnswersFolder() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = '\0';
        auto beside = std::filesystem::path(exe).parent_path() / "devbackend-answers";
        if (std::filesystem::exists(beside / "new")) return beside.string();
    }
    return QUILLMOOR_DEVBACKEND_ANSWERS;
}

}  // namespace Quillmoor::DevBackend
