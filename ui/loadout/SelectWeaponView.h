#pragma once
// The weapon selection page of the equip-weapon panel: the owned weapons with
// quick sorts and a custom filter, a preview of the selected weapon, equip
// and unequip on the local copy of the current weapon set, and the weapon
// level-up window, whose cost it works out from the backend's requirement
// list. Nothing here talks to the backend. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "backend/client/API.h"
#include "backend/records/APIInventorySchemaV2.h"
#include "core/data/GearLevelUpRequirement.h"
#include "ui/loadout/LoadoutWidgets.h"

namespace Quillmoor {
class OriginSO;
namespace EquipWeaponPanel {
class UI_SelectWeaponView;
class UI_WeaponListItem;
}  // namespace EquipWeaponPanel
}  // namespace Quillmoor

namespace Quillmoor::Loadout {

struct WeaponData {
    const WeaponSO* WeaponSO_ = nullptr;
    int32_t LevelFrom0 = 0;
};

class UI_SelectWeaponView {
public:
    explicit UI_SelectWeaponView(EquipWeaponPanel::UI_SelectWeaponView* ui) : ui_(ui) {}

    void Init(std::function<void()> onCloseView, UI_StandardTooltip* standardTooltip, bool isMissionMode);
    void Update(SelectEquipWeaponSlotContext context);
    void EquipGear();
    void UnequipGear();

    // Quick filters and the custom filter panel.
    void OnQuickFilter(const std::string& filter);
    void SetCustomFilterOrder(const std::string& value);
    void FlipTypeFilter(int32_t type, loom::ui::UIObject* button);
    void FlipRarityFilter(int32_t index, loom::ui::UIObject* button);
    void FlipOriginFilter(int32_t index, loom::ui::UIObject* button);
    void UpdateCustomFilter();
    void ResetCustomFilter();

    // The level-up window.
    struct SelectedWeapon {
        const WeaponSO* weapon = nullptr;
        int32_t levelFrom0 = 0;
        int32_t shownLevel = 1;
    };
    SelectedWeapon GetSelectedWeaponSO();
    void UpdateLevelUpRequirements(const std::vector<GearLevelUpRequirement>* list);
    void UpdateWeaponUpgrade();
    void OnLevelSliderChanged();
    void DecreaseLevelButtonOnClick();
    void IncreaseLevelButtonOnClick();
    void OnUpgradedWeapon(int32_t baseWeaponID, const APIs::API::UpdatedGear& updatedGear);
    bool CanUpgrade() const { return _hasEnoughItem && _hasEnoughSablePhoton && !_maxed; }

    EquipWeaponPanel::UI_SelectWeaponView* ui() const { return ui_; }
    const std::vector<int32_t>& shownWeaponIDs() const { return shownIDs_; }

private:
    struct ListItem {
        EquipWeaponPanel::UI_WeaponListItem* ui = nullptr;
        const WeaponSO* weapon = nullptr;
        int32_t levelFrom0 = 0;
        bool isEquipped = false;
    };
    std::vector<WeaponData> GetWeaponList() const;
    bool IsEquipped(int32_t weaponID) const;
    APIInventorySchemaV2::PlayerState::WeaponSet* TryGetCurrentWeaponSet() const;
    void SetWeaponList(const std::vector<WeaponData>& entries);
    void ClearList();
    ListItem* Selected();
    void CheckWeaponEquippable(const ListItem& item);
    void UpdateWeaponPreview();
    void ToggleEquipButton(bool isEquip);
    void SetQuickToggles(const std::string& on);
    std::pair<const ItemDataSO*, int32_t> GetItemInfo(const GearLevelUpMaterial& material) const;

    EquipWeaponPanel::UI_SelectWeaponView* ui_;
    std::function<void()> _onCloseView;
    std::string _currentFilter = "none";
    bool _isFilterInReverse = false;
    bool _isMissionMode = true;
    SelectEquipWeaponSlotContext _selectEquipWeaponSlotContext;
    const WeaponSO* _weaponSO = nullptr;
    std::string _orderBy;
    std::vector<bool> _customFilterType, _customFilterOrigin, _customFilterRarity;
    int32_t _customFilterTypeSelectedCount = 0, _customFilterOriginSelectedCount = 0,
            _customFilterRaritySelectedCount = 0;
    std::vector<GearLevelUpRequirement> _gearLevelUpRequirements;
    bool _hasEnoughItem = false, _hasEnoughSablePhoton = false, _maxed = false;
    std::vector<ListItem> items_;
    std::vector<int32_t> shownIDs_;
    std::vector<const OriginSO*> origins_;
};

}  // namespace Quillmoor::Loadout
