/*
 * Builds analytics event names by joining fixed text with a runtime value such as a mission id, an
 * ad type or a request URL. Values pass through a small helper first where they need it: one swaps
 * hyphens, one replaces everything a key may not hold, one turns a URL into a short code. The
 * finished name is not validated here, so length, first character and reserved prefixes remain the
 * caller's concern. Apart from two constant tables there is no state.
 */
#include "core/analytics/AnalyticsParameter.h"

#include <algorithm>

namespace Quillmoor {

namespace {
using Key = AnalyticsParameter::EventKey;

// Store product ids hold points and the like, which no event key may carry.
std::string KeySafe(std::string_view text) {
    // Replaces byte for byte, so the size stays the same: "com.shop.pack-1" becomes
    // "com_shop_pack_1". Ids that differ only in such characters end up with the same key.
    std::string out(text);
    for (char& c : out) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!keep) c = '_';
    }
    return out;
}

// Changes hyphens only; a point or a space passes through, as in "map-1.2", which becomes
// "map_1.2".
std::string Underscored(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '-', '_');
    return out;
}

// The code of the first table path that occurs in `url`; empty without one.
std::string APICode(std::string_view url) {
    // Searches anywhere in the URL, so host and query do not matter: a URL containing
    // "/game/inventory/42" gives "010". Table order decides if two paths occur in one URL.
    for (const auto& [path, code] : Key::APIURLDictionary()) {
        if (url.find(path) != std::string_view::npos) return code;
    }
    return {};
}

// Copies its parts into a new string, so a view of a temporary, such as the result of Underscored,
// may be passed: it lives until the end of the calling expression.
std::string Cat(std::string_view a, std::string_view b, std::string_view c = {}) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}
}  // namespace

// The names become part of event keys, so changing one starts a new event. A value outside the
// enum gives "Unknown", never null, which matters because the result is turned into a string_view.
const char* ToString(AdRewardType type) {
    switch (type) {
        case AdRewardType::None:
            return "None";
        case AdRewardType::LocalPlayerRevive:
            return "LocalPlayerRevive";
        case AdRewardType::AdEnergyRefill:
            return "AdEnergyRefill";
        case AdRewardType::DoubleMapReward:
            return "DoubleMapReward";
    }
    return "Unknown";
}

// Feeds Camp001_UsedSkill, where the longest name, "SecondaryCharacterSkill", makes a key of 36
// characters, inside the limit of 40.
const char* ToString(ESkillType type) {
    switch (type) {
        case ESkillType::MainSkill:
            return "MainSkill";
        case ESkillType::AugmentSkill:
            return "AugmentSkill";
        case ESkillType::PrimaryCharacterSkill:
            return "PrimaryCharacterSkill";
        case ESkillType::SecondaryCharacterSkill:
            return "SecondaryCharacterSkill";
        case ESkillType::WeaponBasicAttack:
            return "WeaponBasicAttack";
    }
    return "Unknown";
}

const std::vector<std::pair<std::string_view, std::string_view>>& Key::AllConstants() {
// Turns each entry of the key list into a pair of its name as text and its value. The comma at the
// end belongs to the macro, which is why the first handwritten pair follows the list without one.
#define QM_ANALYTICS_ENTRY_(name, value) {#name, value},
    static const std::vector<std::pair<std::string_view, std::string_view>> all{
        QM_ANALYTICS_EVENT_KEYS(QM_ANALYTICS_ENTRY_){"StillDownloadingEssentialBundleKey",
                                                     "wait_dl_bundle_after_tutorial"},
        {"FinishWaitDownloadingEssentialBundleAfterTutorial", "finishedWait_dl_bundle_after_tutorial"},
    };
#undef QM_ANALYTICS_ENTRY_
    return all;
}

// APICode takes the first path that matches, so a path contained in another has to come after the
// longer one. The codes are text to keep their leading zeros, and they stand in for paths whose
// slashes no key may hold.
const std::vector<std::pair<std::string, std::string>>& Key::APIURLDictionary() {
    static const std::vector<std::pair<std::string, std::string>> table{
        {"/profile/guest", "001"},
        {"/profile/auth_pw", "002"},
        {"/sablephoton/simple", "003"},
        {"/game/claim-tutorial-cat", "004"},
        {"/profile/updateSkipTutorial", "005"},
        {"/game/start", "006"},
        {"/game/end", "007"},
        {"/map_drop/gamemode/mission", "008"},
        {"/game/config", "009"},
        {"/game/inventory/", "010"},
        {"/check-in-reward/", "011"},
        {"/game/update-energy", "012"},
        {"/friends/random_players", "013"},
        {"/profile/game", "014"},
        {"/character/data", "015"},
    };
    return table;
}

