// The restore-fuel panel over the loopback backend: the day's purchases and
// prices, the fuel amount, the spends the backend answers, and what a lost
// answer leaves behind.

#include <gtest/gtest.h>

#include "backend/client/API.h"
#include "backend/facade/APIManager.h"
#include "backend/tests/FacadeTestSupport.h"
#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/events/ShopEvents.h"
#include "generated/ui/UseItemPopup.h"
#include "inventory/InventoryManager.h"
#include "platform/ads/Ads.h"
#include "ui/inventory/RestoreFuelPanel.h"

namespace Quillmoor::testing {
namespace {

using InventoryUI::UI_RestoreFuelPanel;

// Drives the fuel panel against routes answered in-process: a test sets a profile and a fuel
// count, calls Setup, clicks the package's own buttons, then reads the widgets and the requests
// that were sent. The backend's side of the state is kept in two counters, owned and bought, and
// the spend answers are built from them. SetUp puts the packages, item data, inventory, profile
// and price table in place before the panel is made. The outcome of a spend is checked after Idle,
// which pumps until the panel is no longer busy.
class RestoreFuel : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = "token-of-alice";
        PackageManager::AddUIPackage("Backpack");
        PackageManager::AddUIPackage("UseItemPopup");
        fuel.itemId = "FUEL_001";
        fuel._itemType = Inventory::Models::EItemType::FUEL;
        auto* data = loom::GameObject::Create("Data")->AddComponent<DataManager>();
        // The list holds the address of the fixture's own item, so that item has to stay alive
        // while the data manager is in use.
        data->_localItems = {&fuel};
        inventory = loom::GameObject::Create("Inventory")->AddComponent<Inventory::InventoryManager>();
        SetFuel(3);
        // Two purchases are already made today, so the next is the third at 30; with 25 of the
        // currency the default profile cannot buy, and tests that buy set another one.
        Profile(2, 25, 40);
        // Returning true marks the request as answered here; false at the end says that the path
        // was none of these.
        extraRoutes = [this](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/game/config") {
                // Six restores a day, each dearer than the one before.
                Json prices = Json::object();
                // The keys are the purchase number as text and the price is ten times it: with 2
                // purchases on record the next entry is "3", at 30.
                for (int n = 1; n <= 6; ++n)
                    prices[std::to_string(n)] = {{"time", n}, {"nGamma", 10 * n}, {"restore", 60}};
                res.set_content(Json{{"maxEnergy", 100}, {"energyRestoreDetails", prices}}.dump(),
                                "application/json");
                return true;
            }
            if (req.path == "/game/restore-energy-with-item") {
                const int q = Json::parse(req.body).value("quantity", 0);
                // The stock falls before the answer is built, so the answer carries what is left:
                // using 2 of 3 gives a quantity of 1 and an energy of 40 + 120 = 160.
                owned -= q;
                res.set_content(
                    Json{{"newEnergy", 40 + 60 * q},
                         {"resourceInventories",
                          {{"FUEL", {{"FUEL_001", {{"itemID", "FUEL_001"}, {"quantity", owned}}}}}}}}
                        .dump(),
                    "application/json");
                return true;
            }
            if (req.path == "/game/restore-energy-with-SableGamma") {
                // The first purchase makes today's entry 2 + 1 = 3. The other day's entry of 9
                // stands beside it, so a panel that read the wrong entry or added them up would
                // not show 3 left.
                ++bought;
                res.set_content(Json{{"usedFreeGamma", 30},
                                     {"usedPaidGamma", 0},
                                     {"updatedEnergy", 100},
                                     {"energyRestoreRecord",
                                      {{"01/01/2000", 9}, {UI_RestoreFuelPanel::Today(), 2 + bought}}}}
                                    .dump(),
                                "application/json");
                return true;
            }
            return false;
        };
        auto config = APIs::APIManager::FetchGameConfig();
        // The price table arrives through the config route, and the set-up stops here if it does
        // not, since the expected prices rest on it.
        ASSERT_TRUE(Pump([&] { return config.IsCompleted(); }));
        ASSERT_TRUE(APIs::GameConfig::APIGameConfig && APIs::GameConfig::APIGameConfig->energyRestoreDetails);
        ui = UseItemPopup::UI_RestoreFuelPanel::CreateInstance();
        loading = UseItemPopup::UI_Button::CreateInstance();
        loom::ui::UIRoot::inst()->AddChild(ui);
        panel = std::make_unique<UI_RestoreFuelPanel>(ui.get());
    }
    void TearDown() override {
        // The panel works on a raw pointer to the component, so it is destroyed first, while the
        // component still exists.
        panel.reset();
        loom::ui::UIRoot::inst()->RemoveChild(ui.get());
        APIs::GameConfig::APIGameConfig = {};
        // The hook is static and the advert test sets a lambda that refers to its own locals, so
        // it must not outlast that test.
        UI_RestoreFuelPanel::showRewardedAd = nullptr;
        FacadeTest::TearDown();
    }
    // Sets the backend's counter and the client's inventory together, so that the next answer
    // counts down from the number the panel shows.
    void SetFuel(int n) {
        owned = n;
        ResourceInventories r;
        r["FUEL"]["FUEL_001"] = ResourceInventoryItem{"FUEL_001", n};
        inventory->UpdateResourceInventories(r);
    }
    // A record of `today` purchases (none when negative), the premium
    // currency and the energy.
    void Profile(int today, int gamma, int energy) {
        APIProfile p;
        // Leaving the field unset, instead of writing a 0, gives a profile that has no record at
        // all.
        if (today >= 0)
            p.energyRestoreRecord = std::map<std::string, int32_t>{{UI_RestoreFuelPanel::Today(), today}};
        p.nGammaFree = gamma;
        p.nGammaPaid = 0;
        p.energy = energy;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(p);
    }
    // Dereferences the profile without a check, so one must have been set before; SetUp does that.
    APIProfile& Player() { return *UserRuntimeData::Instance->playerProfile.Profile(); }
    std::string Remaining() const { return ui->m_PurchaseRemainCount->text(); }
    std::string Price() const { return ui->m_BuyButton->m_Amount->text(); }
    // True needs both flags; a button that is merely greyed or merely untouchable counts as
    // disabled.
    bool BuyEnabled() const { return ui->m_BuyButton->touchable() && !ui->m_BuyButton->grayed(); }
    void Click(loom::ui::UIObject* o) {
        // Calls the click event directly instead of sending a touch through the stage, so the
        // position of the button plays no part.
        loom::ui::EventContext c;
        c.sender = c.initiator = o;
        o->onClick.Call(c);
    }
    bool Idle() {
        // A false result means that the pumping ended with the panel still busy, which is why the
        // callers assert it.
        return Pump([this] { return !panel->busy(); });
    }

    ItemDataSO fuel;
    Inventory::InventoryManager* inventory = nullptr;
    std::shared_ptr<UseItemPopup::UI_RestoreFuelPanel> ui;
    std::shared_ptr<loom::ui::UIObject> loading;
    std::unique_ptr<UI_RestoreFuelPanel> panel;
    int owned = 0;
    int bought = 0;
};

