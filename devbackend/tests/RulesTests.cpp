// The rule files: a broken one stops the start with its file and field
// named, and every id the rules hand out names a shipped definition.

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "devbackend/tests/DevBackendFixture.h"

namespace Quillmoor::DevBackend::testing {
namespace {

namespace fs = std::filesystem;

// Checks the rule loader from two sides. The first test copies the shipped rules and answers into
// a temporary folder, damages one document through ReadJson and expects Rules::Load to refuse it
// with a given message. The other two load the shipped rules as they are and compare them with the
// client's content folder, first by id and then by the amounts that map resources drop. ReadJson
// throws on a missing or malformed document, which ends the test that asked for it.
Json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return Json::parse(in);
}

TEST(Rules, ABrokenRuleFileIsRefusedWithItsFileAndField) {
    // One damaged document and the text its refusal must contain. The file named in the message
    // need not be the edited one: taking R_Flint out of items.json is reported against the reward
    // in rounds.json that refers to it. An empty message means the load must succeed.
    struct Row {
        const char* file;
        // Changes the parsed document in place; the loop writes it back afterwards.
        std::function<void(Json&)> edit;
        const char* message;
    } rows[] = {
        {"config.json", [](Json& j) { j["energy"]["per_gme"] = 30; },
         "config.json: JSON key $.energy.per_gme is not a field"},
        {"config.json", [](Json& j) { j["energy"]["max"] = "lots"; },
         "config.json: JSON value at $.energy.max should be an integer"},
        {"config.json", [](Json& j) { j["energy"]["per_game"] = 500; },
         "config.json: energy.per_game: must be between 0"},
        {"config.json", [](Json& j) { j["energy_restores"].erase("3"); },
         "config.json: energy_restores: the keys must be"},
        {"items.json", [](Json& j) { j["resource_types"]["R_Flint"] = "Gold"; },
         "items.json: resource_types[\"R_Flint\"]"},
        {"items.json", [](Json& j) { j["resource_types"].erase("R_Flint"); },
         "rounds.json: modes.mission.win.items[0].itemID: the item 'R_Flint' has no resource type"},
        // The pools, campaigns and achievements are the answers' own tables.
        {"answers/new/gacha_detail_5fc872dd-64b9-4e62-adae-46ad85667096.json",
         [](Json& j) { j["details"]["items"][0]["probability"] = 0.5; },
         "new/gacha_detail_5fc872dd-64b9-4e62-adae-46ad85667096.json: details.items: the probabilities add "
         "up "
         "to"},
        {"answers/new/gacha_detail_5fc872dd-64b9-4e62-adae-46ad85667096.json",
         [](Json& j) { j["details"]["items"][0]["itemID"] = "X_1"; },
         "details.items[0].itemID: must name a cat or a weapon"},
        {"answers/new/gacha.json", [](Json& j) { j[0]["id"] = "../../rules/gacha"; },
         "new/gacha.json: [0].id: missing, or not a plain id"},
        {"gacha.json", [](Json& j) { j["first_draw_pool"] = "gone"; },
         "gacha.json: first_draw_pool: names no pool"},
        {"achievements.json", [](Json& j) { j["counters"]["ACH_MOBS_01"] = "jumps"; },
         "achievements.json: counters[\"ACH_MOBS_01\"]: must be one of"},
        {"achievements.json", [](Json& j) { j["counters"].erase("ACH_BATTLE_01"); },
         "achievements.json: counters: 'ACH_BATTLE_01' of new/achievement.json has no counter"},
        {"answers/new/achievement.json", [](Json& j) { j[1]["rewards"]["items"][0]["quntity"] = 0; },
         "new/achievement.json: [1].rewards.items[0].quntity: must be at least 1"},
        {"answers/new/check-in-reward_d7ac7cd1-2e17-4b23-8093-7fe002408fcf.json",
         [](Json& j) { j["rewards"][1]["quantity"] = "one"; },
         "new/check-in-reward_d7ac7cd1-2e17-4b23-8093-7fe002408fcf.json: rewards[1].quantity"},
        {"answers/new/check-in-reward_d7ac7cd1-2e17-4b23-8093-7fe002408fcf.json",
         [](Json& j) { j["rewards"][0]["type"] = "nPhoton"; }, "rewards[0].type: must be SablePhoton"},
        {"answers/new/player_shop.json", [](Json& j) { j[1]["items"][0]["paid_by"] = "COINS"; },
         "new/player_shop.json: [1].items[0].paid_by"},
        {"items.json", [](Json& j) { j["on_chain"].erase("BUN_003"); },
         "new/player_shop.json: [1].items[2].itemID: the item 'BUN_003' has no resource type nor on-chain "
         "key"},
        {"players.json", [](Json& j) { j["returning"]["chests"]["Loot_Nowhere"] = 1; },
         "players.json: returning.chests[\"Loot_Nowhere\"]: names no chest"},
        // The players' seeds are their answer documents, read as strictly.
        {"answers/returning/mail.json",
         [](Json& j) { j["data"][0]["rewards"]["items"][0]["itemID"] = "R_Nowhere"; },
         "returning/mail.json: data[0].rewards.items[0].itemID: the item 'R_Nowhere' has no resource type"},
        {"answers/new/game_inventory.json", [](Json& j) { j["gear"]["G_11048"]["gearLevl"] = 1; },
         "game_inventory.json: JSON key $.gear[\"G_11048\"].gearLevl is not a field"},
        {"answers/returning/achievement_player.json", [](Json& j) { j[0]["stage"] = 9; },
         "returning/achievement_player.json: [0]: names no achievement stage"},
        {"rounds.json", [](Json& j) { j["collected"]["drops"]["Boulder"] = j["collected"]["drops"]["Rock"]; },
         "rounds.json: collected.drops[\"Boulder\"]: 'Boulder' is not a map resource kind"},
        {"rounds.json", [](Json& j) { j["collected"]["drops"]["Rock"][0]["itemID"] = "R_Nowhere"; },
         "rounds.json: collected.drops[\"Rock\"][0].itemID: the item 'R_Nowhere' has no resource type"},
        {"messages.json", [](Json&) {}, ""},
    };
    for (const auto& row : rows) {
        // A new folder for each row keeps one row's damage out of the next, so an error can only
        // come from the row's own edit.
        TempFolder folder;
        const fs::path rules = fs::path(folder.path()) / "rules",
                       answers = fs::path(folder.path()) / "answers";
        // The rules lie flat in their folder, so a plain copy takes them; the answers have
        // subfolders such as new and returning and need the recursive option.
        fs::copy(DefaultRulesFolder(), rules);
        fs::copy(DefaultAnswersFolder(), answers, fs::copy_options::recursive);
        // A path with the answers/ prefix is taken from the temporary folder itself, any other
        // from its rules folder: config.json becomes rules/config.json, while
        // answers/new/gacha.json stays as written.
        const fs::path file = std::string_view(row.file).starts_with("answers/")
                                  ? fs::path(folder.path()) / row.file
                                  : rules / row.file;
        Json doc = ReadJson(file);
        row.edit(doc);
        // The unnamed stream closes at the end of this statement, so the whole document is on disk
        // before Load reads it. A named stream would still be open and perhaps unflushed.
        std::ofstream(file) << doc.dump(2);
        std::string error;
        // Only RuleError counts as a refusal; another exception type fails the test. If the damage
        // is accepted, the error stays empty and the search below finds nothing.
        try {
            Rules::Load(rules.string(), answers.string());
        } catch (const RuleError& e) {
            error = e.what();
        }
        // The row with no edit shows that the copied and rewritten rules load, so the other rows
        // fail for their damage and not for the copying. It needs its own branch, because
        // searching for an empty text succeeds in any error.
        if (*row.message == '\0') {
            EXPECT_EQ(error, "") << "the shipped rules are sound";
        } else {
            EXPECT_NE(error.find(row.message), std::string::npos) << row.file << ": " << error;
        }
    }
    // A folder without rule files must be refused too, not read as an empty set of rules.
    TempFolder empty;
    EXPECT_THROW(Rules::Load(empty.path()), RuleError);
}

// The definitions the client ships, by the ids the backend names them with.
struct Shipped {
    // Kept in the forms the rules use, so a lookup is a plain string match: items by file name,
    // cats with C_ and weapons with G_ before their number.
    std::set<std::string> items, cats, weapons;
    Shipped() {
        const fs::path data = fs::path(QUILLMOOR_SOURCE_DIR) / "content" / "Data";
        // The file name is the id and the document is not opened: R_Flint.json gives R_Flint.
        for (const auto& f : fs::directory_iterator(data / "Items"))
            if (f.path().extension() == ".json") items.insert(f.path().stem().string());
        // Documents without an id are passed over; an id of 7 would give C_7.
        for (const auto& f : fs::directory_iterator(data / "Cats"))
            if (f.path().extension() == ".json" && ReadJson(f.path()).contains("id"))
                cats.insert("C_" + std::to_string(ReadJson(f.path())["id"].get<int>()));
        // The id comes from the base weapon number, not the file name: 11048 gives G_11048, and
        // files that share a number become one entry.
        for (const auto& f : fs::directory_iterator(data / "Weapons"))
            if (f.path().extension() == ".json" && ReadJson(f.path()).contains("baseWeaponID"))
                weapons.insert("G_" + std::to_string(ReadJson(f.path())["baseWeaponID"].get<int>()));
    }
};

TEST(Rules, EveryIdTheRulesHandOutNamesAShippedDefinition) {
    const Rules rules = Rules::Load(DefaultRulesFolder());
    const Shipped shipped;
    // Both checks record a failure and go on, so one run lists all the unknown ids, with the place
    // that handed each out.
    auto item = [&](const std::string& id, const std::string& where) {
        EXPECT_TRUE(shipped.items.count(id)) << where << ": " << id << " is no shipped item";
    };
    // An id that starts with C is looked up among the cats, and anything else among the weapons,
    // so an empty or oddly prefixed id fails there instead of being skipped.
    auto owned = [&](const std::string& id, const std::string& where) {
        const auto& set = id[0] == 'C' ? shipped.cats : shipped.weapons;
        EXPECT_TRUE(set.count(id)) << where << ": " << id << " is no shipped cat or weapon";
    };
    for (const auto& [id, type] : rules.items.resource_types) item(id, "items.json");
    for (const auto& [id, key] : rules.items.on_chain) item(id, "items.json on_chain");
    for (const auto& shop : rules.shops.shops)
        for (const auto& offer : *shop.items) item(*offer.itemID, "the daily shops");
    // An absent list counts as empty. The loop itself holds the temporary that value_or returns,
    // so the ids stay valid while it runs.
    for (const auto& id : rules.items.essences.value_or(std::vector<std::string>{}))
        item(id, "items.json essences");
    for (const auto& id : rules.items.fragments.value_or(std::vector<std::string>{}))
        item(id, "items.json fragments");
    for (const auto& pool : rules.gacha.pools)
        for (const auto& entry : *pool.details->items) owned(*entry.itemID, "the gacha pools");
    for (const auto& id : rules.characters.tutorial_cats) owned(id, "characters.json tutorial_cats");
    for (const auto& base : rules.characters.base.value_or(std::vector<APICharacterData>{}))
        owned(*base.id, "characters.json base");
    for (const auto& [gear, steps] : rules.gear.upgrades) owned(gear, "gear.json");
    // Only what a product grants is checked here; whether the catalogue's products exist in the
    // rules is checked at the end.
    for (const auto& product : rules.shops.store_products) {
        for (const auto& id : product.grant.characters.value_or(std::vector<std::string>{}))
            owned(id, product.id);
        for (const auto& id : product.grant.gears.value_or(std::vector<std::string>{})) owned(id, product.id);
    }
    // Both seeds go through the same checks, by pointer so that neither is copied.
    for (const auto* seed : {&rules.players.new_player, &rules.players.returning_player}) {
        // Gear is named by its key in the inventory, while the characters below are named by the
        // itemID inside the entry.
        for (const auto& [key, gear] : seed->inventory.gear.value_or(APIInventorySchemaV2::GearDictionary{}))
            owned(key, "the seed's gear");
        for (const auto& [key, cat] :
             seed->inventory.character.value_or(std::map<std::string, APIInventorySchemaV2::InvCharacter>{}))
            owned(*cat.itemID, "the seed's characters");
        for (const auto& [key, cat] : seed->tutorial_cats) owned(*cat.itemID, "the tutorial's cats");
        for (const auto& [type, stacks] :
             seed->inventory.resource_inventories.value_or(ResourceInventories{}))
            for (const auto& [id, stack] : stacks) item(id, "the seed's " + type);
        // A mail may have no rewards, or rewards without items; both are tested first because at()
        // throws on a missing key.
        for (const auto& mail : seed->mails)
            if (mail.rewards && mail.rewards->count("items"))
                for (const auto& reward : mail.rewards->at("items")) item(*reward.itemID, "the seed's mail");
    }
    // The store's products are the shipped catalogue's, each credited.
    const Json catalogue =
        ReadJson(fs::path(QUILLMOOR_SOURCE_DIR) / "content/Resources/IAPProductCatalog.json");
    // This runs from the catalogue to the rules: a product on sale that the rules do not know
    // would have nothing to credit.
    for (const auto& product : catalogue["products"])
        EXPECT_NE(rules.FindProduct(product["id"]), nullptr) << product["id"];
}

// What the backend credits at most for a collected kind is what the mission
// maps' resources of that kind drop (fruit too: they bound what a server's
// fruit report may gain): a map resource whose drops differ from its kind's,
// or two kinds of resource on the maps that share a kind but not their
// drops, would pay a round's end otherwise than the player's collection
// showed.
TEST(Rules, ACollectedKindGivesWhatTheMissionMapsResourcesOfThatKindDrop) {
    const Rules rules = Rules::Load(DefaultRulesFolder());
    const fs::path content = fs::path(QUILLMOOR_SOURCE_DIR) / "content";
    // The resources the mission maps place, by their templates.
    std::set<std::string> templates;
    // Missions may lie in nested folders, so the search goes all the way down.
    for (const auto& f : fs::recursive_directory_iterator(content / "Data/Maps/Missions")) {
        if (f.path().extension() != ".json") continue;
        const std::string text = ReadJson(f.path()).dump();
        // Searching the dumped text finds references at any depth without knowing the map's
        // layout. Each match runs up to the closing quote, which gives a path relative to the
        // content folder, and the set drops repeats.
        for (size_t at = text.find("Templates/Resources/"); at != std::string::npos;
             at = text.find("Templates/Resources/", at + 1))
            templates.insert(text.substr(at, text.find('"', at) - at));
    }
    // Without templates the next two loops would compare nothing, so a changed folder or path
    // prefix must stop the test here.
    ASSERT_FALSE(templates.empty());
    std::map<std::string, std::map<std::string, int32_t>> dropsByKind;
    for (const std::string& name : templates) {
        std::string kind, definition;
        const Json resource = ReadJson(content / name);
        // The kind and the path of its drop definition come from the MapResource component; a
        // template without one stops the test below.
        for (const auto& component : resource["components"])
            if (component["type"] == "MapResource") {
                kind = component["fields"]["resourceType"];
                definition = component["fields"]["resourceDataSO"];
            }
        ASSERT_FALSE(kind.empty()) << name;
        std::map<std::string, int32_t> drops;
        const Json data = ReadJson(content / definition);
        // The item id is the stem of the referenced path, and repeated entries add up: 1 and 2 of
        // the same item count as 3.
        for (const auto& drop : data["ItemDrops"]) {
            const std::string id = fs::path(drop["itemData"].get<std::string>()).stem().string();
            drops[id] += drop["ItemCount"].get<int32_t>();
        }
        // An entry that exists is left alone by emplace, so the first template of a kind sets the
        // drops that later ones of that kind must match.
        auto [known, added] = dropsByKind.emplace(kind, drops);
        EXPECT_EQ(known->second, drops) << name << " drops otherwise than another " << kind;
    }
    // A kind with no rule is credited nothing, which passes only if its resources drop nothing
    // either. Rule entries for the same item are summed as the drops were, so splitting an amount
    // over two entries makes no difference.
    for (const auto& [kind, drops] : dropsByKind) {
        std::map<std::string, int32_t> credited;
        auto rule = rules.rounds.collected.drops.find(kind);
        if (rule != rules.rounds.collected.drops.end())
            for (const auto& item : rule->second) credited[*item.itemID] += item.quantity;
        EXPECT_EQ(credited, drops) << kind;
    }
    // The loop above starts from the maps and can't see a rule for a kind they never place, so the
    // rules are walked as well.
    for (const auto& [kind, items] : rules.rounds.collected.drops)
        EXPECT_TRUE(dropsByKind.count(kind)) << kind << " is on no mission map";
}

}  // namespace
}  // namespace Quillmoor::DevBackend::testing
