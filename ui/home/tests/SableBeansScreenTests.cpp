// The companion screen over the shipped "SableBeans" package, opened by the
// incubator on its toggle and driven through the UI, with a loopback backend
// for the feeding.

#include <atomic>
#include <mutex>

#include "backend/tests/FacadeTestSupport.h"
#include "core/data/AgentDataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/ui/UIToggleMediator.h"
#include "home/appearance/CatModels.h"
#include "home/stations/HomeStations.h"
#include "inventory/InventoryList.h"
#include "inventory/InventoryManager.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/UIWidgets.h"
#include "ui/home/SableBeansScreen.h"

using namespace Quillmoor;
using Quillmoor::Inventory::InventoryManager;

namespace {

constexpr const char* kSableBeansView = "SableBeansView";
// The fake route, the forced failure and the request counts all match on this one path.
constexpr const char* kFeedPath = "/game/feed_sablebean_test";

// All beans share one contract address, so only the id tells them apart. The level is not stored;
// it follows from exp and the level table.
APINFT Bean(const std::string& id, int32_t exp) {
    APINFT nft;
    nft.id = id;
    nft.contract_address = std::string("0xBEAN");
    nft.details.emplace();
    nft.details->exp = exp;
    return nft;
}

// SetUp builds the level table, a small inventory, three companions and an incubator, and adds a
// backend route that answers feedings. Tests open the screen through its toggle, click, then check
// the UI, the stored profile and the requests sent. The route runs on a server thread, so the
// values that steer it are atomic or under a mutex, and must be set before the click that sends
// the request.
struct SableBeansScreen : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = std::string("token-of-alice");
        Home::RegisterCatModelTemplates();
        agents = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
        AgentDataManagerSettings settings;
        settings._levelList = {0, 100};
        // A level is the number of entries that exp has reached: 2200 reaches nine entries and is
        // level 9, 2700 is level 10, and 3300 lies between 3250 and 3850 and is level 11.
        settings._SableBeanLevelList = {0, 100, 250, 450, 700, 1000, 1350, 1750, 2200, 2700, 3250, 3850};
        agents->ApplySettings(settings);

        // The signed-in player's data, so that saves go out.
        Await(UserRuntimeData::Instance->playerInventoryData.FetchInventoryDataAsync(
            {APIInventorySchemaV2::InventoryType::misc}));
        // The inventory refers to these definitions by address, so they are fixture members and
        // not locals of SetUp.
        bun.itemId = "BUN";
        bun._stackAmountMax = 99;
        meat.itemId = "MEAT";
        meat._stackAmountMax = 99;
        inventory = loom::GameObject::Create("Inventory")->AddComponent<InventoryManager>();
        engine.RunFrame();
        // Links chain ids to items, so that the server's chain counts below are shown as buns and
        // meat.
        inventory->onChainIdItemReferences = {{"chain-bun", &bun}, {"chain-meat", &meat}};
        APIInventorySchemaV2 d;
        d.resource_inventories.emplace();
        d.on_chain_inventory = std::map<std::string, int32_t>{{"chain-bun", 2}, {"chain-meat", 1}};
        inventory->OnInventoryListUpdateFromServer(
            InventoryListUpdateFromServerEvent{std::make_shared<APIInventorySchemaV2>(d),
                                               {APIInventorySchemaV2::InventoryType::resource_inventories,
                                                APIInventorySchemaV2::InventoryType::on_chain_inventory}});
        // The three sources hold different amounts, so the total shows which were counted: 2 from
        // the chain alone, 6 with the backpack's 1 and the toolbar's 3.
        inventory->GetInventoryList("Backpack")->AddNewItemByIndex(&bun, 1, 0);
        inventory->GetInventoryList("Toolbar")->AddNewItemByIndex(&bun, 3, 2);

