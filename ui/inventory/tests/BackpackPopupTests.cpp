// The backpack popup on a host screen, driven headless: its bindings and
// panels, the toggles and tutorial messages it answers, and what closing it
// while carrying leaves.

#include <gtest/gtest.h>

#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/tests/ScreenTestFixture.h"
#include "core/ui/UIToggleMediator.h"
#include "generated/ui/Backpack.h"
#include "generated/ui/BackpackPrepare.h"
#include "generated/ui/UIBindings.h"
#include "inventory/CraftingManager.h"
#include "inventory/InventoryManager.h"
#include "platform/engine/AssetRef.h"
#include "ui/inventory/BackpackViewLogic.h"
#include "ui/inventory/InventorySystemUI.h"
#include "ui/inventory/InventoryToolbar.h"

namespace Quillmoor::test {
namespace {

using InventoryUI::BackpackViewLogic;
using Binding = InventoryUI::InventorySystemUI;

// A fixture whose item database holds a single item, with a live inventory manager and a host
// component for the popup to open over. Tests change state by opening the popup, clicking or
// publishing events, then read the result from three places: the view, the binder and the
// manager's lists.
class BackpackPopup : public ScreenTest {
protected:
    // The screens are registered before StartScreens, an order the preparation test repeats when
    // it swaps the layout. The item database is filled before the inventory manager is created, so
    // the manager can find it from its first frame on.
    BackpackPopup() {
        loom::Log::SetStderrEnabled(false);
        InventoryUI::InstallInventoryScreens();
        StartScreens();
        PackageManager::AddUIPackage("Backpack");
        stone.itemId = "STONE_1";
        stone._itemType = Inventory::Models::EItemType::CommonReward;
        stone._stackAmountMax = 10;
        data = loom::GameObject::Create("Data")->AddComponent<DataManager>();
        data->_localItems = {&stone};
        manager = loom::GameObject::Create("Inventory")->AddComponent<Inventory::InventoryManager>();
        Frames(1);
        host = Backpack::UI_DragItem::CreateInstance();  // any component stands in for the host screen
        loom::ui::UIRoot::inst()->AddChild(host);
        // The host is both set up and registered as a view. It is the parent the drag icon returns
        // to once a popup over it has closed.
        binder()->SetupInventorySystemUI(host.get());
        binder()->RegisterPopupView(host.get());
        // The hook is static and its lambda captures this fixture, so it has to be cleared before
        // the fixture goes.
        BackpackViewLogic::messageSystem = [this] { return &messages; };
        loom::Log::AddSink(logs);
    }
    // Runs before the base destructor, so the hooks and the log sink are detached while the
    // fixture members they use are still alive.
    ~BackpackPopup() override {
        loom::Log::RemoveSink(logs);
        BackpackViewLogic::messageSystem = nullptr;
        HomeSpaceWidgets::Clear();
        InventoryUI::BackpackViewLogic::messageSystem = nullptr;
        UIService::SetInventorySystemUIFactory(nullptr);
        loom::Log::SetStderrEnabled(true);
    }
    // Asked of UIService on each call rather than stored, because the preparation test shuts the
    // service down and starts it again midway. The cast gives null if the service holds no system
    // of this type.
    Binding* binder() { return dynamic_cast<Binding*>(UIService::inventorySystemUI()); }
    Backpack::UI_BackpackView* View() { return driver.Get<Backpack::UI_BackpackView>("BackpackView"); }
    // Asks for exactly one entry, so a popup listed twice counts as a failure just as a missing
    // one does.
    bool IsOpen() const {
        const auto& open = UIService::viewManager()->openedViewLogicIDs();
        return std::count(open.begin(), open.end(), EViewLogicID::Backpack) == 1;
    }
    // Waits two frames for the view to appear. A non-empty info carries the opening parameters,
    // such as the station the backpack is opened at.
    void Open(ViewInfo info = {}) {
        ViewHelper::AddPopup(EViewLogicID::Backpack, std::move(info), false);
        Frames(2);
        ASSERT_TRUE(View());
    }
    // Sends a toggle-off and gives the popup two frames to act on it. CanToggleOn stays false, so
    // the event only ever asks for closing; the id says whose popup is meant, and an empty one
    // addresses whichever is open.
    void Toggle(EUIToggle toggle, std::string id) {
        ResponseUIToggleEvent e;
        e.UIToggle = toggle;
        e.CanToggleOn = false;
        e.Id = std::move(id);
        hub->Publish(e);
        Frames(2);
    }
    // Reads through the open view, so it may only be called between Open and the toggle that
    // closes the popup.
    loom::ui::UIList* BackpackList() { return View()->m_backpackList->m_listButton; }

