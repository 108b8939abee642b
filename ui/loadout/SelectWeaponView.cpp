/*
 * Runs the weapon picker for one slot: it lists the player's gears, sorts and filters them,
 * previews the selected one, puts it into the weapon set or takes it out, and prices a level-up.
 * Init wires the widgets and fills the origin list, then Update opens the view for a slot and
 * resets the filters. Quick and custom filters both start from GetWeaponList and end in
 * SetWeaponList, which rebuilds items_, the link between list widgets and weapons. Selected()
 * turns the list's selection back into such an item, and preview, equip and upgrade work from it.
 * Levels are stored from 0 and shown one higher.
 */
#include "ui/loadout/SelectWeaponView.h"

#include <algorithm>
#include <cstdlib>

#include "backend/player/UserRuntimeData.h"
#include "core/data/AgentDataManager.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/localization/LocalizationData.h"
#include "core/services/Logger.h"
#include "generated/ui/EquipWeaponPanel.h"
#include "generated/ui/Inventory.h"
#include "inventory/InventoryManager.h"
#include "platform/engine/Format.h"
#include "ui/loadout/LoadoutRules.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/model/LevelFormula.h"
#include "weapons/skills/GearSkillSO.h"

namespace Quillmoor::Loadout {

namespace EWP = Quillmoor::EquipWeaponPanel;
using Core::Weapons::LevelFormula;

namespace {
using loom::ui::nullsafe::SetText;
using loom::ui::nullsafe::Show;
// An object that is null or not a component fails the cast and is left alone, so callers can pass
// optional buttons unchecked.
void Toggle(loom::ui::UIObject* button, bool on) {
    if (auto* c = dynamic_cast<loom::ui::UIComponent*>(button))
        SetPage(c->GetController("Toggle"), on ? "On" : "Off");
}
// Falls back to the key when the table has no text. A missing "equip" entry therefore still gives
// the button a title, and the confirm handler gets the same title when it compares.
std::string Translation(const char* key) {
    std::string text = Localization::LocalizationData::GetLocaleString("TranslationTable", key);
    return text.empty() ? std::string(key) : text;
}
// Reads the number after the first underscore: "G_12" gives 12. Without an underscore, or without
// digits after it, the result is 0.
int32_t IdOfGear(const std::string& itemID) {
    auto underscore = itemID.find('_');
    if (underscore == std::string::npos) return 0;
    return std::atoi(itemID.c_str() + underscore + 1);
}
void Grey(loom::ui::UIObject* object, bool grey) {
    if (object) object->SetGrayed(grey);
}
// A weapon's stat texts at a level, in the order of the page's six texts.
std::array<float, 6> GearValues(const WeaponSO& w) {
    // The order is strength, tech, occult, first attack and then defence. The field lists handed
    // to ShowStats must follow it, or a number lands under the wrong label.
    const auto& g = w.GearStat();
    return {g.StrengthAttack,  g.TechAttack,  g.OccultAttack,
            g.StrengthDefence, g.TechDefence, g.OccultDefence};
}
// The preview page uses plain text fields and the upgrade window rich text. Field cannot be
// deduced from a braced list, so the calls name it.
template <class Field>
void ShowStats(const WeaponSO& weapon, int32_t levelFrom0, const std::array<Field*, 6>& fields) {
    auto values = GearValues(weapon);
    for (size_t i = 0; i < 6; ++i)
        SetText(fields[i], std::to_string(LevelFormula::Calculate(values[i], levelFrom0)));
}
// Null when the weapon has no main skill, so callers check before drawing the skill texts.
const Weapons::GearSkillSO* MainSkillOf(const WeaponSO& weapon) {
    const GearSkillSO* skill = weapon.MainSkill();
    return skill ? Weapons::GearSkillSO::From(skill) : nullptr;
}
}  // namespace

// Needed before Update, since it fills origins_, whose size decides how many origin flags
// ResetCustomFilter creates. The handlers capture "this", so the view has to outlive the widgets
// or their handlers.
void UI_SelectWeaponView::Init(std::function<void()> onCloseView, UI_StandardTooltip* standardTooltip,
                               bool isMissionMode) {
    _onCloseView = std::move(onCloseView);
    _isMissionMode = isMissionMode;
    if (!ui_) return;
    if (ui_->m_WeaponList) {
        ui_->m_WeaponList->onClickItem.Set([this] {
            if (ListItem* item = Selected()) CheckWeaponEquippable(*item);
        });
    }
    if (ui_->m_ConfirmButton) {
        ui_->m_ConfirmButton->onClick.Set([this] {
            // The title doubles as the button's state: ToggleEquipButton writes it and this
            // handler picks the action by comparing it with the translations. A title set from
            // anywhere else matches neither branch and the click does nothing.
            const std::string title = ui_->m_ConfirmButton->title();
            if (title == Translation("equip")) {
                EquipGear();
            } else if (title == Translation("unequip")) {
                UnequipGear();
            }
        });
    }
    if (ui_->m_ResetButton) {
        ui_->m_ResetButton->onClick.Set([this] {
            // The selection goes first because UpdateWeaponPreview reads it; with nothing selected
            // it hides the preview.
            if (ui_->m_WeaponList) ui_->m_WeaponList->ClearSelection();
            UpdateWeaponPreview();
        });
    }
    // These names are the keys that OnQuickFilter and SetQuickToggles compare against, so a rename
    // has to be made in all three places.
    const std::pair<loom::ui::UIObject*, const char*> quick[] = {{ui_->m_CustomFilterButton, "custom"},
                                                                 {ui_->m_LevelFilterButton, "level"},
                                                                 {ui_->m_FavoriteFilterButton, "favorite"},
                                                                 {ui_->m_AttackFilterButton, "attack"},
                                                                 {ui_->m_DefenseFilterButton, "defense"}};
    for (auto& [button, name] : quick) {
        if (button) button->onClick.Set([this, filter = std::string(name)] { OnQuickFilter(filter); });
    }
    InitRarityIcon(ui_->m_RarityIcon, standardTooltip);
    if (auto* window = ui_->m_WeaponUpgradeWindow) {
        InitRarityIcon(window->m_RarityIcon, standardTooltip);
        if (window->m_LevelSlider) window->m_LevelSlider->onChanged.Set([this] { OnLevelSliderChanged(); });
        if (window->m_DecreaseLevelButton)
            window->m_DecreaseLevelButton->onClick.Set([this] { DecreaseLevelButtonOnClick(); });
        if (window->m_IncreaseLevelButton)
            window->m_IncreaseLevelButton->onClick.Set([this] { IncreaseLevelButtonOnClick(); });
    }
    // The custom filter panel.
    if (auto* panel = ui_->m_CustomFilterPanel) {
        if (panel->m_OrderLevelButton)
            panel->m_OrderLevelButton->onClick.Set([this] { SetCustomFilterOrder("Level"); });
        if (panel->m_OrderRarityButton)
            panel->m_OrderRarityButton->onClick.Set([this] { SetCustomFilterOrder("Rarity"); });
        using T = Core::Weapons::Models::EWeaponType;
        const std::pair<loom::ui::UIObject*, T> types[] = {
            {panel->m_PistolButton, T::Pistol},         {panel->m_ShotgunButton, T::Shotgun},
            {panel->m_MachinegunButton, T::Machinegun}, {panel->m_ShieldButton, T::Shield},
            {panel->m_HammerButton, T::Hammer},         {panel->m_StaffButton, T::Staff}};
        for (auto& [button, type] : types) {
            // The init captures copy the button and type into the handler, which runs long after
            // the loop variables are gone. The enum value itself is the index of the type's flag.
            if (button)
                button->onClick.Set(
                    [this, b = button, t = static_cast<int32_t>(type)] { FlipTypeFilter(t, b); });
        }
        const loom::ui::UIObject* rarities[] = {panel->m_NormalButton, panel->m_RareButton,
                                                panel->m_SuperRareButton, panel->m_SuperSuperRareButton};
        // The position is the flag index and equals rarity minus 1: the normal button is flag 0
        // and stands for rarity 1.
        for (int32_t i = 0; i < 4; ++i) {
            auto* button = const_cast<loom::ui::UIObject*>(rarities[i]);
            if (button) button->onClick.Set([this, button, i] { FlipRarityFilter(i, button); });
        }
        // An origin's position in origins_ is also the index of its flag and of its list item.
        // Clearing first keeps a second Init from adding each origin twice.
        origins_.clear();
        if (auto* agents = AgentDataManager::Instance()) {
            for (const OriginSO* origin : agents->OriginList()) origins_.push_back(origin);
        }
        if (auto* list = panel->m_OriginList) {
            list->RemoveChildrenToPool();
            for (const OriginSO* origin : origins_) {
                auto* item = dynamic_cast<EWP::UI_OriginListItem*>(list->AddItemFromPool());
                if (!item) continue;
                if (item->m_icon && origin) item->m_icon->SetURL(origin->icon);
                item->SetTitle(origin ? origin->originId : std::string());
            }
            list->onClickItem.Set([this, list] {
                const int index = list->selectedIndex();
                // A negative index means nothing is selected, and GetChildAt must not be asked for
                // it.
                if (index < 0) return;
                FlipOriginFilter(index, list->GetChildAt(index));
            });
        }
        // Only closes the panel. Each flip in it has already rebuilt the list, so nothing is left
        // to apply.
        if (panel->m_ConfirmButton)
            panel->m_ConfirmButton->onClick.Set([this] { SetPage(ui_->m_ShowCustomFilter, "False"); });
        if (panel->m_ResetButton) panel->m_ResetButton->onClick.Set([this] { ResetCustomFilter(); });
    }
}

// ---- the weapon set

APIInventorySchemaV2::PlayerState::WeaponSet* UI_SelectWeaponView::TryGetCurrentWeaponSet() const {
    // Null only when there is no user runtime data. Otherwise the pointer leads into the live
    // player state, so a write through it changes the player's set at once.
    auto* data = UserRuntimeData::Instance.get();
    if (!data) {
        Logger::LogError("UI_SelectWeaponView.TryGetCurrentWeaponSet: userRuntimeData == null!");
        return nullptr;
    }
    return &data->playerStateData.PlayerState().GetCurrentWeaponSet();
}

// Mission mode looks through all mission slots, the other mode through primary and secondary.
// Either way the answer covers the whole set and not just the slot being edited.
bool UI_SelectWeaponView::IsEquipped(int32_t weaponID) const {
    auto* set = TryGetCurrentWeaponSet();
    if (!set) return false;
    if (_isMissionMode) {
        if (!set->missionWeaponIDs) return false;
        const auto& ids = *set->missionWeaponIDs;
        return std::find(ids.begin(), ids.end(), weaponID) != ids.end();
    }
    // Instance is not null here, because TryGetCurrentWeaponSet has just returned a set from it.
    const auto& gears = UserRuntimeData::Instance->playerProfile.Gears();
    return set->GetCurrentPrimaryWeapon(gears).first == weaponID ||
           set->GetCurrentSecondaryWeapon(gears).first == weaponID;
}

std::vector<WeaponData> UI_SelectWeaponView::GetWeaponList() const {
    std::vector<WeaponData> out;
    auto* data = UserRuntimeData::Instance.get();
    if (!data) return out;
    // Gives one entry per owned gear, so two gears of the same weapon give two entries. A gear
    // whose id leads to no weapon is logged and left out; the rest of the code can rely on a
    // non-null weapon.
    for (const auto& [instance, gear] : data->playerProfile.Gears()) {
        const std::string id = gear.itemID.value_or("");
        const WeaponSO* weapon = WeaponSO::Find(IdOfGear(id));
        if (!weapon) {
            Logger::LogError("Could not find weapon with gear id : " + id + "!");
            continue;
        }
        out.push_back({weapon, gear.gearLevel});
    }
    return out;
}

// ---- the list

void UI_SelectWeaponView::ClearList() {
    // The items point at list children, so they are dropped together with the children that go
    // back to the pool. Keeping them would let Selected() match a reused widget to an old weapon.
    items_.clear();
    shownIDs_.clear();
    if (ui_ && ui_->m_WeaponList) ui_->m_WeaponList->RemoveChildrenToPool();
}

// Finds the item by its widget and not by position, so it does not depend on items_ having the
// list's order. The pointer leads into items_ and is invalid after the next SetWeaponList or
// ClearList.
UI_SelectWeaponView::ListItem* UI_SelectWeaponView::Selected() {
    if (!ui_ || !ui_->m_WeaponList) return nullptr;
    const int index = ui_->m_WeaponList->selectedIndex();
    if (index < 0) return nullptr;
    auto* child = ui_->m_WeaponList->GetChildAt(index);
    for (auto& item : items_)
        if (item.ui == child) return &item;
    return nullptr;
}

// Expects the entries already sorted and filtered. It creates the widgets in that order, lets
// OrderWeaponList decide the final order and the preselected entry, and then moves items and
// widgets to match.
void UI_SelectWeaponView::SetWeaponList(const std::vector<WeaponData>& entries) {
    ClearList();
    if (!ui_ || !ui_->m_WeaponList) return;
    auto* list = ui_->m_WeaponList;
    std::vector<WeaponListEntry> order;
    for (const WeaponData& entry : entries) {
        auto* ui = dynamic_cast<EWP::UI_WeaponListItem*>(list->AddItemFromPool());
        // Skipping here leaves the entry out of both items_ and order, so the two stay parallel.
        if (!ui) continue;
        const int32_t id = entry.WeaponSO_->baseWeaponID;
        ListItem item{ui, entry.WeaponSO_, entry.LevelFrom0, IsEquipped(id)};
        ShowAttributeBadges(*entry.WeaponSO_, ui->m_Attribute1, ui->m_Attribute2);
        SetPage(ui->m_Equipped, item.isEquipped ? "true" : "false");
        SetPage(ui->m_Rarity, RarityName(entry.WeaponSO_->rarity));
        SetText(ui->m_Level, std::to_string(entry.LevelFrom0 + 1));
        ShowWeaponIcon(ui->m_WeaponIcon, *entry.WeaponSO_);
        auto origins = entry.WeaponSO_->Origins();
        // The controller has pages for zero, one and two or more origins: a weapon with three gets
        // page 2 and shows its first two icons.
        if (ui->m_OriginCount)
            ui->m_OriginCount->SetSelectedIndex(std::min<int>(static_cast<int>(origins.size()), 2));
        if (ui->m_OriginIcon1)
            ui->m_OriginIcon1->SetURL(origins.size() > 0 ? origins[0]->icon : std::string());
        if (ui->m_OriginIcon2)
            ui->m_OriginIcon2->SetURL(origins.size() > 1 ? origins[1]->icon : std::string());
        items_.push_back(item);
        order.push_back({id, item.isEquipped});
    }
    WeaponListOrder shown = OrderWeaponList(order, _selectEquipWeaponSlotContext.WeaponID);
    // Lay the items out in the shown order: equipped ones at the front.
    std::vector<ListItem> arranged;
    // Marks the items already placed, so that equal ids each get their own item. With ids 7, 5, 7
    // and items of weapons 7, 7, 5, the first 7 takes item 0, the 5 takes item 2 and the last 7
    // takes item 1.
    std::vector<bool> taken(items_.size(), false);
    for (int32_t id : shown.weaponIDs) {
        for (size_t i = 0; i < items_.size(); ++i) {
            if (taken[i] || items_[i].weapon->baseWeaponID != id) continue;
            taken[i] = true;
            arranged.push_back(items_[i]);
            break;
        }
    }
    // Equipped items with the same id keep their reverse arrival as well.
    items_ = std::move(arranged);
    // Goes upward from 0, so each move only pushes back widgets that have not been placed yet.
    for (size_t i = 0; i < items_.size(); ++i) list->SetChildIndex(items_[i].ui, static_cast<int>(i));
    list->Relayout();
    shownIDs_ = shown.weaponIDs;
    list->ClearSelection();
    // A negative value means no entry is to be preselected. Otherwise it indexes the arranged
    // order, which is why the selection waits until items_ and the children have been rearranged.
    if (shown.selected >= 0) {
        list->AddSelection(shown.selected, true);
        CheckWeaponEquippable(items_[static_cast<size_t>(shown.selected)]);
    }
    // Comes after CheckWeaponEquippable, so this title wins over the one set there, while the
    // button's visibility stays as that check left it.
    ToggleEquipButton(!shown.slotWeaponFound);
    UpdateWeaponPreview();
}

// Changes what a click on the confirm button does, as the click handler reads the title.
void UI_SelectWeaponView::ToggleEquipButton(bool isEquip) {
    if (ui_ && ui_->m_ConfirmButton)
        ui_->m_ConfirmButton->SetTitle(Translation(isEquip ? "equip" : "unequip"));
}

// Decides what the confirm button offers for a weapon. Say a mission slot holds 12 and another
// slot holds 15: picking 12 offers unequip, picking 15 hides the button since it is in use
// elsewhere, and picking an unused 20 offers equip.
void UI_SelectWeaponView::CheckWeaponEquippable(const ListItem& item) {
    if (!ui_) return;
    // An earlier pick may have hidden the button, so it is shown again before the cases below
    // decide.
    Show(ui_->m_ConfirmButton, true);
    const int32_t id = item.weapon->baseWeaponID;
    if (id == _selectEquipWeaponSlotContext.WeaponID) {
        if (_isMissionMode) {
            ToggleEquipButton(false);
        } else {
            auto* set = TryGetCurrentWeaponSet();
            const bool primary =
                set &&
                set->GetCurrentPrimaryWeapon(UserRuntimeData::Instance->playerProfile.Gears()).first == id;
            // Only the secondary weapon can be taken off. Without a weapon set there is nothing to
            // change, and the button is hidden as well.
            if (set && !primary) {
                ToggleEquipButton(false);
            } else {
                // The primary weapon cannot be taken off.
                Show(ui_->m_ConfirmButton, false);
            }
        }
    } else if (IsEquipped(id)) {
        Show(ui_->m_ConfirmButton, false);
    } else {
        ToggleEquipButton(true);
    }
    UpdateWeaponPreview();
}

void UI_SelectWeaponView::Update(SelectEquipWeaponSlotContext context) {
    // Stored first because ResetCustomFilter below ends in SetWeaponList, which reads the slot's
    // weapon id to find and select the entry.
    _selectEquipWeaponSlotContext = context;
    ToggleEquipButton(true);
    ClearList();
    _isFilterInReverse = false;
    // Matches none of the quick filter names, so the first click on a filter starts in descending
    // order.
    _currentFilter = "none";
    SetQuickToggles("");
    ResetCustomFilter();
    // SetWeaponList returns before it draws the preview when the list widget is absent; this call
    // hides the preview in that case too.
    if (!Selected()) UpdateWeaponPreview();
}

// Draws from the current selection alone, so it can be called after any change to the selection or
// to the item's level.
void UI_SelectWeaponView::UpdateWeaponPreview() {
    if (!ui_) return;
    ListItem* item = Selected();
    if (!item) {
        SetPage(ui_->m_ShowWeaponPreview, "False");
        Show(ui_->m_UpgradeButton, false);
        return;
    }
    const WeaponSO& weapon = *item->weapon;
    // Remembered for OnLevelSliderChanged, which works from this weapon and does not look at the
    // selection again.
    _weaponSO = &weapon;
    SetPage(ui_->m_ShowWeaponPreview, "True");
    Show(ui_->m_UpgradeButton, true);
    SetText(ui_->m_WeaponName, weapon.LocalizedName());
    if (ui_->m_RarityIcon) SetPage(ui_->m_RarityIcon->m_Rarity, RarityName(weapon.rarity));
    if (ui_->m_WeaponType)
        SetPage(ui_->m_WeaponType->m_Type, WeaponTypeName(static_cast<int32_t>(weapon.WeaponType())));
    SetText(ui_->m_Level, std::to_string(item->levelFrom0 + 1));
    ShowWeaponIcon(ui_->m_WeaponImage, weapon);
    if (auto* skill = MainSkillOf(weapon)) {
        if (ui_->m_SkillIcon) ui_->m_SkillIcon->SetURL(skill->GearSkillIcon());
        SetText(ui_->m_SkillName, skill->GearSkillName());
        SetText(ui_->m_SkillDescription, skill->GearSkillDescription());
    }
    // The braces must list the fields in the order of GearValues, strength, tech and occult.
    ShowStats<loom::ui::UITextField>(weapon, item->levelFrom0,
                                     {ui_->m_StrengthAttack, ui_->m_TechAttack, ui_->m_OccultAttack,
                                      ui_->m_StrengthDefence, ui_->m_TechDefence, ui_->m_OccultDefence});
}

void UI_SelectWeaponView::EquipGear() {
    ListItem* item = Selected();
    // Equipping nothing would put the gear of weapon 0 into the slot.
    if (!item) return;
    const int32_t id = item->weapon->baseWeaponID;
    auto* set = TryGetCurrentWeaponSet();
    if (!set) return;
    const int32_t index = _selectEquipWeaponSlotContext.Index;
    // The two modes store different things: mission slots hold the weapon number, the others a
    // string id. Weapon 12 is stored as 12 or as "G_12", the form IdOfGear reads back. Outside
    // mission mode index 0 writes the primary and any other index the secondary weapon.
    if (_isMissionMode) {
        // A player without a mission list gets the default one first, so that there is a slot to
        // write into.
        if (!set->missionWeaponIDs)
            set->missionWeaponIDs =
                APIInventorySchemaV2::PlayerState::WeaponSet::CreateDefaultMissionWeaponInstanceIDs();
        // An index outside the list writes nothing, yet the view still closes below.
        if (index >= 0 && index < static_cast<int32_t>(set->missionWeaponIDs->size()))
            (*set->missionWeaponIDs)[index] = id;
    } else {
        (index == 0 ? set->primaryWeaponInstanceID : set->secondaryWeaponInstanceID) =
            "G_" + std::to_string(id);
        // Runs after the new id is stored, so whoever rebuilds the weapon visuals finds the new
        // weapon. The link may not be installed, hence the test.
        if (LocalCatHooks::reinitialiseWeapons) LocalCatHooks::reinitialiseWeapons();
    }
    Logger::Log(loom::Format("Confirm Clicked. Equip weapon index: {0}", index));
    if (_onCloseView) _onCloseView();
}

void UI_SelectWeaponView::UnequipGear() {
    auto* set = TryGetCurrentWeaponSet();
    if (!set) return;
    const int32_t index = _selectEquipWeaponSlotContext.Index;
    if (_isMissionMode) {
        // Writes 0, the empty slot, and keeps the list's length, so the other slots keep their
        // indices.
        if (set->missionWeaponIDs && index >= 0 &&
            index < static_cast<int32_t>(set->missionWeaponIDs->size()))
            (*set->missionWeaponIDs)[index] = 0;
    } else {
        // Only the secondary slot is emptied. For index 0 the primary weapon stays, in line with
        // CheckWeaponEquippable, which hides the button for it.
        if (index == 1) set->secondaryWeaponInstanceID = std::string();
        if (LocalCatHooks::reinitialiseWeapons) LocalCatHooks::reinitialiseWeapons();
    }
    Logger::Log(loom::Format("Confirm Clicked. Unequip weapon index: {0}", index));
    if (_onCloseView) _onCloseView();
}

// ---- quick filters

void UI_SelectWeaponView::SetQuickToggles(const std::string& on) {
    if (!ui_) return;
    // At most one button ends up on, and a name that matches none of them switches all five off,
    // which is how Update clears them.
    Toggle(ui_->m_CustomFilterButton, on == "custom");
    Toggle(ui_->m_LevelFilterButton, on == "level");
    Toggle(ui_->m_FavoriteFilterButton, on == "favorite");
    Toggle(ui_->m_AttackFilterButton, on == "attack");
    Toggle(ui_->m_DefenseFilterButton, on == "defense");
}

void UI_SelectWeaponView::OnQuickFilter(const std::string& filter) {
    if (filter == "custom") {
        _currentFilter = "custom";
        SetPage(ui_->m_ShowCustomFilter, "True");
        // The custom button is left out here, because UpdateCustomFilter sets it by whether a
        // custom choice is active. Opening the panel does not touch the list.
        Toggle(ui_->m_LevelFilterButton, false);
        Toggle(ui_->m_FavoriteFilterButton, false);
        Toggle(ui_->m_AttackFilterButton, false);
        Toggle(ui_->m_DefenseFilterButton, false);
        return;
    }
    // Clicking the active filter again turns the order round; another filter starts descending.
    // Clicking level, level, attack gives descending, ascending, descending.
    _isFilterInReverse = _currentFilter == filter ? !_isFilterInReverse : false;
    _currentFilter = filter;
    SetQuickToggles(filter);
    if (filter == "favorite") return;
    // Starts from all gears, so custom choices are not applied here, though their flags stay set
    // and count again at the next change in the custom panel.
    auto weapons = GetWeaponList();
    const bool ascending = _isFilterInReverse;
    // Attack and defence come from the weapon's base stats, so a gear's level does not move it in
    // those two orders. StatSortKey takes strength, occult, tech, which is not the order of
    // GearValues.
    auto key = [&](const WeaponData& w) -> int64_t {
        const auto& g = w.WeaponSO_->GearStat();
        if (filter == "level") return w.LevelFrom0;
        if (filter == "attack") return StatSortKey(g.StrengthAttack, g.OccultAttack, g.TechAttack);
        return StatSortKey(g.StrengthDefence, g.OccultDefence, g.TechDefence);
    };
    // std::sort gives no promise about the order of equal keys. The comparison has to stay strict:
    // with <= or >= equal keys would break what std::sort requires.
    std::sort(weapons.begin(), weapons.end(), [&](const WeaponData& a, const WeaponData& b) {
        return ascending ? key(a) < key(b) : key(a) > key(b);
    });
    SetWeaponList(weapons);
}

// ---- custom filter

void UI_SelectWeaponView::SetCustomFilterOrder(const std::string& value) {
    // Choosing the active order again clears it, and choosing the other replaces it. "Level" twice
    // leaves the string empty, which means unsorted.
    _orderBy = _orderBy == value ? std::string() : value;
    if (auto* panel = ui_ ? ui_->m_CustomFilterPanel : nullptr) {
        Toggle(panel->m_OrderLevelButton, _orderBy == "Level");
        Toggle(panel->m_OrderRarityButton, _orderBy == "Rarity");
    }
    UpdateCustomFilter();
}

namespace {
// Flips one flag and keeps count equal to the number of set flags, which the filter tests rely on.
// With two flags set, turning a third on gives 3 and turning it off gives 2 again. An index
// outside the flags changes nothing, not even the button.
void Flip(std::vector<bool>& flags, int32_t& count, int32_t index, loom::ui::UIObject* button) {
    if (index < 0 || index >= static_cast<int32_t>(flags.size())) return;
    flags[static_cast<size_t>(index)] = !flags[static_cast<size_t>(index)];
    count += flags[static_cast<size_t>(index)] ? 1 : -1;
    Toggle(button, flags[static_cast<size_t>(index)]);
}
}  // namespace

void UI_SelectWeaponView::FlipTypeFilter(int32_t type, loom::ui::UIObject* button) {
    Flip(_customFilterType, _customFilterTypeSelectedCount, type, button);
    UpdateCustomFilter();
}

void UI_SelectWeaponView::FlipRarityFilter(int32_t index, loom::ui::UIObject* button) {
    Flip(_customFilterRarity, _customFilterRaritySelectedCount, index, button);
    UpdateCustomFilter();
}

void UI_SelectWeaponView::FlipOriginFilter(int32_t index, loom::ui::UIObject* button) {
    Flip(_customFilterOrigin, _customFilterOriginSelectedCount, index, button);
    UpdateCustomFilter();
}

void UI_SelectWeaponView::UpdateCustomFilter() {
    // Always begins with all gears, so a choice that is switched off brings its weapons back.
    auto weapons = GetWeaponList();
    if (_orderBy == "Level") {
        // A stable sort leaves weapons of the same level, or of the same rarity below, in the
        // order GetWeaponList gave them.
        std::stable_sort(weapons.begin(), weapons.end(), [](const WeaponData& a, const WeaponData& b) {
            return a.LevelFrom0 > b.LevelFrom0;
        });
    } else if (_orderBy == "Rarity") {
        std::stable_sort(weapons.begin(), weapons.end(), [](const WeaponData& a, const WeaponData& b) {
            return a.WeaponSO_->rarity > b.WeaponSO_->rarity;
        });
    }
    std::vector<WeaponData> kept;
    for (const WeaponData& w : weapons) {
        if (!FilterPasses(_customFilterType, _customFilterTypeSelectedCount,
                          static_cast<int32_t>(w.WeaponSO_->WeaponType())))
            continue;
        // Rarity counts from 1 and the flags from 0, so a weapon of rarity 3 is checked against
        // flag 2.
        if (!FilterPasses(_customFilterRarity, _customFilterRaritySelectedCount, w.WeaponSO_->rarity - 1))
            continue;
        // With no origin chosen or all of them chosen, every weapon passes, even one without any
        // origin. With 2 of 5 chosen, a weapon needs at least one of those two.
        const bool originsPassAll =
            _customFilterOriginSelectedCount == 0 ||
            _customFilterOriginSelectedCount == static_cast<int32_t>(_customFilterOrigin.size());
        if (!originsPassAll) {
            bool pass = false;
            for (const OriginSO* origin : w.WeaponSO_->Origins()) {
                auto at = std::find(origins_.begin(), origins_.end(), origin);
                // The position in origins_ is the flag's index. An origin that is not in origins_
                // cannot make the weapon pass.
                if (at != origins_.end() && _customFilterOrigin[static_cast<size_t>(at - origins_.begin())])
                    pass = true;
            }
            if (!pass) continue;
        }
        kept.push_back(w);
    }
    // The button stays on for as long as any order, type, origin or rarity is chosen, including
    // after the panel has been closed.
    Toggle(ui_ ? ui_->m_CustomFilterButton : nullptr,
           !_orderBy.empty() || _customFilterTypeSelectedCount > 0 || _customFilterOriginSelectedCount > 0 ||
               _customFilterRaritySelectedCount > 0);
    SetWeaponList(kept);
}

void UI_SelectWeaponView::ResetCustomFilter() {
    _orderBy.clear();
    // The type's enum value is the index here, so the size must be larger than the highest value
    // of a type that has a button. Flip ignores anything beyond it.
    _customFilterType.assign(10, false);
    // Takes its size from origins_, so it has to run after Init has filled that list; with fewer
    // flags than origins, Flip would ignore the later ones.
    _customFilterOrigin.assign(origins_.size(), false);
    _customFilterRarity.assign(4, false);
    // The counts must go to zero together with the flags, as they are only adjusted by 1 and never
    // counted anew.
    _customFilterTypeSelectedCount = _customFilterOriginSelectedCount = _customFilterRaritySelectedCount = 0;
    if (auto* panel = ui_ ? ui_->m_CustomFilterPanel : nullptr) {
        for (loom::ui::UIObject* b : std::initializer_list<loom::ui::UIObject*>{
                 panel->m_OrderLevelButton, panel->m_OrderRarityButton, panel->m_PistolButton,
                 panel->m_ShotgunButton, panel->m_MachinegunButton, panel->m_ShieldButton,
                 panel->m_HammerButton, panel->m_StaffButton, panel->m_NormalButton, panel->m_RareButton,
                 panel->m_SuperRareButton, panel->m_SuperSuperRareButton})
            Toggle(b, false);
        if (panel->m_OriginList)
            for (auto& child : panel->m_OriginList->children()) Toggle(child.get(), false);
    }
    // Rebuilds the list with everything cleared, which is also how Update fills the list when the
    // view opens.
    UpdateCustomFilter();
}

// ---- the level-up window

UI_SelectWeaponView::SelectedWeapon UI_SelectWeaponView::GetSelectedWeaponSO() {
    ListItem* item = Selected();
    // Without a selection the preview is hidden and the caller gets an empty result, so the weapon
    // has to be checked before use.
    if (!item) {
        UpdateWeaponPreview();
        return {};
    }
    return {item->weapon, item->levelFrom0, item->levelFrom0 + 1};
}

// Copies the list, so the caller may drop its own. On null the previous requirements stay in use.
// OnLevelSliderChanged prices from this copy, so it has to be filled before the slider can show a
// cost.
void UI_SelectWeaponView::UpdateLevelUpRequirements(const std::vector<GearLevelUpRequirement>* list) {
    if (!list) {
        Logger::LogError(
            "UI_SelectWeaponView.UpdateLevelUpRequirements: gearLevelUpRequirements == null! Not "
            "updating...");
        return;
    }
    _gearLevelUpRequirements = *list;
}

// Sets the upgrade window up for the selected weapon: slider range, current level, stats and
// skill. The target level, the materials and the price are drawn by OnLevelSliderChanged.
void UI_SelectWeaponView::UpdateWeaponUpgrade() {
    ListItem* item = Selected();
    if (!item || !ui_ || !ui_->m_WeaponUpgradeWindow) return;
    auto* window = ui_->m_WeaponUpgradeWindow;
    const WeaponSO& weapon = *item->weapon;
    _weaponSO = &weapon;
    LevelSlider slider = LevelSliderFor(item->levelFrom0);
    // Kept because OnLevelSliderChanged takes a separate path at the top level and has no item to
    // ask.
    _maxed = slider.maxed;
    if (auto* s = window->m_LevelSlider) {
        // The range goes in before the value, so the value is not set against the range of the
        // weapon shown before.
        s->SetMin(slider.min);
        s->SetMax(slider.max);
        s->SetValue(slider.value);
    }
    const std::string from = loom::Format("Lv.{0}", item->levelFrom0 + 1);
    SetText(window->m_FromLevel, from);
    SetText(window->m_StatFromLevel, from);
    if (window->m_RarityIcon) SetPage(window->m_RarityIcon->m_Rarity, RarityName(weapon.rarity));
    SetText(window->m_WeaponName, weapon.LocalizedName());
    // Shows the stats at the present level. OnLevelSliderChanged later writes its previews into
    // the same six fields.
    ShowStats<loom::ui::UIRichText>(
        weapon, item->levelFrom0,
        {window->m_UpgradeStrengthAttack, window->m_UpgradeTechAttack, window->m_UpgradeOccultAttack,
         window->m_UpgradeStrengthDefence, window->m_UpgradeTechDefence, window->m_UpgradeOccultDefence});
    if (auto* skill = MainSkillOf(weapon)) {
        if (window->m_SkillIcon) window->m_SkillIcon->SetURL(skill->GearSkillIcon());
        SetText(window->m_SkillName, skill->GearSkillName());
        SetText(window->m_SkillDescription, skill->GearSkillDescription());
    }
    UpdateWeaponPreview();
}

// Returns the item and the amount owned. An owned stack gives its amount, a known item without a
// stack gives 0, and an unknown item gives null and -1.
std::pair<const ItemDataSO*, int32_t> UI_SelectWeaponView::GetItemInfo(
    const GearLevelUpMaterial& material) const {
    const std::string id = material.ItemID.value_or("");
    if (auto* inventory = Inventory::InventoryManager::Instance()) {
        // Any type other than "CommonReward", a missing one included, is looked up among the
        // origin resources.
        const auto& stacks = material.InventoryType.value_or("") == "CommonReward"
                                 ? inventory->CommonResourceItems()
                                 : inventory->OriginResourceItems();
        if (auto* stack = stacks.Find(id)) return {stack->ItemData(), stack->Amount()};
    }
    auto* data = DataManager::Instance();
    const ItemDataSO* item = data ? data->FindItemByID(id, ItemReferenceType::ANY) : nullptr;
    return {item, item ? 0 : -1};
}

// Redraws price, materials and stat previews for the slider's target and decides whether the
// upgrade button can be pressed. It reads the weapon, _maxed and the requirements from members, so
// UpdateWeaponUpgrade and UpdateLevelUpRequirements have to come first.
void UI_SelectWeaponView::OnLevelSliderChanged() {
    if (!_weaponSO || !ui_ || !ui_->m_WeaponUpgradeWindow) return;
    auto* window = ui_->m_WeaponUpgradeWindow;
    auto* slider = window->m_LevelSlider;
    if (!slider) return;
    _hasEnoughItem = true;
    _hasEnoughSablePhoton = true;
    // The slider counts levels as shown, from 1. With min 5 and value 7, start is 4 and target 6,
    // and the cost below is summed with 3 and 6.
    const int32_t start = static_cast<int32_t>(slider->min()) - 1;
    const int32_t targetShown = static_cast<int32_t>(slider->value());
    const int32_t target = targetShown - 1;
    SetText(window->m_ToLevel, std::to_string(targetShown));
    auto* list = window->m_RequiredItemList;
    // Emptied before the top level check, so a maxed weapon does not keep the materials of the one
    // shown before.
    if (list) list->RemoveChildrenToPool();
    auto* button = window->m_UpgradeWeaponButton;
    if (_maxed) {
        // At the top level there is nothing to buy and nothing to send.
        _hasEnoughItem = _hasEnoughSablePhoton = false;
        if (button) {
            SetText(button->m_Amount, "0");
            button->SetTouchable(false);
            Grey(button->m_bg, true);
        }
        return;
    }
    LevelUpCost cost = SumLevelUpCost(_gearLevelUpRequirements, start - 1, target);
    // This and the two checks after it only log; the window is still drawn with whatever cost was
    // summed.
    if (!cost.complete)
        Logger::LogError(
            "UI_SelectWeaponView.OnLevelSliderChanged: something went wrong with the "
            "_gearLevelUpRequirements list");
    if (cost.materials.empty())
        Logger::LogError(
            loom::Format("UI_SelectWeaponView.OnLevelSliderChanged: upgrading the current gear from level "
                         "{0} to {1} requires no items. Make sure this is intended",
                         start - 1, target));
    if (cost.photon == 0)
        Logger::LogError(
            loom::Format("UI_SelectWeaponView.OnLevelSliderChanged: upgrading the current gear from level "
                         "{0} to {1} requires no SablePhoton. Make sure this is intended",
                         start - 1, target));
    for (const GearLevelUpMaterial& m : cost.materials) {
        auto [item, owned] = GetItemInfo(m);
        if (!item) {
            Logger::LogError("Cannot find ItemDataSO with ItemID " + m.ItemID.value_or("") +
                             ", make sure this item is added to InventoryManager. Hiding this item in the "
                             "upgrade item display...");
            // An item that cannot be found cannot be shown as owned either, so it blocks the
            // upgrade although its slot is left out.
            _hasEnoughItem = false;
            continue;
        }
        // Owning exactly the quantity is enough: 5 of 5 passes, 4 of 5 does not. This is settled
        // before the slot is made, so a missing slot widget cannot change the result.
        if (owned < m.Quantity) _hasEnoughItem = false;
        auto* slot = list ? dynamic_cast<Inventory::UI_InventoryItemSlot*>(list->AddItemFromPool()) : nullptr;
        if (!slot) continue;
        // This wrapper lives for one pass of the loop and the widget stays in the list, so nothing
        // may keep a pointer to the wrapper.
        UI_InventoryItemSlot s(slot);
        s.SetData(item, m.ItemID.value_or(""), owned);
        s.UpdateUIFromData();
        // Has to follow UpdateUIFromData, because it replaces the plain count with owned against
        // needed.
        SetText(slot->m_count, MaterialAmountText(owned, m.Quantity));
    }
    auto* data = UserRuntimeData::Instance.get();
    const auto* profile = data && data->playerProfile.Profile() ? &*data->playerProfile.Profile() : nullptr;
    // No profile or no balance counts as not enough. A price equal to the balance can still be
    // paid.
    _hasEnoughSablePhoton = profile && profile->nPhoton && cost.photon <= *profile->nPhoton;
    const auto& g = _weaponSO->GearStat();
    const std::pair<loom::ui::UIRichText*, std::string> previews[] = {
        {window->m_UpgradeStrengthAttack, LevelFormula::AttackPreview(g.StrengthAttack, start, target)},
        {window->m_UpgradeTechAttack, LevelFormula::AttackPreview(g.TechAttack, start, target)},
        {window->m_UpgradeOccultAttack, LevelFormula::AttackPreview(g.OccultAttack, start, target)},
        {window->m_UpgradeStrengthDefence, LevelFormula::DefensePreview(g.StrengthDefence, start, target)},
        {window->m_UpgradeTechDefence, LevelFormula::DefensePreview(g.TechDefence, start, target)},
        {window->m_UpgradeOccultDefence, LevelFormula::DefensePreview(g.OccultDefence, start, target)}};
    for (auto& [field, text] : previews) SetText(field, text);
    if (button) {
        const bool both = _hasEnoughItem && _hasEnoughSablePhoton;
        SetText(button->m_Amount, std::to_string(cost.photon));
        // Both materials and photons must suffice; the four parts are greyed by the same
        // condition, so the look matches what can be pressed.
        button->SetTouchable(both);
        for (loom::ui::UIObject* part : {static_cast<loom::ui::UIObject*>(button->m_bg),
                                         static_cast<loom::ui::UIObject*>(button->m_AmountBg),
                                         static_cast<loom::ui::UIObject*>(button->m_title),
                                         static_cast<loom::ui::UIObject*>(button->m_CurrencyIcon)})
            Grey(part, !both);
        // Red marks a lack of photons only. When just the materials fall short, the price stays
        // white on a greyed button.
        if (button->m_Amount)
            button->m_Amount->SetColor(_hasEnoughSablePhoton ? loom::Color(1, 1, 1, 1)
                                                             : loom::Color(1, 0, 0, 1));
    }
}

void UI_SelectWeaponView::DecreaseLevelButtonOnClick() {
    auto* s = ui_ && ui_->m_WeaponUpgradeWindow ? ui_->m_WeaponUpgradeWindow->m_LevelSlider : nullptr;
    // Stops at the lower end, so a click there neither moves the slider nor redraws.
    if (!s || s->value() <= s->min()) return;
    s->SetValue(s->value() - 1);
    OnLevelSliderChanged();
}

void UI_SelectWeaponView::IncreaseLevelButtonOnClick() {
    auto* s = ui_ && ui_->m_WeaponUpgradeWindow ? ui_->m_WeaponUpgradeWindow->m_LevelSlider : nullptr;
    // Mirror of the decrease button: at the upper end nothing happens, otherwise the value rises
    // by 1 and the costs are drawn again.
    if (!s || s->value() >= s->max()) return;
    s->SetValue(s->value() + 1);
    OnLevelSliderChanged();
}

void UI_SelectWeaponView::OnUpgradedWeapon(int32_t baseWeaponID, const APIs::API::UpdatedGear& updatedGear) {
    // Goes through all items without stopping, so each entry with this weapon id takes the new
    // level. The level is stored from 0: a gearLevel of 5 is shown as 6. Stat texts and the slider
    // range keep the old level until UpdateWeaponUpgrade draws them again.
    for (auto& item : items_) {
        if (item.weapon->baseWeaponID != baseWeaponID) continue;
        item.levelFrom0 = updatedGear.gearLevel;
        SetText(item.ui->m_Level, std::to_string(updatedGear.gearLevel + 1));
    }
    if (ui_) SetText(ui_->m_Level, std::to_string(updatedGear.gearLevel + 1));
}

}  // namespace Quillmoor::Loadout
