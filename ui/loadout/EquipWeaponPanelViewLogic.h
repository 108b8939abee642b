#pragma once
// The equip-weapon panel: the loadout screen of the home space. The player
// looks at the current cat, switches cats, fills weapon slots, upgrades a
// weapon and feeds experience items to the cat. It opens in mission mode
// (with "CreateGameParameters"), multiplayer mode ("IsMultiplayer") or plain
// mode (neither; "Redirect" = "Weapon" opens weapon selection for slot 0).
//
// The backend decides every upgrade; the screens only pre-check. Each panel
// has one upgrade in flight at most: a second press while one is on its way
// or animating sends nothing. Main thread only; backend steps resume there.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "backend/client/API.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"
#include "ui/loadout/LoadoutWidgets.h"
#include "ui/loadout/SelectWeaponView.h"

namespace loom {
class GameObject;
}

namespace Quillmoor {
struct ScreenInputs;
struct FetchGearLevelUpRequirementsSuccessEvent;
class UserRuntimeData;
namespace EquipWeaponPanel {
class UI_EquipWeaponPanelView;
class UI_CatLevelUpPanel;
}  // namespace EquipWeaponPanel
}  // namespace Quillmoor

namespace Quillmoor::Loadout {

// The backend calls of the panel.
class EquipWeaponPanelLogic : public SystemLogic {
public:
    EquipWeaponPanelLogic(UserRuntimeData* data, IMessageHub* hub);
    // Publishes `FetchGearLevelUpRequirementsSuccessEvent`, or runs onFailed.
    loom::Task<void> FetchGearLevelUpRequirementsAPI(std::string gearID, std::function<void()> onFailed);
    // With an answer the inventory and the profile take the new gear and resources.
    loom::Task<Nullable<APIs::API::GearUpgradeResponse>> UpgradeWeaponLevelAPI(std::string gearID,
                                                                               int32_t targetLevelFrom0);
    // itemSelections: the chosen amount of each experience item, in id order.
    loom::Task<Nullable<APIs::API::CharacterUpgradeResponse>> UpgradeCharacterLevelAPI(
        std::string characterID, std::array<int32_t, 3> itemSelections);
    // For older callers: the profile's current cat character and cat NFT.
    const APIInventorySchemaV2::InvCharacter* DEPRECATED_CurrentCatCharacter() const;
    const APINFT* DEPRECATED_CurrentCatNFT() const;

private:
    IMessageHub* hub_;
};

// What the panel asks of neighbours that are not built here; none by default.
struct EquipWeaponPanelHooks {
    // The play button: set up with the mission's parameters, or for a quick
    // match in multiplayer mode (the callback closes the panel).
    static inline std::function<void(loom::ui::UIObject* playButton, const ViewInfo& viewInfo,
                                     bool multiplayer, std::function<void()> onClick)>
        setUpPlayButton;
};

class EquipWeaponPanelViewLogic;

class UI_CatLevelUpPanel {
public:
    explicit UI_CatLevelUpPanel(EquipWeaponPanel::UI_CatLevelUpPanel* ui) : ui_(ui) {}
    void Init(EquipWeaponPanelLogic* logic, EquipWeaponPanelViewLogic* viewLogic,
              EquipWeaponPanel::UI_EquipWeaponPanelView* view);
    void Show();
    void UpgradeCharacterBackButtonOnClicked();
    loom::Task<void> OnUpgradeCharacterButtonClicked();
    void OnUseMaxButtonClicked();
    void Plus(int index);
    void Minus(int index);
    void UpdateExpItemMaxAmount();
    void UpdateExpItemDisplay();
    void UpdateExpPreview();
    void ExitCharacterUpgradeProcess();

