/*
 * Runs the screen on which the player chooses a cat and its weapons and raises the level of
 * either. Clicks switch the view's page controller, and its change handler redraws the main and
 * character pages from the shared player data. Upgrade requests go through the system logic, which
 * stores the backend's answer in that data first, so a redraw afterwards shows the new state. The
 * panels' coroutines hold a weak reference to a token and test it after each wait, because the
 * screen may close in the meantime. Set-up order matters: tooltips come first, then the panels
 * that use them, then the first redraw.
 */
#include "ui/loadout/EquipWeaponPanelViewLogic.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/IMessageHub.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/LoadoutEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/ui/OnboardingScreenHooks.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "generated/ui/Backpack.h"
#include "generated/ui/EquipWeaponPanel.h"
#include "inventory/InventoryManager.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "ui/dialog/DialogPanel.h"
#include "ui/loading/LoadingScreens.h"
#include "ui/loadout/LoadoutRules.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/skills/GearSkillSO.h"

namespace Quillmoor::Loadout {

namespace EWP = Quillmoor::EquipWeaponPanel;
using InventoryType = APIInventorySchemaV2::InventoryType;

namespace {
using loom::ui::nullsafe::SetText;
// A button that is off is greyed, untouchable and half transparent.
void SetButtonOn(loom::ui::UIObject* button, bool on) {
    if (!button) return;
    button->SetGrayed(!on);
    button->SetTouchable(on);
    button->SetAlpha(on ? 1.0f : 0.5f);
}
// Null while no instance is set, so the readers below test the result before using it.
UserRuntimeData* Data() {
    return UserRuntimeData::Instance.get();
}
// Null when the agent data is not there. Callers then either take the cat to be level 1 or skip
// their work.
const CatLevelData* Levels() {
    auto* agents = AgentDataManager::Instance();
    return agents ? agents->CatLevel() : nullptr;
}
// CreatePopup blocks these toggles and OnBeforeRemove allows them again. Both walk this one array,
// so a toggle added here is also released.
constexpr EUIToggle kForbidden[] = {EUIToggle::GameSettings, EUIToggle::Backpack, EUIToggle::Station,
                                    EUIToggle::BuildMode};
}  // namespace

// ---- system logic

EquipWeaponPanelLogic::EquipWeaponPanelLogic(UserRuntimeData* data, IMessageHub* hub)
    : SystemLogic(data, hub), hub_(hub) {}

// The result arrives as an event, not as a return value: success publishes the list on the hub,
// failure calls onFailed and publishes nothing. The id is taken by value so that the coroutine
// owns its copy across the wait; a reference could dangle once the caller has returned.
loom::Task<void> EquipWeaponPanelLogic::FetchGearLevelUpRequirementsAPI(std::string gearID,
                                                                        std::function<void()> onFailed) {
    auto fetch = APIs::APIManager::FetchGearLevelUpRequirements(gearID);
    auto [list, failed] = co_await fetch;
    if (failed) {
        if (onFailed) onFailed();
        co_return;
    }
    if (hub_) hub_->Publish(FetchGearLevelUpRequirementsSuccessEvent{std::move(list)});
}

// Stores a successful answer before returning it, so a caller that redraws after the wait already
// reads the new resources and gear. The target counts levels from 0. A null response changes
// nothing locally and is passed on for the caller to handle.
loom::Task<Nullable<APIs::API::GearUpgradeResponse>> EquipWeaponPanelLogic::UpgradeWeaponLevelAPI(
    std::string gearID, int32_t target) {
    auto call = APIs::APIManager::UpgradeWeaponLevel(gearID, target);
    auto response = co_await call;
    if (response) {
        if (auto* inventory = Inventory::InventoryManager::Instance())
            inventory->UpdateResourceInventories(response->resourceInventory);
        if (auto* data = Data(); data && response->updatedGear)
            data->playerProfile.UpdateGears(*response->updatedGear);
    }
    co_return response;
}

// The selections are the amounts to spend of each experience item, in the order of ExpItemIDs. As
// with weapons, the answer is stored before it is returned. A response without an update is still
// returned, but leaves the local data alone.
loom::Task<Nullable<APIs::API::CharacterUpgradeResponse>> EquipWeaponPanelLogic::UpgradeCharacterLevelAPI(
    std::string characterID, std::array<int32_t, 3> selections) {
    auto call = APIs::APIManager::UpgradeCharacterLevel(characterID, {selections.begin(), selections.end()});
    auto response = co_await call;
    if (response && response->update) {
        // Items and characters are both optional inside the update, so either can be stored
        // without the other.
        if (auto* inventory = Inventory::InventoryManager::Instance();
            inventory && response->update->resource_items)
            inventory->UpdateResourceInventoryItems(&*response->update->resource_items);
        if (auto* data = Data(); data && response->update->characters)
            data->playerProfile.UpdateCharacters(*response->update->characters);
    }
    co_return response;
}

const APIInventorySchemaV2::InvCharacter* EquipWeaponPanelLogic::DEPRECATED_CurrentCatCharacter() const {
    auto* data = Data();
    return data ? data->playerProfile.CurrentCatCharacter() : nullptr;
}

const APINFT* EquipWeaponPanelLogic::DEPRECATED_CurrentCatNFT() const {
    auto* data = Data();
    return data ? data->playerProfile.CurrentCatNFT() : nullptr;
}

// ---- cat level-up panel

void UI_CatLevelUpPanel::Init(EquipWeaponPanelLogic* logic, EquipWeaponPanelViewLogic* viewLogic,
                              EWP::UI_EquipWeaponPanelView* view) {
    _logic = logic;
    _viewLogic = viewLogic;
    _view = view;
    if (!ui_) return;
    // Three controls close the panel through one handler. The casts give the braced list a single
    // element type, without which the loop could not deduce it.
    for (loom::ui::UIObject* back : {static_cast<loom::ui::UIObject*>(ui_->m_CancelButton),
                                     static_cast<loom::ui::UIObject*>(ui_->m_CloseButton),
                                     static_cast<loom::ui::UIObject*>(ui_->m_CloseArea)}) {
        if (back) back->onClick.Set([this] { UpgradeCharacterBackButtonOnClicked(); });
    }
    if (ui_->m_UseButton) {
        ui_->m_UseButton->onClick.Set([this] {
            auto run = OnUpgradeCharacterButtonClicked();
            (void)run;
        });
    }
    if (ui_->m_UseMaxButton) ui_->m_UseMaxButton->onClick.Set([this] { OnUseMaxButtonClicked(); });
    if (auto* candies = ui_->m_ExpCandyButtons) {
        // The slots must stand in the order of ExpItemIDs, because the same index picks the slot,
        // the chosen amount, the owned amount and the gain.
        EWP::UI_ExpCandySlot* slots[] = {candies->m_Candy0, candies->m_Candy1, candies->m_Candy2};
        for (int i = 0; i < 3; ++i) {
            if (!slots[i]) continue;
            // The index is captured by value, so each button keeps its own slot after the loop has
            // moved on.
            if (slots[i]->m_PlusButton) slots[i]->m_PlusButton->onClick.Set([this, i] { Plus(i); });
            if (slots[i]->m_MinusButton) slots[i]->m_MinusButton->onClick.Set([this, i] { Minus(i); });
        }
    }
}

// Adds one item of a kind, capped at the number owned: with 3 owned, a fourth press leaves 3. Once
// the preview has reached the top level, _isExpMax stops further additions. The preview runs last
// and works that flag out again for the next press.
void UI_CatLevelUpPanel::Plus(int i) {
    if (!_isExpMax) _expItemSelectedAmount[i] = std::min(_expItemSelectedAmount[i] + 1, _expItemMaxAmount[i]);
    UpdateExpItemDisplay();
    UpdateExpPreview();
}

// Stops at zero. Unlike Plus it ignores _isExpMax, since taking an item away is what can bring the
// preview below the top level and clear the flag.
void UI_CatLevelUpPanel::Minus(int i) {
    _expItemSelectedAmount[i] = std::max(_expItemSelectedAmount[i] - 1, 0);
    UpdateExpItemDisplay();
    UpdateExpPreview();
}

// Starts a fresh selection. The owned amounts have to be read before the display is updated,
// because the slots and buttons are greyed by them. It also runs again after a successful upgrade,
// which is how the panel picks up the new stock.
void UI_CatLevelUpPanel::Show() {
    _isExpMax = false;
    _expItemSelectedAmount = {0, 0, 0};
    UpdateExpItemMaxAmount();
    UpdateExpItemDisplay();
    UpdateExpPreview();
    // The upgrade handler sends nothing unless this is set, and closing the panel clears it.
    _isInCharacterUpgradePage = true;
    if (ui_) ui_->SetVisible(true);
}

// Counts again from the inventory. Starting at zero matters: an item that is no longer listed, or
// a missing inventory, then counts as none owned instead of keeping its earlier amount.
void UI_CatLevelUpPanel::UpdateExpItemMaxAmount() {
    _expItemMaxAmount = {0, 0, 0};
    auto* inventory = Inventory::InventoryManager::Instance();
    if (!inventory) return;
    for (const auto& [id, stack] : inventory->ExpResourceItems()) {
        for (size_t i = 0; i < ExpItemIDs.size(); ++i)
            if (id == ExpItemIDs[i] && stack) _expItemMaxAmount[i] = stack->Amount();
    }
}

void UI_CatLevelUpPanel::UpdateExpItemDisplay() {
    if (!ui_) return;
    const auto* cat = Data() ? Data()->playerProfile.CurrentCatCharacter() : nullptr;
    const CatLevelData* levels = Levels();
    // Without level data both values become 1, so the cat counts as fully levelled and both
    // buttons below go off.
    const int32_t level = levels && cat ? levels->GetCatLevel(cat->exp) : 1;
    const int32_t top = levels ? levels->GetCatMaxLevel() : 1;
    auto none = [](const std::array<int32_t, 3>& a) { return a[0] == 0 && a[1] == 0 && a[2] == 0; };
    // The use button needs something chosen, the max button only something owned. Both are off at
    // the top level.
    SetButtonOn(ui_->m_UseButton, !(level == top || none(_expItemSelectedAmount)));
    SetButtonOn(ui_->m_UseMaxButton, !(level == top || none(_expItemMaxAmount)));
    auto* candies = ui_->m_ExpCandyButtons;
    if (!candies) return;
    EWP::UI_ExpCandySlot* slots[] = {candies->m_Candy0, candies->m_Candy1, candies->m_Candy2};
    for (int i = 0; i < 3; ++i) {
        auto* slot = slots[i];
        if (!slot) continue;
        // With 2 of 5 chosen the slot reads 2/5 and takes state 1; with none chosen it reads 5 and
        // takes state 0. A slot with nothing owned is greyed and cannot be touched.
        const int32_t owned = _expItemMaxAmount[i], chosen = _expItemSelectedAmount[i];
        slot->SetGrayed(owned == 0);
        slot->SetTouchable(owned > 0);
        slot->SetAlpha(owned != 0 ? 1.0f : 0.5f);
        if (chosen != 0) {
            SetText(slot->m_Amount, loom::Format("{0}/{1}", chosen, owned));
            if (slot->m_selected) slot->m_selected->SetSelectedIndex(1);
        } else {
            SetText(slot->m_Amount, std::to_string(owned));
            if (slot->m_selected) slot->m_selected->SetSelectedIndex(0);
        }
    }
}

// Shows the level the cat would reach with the chosen items, without spending or sending anything.
// It also sets _isExpMax, which Plus relies on, so it has to run after every change to the
// selection that should be reflected there. Without a cat or level data the earlier preview stays.
void UI_CatLevelUpPanel::UpdateExpPreview() {
    const auto* cat = Data() ? Data()->playerProfile.CurrentCatCharacter() : nullptr;
    const CatLevelData* levels = Levels();
    if (!ui_ || !cat || !levels) return;
    // Summed in 64 bits and then clamped, because amounts multiplied by their gains could pass the
    // int32 range used for the level lookups. A cat at 900 with three chosen items worth 100 each
    // would be previewed at 1200.
    int64_t total = cat->exp;
    for (int i = 0; i < 3; ++i) total += static_cast<int64_t>(_expItemSelectedAmount[i]) * _expItemGain[i];
    const int32_t totalExp = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    const int32_t from = levels->GetCatLevel(cat->exp), to = levels->GetCatLevel(totalExp);
    _isExpMax = to == levels->GetCatMaxLevel();
    SetText(ui_->m_FromLevel, loom::Format("Lv.{0}", from));
    SetText(ui_->m_ToLevel, _isExpMax ? loom::Format("{0} (MAX)", to) : loom::Format("{0}", to));
    loom::ui::nullsafe::Show(ui_->m_PrevExpProgressBar, false);
    // The earlier progress is drawn only while the level stays the same, since both bars then
    // measure against the same requirement. Once the preview reaches a later level the old value
    // no longer fits the new scale, and the bar stays hidden.
    if (from == to && ui_->m_PrevExpProgressBar) {
        loom::ui::nullsafe::Show(ui_->m_PrevExpProgressBar, true);
        ui_->m_PrevExpProgressBar->SetMin(0);
        ui_->m_PrevExpProgressBar->SetMax(levels->GetNextLevelExp(from));
        ui_->m_PrevExpProgressBar->SetValue(levels->GetCatLevelExp(cat->exp, from));
    }
    // Progress is counted within the reached level, not from zero experience: 30 gained out of 200
    // needed there fills the bar to 30 and reads 30/200.
    const int32_t max = levels->GetNextLevelExp(to), value = levels->GetCatLevelExp(totalExp, to);
    if (auto* bar = ui_->m_CurrentExpProgressBar) {
        bar->SetMin(0);
        bar->SetMax(max);
        bar->SetValue(value);
    }
    SetText(ui_->m_CatLevelNumber, loom::Format("{0}/{1}", value, max));
}

// Replaces whatever was picked by hand with a selection worked out from the owned amounts and the
// experience still missing to the maximum.
void UI_CatLevelUpPanel::OnUseMaxButtonClicked() {
    _expItemSelectedAmount = {0, 0, 0};
    const auto* cat = Data() ? Data()->playerProfile.CurrentCatCharacter() : nullptr;
    const CatLevelData* levels = Levels();
    if (!cat || !levels) return;
    // Widened before the subtraction so that it cannot overflow. With a maximum of 5000 and a cat
    // at 4200, the selection is made for 800; a result below 1 means there is nothing left to
    // fill.
    const int64_t missing = static_cast<int64_t>(levels->GetCatMaxExp()) - cat->exp;
    if (missing < 1) return;
    _expItemSelectedAmount = UseMaxExpItems(_expItemMaxAmount, missing);
    UpdateExpItemDisplay();
    UpdateExpPreview();
}

// Spends the chosen items on the current cat. The click is dropped when nothing is chosen, the
// panel is closed or a request is still running. _isUpgradingCharacter goes up before the first
// wait, so a second click in the meantime stops at the guard and cannot send the amounts twice.
loom::Task<void> UI_CatLevelUpPanel::OnUpgradeCharacterButtonClicked() {
    const bool none = _expItemSelectedAmount == std::array<int32_t, 3>{0, 0, 0};
    if (none || !_isInCharacterUpgradePage || _isUpgradingCharacter || !_logic) co_return;
    const auto* cat = Data() ? Data()->playerProfile.CurrentCatCharacter() : nullptr;
    if (!cat) co_return;
    _isUpgradingCharacter = true;
    loom::ui::nullsafe::Show(_view ? _view->m_Loading : nullptr, true);
    loom::ui::nullsafe::Show(_view ? _view->m_SelectCharacterBackButton : nullptr, false);
    // Expires when the panel's token goes. After each wait the coroutine tests it first and leaves
    // without touching a member if the panel is gone.
    std::weak_ptr<bool> alive = alive_;
    // The id and the amounts are passed by value, so nothing after this depends on the cat
    // pointer, which a refresh of the profile could invalidate.
    auto call = _logic->UpgradeCharacterLevelAPI(cat->itemID.value_or(""), _expItemSelectedAmount);
    auto response = co_await call;
    if (alive.expired()) co_return;
    if (response) {
        loom::ui::nullsafe::Show(_view ? _view->m_Loading : nullptr, false);
        // The flag is released before the view logic shows the panel again. That call resets the
        // selection, reads the stock and redraws the cat, all from the data the system logic has
        // just stored.
        ExitCharacterUpgradeProcess();
        if (_viewLogic) _viewLogic->OnCharacterUpgradeButtonClicked();
        co_return;
    }
    // The amounts are deltas: after a failed or lost answer the backend may
    // still have applied them, so the cats, gears and items are read again
    // before the panel takes another request.
    if (auto* data = Data()) {
        auto refresh = data->playerInventoryData.FetchInventoryDataAsync(
            {InventoryType::character, InventoryType::gear, InventoryType::resource_inventories});
        co_await refresh;
        if (alive.expired()) co_return;
    }
    ExitCharacterUpgradeProcess();
    loom::ui::nullsafe::Show(_view ? _view->m_Loading : nullptr, false);
}

// The counterpart to the start of a request. Both the success and the failure path have to come
// through here, otherwise the flag would stay up and every later upgrade click would be refused.
void UI_CatLevelUpPanel::ExitCharacterUpgradeProcess() {
    loom::ui::nullsafe::Show(_view ? _view->m_SelectCharacterBackButton : nullptr, true);
    _isUpgradingCharacter = false;
}

// Clearing the page flag makes the upgrade handler refuse clicks until Show sets it again.
void UI_CatLevelUpPanel::UpgradeCharacterBackButtonOnClicked() {
    _isInCharacterUpgradePage = false;
    if (ui_) ui_->SetVisible(false);
    loom::ui::nullsafe::Show(_view ? _view->m_SelectWeaponBackButton : nullptr, true);
}

// ---- view logic

EquipWeaponPanelViewLogic::EquipWeaponPanelViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<EquipWeaponPanelLogic>(in.logic)) {}

