// The inventory, upgrades, the companion, game data, energy, news, codes
// and the daily check-in.

#include <algorithm>
#include <numeric>
#include <set>

#include "devbackend/Internal.h"

namespace Quillmoor::DevBackend {

namespace {

using Inv = APIInventorySchemaV2;

// What an empty part of each kind reads as when it is asked for.
Json EmptyPart(const std::string& part) {
    // These four parts are lists, so an empty one reads as [] and a client can loop over it.
    // building_inventories is not among them and falls through to {} at the end.
    if (part == "backpack" || part == "inventory" || part == "toolbar" || part == "building")
        return Json::array();
    // The three struct parts are rendered from a default-constructed value, so an empty one has
    // the same shape as one that was saved with its defaults.
    if (part == "misc") return ToJsonValue(Inv::Misc{});
    if (part == "advance_data") return ToJsonValue(Inv::AdvanceData{});
    if (part == "player_state") return ToJsonValue(Inv::PlayerState{});
    return Json::object();
}

// The parts a fetch path names, in the path's order.
std::vector<std::string> PartsOf(const std::string& words) {
    // A name outside this set is refused, so InventoryAnswer adds no key of the caller's own
    // making to its answer. A new part has to be listed here before it can be fetched, and in
    // EmptyPart too if {} is not its empty form.
    static const std::set<std::string> known = {"inventory",
                                                "backpack",
                                                "toolbar",
                                                "building",
                                                "building_inventories",
                                                "player_state",
                                                "on_chain_inventory",
                                                "inventories",
                                                "misc",
                                                "character",
                                                "gear",
                                                "resource_inventories",
                                                "fragment",
                                                "essence",
                                                "advance_data"};
    std::vector<std::string> parts;
    size_t start = 0;
    // An empty string names no parts and gives an empty list. Otherwise the loop also runs when
    // start equals the size, so "gear," yields "gear" and then an empty word, which is refused
    // with 400.
    while (start <= words.size() && !words.empty()) {
        // With no comma left, find gives npos, which min turns into the end of the string. For
        // "gear,misc" the words are cut at 0 to 4 and 5 to 9, then start becomes 10 and the loop
        // ends.
        const size_t comma = std::min(words.find(',', start), words.size());
        std::string word = words.substr(start, comma - start);
        if (!known.count(word)) Refuse(400, "types: '" + word + "' is no inventory part");
        // A part named twice is kept at its first place, so "misc,gear,misc" gives misc and gear.
        if (std::find(parts.begin(), parts.end(), word) == parts.end()) parts.push_back(word);
        start = comma + 1;
    }
    return parts;
}

// The steps to upgrade a gear, where entry n is the cost of going from level n to n + 1, so the
// size of the list is the highest level. A gear's own entry wins over the default list even if it
// is empty, and with neither the gear cannot be upgraded.
std::vector<GearLevelUpRequirement> RequirementsOf(const Rules& rules, const std::string& gear) {
    auto it = rules.gear.upgrades.find(gear);
    if (it != rules.gear.upgrades.end()) return it->second;
    return rules.gear.default_upgrades.value_or(std::vector<GearLevelUpRequirement>{});
}

}  // namespace

namespace {

// The inventory answer of `parts` of `account`, read inside a Reading. The
// stored parts are the records' own JSON: they go out as stored.
HttpAnswer InventoryAnswer(Call& c, int64_t account, const std::vector<std::string>& parts) {
    // Starts from a default inventory and overwrites just the parts asked for. With no parts
    // named, the default inventory itself is the answer.
    Json answer = ToJsonValue(Inv{});
    PlayerState p(c, account);
    // Maps a part's name to its stored JSON text and the time it was last updated, as first and
    // second.
    const auto stored = p.PartTexts();
    for (const auto& part : parts) {
        auto it = stored.find(part);
        answer[part] = it == stored.end() ? EmptyPart(part) : Json::parse(it->second.first);
    }
    // A time goes out only for a part that was both asked for and stored. Asking for "misc,gear"
    // can add misc_updated_at but no gear_updated_at; the times of gear and some other parts come
    // from LastUpdate.
    for (const char* part : {"inventories", "misc", "player_state"}) {
        auto it = stored.find(part);
        if (it != stored.end() && std::find(parts.begin(), parts.end(), part) != parts.end())
            answer[std::string(part) + "_updated_at"] = it->second.second;
    }
    // The replace handler swaps invalid UTF-8 for the replacement character. The default handler
    // would throw, and one bad byte in a saved text would then fail the whole fetch.
    return HttpAnswer{200, answer.dump(-1, ' ', false, Json::error_handler_t::replace), {}};
}

}  // namespace

// The part names are checked before the Reading begins, so a bad path is refused without touching
// the database.
HttpAnswer Service::FetchInventory(Call& c) {
    const std::vector<std::string> parts = PartsOf(c.params.empty() ? std::string() : c.params[0]);
    Reading r(c);
    return InventoryAnswer(c, c.account, parts);
}

HttpAnswer Service::ServerInventory(Call& c) {
    // A dedicated server reads the inventory of a player it seated: one whose
    // join ticket it redeemed, not any account it names.
    const std::string& server = c.params[0];
    const std::string& address = c.params[1];
    const std::vector<std::string> parts = PartsOf(c.params[2]);
    Reading r(c);
    // redeemed_by is what RedeemJoinTicket wrote, so the ticket's row is the proof that this
    // server seated the player. The proof lasts until IssueJoinTicket deletes the row, more than
    // 24 hours after the ticket's expiry; from then on the server gets 404 unless it redeemed
    // another ticket of that player. One matching row is enough, however often the player joined.
    auto& q = c.db().Prepare(
        "SELECT t.account_id FROM join_tickets t JOIN accounts a ON a.id = t.account_id "
        "WHERE t.redeemed_by = ?1 AND a.address = ?2 LIMIT 1");
    q.Bind(1, server).Bind(2, address);
    if (!q.Step()) Refuse(404, "no player of that address joined this server");
    const int64_t account = q.Int(0);
    return InventoryAnswer(c, account, parts);
}

// Takes the save from the details claim of the signed body and merges it into the stored inventory
// part by part. The claim is parsed before the transaction starts, so a malformed save is refused
// without waiting for the writer.
HttpAnswer Service::SaveInventory(Call& c) {
    auto claims = c.Signed();
    auto details = claims.find("details");
    if (details == claims.end()) Refuse(400, "jwt: the claim details is missing");
    Inv sent;
    try {
        sent = FromJson<Inv>(details->second);
    } catch (const JsonReadError& e) {
        Refuse(400, std::string("details: ") + e.what());
    }
    // The transaction's body returns nothing, so the answer is handed out through this variable.
    // The other handlers that change a player follow the same pattern: load PlayerState, check,
    // change, Save, and set the answer last.
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        Inv& inv = p.Inventory();
        // The client keeps its slot lists, buildings, selection and quest save
        // here; what it owns (cats, gear, stocks, currencies) only the backend
        // changes, so those parts of a save are not taken.
        if (sent.backpack) inv.backpack = sent.backpack;
        // A part missing from the save keeps its stored value, while one that is present replaces
        // the stored part whole. A save holding only a toolbar leaves the backpack alone, and a
        // save with an empty toolbar list clears the toolbar.
        if (sent.inventory) inv.inventory = sent.inventory;
        if (sent.toolbar) inv.toolbar = sent.toolbar;
        if (sent.inventories) inv.inventories = sent.inventories;
        if (sent.building_inventories) inv.building_inventories = sent.building_inventories;
        if (sent.building) inv.building = sent.building;
        if (sent.misc) inv.misc = sent.misc;
        if (sent.player_state) inv.player_state = sent.player_state;
        p.Save();
        // Only misc and player_state are echoed, as they were sent. If the save had neither, the
        // answer has neither, even though stored values exist.
        Inv answer;
        answer.misc = sent.misc;
        answer.player_state = sent.player_state;
        return void(reply = Ok(answer));
    });
    return reply;
}

