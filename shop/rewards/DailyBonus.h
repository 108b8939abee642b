#pragma once
// The daily check-in of the one daily-bonus campaign: whether the home space
// checks the player in by itself, what the seven-day calendar shows, and the
// check-in itself. The backend keeps the calendar (whether today was claimed,
// how many check-ins there were and may be); the client only decides whether
// to ask and how to show the days.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/records/APIProfile.h"
#include "backend/records/RewardRecords.h"
#include "platform/engine/Task.h"
#include "shop/rewards/RewardLooks.h"

namespace Quillmoor {

class PlayerProfile;

namespace DailyBonus {

using Progress = APIProfile::APIProfileCheckInProgress;
using ProgressMap = Nullable<std::map<std::string, Progress>>;

// The check-in panel is for players past the shotgun campaign only.
constexpr EOnboardingState LastStateWithoutPanel = EOnboardingState::ShotgunCampaign;
bool PanelActive(const PlayerProfile& profile);

// Whether the home space queues the automatic check-in: only with campaign
// data, and not when a non-empty progress map says today was claimed or has
// no entry for the campaign, or an entry that cannot check in.
bool ShouldQueueAutoCheckIn(const DailyBonusData* campaign, const ProgressMap& progress,
                            const std::string& campaignID);

// The campaign entry's check-in count; 0 when the map, entry or value is missing.
int32_t CheckInCount(const ProgressMap& progress, const std::string& campaignID);

// One calendar day as shown.
struct Day {
    DailyBonusItemType type = DailyBonusItemType::SablePhoton;
    std::string icon;  // empty: none
    std::string name;
    std::string quantity;  // the reward's own text
};

// What a reward looks like: its icon and display name; none for an "Items"
// reward whose item is not found (that reward gets no day). The default
// looks items, weapons ("G_<id>") and cat characters ("C_<id>") up in the
// loaded definitions; tests replace it.
using LookUp = std::function<std::optional<Look>(DailyBonusItemType type, const std::string& itemID)>;
extern LookUp lookUp;

DailyBonusItemType TypeOf(const std::string& type);
// The campaign's rewards as days, in order; an unknown item leaves no day,
// so the later rewards move up.
std::vector<Day> Days(const DailyBonusData& campaign);

// The marks of day `index` (0-based) at `count` check-ins: days 1 to 6 are
// received below the count and today at it; the large seventh day is received
// from 7 and today at 6.
struct Marks {
    bool received = false;
    bool today = false;
};
Marks MarksOf(int index, int32_t count);

// Checks in on the backend; with an answer: publishes the claim, refreshes the
// characters, gear and resources and then the profile, publishes the currency
// update and stores the answer as the campaign's entry. None when the
// check-in was refused or failed; a refresh that failed (no profile came)
// also answers none after the claim was published.
struct CheckInResult {
    Progress progress;
    bool refreshed = false;
};
loom::Task<std::optional<CheckInResult>> CheckIn(std::string campaignID);

}  // namespace DailyBonus
}  // namespace Quillmoor
