/*
 * Fetches the achievement definitions, the player's records and the achievement-point tiers,
 * caches them and answers lookups from the caches without a request. Flags steer the refetching: a
 * scene load raises them, and the record and tier fetches lower their own before sending.
 * Definitions belong before records, because the recount after a record fetch reads the categories
 * from them. A claim goes to the backend first, then refreshes the cache through the same fetch
 * methods.
 */
#include "shop/achievements/AchievementLogic.h"

#include <algorithm>
#include <exception>

#include "backend/facade/APIAchievement.h"
#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/content/AddressablesEvents.h"
#include "core/data/DataManager.h"
#include "core/data/ShopDefinitions.h"

namespace Quillmoor {

namespace {

template <class T>
void SortByStage(std::vector<T>& list) {
    std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.stage < b.stage; });
}

// Treats the stage as a position in the sorted list, not as a value to search for. With rows of
// stages 1, 2 and 3, a request for 3 reads index 2 and a request for 4 gives none.
template <class T>
Nullable<T> AtStage(const std::map<std::string, std::vector<T>>& dict, const std::string& id, int32_t stage) {
    // Zero has to be turned away here: it would pass the size check below, and 0 - 1 in size_t
    // wraps to a huge index.
    if (stage <= 0) return std::nullopt;
    auto it = dict.find(id);
    if (it == dict.end() || static_cast<size_t>(stage) > it->second.size()) return std::nullopt;
    return it->second[static_cast<size_t>(stage) - 1];
}

std::vector<AchievementDataSO*> LoadedAchievementAssets() {
    auto* data = DataManager::Instance();
    auto* addressables = data ? data->GetAddressablesDataManager() : nullptr;
    return addressables ? addressables->AchievementSOList() : std::vector<AchievementDataSO*>{};
}

}  // namespace

AchievementLogic::AchievementLogic(UserRuntimeData* userRuntimeData, IMessageHub* hub)
    : SystemLogic(userRuntimeData, hub) {
    if (messageHub) {
        // The handler holds a plain pointer to this object, so the token is kept for the
        // destructor to unsubscribe.
        _sceneLoaded = messageHub->Subscribe<MyAddressables::PlayerLoadedAddressablesEvent>(
            [this](const MyAddressables::PlayerLoadedAddressablesEvent&) { MarkStale(); });
    }
}

AchievementLogic::~AchievementLogic() {
    if (messageHub) messageHub->Unsubscribe(_sceneLoaded);
}

UserRuntimeData* AchievementLogic::PlayerData() const {
    return userRuntimeData ? userRuntimeData : UserRuntimeData::Instance.get();
}

void AchievementLogic::MarkStale() {
    _canRefreshPlayerAchievement = true;
    _canRefreshAPDetails = true;
    _canRecalculateClaimedCounter = true;
}

const AchievementDataSO* AchievementLogic::GetAchievementDataSO(const std::string& id) const {
    auto it = _achievementDataSO.find(id);
    return it == _achievementDataSO.end() ? nullptr : it->second;
}

Nullable<APIAchievementData> AchievementLogic::GetAchievementData(const std::string& id,
                                                                  int32_t stage) const {
    return AtStage(_allAchievementDict, id, stage);
}

Nullable<APIPlayerAchievement> AchievementLogic::GetPlayerAchievement(const std::string& id,
                                                                      int32_t stage) const {
    return AtStage(_playerAchievementDict, id, stage);
}

// With records of stages 1, 2 and 3 where only stage 1 is achieved and claimed, the loop stops at
// 2; with all three done, the result stays 3.
int32_t AchievementLogic::GetNextUncompletedAchievementStage(const std::string& id) const {
    auto records = _playerAchievementDict.find(id);
    if (records == _playerAchievementDict.end() || records->second.empty()) {
        auto rows = _allAchievementDict.find(id);
        return rows == _allAchievementDict.end() || rows->second.empty() ? 0 : rows->second.front().stage;
    }
    const auto& list = records->second;
    int32_t stage = list.back().stage;
    for (const auto& record : list) {
        if (!(record.achieved && record.claimed)) {
            stage = record.stage;
            break;
        }
    }
    // Keeps the result usable as a position when records have gaps: stages 1 and 3 with only 3
    // open give min(3, 2) = 2.
    return std::min(stage, static_cast<int32_t>(list.size()));
}

