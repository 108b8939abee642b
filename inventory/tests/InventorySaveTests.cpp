// The save road of the slot inventories against a loopback backend that
// keeps the saved lists and answers fetches with them.

#include "backend/tests/FacadeTestSupport.h"
#include "core/data/ItemDefinitions.h"
#include "inventory/InventoryManager.h"

using namespace Quillmoor;
using namespace Quillmoor::testing;
using Quillmoor::Inventory::InventoryManager;
using Keeper = InventoryManager;
using Quillmoor::Inventory::Models::EItemType;
using IT = APIInventorySchemaV2::InventoryType;

namespace {

// The tests change inventory lists through the manager, save or fetch through the backend facade,
// and then compare what the manager holds with what Serve has kept. Serve answers requests while a
// test may be reading, so stored and posted are shared through mutex.
class SaveRoad : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        data = loom::GameObject::Create("Data")->AddComponent<DataManager>();
        // Tests pick items by position: owned[0] is A and owned[1] is B. The data manager gets raw
        // pointers, and owned keeps the items alive past TearDown.
        for (const char* id : {"A", "B"}) {
            owned.push_back(std::make_unique<ItemDataSO>());
            owned.back()->itemId = id;
            owned.back()->_itemType = EItemType::CommonReward;
            owned.back()->_stackAmountMax = 10;
            owned.back()->_autoRemoveEmptyStack = true;
            data->_localItems.push_back(owned.back().get());
        }
        manager = loom::GameObject::Create("Inventory")->AddComponent<Keeper>();
        engine.RunFrame();
        // The keys are list ids and slotIndex places each stack, so the first fetch must put 4 A
        // in Backpack slot 0 and 2 B in Toolbar slot 1. The totals start as A 4, B 2.
        stored = Json::parse(R"({"Backpack": [{"itemID": "A", "count": 4, "slotIndex": 0}],
                                 "Toolbar": [{"itemID": "B", "count": 2, "slotIndex": 1}],
                                 "Inventory_1": []})");
        // The handler must be in place before the login below, because the login and profile
        // requests are answered by Serve too.
        server.SetHandler([this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
        // This must stay shorter than the 400 ms sleep in Serve, or a failStatus of 0 would no
        // longer count as a missing answer.
        APIs::detail::RequestTimeouts().request = std::chrono::milliseconds(200);
        ASSERT_TRUE(Await(APIs::APIManager::Login("alice", "pw")));
        ASSERT_TRUE(Await(UserRuntimeData::Instance->playerProfile.FetchGameProfile()).has_value());
    }
    void TearDown() override {
        loom::Object::Destroy(manager->gameObject());
        loom::Object::Destroy(data->gameObject());
        FacadeTest::TearDown();
    }

    // The result is dropped, so a test has to check a fetch by its effect on the lists.
    void Fetch() {
        Await(UserRuntimeData::Instance->playerInventoryData.FetchInventoryDataAsync(
            {IT::inventories, IT::misc}));
    }
    // The result of the save is ignored on purpose of use: the failure test calls this too and
    // judges the outcome by the stored lists and the unsaved flag.
    void Save() { Await(UserRuntimeData::SaveGameAsync(SaveGameParameters({ESaveType::Inventory}))); }
    // The id must name a list the manager already has, since the pointer is dereferenced
    // unchecked.
    InventoryList& List(const std::string& id) { return *manager->GetInventoryList(id); }
    // Item id → total held, over every list the backend keeps.
    std::map<std::string, int> StoredTotals() {
        // Serve replaces stored under the same mutex, so the sum is taken from one complete save.
        std::lock_guard lock(mutex);
        std::map<std::string, int> totals;
        for (auto& [list, items] : stored.items())
            for (auto& i : items) totals[i.at("itemID").get<std::string>()] += i.at("count").get<int>();
        return totals;
    }
    // Counterpart of StoredTotals for the manager's side. Both ignore which list or slot an item
    // is in, so moving a stack keeps the totals equal, while a lost or doubled stack makes them
    // differ.
    std::map<std::string, int> HeldTotals() {
        std::map<std::string, int> totals;
        for (auto& [id, list] : manager->InventoryLists())
            for (auto& s : list->Items())
                if (s) totals[s->ItemData()->ItemID()] += s->Amount();
        return totals;
    }
    // Returns a copy made under the lock. An id that the last save left out makes at() throw, so
    // an emptied list must still be sent under its key.
    Json StoredList(const std::string& id) {
        std::lock_guard lock(mutex);
        return stored.at(id);
    }

    DataManager* data = nullptr;
    Keeper* manager = nullptr;
    std::vector<std::unique_ptr<ItemDataSO>> owned;
    std::mutex mutex;
    Json stored;
    int failStatus = -1;  // 0: no answer in time; >0: that status
    // Holds accepted saves only, in order of arrival; a save answered with a failure returns
    // before it is added.
    std::vector<Json> posted;

private:
    // Only the save path looks at failStatus. Login, profile and fetch requests succeed whatever
    // it is set to, which lets a test fetch right after a failed save.
    void Serve(const httplib::Request& req, httplib::Response& res) {
        auto reply = [&](const Json& body) { res.set_content(body.dump(), "application/json"); };
        if (req.path == "/profile/auth_pw") return reply({{"jwt", "token-of-alice"}});
        if (req.path == "/profile/game")
            return reply(
                {{"address", "0xA11CE"}, {"username", "alice"}, {"skipTutorial", {{"OnboardingState", 9}}}});
        std::lock_guard lock(mutex);
        // With the trailing slash the path is a fetch; the bare path further down is a save.
        if (req.path.rfind("/game/inventory/", 0) == 0) {
            return reply(
                {{"inventories", stored}, {"misc", {{"questSave", ""}, {"equippedSableBeanIndex", -1}}}});
        }
        if (req.path == "/game/inventory") {
            if (failStatus == 0) {
                // The sleep outlasts the client's 200 ms limit. The lock is held meanwhile, so a
                // StoredTotals call made after the timeout waits until this handler has left
                // without touching stored.
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                return;
            }
            if (failStatus > 0) {
                res.status = failStatus;
                return reply({{"statusCode", failStatus}, {"message", "down"}});
            }
            Json details = Claims(req.body).at("details");
            // The details may arrive as an object or as a string of JSON text; posted gets the
            // parsed form either way.
            if (details.is_string()) details = Json::parse(details.get<std::string>());
            posted.push_back(details);
            // A save without lists leaves the stored ones alone. One with lists replaces them
            // whole, so sending the same save twice cannot double an item.
            if (details.contains("inventories") && !details["inventories"].is_null())
                stored = details["inventories"];
            return reply(Json::object());
        }
        res.status = 404;
        reply({{"statusCode", 404}, {"message", "no such path"}});
    }
};