HttpAnswer Service::GearRequirements(Call& c) {
    return Ok(RequirementsOf(rules_, c.params[0]));
}

// Raises one owned gear to an absolute level, paying for the steps between in one go. The costs
// are summed first, then checked, then taken, so a player who can afford half the way gets a
// refusal and not half an upgrade.
HttpAnswer Service::UpgradeGear(Call& c) {
    const int64_t target = IntegerField(c.Body(), "target_level", 1, 1000);
    const std::string& id = c.params[0];
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        Inv& inv = p.Inventory();
        if (!inv.gear || !inv.gear->count(id)) Refuse(404, "you own no gear " + id);
        Inv::InvGear& gear = inv.gear->at(id);
        const auto steps = RequirementsOf(rules_, id);
        // The target must lie above the present level and within the list of steps. With gear at
        // level 2 and four steps, 3 and 4 are accepted while 2 and 5 are refused. This also keeps
        // the index in the cost loop below inside the list.
        if (target <= gear.gearLevel || target > static_cast<int64_t>(steps.size()))
            Refuse(400, "target_level: " + std::to_string(target) + " is not above level " +
                            std::to_string(gear.gearLevel) + " and at most " + std::to_string(steps.size()));
        // Costs are summed per item over the steps, as several steps may need the same one. Going
        // from level 1 to 3 adds steps[1] and steps[2]: if they need 5 and 7 of an item, 12 must
        // be held. Checking step by step against the same stock would let 8 pass.
        std::map<std::string, int64_t> materials;
        int64_t photon = 0;
        for (int64_t level = gear.gearLevel; level < target; ++level) {
            photon += steps[level].nPhoton;
            for (const auto& m : steps[level].items.value_or(std::vector<GearLevelUpMaterial>{}))
                materials[m.ItemID.value_or("")] += m.Quantity;
        }
        // Every material is checked before the photon is paid and before any material is taken, so
        // the removals below cannot run short.
        for (const auto& [item, quantity] : materials)
            if (p.ItemCount(item) < quantity) Refuse(400, "not enough " + item + " to upgrade");
        if (!p.Pay("SABLE_PHOTON", photon)) Refuse(400, "not enough photon to upgrade");
        // A negative quantity takes items away; AddItem serves for both directions.
        for (const auto& [item, quantity] : materials) p.AddItem(item, static_cast<int32_t>(-quantity));
        gear.gearLevel = static_cast<int32_t>(target);
        API::GearUpgradeResponse answer;
        answer.updatedGear.emplace();
        answer.updatedGear->itemID = gear.itemID;
        answer.updatedGear->uuid = id;
        answer.updatedGear->gearLevel = gear.gearLevel;
        // Read after the payment, so the client sees the stock and balance that are left and need
        // not fetch them again.
        answer.resourceInventory = inv.resource_inventories;
        answer.nPhoton = p.Profile().nPhoton.value_or(0);
        p.Save();
        return void(reply = Ok(answer));
    });
    return reply;
}

