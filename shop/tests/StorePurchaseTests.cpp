// The store purchase flow over the local test store and a loopback backend
// that credits each of the store's transactions once.

#include <set>

#include "backend/tests/FacadeTestSupport.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/ui/GenericPopupData.h"
#include "core/ui/ViewHelper.h"
#include "platform/content/Resources.h"
#include "shop/store/IAPManager.h"
#include "shop/store/LocalTestStore.h"
#include "shop/tests/StoreTestBackend.h"

using namespace Quillmoor;
using Quillmoor::Store::LocalTestStore;
using Outcome = LocalTestStore::Outcome;

namespace {

// Drives purchases from the store's answer through the backend's credit to the confirmation, and
// checks what is published on the way. The store keeps pending and confirmed transactions and
// outlives the manager, so replacing the manager plays a restart of the client. A purchase is
// confirmed only once the backend has credited it; until then it stays pending and is offered
// again at the next start. Subscriptions record each event in the fixture, and tests pump frames
// until the expected one has arrived. Two tests without the fixture cover reading the catalog and
// a manager that has no store.
const std::string kGamma1 = "com.brannock.quillmoor.iap.sable.gamma.item1";
const std::string kGamma2 = "com.brannock.quillmoor.iap.sable.gamma.item2";

struct StorePurchase : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        loom::Application::SetStreamingAssetsPath(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        loom::content::Resources::UnloadAll();
        APIs::API::AccessToken = std::string("token-of-alice");
        // Texts come back as their own keys, so popups can be compared by key. Only the error
        // content has placeholders, which lets a test see the store name and the transaction put
        // into it.
        APIs::PopupText::lookup = [](const std::string&, const std::string& key) {
            return key == "PurchaseErrorContent" ? std::string("{0} / {1}") : key;
        };
        // Serve answers false for paths other than the credit path, which marks the request as not
        // handled here.
        extraRoutes = [this](const httplib::Request& req, httplib::Response& res) {
            return credits.Serve(req, res);
        };
        auto& h = hub->GetMessageHub();
        tokens.push_back(
            h.Subscribe<PurchaseSuccessful>([this](PurchaseSuccessful& e) { successful.push_back(e); }));
        tokens.push_back(h.Subscribe<IAPPurchaseSuccess>([this] { ++ended; }));
        tokens.push_back(h.Subscribe<IAPPurchaseFailed>([this](IAPPurchaseFailed& e) {
            failed.push_back(e.Reason);
            failedProducts.push_back(e.ProductID);
        }));
        tokens.push_back(h.Subscribe<CloseShopLoadingViewEvent>([this] { ++closed; }));
        tokens.push_back(h.Subscribe<UpdateCurrencyEvent>([this] { ++currency; }));
        // Records only popups that carry GenericPopupData, as "title|content"; others are passed
        // over.
        tokens.push_back(h.Subscribe<CreatePopupEvent>([this](CreatePopupEvent& e) {
            auto it = e.ViewInfo.find("GenericPopupData");
            if (it == e.ViewInfo.end()) return;
            auto data = std::any_cast<std::shared_ptr<GenericPopupData>>(it->second);
            popups.push_back(data->Title + "|" + data->Content);
        }));
        store = std::make_shared<LocalTestStore>(std::map<std::string, std::string>{{kGamma1, "US$0.99"}});
        // Started after the subscriptions, so that no event of the start is missed.
        StartManager();
    }
    void TearDown() override {
        // Comes first so that a credit still on hold is answered now and does not sit out its wait
        // in the backend.
        credits.ReleaseHeld();
        IAPManager::Destroy();
        hub->GetMessageHub().Unsubscribe(tokens);
        loom::content::Resources::UnloadAll();
        FacadeTest::TearDown();
    }
    // The new manager gets the same store, so purchases left pending by the previous one are still
    // there to be offered.
    IAPManager& StartManager() {
        IAPManager::Destroy();
        auto* manager = IAPManager::Create(store);
        manager->Start();
        return *manager;
    }
    IAPManager& Manager() { return *IAPManager::Instance(); }
    // Pumps frames until `count` processings ended; closes popups on the way.
    bool EndedAt(int count) {
        // The count runs from the start of the test, not from this call: EndedAt(2) after
        // EndedAt(1) waits for one more. Failures do not add to it.
        return Pump([&] {
            if (PopupOpen()) ClosePopup();
            return ended >= count;
        });
    }
    // Keeps the method and the first part of the path, so "/iap/purchase" becomes "POST /iap". The
    // search starts at 1 to skip the leading slash; a target with no second slash stays whole.
    std::vector<std::string> Order() {
        std::vector<std::string> out;
        for (const auto& r : server.Requests())
            out.push_back(r.method + " " + r.target.substr(0, r.target.find('/', 1)));
        return out;
    }

