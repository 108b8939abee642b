/*
 * Decides when the daily check-in is offered, turns campaign rewards into calendar days, and runs
 * the check-in against the backend. The deciding and display functions work from the campaign,
 * profile or progress they are given, apart from Days, which resolves items through the
 * replaceable lookUp. CheckIn is the one step that changes state: it sends the request, announces
 * the claim, refreshes inventory and profile in turn, and writes the new progress into the stored
 * profile, where CheckInCount and ShouldQueueAutoCheckIn can find it when given that map.
 */
#include "shop/rewards/DailyBonus.h"

#include <exception>

#include "backend/client/API.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/services/Logger.h"
#include "platform/engine/DateTime.h"

namespace Quillmoor::DailyBonus {

namespace {

// Without a message hub the event is dropped silently, so a check-in does not depend on one.
void Publish(auto&& event) {
    if (auto* hub = MessageHubSingleton::Instance()) hub->GetMessageHub().Publish(event);
}

}  // namespace

// May also be set to an empty function; Days then treats each look-up as having found nothing.
LookUp lookUp = DefinitionsLook;

// A missing profile or tutorial record counts as BasicTutorial. States are compared by numeric
// value, so the enum's order matters; ShotgunCampaign itself still gives false.
bool PanelActive(const PlayerProfile& profile) {
    const auto& p = profile.Profile();
    const auto state =
        p && p->skipTutorial ? p->skipTutorial->OnboardingState : EOnboardingState::BasicTutorial;
    return static_cast<int32_t>(state) > static_cast<int32_t>(LastStateWithoutPanel);
}

// The claimed flag counts only together with progress entries: with a missing or empty map the
// answer is true even if the flag is set.
bool ShouldQueueAutoCheckIn(const DailyBonusData* campaign, const ProgressMap& progress,
                            const std::string& campaignID) {
    if (!campaign) return false;
    const bool hasEntries = progress && !progress->empty();
    if (hasEntries && campaign->claimed_today) return false;
    if (hasEntries) {
        auto it = progress->find(campaignID);
        if (it == progress->end() || !it->second.CanCheckIn()) return false;
    }
    return true;
}

int32_t CheckInCount(const ProgressMap& progress, const std::string& campaignID) {
    if (!progress) return 0;
    auto it = progress->find(campaignID);
    return it == progress->end() ? 0 : it->second.checkInCount;
}

// Matches exact spelling and case. An unknown type becomes SablePhoton, which Days shows without a
// look-up, so it keeps its quantity but gets no icon or name.
DailyBonusItemType TypeOf(const std::string& type) {
    if (type == "SableGamma") return DailyBonusItemType::SableGamma;
    if (type == "Items") return DailyBonusItemType::Items;
    if (type == "Gear") return DailyBonusItemType::Gear;
    if (type == "Character") return DailyBonusItemType::Character;
    return DailyBonusItemType::SablePhoton;  // "SablePhoton" and anything unknown
}

std::vector<Day> Days(const DailyBonusData& campaign) {
    std::vector<Day> days;
    if (!campaign.rewards) return days;
    for (const auto& reward : *campaign.rewards) {
        Day day;
        day.type = TypeOf(reward.type.value_or(""));
        day.quantity = reward.quantity.value_or("");
        const bool looked = day.type == DailyBonusItemType::Items || day.type == DailyBonusItemType::Gear ||
                            day.type == DailyBonusItemType::Character;
        if (looked) {
            auto look = lookUp ? lookUp(day.type, reward.item_id.value_or("")) : std::nullopt;
            // Only unknown items are dropped. Gear or a character without a look stays as a day
            // with an empty icon and name, which keeps its place in the calendar.
            if (!look && day.type == DailyBonusItemType::Items) {
                // An item this build does not know is not shown as a day.
                Logger::LogError("DailyBonus.Days: Cannot find itemData with itemID " +
                                     reward.item_id.value_or("") + "! Ignoring...",
                                 ELogCategory::API);
                continue;
            }
            if (look) {
                day.icon = look->icon;
                day.name = look->name;
            }
        }
        days.push_back(std::move(day));
    }
    return days;
}

// At a count of 3, indexes 0 to 2 are received, index 3 is today and the later ones have no mark.
// At 7, index 6 is received and no day is today.
Marks MarksOf(int index, int32_t count) {
    if (index == 6) return {count >= 7, count == 6};
    return {index < count, index == count};
}

// The campaign id is taken by value because it is used as a map key after several awaits.
loom::Task<std::optional<CheckInResult>> CheckIn(std::string campaignID) {
    Nullable<Progress> answer;
    try {
        auto request = APIs::API::FetchCheckInReward(campaignID);
        answer = co_await request;
    } catch (const std::exception& e) {
        // Nobody signed in: nothing was sent.
        Logger::LogError(std::string("DailyBonus CheckIn: ") + e.what(), ELogCategory::API);
    }
    if (!answer) co_return std::nullopt;
    const int64_t nowSeconds = loom::DateTime::UnixNowSeconds();
    // Whole days, rounded toward zero: 86399 seconds give 0 and a true flag in the event, 90000
    // give 1 and false.
    const int64_t days = (nowSeconds - answer->lastCheckInTS) / 86400;
    // Published before the refresh, so listeners hear of the claim even if the profile fetch
    // brings nothing.
    Publish(ClaimDailyRewardEvent{answer->checkInCount, days < 1});

    CheckInResult result{*answer, false};
    auto* data = UserRuntimeData::Instance.get();
    if (!data) co_return result;
    // Today is claimed: the next home screen of the day must not check in again.
    data->playerProfile.MarkDailyBonusClaimedToday();
    using Type = APIInventorySchemaV2::InventoryType;
    auto inventory = data->playerInventoryData.FetchInventoryDataAsync(
        {Type::character, Type::gear, Type::resource_inventories});
    co_await inventory;
    auto refresh = data->playerProfile.FetchGameProfile();
    auto profile = co_await refresh;
    // The check-in itself succeeded, so its answer is still returned, with refreshed left false
    // and no currency event.
    if (!profile) co_return result;
    Publish(UpdateCurrencyEvent{});
    auto& stored = data->playerProfile.Profile();
    if (stored) {
        // Creates the missing levels so that the first check-in of a profile is stored too.
        // Writing after the fetch leaves this answer as the campaign's entry.
        if (!stored->details) stored->details.emplace();
        if (!stored->details->checkInProgress) stored->details->checkInProgress.emplace();
        (*stored->details->checkInProgress)[campaignID] = *answer;
    }
    result.refreshed = true;
    co_return result;
}

}  // namespace Quillmoor::DailyBonus