EquipWeaponPanelViewLogic::~EquipWeaponPanelViewLogic() = default;

void EquipWeaponPanelViewLogic::ShowLoading(bool visible) {
    loom::ui::nullsafe::Show(_equipWeaponPanelView ? _equipWeaponPanelView->m_Loading : nullptr, visible);
}

// Only the controller is switched here. The redraw follows from its change handler, OnPageChanged,
// so callers that return to the main page need not update it themselves.
void EquipWeaponPanelViewLogic::SelectPage(const char* page) {
    if (_equipWeaponPanelView) SetPage(_equipWeaponPanelView->m_Page, page);
}

// Builds the screen, blocks the toggles and follows an optional redirect. When the root is not the
// expected view it stops after the subscription, before any toggle has been blocked.
void EquipWeaponPanelViewLogic::CreatePopup(const ViewInfo* info) {
    ViewLogic::CreatePopup(info);
    _equipWeaponPanelView = RootAs<EWP::UI_EquipWeaponPanelView>();
    // The constructor may leave this empty. The upgrade handlers return early without a logic, so
    // one is made here to keep them working.
    if (!_logic) _logic = std::make_shared<EquipWeaponPanelLogic>(Data(), messageHub);
    if (messageHub) {
        // The requirements asked for by OnWeaponUpgradeButtonClicked come back through this event,
        // and the upgrade window opens from it.
        tokenList.push_back(messageHub->Subscribe<FetchGearLevelUpRequirementsSuccessEvent>(
            [this](const FetchGearLevelUpRequirementsSuccessEvent& e) {
                OnFetchGearLevelUpRequirementsSuccessEvent(e);
            }));
    }
    auto* view = _equipWeaponPanelView.get();
    if (!view) return;
    // Both tooltips have to exist before InitializeView, which dereferences these optionals to
    // hand them to the panels.
    _standardTooltip.emplace(dynamic_cast<Backpack::UI_StandardTooltip*>(view->m_StandardTooltip));
    _powerTooltip.emplace(dynamic_cast<Backpack::UI_PowerTooltip*>(view->m_PowerTooltip));
    _standardTooltip->Init(viewId);
    _powerTooltip->Init(viewId);
    InitializeView();
    if (auto dialog = UI_Dialog::Of(view->m_Dialog)) dialog->Init(tokenList, messageHub);
    if (view->m_MyCatBackButton) view->m_MyCatBackButton->onClick.Set([this] { CallRemoveSelf(); });
    AudioService::PostEvent("Play_GunSelection");
    for (EUIToggle toggle : kForbidden) UIToggleMediator::SetIsAllowedToToggle(toggle, false);
    if (OnboardingScreenHooks* onboarding = OnboardingScreenHooks::Instance())
        onboarding->EnterEquipWeaponView(*view);
    _isInWeaponUpgradePage = false;
    _isUpgradingWeapon = false;
    if (viewInfo) {
        // The redirect acts as if the player had clicked a weapon slot, so it must come after
        // InitializeView has created weaponSet_. The pointer form of any_cast gives null instead
        // of throwing, which means a value of another type, even a plain character pointer, is
        // ignored.
        auto it = viewInfo->find("Redirect");
        if (it != viewInfo->end()) {
            const std::string* text = std::any_cast<std::string>(&it->second);
            if (text && *text == "Weapon" && weaponSet_) weaponSet_->SimulateClickSlot();
        }
    }
}

