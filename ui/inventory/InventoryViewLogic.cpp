/*
 * Shows the player's resource stacks by tab and runs the use of one of them. UpdateInventoryTab is
 * the centre: it turns the stacks from GetInventoryItems into list rows and a parallel _entries
 * vector, picks a row and calls OnUpgradeItemClicked, which fills the profile. Row index, _entries
 * index and the remembered instance ID name the same position, so the list and _entries must be
 * rebuilt together. Using an item goes from OnUseItemButtonClicked through the amount popup to the
 * coroutine Confirm, which calls the backend and then rebuilds the tab. Removal clears _view while
 * a request may still be running, hence the repeated null checks.
 */
#include "ui/inventory/InventoryViewLogic.h"

#include "backend/facade/APIEnergy.h"
#include "backend/facade/APIManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/AudioService.h"
#include "core/ui/GenericPopUpHelper.h"
#include "generated/ui/Inventory.h"
#include "inventory/InventoryEvents.h"
#include "inventory/InventoryManager.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIText.h"
#include "ui/hudwidgets/InventoryButton.h"
#include "ui/inventory/UseItemPopupViewLogic.h"
#include "ui/loadout/LoadoutWidgets.h"

namespace Quillmoor::InventoryUI {

namespace {
using loom::ui::nullsafe::SetText;

using Inventory::Models::EItemSource;
using Inventory::Models::EItemTabType;

void Play(loom::ui::UIObject* o, const char* transition) {
    if (auto* c = dynamic_cast<loom::ui::UIComponent*>(o))
        if (auto* t = c->GetTransition(transition)) t->Play();
}
bool IsNew(const std::string& id) {
    if (InventoryViewLogic::isItemNew) return InventoryViewLogic::isItemNew(id);
    return UI_InventoryButton::IsItemNew(id);
}
std::string PopupText(const std::string& key) {
    return Localization::LocalizationManager::GetLocaleString("PopupText", key).value_or(key);
}
const char* SourceName(EItemSource s) {
    switch (s) {
        case EItemSource::SoloMission:
            return "SoloMission";
        case EItemSource::Multiplayer:
            return "Multiplayer";
        case EItemSource::DailyShop:
            return "DailyShop";
        case EItemSource::BattlePass:
            return "BattlePass";
        default:
            return "";
    }
}
// The tab buttons in list order, other children skipped.
std::vector<Inventory::UI_ItemTabButton*> Tabs(Inventory::UI_InventoryView* view) {
    // Positions in this vector double as tab numbers: CheckInventoryRead passes them to
    // GetInventoryItems, and _currentTab indexes it.
    std::vector<Inventory::UI_ItemTabButton*> out;
    auto* list = view && view->m_TopBar ? view->m_TopBar->m_ItemTabButtonList : nullptr;
    if (!list) return out;
    for (int i = 0; i < list->numChildren(); ++i)
        if (auto* tab = dynamic_cast<Inventory::UI_ItemTabButton*>(list->GetChildAt(i))) out.push_back(tab);
    return out;
}

}  // namespace

std::string InventoryViewLogic::SpacedName(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // ASCII capitals get a space before them except at the start: "SoloMission" becomes "Solo
        // Mission". A run of capitals is split too, so "ABTest" would give "A B Test".
        if (i > 0 && name[i] >= 'A' && name[i] <= 'Z') out.push_back(' ');
        out.push_back(name[i]);
    }
    return out;
}

std::vector<std::shared_ptr<ItemStack>> InventoryViewLogic::GetInventoryItems(int32_t tab) {
    std::vector<std::shared_ptr<ItemStack>> out;
    auto* m = Inventory::InventoryManager::Instance();
    if (!m) return out;
    using Dict = const Inventory::ResourceDictionary*;
    std::vector<Dict> groups;
    // Tab 0 joins the eight groups that tabs 1, 3, 4 and 5 show in part; other numbers, 2
    // included, leave groups empty and so return no stacks. A new resource group must be added to
    // tab 0 as well as to its own tab.
    switch (tab) {
        case 0:
            groups = {&m->CommonResourceItems(),   &m->OriginResourceItems(), &m->EssenceResourceItems(),
                      &m->FragmentResourceItems(), &m->FishyResourceItems(),  &m->UtilitiesResourceItems(),
                      &m->FruitResourceItems(),    &m->ExpResourceItems()};
            break;
        case 1:
            groups = {&m->CommonResourceItems(), &m->OriginResourceItems()};
            break;
        case 3:
            groups = {&m->EssenceResourceItems(), &m->FragmentResourceItems()};
            break;
        case 4:
            groups = {&m->FishyResourceItems(), &m->UtilitiesResourceItems()};
            break;
        case 5:
            groups = {&m->FruitResourceItems(), &m->ExpResourceItems()};
            break;
        default:
            break;
    }
    for (Dict group : groups)
        for (const auto& [id, stack] : *group) out.push_back(stack);
    return out;
}