// Trades experience items for experience of one owned character. The items are priced by the
// rules' exp_items table, and an item missing from it is refused rather than used up for nothing.
HttpAnswer Service::ExpCandy(Call& c) {
    const Json body = c.Body();
    const std::string characterId = TextField(body, "character_id", 64);
    if (!body.contains("items") || !body["items"].is_array()) Refuse(400, "items: a list is needed");
    std::vector<ItemQuantity> items;
    try {
        FromJsonValue(body["items"], items);
    } catch (const JsonReadError& e) {
        Refuse(400, std::string("items: ") + e.what());
    }
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        auto* character = p.FindCharacter(characterId);
        if (!character) Refuse(404, "you own no character " + characterId);
        int64_t exp = 0;
        API::CharacterUpgradeResponse answer;
        answer.update.emplace();
        answer.update->resource_items.emplace();
        // Items are checked and taken one at a time, so an item listed twice is checked the second
        // time against what the first entry left. With 10 held, entries of 6 and 6 fail on the
        // second. That refusal leaves before p.Save(), though the first 6 were already taken from
        // p.
        for (const auto& item : items) {
            const std::string id = item.itemID.value_or("");
            auto gives = rules_.characters.exp_items.find(id);
            if (gives == rules_.characters.exp_items.end())
                Refuse(400, "items: '" + id + "' gives no experience");
            // The lower bound matters for more than tidiness: a negative quantity would pass the
            // stock check below, and AddItem(id, -quantity) would then add items instead of taking
            // them.
            if (item.quantity < 1 || item.quantity > 100000)
                Refuse(400, "items: the quantity of " + id + " must be 1 to 100000");
            if (p.ItemCount(id) < item.quantity) Refuse(400, "not enough " + id);
            // Summed in 64 bits because the product can outgrow 32: an item giving 30000, used
            // 100000 times, comes to 3,000,000,000. The call to AddExperience below caps the sum
            // at INT32_MAX before narrowing it.
            exp += int64_t{gives->second} * item.quantity;
            const int32_t left = p.AddItem(id, -item.quantity);
            answer.update->resource_items->push_back(ItemQuantity{id, left});
        }
        answer.lvlUped = p.AddExperience(*character, static_cast<int32_t>(std::min<int64_t>(exp, INT32_MAX)));
        // Copied after AddExperience, so the answer carries the new level, experience and stats.
        answer.update->characters = std::vector<Inv::InvCharacter>{*character};
        answer.updatedStat = character->stats;
        p.Save();
        return void(reply = Ok(answer));
    });
    return reply;
}

