// The home space's screens as a player reaches them on a phone, in process
// with the executable's boot and a loopback backend: the top bar's buttons
// open their screens once the starter offer shown on arrival is closed, and
// a failed request's popup shows on top of the home screen with its text;
// the backpack key opens the backpack, whose recipe crafts from its slots.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/tests/PhoneBootTest.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewManager.h"
#include "home/scene/HomeSpaceManager.h"
#include "inventory/InventoryManager.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedDevice.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidgets.h"

namespace {

using namespace Quillmoor;
using Json = nlohmann::json;

class HomeScreensBoot : public test::PhoneBootTest {
protected:
    void SetUp() override { StartDevice("quillmoor-home-screens-boot"); }

    void Serve(const httplib::Request& req, httplib::Response& res) override {
        if (!backpack.is_null() && req.method == "GET" && req.path.rfind("/game/inventory/", 0) == 0) {
            Reply(res, {{"inventories", {{"Backpack", backpack}}}});
        } else if (failFriends && req.path.rfind("/friends", 0) == 0) {
            res.status = 500;
            res.set_content(R"({"statusCode": 500, "message": "the friends service is down"})",
                            "application/json");
        } else if (req.path == "/profile/game") {
            const Json bean = {{"id", "bean-1"}, {"contract_address", "0xBEAN"}, {"details", {{"exp", 200}}}};
            Reply(res, AliceProfile(11, {{"nGammaFree", 120},
                                         {"nPhoton", 450},
                                         {"energy", 7},
                                         {"last_energy_update", loom::DateTime::UnixNowMilliseconds()},
                                         {"missionId", "1-3"},
                                         {"nfts", Json::array({bean})}}));
        } else if (req.path == "/game/config") {
            Reply(
                res,
                {{"maxEnergy", 20}, {"energyGenerateIntervalInMinute", 5}, {"energyGeneratePerInterval", 1}});
        } else {
            Reply(res, Json::object());
        }
    }

    bool failFriends = false;
    Json backpack;  // the fetched backpack's slots; null: nothing fetched
    // The device's controls, as the executable gives them; they outlive the
    // boot's shutdown in TearDown.
    loom::input::InputSystem input;