        APIProfile profile;
        profile.address = "0xA11CE";
        // One companion for each state of the screen: level 9 cannot be equipped yet, level 10 is
        // at the evolve step, and level 11 can be fed and equipped.
        profile.nfts = std::vector<APINFT>{Bean("1", 2200), Bean("2", 2700), Bean("3", 3300)};
        Await(UserRuntimeData::Instance->playerProfile.OnFetchGameProfileAndOffChainSablePhotonSuccess(
            profile));
        // The index counts from zero, so this is the bean with id "2".
        UserRuntimeData::Instance->SetEquippedSableBeanIndex(1);

        RegisterSableBeansScreen();
        UIService::SetUserRuntimeData(UserRuntimeData::Instance);
        UIService::SetInventoryManager(inventory);
        UIService::Initialize(nullptr, nullptr);
        UIToggleMediator::Initialize(&hub->GetMessageHub());
        // No home-space screen is opened in this fixture to register the toggle, so it is done by
        // hand.
        UIToggleMediator::Register(EUIToggle::SableBean);
        PackageManager::LateInitCommonFairyPackages();
        incubator = loom::GameObject::Create("Incubator")->AddComponent<Home::Incubator>();
        incubator->_SableBean = Home::kSableBeanTemplate;
        incubator->_incubatorSceneView = loom::GameObject::Create("IncubatorView");
        auto* levelUp = loom::GameObject::Create("LevelUp");
        // The object stays inactive until playOnAwake is off. Added to an active object, the
        // effect could start at once, and the isPlaying checks would no longer tell whether a
        // feeding caused it.
        levelUp->SetActive(false);
        incubator->_levelUpVFX = levelUp->AddComponent<loom::render::ParticleSystem>();
        incubator->_levelUpVFX->main.playOnAwake = false;
        levelUp->SetActive(true);
        engine.RunFrame();

        extraRoutes = [this](const httplib::Request& req, httplib::Response& res) {
            // False passes the request on, so the other backend routes keep working.
            if (req.path != kFeedPath) return false;
            // Holds the answer back while a test wants the call in flight. The loop gives up after
            // 4000 short sleeps, so a test that stops early cannot block the server thread for
            // good.
            for (int i = 0; i < 4000 && hold; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const Json sent = Json::parse(req.body);
            // The id comes back as it was sent, so the answer names whichever companion the screen
            // asked to feed.
            Json bean = {{"id", sent.value("beanTokenId", std::string())},
                         {"contract_address", "0xBEAN"},
                         {"details", {{"exp", fedExp.load()}}}};
            std::string payment;
            {
                // The lock covers only the copy of the string and is released before the answer is
                // written.
                std::lock_guard lock(paymentMutex);
                payment = paymentType;
            }
            res.set_content(Json{{"newBean", bean}, {"paymentType", payment}}.dump(), "application/json");
            return true;
        };
    }
    void TearDown() override {
        // Released first, so that a feeding still held by the route can finish while the rest is
        // taken down.
        hold = false;
        hub->Publish(RemoveAllViewsEvent{false});
        UIToggleMediator::ResetAll();
        UIService::SetUserRuntimeData(nullptr);
        // The service lets go of the inventory before its object is destroyed just below.
        UIService::SetInventoryManager(nullptr);
        loom::Object::Destroy(inventory->gameObject());
        loom::Object::Destroy(agents->gameObject());
        FacadeTest::TearDown();
    }
    // Goes through the toggle, not through a view change, so the incubator's part in opening the
    // screen is tested too.
    void Open() {
        UIToggleMediator::ToggleOn(EUIToggle::SableBean, std::string(), std::nullopt);
        engine.RunFrame();
        ASSERT_TRUE(driver.Exists(kSableBeansView)) << driver.Dump();
    }
    std::string Path(const std::string& child) const { return std::string(kSableBeansView) + "/" + child; }
    // The amount shown on a food slot, counted from zero; an empty slot gives an empty text, not
    // "0".
    std::string Slot(int i) {
        return driver.Text(Path("FoodList/listButton/Slot" + std::to_string(i) + "/amount"));
    }
    std::string EquipState() { return driver.Page(Path("EquipButton"), "State"); }
    // A second controller on the feed button, independent of "State": that one picks feed or
    // evolve, this one shows a running call.
    std::string Loading() { return driver.Page(Path("FeedEvolveButton"), "Loading"); }
    // Both flags must agree, and a missing button counts as unusable, so this is also false while
    // the screen is closed.
    bool FeedUsable() {
        auto* b = driver.Find(Path("FeedEvolveButton"));
        return b && b->touchable() && !b->grayed();
    }
    SableBeansLogic& Logic() { return *LogicAs<SableBeansLogic>(UIService::GetLogic("SableBeansLogic")); }
    // Reads the stored record, not the screen. The position follows the profile's list, so index 2
    // is the bean with id "3".
    const APINFT& Kept(size_t i) { return UserRuntimeData::Instance->playerProfile.SableBeanNFTs()[i]; }

