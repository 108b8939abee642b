// The shop screen through its toggle on a stand-in home space, with the local
// test store and a loopback backend for the daily shop and the credits.

#include "backend/tests/FacadeTestSupport.h"
#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/Logger.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "generated/ui/Shop.h"
#include "platform/content/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIPackage.h"
#include "shop/store/IAPManager.h"
#include "shop/store/LocalTestStore.h"
#include "shop/tests/StoreTestBackend.h"
#include "ui/loading/LoadingScreens.h"
#include "ui/shop/ShopViewLogic.h"
#include "ui/tests/RecordingParticles.h"

using namespace Quillmoor;

namespace {

constexpr const char* kShopView = "ShopView";
const std::string kGamma1 = "com.brannock.quillmoor.iap.sable.gamma.item1";

// Tests open the shop by its toggle: the mediator answers with an event, the handler in SetUp adds
// the popup, and the screen then loads from the local store and from the shops JSON. A test
// changes shops, refuseBuy or the store to pick its case.
struct ShopScreen : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = std::string("token-of-alice");
        loom::Application::SetStreamingAssetsPath(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        loom::content::Resources::UnloadAll();
        extraRoutes = [this](const httplib::Request& req, httplib::Response& res) {
            // The credits backend gets each request first; only what it declines reaches the daily
            // shop routes below.
            if (credits.Serve(req, res)) return true;
            if (req.path == "/player_shop" && req.method == "GET") {
                // shops is turned into text when the request arrives, so a test may still change
                // it at any time before it opens the screen.
                res.set_content(shops.dump(), "application/json");
                return true;
            }
            // rfind with start 0 can match only at the beginning, so this is a prefix test: it
            // takes a POST to any shop id, but not the bare /player_shop path.
            if (req.path.rfind("/player_shop/", 0) == 0 && req.method == "POST") {
                if (refuseBuy) {
                    res.status = 400;
                    res.set_content(R"({"statusCode":400,"message":"sold out"})", "application/json");
                } else {
                    // nGammaPaid is left out of the balance on purpose for the buy test, which
                    // expects the missing value to become 0.
                    res.set_content(R"({"balance":{"nGammaFree":7,"nPhoton":40}})", "application/json");
                }
                return true;
            }
            return false;
        };
        UIService::Shutdown();
        RegisterShopScreen();
        UIService::Initialize(nullptr, nullptr);
        loom::ui::UIPackage::AddPackage("ui/Shop/Shop");
        UIToggleMediator::Initialize(&hub->GetMessageHub());
        UIToggleMediator::Register(EUIToggle::Shop);
        // The stand-in home menu opens the shop when its toggle turns on.
        tokens.push_back(
            hub->GetMessageHub().Subscribe<ResponseUIToggleEvent>([](const ResponseUIToggleEvent& e) {
                if (e.UIToggle == EUIToggle::Shop && e.CanToggleOn) ViewHelper::AddPopup(EViewLogicID::Shop);
            }));
        // The daily shop offers only items this build defines.
        for (auto [item, id] : {std::pair{&fishy, "FISHY_001"}, {&fruit, "FRUIT_001"}, {&fuel, "FUEL_001"}})
            item->itemId = id;
        // The manager is given pointers to fixture members, not copies. These three ids are the
        // whole set of items the daily shop can recognise.
        loom::GameObject::Create("Data")->AddComponent<DataManager>()->_localItems = {&fishy, &fruit, &fuel};
        APIProfile profile;
        // The screen shows free and paid gamma as one sum, so 100 and 5 appear as 105.
        profile.nGammaFree = 100;
        profile.nGammaPaid = 5;
        profile.nPhoton = 50;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
        auto* catalog = loom::content::Resources::Load(IAPManager::CatalogResource);
        ASSERT_TRUE(catalog);
        // Prices come from the shipped catalog, so the store and the screen work from the same
        // product list. The fixture keeps its own pointer to the store to inspect confirmed and
        // pending purchases afterwards.
        store = std::make_shared<Store::LocalTestStore>(Store::LocalTestStore::PricesOf(catalog->text));
        // A manager left from earlier use is removed first, so that the one created here runs on
        // this fixture's store.
        IAPManager::Destroy();
        IAPManager::Create(store)->Start();
        const std::string paid = ShopLogic::DailyPaidShopID, free = ShopLogic::DailyFreeShopID;
        // The uuid is derived from the item id, so FISHY_001 is sold as u-FISHY_001, which the buy
        // request has to send back.
        auto item = [](const std::string& shop, const char* id, int price, const char* paidBy) {
            return Json{{"uuid", std::string("u-") + id},
                        {"shop_id", shop},
                        {"itemID", id},
                        {"quantity", 2},
                        {"price", price},
                        {"paid_by", paidBy}};
        };
        // The paid shop comes first in the reply while the screen lists the free shop first. The
        // rows are therefore FUEL_001, FISHY_001, FRUIT_001.
        shops = Json::array(
            {Json{{"shop_id", paid},
                  {"items", Json::array({item(paid, "FISHY_001", 30, "SABLE_PHOTON"),
                                         item(paid, "FRUIT_001", 60, "SABLE_GAMMA")})}},
             Json{{"shop_id", free}, {"items", Json::array({item(free, "FUEL_001", 0, "SABLE_PHOTON")})}}});
    }
    void TearDown() override {
        // The handlers and the toggle mediator use the hub of the base class, so both are released
        // before the base is torn down.
        hub->GetMessageHub().Unsubscribe(tokens);
        UIToggleMediator::ResetAll();
        IAPManager::Destroy();
        loom::content::Resources::UnloadAll();
        FacadeTest::TearDown();
    }
    std::string P(const std::string& rest) const { return std::string(kShopView) + "/" + rest; }
    // Needs the shop view to exist, since it reads the Loading child directly. Callers waiting for
    // the screen test Exists first and rely on the short circuit.
    bool Loading() const { return driver.Get<loom::ui::UIObject>(P("Loading"))->visible(); }
    // The view appears before its data has arrived, so waiting for it alone is not enough; the
    // lists are filled once Loading is hidden.
    void Open() {
        UIToggleMediator::ToggleOn(EUIToggle::Shop);
        ASSERT_TRUE(Pump([&] { return driver.Exists(kShopView) && !Loading(); })) << driver.Dump();
    }
    std::vector<std::string> SideButtons() const {
        std::vector<std::string> out;
        for (auto& b : driver.Get<loom::ui::UIList>(P("SideButtonList"))->children())
            out.push_back(b->name());
        return out;
    }
    Shop::UI_ShopView& View() { return *driver.Get<Shop::UI_ShopView>(kShopView); }
    // A tap on a button of a pooled list entry, which the driver finds by a
    // name given here.
    bool ClickIn(const std::string& listPath, loom::ui::UIObject* entry, const std::string& button) {
        entry->SetName("tapped");
        return driver.Click(P(listPath + "/tapped/" + button));
    }