    // Into the home space as the login flow's home choice leads there.
    bool EnterHome(IMessageHub& hub) {
        bool loggedIn = false;
        TokenList tokens;
        tokens.push_back(hub.Subscribe<ConnectSocialHubEvent>([&] { loggedIn = true; }));
        const bool inHub = Pump([&] {
            auto* scene = engine.scenes().GetActiveScene();
            return loggedIn && scene && scene->name() == "SocialHubScene";
        });
        hub.Unsubscribe(tokens);
        if (!inHub) return false;
        hub.Publish(ConnectHomeSpaceEvent{{}});
        return Pump([&] {
            auto* scene = engine.scenes().GetActiveScene();
            if (!scene || scene->name() != "HomeScene") return false;
            auto* object = scene->FindByName("HomeSpaceManager");
            auto* manager = object ? object->GetComponent<Home::HomeSpaceManager>() : nullptr;
            return manager && manager->isStarted();
        });
    }
    static bool IsOpen(EViewLogicID id) {
        const auto& open = UIService::viewManager()->openedViewLogicIDs();
        return std::find(open.begin(), open.end(), id) != open.end();
    }
    // A click that lands on the object itself, not on something above it.
    static bool Lands(loom::ui::UIDriver& driver, const std::string& path) {
        auto* object = driver.Find(path);
        if (!object) return false;
        for (auto* hit = loom::ui::UIRoot::inst()->HitTest(object->globalRect().center()); hit;
             hit = hit->parent())
            if (hit == object) return true;
        return false;
    }
};

TEST_F(HomeScreensBoot, TheTopBarButtonsOpenTheirScreensOnceTheStarterOfferIsClosed) {
    IMessageHub* hub = Boot();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(EnterHome(*hub));
    engine.RunFrames(10);
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    const std::string bar = "HomeSpaceView_Mobile/TopBar/";
    // The starter offer greets a player who has not bought it, over the bar.
    ASSERT_TRUE(driver.IsShown("HomeSpaceView_Mobile/StarterPack"));
    EXPECT_FALSE(Lands(driver, bar + "InventoryButton"));
    ASSERT_TRUE(driver.Click("HomeSpaceView_Mobile/StarterPack/BackButton"));
    Pump([] { return false; }, 30);

    struct Case {
        std::string button;
        EViewLogicID screen;
    };
    for (const Case& c :
         {Case{"InventoryButton", EViewLogicID::Inventory}, Case{"ShopButton", EViewLogicID::Shop},
          Case{"Mission/TouchAreaButton", EViewLogicID::MissionSelection}}) {
        ASSERT_TRUE(driver.Click(bar + c.button)) << c.button << " is covered";
        EXPECT_TRUE(Pump([&] { return IsOpen(c.screen); }, 300)) << c.button;
        hub->Publish(RemoveViewEvent{c.screen, {}});
        Pump([&] { return !IsOpen(c.screen); }, 300);
    }
    ASSERT_TRUE(driver.Click(bar + "HomeMenuButton"));
    EXPECT_TRUE(Pump([&] { return driver.IsShown("HomeSpaceView_Mobile/HomeMenuPanel"); }, 300));
    // The side menu's buttons are titled in words, not by their names.
    const std::string menu = "HomeSpaceView_Mobile/HomeMenuPanel/";
    struct Title {
        std::string button;
        std::string title;
    };
    for (const Title& t :
         {Title{"HomeMenuButtonList/NotesButton", "News"},
          Title{"HomeMenuButtonList/SettingsButton", "Settings"},
          Title{"HomeMenuButtonList/WeaponPanelButton", "Weapons"},
          Title{"HomeMenuButtonList/GachaButton", "Draw"}, Title{"HomeMenuButtonList/ShopButton", "Shop"},
          Title{"HomeMenuButtonList/AchieveButton", "Achievements"},
          Title{"HomeGameMenuButtonList/EnquiryForm", "Support"},
          Title{"HomeGameMenuButtonList/RedeemButton", "Redeem code"}}) {
        auto* button = driver.Get<loom::ui::UIButton>(menu + t.button);
        ASSERT_NE(button, nullptr) << t.button;
        EXPECT_EQ(button->title(), t.title) << t.button;
    }
}

// The friend list's fetch fails: its popup is the topmost screen and names
// the failure's code.
TEST_F(HomeScreensBoot, AFailedFriendsRequestShowsItsPopupOnTopWithItsText) {
    failFriends = true;
    IMessageHub* hub = Boot();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(EnterHome(*hub));
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    engine.RunFrames(10);
    ASSERT_TRUE(driver.Click("HomeSpaceView_Mobile/StarterPack/BackButton"));
    Pump([] { return false; }, 30);
    ASSERT_TRUE(driver.Click("HomeSpaceView_Mobile/TopBar/FriendListButton"));
    ASSERT_TRUE(Pump([&] { return IsOpen(EViewLogicID::GenericPopUp); }, 600))
        << "no popup for the failed request";
    engine.RunFrames(30);
    ASSERT_TRUE(driver.IsShown("GenericPopUpView"));
    EXPECT_TRUE(Lands(driver, "GenericPopUpView")) << "the popup sits under another screen";
    EXPECT_NE(driver.Text("GenericPopUpView/Content").find("(error 500)"), std::string::npos)
        << driver.Text("GenericPopUpView/Content");
}

// The backpack key opens the backpack over the home space; it offers the
// shipped rope recipe, a tap on it turns the two reeds and three flints of
// the backpack into a rope, and the same key closes the backpack again.
TEST_F(HomeScreensBoot, TheBackpackKeyOpensTheBackpackWhoseRecipeCraftsARopeFromItsSlots) {
    auto slot = [](const char* id, int count, int index) {
        return Json{
            {"itemID", id}, {"count", count}, {"slotIndex", index}, {"instanceId", nullptr}, {"itemType", 2}};
    };
    backpack = Json::array({slot("R_Reed", 2, 0), slot("R_Flint", 3, 1)});
    IMessageHub* hub = Boot();
    ASSERT_NE(hub, nullptr);
    input.AddDevice("Keyboard");
    App::InstallPlayerControls(input);
    input.AttachTo(engine);
    ASSERT_TRUE(EnterHome(*hub));
    engine.RunFrames(10);
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    ASSERT_TRUE(driver.Click("HomeSpaceView_Mobile/StarterPack/BackButton"));
    Pump([] { return false; }, 30);
    auto* inventory = Inventory::InventoryManager::Instance();
    ASSERT_NE(inventory, nullptr);
    auto held = [&](const char* id) {
        return inventory->GetItemAmountInInventory("Backpack", id) +
               inventory->GetItemAmountInInventory("Toolbar", id);
    };
    ASSERT_EQ(held("R_Reed"), 2);

    loom::input::ScriptedDevice keys(input);
    // A tap as a player gives it: down in one frame, up a few frames later.
    auto tapBackpackKey = [&] {
        keys.Press("<Keyboard>/i");
        Pump([] { return false; }, 3);
        keys.Release("<Keyboard>/i");
        Pump([] { return false; }, 3);
    };
    EXPECT_FALSE(IsOpen(EViewLogicID::Backpack));
    tapBackpackKey();
    ASSERT_TRUE(Pump([] { return IsOpen(EViewLogicID::Backpack); }, 120)) << "the key opened nothing";
    Pump([] { return false; }, 10);
    const std::string panel = "BackpackView/craftingPanel";
    ASSERT_TRUE(driver.IsShown(panel)) << driver.Dump();
    auto* recipes = driver.Get<loom::ui::UIList>(panel + "/craftableList/listButton");
    ASSERT_NE(recipes, nullptr);
    ASSERT_EQ(recipes->numChildren(), 1) << "one shipped recipe";
    const std::string rope = panel + "/craftableList/listButton/" + recipes->GetChildAt(0)->name();
    EXPECT_EQ(driver.Text(rope + "/amount"), "1") << "two reeds and three flints make one rope";

    ASSERT_TRUE(driver.Click(rope));
    EXPECT_TRUE(Pump([&] { return held("R_Rope") == 1; }, 60)) << "no rope made";
    EXPECT_EQ(held("R_Reed"), 0);
    EXPECT_EQ(held("R_Flint"), 0);
    Pump([] { return false; }, 5);
    EXPECT_EQ(driver.Text(rope + "/amount"), "") << "nothing left to craft another";
    // Nothing is made from nothing.
    driver.Click(rope);
    Pump([] { return false; }, 5);
    EXPECT_EQ(held("R_Rope"), 1);

    tapBackpackKey();
    EXPECT_TRUE(Pump([] { return !IsOpen(EViewLogicID::Backpack); }, 120)) << "the key did not close it";
    tapBackpackKey();
    EXPECT_TRUE(Pump([] { return IsOpen(EViewLogicID::Backpack); }, 120)) << "nor opened it again";
}

}  // namespace
