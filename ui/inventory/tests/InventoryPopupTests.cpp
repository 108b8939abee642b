// The inventory popup over the loopback backend: its tabs, the profile of the
// selected entry, new-item marks, and what its use button leads to.

#include <gtest/gtest.h>

#include "backend/client/API.h"
#include "backend/tests/FacadeTestSupport.h"
#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "generated/ui/Inventory.h"
#include "generated/ui/UseItemPopup.h"
#include "inventory/InventoryEvents.h"
#include "inventory/InventoryManager.h"
#include "ui/inventory/InventoryViewLogic.h"
#include "ui/inventory/UseItemPopupViewLogic.h"

namespace Quillmoor::testing {
namespace {

using EItemType = Inventory::Models::EItemType;
using EItemTabType = Inventory::Models::EItemTabType;
using InventoryUI::InventoryViewLogic;

// Runs the popup against three owned items in two tab groups: CR_1 under Upgrade, FISH_7 and
// FUEL_001 under Consumable. With tab 0 selected they appear in that order as entries 0, 1 and 2,
// which the tests rely on when selecting by index.
class InventoryPopup : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = "token-of-alice";
        // The service is shut down first so that both screens are registered before Initialize
        // starts it again.
        UIService::Shutdown();
        InventoryUI::RegisterInventoryScreen();
        InventoryUI::RegisterUseItemPopupScreen();
        UIService::Initialize(nullptr, nullptr);
        for (const char* p : {"Backpack", "MailBox", "UseItemPopup", "Inventory"})
            PackageManager::AddUIPackage(p);
        Define(common, "CR_1", EItemType::CommonReward, EItemTabType::Upgrade);
        common._itemSource = {Inventory::Models::EItemSource::BattlePass,
                              Inventory::Models::EItemSource::Multiplayer};
        Define(fish, "FISH_7", EItemType::Fishy, EItemTabType::Consumable);
        fish._isConsumable = true;
        Define(fuel, "FUEL_001", EItemType::FUEL, EItemTabType::Consumable);
        auto* data = loom::GameObject::Create("Data")->AddComponent<DataManager>();
        data->_localItems = {&common, &fish, &fuel};
        inventory = loom::GameObject::Create("Inventory")->AddComponent<Inventory::InventoryManager>();
        // Amounts are keyed first by item type name and then by item id. The tests read them back
        // from the screen: 4 as "x 4", 3 as "x 3" and the fuel's 5 in the refuel panel.
        ResourceInventories r;
        r["CommonReward"]["CR_1"] = ResourceInventoryItem{"CR_1", 4};
        r["Fishy"]["FISH_7"] = ResourceInventoryItem{"FISH_7", 3};
        r["FUEL"]["FUEL_001"] = ResourceInventoryItem{"FUEL_001", 5};
        inventory->UpdateResourceInventories(r);
        InventoryViewLogic::isItemNew = [this](const std::string& id) { return newItems.count(id) > 0; };
        // Both subscriptions write to the same vector, item ids from one and the word "check" from
        // the other, so a test can compare exactly which events came and in what order.
        tokens.push_back(hub->GetMessageHub().Subscribe<OnViewedItemEvent>(
            [this](const OnViewedItemEvent& e) { viewed.push_back(e.ItemID); }));
        tokens.push_back(
            hub->GetMessageHub().Subscribe<CheckInventoryEvent>([this] { viewed.push_back("check"); }));
    }
    // The handlers and the isItemNew hook capture this fixture, so they are removed before the
    // base class tears down the rest.
    void TearDown() override {
        hub->GetMessageHub().Unsubscribe(tokens);
        InventoryViewLogic::isItemNew = nullptr;
        FacadeTest::TearDown();
    }
    // Only items of the Consumable tab may be used from the inventory, which is why the tests
    // expect no use button for CR_1 and one for the fish.
    static void Define(ItemDataSO& item, const char* id, EItemType type, EItemTabType tab) {
        item.itemId = id;
        item._itemType = type;
        item._itemTabType = tab;
        item._canUseInInventory = tab == EItemTabType::Consumable;
    }
    Inventory::UI_InventoryView* View() { return driver.Get<Inventory::UI_InventoryView>("InventoryView"); }
    void Open() {
        ViewHelper::AddPopup(EViewLogicID::Inventory, {}, false);
        ASSERT_TRUE(Pump([this] { return View() != nullptr; }));
    }
    // The selection is set first because the event is raised with an empty context; the handler
    // can learn the chosen index only from the list itself.
    void Select(loom::ui::UIList* list, int index) {
        list->ClearSelection();
        list->AddSelection(index);
        loom::ui::EventContext c;
        list->onClickItem.Call(c);
    }
    // Raises the click handlers directly, without pointer input or hit testing, so a test must
    // check by itself that the button is visible.
    void Click(loom::ui::UIObject* o) {
        loom::ui::EventContext c;
        o->onClick.Call(c);
    }
    int Entries() { return View()->m_ItemList->numChildren(); }
    // The profile is the first child of the profile list; the item's text and sources follow it.
    std::string Profile() {
        return dynamic_cast<Inventory::UI_InventoryItemProfile*>(View()->m_ProfileList->GetChildAt(0))
            ->m_ItemCount->text();
    }

