// The slot binder against the real inventory manager and the "Backpack"
// package, driven through the stage as a player's pointer would.

#include <gtest/gtest.h>

#include <set>

#include "core/boot/GameInit.h"
#include "core/data/ItemDefinitions.h"
#include "generated/ui/Backpack.h"
#include "generated/ui/UIBindings.h"
#include "inventory/InventoryManager.h"
#include "inventory/tests/InventoryTestSupport.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "ui/inventory/InventorySystemUI.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using Quillmoor::Inventory::InventoryManager;
using Binding = Quillmoor::InventoryUI::InventorySystemUI;

namespace {

// Drives a binder directly, without the popup's view logic around it. Gestures go in through the
// UI root; the tests then compare what the manager holds, what the slots contain and what the
// binder says about the carry.
class Binder : public ItemFixture {
protected:
    void SetUp() override {
        ItemFixture::SetUp();
        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        BindAllUIPackages();
        ASSERT_TRUE(loom::ui::UIPackage::AddPackage("ui/Backpack/Backpack"));
        manager = loom::GameObject::Create("Inventory")->AddComponent<InventoryManager>();
        // The manager gets one frame after its creation before it is asked for the backpack list.
        engine.RunFrame();
        backpack = manager->GetInventoryList("Backpack");
        root = loom::ui::UIRoot::inst();
        view = Backpack::UI_BackpackView::CreateInstance();
        root->AddChild(view);
        binder = std::make_unique<Binding>();
        // The view serves as both host and popup here, so the drag icon has the same parent
        // whether a popup is registered or not.
        binder->SetupInventorySystemUI(view.get());
        binder->RegisterPopupView(view.get());
        ListStyle style;
        style.SlotAlpha = 0.5f;
        style.SelectionMode = loom::ui::ListSelectionMode::None;
        binder->RegisterInventoryList_InventoryList("Backpack", view->m_backpackList, {}, &style);
        loom::Log::AddSink(logs);
    }
    // The binder goes first, while the view and the manager it works on still exist. The mobile
    // hook is static and would otherwise carry over into later tests.
    void TearDown() override {
        loom::Log::RemoveSink(logs);
        GameInit::links().isMobile = nullptr;
        binder.reset();
        root->RemoveChild(view.get());
        loom::Object::Destroy(manager->gameObject());
        ItemFixture::TearDown();
    }
    // Empties the slot before adding, so the amount is exact and does not stack onto an earlier
    // one. A null item leaves the slot empty.
    void SetSlot(int32_t i, ItemDataSO* item, int32_t amount) {
        backpack->RemoveItemByIndex(i);
        if (item) backpack->AddNewItemByIndex(item, amount, i);
    }
    // Sets slots from 0 upwards and leaves those past the end of the given list as they were. The
    // lists are refreshed once at the end, after all slots have changed.
    void Fill(std::vector<std::pair<ItemDataSO*, int32_t>> slots) {
        for (size_t i = 0; i < slots.size(); ++i)
            SetSlot(static_cast<int32_t>(i), slots[i].first, slots[i].second);
        binder->RequestData();
    }
    loom::ui::UIList* list() const { return view->m_backpackList->m_listButton; }
    loom::Vector2 At(int slot) const { return list()->GetChildAt(slot)->globalRect().center(); }
    // A point away from every slot, used to release a carry over nothing.
    static constexpr loom::Vector2 Nowhere{1100, 620};
    // A press and release in place with the pointer over it.
    void Press(loom::Vector2 p, int button = 0) {
        // TouchEnd is given no button, so the release belongs to the button that TouchBegin named.
        // While items are carried, the same helper therefore performs the drop with the chosen
        // button.
        root->PointerMove(p);
        root->TouchBegin(p, 0, button);
        root->TouchEnd(p, 0);
    }
    // A left-button drag from one point to another.
    void DragTo(loom::Vector2 from, loom::Vector2 to) {
        root->PointerMove(from);
        root->TouchBegin(from, 0, 0);
        // The move is made in four equal steps, at 25, 50, 75 and 100 percent of the way, so the
        // drag begins near its source instead of jumping straight to the target.
        for (int i = 1; i <= 4; ++i) root->TouchMove(from + (to - from) * (i / 4.0f), 0);
        root->PointerMove(to);
        root->TouchEnd(to, 0);
    }
    // The first n slots as text: item and amount together, such as "A5", or "-" for an empty slot.
    std::vector<std::string> Shown(size_t n = 3) const {
        auto all = Slots(*backpack);
        all.resize(n);
        return all;
    }
    // Reads 0 when nothing is carried, so tests can compare amounts without first asking whether
    // there is a drag item.
    int Carried() const { return manager->IsDraggingItem() ? manager->DragItem()->Amount() : 0; }

