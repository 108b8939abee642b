/*
 * Turns each achievement and reward operation into one SignedInFetch call, with the answer's
 * record type as template argument. Reads are GETs; claims are POSTs that name their target in a
 * JSON body or in the path. The task is handed straight back, so a claim does not refresh any
 * progress fetched earlier.
 */
#include "backend/facade/APIAchievement.h"

#include "backend/facade/SignedInFetch.h"

namespace Quillmoor::APIs {

using detail::SignedInFetch;

loom::Task<Nullable<std::vector<APIAchievementData>>> APIAchievement::FetchAllAchievements() {
    return SignedInFetch<std::vector<APIAchievementData>>("/achievement", "GET");
}

loom::Task<Nullable<std::vector<APIPlayerAchievement>>> APIAchievement::FetchPlayerAchievementsStatus() {
    return SignedInFetch<std::vector<APIPlayerAchievement>>("/achievement/player", "GET");
}

loom::Task<Nullable<APIPlayerClaimAchievement>> APIAchievement::ClaimPlayerAchievement(
    std::string achievement, int32_t stage) {
    return SignedInFetch<APIPlayerClaimAchievement>(
        "/achievement/player/claim", "POST", ToJson(Json{{"achievement_id", achievement}, {"stage", stage}}));
}

loom::Task<Nullable<std::vector<APRewardDetail>>> APIAchievement::FetchAllAPRewardDetails() {
    return SignedInFetch<std::vector<APRewardDetail>>("/ap-rewards/details", "GET");
}

loom::Task<Nullable<std::vector<PlayerAPDetail>>> APIAchievement::FetchPlayerAPRewardData() {
    return SignedInFetch<std::vector<PlayerAPDetail>>("/ap-rewards/player", "GET");
}

// No body is passed: 50 points give /ap-rewards/player/claim/50. The number is not range-checked
// here.
loom::Task<Nullable<APIPlayerClaimAchievement>> APIAchievement::ClaimPlayerAPReward(int32_t ap) {
    return SignedInFetch<APIPlayerClaimAchievement>("/ap-rewards/player/claim/" + std::to_string(ap), "POST");
}

}  // namespace Quillmoor::APIs
