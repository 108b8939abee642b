/*
 * Runs the backpack popup and a preparation layout, both of which bind their list widgets to
 * string ids in the shared inventory binder. On opening, the backpack popup learns its station id
 * first, since that decides which lists exist and what they are called, then registers the lists,
 * starts crafting, requests data and fills the recipes. While it is open, hub events refill the
 * recipes, rename the station or close the popup. On removal, the bindings are taken off before
 * the view pointer is dropped. The recipe list is static and outlives any single popup.
 */
#include "ui/inventory/BackpackViewLogic.h"

#include "core/hub/events/InventoryEvents.h"
#include "core/services/AudioService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/util/MouseCursor.h"
#include "generated/ui/Backpack.h"
#include "generated/ui/BackpackPrepare.h"
#include "inventory/CraftingManager.h"
#include "inventory/InventoryEvents.h"
#include "inventory/InventoryList.h"
#include "inventory/InventoryManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "ui/inventory/InventorySystemUI.h"

namespace Quillmoor::InventoryUI {

// The owner is only compared as an address, never dereferenced. When another manager appears, the
// old list is destroyed and a new one made, so a reference from an earlier call must not be kept
// across that change.
InventoryList& BackpackViewLogic::CraftingList() {
    // One list per inventory manager, which lives for the whole run.
    static std::unique_ptr<InventoryList> list;
    static const void* owner = nullptr;
    const void* manager = Inventory::InventoryManager::Instance();
    if (!list || owner != manager) {
        list = std::make_unique<InventoryList>("Crafting", Inventory::Models::EInventoryType::Crafting, 0);
        owner = manager;
    }
    return *list;
}

// Looks for the crafting component on the manager's own object and adds it only if it is missing,
// so later openings find the same one. Without a manager nothing is started and no click handler
// is set.
void BackpackViewLogic::StartCrafting() {
    auto* manager = Inventory::InventoryManager::Instance();
    if (!manager) return;
    auto* crafting = manager->gameObject()->GetComponent<Inventory::CraftingManager>();
    if (!crafting) crafting = manager->gameObject()->AddComponent<Inventory::CraftingManager>();
    crafting->Init(manager, &CraftingList());
    if (_inventorySystem)
        _inventorySystem->SetSlotClickHandler("Crafting", [](int32_t index, bool shift) {
            // The handler captures nothing and looks up the manager and component at each click,
            // so it holds no pointer that could go stale between opening and click.
            auto* m = Inventory::InventoryManager::Instance();
            auto* c = m ? m->gameObject()->GetComponent<Inventory::CraftingManager>() : nullptr;
            if (c) c->CraftItem(index, shift);
        });
}

BackpackViewLogic::BackpackViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id) {}

// Covers a popup destroyed without OnBeforeRemove; after that call the pointer is null and nothing
// happens here.
BackpackViewLogic::~BackpackViewLogic() {
    if (_messages) _messages->RemoveListener(this);
}

void BackpackViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    ViewLogic::CreatePopup(viewInfo);
    _backpackView = RootAs<Backpack::UI_BackpackView>();
    AudioService::PostEvent("Play_BackPackOpen");
    _messages = messageSystem ? messageSystem() : nullptr;
    if (_messages) {
        _messages->AddListener(this, "Common", "DragItem");
        _messages->AddListener(this, "Tutorial", "DragItem");
    }
    // Must run before InitInventorySystem, which registers the station lists only if this id is
    // set and builds their names from it. Without the value the popup opens as a plain backpack.
    if (auto station = Info<std::string>("StationInstanceId")) {
        _stationInstanceId = *station;
        // The station panel is shown before the crafting panel is decided, because
        // SetCraftingPanelVisibility hides the recipes whenever it finds the station panel
        // visible.
        if (_backpackView && _backpackView->m_stationPanel) _backpackView->m_stationPanel->SetVisible(true);
        SetCraftingPanelVisibility();
    }
    if (messageHub) {
        tokenList.push_back(messageHub->Subscribe<ResponseUIToggleEvent>(
            [this](const ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
        tokenList.push_back(messageHub->Subscribe<UIPageUpdateEvent>([this] {
            // Refill first, then decide visibility: the decision counts the buttons this fill has
            // just produced.
            if (_inventorySystem) _inventorySystem->FillList("Crafting", CraftingList());
            SetCraftingPanelVisibility();
        }));
        tokenList.push_back(
            messageHub->Subscribe<UpdateInventoryIdInUIEvent>([this](const UpdateInventoryIdInUIEvent& e) {
                // The ids have the form that StationList builds. With station "box7", a pair from
                // "box7_StationInput" to "box9_StationInput" matches, and the text before the
                // first underscore, "box9", becomes the new id. Later names built by StationList
                // then follow it.
                for (const auto& [from, to] : e.OldToNewInventoryIds)
                    if (_stationInstanceId && from.find(*_stationInstanceId) != std::string::npos)
                        _stationInstanceId = to.substr(0, to.find('_'));
                if (_inventorySystem) _inventorySystem->UpdateInventoryIdInUIEvent(e.OldToNewInventoryIds);
            }));
    }
    // Comes after the subscriptions, so an update published while the data is being requested
    // already reaches this popup.
    InitInventorySystem();
    MouseCursor::ToHand();
}

void BackpackViewLogic::InitInventorySystem() {
    // The cast gives null if the service is unset or of another type. The popup then stays open
    // without lists, which is why the other methods test this pointer before using it.
    _inventorySystem = dynamic_cast<InventorySystemUI*>(UIService::inventorySystemUI());
    if (!_inventorySystem || !_backpackView) return;
    _inventorySystem->RegisterPopupView(_backpackView.get());
    ListStyle backpack;
    backpack.SlotAlpha = 0.5f;
    backpack.SelectionMode = loom::ui::ListSelectionMode::None;
    _inventorySystem->RegisterInventoryList_InventoryList("Backpack", _backpackView->m_backpackList, {},
                                                          &backpack);
    ListStyle crafting;
    crafting.SlotAlpha = 0.5f;
    // Recipes are clicked, not dragged: the click handler registered under the same "Crafting" id
    // does the crafting.
    crafting.IsSlotDraggable = false;
    crafting.SelectionMode = loom::ui::ListSelectionMode::None;
    crafting.AlignType = ListAlignType::Left;
    auto* craftable =
        _backpackView->m_craftingPanel ? _backpackView->m_craftingPanel->m_craftableList : nullptr;
    _inventorySystem->RegisterInventoryList_InventoryList("Crafting", craftable, "ui://Backpack/CraftButton",
                                                          &crafting);
    // For station "box7" the two lists are called "box7_StationInput" and "box7_StationOutput", so
    // the ids of different stations stay apart. Output slots can't be dragged.
    if (_stationInstanceId) {
        auto* station = _backpackView->m_stationPanel;
        ListStyle input;
        input.SelectionMode = loom::ui::ListSelectionMode::None;
        _inventorySystem->RegisterInventoryList_InventoryList(StationList("StationInput"),
                                                              station ? station->m_inputList : nullptr,
                                                              "ui://Backpack/CDButton", &input);
        ListStyle output;
        output.IsSlotDraggable = false;
        output.SelectionMode = loom::ui::ListSelectionMode::None;
        _inventorySystem->RegisterInventoryList_InventoryList(
            StationList("StationOutput"), station ? station->m_outputList : nullptr, {}, &output);
    }
    // The order matters: crafting is initialised with the list, data is requested, the list is put
    // on screen, and only then can the buttons be counted for visibility.
    StartCrafting();
    _inventorySystem->RequestData();
    _inventorySystem->FillList("Crafting", CraftingList());
    SetCraftingPanelVisibility();
}

// A visible station panel takes precedence over the recipes. Otherwise the panel shows only with
// at least one button in the list; a missing or empty list hides it. Nothing here watches the
// list, so call this again after a fill.
void BackpackViewLogic::SetCraftingPanelVisibility() {
    if (!_backpackView || !_backpackView->m_craftingPanel) return;
    auto* station = _backpackView->m_stationPanel;
    if (station && station->visible()) {
        _backpackView->m_craftingPanel->SetVisible(false);
        return;
    }
    auto* list = _backpackView->m_craftingPanel->m_craftableList;
    const bool any = list && list->m_listButton && list->m_listButton->numChildren() > 0;
    _backpackView->m_craftingPanel->SetVisible(any);
}

// "Tutorial" shows the drag lesson and "Common" ends it; other messages leave the page as it is.
// The view is tested because it is released on removal.
void BackpackViewLogic::OnMessage(const loom::dialogue::MessageArgs& args) {
    if (!_backpackView || !_backpackView->m_TutorialMode || args.parameter != "DragItem") return;
    if (args.message == "Common") _backpackView->m_TutorialMode->SetSelectedPage("None");
    if (args.message == "Tutorial") _backpackView->m_TutorialMode->SetSelectedPage("DragItem");
}

void BackpackViewLogic::OnResponseUIToggleEvent(const ResponseUIToggleEvent& e) {
    // An empty id closes the popup whether or not it was opened for a station, while a given id
    // closes only the popup of that station: one opened for "box7" ignores a request for "box9".
    // Events that allow toggling on are ignored in both branches.
    if (e.UIToggle == EUIToggle::Station && !e.CanToggleOn &&
        (e.Id.empty() || (_stationInstanceId && e.Id == *_stationInstanceId))) {
        // An empty event id can arrive with no station set, hence the fallback instead of reading
        // the optional directly.
        loom::Log::Info(_stationInstanceId.value_or("") +
                        ": Toggle off instruction received! ExitBackpack()");
        ExitBackpack();
    } else if (e.UIToggle == EUIToggle::Backpack && !e.CanToggleOn) {
        ExitBackpack();
    }
}

// The closing sound belongs to this path only; OnBeforeRemove plays none itself, so a popup
// removed by another route does not get it from here.
void BackpackViewLogic::ExitBackpack() {
    AudioService::PostEvent("Play_BackPackClose");
    CallRemoveSelf();
}

void BackpackViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    if (_messages) _messages->RemoveListener(this);
    // Cleared so that the destructor does not remove the listener a second time.
    _messages = nullptr;
    // The handler sits in the shared binder, which outlives this popup, so it has to be taken off
    // explicitly.
    if (_inventorySystem) _inventorySystem->SetSlotClickHandler("Crafting", nullptr);
    if (_inventorySystem)
        _inventorySystem->UnregisterPopupView(
            _backpackView.get(),
            {"Backpack", "Crafting", StationList("StationInput"), StationList("StationOutput")});
    MouseCursor::ToCrosshair();
    // Released last, since unregistering above still needs the view's pointer.
    _backpackView.reset();
}

BackpackPrepareViewLogic::BackpackPrepareViewLogic(std::shared_ptr<SystemLogic> systemLogic, IMessageHub* hub,
                                                   std::string packageName, std::string viewName,
                                                   EViewLogicID id, InventoryManager* inventoryManager)
    : ViewLogic(std::move(systemLogic), hub, std::move(packageName), std::move(viewName), id),
      _inventoryManager(inventoryManager) {}

void BackpackPrepareViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    ViewLogic::CreatePopup(viewInfo);
    _backpackPrepareView = RootAs<BackpackPrepare::UI_BackpackPrepareView>();
    if (_backpackPrepareView && _backpackPrepareView->m_BackButton)
        _backpackPrepareView->m_BackButton->onClick.Set([this] { BackButtonOnClick(); });
    InitInventorySystem();
}