HttpAnswer Service::CharacterLevelUp(Call& c) {
    // Levels come with experience as it is gained; this request (of the
    // token-bound heroes, which nothing sends now) answers the character with
    // any level its experience is due.
    const std::string id = TextField(c.Body(), "characterId", 64);
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        auto* character = p.FindCharacter(id);
        if (!character) Refuse(404, "you own no character " + id);
        // No experience is gained here; the call is made for the levels alone.
        p.AddExperience(*character, 0);
        Inv::InvCharacter answer = *character;
        p.Save();
        return void(reply = Ok(answer));
    });
    return reply;
}

// Sends a character of high enough level back to level 1 in return for a lasting gain in stats.
HttpAnswer Service::Reincarnation(Call& c) {
    const std::string id = TextField(c.Body(), "characterId", 64);
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        auto* character = p.FindCharacter(id);
        if (!character) Refuse(404, "you own no character " + id);
        // A level of zero or less in the rules closes reincarnation for everyone. Without this
        // check such a value would let a character of any level through.
        const int32_t needed = rules_.characters.reincarnation_level;
        if (needed <= 0) Refuse(400, "reincarnation is not open");
        if (character->lvl < needed) Refuse(400, "reincarnation needs level " + std::to_string(needed));
        ++character->reincarnationCount;
        // Levels above the needed one are not carried over: with 50 needed, a character at 60
        // restarts at 1 just as one at 50 does.
        character->lvl = 1;
        character->exp = 0;
        if (!character->stats) character->stats.emplace();
        auto& s = *character->stats;
        const auto& g = rules_.characters.reincarnation_gain;
        // The gain is added to the stats the character has now, which are not reset with the
        // level, so it adds up with each reincarnation. Missing stats start from their defaults.
        s.strength += g.strength;
        s.tech += g.tech;
        s.occult += g.occult;
        s.agility += g.agility;
        s.vitality += g.vitality;
        s.resilience += g.resilience;
        Inv::InvCharacter answer = *character;
        p.Save();
        return void(reply = Ok(answer));
    });
    return reply;
}

HttpAnswer Service::CharacterData(Call&) {
    return Ok(rules_.characters.base.value_or(std::vector<APICharacterData>{}));
}

// Gives a new player the starting cat they picked, where selection is a zero-based index into the
// rules' list. With three cats, 0 to 2 are valid; with none, every selection is refused.
HttpAnswer Service::TutorialCat(Call& c) {
    const int64_t selection = IntegerField(c.Body(), "selection", 0, 1000);
    const auto& cats = rules_.characters.tutorial_cats;
    if (selection >= static_cast<int64_t>(cats.size()))
        Refuse(400, "selection: there are " + std::to_string(cats.size()) + " cats to choose from");
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        auto& details = p.Profile().details;
        if (!details) details.emplace();
        // Claimed once: a repeated claim (a retry after a lost answer) gives nothing more.
        if (!details->claimedTutorialRewardV2) {
            // The cat as the new player's answers show it after the lessons.
            const std::string& id = cats[selection];
            const auto& kept = rules_.players.new_player.tutorial_cats;
            Inv& inv = p.Inventory();
            // The prepared record is copied in only if the player does not own this cat yet, since
            // copying over an owned one would wipe its progress. An owned cat, or one with no
            // prepared record, goes through AddCharacter.
            if (auto it = kept.find(id); it != kept.end() && !p.FindCharacter(id)) {
                if (!inv.character) inv.character.emplace();
                (*inv.character)[id] = it->second;
            } else {
                p.AddCharacter(id);
            }
            // The cat becomes the current character only where none is selected, so a choice
            // already made is kept.
            if (inv.player_state && inv.player_state->currentCharacterInstanceID.value_or("").empty())
                inv.player_state->currentCharacterInstanceID = id;
            // Set in the same transaction as the cat is given, so the claim and the reward are
            // stored together. A repeat skips the whole block, Save included, and gets the same
            // answer as the first claim.
            details->claimedTutorialRewardV2 = true;
            p.Save();
        }
        return void(reply = HttpAnswer{});
    });
    return reply;
}

