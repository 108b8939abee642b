#pragma once
// Achievements and achievement-point rewards: the catalogue, the player's
// progress and the claims. Every request needs a signed-in player; failures
// reach the caller unchanged.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "backend/records/AchievementGachaMailRecords.h"
#include "platform/engine/Task.h"

namespace Quillmoor::APIs {

class APIAchievement {
public:
    static loom::Task<Nullable<std::vector<APIAchievementData>>> FetchAllAchievements();
    static loom::Task<Nullable<std::vector<APIPlayerAchievement>>> FetchPlayerAchievementsStatus();
    static loom::Task<Nullable<APIPlayerClaimAchievement>> ClaimPlayerAchievement(std::string achievement,
                                                                                  int32_t stage);
    static loom::Task<Nullable<std::vector<APRewardDetail>>> FetchAllAPRewardDetails();
    static loom::Task<Nullable<std::vector<PlayerAPDetail>>> FetchPlayerAPRewardData();
    // `ap`: the points of the reward, which names it in the path.
    static loom::Task<Nullable<APIPlayerClaimAchievement>> ClaimPlayerAPReward(int32_t ap);
};

}  // namespace Quillmoor::APIs