int32_t AchievementLogic::GetAchievementMaxProgressByID(const std::string& id) const {
    auto it = _playerAchievementDict.find(id);
    int32_t best = 0;
    if (it == _playerAchievementDict.end()) return best;
    for (const auto& record : it->second) best = std::max(best, record.player_progression);
    return best;
}

bool AchievementLogic::IsAPClaimed(int32_t ap) const {
    for (const auto& state : _playerAPDetails) {
        if (state.ap == ap) return state.claimed;
    }
    return false;
}

// An answer of none or an empty one leaves the cache empty, so the next call asks again. The
// returned rows keep the backend's order; only the lists per id are sorted.
loom::Task<Nullable<std::vector<APIAchievementData>>> AchievementLogic::FetchAllAchievements() {
    if (!_allAchievements.empty()) co_return _allAchievements;
    for (AchievementDataSO* asset : achievementAssets ? achievementAssets() : LoadedAchievementAssets()) {
        if (asset) _achievementDataSO.emplace(asset->ID(), asset);  // the first asset of an id stays
    }
    auto request = APIs::APIAchievement::FetchAllAchievements();
    Nullable<std::vector<APIAchievementData>> answer = co_await request;
    if (!answer || answer->empty()) co_return std::nullopt;
    _allAchievements = *answer;
    for (const auto& row : _allAchievements) {
        if (row.id) _allAchievementDict[*row.id].push_back(row);  // a row without an id belongs nowhere
    }
    for (auto& [id, rows] : _allAchievementDict) SortByStage(rows);
    co_return answer;
}

// The cache is emptied before the request, so after a failed one the next call asks again even
// though the flag is already down.
loom::Task<void> AchievementLogic::FetchPlayerAchievements() {
    if (!_playerAchievementDict.empty() && !_canRefreshPlayerAchievement) co_return;
    _achievementCompleted = 0;
    // Lowered before the wait, so that a scene load arriving while the request is out raises it
    // again and the next call refetches.
    _canRefreshPlayerAchievement = false;
    _playerAchievementDict.clear();
    auto request = APIs::APIAchievement::FetchPlayerAchievementsStatus();
    Nullable<std::vector<APIPlayerAchievement>> answer = co_await request;
    if (answer) {
        for (const auto& record : *answer) {
            if (!record.achievement_id) continue;
            _playerAchievementDict[*record.achievement_id].push_back(record);
            if (record.achieved && record.claimed) ++_achievementCompleted;
        }
        for (auto& [id, records] : _playerAchievementDict) SortByStage(records);
    }
    // The recount has to come after the new records are in place. If the request throws, this line
    // is not reached and the recount stays due.
    if (_canRecalculateClaimedCounter) {
        _canRecalculateClaimedCounter = false;
        UpdateCategoryCanClaimCount();
    }
}

// Gives the counter's address so that the recount can raise it and a claim can lower it; null for
// a category without a counter, which both callers skip.
int32_t* AchievementLogic::CounterOf(const std::string& type) {
    if (type == AchievementCategory::Battle) return &_battleCount;
    if (type == AchievementCategory::Mobs) return &_mobCount;
    if (type == AchievementCategory::Commender) return &_commenderCount;
    return nullptr;
}

// Counts stages, not achievements: one battle achievement with stages 1 and 2 achieved but
// unclaimed adds 2.
void AchievementLogic::UpdateCategoryCanClaimCount() {
    _mobCount = _battleCount = _commenderCount = 0;
    for (const auto& [id, records] : _playerAchievementDict) {
        for (const auto& record : records) {
            if (!record.achieved || record.claimed) continue;
            // The first definition row decides the category for every record of the id. Records
            // whose definitions are not loaded are left out.
            auto first = GetAchievementData(id, 1);
            if (!first || !first->type) continue;
            if (int32_t* counter = CounterOf(*first->type)) ++*counter;
        }
    }
}

