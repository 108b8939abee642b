/*
 * Answers achievement and AP tier requests from plain fields that a test can set up beforehand.
 * Serve picks the answer by path; reads build JSON from records and tierClaimed, and claims change
 * those same fields, so a later fetch shows the result. Setting claimStatus or tierStatus to
 * something other than 200 makes the matching claims fail without changing any state.
 */
#pragma once
// A loopback backend's achievement part: three achievements of four stages,
// one per category, the player's records of them, two AP tiers, and claims
// that change the records and tiers the way the backend does.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "backend/records/Json.h"
#include "platform/http/testing/LoopbackServer.h"

namespace Quillmoor::testing {

class AchievementTestBackend {
public:
    // The stage is not stored but follows from the position in its vector: index 0 is stage 1.
    struct Record {
        bool achieved = false, claimed = false;
        int progress = 0;
    };

    AchievementTestBackend() {
        // hunter: stage 1 done, to claim; fighter: stage 1 claimed, stage 2
        // to claim; leader: no records.
        records["hunter"] = {{true, false, 10}, {false, false, 10}};
        records["fighter"] = {{true, true, 30}, {true, false, 30}, {false, false, 30}};
    }

    // Serves the achievement paths; false for any other.
    bool Serve(const httplib::Request& req, httplib::Response& res) {
        // Held for the whole request, so the check and the change of a claim cannot mix with
        // another request served at the same time.
        std::lock_guard lock(mutex);
        auto reply = [&](const Json& body) { res.set_content(body.dump(), "application/json"); };
        if (req.path == "/achievement") {
            // Stages out of order, as nothing promises them sorted.
            Json rows = Json::array();
            const std::pair<const char*, const char*> kinds[] = {
                {"hunter", "MOBS"}, {"fighter", "BATTLE"}, {"leader", "COMMENDER"}};
            // Yields 12 rows, four for each achievement. Stage 3, for example, has requirement 60,
            // AP 15 and nGammaFree 3.
            for (int stage : {2, 1, 4, 3}) {
                for (auto [id, type] : kinds) {
                    rows.push_back({{"id", id},
                                    {"stage", stage},
                                    {"type", type},
                                    {"requirement", stage * 20},
                                    {"AP", stage * 5},
                                    {"nGammaFree", stage},
                                    {"nPhoton", 0}});
                }
            }
            reply(rows);
        } else if (req.path == "/achievement/player") {
            Json list = Json::array();
            for (auto& [id, stages] : records) {
                // Only stages with a record get a row, so leader is absent at the start and
                // fighter has three rows although four stages are defined.
                for (size_t i = 0; i < stages.size(); ++i) {
                    list.push_back({{"achievement_id", id},
                                    {"stage", static_cast<int>(i) + 1},
                                    {"achieved", stages[i].achieved},
                                    {"claimed", stages[i].claimed},
                                    {"requirement", (static_cast<int>(i) + 1) * 20},
                                    {"player_progression", stages[i].progress}});
                }
            }
            reply(list);
        } else if (req.path == "/achievement/player/claim") {
            Json body = Json::parse(req.body, nullptr, false);
            // A missing key falls back to an empty id or stage 0, and stage 0 is refused below.
            const std::string id = body.value("achievement_id", "");
            const int stage = body.value("stage", 0);
            auto it = records.find(id);
            // The range is checked before stage - 1 is used as an index: with fighter's three
            // records, stage 4 is refused with 400. A set claimStatus takes precedence over that
            // 400.
            if (claimStatus != 200 || it == records.end() || stage < 1 ||
                static_cast<size_t>(stage) > it->second.size() || !it->second[stage - 1].achieved) {
                res.status = claimStatus != 200 ? claimStatus : 400;
                reply({{"statusCode", res.status}, {"message", "nothing to claim"}});
                // True although the claim failed: the path was served, and false would let the
                // caller replace the status.
                return true;
            }
            it->second[stage - 1].claimed = true;
            // The same answer goes out whichever stage was claimed; tests can replace claimAnswer.
            reply(claimAnswer);
        } else if (req.path == "/ap-rewards/details") {
            // The higher tier comes first, so a client that needs ascending tiers has to sort
            // them.
            reply(Json::array({{{"ap", 20}, {"rewards", {{"items", {{{"itemID", "I_1"}, {"quantity", 1}}}}}}},
                               {{"ap", 10}, {"rewards", {{"characters", {"C_51"}}}}}}));
        } else if (req.path == "/ap-rewards/player") {
            Json list = Json::array();
            // Lists only tiers with an entry, so tier 20 has no state until it is claimed.
            for (auto& [ap, claimed] : tierClaimed) list.push_back({{"ap", ap}, {"claimed", claimed}});
            reply(list);
        } else if (req.path.rfind("/ap-rewards/player/claim/", 0) == 0) {
            if (tierStatus != 200) {
                res.status = tierStatus;
                reply({{"statusCode", tierStatus}, {"message", "the tier cannot be claimed now"}});
                return true;
            }
            // The prefix is 25 characters long, so the rest is the tier: ".../claim/10" gives 10.
            // It must be a number, or stoi throws. The assignment also adds a tier that had no
            // entry.
            tierClaimed[std::stoi(req.path.substr(25))] = true;
            reply({{"update", {{"ap", 999}, {"nGammaFree", 100}, {"nPhoton", 0}}}});
        } else {
            return false;
        }
        return true;
    }

    std::mutex mutex;
    std::map<std::string, std::vector<Record>> records;
    std::map<int, bool> tierClaimed{{10, false}};
    int claimStatus = 200;
    int tierStatus = 200;
    // What a stage claim answers: a cat, its essence and 20 premium on top of 100.
    Json claimAnswer = {{"update",
                         {{"character", {{{"itemID", "C_51"}}}},
                          {"essence", {{{"id", "C_51"}, {"quantity", 2}}}},
                          {"ap", 15},
                          {"nGammaFree", 120},
                          {"nPhoton", 7}}}};
};

}  // namespace Quillmoor::testing