// Mission "map-1" and wave 3 give "start_map_1_wave3".
std::string Key::GetMissionWaveStartEventKey(std::string_view missionId, int32_t wave) {
    return Cat("start_", Underscored(missionId), "_wave") + std::to_string(wave);
}
std::string Key::GetMissionFailedEventKey(std::string_view missionId) {
    return Cat("mission_", Underscored(missionId), "_failed");
}
std::string Key::GetMissionSuccessEventKey(std::string_view missionId) {
    return Cat("mission_", Underscored(missionId), "_success");
}
std::string Key::StartedLoadAdEventKey(AdRewardType t) {
    return Cat("started_load_ad_", ToString(t));
}
std::string Key::LoadedAdEventKey(AdRewardType t) {
    return Cat("loaded_ad_", ToString(t));
}
std::string Key::LoadAdFailedEventKey(AdRewardType t) {
    return Cat("load_failed_ad_", ToString(t));
}
std::string Key::ShowingAdEventKey(AdRewardType t) {
    return Cat("showing_ad_", ToString(t));
}
// The validator reserves "ad_click", "ad_reward" and the like, not "ad_" itself, and it minds
// case, so "ad_AdEnergyRefill_rewarded" passes.
std::string Key::AdRewardedEventKey(AdRewardType t) {
    return Cat("ad_", ToString(t), "_rewarded");
}
// The zone name goes in unchanged, unlike a mission id, so it must already consist of key
// characters. The same holds for the weapon and action ids below.
std::string Key::GetTutorialEnterZoneEventKey(std::string_view zoneName) {
    return Cat("tutorial_enter_", zoneName);
}
std::string Key::GetMissionStageClick(std::string_view missionID) {
    return Cat("stageclick_", Underscored(missionID));
}
std::string Key::GetSelectedWeaponEventKey(std::string_view weaponID) {
    return Cat("selected_weapon_", weaponID);
}
std::string Key::GetSelectedRecommendedWeaponEventKey(bool isRecommended) {
    return isRecommended ? "selected_recommended_weapon" : "selected_not_recommended_weapon";
}
std::string Key::GetWeaponShowEventKey(std::string_view weaponID) {
    return Cat("weapon_show_", weaponID);
}
std::string Key::GetActionShowEventKey(std::string_view actionId) {
    return Cat("action_show_", actionId);
}
std::string Key::GetSelectedActionEventKey(std::string_view actionId) {
    return Cat("selected_action_", actionId);
}
// An empty result means the URL is not in the table and there is no event to send; the loading and
// end variants follow the same rule.
std::string Key::GetTutorialRewardClaimAPICallStartEventKey(std::string_view url) {
    std::string code = APICode(url);
    return code.empty() ? std::string() : Cat("tutorial_", code, "_api_start");
}
// The attempt number comes last, so each retry is an event of its own: "/profile/guest" on attempt
// 2 gives "tutorial_001_api_loading_2".
std::string Key::GetTutorialRewardClaimAPICallLoadingEventKey(std::string_view url, int32_t attempt) {
    std::string code = APICode(url);
    return code.empty() ? std::string() : Cat("tutorial_", code, "_api_loading_") + std::to_string(attempt);
}
std::string Key::GetTutorialRewardClaimAPICallEndEventKey(std::string_view url) {
    std::string code = APICode(url);
    return code.empty() ? std::string() : Cat("tutorial_", code, "_api_end");
}
std::string Key::IAPPackButtonEventKey(std::string_view iapPackName) {
    return Cat("btn_iap_", KeySafe(iapPackName));
}
// The fixed text takes 24 characters after a win and 25 after a loss, which leaves 16 and 15 for
// the pack name within the 40 a key may have.
std::string Key::IAPPackPurchaseButtonEventKey(std::string_view iapPackName, bool isAfterWin) {
    return Cat(isAfterWin ? "btn_iap_popup_after_win_" : "btn_iap_popup_after_lose_", KeySafe(iapPackName));
}
std::string Key::Camp001_UsedSkill(ESkillType skill) {
    return Cat("camp001_Used_", ToString(skill));
}
std::string Key::Camp001_TimePassed(int32_t timePassed) {
    return "camp001_timePassed" + std::to_string(timePassed);
}
std::string Key::Camp004_TimePassed(int32_t timePassed) {
    return "camp004_timePassed" + std::to_string(timePassed);
}
std::string Key::Camp003_SpawnedWave(int32_t wave) {
    return "camp003_SpawnedWave" + std::to_string(wave);
}
std::string Key::Camp003_CompletedWave(int32_t wave) {
    return "camp003_CompletedWave" + std::to_string(wave);
}
// In the download keys the label comes first, so a label that begins with a digit or a reserved
// prefix makes the whole key invalid. "map-pack" gives "map_pack_dl_begin".
std::string Key::AddressableBeginDownloadEventKey(std::string_view label) {
    return Underscored(label) + "_dl_begin";
}
std::string Key::AddressableHalfwayDownloadedEventKey(std::string_view label) {
    return Underscored(label) + "_dl_half";
}
std::string Key::AddressableDownloadCompletedEventKey(std::string_view label) {
    return Underscored(label) + "_dl_completed";
}
std::string Key::AddressableDownloadFailedEventKey(std::string_view label) {
    return Underscored(label) + "_dl_failed";
}
// The view id also leads its key and is not altered: "Shop" gives "ShopView_start".
std::string Key::ViewStartEventKey(std::string_view viewId) {
    return Cat(viewId, "View_start");
}
std::string Key::ViewPauseEventKey(std::string_view viewId) {
    return Cat(viewId, "View_pause");
}
std::string Key::ViewEndEventKey(std::string_view viewId) {
    return Cat(viewId, "View_end");
}
// The fixed text is 17 characters long, so a mission id of up to 23 fits; the variant for repeated
// play leaves 27.
std::string Key::FirstTimePlayingMission(std::string_view missionId) {
    return Cat("FirstTimePlaying_", Underscored(missionId));
}
std::string Key::AgainPlayingMission(std::string_view missionId) {
    return Cat("AgainPlaying_", Underscored(missionId));
}

}  // namespace Quillmoor