// Creates the panels and connects the buttons. CreatePopup has already checked the view, so it is
// used here without a test. The panels that UpdateCatInfo and UpdateWeaponTab draw through are
// made before those calls, and the page handler is connected last, when OnPageChanged finds all
// panels in place.
void EquipWeaponPanelViewLogic::InitializeView() {
    auto* view = _equipWeaponPanelView.get();
    const bool mission = Has("CreateGameParameters");
    // Whatever is not marked as multiplayer counts as mission mode, even a screen opened with
    // neither key. In that case neither branch below applies and the play button is not set up.
    _isMissionMode = !Has("IsMultiplayer");
    if (EquipWeaponPanelHooks::setUpPlayButton && viewInfo) {
        if (mission) {
            EquipWeaponPanelHooks::setUpPlayButton(view->m_PlayButton, *viewInfo, false,
                                                   [this] { Analytics_CheckEquippedWeaponAmount(); });
        } else if (!_isMissionMode) {
            EquipWeaponPanelHooks::setUpPlayButton(view->m_PlayButton, *viewInfo, true,
                                                   [this] { CallRemoveSelf(); });
        }
    }
    if (messageHub) messageHub->Publish(UpdateMirelInEquipWeaponPanelEvent{_isMissionMode});
    left_.emplace(view->m_SelectCharacterLeftSide);
    left_->Init(&*_standardTooltip, &*_powerTooltip, [this] {
        if (_equipWeaponPanelView) SetPage(_equipWeaponPanelView->m_ShowSkillPage, "true");
    });
    right_.emplace(view->m_SelectCharacterRightSide);
    right_->Init(&*_standardTooltip);
    myCatSkill_.emplace(view->m_MyCatSkillPanel);
    characterSkill_.emplace(view->m_SelectCharacterSkillPanel);
    // The stat component is taken as the first child of the scroll view. The child count is
    // checked before the access, and a missing or different child leaves null.
    EWP::UI_MyCatStat* stat = nullptr;
    if (view->m_MyCatStatPanel && view->m_MyCatStatPanel->m_ScrollView &&
        view->m_MyCatStatPanel->m_ScrollView->numChildren() > 0)
        stat = dynamic_cast<EWP::UI_MyCatStat*>(view->m_MyCatStatPanel->m_ScrollView->GetChildAt(0));
    _myCatStat.emplace(stat);
    _myCatStat->Init(&*_standardTooltip, &*_powerTooltip);
    InitRarityIcon(view->m_SelectCharacterRarity, &*_standardTooltip);
    weaponSet_.emplace(view->m_WeaponSetPage);
    multiplayer_.emplace(view->m_MultiplayerWeaponPanel);
    UpdateCatInfo();
    InitWeaponTab();
    UpdateWeaponTab();
    characters_.emplace(view->m_SelectCharacterScrollView);
    characters_->Init([this](const CatSelectionInfo& info) { OnSelectedCharacterChanged(info); });
    // The weapon selection page and the upgrade window.
    selectWeapon_.emplace(view->m_SelectWeaponView);
    selectWeapon_->Init([this] { SelectPage("MyCat"); }, &*_standardTooltip, _isMissionMode);
    if (view->m_SelectWeaponBackButton)
        view->m_SelectWeaponBackButton->onClick.Set([this] { SelectPage("MyCat"); });
    if (auto* sw = view->m_SelectWeaponView) {
        if (sw->m_UpgradeButton) sw->m_UpgradeButton->onClick.Set([this] { OnWeaponUpgradeButtonClicked(); });
        if (sw->m_WeaponUpgradeWindow && sw->m_WeaponUpgradeWindow->m_UpgradeWeaponButton) {
            sw->m_WeaponUpgradeWindow->m_UpgradeWeaponButton->onClick.Set([this] {
                auto run = OnUpgradeWeaponButtonClicked();
                (void)run;
            });
        }
    }
    if (view->m_UpgradeWeaponBackButton) {
        view->m_UpgradeWeaponBackButton->onClick.Set([this] { UpgradeWeaponBackButtonOnClicked(); });
        // Hidden until the requirements have arrived, as it only leads out of the upgrade window.
        loom::ui::nullsafe::Show(view->m_UpgradeWeaponBackButton, false);
    }
    if (view->m_SelectCharacterRightSide && view->m_SelectCharacterRightSide->m_CatUpgradeButton)
        view->m_SelectCharacterRightSide->m_CatUpgradeButton->onClick.Set(
            [this] { OnCharacterUpgradeButtonClicked(); });
    // The package's own way into the character page and back.
    if (view->m_SelectCharacterButton)
        view->m_SelectCharacterButton->onClick.Set([this] { SelectPage("SelectCharacter"); });
    if (view->m_SelectCharacterBackButton)
        view->m_SelectCharacterBackButton->onClick.Set([this] { SelectPage("MyCat"); });
    catLevelUp_.emplace(view->m_CatLevelUpPanel);
    catLevelUp_->Init(_logic.get(), this, view);
    if (view->m_Page) view->m_Page->onChanged.Set([this] { OnPageChanged(); });
}