    const std::array<int32_t, 3>& chosen() const { return _expItemSelectedAmount; }
    bool upgrading() const { return _isUpgradingCharacter; }

private:
    EquipWeaponPanel::UI_CatLevelUpPanel* ui_;
    bool _isInCharacterUpgradePage = false;
    bool _isUpgradingCharacter = false;
    bool _isExpMax = false;
    std::array<int32_t, 3> _expItemSelectedAmount{0, 0, 0};
    std::array<int32_t, 3> _expItemMaxAmount{0, 0, 0};
    std::array<int32_t, 3> _expItemGain{100, 225, 500};
    EquipWeaponPanelLogic* _logic = nullptr;
    EquipWeaponPanelViewLogic* _viewLogic = nullptr;
    EquipWeaponPanel::UI_EquipWeaponPanelView* _view = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class EquipWeaponPanelViewLogic : public ViewLogic {
public:
    explicit EquipWeaponPanelViewLogic(const ScreenInputs& in);
    ~EquipWeaponPanelViewLogic() override;

    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    void UpdateCatInfo();
    void InitWeaponTab();
    void UpdateWeaponTab();
    void InitMyCatPage() {
        InitWeaponTab();
        UpdateWeaponTab();
    }
    void UpdateMyCatPage() { UpdateWeaponTab(); }
    void CompareCatInfo(const CatSelectionInfo& info);
    void OnCharacterUpgradeButtonClicked();
    void BackButtonOnClick() { CallRemoveSelf(); }
    void Analytics_CheckEquippedWeaponAmount();
    void OnWeaponClicked(SelectEquipWeaponSlotContext context);
    void OnWeaponUpgradeButtonClicked();
    void UpgradeWeaponBackButtonOnClicked();
    loom::Task<void> OnUpgradeWeaponButtonClicked();

    EquipWeaponPanel::UI_EquipWeaponPanelView* view() const { return _equipWeaponPanelView.get(); }
    UI_SelectWeaponView* selectWeaponView() { return selectWeapon_ ? &*selectWeapon_ : nullptr; }
    UI_CatLevelUpPanel* catLevelUpPanel() { return catLevelUp_ ? &*catLevelUp_ : nullptr; }
    UI_SelectCharacterScrollView* characterList() { return characters_ ? &*characters_ : nullptr; }
    bool isMissionMode() const { return _isMissionMode; }
    bool isUpgradingWeapon() const { return _isUpgradingWeapon; }

private:
    void InitializeView();
    void OnPageChanged();
    void OnSelectedCharacterChanged(const CatSelectionInfo& info);
    void OnFetchGearLevelUpRequirementsSuccessEvent(const FetchGearLevelUpRequirementsSuccessEvent& e);
    void ExitWeaponUpgradeProcess();
    void AddUpgradeVFX(std::function<void()> onAnimationCompleted);
    void ShowLoading(bool visible);
    void SelectPage(const char* page);
    bool Has(const char* key) const { return viewInfo && viewInfo->count(key) > 0; }

    std::shared_ptr<EquipWeaponPanelLogic> _logic;
    std::shared_ptr<EquipWeaponPanel::UI_EquipWeaponPanelView> _equipWeaponPanelView;
    std::optional<UI_MyCatStat> _myCatStat;
    bool _isInWeaponUpgradePage = false;
    bool _isUpgradingWeapon = false;
    std::optional<UI_StandardTooltip> _standardTooltip;
    std::optional<UI_PowerTooltip> _powerTooltip;
    bool _isMissionMode = true;

    std::optional<UI_WeaponSetPage> weaponSet_;
    std::optional<UI_MultiplayerWeaponPanel> multiplayer_;
    std::optional<UI_MyCatSkillPanel> myCatSkill_, characterSkill_;
    std::optional<UI_SelectCharacterLeftSide> left_;
    std::optional<UI_SelectCharacterRightSide> right_;
    std::optional<UI_SelectCharacterScrollView> characters_;
    std::optional<UI_SelectWeaponView> selectWeapon_;
    std::optional<UI_CatLevelUpPanel> catLevelUp_;
    std::vector<loom::Handle<loom::GameObject>> vfx_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

void RegisterEquipWeaponPanelScreen();

}  // namespace Quillmoor::Loadout
