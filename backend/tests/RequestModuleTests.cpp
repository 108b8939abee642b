// The typed request modules: what each operation sends, the login guard, the
// switched-off backend, and the energy module's own failure handling.

#include "FacadeTestSupport.h"
#include "backend/facade/APIAchievement.h"
#include "backend/facade/APICharacter.h"
#include "backend/facade/APIChest.h"
#include "backend/facade/APICustomerService.h"
#include "backend/facade/APIEnergy.h"
#include "backend/facade/APIGacha.h"
#include "backend/facade/APIMailBox.h"
#include "backend/facade/APIMap.h"
#include "backend/facade/APIShop.h"
#include "backend/tests/RequestTable.h"
#include "platform/tracing/Tracer.h"

namespace Quillmoor::testing {
namespace {

using namespace Quillmoor::APIs;

using Quillmoor::testing::Answered;
using Quillmoor::testing::Form;
using Case = ModuleRow;

APIShop::APIPlayerShop::item ShopItem() {
    return RequestIds{}.shopItem;
}

std::vector<Case> AllOperations() {
    return ModuleRows(RequestIds{});
}

using Modules = BackendTest;

TEST_F(Modules, EveryOperationSendsOneRequestWithItsMethodPathBodyAndTraceName) {
    for (const Case& c : AllOperations()) {
        Answer(200, c.answer);
        const size_t before = server.RequestCount();
        EXPECT_EQ(Await(c.call()), c.answers) << c.name;
        ASSERT_EQ(server.RequestCount(), before + 1) << c.name;
        auto r = LastRequest();
        EXPECT_EQ(r.method, c.method) << c.name;
        EXPECT_EQ(r.target, c.target) << c.name;
        EXPECT_EQ(r.body, c.body) << c.name;
        EXPECT_EQ(r.HasHeader("content-type"), !c.body.empty()) << c.name;
        EXPECT_EQ(r.Header("Authorization"), "token-abc") << c.name;
        auto spans = loom::tracing::Tracer::FinishedSpans();
        ASSERT_FALSE(spans.empty()) << c.name;
        EXPECT_EQ(spans.back().name, c.trace) << c.name;
    }
}

TEST_F(Modules, WithoutACredentialEveryOperationFailsWithNotLoginAndSendsNothing) {
    API::AccessToken.reset();
    // The guard comes first, also while the backend is switched off.
    for (bool ignoring : {false, true}) {
        if (ignoring) API::EnableIgnoreBackend(EIgnoreBackendSource::Onboarding);
        for (const Case& c : AllOperations())
            EXPECT_EQ(FailureOf(c.call()), "Not Login") << c.name << ignoring;
    }
    EXPECT_EQ(server.RequestCount(), 0u);

    // An empty credential counts as held.
    API::DisableIgnoreBackend(EIgnoreBackendSource::Onboarding);
    API::AccessToken = "";
    Answer(200, "[]");
    EXPECT_EQ(FailureOf(APIGacha::FetchGachaList()), "");
    EXPECT_FALSE(LastRequest().HasHeader("Authorization"));
}

TEST_F(Modules, WithTheBackendSwitchedOffNothingIsSentAndNothingAnswers) {
    API::EnableIgnoreBackend(EIgnoreBackendSource::GameInit);
    for (const Case& c : AllOperations()) {
        EXPECT_EQ(FailureOf(c.call()), "") << c.name;
        EXPECT_FALSE(Await(c.call())) << c.name;
    }
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(Modules, AnswersAreReadIntoTheirRecords) {
    Answer(
        200,
        R"({"shop":{"shop_id":"daily","items":[{"uuid":"u-2","itemID":"I_8","quantity":4,"price":15,"paid_by":"nPhoton"}],
        "refresh":{"period":"daily","limit":3},"last_update":"2026-12-26T08:00:00+08:00"},
        "resource_inventories":{"Orb":{"O_1":{"itemID":"O_1","quantity":7}}},
        "balance":{"nGammaFree":null,"nGammaPaid":4,"nPhoton":30,"whisker":2},"unknown":true})");
    auto bought = Await(APIShop::FetchBuyShopItem(ShopItem()));
    ASSERT_TRUE(bought && bought->shop && bought->balance);
    EXPECT_EQ(bought->shop->items->at(0).itemID, "I_8");
    EXPECT_EQ(bought->shop->refresh->limit, 3);
    EXPECT_EQ(bought->shop->last_update.ToUnixSeconds(), 1798243200);
    EXPECT_EQ(bought->resource_inventories->at("Orb").at("O_1").quantity, 7);
    EXPECT_FALSE(bought->balance->nGammaFree);
    EXPECT_EQ(bought->balance->nGammaPaid, 4);

    Answer(200, R"([{"itemID":"I_2","type":"item","quantity":2,"weight":5}])");
    auto rewards = Await(APIChest::ClaimChestReward("CH9", 1, "I_2"));
    ASSERT_TRUE(rewards && rewards->size() == 1);
    EXPECT_EQ(rewards->at(0).weight, 5);

