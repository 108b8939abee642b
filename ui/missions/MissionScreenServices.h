#pragma once
// What the mission start card and the result panel read from and ask of the
// subsystems around them. Each entry is a replaceable function: the defaults
// read the game context, the mission room, the profile, the inventory and the
// onboarding and the mission manager's quest; tests put in their own. An entry left empty answers nothing and
// does nothing.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/records/APIGameRound.h"
#include "backend/records/APIInventorySchemaV2.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"

namespace loom {
class GameObject;
}
namespace loom::ui {
class UIObject;
}

namespace Quillmoor {

class CatLevelData;

// An item as the result screens show it.
struct ResultItem {
    std::string itemID;
    std::string iconUrl;  // empty: no picture
};

// The cat and weapon the result panel shows.
struct ShownCat {
    const CatCharacterSO* cat = nullptr;
    std::string catId;  // the character's id ("C_<id>" in the profile)
    int32_t weaponID = 0;
};

using RewardEntries = std::vector<std::pair<std::string, int32_t>>;

struct MissionScreenServices {
    // -- the start card
    std::function<std::string()> mapName;
    // The title of the mission manager's current quest objective; none without one.
    std::function<std::optional<std::string>()> questTitle;
    // The source font of the language's dialogue font; empty: keep the package's.
    std::function<std::string()> dialogFont;
    std::function<bool()> isDedicatedServer;

    // -- the result panel's opening
    std::function<void(const std::string& group, const std::string& state)> setAudioState;
    std::function<void()> resetCursor;
    std::function<void()> despawnAllEnemies;
    // On the state authority only: every player agent loses its buffs.
    std::function<void()> removeAllPlayerBuffs;
    std::function<bool()> isServer;
    std::function<ShownCat()> shownCat;
    std::function<std::string()> displayName;
    std::function<bool()> isOnboardingMap;
    std::function<bool()> isTutorialQuickMatchMap;
    std::function<void()> buttonClickSound;
    std::function<void()> backToSocialHub;
    std::function<void()> resetRoomState;
    // The local player agent's networked primary weapon id; none without an agent.
    std::function<std::optional<int32_t>()> localPrimaryWeaponID;
    // Dresses a spawned screen cat as the hero with the weapon, facing the
    // viewer, and calls `onCatDisplaySet` once its look is on; the routine
    // doing it. Empty: the cat is shown as it was spawned.
    std::function<loom::RoutineHandle(loom::GameObject* cat, const CatCharacterSO* hero, int32_t weaponID,
                                      std::function<void()> onCatDisplaySet)>
        dressCat;

    // -- the general result
    std::function<const CatLevelData*()> catLevels;
    // The profile's current cat: its experience before the round.
    std::function<int32_t()> currentCatExp;
    // The attributes of the profile's character of that cat id, else of the current cat.
    std::function<APIInventorySchemaV2::InvCharacterStats(const std::string& catId)> catStats;
    std::function<std::optional<ResultItem>(const std::string& itemID)> findItem;
    // Publishes the inventory's page update with the round's collected items.
    std::function<void()> requestCollectedItems;
    // Shows an item's tooltip while `button` is touched.
    std::function<void(loom::ui::UIObject* button, const std::string& itemID)> attachItemTooltip;
    std::function<loom::Task<Nullable<APIGameEndAdRewardsMultiplierResponse>>(
        std::vector<ResourceInventoryItem> items, int32_t nPhoton, int32_t multiplier,
        std::function<void()> onFailed)>
        gameEndAdRewardMultiplier;
    std::function<void(int32_t photon)> setPhoton;
    std::function<void(const std::string& itemID, int32_t quantity)> updateInventoryItem;
    std::function<void(const std::string& title, const std::string& content)> showPopup;
    std::function<std::string(const std::string& table, const std::string& key)> localize;
    // A localized text with numeric arguments ({0}, {1}, …).
    std::function<std::string(const std::string& table, const std::string& key,
                              const std::vector<int32_t>& args)>
        localizeNumbers;

    // -- the campaign results
    // The local player's (current, maximum) health; none without an agent.
    std::function<std::optional<std::pair<int32_t, int32_t>>()> localPlayerHealth;
    // The chapter's fixed hero for "camp001" … "camp005".
    std::function<const CatCharacterSO*(const std::string& questId)> campaignHero;
    std::function<bool()> isOnboarding;
    std::function<RewardEntries(const std::string& questId)> claimOnboardingReward;
    std::function<void()> completeOnboarding;

    static MissionScreenServices& Current();
    static void Reset();
};

// The points per kill of the first campaign chapter.
struct Campaign001Points {
    static constexpr int32_t SMALLBUG_POINTS = 1;
    static constexpr int32_t BIGBUG_POINTS = 3;
    static constexpr int32_t SQUIROLL_POINTS = 5;
};

}  // namespace Quillmoor