    InventoryManager* manager = nullptr;
    InventoryList* backpack = nullptr;
    loom::ui::UIRoot* root = nullptr;
    std::shared_ptr<Backpack::UI_BackpackView> view;
    std::unique_ptr<Binding> binder;
    std::shared_ptr<loom::CaptureLogSink> logs = std::make_shared<loom::CaptureLogSink>();
};

TEST_F(Binder, FillsBoundListsWithStyledSlotsAndReusesThePool) {
    Fill({{A, 5}, {nullptr, 0}, {B, 1}});
    // Empty slots have buttons as well, so the count follows the size of the list and not the
    // number of items.
    ASSERT_EQ(list()->numChildren(), backpack->SlotCount());
    EXPECT_EQ(list()->selectionMode, loom::ui::ListSelectionMode::None);
    auto* first = list()->GetChildAt(0);
    auto* slot = binder->SlotOf(first);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->InventoryId(), "Backpack");
    EXPECT_EQ(binder->SlotOf(list()->GetChildAt(2))->SlotIndex(), 2);
    EXPECT_FLOAT_EQ(dynamic_cast<Backpack::UI_SlotButton*>(first)->m_bg->alpha(), 0.5f);
    EXPECT_TRUE(first->draggable());
    EXPECT_EQ(dynamic_cast<Backpack::UI_SlotButton*>(first)->m_amount->text(), "5");

    // A refill takes the same buttons again; a second binding of an id is
    // refused and the first one stays.
    auto buttons = [this] {
        std::set<loom::ui::UIObject*> out;
        for (int i = 0; i < list()->numChildren(); ++i) out.insert(list()->GetChildAt(i));
        return out;
    };
    // Compared as sets, because the pool may hand the same buttons back in another order.
    const auto before = buttons();
    binder->RequestData();
    EXPECT_EQ(buttons(), before);
    binder->RegisterInventoryList_InventoryList("Backpack", view->m_craftingPanel->m_craftableList, {},
                                                nullptr);
    EXPECT_TRUE(logs->Contains(loom::LogLevel::Error, "Backpack is already existed in InventoryUIData."));
    EXPECT_EQ(binder->boundList("Backpack"), list());

    // The toolbar's selection follows; events for unbound ids and negative
    // selections change nothing.
    auto* toolbar = view->m_craftingPanel->m_craftableList->m_listButton;
    // This overload takes the list itself, where the other takes the component that wraps it.
    binder->RegisterInventoryList("Toolbar", toolbar, {}, nullptr);
    binder->RequestData();
    ASSERT_GT(toolbar->numChildren(), 2);
    // The valid selection comes first and the two events to be ignored follow, so the one check at
    // the end covers all three.
    hub->Publish(UpdateInventoryListSelectedIndex{"Toolbar", 2, nullptr});
    hub->Publish(UpdateInventoryListSelectedIndex{"Toolbar", -1, nullptr});
    hub->Publish(UpdateInventoryItemUIEvent{"Nope", 0, nullptr});
    EXPECT_EQ(toolbar->selectedIndex(), 2);
}

