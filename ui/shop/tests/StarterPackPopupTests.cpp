// The pack popup over the "ShopPack" package on a stand-in home space, with
// the local test store's catalog.

#include "backend/tests/FacadeTestSupport.h"
#include "core/data/ShopDefinitions.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/ui/PackageManager.h"
#include "generated/ui/ShopPack.h"
#include "platform/content/Resources.h"
#include "shop/store/IAPManager.h"
#include "shop/store/IAPPackManager.h"
#include "shop/store/LocalTestStore.h"
#include "ui/shop/StarterPackPopup.h"

using namespace Quillmoor;

namespace {

// A fixed clock makes the remaining times exact: every end time below is written as an offset from
// this value.
constexpr int64_t kNow = 1'800'000'000;
const std::string kPack = "com.brannock.quillmoor.iap.pack.wayfarer";

// Each test fills in or changes pack, calls Open, and then reads the view, the purchase count in
// entry, and the exits counter that the popup's callbacks change.
struct PackPopup : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        loom::Application::SetStreamingAssetsPath(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        // Cached resources are dropped after the path is set, so the catalog is loaded again from
        // the content folder chosen above.
        loom::content::Resources::UnloadAll();
        IAPPackManager::nowSeconds = [] { return kNow; };
        auto* catalog = loom::content::Resources::Load(IAPManager::CatalogResource);
        ASSERT_TRUE(catalog);
        // The store takes its prices from the same catalog text, so prices and pack contents come
        // from one source.
        store = std::make_shared<Store::LocalTestStore>(Store::LocalTestStore::PricesOf(catalog->text));
        // The manager is a process-wide instance. It is destroyed first so that Create works with
        // this test's store and not with one set earlier.
        IAPManager::Destroy();
        IAPManager::Create(store)->Start();
        ASSERT_TRUE(IAPManager::Instance()->IsInitialized());
        PackageManager::AddPackage("ShopPack");
        loading = std::make_shared<loom::ui::UIObject>();
        pack._productID = kPack;
        tokens.push_back(hub->GetMessageHub().Subscribe<IAPPackPurchaseButtonClickedEvent>(
            [this](IAPPackPurchaseButtonClickedEvent& e) { clicked.push_back(e.IAPPackName); }));
    }
    void TearDown() override {
        // The popup goes first because it was given pointers to the hub and the loading overlay,
        // and the base TearDown runs last for the same reason.
        popup.reset();
        hub->GetMessageHub().Unsubscribe(tokens);
        IAPManager::Destroy();
        // nowSeconds is static, so a clock left here would carry over into later tests.
        IAPPackManager::nowSeconds = nullptr;
        loom::content::Resources::UnloadAll();
        FacadeTest::TearDown();
    }
    // Opens the popup as the home space does on ShowIAPPackEvent.
    ShopPack::UI_StarterPack& Open(int64_t end) {
        // Every Open starts from a fresh record with no purchases. The popup gets this member by
        // reference, which lets a test read the count afterwards.
        entry = IAPPackSaveDetail{pack._productID, end, 0};
        auto view = ShopPack::UI_StarterPack::CreateInstance();
        EXPECT_TRUE(view);
        loom::ui::UIRoot::inst()->AddChild(view);
        popup = std::make_unique<UI_StarterPack>(view, &hub->GetMessageHub());
        popup->Show(
            pack, entry, [this](IAPPackSaveDetail& e) { ++e.PurchaseCount; }, [this] { ++exits; },
            loading.get());
        return *view;
    }
    std::vector<std::string> Rewards(ShopPack::UI_StarterPack& view) {
        std::vector<std::string> out;
        for (int i = 0; i < view.m_Rewards->numChildren(); ++i) {
            auto* item = dynamic_cast<ShopPack::UI_StarterPackItem*>(view.m_Rewards->GetChildAt(i));
            out.push_back(item->m_Type->selectedPage() + " " + item->m_quantity->text());
        }
        return out;
    }