    std::shared_ptr<LocalTestStore> store;
    TokenList tokens;
    Quillmoor::testing::StoreTestBackend credits;
    std::vector<PurchaseSuccessful> successful;
    std::vector<std::string> failed, failedProducts, popups;
    // ended counts IAPPurchaseSuccess only, which also comes for a purchase the backend had
    // credited before. Failures are collected in failed.
    int ended = 0, closed = 0, currency = 0;
};

}  // namespace

TEST_F(StorePurchase, APaidPurchaseIsCreditedOnceRefreshedAnnouncedAndOnlyThenConfirmed) {
    // Collects every log line of the purchase for the check at the end of the test.
    struct Lines : loom::LogSink {
        std::vector<std::string> all;
        void Write(const loom::LogRecord& r) override { all.push_back(r.message); }
    };
    auto lines = std::make_shared<Lines>();
    loom::Log::AddSink(lines);
    ASSERT_TRUE(Manager().IsInitialized());
    ASSERT_TRUE(Manager().GetProductInfo(kGamma1));
    EXPECT_EQ(Manager().GetProductInfo(kGamma1)->metadata.localizedPriceString, "US$0.99");

    Manager().PurchaseItem(kGamma1);
    EXPECT_TRUE(Manager().IsPurchaseInProgress());
    Manager().PurchaseItem(kGamma2);  // ignored while the first is processed
    EXPECT_TRUE(store->Confirmed().empty()) << "nothing is confirmed before the credit answered";
    ASSERT_TRUE(EndedAt(1));
    loom::Log::RemoveSink(lines);

    auto credits = RequestsTo("POST", "/iap/purchase");
    ASSERT_EQ(credits.size(), 1u);
    const Json sent = Json::parse(credits[0].body);
    EXPECT_EQ(sent.value("store", ""), "LocalTestStore");
    EXPECT_EQ(sent.value("product_id", ""), kGamma1);
    // Asserted before the first entry is read below.
    ASSERT_EQ(store->Confirmed().size(), 1u);
    EXPECT_EQ(sent.value("transaction_id", ""), store->Confirmed()[0]);
    EXPECT_EQ(sent.value("receipt", ""), LocalTestStore::ReceiptOf(store->Confirmed()[0], kGamma1));
    EXPECT_EQ(Order(), (std::vector<std::string>{"POST /iap", "GET /profile", "GET /game"}))
        << "the profile, then the inventories, after the credit";
    ASSERT_EQ(successful.size(), 1u);
    // The backend starts at a balance of 100 and adds 60 for a new transaction. The item's pair
    // holds the payout's data, empty here, and its amount.
    EXPECT_EQ(successful[0].NewBalance, 160);
    EXPECT_EQ(successful[0].PurchaseItems.at("SableGamma"), (std::pair<std::string, double>{"", 60}));
    EXPECT_GE(currency, 1);
    EXPECT_TRUE(store->Pending().empty());
    EXPECT_FALSE(Manager().IsPurchaseInProgress());
    EXPECT_TRUE(popups.empty());
    // The store's receipt has a field of this name, so finding it in a line would mean that a
    // receipt was written to the log.
    for (const auto& line : lines->all) EXPECT_EQ(line.find("TransactionID"), std::string::npos) << line;
}

TEST_F(StorePurchase, ACreditedButUnconfirmedPurchaseReturnsAtTheNextStartAsNotNew) {
    Manager().PurchaseItem(kGamma1);
    IAPManager::Destroy();  // the client stops before the credit answer arrives
    // Waits on the backend's own count, because the client that sent the request is gone and
    // publishes nothing. The credit is made but nobody confirms it, so the purchase stays pending.
    ASSERT_TRUE(Pump([&] { return credits.CreditedCount() == 1; }));
    ASSERT_EQ(store->Pending().size(), 1u);

    // The same transaction is sent again and the backend answers "is_new" false. The manager then
    // shows the pending popup and confirms, but announces no goods and does not reload the
    // profile.
    StartManager();
    ASSERT_TRUE(EndedAt(1));
    EXPECT_EQ(RequestsTo("POST", "/iap/purchase").size(), 2u);
    EXPECT_EQ(popups,
              (std::vector<std::string>{"PendingPurchaseCompletedTitle|PendingPurchaseCompletedContext"}));
    EXPECT_TRUE(successful.empty()) << "nothing is granted twice";
    EXPECT_TRUE(RequestsTo("GET", "/profile").empty());
    EXPECT_EQ(store->Confirmed().size(), 1u);
    EXPECT_TRUE(store->Pending().empty());
}

