/*
 * Runs the screen where the player picks a bean, feeds it and equips it. The logic object holds
 * the selected index and the flag of a running feed call, while the view draws the bean list, the
 * food slots and the button states. A feed goes from the button to the logic's coroutine and
 * returns as a success or failure event on the hub, which the view handles. Food amounts are shown
 * from private copies of the inventory stacks, rebuilt on each page update. Closing goes through
 * the toggle: the view removes itself only when the toggle's answer arrives.
 */
#include "ui/home/SableBeansScreen.h"

#include <limits>

#include "agents/player/PlayerManager.h"
#include "agents/records/PlayerUtilities.h"
#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/AgentDataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/services/AudioService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/util/MouseCursor.h"
#include "generated/ui/Backpack.h"
#include "generated/ui/SableBeans.h"
#include "home/stations/HomeStations.h"
#include "inventory/InventoryEvents.h"
#include "inventory/InventoryList.h"
#include "inventory/InventoryManager.h"
#include "inventory/ItemStack.h"
#include "platform/engine/Format.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor {

namespace {
using loom::ui::nullsafe::SetText;

const SableBeanLevelData* Levels() {
    const AgentDataManager* agents = AgentDataManager::Instance();
    return agents ? agents->SableBeanLevel() : nullptr;
}

// Missing details or an unset value count as 0 exp, so such a bean is rated like a new one.
int32_t ExpOf(const APINFT& nft) {
    return nft.details ? nft.details->exp.value_or(0) : 0;
}

// Without the level table the result is 0, which the equip checks below treat as too low.
int32_t LevelOf(const APINFT& nft) {
    const SableBeanLevelData* levels = Levels();
    return levels ? levels->GetSableBeanLevel(ExpOf(nft)) : 0;
}

// The first stack of `itemId` in a list of the page; null without one (also
// when the page has no such list).
const ItemStack* FirstStackOf(const UIPageUpdateEvent& e, const char* listId, const std::string& itemId) {
    if (!e.InventoryLists) return nullptr;
    // The stack returned is borrowed from the event's list, so it is meant for use during the
    // handling of that event, not for keeping.
    auto it = e.InventoryLists->find(listId);
    if (it == e.InventoryLists->end() || !it->second) return nullptr;
    for (const auto& stack : it->second->Items())
        if (stack && stack->IsItemEqual(itemId)) return stack.get();
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// SableBeansLogic

const std::vector<APINFT>& SableBeansLogic::SableBeanNFTs() const {
    // The method returns a reference, so the empty fallback must outlive the call; hence the
    // static.
    static const std::vector<APINFT> none;
    return userRuntimeData ? userRuntimeData->playerProfile.SableBeanNFTs() : none;
}

// -1 stands for no equipped bean; SetupSableBeans treats it like any other index outside the list.
int32_t SableBeansLogic::EquippedNFTIndex() const {
    return userRuntimeData ? userRuntimeData->EquippedSableBeanIndex() : -1;
}

void SableBeansLogic::SetEquippedNFTIndex(int32_t index) {
    if (userRuntimeData) userRuntimeData->SetEquippedSableBeanIndex(index);
}

// One feed at a time: the flag set in FeedAsync turns further calls away until the answer or
// failure clears it. The result is not awaited here, since it reaches the view through the hub
// events.
void SableBeansLogic::CallFeedAPI() {
    if (isCallingAPI) return;
    auto run = FeedAsync();
    (void)run;
}

loom::Task<void> SableBeansLogic::FeedAsync() {
    isCallingAPI = true;
    UserRuntimeData* data = userRuntimeData;
    IMessageHub* hub = messageHub;
    const APINFT* nft =
        data ? data->playerProfile.GetSableBeanNFTByIndex(SableBeanViewSelectedNFTIndex) : nullptr;
    // The callback sets this local by reference, which works because the coroutine's frame keeps
    // it while the await is pending. It is how the code after the await tells an answered call
    // from a failed one.
    bool answered = false;
    auto feeding =
        APIs::APIManager::FeedSableBean(nft, [this, hub, &answered](const FeedSableBeanResponse& response) {
            answered = true;
            // Cleared before the event goes out, so that handlers of the event already find the
            // logic free for another feed.
            isCallingAPI = false;
            if (hub) hub->Publish(FeedSuccessEvent{response});
        });
    Nullable<APINFT> fed = co_await feeding;
    if (!answered) {
        // No answer: the error popup is up; the screen must not stay locked.
        isCallingAPI = false;
        if (hub) hub->Publish(FeedFailedEvent{});
        co_return;
    }
    // The profile's bean is replaced only after the success event was published. A handler that
    // needs the new values must therefore take them from the event, as OnFeedSuccessEvent does.
    if (fed && data) data->playerProfile.UpdateSableBeanNFT(*fed);
}

// ---------------------------------------------------------------------------
// SableBeansViewLogic

SableBeansViewLogic::SableBeansViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<SableBeansLogic>(in.logic)),
      inventoryManager(in.inventoryManager) {}

// Null when the view is gone or its food list is of another type; callers then treat the screen as
// having no slots.
loom::ui::UIList* SableBeansViewLogic::SlotList() const {
    if (!_view) return nullptr;
    auto* list = dynamic_cast<Backpack::UI_InventoryList*>(_view->m_FoodList);
    return list ? list->m_listButton : nullptr;
}

// Reads the text shown in the slot, not the stack behind it. The click checks rely on this, so the
// slots must be redrawn before the text is trusted to match a changed stack.
std::string SableBeansViewLogic::AmountText(loom::ui::UIObject* slot) {
    auto* component = dynamic_cast<loom::ui::UIComponent*>(slot);
    auto* amount = component ? dynamic_cast<loom::ui::UITextField*>(component->GetChild("amount")) : nullptr;
    return amount ? amount->text() : std::string();
}

void SableBeansViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    ViewLogic::CreatePopup(viewInfo);
    _view = RootAs<SableBeans::UI_SableBeansView>();
    _incubator = Info<Home::Incubator*>("Incubator").value_or(nullptr);
    // The slot widgets are about to be created anew, so the record of which handler each one has
    // must start empty; otherwise UpdateFoodSlotUI would skip binding them.
    _slotHandlers.clear();
    tempItemStacks.clear();
    if (!_view || !_logic) return;