TEST_F(RestoreFuel, TodaysRecordSetsPurchasesLeftPriceAndWhetherBuyingIsPossible) {
    struct Case {
        int record;  // -1: no record for today
        int gamma;
        const char* left;
        const char* price;
        bool enabled;
    };
    // With 2 on record, 6 - 2 = 4 are left and the third costs 30, so 30 is just enough and 29 is
    // one short. With 6 on record nothing is left and the table has no seventh price.
    const Case cases[] = {
        {-1, 100, "6", "10", true},
        {-1, 5, "6", "10", false},  // not without enough currency, also on a
                                    // fresh day
        {2, 30, "4", "30", true},
        {2, 29, "4", "30", false},
        {6, 1000, "0", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        Profile(c.record, c.gamma, 40);
        // The same panel is set up again for each case, so the texts and the button state of the
        // case before have to be replaced.
        panel->Setup(nullptr, loading.get(), &fuel);
        EXPECT_EQ(Remaining(), c.left);
        // After the sixth purchase there is no next price, and the test leaves open what the label
        // then says.
        if (c.record < 6) {
            EXPECT_EQ(Price(), c.price);
        }
        EXPECT_EQ(BuyEnabled(), c.enabled);
    }
    // The configuration used with the backend switched off has no price
    // table: nothing can be bought, whatever the currency.
    APIs::GameConfig::APIGameConfig = APIGameConfigResponse::CreateDefault();
    // No purchases and 1000 of the currency rule out the other two reasons, so the missing price
    // alone has to disable the button.
    Profile(-1, 1000, 40);
    panel->Setup(nullptr, loading.get(), &fuel);
    EXPECT_EQ(Remaining(), "6");
    EXPECT_EQ(Price(), "");
    EXPECT_FALSE(BuyEnabled());
}

TEST_F(RestoreFuel, BuyingFollowsTodaysEntryOfTheAnswer) {
    Profile(2, 100, 40);
    panel->Setup(nullptr, loading.get(), &fuel);
    ASSERT_EQ(Remaining(), "4");
    Click(ui->m_BuyButton);
    Click(ui->m_BuyButton);  // a double press sends one request
    // Both clicks came before any pumping here, so the second one met a panel whose first request
    // was still open.
    ASSERT_TRUE(Idle());
    EXPECT_EQ(RequestsTo("POST", "/game/restore-energy-with-SableGamma").size(), 1u);
    // Today's entry is now 3, so 6 - 3 = 3 are left and the fourth costs 40. The 30 reported as
    // used leave 70 of 100, which still covers it.
    EXPECT_EQ(Remaining(), "3");
    EXPECT_EQ(Price(), "40");
    EXPECT_TRUE(BuyEnabled()) << "70 left of 100";
    EXPECT_EQ(Player().GetTotalGamma(), 70);
    EXPECT_EQ(Player().energy, 100);
    EXPECT_EQ(Player().energyRestoreRecord->at(UI_RestoreFuelPanel::Today()), 3);
    EXPECT_FALSE(loading->visible());
    // At full energy the advert cannot be watched.
    EXPECT_FALSE(ui->m_WatchAdButton->touchable());
    EXPECT_TRUE(ui->m_WatchAdButton->grayed());
}

TEST_F(RestoreFuel, FuelAmountStepsWithinWhatIsOwnedAndFollowsTheUse) {
    panel->Setup(nullptr, loading.get(), &fuel);
    EXPECT_EQ(ui->m_OwnedFuelAmount->text(), "3");
    EXPECT_FALSE(ui->m_UseFuelButton->touchable());
    Click(ui->m_DecreaseAmountButton);
    EXPECT_EQ(panel->amount(), 0);
    // Four presses against three owned: the fourth has to leave the amount at 3.
    for (int i = 0; i < 4; ++i) Click(ui->m_IncreaseAmountButton);
    EXPECT_EQ(panel->amount(), 3);
    EXPECT_EQ(ui->m_RestoreAmount->text(), "3");
    EXPECT_TRUE(ui->m_UseFuelButton->touchable());
    Click(ui->m_DecreaseAmountButton);
    ASSERT_EQ(panel->amount(), 2);

    Click(ui->m_UseFuelButton);
    Click(ui->m_UseFuelButton);
    ASSERT_TRUE(Idle());
    auto posts = RequestsTo("POST", "/game/restore-energy-with-item");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(Json::parse(posts[0].body).value("quantity", 0), 2);
    EXPECT_EQ(ui->m_OwnedFuelAmount->text(), "1");
    // 40 + 60 * 2 = 160 is taken over as answered and not cut to the configured maximum of 100.
    EXPECT_EQ(Player().energy, 160);
    // The chosen amount was 2, but 3 - 2 leaves a single one, so the amount is pulled down to 1.
    EXPECT_EQ(panel->amount(), 1) << "no more than is left";

    // Without any fuel the amount buttons do nothing.
    SetFuel(0);
    panel->Setup(nullptr, loading.get(), &fuel);
    EXPECT_EQ(ui->m_OwnedFuelAmount->text(), "0");
    Click(ui->m_IncreaseAmountButton);
    EXPECT_EQ(panel->amount(), 0);
}

TEST_F(RestoreFuel, ALostAnswerRereadsTheItemsBeforeTheNextSpend) {
    panel->Setup(nullptr, loading.get(), &fuel);
    Click(ui->m_IncreaseAmountButton);
    FailPath("/game/restore-energy-with-item", 500, R"({"statusCode":500,"message":"boom"})");
    // Counted beforehand because the inventory may have been read earlier; what matters is that
    // the failed spend adds a read.
    const size_t readsBefore = RequestsTo("GET", "/game/inventory/").size();
    Click(ui->m_UseFuelButton);
    ASSERT_TRUE(Idle());
    EXPECT_GT(RequestsTo("GET", "/game/inventory/").size(), readsBefore);
    EXPECT_FALSE(loading->visible());
    // The items read again had no fuel left, so the amount fell back to 0.
    EXPECT_EQ(panel->amount(), 0);
    ClearFailures();
    SetFuel(3);
    // SetFuel changes the inventory behind the panel; this call makes the panel take up the new
    // count without a whole Setup.
    panel->UpdateOwnedFuelAmount();
    Click(ui->m_IncreaseAmountButton);
    Click(ui->m_UseFuelButton);
    ASSERT_TRUE(Idle());
    // The failed request is counted too, so 2 means one new request after the failure.
    EXPECT_EQ(RequestsTo("POST", "/game/restore-energy-with-item").size(), 2u) << "usable again";
}

TEST_F(RestoreFuel, AdvertCoverEndsWithTheSubscription) {
    UI_RestoreFuelPanel::OnAdReward reward;
    UI_RestoreFuelPanel::showRewardedAd = [&](AdRewardType type, UI_RestoreFuelPanel::OnAdReward r) {
        EXPECT_EQ(type, AdRewardType::AdEnergyRefill);
        // Keeps the callback instead of playing an advert, so the test decides when the reward
        // comes.
        reward = std::move(r);
    };
    panel->Setup(nullptr, loading.get(), &fuel);
    Click(ui->m_WatchAdButton);
    EXPECT_TRUE(loading->visible());
    hub->GetMessageHub().Publish(CloseAdLoadingViewEvent{});
    EXPECT_FALSE(loading->visible());
    ASSERT_TRUE(reward);
    // The cover is shown again by hand, because the event has already hidden it and the reward's
    // own effect could not be seen otherwise.
    loading->SetVisible(true);
    reward(loom::ads::Reward{"energy", 1});
    EXPECT_FALSE(loading->visible());

    // The close button ends the subscription; so does the popup's own release.
    loading->SetVisible(true);
    Click(ui->m_CloseButton);
    hub->GetMessageHub().Publish(CloseAdLoadingViewEvent{});
    // The cover was put up by hand and the event went out after the close, so it stays up if
    // nothing listens any longer.
    EXPECT_TRUE(loading->visible());
}

}  // namespace
}  // namespace Quillmoor::testing
