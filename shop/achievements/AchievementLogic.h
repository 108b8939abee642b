#pragma once
// The client side of achievements: the definitions (one row per stage), the
// player's record of every stage, the achievement-point (AP) tiers, and the
// number of stages still to claim per category. The backend defines and grants
// everything; this cache only decides what the screen shows and mirrors the
// claims' answers into the local profile.
//
// Definitions are fetched once per run. Records and tiers go stale at start,
// after every scene-content load and after a successful claim; the claimable
// counters are recounted by the first record fetch after start or a scene
// load, and lowered by one per stage claim in between.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backend/records/AchievementGachaMailRecords.h"
#include "core/hub/SubscriptionToken.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

class AchievementDataSO;

// The categories as the backend names them in a row's `type`.
namespace AchievementCategory {
inline constexpr const char* Mobs = "MOBS";
inline constexpr const char* Battle = "BATTLE";
inline constexpr const char* Commender = "COMMENDER";
}  // namespace AchievementCategory

struct AchievementCategoryCanClaimCount {
    AchievementCategoryCanClaimCount(int32_t mobCount, int32_t battleCount, int32_t commenderCount)
        : MobCount(mobCount), BattleCount(battleCount), CommenderCount(commenderCount) {}
    int32_t MobCount = 0;
    int32_t BattleCount = 0;
    int32_t CommenderCount = 0;
};

class AchievementLogic : public SystemLogic {
public:
    AchievementLogic(UserRuntimeData* userRuntimeData, IMessageHub* hub);
    ~AchievementLogic() override;
    AchievementLogic(const AchievementLogic&) = delete;
    AchievementLogic& operator=(const AchievementLogic&) = delete;

    // Stages, not achievements: three achievements of four stages count 12.
    int32_t TotalAchievements() const { return static_cast<int32_t>(_allAchievements.size()); }
    // Records both achieved and claimed.
    int32_t AchievementCompleted() const { return _achievementCompleted; }
    // Ascending by `ap`.
    const std::vector<APRewardDetail>& APRewardDetails() const { return _apRewardDetails; }
    AchievementCategoryCanClaimCount AchievementCanClaimCount() const {
        return {_mobCount, _battleCount, _commenderCount};
    }

    const AchievementDataSO* GetAchievementDataSO(const std::string& id) const;
    // Element `stage` - 1 of the id's rows (records) in stage order; none for
    // a stage of 0 or less, an unknown id or a stage past the list.
    Nullable<APIAchievementData> GetAchievementData(const std::string& id, int32_t stage) const;
    Nullable<APIPlayerAchievement> GetPlayerAchievement(const std::string& id, int32_t stage) const;
    // The stage the screen shows: without records the lowest definition's
    // stage; else the first record, in stage order, not both achieved and
    // claimed (none: the highest record's), at most the number of records.
    // 0 when the id has neither rows nor records.
    int32_t GetNextUncompletedAchievementStage(const std::string& id) const;
    // The best progress over every record of the id; 0 without records.
    int32_t GetAchievementMaxProgressByID(const std::string& id) const;
    // The claimed flag of the first tier state of this threshold; false when none.
    bool IsAPClaimed(int32_t ap) const;

    // These fetches do not catch: a failed request reaches the caller.
    loom::Task<Nullable<std::vector<APIAchievementData>>> FetchAllAchievements();
    loom::Task<void> FetchPlayerAchievements();
    loom::Task<void> FetchAllAPDetails();
    // A failure shows the standard error popup and gives none.
    loom::Task<Nullable<APIPlayerClaimAchievement>> ClaimPlayerAchievement(std::string id, int32_t stage);
    // A tier already claimed sends nothing and gives none; the tiers are
    // refreshed after the answer whatever it was. Does not catch.
    loom::Task<Nullable<APIPlayerClaimAchievement>> ClaimAPReward(int32_t ap);

    // Adds to the profile the characters (gear) it lacks.
    void UpdateCharacterList(const Nullable<std::vector<APIInventorySchemaV2::InvCharacter>>& characters);
    void UpdateGearList(const Nullable<std::vector<APIInventorySchemaV2::InvGear>>& gears);
    void UpdateCategoryCanClaimCount();

    // The data assets that name and picture the achievements; by default
    // those of the loaded item data.
    static inline std::function<std::vector<AchievementDataSO*>()> achievementAssets;

private:
    int32_t* CounterOf(const std::string& type);
    // The player data handed in at creation, else the run's one.
    UserRuntimeData* PlayerData() const;
    void MarkStale();

    std::vector<APIAchievementData> _allAchievements;
    std::vector<APRewardDetail> _apRewardDetails;
    std::vector<PlayerAPDetail> _playerAPDetails;
    std::map<std::string, std::vector<APIPlayerAchievement>> _playerAchievementDict;
    std::map<std::string, std::vector<APIAchievementData>> _allAchievementDict;
    std::map<std::string, AchievementDataSO*> _achievementDataSO;
    bool _canRefreshPlayerAchievement = true;
    bool _canRefreshAPDetails = true;
    bool _canRecalculateClaimedCounter = true;
    SubscriptionToken _sceneLoaded{};
    int32_t _achievementCompleted = 0;
    int32_t _mobCount = 0;
    int32_t _battleCount = 0;
    int32_t _commenderCount = 0;
};

}  // namespace Quillmoor
