// The play button's energy gate and its one-start-at-a-time guard, and the
// friend-list and mail buttons' badges, tapped through the stage.

#include <gtest/gtest.h>

#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/tests/ScreenTestFixture.h"
#include "generated/ui/Common.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIRoot.h"
#include "social/friends/FriendData.h"
#include "social/mail/MailBoxLogic.h"
#include "ui/hudwidgets/HomeButtons.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using Networking::Models::CreateGameParameters;

namespace {

// Puts real button views on the stage and taps them by name, while static hooks stand in for the
// calls that start a game. A tap that passes the gate reaches the fake start, which counts it and
// hands back a task that stays open until the test completes it; a frame then lets the button
// react to the result. Energy, game config and pending friends are shared static state, so the
// fixture sets up what it needs and its destructor clears it again.
class HomeButtonsTest : public ScreenTest {
protected:
    HomeButtonsTest() {
        loom::Log::SetStderrEnabled(false);
        StartScreens();
        UserRuntimeData::Initialize();
        APIGameConfigResponse config;
        config.energyPerGame = 5;
        APIs::GameConfig::APIGameConfig = config;
        // The returned task is unfinished, which keeps a start in flight for as long as the test
        // wants and so lets a second tap arrive during it.
        UI_PlayButton::createGame = [this](CreateGameParameters) {
            ++starts;
            pending.emplace_back();
            return pending.back().GetTask();
        };
        UI_PlayButton::startQuickMatch = [this](const std::string& room) { quickMatches.push_back(room); };
    }
    ~HomeButtonsTest() override {
        // The hooks are static but capture this fixture, so they must be gone before it is.
        UI_PlayButton::createGame = nullptr;
        UI_PlayButton::startQuickMatch = nullptr;
        APIs::GameConfig::APIGameConfig = std::nullopt;
        FriendRuntimeData::PendingFriendDataList->clear();
        for (auto& v : views) v->RemoveFromParent();
        UserRuntimeData::Shutdown();
        loom::Log::SetStderrEnabled(true);
    }
    void Energy(int32_t energy) {
        // The whole profile is replaced; apart from the energy it holds defaults.
        APIProfile profile;
        profile.energy = energy;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    }
    static std::shared_ptr<CreateGameParameters> Params() {
        return std::make_shared<CreateGameParameters>(Common::Models::MapId(1, 3), "m00g003");
    }
    template <class View>
    std::shared_ptr<View> OnStage(const char* name) {
        auto view = View::CreateInstance();
        EXPECT_NE(view, nullptr);
        // The driver finds a view by this name, and the list keeps it alive until the destructor
        // takes it off the root.
        view->SetName(name);
        loom::ui::UIRoot::inst()->AddChild(view);
        views.push_back(view);
        return view;
    }