    Answer(200,
           R"([{"id":"1","title":"Hi","is_read":true,"rewards":{"items":[{"itemID":"O_1","quantity":1}]}}])");
    auto mails = Await(APIMailBox::ReadMail("1"));
    ASSERT_TRUE(mails && mails->size() == 1);
    EXPECT_TRUE(mails->at(0).is_read);
    EXPECT_EQ(mails->at(0).rewards->at("items").at(0).itemID, "O_1");

    // An enquiry is stored only when the answer lists it.
    Answer(200, "[]");
    EXPECT_FALSE(Await(APICustomerService::SendCSReport(Form())));
    Answer(200, "null");
    EXPECT_FALSE(Await(APICustomerService::SendCSReport(Form())));

    // An answer that does not read is the caller's failure.
    Answer(200, R"({"id":"CH9","created_at":"yesterday"})");
    EXPECT_NE(FailureOf(APIChest::FetchChestByID("CH9")).find("$.created_at"), std::string::npos);
    Answer(500, R"({"statusCode":500,"message":"draw refused"})");
    EXPECT_THROW(Await(APIGacha::FetchGachaDraw("B1", false)), APIException);
    EXPECT_THROW(Await(APICustomerService::SendCSReport(Form())), APIException);
}

class EnergyModule : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        API::AccessToken = "token-abc";
        Answer(500, R"({"statusCode":500,"message":"no fuel"})");
    }
};

TEST_F(EnergyModule, AFailedRequestIsLoggedOrShownAndAnswersNone) {
    struct Row {
        const char* name;
        std::function<loom::Task<bool>()> call;
        bool popup;
        std::string log;
    };
    const Row rows[] = {
        {"item", [] { return Answered(APIEnergy::FetchRestoreEnergyWithItem(1)); }, false,
         "FetchRestoreEnergyWithItem: Error: "},
        {"premium currency", [] { return Answered(APIEnergy::FetchRestoreEnergyWithGamma()); }, true,
         "popup"},
        {"advert", [] { return Answered(APIEnergy::FetchWatchAdRestoreEnergy()); }, false,
         "FetchWatchAdRestoreEnergy: Error: "},
    };
    for (const Row& row : rows) {
        loom::ScopedLogCapture log;
        EXPECT_FALSE(Await(row.call())) << row.name;
        EXPECT_EQ(PopupOpen(), row.popup) << row.name;
        if (row.popup) {
            EXPECT_EQ(driver.Text("GenericPopUpView/Content"), "Error 500") << row.name;
        } else {
            EXPECT_TRUE(log->Contains(loom::LogLevel::Error, row.log + "no fuel")) << row.name;
        }
        if (PopupOpen()) ClosePopup();
    }
}

TEST_F(EnergyModule, WithoutACredentialTheFailureReachesTheCallerAndNoPopupShows) {
    API::AccessToken.reset();
    EXPECT_EQ(FailureOf(APIEnergy::FetchRestoreEnergyWithGamma()), "Not Login");
    EXPECT_EQ(FailureOf(APIEnergy::FetchRestoreEnergyWithItem(1)), "Not Login");
    EXPECT_EQ(FailureOf(APIEnergy::FetchWatchAdRestoreEnergy()), "Not Login");
    EXPECT_FALSE(PopupOpen());
    EXPECT_EQ(server.RequestCount(), 0u);
}

using TutorialReward = FacadeTest;

TEST_F(TutorialReward, TheClaimSendsTheChosenHeroAndAFailureShowsTheCommonPopupOnly) {
    API::AccessToken = "token-abc";
    Answer(200, "{}");
    auto claim = APIManager::FetchClaimTutorialReward(1);
    EXPECT_FALSE(claim.IsCompleted()) << "a frame passes before the request";
    EXPECT_TRUE(Await(claim));
    EXPECT_EQ(LastRequest().target, "/game/claim-tutorial-cat");
    EXPECT_EQ(LastRequest().body, R"({"selection":1})");
    EXPECT_FALSE(PopupOpen());

    Answer(500, R"({"statusCode":500,"message":"already claimed"})");
    EXPECT_FALSE(Await(APIManager::FetchClaimTutorialReward(1)));
    ASSERT_TRUE(PopupOpen());
    EXPECT_EQ(driver.Text("GenericPopUpView/Content"), "Error 500") << "the later request is ignored";
    ClosePopup();
    EXPECT_FALSE(PopupOpen());

    API::AccessToken.reset();
    EXPECT_FALSE(Await(APIManager::FetchClaimTutorialReward(1)));
    ASSERT_TRUE(PopupOpen());
    EXPECT_EQ(driver.Text("GenericPopUpView/Content"), "FancyErrorContent");
}

}  // namespace
}  // namespace Quillmoor::testing