HttpAnswer Service::FeedCompanion(Call& c) {
    const Json body = c.Body();
    const std::string bean = TextField(body, "beanTokenId", 64);
    const int64_t buns = IntegerField(body, "bunCount", 1, 100);
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        auto& nfts = p.Profile().nfts;
        // Points into the profile's own list, so the experience added below lands in the record
        // that p.Save() writes. Nothing may add to or remove from that list while the pointer is
        // in use.
        APINFT* companion = nullptr;
        if (nfts)
            for (auto& nft : *nfts)
                if (nft.id == bean && nft.IsSableBeanNFT()) companion = &nft;
        if (!companion) Refuse(404, "you have no companion " + bean);
        Inv& inv = p.Inventory();
        if (!inv.on_chain_inventory) inv.on_chain_inventory.emplace();
        // The buns may come from several foods, used in the order of the rules' table. Feeding 5
        // with stocks of 3 and 4 takes 3 of the first and 2 of the second, and each food adds
        // experience at its own rate.
        int64_t exp = 0, left = buns;
        std::string paid;
        for (const auto& [food, gives] : rules_.characters.companion_foods) {
            // Indexing creates a missing food with a stock of 0. Its take is then 0 and the loop
            // moves on, so it is not reported as the food that paid.
            auto& stock = (*inv.on_chain_inventory)[food];
            const int64_t take = std::min<int64_t>(stock, left);
            if (take <= 0) continue;
            stock -= static_cast<int32_t>(take);
            left -= take;
            exp += take * gives;
            // The answer has room for one payment type, so the first food that was really used is
            // named even when others made up the rest.
            if (paid.empty()) paid = food;
            if (left == 0) break;
        }
        // The stocks in p are already lowered here, but the refusal leaves before p.Save(), so a
        // feeding that cannot be covered in full costs nothing.
        if (left > 0) Refuse(400, "not enough food for the companion");
        if (!companion->details) companion->details.emplace();
        auto& d = *companion->details;
        d.exp = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, d.exp.value_or(0) + exp));
        d.ateBunCount = static_cast<int32_t>(d.ateBunCount.value_or(0) + buns);
        FeedSableBeanResponse answer;
        answer.newBean = *companion;
        answer.paymentType = paid;
        p.Save();
        return void(reply = Ok(answer));
    });
    return reply;
}

// Built from the rules alone, so it is the same for every player and needs no database read.
HttpAnswer Service::GameConfig(Call&) {
    APIGameConfigResponse config;
    const auto& e = rules_.config.energy;
    config.game_version = rules_.config.game_version.value_or("");
    config.energyGeneratePerInterval = e.per_interval;
    config.energyGenerateIntervalInMinute = e.interval_minutes;
    config.maxEnergy = e.max;
    config.energyPerGame = e.per_game;
    config.energyRestoreDetails = rules_.config.energy_restores;
    return Ok(config);
}

HttpAnswer Service::LastUpdate(Call& c) {
    Reading r(c);
    PlayerState p(c, c.account);
    APIGameDataLastUpdateResponse stamps;
    // Configs and map details share the rules' own stamp, so a change of rules marks both as new
    // at once.
    stamps.configs_updated_at = rulesStamp_;
    stamps.map_details_updated_at = rulesStamp_;
    // Friends change with other players' answers: always worth a new look.
    stamps.friends_updated_at = c.now;
    stamps.pending_friends_updated_at = c.now;
    stamps.character_updated_at = p.PartStamp("character");
    stamps.gear_updated_at = p.PartStamp("gear");
    stamps.essence_updated_at = p.PartStamp("essence");
    stamps.fragment_updated_at = p.PartStamp("fragment");
    stamps.resource_inventories_updated_at = p.PartStamp("resource_inventories");
    return Ok(stamps);
}

HttpAnswer Service::Versions(Call&) {
    return Ok(rules_.config.versions.value_or(std::vector<API::GameVersionData>{}));
}

HttpAnswer Service::PhotonBalance(Call& c) {
    Reading r(c);
    PlayerState p(c, c.account);
    APISimpleOffChainSablePhotonResponse answer;
    answer.offChainSablePhoton = p.Profile().nPhoton.value_or(0);
    return Ok(answer);
}

