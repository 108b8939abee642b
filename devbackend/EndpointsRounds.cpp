// Mission rounds: the start and end a player's device sends, those a
// dedicated server sends for its room, and the advert's reward multiplier.

#include <algorithm>
#include <charconv>
#include <climits>

#include "devbackend/Internal.h"

namespace Quillmoor::DevBackend {

namespace {

using Details = APIGameRound::GameRoundDetails;

// Parses the round details a player's device sent as a claim. A JSON error becomes a 400 that puts
// `field` before the parser's message; Refuse never returns, so no value is needed after the
// catch.
Details ReadDetails(const std::string& text, const std::string& field) {
    try {
        return FromJson<Details>(text);
    } catch (const JsonReadError& e) {
        Refuse(400, field + ": " + e.what());
    }
}

// An absent mode counts as the empty name. Only the starts call this; EndRound later takes the
// mode from the stored start.
void CheckMode(const Rules& rules, const Details& details, const std::string& field) {
    const std::string mode = details.gameMode.value_or("");
    if (!rules.rounds.modes.count(mode)) Refuse(400, field + ".gameMode: '" + mode + "' is no game mode");
}

// One row of the rounds table, copied out of the statement so that it stays usable while other
// statements run. `result` holds the JSON of the answer the end gave and is empty while the round
// is open.
struct RoundRow {
    std::string id;
    int64_t startedAt = 0;
    bool ended = false;
    bool spentEnergy = false;
    Details start;
    std::string result;
    // A server's round: the fruit stocks its player held when it opened.
    std::optional<std::map<std::string, int32_t>> fruitAtStart;
};

// Reads the columns by position, so both SELECTs that feed it must keep the order id, started_at,
// ended_at, spent_energy, details, result, fruit_at_start. No row gives nullopt; a null ended_at
// means the round is still open.
std::optional<RoundRow> ReadRound(Statement& q) {
    if (!q.Step()) return std::nullopt;
    RoundRow row;
    row.id = q.Text(0);
    row.startedAt = q.Int(1);
    row.ended = !q.IsNull(2);
    row.spentEnergy = q.Int(3) != 0;
    row.start = FromJson<Details>(q.Text(4));
    row.result = q.IsNull(5) ? std::string() : q.Text(5);
    if (!q.IsNull(6)) row.fruitAtStart = FromJson<std::map<std::string, int32_t>>(q.Text(6));
    return row;
}

// "chapter-mission" with two numbers from 1 and 0.
std::optional<std::pair<int, int>> MissionNumbers(const std::string& id) {
    const size_t dash = id.find('-');
    if (dash == std::string::npos) return std::nullopt;
    int a = 0, b = 0;
    auto r1 = std::from_chars(id.data(), id.data() + dash, a);
    auto r2 = std::from_chars(id.data() + dash + 1, id.data() + id.size(), b);
    // from_chars stops at the first character that does not belong to the number, so each pointer
    // must have reached the end of its part: "3-12" gives (3, 12), while "3-12b", "3-" and "0-4"
    // give nullopt. A number too large for int sets ec and is turned down too.
    if (r1.ec != std::errc() || r1.ptr != id.data() + dash || r2.ec != std::errc() ||
        r2.ptr != id.data() + id.size() || a < 1 || b < 0)
        return std::nullopt;
    return std::make_pair(a, b);
}

// Finds the level by counting the thresholds reached, so valor_levels must ascend. With {100,
// 300}, valor 150 gives level 1 between 100 and 300, and valor 50 gives level 0 between 0 and 100.
// At the top there is no next threshold, so valor 320 gives 300 for both.
APIInventorySchemaV2::ValorStats ValorOf(const Rules& rules, int32_t valor) {
    const auto& levels = rules.rounds.valor_levels;
    APIInventorySchemaV2::ValorStats stats;
    stats.valor = valor;
    size_t level = 0;
    while (level < levels.size() && valor >= levels[level]) ++level;
    stats.valorLevel = static_cast<int32_t>(level);
    stats.lastValorRequired = level ? levels[level - 1] : 0;
    stats.nextValorRequired = level < levels.size() ? levels[level] : stats.lastValorRequired;
    return stats;
}

// Merges by id, so a list built here names an item once. A quantity of 0 or less adds no entry,
// which lets callers pass a computed amount, such as that of zero mob units, without a test.
void Add(std::vector<ResourceInventoryItem>& list, const std::string& id, int32_t quantity) {
    if (quantity <= 0) return;
    for (auto& item : list)
        if (item.itemID == id) {
            item.quantity += quantity;
            return;
        }
    list.push_back(ResourceInventoryItem{id, quantity});
}

// The rewards of an ended round, applied to the player; its answer.
APIGameRoundEndResponse EndRound(Call& c, PlayerState& p, const RoundRow& round, const Details& end,
                                 bool fruitFromServer) {
    const Rules& rules = c.rules();
    // What the round is (mode, map, hero) comes from its start; how it went
    // from its end.
    const std::string mode = round.start.gameMode.value_or("mission");
    const std::string map = round.start.mapId.value_or("");
    // A stored mode the rules do not know is paid as "mission", while `mode` itself keeps its name
    // for the map drops and the first win below. The rules must have a "mission" entry, as `at`
    // throws without one.
    const auto& modeRules = rules.rounds.modes.at(rules.rounds.modes.count(mode) ? mode : "mission");
    const bool won = end.isWin;
    const RoundReward& reward = won ? modeRules.win : modeRules.loss;
    // Counts the device reports stay within what a round can hold.
    const int32_t kills = std::clamp(end.numKilledEnemies, 0, 5000);
    // The map resources the round collected give the player their drops. The
    // resources of each counted kind drop at most what the rules say; a
    // report that names the items the player kept (a collection quest takes
    // its share) gives those, never more than the kinds drop. Fruit are not
    // given here: a server's end reports the fruit held, a device keeps its
    // own.
    int64_t collected = 0;
    Grant grant;
    grant.items.emplace();
    const auto& collectedRule = rules.rounds.collected;
    std::map<std::string, int64_t> most;
    for (const auto& [kind, count] : end.collectedResources.value_or(std::map<std::string, int32_t>{})) {
        // The clamp holds for each kind separately, not for the round as a whole. `collected`
        // counts kinds without drops too, since it feeds the resources_collected counter.
        const int32_t resources = std::clamp(count, 0, collectedRule.most_a_round);
        collected += resources;
        auto drops = collectedRule.drops.find(kind);
        if (drops == collectedRule.drops.end()) continue;
        // Several kinds may drop the same item, so their bounds add up, in 64 bits because the
        // product of two 32-bit values may not fit in 32.
        for (const auto& item : drops->second) most[*item.itemID] += int64_t{item.quantity} * resources;
    }
    // How many of an item the player keeps. If 30 resources drop 2 each, the bound is 60: a report
    // without collectedItems gives 60, one that names 45 gives 45, one that names 80 gives 60, and
    // one that leaves the item out gives 0.
    auto keptOf = [&](const std::string& id) -> int32_t {
        const int64_t bound = most.count(id) ? most.at(id) : 0;
        if (!end.collectedItems) return static_cast<int32_t>(std::min<int64_t>(bound, INT32_MAX));
        auto kept = end.collectedItems->find(id);
        return kept == end.collectedItems->end()
                   ? 0
                   : static_cast<int32_t>(std::min<int64_t>(kept->second, bound));
    };
    for (const auto& [id, bound] : most)
        if (rules.ResourceTypeOf(id) != "Fruit") Add(*grant.items, id, keptOf(id));
    // A server's end reports the fruit each player holds after its uses and
    // collections; the stock changes by the same from where the round opened
    // it, gaining no more than the round's collections gave.
    if (fruitFromServer && round.fruitAtStart && end.fruit)
        for (const auto& [id, held] : *end.fruit) {
            auto start = round.fruitAtStart->find(id);
            const int64_t before = start == round.fruitAtStart->end() ? 0 : start->second;
            // The stock moves by the difference instead of being set to the reported amount, so
            // what changed it outside the round meanwhile stays. Opened at 5 and held 3 gives -2,
            // so a stock of 7 becomes 5; held 9 with 3 kept from collections gives 3, not 4.
            const int64_t change = std::min<int64_t>(int64_t{held.quantity} - before, keptOf(id));
            const int64_t now = p.ItemCount(id);
            const int64_t after = std::clamp<int64_t>(now + change, 0, INT32_MAX);
            if (after != now) p.AddItem(id, static_cast<int32_t>(after - now));
        }

    APIGameRoundEndResponse answer;
    RewardItems items;
    items.COMMON.emplace();
    items.ORIGIN.emplace();
    items.MOBS.emplace();
    items.ADDITIONAL.emplace();
    for (const auto& item : reward.items.value_or(std::vector<ItemQuantity>{}))
        Add(*items.COMMON, *item.itemID, item.quantity);
    // Whole groups only: with 10 kills to a group, 37 kills give 3 units. The mob item and the mob
    // photon both scale by this number.
    const int32_t mobUnits = kills / rules.rounds.mobs.kills;
    if (rules.rounds.mobs.item)
        Add(*items.MOBS, *rules.rounds.mobs.item->itemID, rules.rounds.mobs.item->quantity * mobUnits);
    if (won) {
        auto drops = rules.rounds.map_drops.find(mode);
        if (drops != rules.rounds.map_drops.end()) {
            auto list = drops->second.find(map);
            if (list != drops->second.end())
                for (const auto& id : list->second) Add(*items.ORIGIN, id, 1);
        }
    }
    // Reads the counter that each win raises further down, so this must stay before that
    // AddCounter, or no win would count as the first.
    const bool firstWin = won && mode == "mission" && p.Counter("won:" + map) == 0;
    if (firstWin) {
        answer.firstTimeGamma = rules.rounds.first_win_gamma;
        for (const auto& item : rules.rounds.first_win_items.value_or(std::vector<ItemQuantity>{}))
            Add(*items.ADDITIONAL, *item.itemID, item.quantity);
    }
    // The grant now holds the map resource drops from above and these lists, while the answer's
    // rewardItems hold these lists alone. AdRewards works from rewardItems, so the collected drops
    // are not doubled.
    for (const auto* list : {&*items.COMMON, &*items.ORIGIN, &*items.MOBS, &*items.ADDITIONAL})
        for (const auto& item : *list) grant.items->push_back(item);
    const int32_t photon = reward.photon + mobUnits * rules.rounds.mobs.photon;
    grant.nPhoton = photon;
    grant.nGammaFree = answer.firstTimeGamma;
    p.Apply(grant);

    answer.sablePhotonGain = photon;
    answer.offChainSablePhoton = p.Profile().nPhoton.value_or(0);
    answer.characterExp = reward.exp;
    // When no character is found, no experience or valor is booked, though the answer still names
    // the round's experience.
    if (auto* hero = p.FindCharacter(round.start.characterId.value_or(""))) {
        const auto before = APIInventorySchemaV2::TryGetValorStats(hero->valorStats);
        answer.prevValorStat = before;
        APIInventorySchemaV2::InvCharacterStats gained;
        if (p.AddExperience(*hero, reward.exp, &gained) > 0) answer.lvlUpObj = gained;
        hero->valorStats = ValorOf(rules, before.valor + reward.valor);
        answer.currentValorStat = hero->valorStats;
    }
    p.AddCounter("rounds_played", 1);
    p.AddCounter("enemies_killed", kills);
    p.AddCounter("resources_collected", collected);
    if (won) {
        p.AddCounter("rounds_won", 1);
        p.AddCounter("won:" + map, 1);
        if (mode == "mission") p.AddCounter("missions_won", 1);
        auto reached = MissionNumbers(map);
        auto& profile = p.Profile();
        auto last = MissionNumbers(profile.missionId.value_or(""));
        // Pairs compare by their first number, then their second, so "1-10" is past "1-9" and
        // "2-1" is past "1-10". Winning an earlier mission again leaves missionId alone, and a
        // stored id that is no pair of numbers gives way to one that is.
        if (mode == "mission" && reached && (!last || *reached > *last)) profile.missionId = map;
    }
    answer.rewardItems = items;

    APIGameRound closed;
    closed.id = round.id;
    closed.start_time = round.startedAt;
    closed.end_time = c.now;
    closed.player_address = p.account().address;
    closed.details = end;
    closed.hasSpentEnergy = round.spentEnergy;
    answer.updatedGameRound = closed;

    // Setting ended_at closes the round, and the stored JSON is what a repeated end returns. So
    // this runs once the answer is complete, in the same transaction as the caller's Save.
    c.db()
        .Prepare("UPDATE rounds SET ended_at = ?2, won = ?3, kills = ?4, result = ?5 WHERE id = ?1")
        .Bind(1, round.id)
        .Bind(2, c.now)
        .Bind(3, won)
        .Bind(4, kills)
        .Bind(5, ToJson(answer))
        .Run();
    return answer;
}

// Opens a round; `charge` false for a player a server could not charge.
APIGameRound OpenRound(Call& c, PlayerState& p, const Details& details, const std::string& server,
                       bool charged) {
    APIGameRound round;
    round.id = NewId();
    round.start_time = c.now;
    round.player_address = p.account().address;
    round.details = details;
    round.hasSpentEnergy = charged;
    auto& q = c.db().Prepare(
        "INSERT INTO rounds (id, account_id, server, started_at, spent_energy, details, fruit_at_start) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    q.Bind(1, *round.id).Bind(2, p.account().id).Bind(4, c.now).Bind(5, charged).Bind(6, ToJson(details));
    // A null fruit_at_start marks a device's round, for which EndRound leaves the fruit alone. For
    // a server's round the map is bound even when empty, and a fruit missing from it counts as 0
    // at the end.
    if (server.empty()) {
        q.BindNull(3).BindNull(7);
    } else {
        std::map<std::string, int32_t> fruit;
        const auto& stocks = p.Inventory().resource_inventories;
        if (stocks && stocks->count("Fruit"))
            for (const auto& [id, stack] : stocks->at("Fruit")) fruit[id] = stack.quantity;
        q.Bind(3, server).Bind(7, ToJson(fruit));
    }
    q.Run();
    return round;
}

// Takes the energy for one round, or answers false and takes none. Regenerating first counts the
// energy due since the last update. The change is made to the loaded profile, so the caller must
// still run Save.
bool Charge(Call& c, PlayerState& p) {
    p.RegenerateEnergy();
    auto& profile = p.Profile();
    const int32_t cost = c.rules().config.energy.per_game;
    if (profile.energy < cost) return false;
    // Energy spent from the top starts its regeneration now.
    if (profile.energy >= p.MaxEnergy()) profile.last_energy_update = c.now;
    profile.energy -= cost;
    return true;
}

int64_t AccountOf(Database& db, const std::string& address) {
    auto& q = db.Prepare("SELECT id FROM accounts WHERE address = ?1");
    q.Bind(1, address);
    return q.Step() ? q.Int(0) : 0;
}

std::map<std::string, Details> ReadRoom(const Call& c) {
    std::map<std::string, Details> room;
    try {
        room = FromJson<std::map<std::string, Details>>(c.request.body);
    } catch (const JsonReadError& e) {
        Refuse(400, std::string("body: ") + e.what());
    }
    if (room.size() > 64) Refuse(400, "body: at most 64 players a room");
    return room;
}

// What a report says of items, before anything is applied: every item is
// one the rules know (fruit only as fruit), no amount negative, no more
// entries than a round can hold. A device's fruit are its own and not read.
void CheckItems(const Rules& rules, const Details& details, const std::string& field, bool withFruit) {
    auto check = [&](const std::string& name, const std::string& id, int64_t amount, bool fruit) {
        const std::string at = field + "." + name + "[\"" + id + "\"]";
        const std::string type = rules.ResourceTypeOf(id);
        if (type.empty()) Refuse(400, at + ": '" + id + "' is no item");
        if (fruit && type != "Fruit") Refuse(400, at + ": '" + id + "' is no fruit");
        if (amount < 0) Refuse(400, at + ": an amount is at least 0");
    };
    constexpr size_t kMostEntries = 256;
    if (details.collectedItems) {
        if (details.collectedItems->size() > kMostEntries)
            Refuse(400, field + ".collectedItems: at most 256 items");
        for (const auto& [id, amount] : *details.collectedItems) check("collectedItems", id, amount, false);
    }
    if (withFruit && details.fruit) {
        if (details.fruit->size() > kMostEntries) Refuse(400, field + ".fruit: at most 256 fruit");
        for (const auto& [id, held] : *details.fruit) check("fruit", id, held.quantity, true);
    }
}

}  // namespace

// The details are parsed and checked before Transact, so a wrong request is refused before the
// player is loaded or charged.
HttpAnswer Service::GameStart(Call& c) {
    auto claims = c.Signed();
    if (!claims.count("details")) Refuse(400, "jwt: the claim details is missing");
    const Details details = ReadDetails(claims["details"], "details");
    CheckMode(rules_, details, "details");
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        // Refuse throws, so neither OpenRound nor Save is reached. A server's start differs: it
        // opens the round uncharged.
        if (!Charge(c, p)) Refuse(400, "not enough energy to start the round");
        APIGameRound round = OpenRound(c, p, details, "", true);
        p.Save();
        return void(reply = Ok(round));
    });
    return reply;
}