// Redraws everything that describes the current cat: attributes, name, power, level, rarity, skill
// and the side panels. It can be repeated after any change to the profile. When the character or
// its definition is missing it returns before writing anything, so the earlier contents remain.
void EquipWeaponPanelViewLogic::UpdateCatInfo() {
    auto* data = Data();
    auto* view = _equipWeaponPanelView.get();
    if (!data || !view || !data->playerProfile.HasSelectedCharacter() ||
        !data->playerProfile.CurrentCatCharacter()) {
        Logger::LogError("EquipWeaponPanelViewLogic.UpdateCatInfo: Has no selected character!");
        return;
    }
    const auto& character = *data->playerProfile.CurrentCatCharacter();
    auto* agents = AgentDataManager::Instance();
    auto id = character.id();
    const CatCharacterSO* cat = agents && id ? agents->GetCharacterSO(std::atoi(id->c_str())) : nullptr;
    if (!cat) return;
    // A character without stats is drawn with a default set instead of ending the redraw here.
    APIInventorySchemaV2::InvCharacterStats s =
        character.stats.value_or(APIInventorySchemaV2::InvCharacterStats{});
    CatCharacterStat stat(s.strength, s.tech, s.occult, s.agility, s.vitality, s.resilience);
    const CatLevelData* levels = Levels();
    const int32_t level = levels ? levels->GetCatLevel(character.exp) : 1;
    const int32_t current = levels ? levels->GetCatLevelExp(character.exp, level) : 0;
    const int32_t needed = levels ? levels->GetNextLevelExp(level) : 0;
    // Hidden first, so that the second badge of one cat does not linger on the next. Only a list
    // of exactly two attributes brings it back.
    loom::ui::nullsafe::Show(view->m_CatAttribute2, false);
    auto attributes = stat.GetAttributes();
    if (!attributes.empty() && view->m_CatAttribute)
        SetPage(view->m_CatAttribute->m_Attribute, AttributeName(attributes[0]));
    if (attributes.size() == 2 && view->m_CatAttribute2) {
        SetPage(view->m_CatAttribute2->m_Attribute, AttributeName(attributes[1]));
        loom::ui::nullsafe::Show(view->m_CatAttribute2, true);
    }
    SetText(view->m_CatName, cat->LocalizedCharacterName());
    // Power is the attack total plus the defence total: 120 and 80 are added to 200 before being
    // turned into text.
    SetText(view->m_PowerTab, RealText(stat.GetTotalAttackStat() + stat.GetTotalDefenceStat()));
    const GearSkillSO* skill = CatSkill(*cat);
    if (view->m_MyCatSkillTab) {
        auto* own = skill ? Weapons::GearSkillSO::From(skill) : nullptr;
        view->m_MyCatSkillTab->SetURL(own ? own->GearSkillIcon() : std::string());
    }
    if (view->m_SelectCharacterRarity)
        SetPage(view->m_SelectCharacterRarity->m_Rarity, RarityName(static_cast<int32_t>(cat->Rarity())));
    SetText(view->m_LevelTab, std::to_string(level));
    if (_myCatStat) _myCatStat->Update(stat);
    if (left_) left_->Update(*cat, skill, stat, characterSkill_ ? &*characterSkill_ : nullptr);
    if (right_) right_->Update(stat, level, current, needed);
    if (skill && myCatSkill_) myCatSkill_->Update(*skill);
}