    std::shared_ptr<Store::LocalTestStore> store;
    Quillmoor::testing::StoreTestBackend credits;
    Json shops;
    // These are members so that the pointers held by the data manager stay valid through the whole
    // test body.
    ItemDataSO fishy, fruit, fuel;
    bool refuseBuy = false;
    TokenList tokens;
};

}  // namespace

TEST_F(ShopScreen, ANewPlayerOpensTheShopAndBuysAPremiumPackThroughTheStoreAndTheBackend) {
    Quillmoor::testing::RecordingParticles particles;
    // The service table is shared and its lambda refers to the local recorder. Locals are
    // destroyed in reverse order, so this guard clears the table before the recorder goes, also
    // when an ASSERT leaves the test early.
    struct ResetServices {
        ~ResetServices() { LoadingScreenServices::Reset(); }
    } reset;
    LoadingScreenServices::Current().particleManager = [&]() -> IParticleManager* { return &particles; };
    Open();
    EXPECT_EQ(SideButtons(), (std::vector<std::string>{"Featured", "Daily", "SableGamma", "LimitedOffer"}))
        << "Monthly is always removed";
    auto& view = View();
    // An ASSERT is needed here because the next lines index the first element.
    ASSERT_EQ(particles.placed.size(), 1u) << "the background effect";
    EXPECT_EQ(particles.placed[0].id, IParticleManager::ParticleID::ShopBG);
    EXPECT_EQ(particles.placed[0].holder, view.m_holder);
    EXPECT_EQ(particles.placed[0].scale, 1.0f);
    EXPECT_EQ(view.m_GammaBalance->m_balance->text(), "105");
    EXPECT_EQ(view.m_PhotonBalance->m_balance->text(), "50");
    auto* gammaList = view.m_SableGammaPanel->m_SmallShopItemList;
    ASSERT_EQ(gammaList->numChildren(), 8);
    auto* first = dynamic_cast<Shop::UI_SmallShopItem*>(gammaList->GetChildAt(0));
    EXPECT_EQ(first->m_BuyButton->title(), "US$0.99");
    EXPECT_EQ(first->m_PurchaseContent->m_Amount->text(), "60");
    // The expected text is read from the localization table, so rewording it does not break the
    // test. Without an entry the key itself is expected.
    EXPECT_EQ(view.m_NewPlayerDiscountPanel->m_NewPlayerDiscount1->m_DiscountTag->m_style2->text(),
              Localization::LocalizationManager::GetLocaleString("ShopLocalization", "DoubleValueText")
                  .value_or("DoubleValueText"));
    EXPECT_EQ(view.m_LimitedOfferPanel->m_offers->numChildren(), 2);
    // The daily list: the free shop's first item, then the paid shop's.
    EXPECT_EQ(view.m_DaliyShopPanel->m_DailyShopItemList->numChildren(), 3);

    ASSERT_TRUE(driver.Click(P("SideButtonList/SableGamma")));
    EXPECT_EQ(view.m_page->selectedPage(), "SableGamma");
    ASSERT_TRUE(ClickIn("SableGammaPanel/SmallShopItemList", first, "BuyButton")) << driver.Dump();
    auto* panel = view.m_PurchaseResultPanel;
    ASSERT_TRUE(Pump([&] { return panel->visible(); }));
    // This has to be checked as soon as the panel shows; pumping more frames first could let the
    // lock run out.
    EXPECT_FALSE(panel->m_ContinueButton->touchable()) << "locked for a second";
    EXPECT_EQ(panel->m_PurchaseContent->m_Amount->text(), "60");
    ASSERT_EQ(RequestsTo("POST", "/iap/purchase").size(), 1u);
    // Two things end separately, the lock on the button and the loading cover, and the click below
    // needs both gone.
    ASSERT_TRUE(Pump([&] { return panel->m_ContinueButton->touchable() && !Loading(); }));
    // The store must have the purchase confirmed and nothing pending, which shows that the
    // transaction was finished after the backend accepted it.
    EXPECT_EQ(store->Confirmed().size(), 1u);
    EXPECT_TRUE(store->Pending().empty());
    ASSERT_TRUE(driver.Click(P("PurchaseResultPanel/ContinueButton")));
    EXPECT_FALSE(panel->visible());

    // Closing takes some frames, so it is awaited. view, panel and first belong to the closed
    // screen and must not be used after this.
    UIToggleMediator::ToggleOff(EUIToggle::Shop);
    ASSERT_TRUE(Pump([&] { return !driver.Exists(kShopView); }));
}