HttpAnswer Service::GameEnd(Call& c) {
    auto claims = c.Signed();
    if (!claims.count("id") || !claims.count("details"))
        Refuse(400, "jwt: the claims id and details are needed");
    const Details end = ReadDetails(claims["details"], "details");
    CheckItems(rules_, end, "details", false);
    HttpAnswer reply;
    Transact(c, [&] {
        auto& q = c.db().Prepare(
            "SELECT id, started_at, ended_at, spent_energy, details, result, fruit_at_start FROM rounds "
            "WHERE id = ?1 AND account_id = ?2");
        // Matching the account as well as the id makes another player's round look like one that
        // does not exist: both answer 404.
        q.Bind(1, claims["id"]).Bind(2, c.account);
        auto round = ReadRound(q);
        if (!round) Refuse(404, "id: no round of this account has that id");
        // An ended round answers what it gave; a repeated end gives nothing twice.
        if (round->ended) return void(reply = HttpAnswer{200, round->result, {}});
        PlayerState p(c, c.account);
        APIGameRoundEndResponse answer = EndRound(c, p, *round, end, false);
        p.Save();
        return void(reply = Ok(answer));
    });
    return reply;
}

HttpAnswer Service::ServerGameStart(Call& c) {
    const std::string& server = c.params[0];
    if (server.size() > 64) Refuse(400, "the server id is at most 64 bytes");
    const auto room = ReadRoom(c);
    // Every mode is checked before the first player is charged, so one wrong entry refuses the
    // whole room.
    for (const auto& [address, details] : room) CheckMode(rules_, details, "[\"" + address + "\"]");
    HttpAnswer reply;
    Transact(c, [&] {
        std::map<std::string, APIGameRound> answer;
        for (const auto& [address, details] : room) {
            const int64_t account = AccountOf(c.db(), address);
            if (!account) continue;  // not a player of this backend: no round
            PlayerState p(c, account);
            // A player short of energy still gets a round, with spent_energy 0. EndRound pays such
            // a round the same and only reports the flag.
            const bool charged = Charge(c, p);
            answer[address] = OpenRound(c, p, details, server, charged);
            p.Save();
        }
        return void(reply = Ok(answer));
    });
    return reply;
}