TEST_F(StorePurchase, ARefusedOrEmptyCreditShowsTheErrorAndLeavesThePurchasePending) {
    // First an answer with status 400, then one that succeeds with an empty body. Both must end
    // the same way.
    for (bool empty : {false, true}) {
        credits.refuse = !empty;
        credits.emptyAnswer = empty;
        // failed is not cleared between rounds, so each waits for it to grow past its size at the
        // start.
        const size_t before = failed.size();
        popups.clear();
        Manager().PurchaseItem(kGamma1);
        ASSERT_TRUE(Pump([&] {
            if (PopupOpen()) ClosePopup();
            return failed.size() > before;
        })) << empty;
        ASSERT_FALSE(store->Pending().empty());
        // The purchase of the first round is still pending in the second, so the newest one is at
        // the back.
        const auto& transaction = store->Pending().back().transactionId;
        EXPECT_EQ(popups, (std::vector<std::string>{"PurchaseErrorTitle|LocalTestStore / " + transaction}))
            << empty;
        EXPECT_TRUE(store->Confirmed().empty());
        EXPECT_FALSE(Manager().IsPurchaseInProgress()) << "a new purchase may start";
        // A failure, with what went wrong and the product, and no success.
        EXPECT_FALSE(failed.back().empty()) << empty;
        EXPECT_EQ(failedProducts.back(), kGamma1) << empty;
        EXPECT_EQ(ended, 0) << empty;
    }
    // One close of the loading view for each of the two failed credits.
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(successful.empty());

    // A completed purchase without a product ends the processing as a failure too.
    const size_t before = failed.size();
    Manager().ProcessPurchase(loom::store::Product{}, loom::store::Purchase{});
    ASSERT_TRUE(Pump([&] { return failed.size() > before; }));
    EXPECT_EQ(failed.back(), "Product is null");
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(Manager().IsPurchaseInProgress());

    // Offered again at the next start, once the backend accepts them.
    credits.refuse = credits.emptyAnswer = false;
    StartManager();
    ASSERT_TRUE(EndedAt(2));
    EXPECT_EQ(store->Confirmed().size(), 2u);
    // Both count as new: the backend refuses or answers empty before it records a transaction, so
    // neither had been credited.
    EXPECT_EQ(successful.size(), 2u);
}

// A reason without a known name, here 9, still shows the popup and frees the manager, but
// publishes no failure event.
TEST_F(StorePurchase, EveryFailureReasonShowsThePopupAndKnownOnesPublishTheirName) {
    struct Row {
        Outcome outcome;
        const char* published;
    } rows[] = {
        {{Outcome::Kind::Fail, 0}, "PurchasingUnavailable"},
        {{Outcome::Kind::Fail, 1}, "ExistingPurchasePending"},
        {{Outcome::Kind::Fail, 2}, "ProductUnavailable"},
        {{Outcome::Kind::Fail, 3}, "SignatureInvalid"},
        {{Outcome::Kind::Cancel, 0}, "UserCancelled"},
        {{Outcome::Kind::Fail, 5}, "PaymentDeclined"},
        {{Outcome::Kind::Fail, 6}, "DuplicateTransaction"},
        {{Outcome::Kind::Fail, 7}, "Unknown"},
        {{Outcome::Kind::Fail, 9}, nullptr},
    };
    for (const auto& row : rows) {
        failed.clear();
        popups.clear();
        store->script.push_back(row.outcome);
        Manager().PurchaseItem(kGamma1);
        // Checked without pumping, so the store's failure must be handled within PurchaseItem
        // itself.
        EXPECT_EQ(failed,
                  row.published ? std::vector<std::string>{row.published} : std::vector<std::string>{});
        EXPECT_EQ(popups, (std::vector<std::string>{"PurchaseFailedTitle|PurchaseFailedContent"}));
        EXPECT_FALSE(Manager().IsPurchaseInProgress());
        if (PopupOpen()) ClosePopup();
        // The condition never holds, so this just lets a few frames pass between closing one popup
        // and the next row's purchase.
        Pump([] { return false; }, 2);
    }
    // A purchase that fails in the store never reaches the backend.
    EXPECT_TRUE(RequestsTo("POST", "/iap/purchase").empty());
}

