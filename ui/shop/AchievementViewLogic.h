#pragma once
// The achievement screen: one category at a time, one row per achievement at
// the stage the player works on, the AP tiers, the claims, and the reward
// result panel of the shop package. A popup tied to the `Achievement` toggle:
// the home space's achievement button opens it with `OpenAchievementScreen`.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/records/AchievementGachaMailRecords.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/data/ShopDefinitions.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "core/wiring/RequiredLink.h"
#include "platform/engine/Task.h"
#include "platform/tween/Tween.h"

namespace Quillmoor {

class AchievementLogic;
struct ResponseUIToggleEvent;

namespace Achievement {
class UI_AchievementView;
class UI_AchievementListItem;
class UI_APListItem;
}  // namespace Achievement
namespace Shop {
class UI_PurchaseResultPanel;
}

namespace AchievementRewards {
// The item a claim's essence or fragment is kept under in the resource
// inventory: "ESSENCE_" (for "C_…") or "FRAGMENT_" (for "G_…") and the id's
// second "_"-separated part.
std::string EssenceItemID(const std::string& essenceID);
std::string FragmentItemID(const std::string& fragmentID);
// The item a reward id is shown as in the result panel: "C_…" as its essence,
// "G_…" as its fragment (by the last "_"-separated part), any other as itself.
std::string DisplayItemID(const std::string& id);
// Whether a claim shows the result panel: a character, a gear, or at least one
// premium currency gained (and an item to show it with).
bool ShowsResultPanel(const APIPlayerClaimAchievement::Update& update, int32_t gained, bool gammaItemKnown);
// "{id}#{stage}", and back; a key without "#" or a stage that is no number
// gives stage 0.
std::string AddStageToAchievementID(const std::string& id, int32_t stage);
std::pair<std::string, int32_t> GetAchievementIDAndStage(const std::string& key);
}  // namespace AchievementRewards

class AchievementViewLogic : public ViewLogic {
public:
    static constexpr int32_t ACHIEVEMENT_STAGE_MAX = 20;
    using Row = std::shared_ptr<Achievement::UI_AchievementListItem>;
    // Stage key to row, in insertion order.
    using RowMap = std::vector<std::pair<std::string, Row>>;

    explicit AchievementViewLogic(const ScreenInputs& in);

    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    loom::Task<void> InitPage();
    loom::Task<void> GetAchievementsItems();
    void DisplayAchievementsItems();
    RowMap AssignDisplayItem(const RowMap* itemList) const;
    void UpdateDisplayItemWithPlayerData(const RowMap& filteredDisplayItems);
    void OnClaimedAchievement();
    void UpdateCategoryClaimCount();
    void UpdateAPRewardDetails();
    void UpdateAPRewardDetail(const APRewardDetail& rewardDetail);
    void UpdateAchievementOverallUI();
    void UpdatePlayerClaimRewardResult(const APIPlayerClaimAchievement& result, bool isAPReward);
    void OnResultPanelContinueButtonClicked();
    void Reset();

    // A row from a definition, then with the player's record.
    void UpdateAchievement(Achievement::UI_AchievementListItem& row, const AchievementDataSO* achievementSO,
                           const Nullable<APIAchievementData>& apiAchievement);
    void UpdateAchievementWithPlayerData(Achievement::UI_AchievementListItem& row,
                                         const APIPlayerAchievement& playerAchievement,
                                         const std::string& achievementID, int32_t stage);
    loom::Task<void> ClaimButtonOnClick(Row row, std::string achievementID, int32_t stage);
    loom::Task<void> ClaimAPTier(std::shared_ptr<loom::ui::UIObject> tierItem, int32_t ap);

    // ---- what this screen asks of others; tests and the executable replace them
    static inline std::function<const ItemDataSO*(const std::string&, ItemReferenceType)> findItem;
    static inline std::function<const CatCharacterSO*(int32_t)> findCat;
    static inline std::function<const BaseWeaponSO*(int32_t)> findWeapon;
    static inline Wiring::RequiredLink<std::vector<EAttribute>(const BaseWeaponSO&)> weaponBaseAttributes{
        "AchievementViewLogic::weaponBaseAttributes", Wiring::Road::Device};

private:
    bool Alive(uint64_t opening) const { return _achievementView && opening == _opening; }
    void OnResponseUIToggleEvent(const ResponseUIToggleEvent& e);
    void DelayResultPanelContinueButton(Shop::UI_PurchaseResultPanel* resultPanel);

    std::shared_ptr<Achievement::UI_AchievementView> _achievementView;
    std::shared_ptr<AchievementLogic> _logic;
    RowMap _mobItems, _battleItems, _commenderItems;
    loom::tween::Tween _achievementResultPanelTween;
    bool _hasResultPanelTween = false;
    Shop::UI_PurchaseResultPanel* _achievementResultPanel = nullptr;
    InventoryManager* _inventoryManager = nullptr;
    uint64_t _opening = 0;
};

// Opens the achievement screen as the home space's achievement button does.
void OpenAchievementScreen();
// Puts the achievement screen and its logic in place of their placeholders;
// call before the screen framework initialises.
void RegisterAchievementScreen();

}  // namespace Quillmoor