// Connects slot clicks to OnWeaponClicked for the mode the screen was opened in. The mission key
// is tested first and wins if both are present. With neither key the weapon set page is still
// connected, but the game mode controller keeps its page.
void EquipWeaponPanelViewLogic::InitWeaponTab() {
    auto* view = _equipWeaponPanelView.get();
    if (!view) return;
    auto onClick = [this](SelectEquipWeaponSlotContext c) { OnWeaponClicked(c); };
    if (Has("CreateGameParameters")) {
        SetPage(view->m_GameMode, "Mission");
        if (weaponSet_) weaponSet_->Init(onClick);
    } else if (Has("IsMultiplayer")) {
        SetPage(view->m_GameMode, "Multiplayer");
        if (multiplayer_) multiplayer_->Init(onClick);
    } else if (weaponSet_) {
        weaponSet_->Init(onClick);
    }
}

// Draws the weapon slots from the current set. The primary weapon's level is looked up first
// because Validate takes it, and when Validate returns true the cat's weapons are initialised
// again through the hook before any slot is drawn.
void EquipWeaponPanelViewLogic::UpdateWeaponTab() {
    auto* data = Data();
    auto* view = _equipWeaponPanelView.get();
    if (!data || !view) return;
    auto& state = data->playerStateData.PlayerState();
    auto& set = state.GetCurrentWeaponSet();
    const int32_t primaryLevel = set.GetCurrentPrimaryWeapon(data->playerProfile.Gears()).second;
    if (set.Validate(primaryLevel) && LocalCatHooks::reinitialiseWeapons)
        LocalCatHooks::reinitialiseWeapons();
    // An object counts as shown only if it and all its parents are visible, so a visible page
    // inside a hidden panel gives false, as does null. This limits the update to the tab that is
    // on display.
    auto shown = [](loom::ui::UIObject* o) {
        for (auto* p = o; p; p = p->parent())
            if (!p->visible()) return false;
        return o != nullptr;
    };
    if (weaponSet_ && shown(view->m_WeaponSetPage)) weaponSet_->Update();
    if (multiplayer_ && shown(view->m_MultiplayerWeaponPanel)) multiplayer_->Update();
}