InventoryViewLogic::InventoryViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<InventoryLogic>(in.logic)) {}

InventoryViewLogic::~InventoryViewLogic() = default;

void InventoryViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    // Made as a view, so the framework does not count it as a popup.
    ViewLogic::CreateView(viewInfo);
    _view = RootAs<Inventory::UI_InventoryView>();
    AudioService::PostEvent("Play_InventoryOpen");
    // The subscription is made before the _view check below, so the event can arrive when there is
    // no view; UpdateInventoryTab has to tolerate a null _view for that reason.
    if (messageHub)
        tokenList.push_back(messageHub->Subscribe<UpdateInventoryTabEvent>([this] { UpdateInventoryTab(); }));
    if (!_view) return;
    if (auto* tabs = _view->m_TopBar ? _view->m_TopBar->m_ItemTabButtonList : nullptr)
        tabs->onClickItem.Set([this] { OnItemTapClicked(); });
    if (_view->m_ItemList) _view->m_ItemList->onClickItem.Set([this] { OnUpgradeItemClicked(); });
    if (_view->m_UseButton) _view->m_UseButton->onClick.Set([this] { OnUseItemButtonClicked(); });
    if (_view->m_MyInventoryBackButton)
        _view->m_MyInventoryBackButton->onClick.Set([this] {
            if (messageHub) messageHub->Publish(CheckInventoryEvent{});
            CallRemoveSelf();
        });
    _currentTab = 0;
    auto tabs = Tabs(_view.get());
    for (size_t i = 0; i < tabs.size(); ++i) Play(tabs[i], i == 0 ? "Opened" : "Closed");
    UpdateInventoryTab();
}

void InventoryViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    AudioService::PostEvent("Play_InventoryClose");
    _view.reset();
    _entries.clear();
}

std::optional<int> InventoryViewLogic::SelectedEntry() const {
    if (!_view || !_view->m_ItemList) return std::nullopt;
    auto selection = _view->m_ItemList->GetSelection();
    // Accepts the first selected row only if _entries has that index, so callers can index
    // _entries directly. With 3 entries, row 2 is valid and row 3 gives none.
    if (selection.empty() || selection.front() >= static_cast<int>(_entries.size())) return std::nullopt;
    return selection.front();
}

void InventoryViewLogic::UpdateInventoryTab() {
    if (!_view || !_view->m_ItemList) return;
    auto* list = _view->m_ItemList;
    // Rows go back to the pool and _entries is emptied in the same step, since a row's index is
    // later used to look up its entry.
    list->RemoveChildrenToPool();
    _entries.clear();
    bool anyNew = false, selected = false;
    for (const auto& stack : GetInventoryItems(_currentTab)) {
        // Skipped before a row is taken, so a stack without item data leaves no gap between rows
        // and entries.
        if (!stack || !stack->ItemData()) continue;
        auto* ui = dynamic_cast<Inventory::UI_InventoryItemSlot*>(list->AddItemFromPool());
        if (!ui) continue;
        // The instance ID is the position among the kept stacks, not an identity of the item: the
        // first is "0", the third "2". A remembered selection therefore restores the same row
        // after a rebuild, whatever item now stands there.
        Entry entry{stack->ItemData(), std::to_string(_entries.size()), stack->Amount()};
        Loadout::UI_InventoryItemSlot slot(ui);
        slot.SetData(entry.item, entry.instanceID, entry.count);
        slot.UpdateUIFromData();
        if (_upgradeItemSelectedInstanceID && *_upgradeItemSelectedInstanceID == entry.instanceID) {
            list->AddSelection(list->numChildren() - 1);
            selected = true;
        }
        const bool isNew = IsNew(entry.item->ItemID());
        anyNew = anyNew || isNew;
        if (ui->m_isNew) ui->m_isNew->SetSelectedIndex(isNew ? 1 : 0);
        _entries.push_back(entry);
    }
    auto tabs = Tabs(_view.get());
    if (_currentTab >= 0 && _currentTab < static_cast<int32_t>(tabs.size()) && tabs[_currentTab]->m_hasNew)
        tabs[_currentTab]->m_hasNew->SetSelectedIndex(anyNew ? 1 : 0);
    const bool any = !_entries.empty();
    loom::ui::nullsafe::Show(_view->m_ItemList, any);
    loom::ui::nullsafe::Show(_view->m_ProfileList, any);
    loom::ui::nullsafe::Show(_view->m_EmptyText, !any);
    // Falls back to the first row when the remembered position no longer exists, for example "7"
    // in a tab with 4 items, or when nothing was remembered.
    if (!selected && any) list->AddSelection(0, true);
    // Called directly to fill the profile and remember the selection as if the row had been
    // tapped; on an empty tab it returns early.
    OnUpgradeItemClicked();
    CheckInventoryRead();
}