    ItemDataSO common, fish, fuel;
    Inventory::InventoryManager* inventory = nullptr;
    std::set<std::string> newItems;
    std::vector<std::string> viewed;
    TokenList tokens;
};

TEST_F(InventoryPopup, TabsListTheirGroupsAndAnEmptyTabShowsTheText) {
    newItems = {"FISH_7"};
    Open();
    EXPECT_EQ(viewed, std::vector<std::string>{"CR_1"}) << "entry 0 is selected on opening";
    auto* tabs = View()->m_TopBar->m_ItemTabButtonList;
    struct Case {
        int tab;
        int entries;
    };
    // Tab 0 lists all 3 items, tab 1 the upgrade item alone and tab 4 the two consumables. Tabs 2
    // and 5 have no items, so there the text takes the place of the list.
    for (const Case& c : {Case{0, 3}, Case{1, 1}, Case{2, 0}, Case{4, 2}, Case{5, 0}}) {
        SCOPED_TRACE(c.tab);
        Select(tabs, c.tab);
        EXPECT_EQ(Entries(), c.entries);
        EXPECT_EQ(View()->m_EmptyText->visible(), c.entries == 0);
        EXPECT_EQ(View()->m_ItemList->visible(), c.entries > 0);
    }
    // An index without items gives an empty list rather than an error.
    EXPECT_TRUE(InventoryViewLogic::GetInventoryItems(6).empty());
    // Tab 0 and tab 4 hold the new fish.
    auto mark = [&](int k) {
        // The page index of the tab's controller: 1 shows the new-item mark and 0 hides it.
        return dynamic_cast<Inventory::UI_ItemTabButton*>(tabs->GetChildAt(k))->m_hasNew->selectedIndex();
    };
    EXPECT_EQ(mark(0), 1);
    EXPECT_EQ(mark(1), 0);
    EXPECT_EQ(mark(4), 1);
    // A space goes before a capital inside the name, so "BattlePass" is split, while "Multiplayer"
    // has none and is left as it is.
    EXPECT_EQ(InventoryViewLogic::SpacedName("BattlePass"), "Battle Pass");
    EXPECT_EQ(InventoryViewLogic::SpacedName("Multiplayer"), "Multiplayer");
}

TEST_F(InventoryPopup, ProfileShowsTheSelectedEntryWithItsSourcesAndUseButton) {
    Open();
    EXPECT_EQ(Profile(), "x 4");
    auto* profile = View()->m_ProfileList;
    ASSERT_EQ(profile->numChildren(), 5) << "profile, text, header and two sources";
    // The sources begin at index 3, after the profile, the text and the header, and keep the order
    // in which the item lists them.
    EXPECT_EQ(dynamic_cast<Inventory::UI_ItemSourceButton*>(profile->GetChildAt(3))->m_Title->text(),
              "Battle Pass");
    EXPECT_FALSE(View()->m_UseButton->visible()) << "an upgrade item";
    // Entry 1 is the fish. It has no sources, so the header goes too and only the profile and the
    // text remain.
    Select(View()->m_ItemList, 1);
    EXPECT_EQ(Profile(), "x 3");
    EXPECT_EQ(profile->numChildren(), 2);
    EXPECT_TRUE(View()->m_UseButton->visible());
    EXPECT_EQ(View()->m_UseButton->title(), "Use");

    // Back publishes the check before the popup goes.
    viewed.clear();
    Click(View()->m_MyInventoryBackButton);
    EXPECT_EQ(viewed, std::vector<std::string>{"check"});
    EXPECT_TRUE(Pump([this] { return View() == nullptr; }));
}

TEST_F(InventoryPopup, AFishSpendsNothingAndFuelOpensTheFuelPanel) {
    Open();
    Select(View()->m_ItemList, 1);
    Click(View()->m_UseButton);
    auto popup = [this] { return driver.Get<UseItemPopup::UI_UseItemPopupView>("UseItemPopupView"); };
    // The popup may not exist yet during the first rounds of pumping, so the condition tests it
    // before looking at its panel.
    ASSERT_TRUE(Pump([&] { return popup() && popup()->m_ConsumableItem->visible(); }));
    EXPECT_EQ(popup()->m_itemType->selectedPage(), "ConsumableItem");
    Click(popup()->m_ConsumableItem->m_UseButton);
    ASSERT_TRUE(Pump([this] { return PopupOpen(); })) << "the error popup";
    // The error comes up without any request having been sent to the restore-energy endpoint, so
    // nothing is spent on the backend.
    EXPECT_TRUE(RequestsTo("POST", "/game/restore-energy-with-item").empty());
    ClosePopup();

    // Entry 2 is the fuel, whose use leads to the "RestoreFuel" page instead of the consumable
    // one.
    Select(View()->m_ItemList, 2);
    Click(View()->m_UseButton);
    ASSERT_TRUE(Pump([&] { return popup() && popup()->m_ChestView->visible(); }));
    EXPECT_EQ(popup()->m_itemType->selectedPage(), "RestoreFuel");
    EXPECT_EQ(popup()->m_RestoreFuelPanel->m_OwnedFuelAmount->text(), "5");
}

}  // namespace
}  // namespace Quillmoor::testing
