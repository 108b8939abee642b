// The inventory button's new-badge and the read history it keeps in the
// preferences across restarts.

#include <gtest/gtest.h>

#include "core/tests/ScreenTestFixture.h"
#include "generated/ui/Common.h"
#include "inventory/InventoryEvents.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/ui/Controller.h"
#include "ui/hudwidgets/InventoryButton.h"

using namespace Quillmoor;
using namespace Quillmoor::test;

namespace {

// Feeds the button a list of owned ids through a static hook and follows them into the stored
// history and the badge. Setting up a button or publishing a check compares the owned items with
// the history, and a viewed event marks one item as seen. The history lives under one preferences
// key, which the fixture deletes before and after each test so that none inherits another's.
class InventoryButtonTest : public ScreenTest {
protected:
    InventoryButtonTest() {
        StartScreens();  // the shipped packages
        loom::PlayerPrefs::DeleteKey("LocalItemInventory");
        // Reads the member at each call, so a later Own takes effect at the next check.
        UI_InventoryButton::ownedResourceItems = [this] { return owned; };
    }
    ~InventoryButtonTest() override {
        UI_InventoryButton::ownedResourceItems = nullptr;
        loom::PlayerPrefs::DeleteKey("LocalItemInventory");
    }
    void Own(std::vector<std::string> ids) { owned = std::move(ids); }
    // A fresh button, as after a restart.
    std::pair<std::shared_ptr<Common::UI_InventoryButton>, std::shared_ptr<UI_InventoryButton>> Button() {
        auto view = Common::UI_InventoryButton::CreateInstance();
        EXPECT_NE(view, nullptr);
        auto button = UI_InventoryButton::Of(view.get());
        button->Init(hub);
        return {view, button};
    }
    std::vector<std::string> owned;
};

TEST_F(InventoryButtonTest, ASeenItemStaysSeenAfterARestartAndANewOneTurnsTheBadgeOn) {
    Own({"R_Glass"});
    {
        // The inner scope drops this view and button before the second pair is made, leaving the
        // preferences to carry the history over.
        auto [view, button] = Button();
        EXPECT_EQ(view->m_hasNew->selectedIndex(), 1);
        EXPECT_TRUE(UI_InventoryButton::IsItemNew("R_Glass"));
        hub->Publish(OnViewedItemEvent{"R_Glass"});
        hub->Publish(CheckInventoryEvent{});
        EXPECT_EQ(view->m_hasNew->selectedIndex(), 0);
    }
    // True stands for seen; an item that is recorded but still new is stored as false.
    EXPECT_EQ(loom::PlayerPrefs::GetString("LocalItemInventory"), R"({"R_Glass":true})");
    auto [view, button] = Button();
    EXPECT_EQ(view->m_hasNew->selectedIndex(), 0);
    Own({"R_Glass", "R_Shell"});
    hub->Publish(CheckInventoryEvent{});
    // One unseen item is enough for the badge, even beside a seen one.
    EXPECT_EQ(view->m_hasNew->selectedIndex(), 1);
    EXPECT_TRUE(UI_InventoryButton::IsItemNew("R_Shell"));
    EXPECT_FALSE(UI_InventoryButton::IsItemNew("R_Glass"));
}

TEST_F(InventoryButtonTest, AnUnreadableHistoryStartsEmptyAndIsRewritten) {
    // Three ways to be unreadable: no JSON at all, an array where an object belongs, and a value
    // that is not a boolean.
    for (const char* stored : {"not json", "[1,2]", R"({"R_Glass":"yes"})"}) {
        loom::PlayerPrefs::SetString("LocalItemInventory", stored);
        EXPECT_TRUE(UI_InventoryButton::GetAllOwnedItems().empty()) << stored;
    }
    Own({"R_Glass"});
    // The last bad text is still stored here, so the setup has to replace it, recording the glass
    // as new.
    auto [view, button] = Button();
    EXPECT_EQ(view->m_hasNew->selectedIndex(), 1);
    EXPECT_EQ(loom::PlayerPrefs::GetString("LocalItemInventory"), R"({"R_Glass":false})");
}

}  // namespace