HttpAnswer Service::ServerGameEnd(Call& c) {
    const std::string& server = c.params[0];
    const auto room = ReadRoom(c);
    // One player's wrong report ends nobody's round: the server may send the
    // room again.
    for (const auto& [address, details] : room) CheckItems(rules_, details, "[\"" + address + "\"]", true);
    HttpAnswer reply;
    Transact(c, [&] {
        // Starting from an object keeps the answer {} when no player has a round here; a default
        // Json would print as null.
        Json answer = Json::object();
        for (const auto& [address, details] : room) {
            const int64_t account = AccountOf(c.db(), address);
            if (!account) continue;
            // The report names no round id, so the player's newest round on this server is taken;
            // rowid settles two starts in the same millisecond.
            auto& q = c.db().Prepare(
                "SELECT id, started_at, ended_at, spent_energy, details, result, fruit_at_start FROM "
                "rounds WHERE account_id = ?1 AND server = ?2 ORDER BY started_at DESC, rowid DESC LIMIT 1");
            q.Bind(1, account).Bind(2, server);
            auto round = ReadRound(q);
            if (!round) continue;
            // A room sent again may mix both cases: a closed round gives its stored answer and an
            // open one is ended now, so no round is paid twice.
            if (round->ended) {
                answer[address] = Json::parse(round->result);
                continue;
            }
            PlayerState p(c, account);
            answer[address] = ToJsonValue(EndRound(c, p, *round, details, true));
            p.Save();
        }
        return void(reply = HttpAnswer{200, answer.dump(), {}});
    });
    return reply;
}