HttpAnswer Service::UpdateEnergy(Call& c) {
    // Most refreshes find nothing regained: they answer from a read and
    // never wait for the writer.
    {
        // The block ends the Reading before the transaction below begins. Nothing is saved in it:
        // the energy regained here exists only in this copy of the player.
        Reading r(c);
        PlayerState p(c, c.account);
        // This has to be a copy. RegenerateEnergy changes the profile in place, and a reference
        // would be compared with itself and find no change.
        const APIProfile stored = p.Profile();
        p.RegenerateEnergy();
        // Both fields are compared, as the update time can move while the energy stays the same,
        // and that too has to be stored.
        if (p.Profile().energy == stored.energy &&
            p.Profile().last_energy_update == stored.last_energy_update)
            return Ok(API::UpdateEnergyResponse{stored.energy, stored.last_energy_update});
    }
    API::UpdateEnergyResponse answer;
    Transact(c, [&] {
        // The player is loaded again rather than reusing the one from the read, because another
        // request may have spent or restored energy in between.
        PlayerState p(c, c.account);
        p.RegenerateEnergy();
        answer = API::UpdateEnergyResponse{p.Profile().energy, p.Profile().last_energy_update};
        p.Save();
    });
    return Ok(answer);
}

HttpAnswer Service::News(Call&) {
    return Ok(rules_.messages.news);
}

// Grants a code's reward once per account. The code is looked up before the transaction, but an
// unknown one is refused only inside it, after the address check, so a wrong address gets 403
// whether or not the code exists.
HttpAnswer Service::Redeem(Call& c) {
    const Json body = c.Body();
    const std::string code = TextField(body, "code", 64);
    const RedeemRule* rule = nullptr;
    // The loop does not stop at a match, so it compares with every code in the rules. Should a
    // code be listed twice, the later entry wins.
    for (const auto& candidate : rules_.messages.redeem_codes)
        if (ConstantTimeEquals(candidate.code, code)) rule = &candidate;
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        // The address is optional: if missing, not a string or empty, it is ignored. Only a
        // non-empty address that differs from the account's is refused.
        if (body.contains("address") && body["address"].is_string() &&
            !body["address"].get<std::string>().empty() &&
            body["address"].get<std::string>() != p.account().address)
            Refuse(403, "address: not this account's");
        if (!rule) Refuse(404, "unknown code");
        // expired_at is compared with c.now directly, so it is in milliseconds, unlike the
        // check-in campaigns' times. The code is refused from that very moment on.
        if (rule->expired_at && *rule->expired_at <= c.now) Refuse(400, "the code has expired");
        // The lookup and the insert below share one transaction with the grant, so a second
        // request with the same code finds the row, and a failed grant leaves no row behind.
        auto& used = c.db().Prepare("SELECT 1 FROM redemptions WHERE account_id = ?1 AND code = ?2");
        used.Bind(1, c.account).Bind(2, rule->code);
        if (used.Step()) Refuse(400, "code used");
        p.Apply(rule->grant);
        c.db()
            .Prepare("INSERT INTO redemptions (account_id, code, redeemed_at) VALUES (?1, ?2, ?3)")
            .Bind(1, c.account)
            .Bind(2, rule->code)
            .Bind(3, c.now)
            .Run();
        p.Save();
        RedeemCodeData answer;
        answer.code = rule->code;
        answer.created_at = c.now;
        answer.expired_at = rule->expired_at;
        answer.rewards.emplace();
        // These are the rewards as the rule lists them, not the player's new totals.
        answer.rewards->items = rule->grant.items;
        answer.rewards->characters = rule->grant.characters;
        answer.rewards->gears = rule->grant.gears;
        answer.details.emplace();
        answer.nGammaFree = rule->grant.nGammaFree;
        answer.nPhoton = rule->grant.nPhoton;
        return void(reply = Ok(answer));
    });
    return reply;
}

namespace {
// One account's progress in one campaign: how many days of the current cycle are claimed, and when
// the last claim was, in milliseconds. An account without a row gets the zeros, and a lastAt of 0
// means no check-in yet.
struct CheckInRow {
    int32_t count = 0;
    int64_t lastAt = 0;
};
CheckInRow LoadCheckIn(Database& db, int64_t account, const std::string& campaign) {
    auto& q = db.Prepare("SELECT count, last_at FROM checkins WHERE account_id = ?1 AND campaign = ?2");
    q.Bind(1, account).Bind(2, campaign);
    CheckInRow row;
    if (q.Step()) row = CheckInRow{static_cast<int32_t>(q.Int(0)), q.Int(1)};
    return row;
}
}  // namespace