    if (messageHub) {
        tokenList.push_back(messageHub->Subscribe<UIPageUpdateEvent>(
            [this](const UIPageUpdateEvent& e) { OnUIPageUpdateEvent(e); }));
        tokenList.push_back(messageHub->Subscribe<FeedSuccessEvent>(
            [this](const FeedSuccessEvent& e) { OnFeedSuccessEvent(e); }));
        tokenList.push_back(messageHub->Subscribe<FeedFailedEvent>([this] { OnFeedFailedEvent(); }));
        tokenList.push_back(messageHub->Subscribe<ResponseUIToggleEvent>(
            [this](const ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
    }
    SetupSableBeans();
    if (loom::ui::UIList* slots = SlotList())
        for (int i = 0; i < DEFAULT_SLOT; ++i)
            if (loom::ui::UIObject* slot = slots->AddItemFromPool())
                slot->SetName("Slot" + std::to_string(i));
    EnableFeedEvolveButton(false);
    // The flag lives in the logic, so a call begun before this view was created may still be
    // running. The view then opens in its loading state and waits for the same events.
    if (_logic->isCallingAPI) SetLoading(true);
    if (_view->m_BackButton) _view->m_BackButton->onClick.Set([this] { BackButtonOnClick(); });
    if (_view->m_FeedEvolveButton)
        _view->m_FeedEvolveButton->onClick.Set([this] { FeedEvolveButtonOnClick(); });
    if (_view->m_EquipButton) _view->m_EquipButton->onClick.Set([this] { EquipButtonOnClick(); });
    SetText(_view->m_PhotonAmount, _logic->photonAmount);
    // Requested only after the subscriptions and slots are in place, so a page update sent in
    // reply finds both a handler and widgets to fill.
    if (inventoryManager) inventoryManager->RequestDataFromUIView();
    if (_incubator) _incubator->EnableSableBeanCamera(true);
    MouseCursor::ToHand();
}

// Switches off the camera that CreatePopup switched on. Once the view is reset, helpers such as
// SlotList and SetEquipState do nothing.
void SableBeansViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    if (_incubator) _incubator->EnableSableBeanCamera(false);
    _view.reset();
}

// Pages as used here: 0 offers equipping and is the only one EquipButtonOnClick acts on, 1 marks
// the equipped bean, 2 stands for a bean of level 9 or lower, or for no bean.
void SableBeansViewLogic::SetEquipState(int index) {
    if (_view && _view->m_EquipButton && _view->m_EquipButton->m_State)
        _view->m_EquipButton->m_State->SetSelectedIndex(index);
}

void SableBeansViewLogic::SetLoading(bool loading) {
    if (_view && _view->m_FeedEvolveButton && _view->m_FeedEvolveButton->m_Loading)
        _view->m_FeedEvolveButton->m_Loading->SetSelectedIndex(loading ? 1 : 0);
}

void SableBeansViewLogic::EnableFeedEvolveButton(bool enable) {
    if (!_view || !_view->m_FeedEvolveButton) return;
    _view->m_FeedEvolveButton->SetTouchable(enable);
    _view->m_FeedEvolveButton->SetGrayed(!enable);
}

void SableBeansViewLogic::BackButtonOnClick() {
    UIToggleMediator::ToggleOff(EUIToggle::SableBean);
}

void SableBeansViewLogic::SetupSableBeans() {
    const std::vector<APINFT>& beans = _logic->SableBeanNFTs();
    loom::ui::UIList* list = _view->m_SableBeansList;
    if (list) {
        // Options come from a pool and may have served before, so their click handler is replaced
        // with Set rather than added to. Each handler captures its position, which is also the
        // bean's index in the profile's list.
        list->RemoveChildrenToPool();
        for (size_t i = 0; i < beans.size(); ++i) {
            loom::ui::UIObject* option = list->AddItemFromPool();
            if (option) option->SetName("Option" + std::to_string(i));
            if (auto* button = dynamic_cast<loom::ui::UIButton*>(option))
                button->onClick.Set([this, i] { SableBeanOptionOnClick(static_cast<int32_t>(i)); });
        }
    }
    if (beans.empty()) {
        if (_view->m_LevelGroup) _view->m_LevelGroup->SetVisible(false);
        SetEquipState(2);
        return;
    }
    // The stored index may be -1 or point past a list that has become shorter. With 3 beans, an
    // index of 3 or -1 falls back to bean 0, while 2 is kept and marked as equipped.
    const int32_t equipped = _logic->EquippedNFTIndex();
    if (equipped < 0 || equipped >= static_cast<int32_t>(beans.size())) {
        _logic->SableBeanViewSelectedNFTIndex = 0;
        if (list) list->SetSelectedIndex(0);
        UpdateSableBeanExpUI(beans.front(), false);
    } else {
        _logic->SableBeanViewSelectedNFTIndex = equipped;
        if (list) list->SetSelectedIndex(equipped);
        SetEquipState(1);
    }
    if (_view->m_LevelGroup) _view->m_LevelGroup->SetVisible(true);
    // Both branches above leave an index inside the list, so this access needs no further check.
    const APINFT& selected = beans[static_cast<size_t>(_logic->SableBeanViewSelectedNFTIndex)];
    UpdateSableBeanExpUI(selected, false);
    // Comes after the equipped mark because the level rule wins: an equipped bean of level 9 ends
    // on page 2, one of level 10 stays on page 1.
    if (LevelOf(selected) <= 9) SetEquipState(2);
    if (_incubator)
        _incubator->SpawnSableBean(LevelOf(selected), PlayerUtilities::AttributesToPlayerSableBeanDisplayData(
                                                          selected.details.value_or(APINFT::Details{})));
}

void SableBeansViewLogic::UpdateSableBeanExpUI(const APINFT& apiNft, bool isUpdatedByFeeding) {
    const int32_t exp = ExpOf(apiNft);
    const SableBeanLevelData* levels = Levels();
    const int32_t level = levels ? levels->GetSableBeanLevel(exp) : 0;
    // Compared before _currentLevel is overwritten, since it still holds the level last shown.
    // Going from 3 to 4 by feeding plays the effect; picking another bean of a higher level does
    // not.
    if (isUpdatedByFeeding && _currentLevel < level && _incubator) _incubator->PlayLevelUpVFX();
    _currentLevel = level;
    if (!_view) return;
    SetText(_view->m_Level, loom::Format("Lv {0}", _currentLevel));
    if (_view->m_ExpProgressBar && levels) {
        // The bar counts exp within the level. If a level starts at 200 exp, a bean with 250 exp
        // gives a value of 50.
        _view->m_ExpProgressBar->SetMax(levels->GetCurrentLevelMaxExp(_currentLevel));
        _view->m_ExpProgressBar->SetValue(exp - levels->GetSableBeanLevelExp(_currentLevel));
    }
    auto* button = _view->m_FeedEvolveButton;
    if (_currentLevel == 10) {
        if (button && button->m_State) button->m_State->SetSelectedPage("evolve");
        EnableFeedEvolveButton(false);
    } else if (button && button->m_State) {
        button->m_State->SetSelectedPage("feed");
    }
}

void SableBeansViewLogic::OnUIPageUpdateEvent(const UIPageUpdateEvent& e) {
    tempItemStacks.clear();
    if (inventoryManager) {
        // The amounts are added up on copies, so the inventory manager's own stacks stay
        // untouched. The on-chain items decide which foods appear at all.
        for (const auto& stack : inventoryManager->OnChainItems()) {
            if (!stack) continue;
            tempItemStacks.push_back(std::make_shared<ItemStack>(stack->ItemData(), stack->Amount(),
                                                                 std::numeric_limits<int32_t>::max()));
        }
    }
    // Adds the first matching stack of each list to the on-chain amount: 3 on chain, 5 in the
    // backpack and 2 in the toolbar show as 10.
    for (auto& copy : tempItemStacks) {
        const ItemDataSO* item = copy->ItemData();
        if (!item) continue;
        // A page without one of the lists adds nothing for it.
        if (const ItemStack* s = FirstStackOf(e, "Backpack", item->ItemID())) copy->ChangeAmount(s->Amount());
        if (const ItemStack* s = FirstStackOf(e, "Toolbar", item->ItemID())) copy->ChangeAmount(s->Amount());
    }
    UpdateFoodSlotUI();
}

void SableBeansViewLogic::UpdateFoodSlotUI() {
    loom::ui::UIList* slots = SlotList();
    if (!slots) return;
    const int count = slots->numChildren();
    // One entry per slot: 0 means no handler yet, 1 the filled one, 2 the empty one. Resizing
    // keeps the earlier entries, so a handler is replaced only when its slot changes kind. With 2
    // stacks and 5 slots, the first two hold 1 and the other three hold 2.
    _slotHandlers.resize(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        auto* button = dynamic_cast<loom::ui::UIButton*>(slots->GetChildAt(i));
        if (!button) continue;
        const bool filled = i < static_cast<int>(tempItemStacks.size());
        if (filled) {
            const auto& stack = tempItemStacks[static_cast<size_t>(i)];
            const ItemDataSO* item = stack->ItemData();
            if (auto* icon = dynamic_cast<loom::ui::UILoader*>(button->GetChild("icon")))
                icon->SetURL(item ? item->_displayIcon.key() : std::string());
            // A stack without item data gets an empty amount, which the click checks read as
            // nothing to feed.
            SetText(button->GetChild("amount"), item ? stack->DisplayAmount() : std::string());
        }
        const int wanted = filled ? 1 : 2;
        if (_slotHandlers[static_cast<size_t>(i)] == wanted) continue;
        _slotHandlers[static_cast<size_t>(i)] = wanted;
        if (filled)
            button->onClick.Set([this, button] { OnFilledSlotClick(button); });
        else
            button->onClick.Set([this, button] { OnEmptySlotClick(button); });
    }
}

void SableBeansViewLogic::OnFilledSlotClick(loom::ui::UIObject* slot) {
    if (_logic->isCallingAPI) return;
    const std::string amount = AmountText(slot);
    if (!amount.empty() && amount != "0") EnableFeedEvolveButton(true);
}

void SableBeansViewLogic::OnEmptySlotClick(loom::ui::UIObject* slot) {
    if (_logic->isCallingAPI || AmountText(slot).empty()) EnableFeedEvolveButton(false);
}

void SableBeansViewLogic::FeedEvolveButtonOnClick() {
    if (_logic->isCallingAPI) return;
    loom::ui::UIList* slots = SlotList();
    const int selected = slots ? slots->selectedIndex() : -1;
    // The selection can also be an empty slot, whose index lies past the stacks; there is then
    // nothing to feed.
    if (selected < 0 || selected >= static_cast<int>(tempItemStacks.size())) return;
    // The selection may move while the call runs, so the success handler takes the fed stack from
    // this stored index.
    cachedSelectedIndex = selected;
    EnableFeedEvolveButton(false);
    SetLoading(true);
    if (_incubator) _incubator->PlayFeedingVFX();
    // Started last, so that the handlers of its result have the final word on the loading state
    // and the button.
    _logic->CallFeedAPI();
}

// Only ever enables the button, so callers disable it beforehand. It judges by the text of the
// slot selected now, which may differ from the one that was fed.
void SableBeansViewLogic::RecheckFeedButton() {
    loom::ui::UIList* slots = SlotList();
    const int selected = slots ? slots->selectedIndex() : -1;
    if (selected < 0 || selected >= slots->numChildren()) return;
    const std::string amount = AmountText(slots->GetChildAt(selected));
    if (!amount.empty() && amount != "0") EnableFeedEvolveButton(true);
}

void SableBeansViewLogic::OnFeedSuccessEvent(const FeedSuccessEvent& e) {
    if (_incubator) _incubator->PlayFeedSuccessVFX();
    // A shared pointer keeps the fed stack alive even if a page update clears tempItemStacks
    // during the steps below. The index is checked again because the stacks may have been rebuilt
    // while the call ran.
    std::shared_ptr<ItemStack> fed;
    if (cachedSelectedIndex >= 0 && cachedSelectedIndex < static_cast<int32_t>(tempItemStacks.size()))
        fed = tempItemStacks[static_cast<size_t>(cachedSelectedIndex)];
    // Lowers only the copy used for display, for example from 5 to 4; the inventory itself is
    // brought up to date below, depending on how the feed was paid.
    if (fed) fed->ChangeAmount(-1);
    if (e.NewSableBean.newBean) UpdateSableBeanExpUI(*e.NewSableBean.newBean, true);
    const std::string payment = e.NewSableBean.paymentType.value_or("");
    // A chain payment reloads the on-chain inventory. An offchain payment takes one item from the
    // backpack and toolbar and saves the inventory. Any other or missing type does neither.
    if (payment == "chain") {
        if (_logic->userRuntimeData) {
            auto fetch = _logic->userRuntimeData->playerInventoryData.FetchInventoryDataAsync(
                {APIInventorySchemaV2::InventoryType::on_chain_inventory});
            (void)fetch;
        }
    } else if (payment == "offchain") {
        if (inventoryManager && fed) inventoryManager->RemoveItemFromBackpackAndToolBar(fed->ItemData(), 1);
        auto save = UserRuntimeData::SaveGameAsync(SaveGameParameters({ESaveType::Inventory}));
        (void)save;
    }
    // The slots are redrawn before RecheckFeedButton, which reads their amount texts: after the
    // last item is used it must not see the old count.
    UpdateFoodSlotUI();
    SetLoading(false);
    RecheckFeedButton();
}

// No amount was lowered, so a food still selected with a usable amount enables the button again
// and the player can retry.
void SableBeansViewLogic::OnFeedFailedEvent() {
    SetLoading(false);
    EnableFeedEvolveButton(false);
    RecheckFeedButton();
}

void SableBeansViewLogic::SableBeanOptionOnClick(int32_t index) {
    const std::vector<APINFT>& beans = _logic->SableBeanNFTs();
    // The option was bound to its index when the list was built, and the profile's list may have
    // changed since.
    if (index < 0 || index >= static_cast<int32_t>(beans.size())) return;
    _logic->SableBeanViewSelectedNFTIndex = index;
    const APINFT& bean = beans[static_cast<size_t>(index)];
    UpdateSableBeanExpUI(bean, false);
    if (index != _logic->EquippedNFTIndex()) SetEquipState(0);
    // Placed after the equip check so that it overrides page 0: an unequipped bean of level 9 ends
    // on page 2, one of level 10 on page 0.
    if (LevelOf(bean) <= 9) SetEquipState(2);
}

void SableBeansViewLogic::EquipButtonOnClick() {
    if (!_view || !_view->m_EquipButton || !_view->m_EquipButton->m_State) return;
    if (_view->m_EquipButton->m_State->selectedIndex() != 0) return;
    // The choice is stored first and does not depend on a local player; without one only the spawn
    // event is left out.
    _logic->SetEquippedNFTIndex(_logic->SableBeanViewSelectedNFTIndex);
    Agents::PlayerManager* players =
        Agents::PlayerManager::HasInstance() ? Agents::PlayerManager::Instance() : nullptr;
    Agents::Agent* local = players ? players->LocalPlayer.Get() : nullptr;
    if (messageHub && local)
        messageHub->Publish(HomeSpaceSpawnSableBeanEvent{local->transform()->position()});
    SetEquipState(1);
}

// The back button merely asks for the toggle to go off; the view is removed here, when the answer
// for this screen's toggle says off. Other toggles and switching on are ignored.
void SableBeansViewLogic::OnResponseUIToggleEvent(const ResponseUIToggleEvent& e) {
    if (e.UIToggle != EUIToggle::SableBean || e.CanToggleOn) return;
    AudioService::PostButtonClickEvent();
    CallRemoveSelf();
}

// The logic needs no inventory manager, so its factory drops that argument; the view takes it from
// its screen inputs instead.
void RegisterSableBeansScreen() {
    UIService::SetLogicFactory("SableBeansLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<SableBeansLogic>(data, hub);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::SableBeans, [](const ScreenInputs& in) {
        return std::make_shared<SableBeansViewLogic>(in);
    });
}

}  // namespace Quillmoor