TEST_F(Binder, SlotGesturesPickUpUseOrSelectOnlyWhenIdle) {
    struct Case {
        const char* name;
        int amount;
        int button;
        bool doubleClick;
        int carried;   // what the pointer holds after the gesture
        int selected;  // the backpack's selected slot afterwards
    };
    // A right-click carries half, rounded down: 5 / 2 gives 2, while 1 / 2 gives 0 and so starts
    // no carry.
    const Case cases[] = {
        {"right-click carries half, truncated, and selects nothing", 5, 1, false, 2, -1},
        {"a single item never splits", 1, 1, false, 0, -1},
        {"middle button does nothing", 5, 2, false, 0, -1},
        {"a double click does not select", 5, 0, true, 0, 0},
        {"a left click selects", 5, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backpack->SetSelectedIndex(-1);
        Fill({{A, c.amount}});
        engine.RunFrames(2);
        Press(At(0), c.button);
        // The first press selects slot 0. Clearing the selection in between makes the second press
        // visible: had it selected too, the index would be 0 again instead of -1.
        if (c.doubleClick) {
            backpack->SetSelectedIndex(-1);
            Press(At(0), c.button);
            // The second press of a double click leaves the selection alone.
            EXPECT_EQ(backpack->SelectedIndex(), -1);
            // Restores what the first press had selected, so the shared check below holds for this
            // case as well.
            backpack->SetSelectedIndex(0);
        }
        EXPECT_EQ(Carried(), c.carried);
        EXPECT_EQ(backpack->SelectedIndex(), c.selected);
        if (c.carried) {
            // What stays in the slot and what is carried must add up to the starting amount, here
            // 5 - 2 = 3.
            EXPECT_EQ(Shown(1)[0], "A" + std::to_string(c.amount - c.carried));
            EXPECT_TRUE(binder->isDragging());
            EXPECT_TRUE(binder->dragItem()->visible());
            // Puts the carried items back, so the next case starts with an idle pointer.
            manager->CancelDragItem(true);
        }
        engine.RunFrames(5, 1.0);  // past any double-click window and the cool-down
    }

    // A slot that is not draggable uses its item on a right-click.
    ListStyle fixed;
    fixed.IsSlotDraggable = false;
    // The id has to be released first, since a second binding of a bound id is refused and the old
    // style would stay.
    binder->UnregisterPopupView(view.get(), {"Backpack"});
    binder->RegisterInventoryList_InventoryList("Backpack", view->m_backpackList, {}, &fixed);
    Fill({{Instant, 3}});
    FakeItemEffects effects;
    Inventory::LocalPlayerItemEffects::Instance = &effects;
    Press(At(0), 1);
    // With dragging off, the right-click no longer splits the stack of 3 but asks for the item's
    // effect, exactly once.
    EXPECT_EQ(Carried(), 0);
    EXPECT_EQ(effects.asked, std::vector<std::string>{"FRUIT_Instant"});
}

TEST_F(Binder, ReleasesDropAllOneOrPutBack) {
    // One way of ending a carry. The slots hold 6 items at the start, and in each case the amounts
    // in the slots plus carriedAfter add up to 6 again.
    struct Case {
        const char* name;
        bool rightCarry;  // pick up by right-click (half) rather than a drag (all)
        int releaseButton;
        bool overSlot;
        bool mobile;
        std::vector<std::string> slots;
        int carriedAfter;
    };
    // In the second case the right-click takes 3 of 6 and the right release drops one of them: 3
    // stay in slot 0, 1 lies in slot 1 and 2 are still carried.
    const Case cases[] = {
        {"left release drops everything", false, 0, true, false, {"-", "A6", "-"}, 0},
        {"right release drops one and the carry goes on", true, 1, true, false, {"A3", "A1", "-"}, 2},
        {"a phone drops everything whatever the button", true, 1, true, true, {"A3", "A3", "-"}, 0},
        {"release over nothing puts the items back", true, 1, false, false, {"A6", "-", "-"}, 0},
        {"a middle release keeps the items on the pointer", true, 2, true, false, {"A3", "-", "-"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda copies the flag because the hook stays installed after the loop variable is
        // gone.
        GameInit::links().isMobile = [m = c.mobile] { return m; };
        Fill({{A, 6}, {nullptr, 0}, {nullptr, 0}});
        engine.RunFrames(5, 1.0);
        if (c.rightCarry) {
            Press(At(0), 1);
            ASSERT_EQ(Carried(), 3);
            if (c.releaseButton == 2) {
                Press(At(1), 2);
            } else {
                Press(c.overSlot ? At(1) : Nowhere, c.releaseButton);
            }
        } else {
            // A left drag takes the whole stack, so all 6 items move and slot 0 is left empty.
            DragTo(At(0), At(1));
        }
        EXPECT_EQ(Shown(), c.slots);
        EXPECT_EQ(Carried(), c.carriedAfter);
        EXPECT_EQ(binder->isDragging(), c.carriedAfter > 0);
        if (c.carriedAfter > 0 && c.releaseButton == 1) {
            // The icon follows the pointer again from the next frame.
            EXPECT_FALSE(binder->dragItem()->dragging());
            engine.RunFrame();
            EXPECT_TRUE(binder->dragItem()->dragging());
        }
        if (c.carriedAfter == 0) {
            EXPECT_FALSE(binder->dragItem()->visible());
            // Gestures wait for one frame after a carry ends.
            EXPECT_FALSE(binder->canDrag());
            engine.RunFrame();
            EXPECT_TRUE(binder->canDrag());
        }
        // Only the cases that keep items on the pointer need this; the next one must start without
        // a carry.
        if (manager->IsDraggingItem()) manager->CancelDragItem(true);
    }
}

TEST_F(Binder, ADropOnANetworkedSlotWaitsForTheNetworkedUpdate) {
    // A station's slots live on the server: the drop goes there and the
    // carry only goes on, or ends, with the networked drag update.
    view->m_stationPanel->SetVisible(true);
    binder->RegisterInventoryList_InventoryList("S1_StationInput", view->m_stationPanel->m_inputList, {},
                                                nullptr);
    // The test owns the station's list and the event passes only a pointer to the map, so the map
    // has to outlive both rounds. Its key must equal the id bound above for the slots to be
    // filled.
    std::map<std::string, std::unique_ptr<InventoryList>> station;
    station["S1_StationInput"] = std::make_unique<InventoryList>(
        "S1_StationInput", Inventory::Models::EInventoryType::StationInput, 4, true);
    auto* input = view->m_stationPanel->m_inputList->m_listButton;
    struct Case {
        const char* name;
        std::string answer;  // the carried item id of the networked update
        bool carrying;
    };
    const Case cases[] = {
        {"items still carried follow the pointer again", "A", true},
        {"an empty answer ends the carry", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fill({{A, 6}});
        hub->Publish(UIPageUpdateEvent{&station, nullptr});
        ASSERT_EQ(input->numChildren(), 4);
        engine.RunFrames(5, 1.0);
        // The right-click takes 3 of the 6 items from the backpack; the second right press then
        // releases over the station's first slot.
        Press(At(0), 1);
        ASSERT_EQ(Carried(), 3);
        Press(input->GetChildAt(0)->globalRect().center(), 1);
        // After a local drop one frame is enough for the icon to follow the pointer again. Three
        // frames without that show that the binder is waiting for the answer.
        engine.RunFrames(3);
        EXPECT_FALSE(binder->canDrag()) << "no gesture while the answer is out";
        EXPECT_FALSE(binder->dragItem()->dragging()) << "no local resume";
        // The item id decides the outcome: "A" means that items are still carried and the icon
        // resumes, while an empty id ends the carry and hides it.
        hub->Publish(UpdateDragItemEvent{c.answer, nullptr, "2", true});
        EXPECT_EQ(binder->isDragging(), c.carrying);
        EXPECT_EQ(binder->dragItem()->dragging(), c.carrying);
        EXPECT_EQ(binder->dragItem()->visible(), c.carrying);
        // Even after the answer, gestures stay blocked until the next frame, whether the carry
        // goes on or has ended.
        EXPECT_FALSE(binder->canDrag());
        engine.RunFrame();
        EXPECT_TRUE(binder->canDrag());
        if (manager->IsDraggingItem()) manager->CancelDragItem(true);
    }
}

TEST_F(Binder, ClosingAPopupWhileCarryingPutsTheItemsBackAndResetStartsOver) {
    Fill({{A, 4}});
    Press(At(0), 1);
    ASSERT_EQ(Carried(), 2);
    auto* icon = binder->dragItem();
    // "Crafting" was not bound in this test, so the call also shows that an unbound id in the list
    // does no harm.
    binder->UnregisterPopupView(view.get(), {"Backpack", "Crafting"});
    // The right-click had split the 4 items into 2 and 2; closing joins them again in slot 0.
    EXPECT_EQ(Shown(1)[0], "A4");
    EXPECT_FALSE(binder->isBound("Backpack"));
    EXPECT_EQ(icon->parent(), view.get()) << "back on the host view";

    binder->RegisterInventoryList_InventoryList("Backpack", view->m_backpackList, {}, nullptr);
    binder->RequestData();
    engine.RunFrame();  // the frame after a carry ends takes no gesture
    Press(At(0), 1);
    ASSERT_EQ(Carried(), 2);
    // Reset during a carry must return the items as well, and it also gives up the drag icon and
    // the bindings.
    binder->Reset();
    EXPECT_EQ(Shown(1)[0], "A4");
    EXPECT_FALSE(binder->isDragging());
    EXPECT_EQ(binder->dragItem(), nullptr);
    auto* amount = dynamic_cast<Backpack::UI_SlotButton*>(list()->GetChildAt(0))->m_amount;
    // A copy of the text, so a change to the button afterwards would show in the comparison.
    const std::string before = amount->text();
    hub->Publish(UpdateInventoryItemUIEvent{"Backpack", 0, std::make_shared<ItemStack>(B, 9, 99)});
    EXPECT_EQ(amount->text(), before) << "no longer bound";
    // The binder can be used again after Reset, but only once it has been set up anew, which
    // creates another drag icon.
    binder->SetupInventorySystemUI(view.get());
    EXPECT_NE(binder->dragItem(), nullptr);
}

}  // namespace