TEST_F(StorePurchase, ADeferredAndANewPurchaseKeepThePurchaseInProgressUntilBothEnd) {
    store->script.push_back({Outcome::Kind::Defer});
    Manager().PurchaseItem(kGamma2);
    EXPECT_TRUE(Manager().IsPurchaseInProgress()) << "waiting for the payment";
    StartManager();  // a later run: the deferred purchase is still unpaid
    // Held so that kGamma1 is sure to end first, however the two requests are timed.
    credits.Hold(kGamma2);
    Manager().PurchaseItem(kGamma1);
    // The paid purchase arrives while kGamma1 is being processed. Unlike a second PurchaseItem
    // call it is not ignored, so two are under way at once.
    store->PayDeferred();
    ASSERT_TRUE(EndedAt(1));
    // The first end must not clear the state for both; it has to last until the second is done.
    EXPECT_TRUE(Manager().IsPurchaseInProgress()) << "the deferred purchase is still processed";
    credits.ReleaseHeld();
    ASSERT_TRUE(EndedAt(2));
    EXPECT_FALSE(Manager().IsPurchaseInProgress());
    EXPECT_EQ(store->Confirmed().size(), 2u);
    EXPECT_EQ(successful.size(), 2u);
}

TEST(StoreCatalog, PurchaseItemsKeepTheFirstPayoutOfEachSubtypeAndTheCatalogReadsStrictly) {
    loom::store::ProductDefinition def;
    // SableGamma occurs twice, with 100 and then 5. The first is kept with its own data, so three
    // payouts give two entries.
    def.payouts = {{loom::store::PayoutType::Currency, "SableGamma", 100, "{}"},
                   {loom::store::PayoutType::Other, "Pull", 2, "FISHY_001"},
                   {loom::store::PayoutType::Currency, "SableGamma", 5, "later"}};
    const auto items = IAPManager::PurchaseItemsOf(def);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.at("SableGamma"), (std::pair<std::string, double>{"{}", 100}));
    EXPECT_EQ(items.at("Pull"), (std::pair<std::string, double>{"FISHY_001", 2}));

    // In turn: no text, a list instead of an object, a product without an id, an unknown product
    // type and an unknown payout type. Each must throw instead of being skipped.
    for (const char* bad : {"", "[]", R"({"products":[{"type":0}]})", R"({"products":[{"id":"a","type":5}]})",
                            R"({"products":[{"id":"a","payouts":[{"type":9}]}]})"})
        EXPECT_THROW(loom::store::ParseCatalog(bad), std::exception) << bad;
    std::ifstream file(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Resources/IAPProductCatalog.json");
    std::stringstream text;
    text << file.rdbuf();
    const auto catalog = loom::store::ParseCatalog(text.str());
    const auto prices = LocalTestStore::PricesOf(text.str());
    std::set<std::string> ids;
    for (const auto& p : catalog) ids.insert(p.id);
    for (const char* id : {"first.time.small", "first.time.big", "enlistment1", "enlistment2"})
        EXPECT_TRUE(ids.count(std::string("com.brannock.quillmoor.iap.") + id)) << id;
    for (int i = 1; i <= 8; ++i)
        EXPECT_TRUE(ids.count(kGamma1.substr(0, kGamma1.size() - 1) + std::to_string(i)));
    // Every product of the catalog needs a price in the local store, so adding one without a price
    // fails here.
    for (const auto& id : ids) EXPECT_TRUE(prices.count(id)) << "a local price for " << id;
}

TEST(StoreStart, WithoutAStoreOrBeforeInitialisationNothingIsListedOrBought) {
    IAPManager::Destroy();
    // With no store, Start leaves the manager uninitialised. Asking for a product then finds
    // nothing, and a purchase returns without marking one as in progress.
    auto* manager = IAPManager::Create(nullptr);
    manager->Start();
    EXPECT_FALSE(manager->IsInitialized());
    EXPECT_FALSE(manager->GetProductInfo(kGamma1));
    manager->PurchaseItem(kGamma1);
    EXPECT_FALSE(manager->IsPurchaseInProgress());
    IAPManager::Destroy();
    EXPECT_NE(IAPManager::MakePlatformStore("{}"), nullptr)
        << "development builds carry the local test store";
}