    std::shared_ptr<Store::LocalTestStore> store;
    std::shared_ptr<loom::ui::UIObject> loading;
    IAPPackSO pack;
    IAPPackSaveDetail entry;
    std::unique_ptr<UI_StarterPack> popup;
    TokenList tokens;
    std::vector<std::string> clicked;
    int exits = 0;
};

}  // namespace

TEST_F(PackPopup, ShowsRewardsBySubtypeThePricesAndTotalHoursLeft) {
    // The end lies 108,030 seconds ahead, which is 30 hours and 30 seconds. Hours are expected not
    // to roll over into days, and the spare seconds are dropped, giving "30h 0m".
    auto& view = Open(kNow + 30 * 3600 + 30);
    EXPECT_EQ(Rewards(view), (std::vector<std::string>{"Item 500", "Item 3", "Gear 1"}))
        << "SableGamma (its page left as it is), Pull and Weapon, in payout order";
    EXPECT_EQ(view.m_BuyButton->title(), "US$4.99");
    EXPECT_EQ(view.m_OringialCost->text(), "US$14.99");
    EXPECT_EQ(view.m_RemainingTime->text(), "30h 0m");
    const auto& gradient = view.m_Title->textFormat().gradient;
    ASSERT_TRUE(gradient);
    EXPECT_NEAR((*gradient)[0].g, 250 / 255.0f, 1e-6);
    EXPECT_EQ((*gradient)[1].b, 1.0f);
}

TEST_F(PackPopup, AnUnlistedPackWithoutEndShowsNoRewardsNoPricesAndADash) {
    pack._productID = "com.brannock.quillmoor.iap.not.sold";
    // An end of -1 stands for a pack without a time limit, shown as a dash.
    auto& view = Open(-1);
    EXPECT_TRUE(Rewards(view).empty());
    EXPECT_EQ(view.m_BuyButton->title(), loom::ui::UIPackage::LocalizedText("ButtonLocalization/Buy"))
        << "the layout's title, no price";
    EXPECT_EQ(view.m_OringialCost->text(), "");
    EXPECT_EQ(view.m_RemainingTime->text(), "-");
}

TEST_F(PackPopup, BuyStartsThePurchaseAndAnySuccessCountsThePackAndClosesOnce) {
    // Defer leaves the purchase pending after the click, so the in-progress state can be checked
    // before a success is published by hand.
    store->defaultOutcome.kind = Store::LocalTestStore::Outcome::Kind::Defer;
    Open(kNow + 3600);
    ASSERT_TRUE(driver.Click("StarterPack/BuyButton")) << driver.Dump();
    EXPECT_EQ(clicked, std::vector<std::string>{kPack});
    EXPECT_TRUE(IAPManager::Instance()->IsPurchaseInProgress());
    // The event carries no product name, so the popup counts whichever success arrives while it
    // listens.
    hub->GetMessageHub().Publish(PurchaseSuccessful{});
    EXPECT_EQ(entry.PurchaseCount, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(popup->disposed());
    hub->GetMessageHub().Publish(PurchaseSuccessful{});
    EXPECT_EQ(entry.PurchaseCount, 1) << "no longer listening";
}

TEST_F(PackPopup, AFailedProcessingHidesTheOverlayStopsListeningAndTheExitRunsOncePerShow) {
    Open(kNow + 3600);
    loading->SetVisible(true);
    hub->GetMessageHub().Publish(CloseShopLoadingViewEvent{});
    EXPECT_FALSE(loading->visible());
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(popup->disposed()) << "the popup stays open";
    // After the failure a late success must not count, even though the popup is still on screen.
    hub->GetMessageHub().Publish(PurchaseSuccessful{});
    EXPECT_EQ(entry.PurchaseCount, 0);
    ASSERT_TRUE(driver.Click("StarterPack/BackButton"));
    EXPECT_EQ(exits, 1) << "the start queue's next action is not skipped";
    EXPECT_TRUE(popup->disposed());
}