    int starts = 0;
    std::vector<loom::TaskCompletionSource<bool>> pending;
    std::vector<std::string> quickMatches;
    std::vector<std::shared_ptr<loom::ui::UIObject>> views;
};

TEST_F(HomeButtonsTest, ThePlayButtonTakesTapsOnlyWithEnoughEnergyAndStartsOneGameAtATime) {
    struct Case {
        int32_t energy;
        const char* page;
        int starts;
    };
    // A game costs 5: exactly 5 is enough, 6 leaves one over, and 4 is one short, so no start may
    // happen.
    const Case cases[] = {{5, "true", 1}, {6, "true", 1}, {4, "false", 0}};
    for (const auto& c : cases) {
        Energy(c.energy);
        starts = 0;
        pending.clear();
        auto view = OnStage<Common::UI_PlayButton>("Play");
        auto loading = OnStage<Common::UI_AlertPopup>("Loading");
        loading->SetVisible(false);
        loading->SetXY(900, 500);  // beside the button, so it cannot take the second tap
        int clicked = 0;
        auto button = UI_PlayButton::Of(view.get());
        button->Init(Params(), loading.get(), [&clicked] { ++clicked; });
        // The label shows the price of a game, not the player's energy, so it reads 5 in all three
        // cases.
        EXPECT_EQ(view->m_Amount->text(), "5");
        EXPECT_EQ(view->m_HasEnoughEnergy->selectedPage(), c.page) << c.energy;
        // The first tap's start is still open when the second arrives, so with enough energy both
        // counters stop at 1 instead of 2.
        driver.DoubleClick("Play");
        EXPECT_EQ(starts, c.starts) << c.energy;
        EXPECT_EQ(clicked, c.starts) << c.energy;
        EXPECT_EQ(loading->visible(), c.starts > 0) << c.energy;
        // Completes the open start before its views go; with 4 energy there is none and the loop
        // does nothing.
        for (auto& start : pending) start.TrySetResult(true);
        Frames(1);
        // The next case puts up views with the same names, so these must leave the stage first for
        // a tap to reach the new button.
        view->RemoveFromParent();
        loading->RemoveFromParent();
    }

    // A refused start hides the loading view and lets the next tap try again.
    Energy(5);
    auto view = OnStage<Common::UI_PlayButton>("Play");
    auto loading = OnStage<Common::UI_AlertPopup>("Loading");
    loading->SetVisible(false);
    loading->SetXY(900, 500);
    starts = 0;
    pending.clear();
    UI_PlayButton::Of(view.get())->Init(Params(), loading.get(), nullptr);
    driver.Click("Play");
    ASSERT_EQ(pending.size(), 1u);
    // False is the refusal; the button handles it in the frame that follows, so the checks come
    // after that.
    pending[0].TrySetResult(false);
    Frames(1);
    EXPECT_FALSE(loading->visible());
    EXPECT_FALSE(UI_PlayButton::Of(view.get())->isPlayButtonClicked());
    driver.Click("Play");
    // Counts the refused start and the new one, which shows the guard was released.
    EXPECT_EQ(starts, 2);
    pending[1].TrySetResult(true);
    Frames(1);
    EXPECT_TRUE(loading->visible()) << "a started game keeps the loading view";
}

TEST_F(HomeButtonsTest, AQuickMatchStaysStartedUntilTheButtonIsSetUpAgain) {
    Energy(5);
    auto view = OnStage<Common::UI_PlayButton>("Play");
    auto button = UI_PlayButton::Of(view.get());
    int clicked = 0;
    button->Init_Multiplayer([&clicked] { ++clicked; });
    driver.Click("Play");
    driver.Click("Play");
    // Two taps give one entry. The quick match hook returns nothing, so no result comes back that
    // could release the button as a refused start does.
    EXPECT_EQ(quickMatches, std::vector<std::string>{""});
    EXPECT_EQ(clicked, 1);
    // Setting up again releases the guard; without a callback the tap still starts a match.
    button->Init_Multiplayer(nullptr);
    driver.Click("Play");
    EXPECT_EQ(quickMatches.size(), 2u);
    // A quick match never goes through the hook that creates a game.
    EXPECT_EQ(starts, 0);
}

TEST_F(HomeButtonsTest, BadgesFollowPendingFriendsAndTheClosingMailboxsMails) {
    auto friends = OnStage<Common::UI_FriendListButton>("Friends");
    auto friendButton = UI_FriendListButton::Of(friends.get());
    friendButton->CheckFriendsPending();
    EXPECT_EQ(friends->m_hasNew->selectedIndex(), 0);
    // A blank entry is enough, as the badge depends on the list having something in it; the check
    // is then asked for again.
    FriendRuntimeData::PendingFriendDataList->emplace_back();
    friendButton->CheckFriendsPending();
    EXPECT_EQ(friends->m_hasNew->selectedIndex(), 1);

    // No backend answers here: the first check's fetch fails and leaves the
    // badge as it was; the mailbox's closing event decides without one.
    auto mail = OnStage<Common::UI_MailButton>("Mail");
    // Switched on beforehand, so that a badge left alone can be told from one turned off.
    mail->m_hasNew->SetSelectedIndex(1);
    UI_MailButton::Of(mail.get())->Init(hub);
    Frames(3);
    EXPECT_EQ(mail->m_hasNew->selectedIndex(), 1);
    auto mails = std::make_shared<MailMap>();
    auto read = std::make_shared<MailBoxData>();
    read->is_read = true;
    (*mails)["m1"] = read;
    // A box holding only read mail turns the badge off; below, one unread mail beside the read one
    // turns it back on.
    hub->Publish(CheckMailUnreadEvent{mails});
    EXPECT_EQ(mail->m_hasNew->selectedIndex(), 0);
    auto unread = std::make_shared<MailBoxData>();
    unread->is_read = false;
    (*mails)["m2"] = unread;
    hub->Publish(CheckMailUnreadEvent{mails});
    EXPECT_EQ(mail->m_hasNew->selectedIndex(), 1);
}

}  // namespace