// Recomputes the new marks from the manager's stacks rather than from the visible rows, so tabs
// that are not open are covered too. One new item can light two marks, its own tab's and tab 0's.
void InventoryViewLogic::CheckInventoryRead() {
    auto tabs = Tabs(_view.get());
    for (size_t k = 0; k < tabs.size(); ++k) {
        bool isNew = false;
        for (const auto& stack : GetInventoryItems(static_cast<int32_t>(k))) {
            if (stack && stack->ItemData() && IsNew(stack->ItemData()->ItemID())) {
                isNew = true;
                break;
            }
        }
        if (tabs[k]->m_hasNew) tabs[k]->m_hasNew->SetSelectedIndex(isNew ? 1 : 0);
    }
}

void InventoryViewLogic::OnUpgradeItemClicked() {
    auto index = SelectedEntry();
    if (!index) return;
    const Entry& entry = _entries[*index];
    _upgradeItemSelectedInstanceID = entry.instanceID;
    UpdateItemProfile(entry.item, entry.count);
    // Published before CheckInventoryRead below, so a read history that reacts to the event is up
    // to date when IsNew is asked again.
    if (messageHub) messageHub->Publish(OnViewedItemEvent{entry.item->ItemID()});
    if (auto* ui = dynamic_cast<Inventory::UI_InventoryItemSlot*>(_view->m_ItemList->GetChildAt(*index)))
        if (ui->m_isNew) ui->m_isNew->SetSelectedIndex(0);
    if (_view->m_UseButton) {
        // CanUseInInventory has the last word on visibility: it overrides what UpdateItemProfile
        // set from the item's tab type, while the title chosen there stays.
        _view->m_UseButton->SetVisible(entry.item->CanUseInInventory());
        _view->m_UseButton->SetTouchable(entry.item->CanUseInInventory());
    }
    CheckInventoryRead();
}

void InventoryViewLogic::UpdateItemProfile(const ItemDataSO* item, int32_t count) {
    auto* list = _view ? _view->m_ProfileList : nullptr;
    if (!list || !item) return;
    // Children 0 and 1 are the fixed profile and text rows, added in that order on first use and
    // reused afterwards; the casts below rely on those positions.
    while (list->numChildren() < 2)
        list->AddItemFromPool(list->numChildren() == 0 ? "ui://Inventory/InventoryItemProfile"
                                                       : "ui://Inventory/InventoryItemText");
    if (auto* profile = dynamic_cast<Inventory::UI_InventoryItemProfile*>(list->GetChildAt(0))) {
        SetText(profile->m_ItemName, item->DisplayName());
        if (profile->m_ItemIcon) profile->m_ItemIcon->SetURL(item->_displayIcon.key());
        SetText(profile->m_ItemCount, loom::Format("x {0}", count));
        if (profile->m_ItemTabType)
            profile->m_ItemTabType->SetSelectedIndex(static_cast<int>(item->ItemTabType()));
    }
    if (auto* text = dynamic_cast<Inventory::UI_InventoryItemText*>(list->GetChildAt(1)))
        SetText(text->m_Description, item->Description());
    while (list->numChildren() > 2) list->RemoveChildToPoolAt(list->numChildren() - 1);
    // The loop above trimmed the list to the two fixed rows, so the previous item's sources are
    // gone. An item with two sources ends up with five children: the fixed two, one
    // InventoryItemSource row and two buttons.
    if (!item->ItemSource().empty()) {
        list->AddItemFromPool("ui://Inventory/InventoryItemSource");
        for (auto source : item->ItemSource())
            if (auto* b = dynamic_cast<Inventory::UI_ItemSourceButton*>(
                    list->AddItemFromPool("ui://Inventory/ItemSourceButton")))
                SetText(b->m_Title, SpacedName(SourceName(source)));
    }
    if (auto* use = _view->m_UseButton) {
        switch (item->ItemTabType()) {
            case EItemTabType::Reincarnation:
                use->SetVisible(true);
                use->SetTitle("Reincarnate");
                break;
            case EItemTabType::LootBox:
                use->SetVisible(true);
                use->SetTitle("Open");
                break;
            case EItemTabType::Consumable:
                use->SetVisible(true);
                use->SetTitle("Use");
                break;
            case EItemTabType::Upgrade:
            case EItemTabType::Shard:
                use->SetVisible(false);
                break;
            default:
                break;
        }
    }
}