// Refreshes a page on arrival. Cats and weapons may have changed on another page, so coming back
// to MyCat redraws both. Pages without a branch here need their content set by whoever opens them.
void EquipWeaponPanelViewLogic::OnPageChanged() {
    auto* view = _equipWeaponPanelView.get();
    if (!view || !view->m_Page) return;
    const std::string page = view->m_Page->selectedPage();
    if (page == "MyCat") {
        UpdateCatInfo();
        UpdateWeaponTab();
        if (messageHub) {
            messageHub->Publish(UpdateMirelInEquipWeaponPanelEvent{_isMissionMode});
            messageHub->Publish(UpdateEquipWeaponMainPageEvent{});
        }
    } else if (page == "SelectCharacter") {
        if (characters_) characters_->Update();
        if (messageHub) messageHub->Publish(UpdateEquipWeaponSelectCharacterPageEvent{});
    }
}

// OnPageChanged does nothing for this page, so the clicked slot is passed to the selection panel
// directly.
void EquipWeaponPanelViewLogic::OnWeaponClicked(SelectEquipWeaponSlotContext context) {
    SelectPage("SelectWeapon");
    if (selectWeapon_) selectWeapon_->Update(context);
}

void EquipWeaponPanelViewLogic::OnSelectedCharacterChanged(const CatSelectionInfo& info) {
    if (messageHub) messageHub->Publish(UpdateMirelInEquipWeaponPanelEvent{_isMissionMode});
    CompareCatInfo(info);
}