HttpAnswer Service::DailyBonus(Call& c) {
    const DailyBonusData* campaign = rules_.FindCampaign(c.params[0]);
    if (!campaign) Refuse(404, "no check-in campaign " + c.params[0]);
    Reading r(c);
    const CheckInRow row = LoadCheckIn(c.db(), c.account, *campaign->id);
    // A copy, because claimed_today belongs to this player while the campaign in the rules is
    // shared by all requests.
    DailyBonusData answer = *campaign;
    // lastAt is tested first so that an account that has not checked in yet is not taken as having
    // claimed on the day of time zero.
    answer.claimed_today = row.lastAt && DayOf(row.lastAt) == DayOf(c.now);
    return Ok(answer);
}

// Claims the next day's reward of a campaign. Progress counts claims and not calendar days: a
// missed day does not set the count back, and the player goes on where they stopped.
HttpAnswer Service::CheckIn(Call& c) {
    const DailyBonusData* campaign = rules_.FindCampaign(c.params[0]);
    if (!campaign) Refuse(404, "no check-in campaign " + c.params[0]);
    // The campaign's times, as the client's check-in times, are Unix seconds.
    const int64_t nowSeconds = c.now / 1000;
    // The start is included and the end is not: a campaign from 100 to 200 runs at 100 and at 199
    // but not at 200. Without end_ts it stays open.
    if (campaign->start_ts > nowSeconds || (campaign->end_ts && *campaign->end_ts <= nowSeconds))
        Refuse(400, "the check-in campaign is not running");
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        CheckInRow row = LoadCheckIn(c.db(), c.account, *campaign->id);
        // Days are compared, not elapsed time, so two claims a few minutes apart are both accepted
        // if the day changed between them.
        if (row.lastAt && DayOf(row.lastAt) == DayOf(c.now)) Refuse(400, "checked in today already");
        const auto& days = *campaign->rewards;
        // After the last day a new cycle starts at day one.
        if (row.count >= static_cast<int32_t>(days.size())) row.count = 0;
        const auto& reward = days[row.count];
        Grant grant;
        const int32_t quantity = std::stoi(reward.quantity.value_or("0"));
        const std::string id = reward.item_id.value_or("");
        if (reward.type == "Items") grant.items = std::vector<ItemQuantity>{ItemQuantity{id, quantity}};
        // Gear and characters are granted as a list of ids, so a quantity of 3 becomes the same id
        // three times. A type that matches none of these lines leaves the grant empty, yet the day
        // still counts as claimed.
        if (reward.type == "Gear") grant.gears = std::vector<std::string>(quantity, id);
        if (reward.type == "Character") grant.characters = std::vector<std::string>(quantity, id);
        if (reward.type == "SableGamma") grant.nGammaFree = quantity;
        if (reward.type == "SablePhoton") grant.nPhoton = quantity;
        p.Apply(grant);
        ++row.count;
        // The first claim inserts the row and later ones overwrite it, so there is one row per
        // account and campaign, which LoadCheckIn relies on.
        c.db()
            .Prepare(
                "INSERT INTO checkins (account_id, campaign, count, last_at) VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT (account_id, campaign) DO UPDATE SET count = excluded.count, last_at = "
                "excluded.last_at")
            .Bind(1, c.account)
            .Bind(2, *campaign->id)
            .Bind(3, row.count)
            .Bind(4, c.now)
            .Run();
        // The same progress is also kept in the profile, with the time in seconds where the
        // checkins row has milliseconds. Both are written in this transaction and have to change
        // together.
        auto& details = p.Profile().details;
        if (!details) details.emplace();
        if (!details->checkInProgress) details->checkInProgress.emplace();
        (*details->checkInProgress)[*campaign->id] =
            APIProfile::APIProfileCheckInProgress{row.count, nowSeconds, static_cast<int32_t>(days.size())};
        p.Save();
        return void(reply = Ok(API::CheckInRewardResponse{row.count, nowSeconds}));
    });
    return reply;
}

