#pragma once
// The use-item popup: the one screen through which an item is used. The
// energy item shows the restore-fuel panel; a consumable gets an amount
// slider whose confirmation goes back to the opener; anything else is a
// chest, random or one whose reward the player selects, opened in a chosen
// number with the rewards shown after the backend's answer.
//
// Each opening starts from its own view information only. One backend
// request is in flight at a time; a failed fetch or claim hides the cover,
// gives the confirm button back, shows the error popup and, after a claim,
// reads the player's items again so that a lost answer is not spent twice.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/records/APIChestData.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

class ItemDataSO;
class BaseWeaponSO;
class CatCharacterSO;
namespace UseItemPopup {
class UI_UseItemPopupView;
class UI_ChestItemIcon;
class UI_CharacterStatPanel;
}  // namespace UseItemPopup

// The open tab of the inventory popup is refilled (after a chest was opened).
struct UpdateInventoryTabEvent {
    QM_EVENT(UpdateInventoryTabEvent);
};

namespace InventoryUI {

class UI_RestoreFuelPanel;
class UI_ItemIcon;

// A reward's definition: a weapon, a cat character or an item.
struct RewardObject {
    const BaseWeaponSO* weapon = nullptr;
    const CatCharacterSO* character = nullptr;
    const ItemDataSO* item = nullptr;
    explicit operator bool() const { return weapon || character || item; }
};

class UseItemPopupLogic final : public SystemLogic {
public:
    UseItemPopupLogic(UserRuntimeData* data, IMessageHub* hub) : SystemLogic(data, hub) {}

    static RewardObject GetItemObjectFromID(const std::string& type, const std::string& fullItemID);
    // From the cache of this run, else from the backend (and kept).
    loom::Task<Nullable<APIChestData>> FetchChestByIDAsync(std::string chestID);
    loom::Task<Nullable<std::vector<APIChestData::APIChestReward>>> FetchRewardsAsync(
        std::string chestID, int32_t openedAmount, std::string selectedItemID);
    // Characters, gears and resources again; then the inventory tab refills.
    loom::Task<void> UpdateInventoryDataAsync();

private:
    std::map<std::string, APIChestData> _chestData;
};

class UseItemPopupViewLogic final : public ViewLogic {
public:
    explicit UseItemPopupViewLogic(const ScreenInputs& in);
    ~UseItemPopupViewLogic() override;
    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    const std::string& selectedItemID() const { return _selectedItemID; }
    UI_RestoreFuelPanel* restoreFuelPanel() const { return _restoreFuelPanel.get(); }

private:
    loom::Task<void> PopupCreatedAsync(int opening);
    bool SetupSimpleUI();
    loom::Task<bool> SetupChestUIAsync(int opening);
    void UpdateUseAmount();
    void UpdateOpenAmountText(int32_t added, int32_t forced);
    void OnChestItemClicked(const APIChestData::APIChestReward& reward, const RewardObject& object);
    loom::Task<void> SetupRewardUIAsync(int opening);
    // The cat's level-1 stat block, base values and skill; left as it is
    // without the backend's base data.
    void ShowCharacterDetail(UseItemPopup::UI_CharacterStatPanel* panel, const CatCharacterSO& cat);
    void ShowError();

    std::shared_ptr<UseItemPopupLogic> _logic;
    std::shared_ptr<UseItemPopup::UI_UseItemPopupView> _view;
    const ItemDataSO* _itemDataSO = nullptr;
    int32_t _itemAmount = -1;
    std::function<void(int32_t)> _onClickUseButtonCallback;
    std::string _selectedItemID;
    int32_t _minAmount = 1;
    bool _claiming = false;
    int _opening = 0;
    std::unique_ptr<UI_RestoreFuelPanel> _restoreFuelPanel;
    std::unique_ptr<UI_ItemIcon> _itemIcon;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

void RegisterUseItemPopupScreen();

}  // namespace InventoryUI
}  // namespace Quillmoor
