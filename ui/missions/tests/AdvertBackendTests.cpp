// The advert doubling of the general result against the loopback backend:
// the request the backend receives, the answer applied, and a failure.

#include <gtest/gtest.h>

#include "backend/tests/FacadeTestSupport.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/ui/RewardedAds.h"
#include "generated/ui/ResultPanel.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/missions/GeneralMapResult.h"
#include "ui/missions/ResultPanel.h"

using namespace Quillmoor;

namespace {

// Runs the result panel with its surroundings replaced by stubs, while the doubling request really
// goes to the loopback backend. The stubs for photons and inventory record what the panel writes,
// so the tests can compare it with the answer.
class LoopbackDoublingTest : public Quillmoor::testing::FacadeTest {
protected:
    void SetUp() override {
        RegisterMissionScreens();
        FacadeTest::SetUp();
        APIs::API::AccessToken = "token-of-alice";
        // Puts the defaults back before the stubs are set, so an entry not named below does not
        // carry over from an earlier test.
        MissionScreenServices::Reset();
        auto& s = MissionScreenServices::Current();
        s.findItem = [](const std::string& id) -> std::optional<ResultItem> { return ResultItem{id, ""}; };
        s.isTutorialQuickMatchMap = [] { return false; };
        s.isOnboardingMap = [] { return false; };
        s.catLevels = [] { return nullptr; };
        s.setAudioState = nullptr;
        s.despawnAllEnemies = nullptr;
        s.isServer = [] { return false; };
        s.shownCat = [] { return ShownCat{}; };
        s.requestCollectedItems = nullptr;
        s.setPhoton = [this](int32_t p) { photon = p; };
        s.updateInventoryItem = [this](const std::string& id, int32_t q) { updated.emplace_back(id, q); };
        // Reports the reward as earned at once, so a click on the double button leads straight to
        // the backend request.
        RewardedAds::SetShow([](AdRewardType, RewardedAds::OnEarned earned) { earned({"reward", 1}); });
    }
    void TearDown() override {
        RewardedAds::SetShow(nullptr);
        // Drops the stubs that captured this fixture before it is destroyed; the table is static
        // and would keep them.
        MissionScreenServices::Reset();
        FacadeTest::TearDown();
    }
    ResultPanelViewLogic* Panel() {
        return dynamic_cast<ResultPanelViewLogic*>(
            UIService::viewManager()->GetViewLogic(EViewLogicID::ResultPanel));
    }
    // Opens the panel, then publishes the server's result, in that order because the panel must
    // exist to receive it. The wait ends when the double button appears, which is when a test may
    // click it.
    void FinishRound() {
        ViewHelper::ChangeView(EViewLogicID::ResultPanel,
                               {{"QuestID", std::string("m01g001")},
                                {"IsCompleted", true},
                                {"TimePassed", std::string("02:00")},
                                {"PlayerLootPageData", PlayerLootPageDataStruct{}}});
        ASSERT_NE(Panel(), nullptr);
        MessageHubEvents::ReceiveGameEndResultFromServerEvent e;
        // These amounts come back in the tests: 20 photons and 3 of O_1 are the request's
        // `nPhoton` and `quantity`, and the first rows shown.
        e.SablePhotonGain = 20;
        e.RewardItems = {{"O_1", 3}};
        hub->GetMessageHub().Publish(e);
        ASSERT_TRUE(Pump([this] { return Panel()->mainPanel()->m_RewardDoubleButton->visible(); }));
    }
    // Reads the rows in the order shown: the photons first, then the reward item.
    std::vector<int32_t> Amounts() {
        std::vector<int32_t> out;
        auto* general = dynamic_cast<UI_GeneralMapResultView*>(Panel()->mapResult());
        for (auto& item : general->collectedItems()) out.push_back(item.amount);
        return out;
    }
    // -1 stands for "never set", which a real balance of 0 could not.
    int32_t photon = -1;
    std::vector<std::pair<std::string, int32_t>> updated;
};

TEST_F(LoopbackDoublingTest, OneRequestOfTheRoundsAmountsAndTwoThenTheRowsDouble) {
    FinishRound();
    ASSERT_TRUE(driver.Click("ResultPanelView/MainPanel/RewardDoubleButton"));
    ASSERT_TRUE(Pump([this] { return photon >= 0; }));
    auto sent = RequestsTo("POST", "/game/end/ad-rewards");
    ASSERT_EQ(sent.size(), 1u);
    // The amounts are sent undoubled, with the multiplier beside them.
    EXPECT_EQ(sent[0].body, R"({"items":[{"itemID":"O_1","quantity":3}],"multiplier":2,"nPhoton":20})");
    // 140 and the 2 of ESSENCE_1 cannot be had by doubling 20 or 3, so they show that the stored
    // balances follow the backend's answer. The rows are the round's own amounts doubled: 20 to 40
    // and 3 to 6.
    EXPECT_EQ(photon, 140);
    EXPECT_EQ(updated, (std::vector<std::pair<std::string, int32_t>>{{"ESSENCE_1", 2}}));
    EXPECT_EQ(Amounts(), (std::vector<int32_t>{40, 6}));
    EXPECT_TRUE(Panel()->mainPanel()->m_RewardDoubleButton->grayed());
    EXPECT_FALSE(PopupOpen());
}

TEST_F(LoopbackDoublingTest, AFailedRequestShowsThePopupAndKeepsTheButton) {
    FailPath("/game/end/ad-rewards", 500, R"({"statusCode":500,"message":"down"})");
    FinishRound();
    ASSERT_TRUE(driver.Click("ResultPanelView/MainPanel/RewardDoubleButton"));
    ASSERT_TRUE(Pump([this] { return PopupOpen(); }));
    // One request in all: a failure is not retried unasked. The rows stay at 20 and 3, and the
    // button can be pressed again.
    EXPECT_EQ(RequestsTo("POST", "/game/end/ad-rewards").size(), 1u);
    EXPECT_EQ(Amounts(), (std::vector<int32_t>{20, 3}));
    EXPECT_FALSE(Panel()->mainPanel()->m_RewardDoubleButton->grayed());
    EXPECT_TRUE(Panel()->mainPanel()->m_RewardDoubleButton->touchable());
    EXPECT_EQ(photon, -1);
}

}  // namespace