// The plain values are drawn first and the comparison after them; in the other order the redraw
// would follow the comparison. There is none to show when either cat or its stats are missing, or
// when the same cat was picked again.
void EquipWeaponPanelViewLogic::CompareCatInfo(const CatSelectionInfo& info) {
    UpdateCatInfo();
    if (!info.LastCatCharacterSO || !info.CatCharacterSO || !info.LastCatCharacterStat ||
        !info.CatCharacterStat)
        return;
    if (info.LastCatCharacterSO->id == info.CatCharacterSO->id) return;
    if (left_) left_->UpdateComparison(*info.LastCatCharacterStat, *info.CatCharacterStat);
    if (right_) right_->UpdateComparison(*info.LastCatCharacterStat, *info.CatCharacterStat);
}

// Serves two callers: the button that opens the level-up panel, and the panel itself after a
// successful upgrade, when the selection, the cat and the list all need redrawing.
void EquipWeaponPanelViewLogic::OnCharacterUpgradeButtonClicked() {
    if (catLevelUp_) catLevelUp_->Show();
    UpdateCatInfo();
    if (characters_) characters_->Update();
}

// Handed to the play button in mission mode, where it reports how many weapons are equipped on
// entering.
void EquipWeaponPanelViewLogic::Analytics_CheckEquippedWeaponAmount() {
    if (messageHub && weaponSet_)
        messageHub->Publish(EnterMissionWithEquippedAmountEvent{weaponSet_->GetEquippedAmount()});
}