// The id is taken by value because the coroutine still needs it after its waits, when a caller's
// string may be gone.
loom::Task<Nullable<APIPlayerClaimAchievement>> AchievementLogic::ClaimPlayerAchievement(std::string id,
                                                                                         int32_t stage) {
    std::exception_ptr failure;
    try {
        auto request = APIs::APIAchievement::ClaimPlayerAchievement(id, stage);
        Nullable<APIPlayerClaimAchievement> answer = co_await request;
        if (!answer) co_return std::nullopt;
        // Without this the fetch below would return at once while records are cached, and the
        // stage would go on showing as unclaimed.
        _canRefreshPlayerAchievement = true;
        auto refresh = FetchPlayerAchievements();
        co_await refresh;
        auto row = GetAchievementData(id, stage);
        if (row && row->type) {
            // A claim raises only the record flag, not the recount flag, so the stage is taken off
            // its counter here.
            if (int32_t* counter = CounterOf(*row->type)) --*counter;
        }
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    APIs::APIManager::CommonCatchExceptionAndShowPopup(failure);
    co_return std::nullopt;
}

loom::Task<void> AchievementLogic::FetchAllAPDetails() {
    if (!_apRewardDetails.empty() && !_canRefreshAPDetails) co_return;
    _canRefreshAPDetails = false;
    auto tiersRequest = APIs::APIAchievement::FetchAllAPRewardDetails();
    Nullable<std::vector<APRewardDetail>> tiers = co_await tiersRequest;
    _apRewardDetails = tiers ? std::move(*tiers) : std::vector<APRewardDetail>{};
    std::stable_sort(_apRewardDetails.begin(), _apRewardDetails.end(),
                     [](const APRewardDetail& a, const APRewardDetail& b) { return a.ap < b.ap; });
    auto statesRequest = APIs::APIAchievement::FetchPlayerAPRewardData();
    Nullable<std::vector<PlayerAPDetail>> states = co_await statesRequest;
    _playerAPDetails = states ? std::move(*states) : std::vector<PlayerAPDetail>{};
}

loom::Task<Nullable<APIPlayerClaimAchievement>> AchievementLogic::ClaimAPReward(int32_t ap) {
    for (const auto& state : _playerAPDetails) {
        if (state.ap == ap) {
            if (state.claimed) co_return std::nullopt;
            break;
        }
    }
    auto request = APIs::APIAchievement::ClaimPlayerAPReward(ap);
    Nullable<APIPlayerClaimAchievement> answer = co_await request;
    // Without an answer the flag stays as it was, so the call below sends requests only if the
    // tiers were empty or already stale.
    if (answer) _canRefreshAPDetails = true;
    auto refresh = FetchAllAPDetails();
    co_await refresh;
    co_return answer;
}

void AchievementLogic::UpdateCharacterList(
    const Nullable<std::vector<APIInventorySchemaV2::InvCharacter>>& characters) {
    UserRuntimeData* data = PlayerData();
    if (!characters || characters->empty() || !data) return;
    // Keyed by item id: entries without one are skipped, and emplace keeps the first of two with
    // the same id.
    PlayerProfile::CharacterDictionary byItem;
    for (const auto& character : *characters) {
        if (character.itemID) byItem.emplace(*character.itemID, character);
    }
    data->playerProfile.AddCharacters(byItem);
}

void AchievementLogic::UpdateGearList(const Nullable<std::vector<APIInventorySchemaV2::InvGear>>& gears) {
    UserRuntimeData* data = PlayerData();
    if (!gears || gears->empty() || !data) return;
    PlayerProfile::GearDictionary byItem;
    for (const auto& gear : *gears) {
        if (gear.itemID) byItem.emplace(*gear.itemID, gear);
    }
    data->playerProfile.AddGear(byItem);
}

}  // namespace Quillmoor