HttpAnswer Service::AdRewards(Call& c) {
    const Json body = c.Body();
    const int64_t multiplier = IntegerField(body, "multiplier", 1, 10);
    if (multiplier != 2) Refuse(400, "multiplier: the advert doubles, 2 is the only multiplier");
    HttpAnswer reply;
    Transact(c, [&] {
        // The rewards doubled are those the backend gave for the player's last
        // round, never amounts the device names.
        auto& q = c.db().Prepare(
            "SELECT id, result FROM rounds WHERE account_id = ?1 AND ended_at IS NOT NULL AND ended_at >= ?2 "
            "AND ad_rewarded = 0 ORDER BY ended_at DESC LIMIT 1");
        // The window is 30 minutes, its edge included: ended_at and now are both Unix
        // milliseconds, and 30 * 60 * 1000 is 1,800,000.
        q.Bind(1, c.account).Bind(2, c.now - int64_t{30 * 60 * 1000});
        if (!q.Step()) Refuse(400, "no recent round to double the rewards of");
        const std::string id = q.Text(0);
        const auto result = FromJson<APIGameRoundEndResponse>(q.Text(1));
        PlayerState p(c, c.account);
        Grant grant;
        grant.items.emplace();
        if (result.rewardItems)
            for (const auto* list : {&result.rewardItems->COMMON, &result.rewardItems->ORIGIN,
                                     &result.rewardItems->MOBS, &result.rewardItems->ADDITIONAL})
                for (const auto& item : list->value_or(std::vector<ResourceInventoryItem>{}))
                    grant.items->push_back(ResourceInventoryItem{
                        item.itemID, static_cast<int32_t>(item.quantity * (multiplier - 1))});
        // The first share was paid when the round ended, so only multiplier - 1 shares are added:
        // a gain of 40 adds 40 more. The gamma of a first win is not part of this grant.
        grant.nPhoton = static_cast<int32_t>(result.sablePhotonGain * (multiplier - 1));
        p.Apply(grant);
        // Marked in the same transaction as the grant; the ad_rewarded = 0 condition above then
        // passes over this round on a repeated call.
        c.db().Prepare("UPDATE rounds SET ad_rewarded = 1 WHERE id = ?1").Bind(1, id).Run();
        APIGameEndAdRewardsMultiplierResponse::Update update;
        update.characters = std::vector<APIInventorySchemaV2::InvCharacter>{};
        update.gears = std::vector<APIInventorySchemaV2::InvGear>{};
        update.essence = std::vector<IdQuantity>{};
        update.fragment = std::vector<IdQuantity>{};
        std::vector<ItemQuantity> stocks;
        // Read after Apply, so these are the new totals, while additional_rewards holds what was
        // added.
        for (const auto& item : *grant.items)
            stocks.push_back(ItemQuantity{item.itemID, p.ItemCount(*item.itemID)});
        update.resource_items = std::move(stocks);
        update.nPhoton = p.Profile().nPhoton.value_or(0);
        APIGameEndAdRewardsMultiplierResponse answer;
        answer.update = std::move(update);
        answer.additional_rewards = grant.items;
        answer.added_photon = grant.nPhoton;
        p.Save();
        return void(reply = Ok(answer));
    });
    return reply;
}

}  // namespace Quillmoor::DevBackend