    AgentDataManager* agents = nullptr;
    InventoryManager* inventory = nullptr;
    Home::Incubator* incubator = nullptr;
    ItemDataSO bun, meat;
    std::atomic<bool> hold{false};
    std::atomic<int> fedExp{3400};
    std::mutex paymentMutex;
    std::string paymentType = "offchain";
};

}  // namespace

TEST_F(SableBeansScreen, TheEquippedCompanionIsSelectedAndEachLevelRuleShows) {
    Open();
    auto* list = driver.Get<loom::ui::UIList>(Path("SableBeansList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->numItems(), 3);
    EXPECT_EQ(list->selectedIndex(), 1);
    EXPECT_EQ(EquipState(), "equipped");
    EXPECT_TRUE(driver.IsShown(Path("Level")));
    EXPECT_TRUE(incubator->_incubatorSceneView->activeSelf()) << "the incubator's camera view is on";
    EXPECT_NE(incubator->currentSableBean.Get(), nullptr) << "the stage model of the selected companion";

    // Level 10 of 2700: the evolve page, disabled; its span is 3250 - 2700.
    struct Case {
        int option;
        const char* level;
        const char* page;
        const char* equip;
        double value, max;
    };
    // Bar values are measured from the start of the current level: 3300 gives 3300 - 3250 = 50 of
    // 3850 - 3250 = 600, and 2200 gives 0 of 2700 - 2200 = 500. Option 1 comes first because it is
    // already selected on opening and needs no click.
    for (const Case& c :
         {Case{1, "Lv 10", "evolve", "equipped", 0, 550}, Case{2, "Lv 11", "feed", "canEquip", 50, 600},
          Case{0, "Lv 9", "feed", "unavailable", 0, 500}}) {
        if (c.option != 1) {
            ASSERT_TRUE(driver.Click(Path("SableBeansList/Option" + std::to_string(c.option))));
        }
        EXPECT_EQ(driver.Text(Path("Level")), c.level);
        EXPECT_EQ(driver.Page(Path("FeedEvolveButton"), "State"), c.page) << c.level;
        EXPECT_EQ(EquipState(), c.equip) << c.level;
        auto* bar = driver.Get<loom::ui::UIProgressBar>(Path("ExpProgressBar"));
        EXPECT_EQ(bar->value(), c.value) << c.level;
        EXPECT_EQ(bar->max(), c.max) << c.level;
    }
    EXPECT_FALSE(FeedUsable()) << "the evolve page left the button disabled";

    // The food: 2 on chain + 1 in the backpack + 3 in the toolbar; empty slots stay empty.
    EXPECT_EQ(Slot(0), "6");
    EXPECT_EQ(Slot(1), "1");
    EXPECT_EQ(Slot(2), "");
    // A page without the backpack or the toolbar counts the chain alone.
    const std::map<std::string, std::unique_ptr<InventoryList>> none;
    // An empty map and a null pointer must both be accepted. The cast gives the null the type of
    // its neighbour, without which the braced list has no common type.
    for (const auto* lists : {&none, static_cast<decltype(&none)>(nullptr)}) {
        hub->Publish(UIPageUpdateEvent{lists, nullptr});
        EXPECT_EQ(Slot(0), "2");
    }
    // Makes the inventory send its real lists again, which brings back the full count and shows
    // that the two short pages left nothing behind.
    inventory->RequestDataFromUIView();
    EXPECT_EQ(Slot(0), "6");

    // Equipping another: state 0 only, the index stored, then equipped.
    ASSERT_TRUE(driver.Click(Path("SableBeansList/Option2")));
    ASSERT_TRUE(driver.Click(Path("EquipButton")));
    EXPECT_EQ(UserRuntimeData::Instance->EquippedSableBeanIndex(), 2);
    EXPECT_EQ(EquipState(), "equipped");

    // Back closes through the toggle; the camera view goes off.
    ASSERT_TRUE(driver.Click(Path("BackButton")));
    engine.RunFrame();
    EXPECT_FALSE(UIToggleMediator::IsActive(EUIToggle::SableBean));
    EXPECT_FALSE(driver.Exists(kSableBeansView));
    EXPECT_FALSE(incubator->_incubatorSceneView->activeSelf());
}

TEST_F(SableBeansScreen, AFailedFeedingCanBeRetriedAndAnOffchainOneSpendsOneBackpackUnitAndSaves) {
    Open();
    ASSERT_TRUE(driver.Click(Path("SableBeansList/Option2")));
    EXPECT_FALSE(FeedUsable());
    driver.Click(Path("FeedEvolveButton"));  // untouchable: the tap goes nowhere
    EXPECT_TRUE(RequestsTo("POST", kFeedPath).empty()) << "no slot selected: nothing";
    ASSERT_TRUE(driver.Click(Path("FoodList/listButton/Slot0")));
    EXPECT_TRUE(FeedUsable());

    FailPath(kFeedPath, 500, R"({"statusCode":500,"message":"down"})");
    ASSERT_TRUE(driver.Click(Path("FeedEvolveButton")));
    // Checked before any frame runs: the button must switch to loading within the click itself.
    EXPECT_EQ(Loading(), "loading");
    ASSERT_TRUE(Pump([&] { return PopupOpen(); }));
    // The popup can appear before the call is marked as finished, so a few more rounds are
    // allowed; the expectation after it decides.
    Pump([&] { return !Logic().isCallingAPI; }, 50);
    EXPECT_FALSE(Logic().isCallingAPI);
    EXPECT_EQ(Loading(), "idle") << "a failed feeding gives the screen back";
    EXPECT_TRUE(FeedUsable());
    // A failed feeding costs nothing, so the count is still 6.
    EXPECT_EQ(Slot(0), "6");
    ClosePopup();
    engine.RunFrame();
    ClearFailures();

    // Taken as a baseline, so that only a save made after this feeding satisfies the check below.
    const size_t saves = RequestsTo("POST", "/game/inventory").size();
    ASSERT_TRUE(driver.Click(Path("FeedEvolveButton")));
    ASSERT_TRUE(Pump([&] { return Slot(0) == "5"; })) << Slot(0);
    const auto fed = RequestsTo("POST", kFeedPath);
    // The failed attempt counts as well: one request answered with 500 and one that succeeded.
    ASSERT_EQ(fed.size(), 2u);
    EXPECT_EQ(Json::parse(fed.back().body), (Json{{"beanTokenId", "3"}, {"bunCount", 1}}))
        << "only the companion is named";
    // Off chain the unit comes out of the backpack, 1 down to 0, while the toolbar keeps its 3.
    EXPECT_EQ(inventory->GetInventoryList("Backpack")->CheckItemAmount("BUN"), 0);
    EXPECT_EQ(inventory->GetInventoryList("Toolbar")->CheckItemAmount("BUN"), 3);
    ASSERT_TRUE(Pump([&] { return RequestsTo("POST", "/game/inventory").size() > saves; }))
        << "the inventory is saved";
    EXPECT_EQ(Loading(), "idle");
    // The answer sets exp to 3400, still below 3850, so the level stays at 11.
    EXPECT_EQ(driver.Text(Path("Level")), "Lv 11");
    EXPECT_FALSE(incubator->_levelUpVFX->isPlaying()) << "no level change, no level-up effect";
    // Only the fed companion's record changes, though all share the contract.
    EXPECT_EQ(Kept(2).details->exp, 3400);
    EXPECT_EQ(Kept(0).details->exp, 2200);
    EXPECT_EQ(Kept(1).details->exp, 2700);
}

TEST_F(SableBeansScreen, OneFeedingIsInFlightAcrossClosingAndReopening) {
    Open();
    ASSERT_TRUE(driver.Click(Path("SableBeansList/Option0")));
    ASSERT_TRUE(driver.Click(Path("FoodList/listButton/Slot1")));
    // Set before the click, because the route reads both values on its own thread once the request
    // arrives.
    hold = true;
    fedExp = 2800;  // level 9 to 10
    ASSERT_TRUE(driver.Click(Path("FeedEvolveButton")));
    // The condition is never true, so Pump simply runs out its short limit, which gives the
    // request time to leave before the screen closes.
    Pump([] { return false; }, 5);
    UIToggleMediator::ToggleOff(EUIToggle::SableBean);
    engine.RunFrame();
    ASSERT_FALSE(driver.Exists(kSableBeansView));
    Open();
    EXPECT_EQ(Loading(), "loading") << "the call still runs";
    ASSERT_TRUE(driver.Click(Path("FoodList/listButton/Slot1")));
    EXPECT_FALSE(FeedUsable()) << "a filled slot is refused while the call runs";
    // This tap must send nothing; the request count of one at the end proves it.
    driver.Click(Path("FeedEvolveButton"));
    hold = false;
    // The call ends first and the button may follow a little later, so the two are waited for in
    // turn.
    ASSERT_TRUE(Pump([&] { return !Logic().isCallingAPI; }));
    Pump([&] { return Loading() == "idle"; }, 40);
    EXPECT_EQ(RequestsTo("POST", kFeedPath).size(), 1u);
    // The answer still reaches the stored companion, although the screen that sent the request was
    // closed in between.
    EXPECT_EQ(Kept(0).details->exp, 2800);
}

TEST_F(SableBeansScreen, AChainFeedingThatRaisesTheLevelFetchesTheChainInventoryAndPlaysTheLevelUp) {
    {
        // The server thread reads this string, so even setting it up takes the lock.
        std::lock_guard lock(paymentMutex);
        paymentType = "chain";
    }
    fedExp = 2800;  // level 9 to 10
    Open();
    ASSERT_TRUE(driver.Click(Path("SableBeansList/Option0")));
    ASSERT_TRUE(driver.Click(Path("FoodList/listButton/Slot0")));
    // Fetches made before the feeding are counted here, so only a new one ends the wait below.
    const size_t fetches = RequestsTo("GET", "/game/inventory/").size();
    ASSERT_TRUE(driver.Click(Path("FeedEvolveButton")));
    ASSERT_TRUE(Pump([&] { return RequestsTo("GET", "/game/inventory/").size() > fetches; }));
    EXPECT_EQ(Slot(0), "5") << "the slot shows one fewer until the fetch redraws it";
    // The chain pays for this bun, so the backpack keeps its unit, and no inventory save is sent
    // either.
    EXPECT_EQ(inventory->GetInventoryList("Backpack")->CheckItemAmount("BUN"), 1);
    EXPECT_TRUE(RequestsTo("POST", "/game/inventory").empty());
    EXPECT_TRUE(incubator->_levelUpVFX->isPlaying());
    // Exp 2800 has passed 2700 but not 3250, which makes level 10 and turns the button to its
    // evolve page.
    EXPECT_EQ(driver.Text(Path("Level")), "Lv 10");
    EXPECT_EQ(driver.Page(Path("FeedEvolveButton"), "State"), "evolve");
}