HttpAnswer Service::RestoreWithItem(Call& c) {
    const int64_t quantity = IntegerField(c.Body(), "quantity", 1, 100);
    const auto& e = rules_.config.energy;
    APIRestoreEnergyWithItemResponse answer;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        if (p.ItemCount(*e.fuel_item) < quantity) Refuse(400, "not enough " + *e.fuel_item);
        // Energy regained by time is settled first, so the fuel is added to the current figure and
        // not to the one last stored.
        p.RegenerateEnergy();
        p.AddItem(*e.fuel_item, static_cast<int32_t>(-quantity));
        auto& profile = p.Profile();
        // Only the limit of the type caps the sum, not e.max: with 95 energy, 2 fuel at 10 each
        // give 115 even if max is 100.
        profile.energy =
            static_cast<int32_t>(std::min<int64_t>(INT32_MAX, profile.energy + quantity * e.fuel_restore));
        answer.resourceInventories = p.Inventory().resource_inventories;
        answer.newEnergy = profile.energy;
        p.Save();
    });
    return Ok(answer);
}

// Sells an energy restore for gamma at a price that depends on how many were bought today.
HttpAnswer Service::RestoreWithGamma(Call& c) {
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        auto& profile = p.Profile();
        const std::string day = DayKey(c.now);
        if (!profile.energyRestoreRecord) profile.energyRestoreRecord.emplace();
        // Only today's count matters; earlier days are dropped.
        std::map<std::string, int32_t> today{{day, (*profile.energyRestoreRecord)[day]}};
        const int32_t done = today[day];
        // Prices are keyed by the number of the restore within the day, as text: after 2 restores
        // the key is "3". The first number without a price is therefore also the daily limit.
        auto price = rules_.config.energy_restores->find(std::to_string(done + 1));
        if (price == rules_.config.energy_restores->end()) Refuse(400, "no more energy restores today");
        // The balances are noted before paying so that the answer can tell how much came from
        // each. Going from 30 free and 50 paid to 0 and 40 reports 30 and 10 used.
        const int32_t free = profile.nGammaFree.value_or(0), paid = profile.nGammaPaid.value_or(0);
        if (!p.Pay("SABLE_GAMMA_FREE", price->second.nGamma))
            Refuse(400, "not enough balance to restore energy");
        p.RegenerateEnergy();
        profile.energy = static_cast<int32_t>(
            std::min<int64_t>(INT32_MAX, int64_t{profile.energy} + price->second.restore));
        today[day] = done + 1;
        profile.energyRestoreRecord = today;
        APIRestoreEnergyWithSableGammaResponse answer;
        answer.usedFreeGamma = free - profile.nGammaFree.value_or(0);
        answer.usedPaidGamma = paid - profile.nGammaPaid.value_or(0);
        answer.restoredEnergy = price->second.restore;
        answer.updatedEnergy = profile.energy;
        answer.energyRestoreRecord = today;
        p.Save();
        return void(reply = Ok(answer));
    });
    return reply;
}

HttpAnswer Service::RestoreWithAd(Call& c) {
    const auto& e = rules_.config.energy;
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        // The day is part of the counter's name, so a new day starts at zero with no reset needed.
        const std::string counter = "ad_restores:" + std::to_string(DayOf(c.now));
        // With a limit of 5, counts 0 to 4 pass and the sixth request of the day is refused.
        if (p.Counter(counter) >= e.ad_restores_per_day) Refuse(400, "no more advert restores today");
        p.AddCounter(counter, 1);
        p.RegenerateEnergy();
        auto& profile = p.Profile();
        profile.energy =
            static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{profile.energy} + e.ad_restore));
        APIRestoreEnergyWithAdResponse answer{e.ad_restore, profile.energy};
        p.Save();
        return void(reply = Ok(answer));
    });
    return reply;
}

HttpAnswer Service::HealthCheck(Call&) {
    return HttpAnswer{200, R"({"status":"ok"})", {}};
}

HttpAnswer Service::MapDrops(Call& c) {
    auto it = rules_.rounds.map_drops.find(c.params[0]);
    // A map with no drops listed is answered with an empty object and 200, so a client need not
    // treat it as an error.
    if (it == rules_.rounds.map_drops.end()) return HttpAnswer{200, "{}", {}};
    return Ok(it->second);
}

HttpAnswer Service::StartHeadless(Call&) {
    // Refuse does not return, which is why no answer follows it.
    Refuse(501, "the development backend starts no dedicated servers; start one with scripts/run --server");
}

}  // namespace Quillmoor::DevBackend