TEST_F(ShopScreen, ADailyBuySendsThePaidShopsItemSetsTheBalancesAndAFailureUnlocksTheButton) {
    Open();
    auto* list = View().m_DaliyShopPanel->m_DailyShopItemList;
    // Row 0 is the free FUEL_001, so row 1 is FISHY_001 at 30 SABLE_PHOTON, the first item of the
    // paid shop.
    auto* paidItem = dynamic_cast<Shop::UI_DailyShopItem*>(list->GetChildAt(1));
    EXPECT_EQ(paidItem->m_isPaidByPhoton->selectedIndex(), 1);
    ASSERT_TRUE(driver.Click(P("SideButtonList/Daily")));
    ASSERT_TRUE(ClickIn("DaliyShopPanel/DailyShopItemList", paidItem, "BuyButton"));
    ASSERT_TRUE(Pump([&] { return View().m_Popup_Result->visible(); }));
    auto sent = RequestsTo("POST", "/player_shop/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, std::string("/player_shop/") + ShopLogic::DailyPaidShopID);
    // The request's quantity is 1 although the entry's own quantity is 2: it counts purchases of
    // the entry, not the items inside it.
    EXPECT_EQ(Json::parse(sent[0].body), (Json{{"item_uuid", "u-FISHY_001"},
                                               {"item_id", "FISHY_001"},
                                               {"quantity", 1},
                                               {"shop_id", ShopLogic::DailyPaidShopID}}));
    const auto& profile = *UserRuntimeData::Instance->playerProfile.Profile();
    // The reply's balances replace the old ones and are not added: free gamma goes from 100 to 7
    // and photons from 50 to 40.
    EXPECT_EQ(profile.nGammaFree, 7);
    EXPECT_EQ(profile.nGammaPaid, 0) << "a missing balance counts as 0";
    EXPECT_EQ(profile.nPhoton, 40);

    // The result is tapped away before the next buy: it lies over the row.
    ASSERT_TRUE(driver.Click(P("Popup_Result")));
    // The route reads this flag on each request, so the same shop now refuses without reopening
    // the screen.
    refuseBuy = true;
    // Row entries are pooled, so the row is fetched again after the first buy instead of reusing
    // the earlier pointer.
    auto* again = dynamic_cast<Shop::UI_DailyShopItem*>(list->GetChildAt(1));
    ASSERT_TRUE(ClickIn("DaliyShopPanel/DailyShopItemList", again, "BuyButton"));
    ASSERT_TRUE(Pump([&] { return PopupOpen(); }));
    ASSERT_TRUE(Pump([&] { return !Loading(); }));
    EXPECT_TRUE(again->m_BuyButton->touchable());
    // The count covers the whole test: one accepted buy and one refused buy, with no automatic
    // retry.
    EXPECT_EQ(RequestsTo("POST", "/player_shop/").size(), 2u);
}

TEST_F(ShopScreen, ADailyItemThisBuildDoesNotDefineIsLeftOutWithALogLine) {
    // Index 0 is the paid shop. The reply now carries four items, three paid and one free, of
    // which three can be shown. The change must come before Open, which triggers the fetch.
    shops[0]["items"].push_back({{"uuid", "u-nope"},
                                 {"shop_id", ShopLogic::DailyPaidShopID},
                                 {"itemID", "NOPE_9"},
                                 {"quantity", 1},
                                 {"price", 5},
                                 {"paid_by", "SABLE_PHOTON"}});
    loom::GameObject::Create("Logger")->AddComponent<Logger>();  // the game's errors reach the engine log
    // The capture has to exist before Open, because the line is logged while the daily list is
    // being built.
    loom::ScopedLogCapture capture;
    Open();
    EXPECT_EQ(View().m_DaliyShopPanel->m_DailyShopItemList->numChildren(), 3) << "the three known items";
    EXPECT_TRUE(capture->Contains("NOPE_9"));
}

TEST_F(ShopScreen, WithoutAStoreTheShopShowsOnlyTheFixedError) {
    // The fixture has already started a manager with a working store, so it is replaced before the
    // shop opens.
    IAPManager::Destroy();
    IAPManager::Create(nullptr)->Start();
    // Open is not used here: it waits for Loading to hide, while the state expected in this case
    // is the view with an error popup.
    UIToggleMediator::ToggleOn(EUIToggle::Shop);
    ASSERT_TRUE(Pump([&] { return driver.Exists(kShopView) && PopupOpen(); }));
    EXPECT_EQ(View().m_SableGammaPanel->m_SmallShopItemList->numChildren(), 0);
    // Without a store the screen stops before it asks for the daily shop, so the backend sees no
    // such request.
    EXPECT_TRUE(RequestsTo("GET", "/player_shop").empty());
}