// Registration and unbinding both read these pairs, so the two can't drift apart. An entry is null
// if the layout's child is missing or of another type, and the result is empty once the view is
// released.
std::vector<std::pair<std::string, Backpack::UI_InventoryList*>> BackpackPrepareViewLogic::Lists() const {
    if (!_backpackPrepareView) return {};
    auto list = [](loom::ui::UIComponent* c) { return dynamic_cast<Backpack::UI_InventoryList*>(c); };
    return {{"Backpack", list(_backpackPrepareView->m_backpackList)},
            {"Inventory", list(_backpackPrepareView->m_inventoryList)},
            {"Toolbar", list(_backpackPrepareView->m_toolbarList)}};
}

void BackpackPrepareViewLogic::InitInventorySystem() {
    _inventorySystem = dynamic_cast<InventorySystemUI*>(UIService::inventorySystemUI());
    if (!_inventorySystem || !_backpackPrepareView) return;
    for (const auto& [id, list] : Lists()) {
        ListStyle style;
        style.SelectionMode = loom::ui::ListSelectionMode::None;
        _inventorySystem->RegisterInventoryList_InventoryList(id, list, {}, &style);
    }
    _inventorySystem->RequestData();
}

void BackpackPrepareViewLogic::BackButtonOnClick() {
    // Dropping the pointer here loses no cleanup, because OnBeforeRemove asks the service for the
    // binder again.
    _inventorySystem = nullptr;
    CallRemoveSelf();
}

// Unbinding must come before the view is reset, as Lists returns nothing without it. Null entries
// are skipped because their button can't be read.
void BackpackPrepareViewLogic::OnBeforeRemove() {
    // The lists go with the view: a binding left on them would be filled
    // after they are gone. Bindings of the same ids by other screens stay.
    if (auto* binder = dynamic_cast<InventorySystemUI*>(UIService::inventorySystemUI()))
        for (const auto& [id, list] : Lists())
            if (list) binder->UnbindList(id, list->m_listButton);
    _inventorySystem = nullptr;
    ViewLogic::OnBeforeRemove();
    _backpackPrepareView.reset();
}

void RegisterBackpackPrepareScreen(EViewLogicID id) {
    // The id is captured by value, since the factory runs long after this call has returned. It
    // serves both as the registry key and as the id of the screen created.
    UIService::SetViewLogicFactory(id, [id](const ScreenInputs& in) {
        return std::make_shared<BackpackPrepareViewLogic>(in.logic, in.hub, "BackpackPrepare",
                                                          "BackpackPrepareView", id, in.inventoryManager);
    });
}

void RegisterBackpackScreen() {
    // The factory makes a new popup object on each call; only the recipe list carries over between
    // them.
    UIService::SetViewLogicFactory(EViewLogicID::Backpack, [](const ScreenInputs& in) {
        return std::make_shared<BackpackViewLogic>(in);
    });
}

}  // namespace Quillmoor::InventoryUI