TEST_F(SaveRoad, AFetchRebuildsTheListsAndASaveSendsThemBackWhole) {
    std::vector<std::string> order;
    auto t1 = hub->Subscribe<CompleteUpdateFromServer>(
        [&](CompleteUpdateFromServer&) { order.push_back("Complete"); });
    auto t2 = hub->Subscribe<UIPageUpdateEvent>([&](UIPageUpdateEvent&) { order.push_back("Page"); });
    Fetch();
    // The handlers write to the local order, and the second Fetch below would add to it again.
    hub->Unsubscribe(t1);
    hub->Unsubscribe(t2);
    EXPECT_EQ(order, (std::vector<std::string>{"Complete", "Page"}));
    EXPECT_EQ(List("Backpack").SlotAt(0)->Amount(), 4);
    EXPECT_EQ(List("Toolbar").SlotAt(1)->Amount(), 2);
    EXPECT_FALSE(manager->HasUnsavedListChanges());

    manager->StartDragItem("Backpack", 0, -1);
    // Backpack's 4 A land in Toolbar slot 5 beside the 2 B in slot 1. Backpack ends empty and
    // Toolbar with two stacks, which the sizes below check.
    manager->DropItem("Toolbar", 5, -1);
    List("Toolbar").TidyUp();
    EXPECT_TRUE(manager->HasUnsavedListChanges());
    Save();
    EXPECT_FALSE(manager->HasUnsavedListChanges());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(posted[0]["backpack"].empty()) << "the legacy lists go out empty beside the keyed ones";
    EXPECT_TRUE(StoredList("Backpack").empty());
    EXPECT_EQ(StoredList("Toolbar").size(), 2u);
    EXPECT_EQ(StoredTotals(), HeldTotals());

    // A refetch after the save gives the same slots.
    auto before = List("Toolbar").ConvertToAPIInventoryList(APIInventorySchemaV2::Item::ItemType::inventory);
    Fetch();
    auto after = List("Toolbar").ConvertToAPIInventoryList(APIInventorySchemaV2::Item::ItemType::inventory);
    // Stops here on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].slotIndex, before[i].slotIndex);
        EXPECT_EQ(after[i].count, before[i].count);
    }
}

TEST_F(SaveRoad, AFailedSaveChangesNothingAndTheNextSendsTheSameLists) {
    Fetch();
    // 500 is an answered error and 0 is a timeout. Backpack's A goes from 4 to 7 in the first
    // round and from 7 to 10 in the second, which just fills a stack of 10.
    for (int status : {500, 0}) {
        List("Backpack").TryToAddItem(owned[0].get(), 3);
        // Taken after the add but before the save, so held is 3 A ahead of storedBefore.
        const auto held = HeldTotals();
        const auto storedBefore = StoredTotals();
        failStatus = status;
        Save();
        if (PopupOpen()) ClosePopup();
        EXPECT_EQ(StoredTotals(), storedBefore) << status;
        EXPECT_TRUE(manager->HasUnsavedListChanges()) << status;

        // A fetch meanwhile keeps the unsaved lists and sends them.
        failStatus = -1;
        Fetch();
        // Gives the manager up to 20 frames to send the kept lists, and stops early once nothing
        // is unsaved.
        for (int i = 0; i < 20 && manager->HasUnsavedListChanges(); ++i) engine.RunFrame();
        Await(UserRuntimeData::SaveGameAsync(SaveGameParameters({ESaveType::Inventory})));
        EXPECT_EQ(HeldTotals(), held) << status;
        EXPECT_EQ(StoredTotals(), held) << status << ": every item is held once";
        EXPECT_FALSE(manager->HasUnsavedListChanges()) << status;
    }
}

TEST_F(SaveRoad, SavesAskedTogetherArriveInTurnTheLastWithTheLatestLists) {
    Fetch();
    List("Backpack").TryToAddItem(owned[0].get(), 1);
    auto first = UserRuntimeData::SaveGameAsync(SaveGameParameters({ESaveType::Inventory}));
    // Added before the first save is awaited, so the second request has newer lists to carry.
    List("Backpack").TryToAddItem(owned[1].get(), 6);
    auto second = UserRuntimeData::SaveGameAsync(SaveGameParameters({ESaveType::Inventory}));
    Await(first);
    Await(second);
    // Two posts show that the second request was neither dropped nor merged into the first.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(StoredTotals(), HeldTotals());
    // 2 B from Toolbar plus the 6 added to Backpack. Had an older save with only the 2 arrived
    // last, it would have overwritten the 8.
    EXPECT_EQ(StoredTotals()["B"], 8);
    EXPECT_FALSE(manager->HasUnsavedListChanges());
}

}  // namespace