// Asks for the requirements but does not open the window; that happens in
// OnFetchGearLevelUpRequirementsSuccessEvent once they arrive. The loading cover is lifted there
// on success and in the callback below on failure.
void EquipWeaponPanelViewLogic::OnWeaponUpgradeButtonClicked() {
    if (_isInWeaponUpgradePage || !selectWeapon_ || !_logic) return;
    ShowLoading(true);
    auto selected = selectWeapon_->GetSelectedWeaponSO();
    if (!selected.weapon) {
        ShowLoading(false);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    // The gear id is the prefix followed by the weapon's number, so weapon 12 asks for G_12. The
    // upgrade request builds it the same way.
    auto run = _logic->FetchGearLevelUpRequirementsAPI("G_" + std::to_string(selected.weapon->baseWeaponID),
                                                       [this, alive] {
                                                           // The answer may come after the screen has closed,
                                                           // so the token is tested before this object is used.
                                                           if (!alive.expired()) ShowLoading(false);
                                                       });
    (void)run;
}

// The flag is raised nowhere else, so after a failed fetch the window stays closed and the player
// can press the button again. The requirements are handed over before the window and its slider
// are refreshed.
void EquipWeaponPanelViewLogic::OnFetchGearLevelUpRequirementsSuccessEvent(
    const FetchGearLevelUpRequirementsSuccessEvent& e) {
    auto* view = _equipWeaponPanelView.get();
    if (!view || !selectWeapon_) return;
    ShowLoading(false);
    _isInWeaponUpgradePage = true;
    if (view->m_SelectWeaponView) SetPage(view->m_SelectWeaponView->m_ShowWeaponUpgrade, "True");
    loom::ui::nullsafe::Show(view->m_UpgradeWeaponBackButton, true);
    loom::ui::nullsafe::Show(view->m_SelectWeaponBackButton, false);
    selectWeapon_->UpdateLevelUpRequirements(&e.GearLevelUpRequirements);
    selectWeapon_->UpdateWeaponUpgrade();
    selectWeapon_->OnLevelSliderChanged();
}

// Leaves the upgrade window and swaps the two back buttons again. The flag is cleared even without
// a view, after which the upgrade handler refuses clicks.
void EquipWeaponPanelViewLogic::UpgradeWeaponBackButtonOnClicked() {
    auto* view = _equipWeaponPanelView.get();
    _isInWeaponUpgradePage = false;
    if (!view) return;
    if (view->m_SelectWeaponView) SetPage(view->m_SelectWeaponView->m_ShowWeaponUpgrade, "False");
    loom::ui::nullsafe::Show(view->m_UpgradeWeaponBackButton, false);
    loom::ui::nullsafe::Show(view->m_SelectWeaponBackButton, true);
}

// Raises the selected weapon to the level on the slider. _isUpgradingWeapon stays up until the
// animation has ended, not just until the answer arrives, so clicks during the effect are refused
// as well.
loom::Task<void> EquipWeaponPanelViewLogic::OnUpgradeWeaponButtonClicked() {
    if (!_isInWeaponUpgradePage || _isUpgradingWeapon || !selectWeapon_ || !_logic) co_return;
    auto selected = selectWeapon_->GetSelectedWeaponSO();
    auto* sw = _equipWeaponPanelView ? _equipWeaponPanelView->m_SelectWeaponView : nullptr;
    auto* slider = sw && sw->m_WeaponUpgradeWindow ? sw->m_WeaponUpgradeWindow->m_LevelSlider : nullptr;
    if (!selected.weapon || !slider) co_return;
    // The slider counts from 1, the request from 0. With levelFrom0 at 2, a slider at 4 gives
    // target 3 and goes through, while a slider at 3 gives target 2 and is refused as no gain. A
    // target at or above MaxShownWeaponLevel is refused too.
    const int32_t target = static_cast<int32_t>(slider->value()) - 1;
    if (selected.levelFrom0 >= target || target >= MaxShownWeaponLevel) {
        Logger::LogError(
            loom::Format("EquipWeaponPanelViewLogic.OnUpgradeWeaponButtonClicked: current level ({0}) "
                         "shouldn't be equal or greater than target level ({1})",
                         selected.levelFrom0, target));
        co_return;
    }
    _isUpgradingWeapon = true;
    ShowLoading(true);
    loom::ui::nullsafe::Show(_equipWeaponPanelView->m_UpgradeWeaponBackButton, false);
    // Read before the wait, so the answer is applied to the weapon it was requested for, whatever
    // is selected by then.
    const int32_t id = selected.weapon->baseWeaponID;
    std::weak_ptr<bool> alive = alive_;
    auto call = _logic->UpgradeWeaponLevelAPI("G_" + std::to_string(id), target);
    auto response = co_await call;
    // OnBeforeRemove replaces the token and drops the view, so closing the screen during the
    // request ends the coroutine here.
    if (alive.expired() || !_equipWeaponPanelView) co_return;
    ShowLoading(false);
    if (!response) {
        // Nothing is animated after a failure, so the button and the flag are released at once.
        ExitWeaponUpgradeProcess();
        co_return;
    }
    // On success the release is left to the end of the animation. The token is tested again there,
    // since the screen can close while the effect is playing.
    AddUpgradeVFX([this, alive] {
        if (alive.expired()) return;
        if (messageHub) messageHub->Publish(UpgradeWeaponAnimationCompletedEvent{});
        ExitWeaponUpgradeProcess();
    });
    if (response->updatedGear) selectWeapon_->OnUpgradedWeapon(id, *response->updatedGear);
    selectWeapon_->UpdateWeaponUpgrade();
    selectWeapon_->OnLevelSliderChanged();
}

void EquipWeaponPanelViewLogic::ExitWeaponUpgradeProcess() {
    if (_equipWeaponPanelView)
        loom::ui::nullsafe::Show(_equipWeaponPanelView->m_UpgradeWeaponBackButton, true);
    _isUpgradingWeapon = false;
}

// Plays the upgrade transition, with hooks that place the particles and later remove them. Without
// a transition the callback still runs, and at once; skipping it would leave _isUpgradingWeapon
// set and block further upgrades.
void EquipWeaponPanelViewLogic::AddUpgradeVFX(std::function<void()> onAnimationCompleted) {
    auto* sw = _equipWeaponPanelView ? _equipWeaponPanelView->m_SelectWeaponView : nullptr;
    auto* transition = sw ? sw->m_Upgrade : nullptr;
    if (!transition) {
        if (onAnimationCompleted) onAnimationCompleted();
        return;
    }
    transition->SetHook("PopVFX", [this, sw, transition] {
        vfx_.clear();
        // As laid out: the back effect goes into the front holder and the
        // front effect into the back holder.
        const std::pair<loom::ui::UIGraph*, IParticleManager::ParticleID> places[] = {
            {sw->m_FrontHolder, IParticleManager::ParticleID::UpgradeEffect_Back},
            {sw->m_BackHolder, IParticleManager::ParticleID::UpgradeEffect_Front}};
        for (auto& [holder, id] : places) {
            if (!holder) continue;
            PlaceScreenParticle(id, holder, 1.0f);
            // Once placed, the particle is looked for as the first child of the holder's native
            // object. Its handle is kept so that the DelVFX hook can destroy it.
            loom::GameObject* shown = holder->nativeObject();
            if (shown && shown->transform()->childCount() > 0)
                vfx_.push_back(loom::Handle<loom::GameObject>(shown->transform()->GetChild(0)->gameObject()));
        }
        transition->SetHook("DelVFX", [this] {
            // A handle may no longer lead to an object, so each one is resolved and tested before
            // it is destroyed.
            for (auto& effect : vfx_)
                if (auto* o = effect.Get()) loom::Object::Destroy(o);
            vfx_.clear();
        });
    });
    transition->Play(std::move(onAnimationCompleted));
}

// Takes back what CreatePopup set up: the toggles are allowed again, other screens are told
// through the hub, and onboarding leaves the view before it is released.
void EquipWeaponPanelViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    for (EUIToggle toggle : kForbidden) UIToggleMediator::SetIsAllowedToToggle(toggle, true);
    if (messageHub) {
        messageHub->Publish(OpenEquipWeaponPanelEvent{});
        messageHub->Publish(EnableHomeSpaceCameraEvent{true});
    }
    if (OnboardingScreenHooks* onboarding = OnboardingScreenHooks::Instance())
        onboarding->ExitEquipWeaponView();
    // Replacing the token lets go of the old one, so the weak references in this object's pending
    // requests and animation callbacks expire and they return without touching the closed screen.
    alive_ = std::make_shared<bool>(true);
    _equipWeaponPanelView.reset();
}

// Tells UIService how to build this screen, with the system logic found by name and the view logic
// by its id. No screen is created until one of the factories is called.
void RegisterEquipWeaponPanelScreen() {
    UIService::SetLogicFactory("EquipWeaponPanelLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, Inventory::InventoryManager*) {
                                   return std::make_shared<EquipWeaponPanelLogic>(data, hub);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::EquipWeaponPanel, [](const ScreenInputs& in) {
        return std::make_shared<EquipWeaponPanelViewLogic>(in);
    });
}

}  // namespace Quillmoor::Loadout
