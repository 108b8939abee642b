// The rules at work: rounds and their rewards, gacha, energy, check-in,
// mail, shops, store credits, achievements; and what survives a restart.

#include <optional>
#include <thread>

#include "devbackend/Internal.h"
#include "devbackend/storage/Database.h"
#include "devbackend/storage/Schema.h"
#include "devbackend/tests/DevBackendFixture.h"

namespace Quillmoor::DevBackend::testing {
namespace {

using GameRules = DevBackendTest;

// The pool of the ordinary draws. In these tests a single draw from it costs one ticket or,
// without tickets, 300 of the currency.
const char* const kNormalPool = "5fc872dd-64b9-4e62-adae-46ad85667096";
const char* const kCampaign = "d7ac7cd1-2e17-4b23-8093-7fe002408fcf";
// One day in milliseconds, 86,400,000. The tests add it to `now` to reach the next day instead of
// waiting for it.
const int64_t kDay = int64_t{24} * 3600 * 1000;

// Gives the details as JSON text, because a device's start and end carry them as a string inside
// the signed body. A dedicated server's room holds them as objects, so those callers parse the
// text back first.
std::string RoundDetails(const std::string& mode, const std::string& map, bool won = false, int kills = 0) {
    APIGameRound::GameRoundDetails d;
    d.gameMode = mode;
    d.mapId = map;
    d.characterId = "C_51";
    d.isWin = won;
    d.numKilledEnemies = kills;
    return ToJson(d);
}

// What a dedicated server posts for its room, under the servers' key: its
// start ("s_start") or its end ("s_end") of the round `gid`.
HttpRequest ServerPost(const std::string& verb, const std::string& gid, const Json& room) {
    HttpRequest r;
    r.method = "POST";
    r.target = "/game/" + verb + "/" + gid;
    // The servers' key stands where a player's token would. These requests go straight to
    // service->Handle, since they act for a room and not for one signed-in player.
    r.headers["authorization"] = kServerKey;
    r.body = room.dump();
    return r;
}

// Reads the holdings before the round and compares against them afterwards, so the checks on
// stock, energy and photons test the change and not the seeded amounts.
TEST_F(GameRules, AWonRoundPaysItsRewardsIntoTheInventoryOnceAndCountsForAchievements) {
    auto p = ReturningPlayer();
    // The returning player starts with no energy, and a start without energy is refused. One fuel
    // cell gives 60, of which the mission then takes 30.
    ASSERT_EQ(Post("/game/restore-energy-with-item", {{"quantity", 1}}, p.token).status, 200);
    const int flint = Stock(p, "CommonReward", "R_Flint"), orbs = Stock(p, "Orb", "O_DuskOrb");
    const Json before = Profile(p);
    auto start = Send("POST", "/game/start", Signed({{"details", RoundDetails("mission", "2-1")}}), p.token);
    ASSERT_EQ(start.status, 200) << start.text;
    EXPECT_TRUE(start.body["hasSpentEnergy"].get<bool>());
    EXPECT_EQ(Profile(p)["energy"], before["energy"].get<int>() - 30);
    const std::string id = start.body["id"];

    // Kept as a lambda so that the retry further down sends the same round id and the same
    // details; the body is signed anew at each call.
    const auto end = [&] {
        return Send("POST", "/game/end",
                    Signed({{"id", id}, {"details", RoundDetails("mission", "2-1", true, 25)}}), p.token);
    };
    auto first = end();
    ASSERT_EQ(first.status, 200) << first.text;
    // The win's items, the map's drops, one mob reward per ten kills.
    const auto& items = first.body["rewardItems"];
    EXPECT_EQ(items["COMMON"],
              Json::parse(R"([{"itemID":"R_Flint","quantity":3},{"itemID":"R_Reed","quantity":2}])"));
    EXPECT_EQ(items["ORIGIN"],
              Json::parse(R"([{"itemID":"R_Glass","quantity":1},{"itemID":"O_ForestSeed","quantity":1}])"));
    // 25 kills hold two full tens, so two ropes; the five left over give nothing.
    EXPECT_EQ(items["MOBS"], Json::parse(R"([{"itemID":"R_Rope","quantity":2}])"));
    EXPECT_EQ(first.body["firstTimeGamma"], 30);
    // 64 in all, the same amount by which the profile's nPhoton has to rise below.
    EXPECT_EQ(first.body["sablePhotonGain"], 60 + 2 * 2);
    EXPECT_EQ(first.body["characterExp"], 120);
    EXPECT_EQ(first.body["updatedGameRound"]["id"], id);
    EXPECT_EQ(Stock(p, "CommonReward", "R_Flint"), flint + 3);
    // The orb is not among the reward items listed above, so its stock must stay as it was.
    EXPECT_EQ(Stock(p, "Orb", "O_DuskOrb"), orbs);
    EXPECT_EQ(Profile(p)["nPhoton"], before["nPhoton"].get<int>() + 64);
    EXPECT_EQ(Profile(p)["missionId"], "2-1") << "the furthest mission won";

    // A repeated end (a retry after a lost answer) answers the same and pays nothing more.
    auto again = end();
    EXPECT_EQ(again.status, 200);
    // An equal answer alone would not prove it: the stock is read again too, since a second
    // payment could hide behind the same body.
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(Stock(p, "CommonReward", "R_Flint"), flint + 3);

    // The round's kills and its win count toward the achievements.
    auto progress = Get("/achievement/player", p.token).body;
    // The seed's 230 kills and this round's 25 make 255. The end has been sent twice by now, so
    // counting it again would show as 280.
    for (const auto& a : progress) {
        if (a["achievement_id"] == "ACH_MOBS_01") {
            EXPECT_EQ(a["player_progression"], 230 + 25);
        }
    }

    // The leaderboard ranks the stored wins.
    auto board = Get("/leaderboard", p.token).body;
    // One player with one won round: a single entry with rank 1 and score 1, although the end was
    // sent twice.
    ASSERT_EQ(board["entries"].size(), 1u);
    EXPECT_EQ(board["self"]["rank"], 1);
    EXPECT_EQ(board["self"]["score"], 1);

    // Another player can't end it; a round without energy doesn't start.
    auto other = NewPlayer();
    // The round belongs to p, so under another player's token its id is not found.
    EXPECT_EQ(Send("POST", "/game/end", Signed({{"id", id}, {"details", "{}"}}), other.token).status, 404);
    // These four starts have to succeed. They leave the new player too little energy for a fifth,
    // and its refusal must name energy as the cause.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(
            Send("POST", "/game/start", Signed({{"details", RoundDetails("quick_match", "q")}}), other.token)
                .status,
            200);
    auto tired =
        Send("POST", "/game/start", Signed({{"details", RoundDetails("quick_match", "q")}}), other.token);
    EXPECT_EQ(tired.status, 400);
    EXPECT_NE(tired.Message().find("energy"), std::string::npos);
}

TEST_F(GameRules, ADedicatedServersRoundsPayEachPlayerOnce) {
    auto a = ReturningPlayer("a");
    // The returning player has spent the day's energy; a fuel cell pays the round.
    ASSERT_EQ(Post("/game/restore-energy-with-item", {{"quantity", 1}}, a.token).status, 200);
    auto b = NewPlayer();
    const int flint = Stock(a, "CommonReward", "R_Flint");
    // A room maps each player's address to that player's details. The third address has no account
    // here; it is left out of the answer without failing the request, so two rounds come back for
    // three entries.
    Json room = {{a.address, Json::parse(RoundDetails("mission", "1-1"))},
                 {b.address, Json::parse(RoundDetails("mission", "1-1"))},
                 {"0xstranger", Json::parse(RoundDetails("mission", "1-1"))}};
    HttpRequest start = ServerPost("s_start", "gid-7", room);
    auto opened = service->Handle(start);
    ASSERT_EQ(opened.status, 200) << opened.body;
    Json rounds = Json::parse(opened.body);
    EXPECT_EQ(rounds.size(), 2u) << "only this backend's players get rounds";
    EXPECT_TRUE(rounds[a.address]["hasSpentEnergy"].get<bool>());

    // The end sends the same room with the wins filled in. It names no round ids: the gid in the
    // path is what ties it to the rounds the start opened.
    for (auto& [address, details] : room.items()) details["isWin"] = true;
    HttpRequest end = start;
    end.target = "/game/s_end/gid-7";
    end.body = room.dump();
    auto first = service->Handle(end);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(Json::parse(first.body).size(), 2u);
    EXPECT_EQ(Stock(a, "CommonReward", "R_Flint"), flint + 3 + 1);
    auto second = service->Handle(end);
    // The repeated end has to answer with the very same text and leave the stock at flint + 4, so
    // a server may send its end again after a lost answer.
    EXPECT_EQ(second.body, first.body);
    EXPECT_EQ(Stock(a, "CommonReward", "R_Flint"), flint + 3 + 1);
}

// The map resources a round's end counts give each player their drops: a
// stone two velkstones and a glass, a crate three glass, a flower nothing;
// an unknown kind gives nothing, and no more of a kind count than a map
// holds. A repeated end credits them once.
TEST_F(GameRules, ARoundsCollectedResourcesGiveTheirDropsIntoTheStockOnce) {
    // velkstone and glass are gains over the stock before the round. Three stones give 6
    // velkstones and 3 glass, and the crate adds 3 glass, so that row expects 6 and 6. A million
    // stones count as 200: 400 velkstones and 200 glass. A negative count takes nothing away.
    struct Row {
        const char* what;
        std::map<std::string, int32_t> collected;
        int velkstone, glass;
    } rows[] = {
        {"nothing collected", {}, 0, 0},
        {"stones, a crate and flowers", {{"Rock", 3}, {"SpaceWreckage", 1}, {"Flower_Bloom", 4}}, 6, 3 + 3},
        {"a kind without drops", {{"Ores", 5}}, 0, 0},
        {"more stones than a map holds", {{"Rock", 1000000}}, 2 * 200, 200},
        {"a negative count", {{"Rock", -3}}, 0, 0},
    };
    int server = 0;
    for (const Row& row : rows) {
        // A new player and an own gid for each row, so no stock or open round is carried from one
        // case into the next.
        auto p = NewPlayer();
        const int velkstone = Stock(p, "CommonReward", "R_Velkstone"),
                  glass = Stock(p, "CommonReward", "R_Glass");
        const std::string gid = "gid-" + std::to_string(++server);
        Json room = {{p.address, Json::parse(RoundDetails("quick_match", "q"))}};
        HttpRequest start = ServerPost("s_start", gid, room);
        ASSERT_EQ(service->Handle(start).status, 200) << row.what;
        // The counts belong to the end alone. The start request already holds its body as text, so
        // changing the room here does not alter it.
        room[p.address]["collectedResources"] = row.collected;
        HttpRequest end = start;
        end.target = "/game/s_end/" + gid;
        end.body = room.dump();
        // The second pass sends the same end and expects the same totals: for the row with three
        // stones still 6 velkstones more than before, not 12.
        for (int twice = 0; twice < 2; ++twice) {
            auto ended = service->Handle(end);
            ASSERT_EQ(ended.status, 200) << row.what << ": " << ended.body;
            EXPECT_EQ(Stock(p, "CommonReward", "R_Velkstone"), velkstone + row.velkstone) << row.what;
            EXPECT_EQ(Stock(p, "CommonReward", "R_Glass"), glass + row.glass) << row.what;
        }
    }
}

// A report that names the items the player kept of the round's collections
// (a collection quest took its share) gives those, never more than the
// counted kinds drop; an item no counted kind drops gives nothing. From a
// device as from a server: it can only lower what the kinds give.
TEST_F(GameRules, TheItemsAPlayerKeptAreGivenUpToWhatTheCountedKindsDrop) {
    // A `kept` of nullopt leaves collectedItems out of the report, and the counted kinds then give
    // their full drops. Once the list is there, an item it does not name gives nothing: two stones
    // with only R_Glass kept yield 0 velkstones and 2 glass.
    struct Row {
        const char* what;
        bool server;
        std::map<std::string, int32_t> collected;
        std::optional<std::map<std::string, int32_t>> kept;
        // The smaller of what was kept and what the kinds drop. One stone drops 2 velkstones and 1
        // glass, so 500 and 9 kept come out as 2 and 1. Three stones drop 6 and 3, so 3 and 3 kept
        // stay 3 and 3.
        int velkstone, glass;
    } rows[] = {
        {"the quest took three velkstones",
         true,
         {{"Rock", 3}},
         {{{"R_Velkstone", 3}, {"R_Glass", 3}}},
         3,
         3},
        {"the quest took them all", true, {{"Rock", 2}}, {{{"R_Glass", 2}}}, 0, 2},
        {"kept beyond the kinds' drops", true, {{"Rock", 1}}, {{{"R_Velkstone", 500}, {"R_Glass", 9}}}, 2, 1},
        {"an item no counted kind drops", true, {{"SpaceWreckage", 1}}, {{{"R_Velkstone", 4}}}, 0, 0},
        {"a report without the items", true, {{"Rock", 1}}, std::nullopt, 2, 1},
        {"a device's own round", false, {{"Rock", 2}}, {{{"R_Velkstone", 1}, {"R_Glass", 99}}}, 1, 2},
    };
    int server = 0;
    for (const Row& row : rows) {
        auto p = NewPlayer();
        const int velkstone = Stock(p, "CommonReward", "R_Velkstone"),
                  glass = Stock(p, "CommonReward", "R_Glass");
        Json end = Json::parse(RoundDetails("quick_match", "q"));
        end["collectedResources"] = row.collected;
        if (row.kept) end["collectedItems"] = *row.kept;
        // The two ways to end a round differ in form. A server's report is keyed by address and
        // finds the round by its gid; a device names the round id its start answered with and
        // sends the details as text in a signed body. The stock checks after both branches are
        // shared.
        if (row.server) {
            const std::string gid = "gid-kept-" + std::to_string(++server);
            const Json opened = {{p.address, Json::parse(RoundDetails("quick_match", "q"))}};
            ASSERT_EQ(service->Handle(ServerPost("s_start", gid, opened)).status, 200) << row.what;
            HttpRequest ended = ServerPost("s_end", gid, Json{{p.address, end}});
            auto answer = service->Handle(ended);
            ASSERT_EQ(answer.status, 200) << row.what << ": " << answer.body;
        } else {
            auto start =
                Send("POST", "/game/start", Signed({{"details", RoundDetails("quick_match", "q")}}), p.token);
            ASSERT_EQ(start.status, 200) << start.text;
            auto answer =
                Send("POST", "/game/end",
                     Signed({{"id", start.body["id"].get<std::string>()}, {"details", end.dump()}}), p.token);
            ASSERT_EQ(answer.status, 200) << row.what << ": " << answer.text;
        }
        EXPECT_EQ(Stock(p, "CommonReward", "R_Velkstone"), velkstone + row.velkstone) << row.what;
        EXPECT_EQ(Stock(p, "CommonReward", "R_Glass"), glass + row.glass) << row.what;
    }
}

// A server's end reports the fruit each player holds: the stock changes by
// the round's own change from where it opened, never gaining more than the
// round's collections gave. A device's own round reports what its device
// holds, which the device keeps itself: its fruit change nothing here. A
// report naming an item the rules do not know, a fruit that is none, or a
// negative amount is refused whole, and its rounds stay open for the
// server to send again.
TEST_F(GameRules, AServersEndSetsTheFruitItCountedAndAWrongReportChangesNothing) {
    auto p = ReturningPlayer("fruity");
    const int fruit = Stock(p, "Fruit", "FRUIT_001"), other = Stock(p, "Fruit", "FRUIT_002");
    // The first report below leaves two fewer than this. With less than two in stock it would name
    // a negative amount, which is refused.
    ASSERT_GE(fruit, 2);
    int server = 0;
    // Opens and ends a round of its own for p and returns the end request together with its
    // answer, so a caller can send the same report again or a corrected one. Without a second
    // argument collectedItems goes out as null, which the end accepts.
    auto serverRound = [&](const Json& fruits, const Json& kept = nullptr) {
        const std::string gid = "gid-fruit-" + std::to_string(++server);
        const Json opened = {{p.address, Json::parse(RoundDetails("quick_match", "q"))}};
        EXPECT_EQ(service->Handle(ServerPost("s_start", gid, opened)).status, 200);
        Json end = Json::parse(RoundDetails("quick_match", "q"));
        end["fruit"] = fruits;
        end["collectedItems"] = kept;
        HttpRequest ended = ServerPost("s_end", gid, Json{{p.address, end}});
        return std::make_pair(ended, service->Handle(ended));
    };
    // Two eaten; the other fruit not reported stays.
    auto eaten = serverRound({{"FRUIT_001", {{"quantity", fruit - 2}}}});
    ASSERT_EQ(eaten.second.status, 200) << eaten.second.body;
    // The report names what the player still holds, not what was eaten, so a quantity of fruit - 2
    // takes two from the stock.
    EXPECT_EQ(Stock(p, "Fruit", "FRUIT_001"), fruit - 2);
    EXPECT_EQ(Stock(p, "Fruit", "FRUIT_002"), other);
    // A repeated end answers the first and takes nothing twice.
    EXPECT_EQ(service->Handle(eaten.first).body, eaten.second.body);
    EXPECT_EQ(Stock(p, "Fruit", "FRUIT_001"), fruit - 2);
    // More than the round's collections gave: held where it was.
    auto inflated = serverRound({{"FRUIT_001", {{"quantity", 9999}}}, {"FRUIT_002", {{"quantity", 0}}}},
                                Json{{"FRUIT_001", 9999}});
    // Naming 9999 as kept does not raise the limit, because the round counted no kind that drops
    // fruit. The stock was fruit - 2 when the round opened and stays there, while the other
    // fruit's fall to 0 in the same report is still taken.
    ASSERT_EQ(inflated.second.status, 200) << inflated.second.body;
    EXPECT_EQ(Stock(p, "Fruit", "FRUIT_001"), fruit - 2) << "no counted kind drops fruit";
    EXPECT_EQ(Stock(p, "Fruit", "FRUIT_002"), 0) << "all of it eaten";

    // `says` is the part of the message that must name the field, the key and the reason. In the
    // last two rows the fruit entry is valid and would empty the stock of FRUIT_001 by itself, so
    // they also show that one wrong entry keeps the rest of its report from being applied.
    struct Wrong {
        Json fruits, kept;
        const char* says;
    } wrongs[] = {
        {{{"FRUIT_404", {{"quantity", 1}}}}, nullptr, "fruit[\"FRUIT_404\"]: 'FRUIT_404' is no item"},
        {{{"R_Glass", {{"quantity", 1}}}}, nullptr, "fruit[\"R_Glass\"]: 'R_Glass' is no fruit"},
        {{{"FRUIT_001", {{"quantity", -5}}}}, nullptr, "fruit[\"FRUIT_001\"]: an amount is at least 0"},
        {{{"FRUIT_001", {{"quantity", 0}}}},
         {{"R_Nowhere", 1}},
         "collectedItems[\"R_Nowhere\"]: 'R_Nowhere' is no item"},
        {{{"FRUIT_001", {{"quantity", 0}}}},
         {{"R_Glass", -1}},
         "collectedItems[\"R_Glass\"]: an amount is at least 0"},
    };
    for (const Wrong& w : wrongs) {
        // The stocks are compared as one text, so a change to any of them by a refused report
        // shows, not only one to the item it named.
        const std::string held = Get("/game/inventory/resource_inventories", p.token).text;
        auto [request, refused] = serverRound(w.fruits, w.kept);
        EXPECT_EQ(refused.status, 400) << w.says;
        EXPECT_NE(Json::parse(refused.body).value("message", "").find(w.says), std::string::npos)
            << refused.body;
        EXPECT_EQ(Get("/game/inventory/resource_inventories", p.token).text, held) << w.says;
        // The round is still open: the server's corrected report ends it.
        Json corrected = Json::parse(request.body);
        // An empty object names no fruit, and fruit not named stays as it is. So the corrected
        // report ends the round without a change, and the next row starts from the same stock.
        corrected[p.address]["fruit"] = Json::object();
        corrected[p.address]["collectedItems"] = nullptr;
        request.body = corrected.dump();
        auto ended = service->Handle(request);
        EXPECT_EQ(ended.status, 200) << ended.body;
        EXPECT_TRUE(Json::parse(ended.body).contains(p.address)) << w.says;
    }

    // A device's own round: its fruit are its device's.
    ASSERT_EQ(Post("/game/restore-energy-with-item", {{"quantity", 1}}, p.token).status, 200);
    auto start =
        Send("POST", "/game/start", Signed({{"details", RoundDetails("quick_match", "q")}}), p.token);
    ASSERT_EQ(start.status, 200) << start.text;
    Json end = Json::parse(RoundDetails("quick_match", "q"));
    // From a server neither entry would pass as it stands: 9999 would be held to the round's own
    // change, and O_DuskOrb is no fruit. From a device the round ends with 200 and the fruit stock
    // keeps its fruit - 2.
    end["fruit"] = {{"FRUIT_001", {{"quantity", 9999}}}, {"O_DuskOrb", {{"quantity", 1}}}};
    auto ended =
        Send("POST", "/game/end",
             Signed({{"id", start.body["id"].get<std::string>()}, {"details", end.dump()}}), p.token);
    ASSERT_EQ(ended.status, 200) << ended.text;
    EXPECT_EQ(Stock(p, "Fruit", "FRUIT_001"), fruit - 2);
}

// Walks one player through the order of payment: tickets, then free currency, then paid. Each
// stage relies on what the one before it left, so the draws cannot be reordered without working
// out the amounts again.
TEST_F(GameRules, AGachaDrawTakesTicketsFirstThenCurrencyAndGrantsWithIt) {
    auto p = ReturningPlayer();
    const Json before = Profile(p);
    // The amounts below are worked out from these: 5 tickets, 500 free and 80 paid, at 300 for a
    // draw without a ticket.
    ASSERT_EQ(Stock(p, "Fishy", "FISHY_001"), 5);
    ASSERT_EQ(before["nGammaFree"], 500);
    ASSERT_EQ(before["nGammaPaid"], 80);
    // Five tickets don't pay ten, nor does the balance: nothing is taken.
    const auto holdings = [&] {
        // Profile and inventory joined into one text, so that anything a refused draw took or
        // granted makes the comparison fail.
        return Profile(p).dump() + Get("/game/inventory/character,gear,resource_inventories", p.token).text;
    };
    const std::string held = holdings();
    EXPECT_EQ(Post("/gacha/draw", {{"id", kNormalPool}, {"drawCount", 10}}, p.token).status, 400);
    EXPECT_EQ(holdings(), held);

    // Single draws spend the tickets first.
    Reply last;
    std::vector<std::string> drawn;
    for (int i = 0; i < 5; ++i) {
        last = Post("/gacha/draw", {{"id", kNormalPool}, {"drawCount", 1}}, p.token);
        ASSERT_EQ(last.status, 200) << last.text;
        ASSERT_EQ(last.body["drawingResults"].size(), 1u);
        drawn.push_back(last.body["drawingResults"][0]["itemID"]);
    }
    EXPECT_EQ(Stock(p, "Fishy", "FISHY_001"), 0);
    EXPECT_EQ(Profile(p)["nGammaFree"], before["nGammaFree"]) << "tickets paid";
    // Everything drawn is held: each cat and weapon once, repeats as essences and fragments.
    const auto inv = Get("/game/inventory/character,gear,essence,fragment", p.token).body;
    int repeats = 0;
    // Begins with the cats and weapons held before the draws. insert() reports false for an id
    // already in the set, so a repeat is either one of these or an item drawn for the second time.
    std::set<std::string> seen = {"C_51", "C_1001", "G_11001", "G_11036", "G_11048"};
    for (const std::string& id : drawn) {
        // The first letter of the id tells which inventory to look in: C for the cats, otherwise
        // the gear.
        EXPECT_TRUE(inv[id[0] == 'C' ? "character" : "gear"].contains(id)) << id;
        repeats += !seen.insert(id).second;
    }
    // 3 and 12 are the amounts from before the draws; what is left over came from repeats.
    const int essence = inv["essence"].value("ESSENCE_Fire", 0) - 3,
              fragment = inv["fragment"].value("FRAGMENT_Mirel", 0) - 12;
    // Which items come is left to chance, so no fixed amount can be expected. What must hold is
    // that essences or fragments grew exactly when something was drawn twice.
    EXPECT_EQ(repeats > 0, essence + fragment > 0);
    // A draw answers with the whole character inventory as it stands afterwards, the same as a
    // read made after it.
    EXPECT_EQ(last.body["character"], inv["character"]);

    // Then the free currency, then the paid (the mail's 30 make the last draw's price).
    ASSERT_EQ(Post("/gacha/draw", {{"id", kNormalPool}, {"drawCount", 1}}, p.token).status, 200);
    // No tickets are left, so this draw costs 300: the free balance falls from 500 to 200 and the
    // paid 80 are not touched.
    EXPECT_EQ(Profile(p)["nGammaFree"], 500 - 300);
    EXPECT_EQ(Profile(p)["nGammaPaid"], 80);
    const std::string poor = holdings();
    EXPECT_EQ(Post("/gacha/draw", {{"id", kNormalPool}, {"drawCount", 1}}, p.token).status, 400)
        << "200 free and 80 paid are short of 300";
    EXPECT_EQ(holdings(), poor);
    const Json mails = Get("/mail", p.token).body["data"];
    // Finds the mail by its 30 free currency rather than by its place in the list. Claiming it
    // brings the free balance to 230, which with the 80 paid is enough for one more draw.
    for (const auto& mail : mails) {
        if (mail["nGammaFree"] != 30) continue;
        const std::string id = mail["id"];
        ASSERT_EQ(Post("/mail/" + id + "/claim-rewards", {{"mail_id", id}}, p.token).status, 200);
    }
    ASSERT_EQ(Post("/gacha/draw", {{"id", kNormalPool}, {"drawCount", 1}}, p.token).status, 200);
    EXPECT_EQ(Profile(p)["nGammaFree"], 0);
    // The 230 free go first and the missing 70 come from the paid: 80 - 70 leaves 10.
    EXPECT_EQ(Profile(p)["nGammaPaid"], 80 - (300 - 230));

    // Short of both, nothing is taken and nothing granted.
    auto fresh = NewPlayer();
    // A new player has 100 free currency, short of the 300, and holds no tickets that could pay
    // instead.
    const std::string freshBefore =
        Profile(fresh).dump() + Get("/game/inventory/character,gear", fresh.token).text;
    auto refused = Post("/gacha/draw", {{"id", kNormalPool}, {"drawCount", 1}}, fresh.token);
    EXPECT_EQ(refused.status, 400);
    EXPECT_NE(refused.Message().find("not enough balance to draw gacha"), std::string::npos) << refused.text;
    EXPECT_EQ(Profile(fresh).dump() + Get("/game/inventory/character,gear", fresh.token).text, freshBefore);
}

// The gacha station draws its first draw naming the ordinary pool and
// confirms it naming the first-draw pool; a pool that does not exist is
// refused.
TEST_F(GameRules, TheFirstDrawAsTheStationAsksItComesFromTheFirstDrawPool) {
    // The first-draw pool. The draw below names the ordinary pool, yet its result has to come from
    // this one.
    const char* first = "a315b976-39d6-4649-a977-86c2a801467f";
    auto p = NewPlayer();
    EXPECT_EQ(Post("/gacha/draw/first", {{"id", "no-such-pool"}}, p.token).status, 400);
    auto drawn = Post("/gacha/draw/first", {{"id", kNormalPool}}, p.token);
    ASSERT_EQ(drawn.status, 200) << drawn.text;
    const std::string id = drawn.body["itemID"];
    const Json pool = Get(std::string("/gacha/detail/") + first, p.token).body;
    // The item drawn is random, so the test looks it up in the pool's own list instead of
    // expecting a certain id.
    bool inFirstPool = false;
    for (const Json& item : pool["details"]["items"]) inFirstPool = inFirstPool || item["itemID"] == id;
    EXPECT_TRUE(inFirstPool) << id << " in " << pool.dump();
    // The confirm has to find the draw that is waiting, even though that draw was asked for under
    // the other pool's id.
    auto confirmed = Post("/gacha/draw/first/confirm", {{"id", first}}, p.token);
    ASSERT_EQ(confirmed.status, 200) << confirmed.text;
    EXPECT_TRUE(confirmed.body["user"]["details"]["claimedFirstDraw"].get<bool>());
}

// The first draw has two steps: the draw only answers with an item, and the confirm puts it into
// the inventory. The test checks the refusals on both sides, a confirm with nothing drawn and
// either step once confirmed.
TEST_F(GameRules, TheFirstDrawCountsOnlyOnceConfirmed) {
    const char* first = "a315b976-39d6-4649-a977-86c2a801467f";
    auto p = NewPlayer();
    EXPECT_EQ(Post("/gacha/draw/first/confirm", {{"id", first}}, p.token).status, 400) << "nothing drawn yet";
    auto drawn = Post("/gacha/draw/first", {{"id", first}}, p.token);
    ASSERT_EQ(drawn.status, 200) << drawn.text;
    // A cat or a weapon: the new player holds only the lessons' weapon.
    const std::string id = drawn.body["itemID"];
    const char* kind = id[0] == 'C' ? "character" : "gear";
    // Reads the inventory anew at each call, so one check serves for before and after the confirm.
    const auto held = [&] { return Get("/game/inventory/character,gear", p.token).body[kind].contains(id); };
    EXPECT_FALSE(held());
    auto confirmed = Post("/gacha/draw/first/confirm", {{"id", first}}, p.token);
    ASSERT_EQ(confirmed.status, 200) << confirmed.text;
    EXPECT_TRUE(confirmed.body["user"]["details"]["claimedFirstDraw"].get<bool>());
    // The confirm's own answer must already show the new item; the read after it shows that it was
    // stored as well.
    EXPECT_TRUE(confirmed.body[kind].contains(id)) << confirmed.text;
    EXPECT_TRUE(held());
    EXPECT_EQ(Post("/gacha/draw/first", {{"id", first}}, p.token).status, 400);
    EXPECT_EQ(Post("/gacha/draw/first/confirm", {{"id", first}}, p.token).status, 400);
}

TEST_F(GameRules, EnergyRegainsOverTimeAndIsRestoredWithFuelCurrencyOrAdverts) {
    auto p = ReturningPlayer();
    ASSERT_EQ(Profile(p)["energy"], 0) << "the answers' player has spent the day's energy";
    // 25 minutes hold two full steps of ten, so 2 energy, with five minutes left over.
    now += 25 * 60 * 1000;
    auto updated = Post("/game/update-energy", nullptr, p.token);
    EXPECT_EQ(updated.body["energy"], 2) << "one a ten minutes";
    // The stamp moves on by the 20 minutes paid out and not up to `now`. Were it set to `now`,
    // each update would drop the minutes already begun, and frequent updates could keep energy
    // from ever growing.
    EXPECT_EQ(updated.body["last_energy_update"], now - 5 * 60 * 1000) << "the five minutes begun count on";

    auto fuel = Post("/game/restore-energy-with-item", {{"quantity", 2}}, p.token);
    ASSERT_EQ(fuel.status, 200) << fuel.text;
    // Two cells at 60 each on top of the 2 regained make 122. One of the player's three cells is
    // left.
    EXPECT_EQ(fuel.body["newEnergy"], 2 + 120);
    EXPECT_EQ(fuel.body["resourceInventories"]["FUEL"]["FUEL_001"]["quantity"], 1);

    // The day's restores with currency climb the price ladder, then stop.
    const int gamma = Profile(p)["nGammaFree"].get<int>() + Profile(p)["nGammaPaid"].get<int>();
    int paid = 0;
    // The i-th restore of the day costs 20 * i, so the six cost 420 together. The player began
    // with 500 free and 80 paid, so the seventh is refused with 160 still in hand.
    for (int i = 1; i <= 6; ++i) {
        auto r = Post("/game/restore-energy-with-SableGamma", nullptr, p.token);
        ASSERT_EQ(r.status, 200) << r.text;
        // Adds the free and the paid part, so the total holds however a price is split between the
        // two.
        paid += r.body["usedFreeGamma"].get<int>() + r.body["usedPaidGamma"].get<int>();
        // The record counts restores under the day's key, here from 1 to 6.
        EXPECT_EQ(r.body["energyRestoreRecord"][DayKey(now)], i);
    }
    EXPECT_EQ(paid, 20 + 40 + 60 + 80 + 100 + 120);
    EXPECT_EQ(Profile(p)["nGammaFree"].get<int>() + Profile(p)["nGammaPaid"].get<int>(), gamma - paid);
    EXPECT_EQ(Post("/game/restore-energy-with-SableGamma", nullptr, p.token).status, 400);
    // Adverts have their own limit of three a day. They still work here although the day's
    // restores with currency are used up.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Post("/game/restore-energy/ad", nullptr, p.token).status, 200);
    EXPECT_EQ(Post("/game/restore-energy/ad", nullptr, p.token).status, 400);
    // A new day opens both limits again, the one for currency and the one for adverts.
    now += kDay;
    EXPECT_EQ(Post("/game/restore-energy-with-SableGamma", nullptr, p.token).status, 200) << "a new day";
    EXPECT_EQ(Post("/game/restore-energy/ad", nullptr, p.token).status, 200);
}

TEST_F(GameRules, CheckInGivesOneDayADayAndStartsOverAfterTheLast) {
    auto p = NewPlayer();
    const std::string path = std::string("/check-in-reward/check-in/") + kCampaign;
    const int photon = Profile(p)["nPhoton"];
    auto day1 = Post(path, Json::object(), p.token);
    ASSERT_EQ(day1.status, 200) << day1.text;
    EXPECT_EQ(day1.body["check_in_count"], 1);
    // Day one pays 200 photons, straight into the profile.
    EXPECT_EQ(Profile(p)["nPhoton"], photon + 200);
    const Json progress = Profile(p)["details"]["checkInProgress"][kCampaign];
    EXPECT_EQ(progress["totalCheckInCount"], 7);
    // The client counts the days since a check-in against its clock in
    // seconds: both the answer and the profile keep the time so.
    EXPECT_EQ(day1.body["last_check_in_ts"], now / 1000);
    EXPECT_EQ(progress["lastCheckInTS"], now / 1000);
    EXPECT_TRUE(Get(std::string("/check-in-reward/") + kCampaign, p.token).body["claimed_today"].get<bool>());
    EXPECT_EQ(Post(path, Json::object(), p.token).status, 400) << "once a day";
    // One check-in for each day passed, so the count equals the day's number. The loop ends at 7,
    // the length of the cycle read from totalCheckInCount above.
    for (int day = 2; day <= 7; ++day) {
        now += kDay;
        EXPECT_EQ(Post(path, Json::object(), p.token).body["check_in_count"], day);
    }
    EXPECT_EQ(Stock(p, "FUEL", "FUEL_001"), 1 + 1) << "the new player's cell and day two's";
    EXPECT_TRUE(Get("/game/inventory/gear", p.token).body["gear"].contains("G_11036")) << "day six";
    // The eighth day in a row: the count goes back to 1 instead of on to 8.
    now += kDay;
    EXPECT_EQ(Post(path, Json::object(), p.token).body["check_in_count"], 1) << "a new cycle";
}

TEST_F(GameRules, MailRewardsAreClaimedOnceIntoTheInventory) {
    auto p = ReturningPlayer();
    auto box = Get("/mail", p.token).body;
    ASSERT_EQ(box["data"].size(), 2u);
    EXPECT_EQ(box["unreadCount"], 1);
    std::string supplies, notice;
    // Tells the two mails apart by title, so their order in the box does not matter: the one with
    // this title is `supplies`, the other `notice`.
    for (const auto& mail : box["data"])
        (mail["title"] == "Supplies for the road" ? supplies : notice) = mail["id"];
    const int gamma = Profile(p)["nGammaFree"], fuel = Stock(p, "FUEL", "FUEL_001"),
              glass = Stock(p, "CommonReward", "R_Glass");
    auto claimed = Post("/mail/" + supplies + "/claim-rewards", {{"mail_id", supplies}}, p.token);
    ASSERT_EQ(claimed.status, 200) << claimed.text;
    EXPECT_TRUE(claimed.body[0]["is_claimed"].get<bool>());
    EXPECT_EQ(Stock(p, "FUEL", "FUEL_001"), fuel + 2);
    EXPECT_EQ(Stock(p, "CommonReward", "R_Glass"), glass + 10);
    EXPECT_EQ(Profile(p)["nGammaFree"], gamma + 30);
    EXPECT_EQ(Post("/mail/" + supplies + "/claim-rewards", {{"mail_id", supplies}}, p.token).status, 400);
    // The count was 1 before the claim, and no request marked the mail as read: claiming did.
    EXPECT_EQ(Get("/mail", p.token).body["unreadCount"], 0);

    // Unlike the second claim of a single mail, which is refused, claiming everything answers 200
    // with nothing to claim and gives nothing more.
    auto all = Post("/mail/claim-all-rewards", nullptr, p.token);
    EXPECT_EQ(all.status, 200);
    EXPECT_EQ(Stock(p, "FUEL", "FUEL_001"), fuel + 2) << "nothing left to claim";
    auto deleted = Post("/mail/delete-claimed", nullptr, p.token);
    // Only the supplies were claimed, so only they are deleted; the notice stays and is the one
    // mail left.
    EXPECT_EQ(deleted.body.size(), 1u);
    EXPECT_EQ(Get("/mail", p.token).body["data"].size(), 1u);
    EXPECT_EQ(Post("/mail/" + notice + "/delete", {{"mail_id", notice}}, p.token).status, 200)
        << "no rewards to lose";
    EXPECT_TRUE(Get("/mail", p.token).body["data"].empty());
}

TEST_F(GameRules, TheDailyShopSellsItsStockThenRefreshesTheNextDay) {
    auto p = ReturningPlayer();
    auto shops = Get("/player_shop", p.token).body;
    ASSERT_EQ(shops.size(), 2u);
    // Shops and offers are picked by position, so the checks on the item ids below fail first when
    // the order in the rules changes.
    Json paidShop = shops[1];
    Json offer = paidShop["items"][0];
    ASSERT_EQ(offer["itemID"], "FRUIT_002");
    EXPECT_EQ(offer["quantity"], 5) << "the day's stock";
    const int fruit = Stock(p, "Fruit", "FRUIT_002"), photon = Profile(p)["nPhoton"];
    const std::string path = "/player_shop/" + paidShop["shop_id"].get<std::string>();
    // Names the offer by its uuid as well as by its item, which ties a purchase to the day's
    // offer: the same call sells today and is refused tomorrow.
    const auto buy = [&](const Json& item, int quantity) {
        return Post(path,
                    {{"item_uuid", item["uuid"]},
                     {"item_id", item["itemID"]},
                     {"quantity", quantity},
                     {"shop_id", paidShop["shop_id"]}},
                    p.token);
    };
    for (int i = 0; i < 4; ++i) {
        auto bought = buy(offer, 1);
        ASSERT_EQ(bought.status, 200) << bought.text;
        // The answer shows the stock after the sale: 4, 3, 2 and then 1.
        EXPECT_EQ(bought.body["shop"]["items"][0]["quantity"], 4 - i);
    }
    // Two asked with one left is refused whole and not filled in part: the single purchase after
    // it still goes through, and the stock gains exactly five.
    EXPECT_EQ(buy(offer, 2).status, 400) << "one left";
    EXPECT_EQ(buy(offer, 1).status, 200);
    EXPECT_EQ(Stock(p, "Fruit", "FRUIT_002"), fruit + 5);
    // Five sold at 60 each cost 300; the refused purchase took nothing.
    EXPECT_EQ(Profile(p)["nPhoton"], photon - 5 * 60);
    EXPECT_EQ(buy(offer, 1).status, 400) << "sold out";

    // A companion's food is kept on chain, paid in premium currency.
    const Json bun = paidShop["items"][2];
    ASSERT_EQ(bun["itemID"], "BUN_003");
    const auto buns = [&] {
        // This inventory is keyed by number, and BUN_003 is found under "1003". A missing key
        // counts as none held.
        return Get("/game/inventory/on_chain_inventory", p.token).body["on_chain_inventory"].value("1003", 0);
    };
    const int held = buns(), gamma = Profile(p)["nGammaFree"];
    ASSERT_EQ(buy(bun, 2).status, 200);
    EXPECT_EQ(buns(), held + 2);
    EXPECT_EQ(Profile(p)["nGammaFree"], gamma - 2 * 30);

    now += kDay;
    // `offer` is still the copy read the day before, and its uuid is gone with the refresh. Hence
    // 404, where a sold-out offer answered 400; the new day's offer has its full five again.
    EXPECT_EQ(buy(offer, 1).status, 404) << "yesterday's offer";
    EXPECT_EQ(Get("/player_shop", p.token).body[1]["items"][0]["quantity"], 5);
}

TEST_F(GameRules, AStorePurchaseIsCreditedOncePerTransaction) {
    auto p = NewPlayer();
    auto other = NewPlayer();
    const std::string product = "com.brannock.quillmoor.iap.enlistment1";
    // Builds a purchase whose receipt is JSON text inside the JSON body and repeats the store,
    // transaction and product of the request.
    const auto body = [&](const std::string& transaction) {
        return Json{{"store", "LocalTestStore"},
                    {"product_id", product},
                    {"transaction_id", transaction},
                    {"receipt",
                     Json{{"Store", "LocalTestStore"}, {"TransactionID", transaction}, {"ProductID", product}}
                         .dump()}};
    };
    auto credited = Post("/iap/purchase", body("LTS.1"), p.token);
    ASSERT_EQ(credited.status, 200) << credited.text;
    EXPECT_TRUE(credited.body["is_new"].get<bool>());
    EXPECT_EQ(credited.body["balance"], 100 + 300) << "the new player's 100 free and the 300 bought";
    // The product brings more than currency: a cat and three tickets come with it.
    EXPECT_TRUE(Get("/game/inventory/character", p.token).body["character"].contains("C_1001"));
    EXPECT_EQ(Stock(p, "Fishy", "FISHY_001"), 3);
    // The same transaction sent again by the same player is answered as known, with the balance
    // unchanged, so a client may repeat a purchase whose answer was lost.
    auto again = Post("/iap/purchase", body("LTS.1"), p.token);
    EXPECT_FALSE(again.body["is_new"].get<bool>());
    EXPECT_EQ(again.body["balance"], 100 + 300);
    // A transaction stays with the account first credited; for another player it is a conflict,
    // 409, and not a repeat.
    EXPECT_EQ(Post("/iap/purchase", body("LTS.1"), other.token).status, 409);
    Json forged = body("LTS.2");
    // The request names LTS.2 but its receipt LTS.3. The two have to agree, so the purchase is
    // refused.
    forged["receipt"] =
        Json{{"Store", "LocalTestStore"}, {"TransactionID", "LTS.3"}, {"ProductID", product}}.dump();
    EXPECT_EQ(Post("/iap/purchase", forged, p.token).status, 400);
    // Still one credit of 300 after the repeat, the other player's try and the refused receipt.
    EXPECT_EQ(Profile(p)["nGammaPaid"], 300);
}

TEST_F(GameRules, AchievementsPayOncePerStageAndTheirPointsOpenTiers) {
    auto p = ReturningPlayer();
    // The second stage adds 20 points to these 40. The resulting 60 are what the tier checks below
    // rest on.
    ASSERT_EQ(Profile(p)["AP"], 40);
    // 230 enemies beaten: the second stage's 200 are reached and not yet claimed.
    auto claim =
        Post("/achievement/player/claim", {{"achievement_id", "ACH_MOBS_01"}, {"stage", 2}}, p.token);
    ASSERT_EQ(claim.status, 200) << claim.text;
    EXPECT_EQ(claim.body["update"]["ap"], 60);
    EXPECT_EQ(claim.body["update"]["resource_items"], Json::parse(R"([{"itemID":"FUEL_001","quantity":1}])"));
    EXPECT_EQ(
        Post("/achievement/player/claim", {{"achievement_id", "ACH_MOBS_01"}, {"stage", 2}}, p.token).status,
        400);
    EXPECT_EQ(
        Post("/achievement/player/claim", {{"achievement_id", "ACH_MOBS_01"}, {"stage", 1}}, p.token).status,
        400)
        << "claimed in the seed";
    EXPECT_EQ(
        Post("/achievement/player/claim", {{"achievement_id", "ACH_MOBS_01"}, {"stage", 3}}, p.token).status,
        400)
        << "not reached";
    auto tiers = Get("/ap-rewards/player", p.token).body;
    ASSERT_EQ(tiers.size(), 2u);
    EXPECT_EQ(tiers[0]["ap"], 20);
    EXPECT_EQ(tiers[1]["ap"], 60);
    // A tier is claimed by its points. 20 lies within the player's 60 and pays once; 120 lies
    // beyond them and is refused.
    EXPECT_EQ(Post("/ap-rewards/player/claim/20", nullptr, p.token).status, 200);
    EXPECT_EQ(Post("/ap-rewards/player/claim/20", nullptr, p.token).status, 400);
    EXPECT_EQ(Post("/ap-rewards/player/claim/120", nullptr, p.token).status, 400);
    EXPECT_TRUE(Get("/ap-rewards/player", p.token).body[0]["claimed"].get<bool>());
}

// Writes that arrive together commit together: each still counts once or
// not at all, whatever the writes beside it do.
TEST_F(GameRules, WritesArrivingTogetherEachCountOnceOrNotAtAllWhateverTheirNeighboursDo) {
    auto rich = ReturningPlayer("rich");
    auto poor = NewPlayer();
    const int fuel = Stock(rich, "FUEL", "FUEL_001"), energy = Profile(rich)["energy"];
    ASSERT_EQ(fuel, 3);
    // Ten restores each: the returning player's three cells pay three; the
    // new player's one pays one; every other is refused.
    std::atomic<int> richPaid{0}, poorPaid{0}, other{0};
    // Each sender is a thread of its own, so the requests overlap and can land in one commit.
    std::vector<std::thread> senders;
    for (int i = 0; i < 20; ++i)
        senders.emplace_back([&, i] {
            // Odd numbers send for the new player and even ones for the returning player, ten
            // each. Mixed this way, restores that pay run beside restores that are refused.
            const Player& who = i % 2 ? poor : rich;
            const int status = Post("/game/restore-energy-with-item", {{"quantity", 1}}, who.token).status;
            if (status == 200) {
                (i % 2 ? poorPaid : richPaid) += 1;
            } else if (status != 400) {
                // 400 is the expected refusal for lack of fuel. Anything else is counted here and
                // must stay at 0, so a write that failed because of its neighbours shows up.
                ++other;
            }
        });
    // The totals and the stock are read only after every sender is done.
    for (auto& t : senders) t.join();
    EXPECT_EQ(richPaid, 3);
    EXPECT_EQ(poorPaid, 1);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(Stock(rich, "FUEL", "FUEL_001"), 0);
    EXPECT_EQ(Stock(poor, "FUEL", "FUEL_001"), 0);
    // Three cells at 60 make 180. `now` stands still during the test, so no regained energy mixes
    // into the sum.
    EXPECT_EQ(Profile(rich)["energy"], energy + 3 * 60);
}

TEST_F(GameRules, ProgressStaysAcrossARestartAndTheSchemaIsMigratedOnce) {
    auto p = ReturningPlayer();
    // A draw on top of the seeded state, so that the comparison after the restart covers played
    // progress and not only what seeding wrote.
    ASSERT_EQ(Post("/gacha/draw", {{"id", kNormalPool}, {"drawCount", 1}}, p.token).status, 200);
    const std::string before =
        Profile(p).dump() + Get("/game/inventory/character,gear,resource_inventories", p.token).text;
    Start();
    EXPECT_EQ(Profile(p).dump() + Get("/game/inventory/character,gear,resource_inventories", p.token).text,
              before)
        << "the token outlives the restart too";
    EXPECT_FALSE(Login(p.username, p.password).empty());
    // Lets go of the service before the test opens its database file directly.
    service.reset();
    Database db(folder.path() + "/devbackend.sqlite3");
    auto& q = db.Prepare("SELECT COUNT(*) FROM schema_migrations");
    ASSERT_TRUE(q.Step());
    // One row for each migration the schema has. The restart above opened the same database, and a
    // migration recorded again would make the count larger.
    EXPECT_EQ(q.Int(0), static_cast<int64_t>(SchemaMigrations().size()));
}

}  // namespace
}  // namespace Quillmoor::DevBackend::testing