    // The database and the slots refer to this object by address, which is why it is a fixture
    // member and not a local of the constructor.
    ItemDataSO stone;
    DataManager* data = nullptr;
    Inventory::InventoryManager* manager = nullptr;
    std::shared_ptr<loom::ui::UIComponent> host;
    loom::dialogue::MessageSystem messages;
    std::shared_ptr<loom::CaptureLogSink> logs = std::make_shared<loom::CaptureLogSink>();
};

TEST_F(BackpackPopup, BindsItsListsAndShowsPanelsByStation) {
    Open();
    EXPECT_TRUE(binder()->isBound("Backpack"));
    EXPECT_TRUE(binder()->isBound("Crafting"));
    EXPECT_FALSE(View()->m_stationPanel->visible());
    EXPECT_FALSE(View()->m_craftingPanel->visible()) << "no recipe to show";
    EXPECT_EQ(BackpackList()->numChildren(), Inventory::InventoryManager::DEFAULT_BACKPACK_SLOT_COUNT);
    EXPECT_EQ(BackpackList()->selectionMode, loom::ui::ListSelectionMode::None);
    EXPECT_EQ(View()->m_craftingPanel->m_craftableList->m_listButton->defaultItem,
              "ui://Backpack/CraftButton");
    EXPECT_EQ(binder()->dragItem()->parent(), View()) << "the drag icon is drawn above the popup";

    // A toggle-off for another station leaves it open; one naming none closes it.
    Toggle(EUIToggle::Station, "other");
    EXPECT_TRUE(IsOpen());
    Toggle(EUIToggle::Station, "");
    EXPECT_FALSE(IsOpen());
    EXPECT_FALSE(binder()->isBound("Backpack"));
    // The icon must leave the popup as it closes, or it would stay attached to a view that is no
    // longer shown.
    EXPECT_EQ(binder()->dragItem()->parent(), host.get());

    // The station id becomes the prefix of the list ids: "S1" binds "S1_StationInput" and
    // "S1_StationOutput". With a station the station panel takes the place of the hidden crafting
    // panel.
    Open({{"StationInstanceId", std::string("S1")}});
    EXPECT_TRUE(View()->m_stationPanel->visible());
    EXPECT_FALSE(View()->m_craftingPanel->visible());
    EXPECT_TRUE(binder()->isBound("S1_StationInput"));
    EXPECT_TRUE(binder()->isBound("S1_StationOutput"));
    Toggle(EUIToggle::Station, "S1");
    EXPECT_FALSE(IsOpen());
    // The log line shows that the matching id closed the popup, and not some other path.
    EXPECT_TRUE(logs->Contains("S1: Toggle off instruction received! ExitBackpack()"));
    EXPECT_FALSE(binder()->isBound("S1_StationInput"));
}

TEST_F(BackpackPopup, TutorialMessagesReachItOnlyWhileOpen) {
    Open();
    auto* mode = View()->m_TutorialMode;
    messages.Send({}, "Tutorial", "DragItem");
    EXPECT_EQ(mode->selectedPage(), "DragItem");
    // The text is the same as before and only the channel differs, so the page falling back to
    // "None" shows that the channel is checked as well as the text.
    messages.Send({}, "Common", "DragItem");
    EXPECT_EQ(mode->selectedPage(), "None");
    Toggle(EUIToggle::Backpack, "");
    EXPECT_FALSE(IsOpen());
    // A listener left behind would let a later message reach a popup that has closed.
    EXPECT_EQ(messages.ListenerCount(), 0u);
}

TEST_F(BackpackPopup, TheTidyUpButtonTidiesTheBackpack) {
    auto* backpack = manager->GetInventoryList("Backpack");
    // The arguments are item, amount and slot: 2 stones go to slot 3 and 3 stones to slot 7.
    // Tidying merges them into slot 0 as 2 + 3 = 5, which fits the stack limit of 10.
    backpack->AddNewItemByIndex(&stone, 2, 3);
    backpack->AddNewItemByIndex(&stone, 3, 7);
    Open();
    ASSERT_TRUE(driver.Click("BackpackView/backpackList/TidyUpButton"));
    // An empty slot is read as 0, so a failed tidy-up shows as a wrong amount instead of a null
    // dereference.
    EXPECT_EQ(backpack->SlotAt(0) ? backpack->SlotAt(0)->Amount() : 0, 5);
    EXPECT_FALSE(backpack->SlotAt(7));
    auto* amount = dynamic_cast<Backpack::UI_SlotButton*>(BackpackList()->GetChildAt(0))->m_amount;
    EXPECT_EQ(amount->text(), "5") << "the slots show the tidied list";
    Toggle(EUIToggle::Backpack, "");
}

TEST_F(BackpackPopup, ClosingWhileCarryingPutsTheItemsBack) {
    manager->GetInventoryList("Backpack")->AddNewItemByIndex(&stone, 5, 0);
    Open();
    auto* slot = BackpackList()->GetChildAt(0);
    const auto at = slot->globalRect().center();
    auto* root = loom::ui::UIRoot::inst();
    // The pointer is moved over the slot before the press. Button 1 is the right button, which
    // picks up half of the stack, rounded down: 5 / 2 = 2 on the pointer and 3 left in the slot.
    root->PointerMove(at);
    root->TouchBegin(at, 0, 1);
    root->TouchEnd(at, 0);
    ASSERT_TRUE(manager->IsDraggingItem());
    EXPECT_EQ(manager->DragItem()->Amount(), 2);
    // The popup closes with 2 stones still on the pointer. They have to rejoin the 3 in slot 0,
    // giving 5 again, or closing would lose items.
    Toggle(EUIToggle::Backpack, "");
    EXPECT_FALSE(manager->IsDraggingItem());
    EXPECT_EQ(manager->GetInventoryList("Backpack")->SlotAt(0)->Amount(), 5);
}

// Resolves assets from a map by key alone. The requested type is ignored and the result is a bare
// pointer, so each entry must really be of the type its key is asked for; an unknown key gives
// null.
struct Items : loom::AssetResolver {
    std::map<std::string, void*> assets;
    void* Resolve(std::type_index, std::string_view key) override {
        auto it = assets.find(std::string(key));
        return it == assets.end() ? nullptr : it->second;
    }
};

TEST_F(BackpackPopup, CraftingStartsOnceAndAClickOnARecipeCrafts) {
    Items items;
    ItemDataSO brick;
    brick.itemId = "BRICK_1";
    brick._itemType = Inventory::Models::EItemType::CommonReward;
    brick._stackAmountMax = 10;
    // The product needs an entry in the item database as well as in the resolver, since the recipe
    // names it only by its key.
    data->_localItems.push_back(&brick);
    items.assets = {{"STONE_1", &stone}, {"BRICK_1", &brick}};
    loom::AssetResolver::SetCurrent(&items);
    RecipeDataSO recipe;
    // One brick costs two stones. The backpack starts with 5 stones, so a single craft leaves 5 -
    // 2 = 3 and adds 1 brick.
    recipe._product = ItemAmountPair{loom::AssetRef<ItemDataSO>("BRICK_1"), 1};
    recipe._ingredients = {ItemAmountPair{loom::AssetRef<ItemDataSO>("STONE_1"), 2}};
    auto* crafting = manager->gameObject()->AddComponent<Inventory::CraftingManager>();
    crafting->_recipeDataList = {&recipe};
    auto* backpack = manager->GetInventoryList("Backpack");
    backpack->AddNewItemByIndex(&stone, 5, 0);

    Open();
    auto* list = View()->m_craftingPanel->m_craftableList->m_listButton;
    ASSERT_EQ(list->numChildren(), 1);
    EXPECT_TRUE(View()->m_craftingPanel->visible());
    EXPECT_FALSE(list->GetChildAt(0)->draggable());
    auto* root = loom::ui::UIRoot::inst();
    const auto at = list->GetChildAt(0)->globalRect().center();
    Frames(3, 1.0);
    root->TouchBegin(at, 0, 0);
    root->TouchEnd(at, 0);
    EXPECT_EQ(backpack->CheckItemAmount("STONE_1"), 3);
    // The product may land in the backpack or in the toolbar, so both are counted and the test
    // does not depend on which is filled first.
    EXPECT_EQ(backpack->CheckItemAmount("BRICK_1") +
                  manager->GetInventoryList("Toolbar")->CheckItemAmount("BRICK_1"),
              1);
    Toggle(EUIToggle::Backpack, "");
    // Opening a second time must not list the recipe again: the one recipe still gives one button,
    // not two.
    Open();
    EXPECT_EQ(View()->m_craftingPanel->m_craftableList->m_listButton->numChildren(), 1) << "started once";
    Toggle(EUIToggle::Backpack, "");
    // The resolver points at the local items object, so it is cleared before that goes out of
    // scope.
    loom::AssetResolver::SetCurrent(nullptr);
}

TEST_F(BackpackPopup, ThePreparationLayoutBindsItsListsAndTakesOnlyThoseAwayWithIt) {
    // Opened by a screen that registers it under its own id.
    InventoryUI::RegisterBackpackPrepareScreen(EViewLogicID::Backpack);
    // The restart follows the new registration, which outlives the shutdown. The host then has to
    // be set up and registered again, as in the constructor.
    UIService::Shutdown();
    StartScreens();
    PackageManager::AddUIPackage("BackpackPrepare");
    binder()->SetupInventorySystemUI(host.get());
    binder()->RegisterPopupView(host.get());
    auto toolbar = Backpack::UI_InventoryList::CreateInstance();
    host->AddChild(toolbar);
    // The host binds "Toolbar" before the popup opens. The popup's own attempt to bind that id is
    // then refused with the logged error, and the host's list stays bound.
    binder()->RegisterInventoryList_InventoryList("Toolbar", toolbar.get(), {}, nullptr);
    manager->GetInventoryList("Backpack")->AddNewItemByIndex(&stone, 4, 0);

    ViewHelper::AddPopup(EViewLogicID::Backpack, {}, false);
    Frames(2);
    auto* view = driver.Get<BackpackPrepare::UI_BackpackPrepareView>("BackpackPrepareView");
    ASSERT_TRUE(view) << driver.Dump();
    // Takes a plain component and casts it to the list type, so one helper serves both lists of
    // this layout.
    auto list = [](loom::ui::UIComponent* c) {
        return dynamic_cast<Backpack::UI_InventoryList*>(c)->m_listButton;
    };
    for (auto [id, own] :
         {std::pair{"Backpack", list(view->m_backpackList)}, {"Inventory", list(view->m_inventoryList)}}) {
        EXPECT_EQ(binder()->boundList(id), own) << id;
        EXPECT_EQ(own->selectionMode, loom::ui::ListSelectionMode::None) << id;
    }
    EXPECT_EQ(list(view->m_backpackList)->numChildren(),
              Inventory::InventoryManager::DEFAULT_BACKPACK_SLOT_COUNT);
    EXPECT_EQ(binder()->boundList("Toolbar"), toolbar->m_listButton) << "the host keeps its toolbar";
    EXPECT_TRUE(logs->Contains("Toolbar is already existed in InventoryUIData."));
    // Unlike the normal backpack popup, this layout leaves the drag icon on the host while it is
    // open.
    EXPECT_EQ(binder()->dragItem()->parent(), host.get());

    ASSERT_TRUE(driver.Click("BackpackPrepareView/BackButton"));
    Frames(2);
    EXPECT_FALSE(IsOpen());
    EXPECT_FALSE(binder()->isBound("Backpack")) << "its lists are gone with it";
    EXPECT_FALSE(binder()->isBound("Inventory"));
    EXPECT_EQ(binder()->boundList("Toolbar"), toolbar->m_listButton);
    EXPECT_EQ(binder()->dragItem()->parent(), host.get());
    // A refill now reaches live lists only (the host screen holds its own
    // package in the game; here the closing layout took it along).
    PackageManager::AddUIPackage("Backpack");
    binder()->RequestData();
    // The refill reaches the toolbar, the one list still bound, and gives it a button for each of
    // its slots.
    EXPECT_EQ(toolbar->m_listButton->numChildren(), Inventory::InventoryManager::DEFAULT_Toolbar_SLOT_COUNT);
    // Puts the normal layout back under the Backpack id, because a registration outlasts the
    // service that was running when it was made.
    InventoryUI::RegisterBackpackScreen();
}

}  // namespace
}  // namespace Quillmoor::test