void InventoryViewLogic::OnItemTapClicked() {
    auto* list = _view && _view->m_TopBar ? _view->m_TopBar->m_ItemTabButtonList : nullptr;
    if (!list) return;
    auto selection = list->GetSelection();
    if (selection.empty() || selection.front() == _currentTab) return;
    auto tabs = Tabs(_view.get());
    const int next = selection.front();
    if (next < static_cast<int>(tabs.size())) Play(tabs[next], "Select");
    // Must run before _currentTab is overwritten, since it still names the tab being left.
    if (_currentTab < static_cast<int32_t>(tabs.size())) Play(tabs[_currentTab], "Unselect");
    _currentTab = next;
    UpdateInventoryTab();
}

void InventoryViewLogic::OnUseItemButtonClicked() {
    auto index = SelectedEntry();
    if (!index) return;
    const Entry entry = _entries[*index];
    if (!entry.item->CanUseInInventory()) {
        _view->m_UseButton->SetVisible(false);
        _view->m_UseButton->SetTouchable(false);
        return;
    }
    // The popup can outlive this view. The callback holds a weak token that expires with alive_,
    // and it captures the item rather than the entry, because _entries may have been rebuilt by
    // then.
    std::weak_ptr<bool> alive = alive_;
    GenericPopUpHelper::ShowUseItemPopup(entry.item, entry.count,
                                         [this, alive, item = entry.item](int32_t amount) {
                                             if (alive.expired()) return;
                                             auto run = Confirm(item, amount);
                                             (void)run;
                                         });
}

loom::Task<void> InventoryViewLogic::Confirm(const ItemDataSO* item, int32_t amount) {
    loom::Log::Warning(loom::Format("OnUseItemButtonClicked: confirm using item {0} with amount {1}",
                                    item->DisplayName(), amount));
    // Only energy items have a use the backend offers from here; anything
    // else would restore energy with the wrong item.
    if (item->ItemType() != Inventory::Models::EItemType::FUEL) {
        auto popup = std::make_shared<GenericPopupData>();
        popup->SetupPopup(APIs::APIManager::ErrorTitle(), APIs::APIManager::DefaultErrorContent());
        GenericPopUpHelper::ShowPopup(popup);
        co_return;
    }
    // The flag is set before the first await, so a second confirmation during a running request
    // returns here without spending anything.
    if (_using) co_return;
    _using = true;
    std::weak_ptr<bool> alive = alive_;
    loom::ui::nullsafe::Show(_view ? _view->m_Loading : nullptr, true);
    auto call = APIs::APIEnergy::FetchRestoreEnergyWithItem(amount);
    auto answer = co_await call;
    // If the view was destroyed during the wait, no member may be touched, not even to reset
    // _using.
    if (alive.expired()) co_return;
    if (!answer) {
        loom::ui::nullsafe::Show(_view ? _view->m_Loading : nullptr, false);
        _using = false;
        co_return;
    }
    // The new stacks must be in the manager before UpdateInventoryTab reads them below.
    if (auto* m = Inventory::InventoryManager::Instance())
        m->UpdateResourceInventories(answer->resourceInventories);
    auto energy = APIs::APIManager::FetchUpdateEnergy();
    co_await energy;
    if (alive.expired()) co_return;
    // Forgetting the position makes the rebuilt tab select its first row, since the used stack may
    // be gone and the rows shifted.
    _upgradeItemSelectedInstanceID.reset();
    UpdateInventoryTab();
    loom::ui::nullsafe::Show(_view ? _view->m_Loading : nullptr, false);
    _using = false;
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopup(PopupText("UseItemSuccessfulTitle"),
                      loom::Format(PopupText("UseItemSuccessfulContent"), item->DisplayName()));
    GenericPopUpHelper::ShowPopup(popup);
    loom::Log::Warning("OnUseItemButtonClicked: Finished using item " + item->DisplayName());
}

void RegisterInventoryScreen() {
    UIService::SetLogicFactory("InventoryLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager* manager) {
                                   return std::make_shared<InventoryLogic>(data, hub, manager);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::Inventory, [](const ScreenInputs& in) {
        return std::make_shared<InventoryViewLogic>(in);
    });
}

}  // namespace Quillmoor::InventoryUI
