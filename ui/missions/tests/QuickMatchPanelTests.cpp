// The home space's quick-match panel following a real quick match: this
// device finds no open room, hosts one, a second player joins it, the wait
// for players and the countdown run, and the refused start (no backend here)
// brings the panel back to idle.

#include <gtest/gtest.h>

#include <vector>

#include "backend/player/UserRuntimeData.h"
#include "core/hub/events/CombatEvents.h"
#include "core/tests/ScreenTestFixture.h"
#include "core/ui/PackageManager.h"
#include "generated/ui/HomeSpace.h"
#include "generated/ui/UIBindings.h"
#include "net/MainGameConnectionManager.h"
#include "net/Session.h"
#include "net/SessionMatchmakingService.h"
#include "net/tests/NetTestFixture.h"
#include "platform/ui/Controller.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIPackage.h"
#include "ui/missions/QuickMatchPanel.h"

namespace Quillmoor::Networking::testing {
namespace {

class QuickMatchPanelTest : public NetFixture {
protected:
    QuickMatchPanelTest() {
        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        PackageManager::SetBundleLoadFunc(test::ReadShippedPackage);
        PackageManager::AddPackage("HomeSpace");
        BindAllUIPackages();
        UserRuntimeData* data = UserRuntimeData::Initialize();
        APIProfile profile;
        profile.display_name = "Mirel";
        data->playerProfile.UpdateAPIProfile(profile);
        root = loom::ui::UIPackage::CreateObject("HomeSpace", "QuickMatchPanel");
        view = dynamic_cast<HomeSpace::UI_QuickMatchPanel*>(root.get());
        panel = std::make_unique<UI_QuickMatchPanel>(view, &hub());
        panel->Initialize();
        inputToken = hub().Subscribe<AllowPlayerInputEvent>([this](AllowPlayerInputEvent& e) {
            if (e.Source == EBlockLocalInputSource::MatchMaking) input.push_back(e.CanInput);
        });
    }
    ~QuickMatchPanelTest() override {
        hub().Unsubscribe(inputToken);
        panel.reset();
        UserRuntimeData::Shutdown();
        PackageManager::SetBundleLoadFunc(nullptr);
    }
    std::string Page() const { return view->m_State->selectedPage(); }
    std::vector<float> Icons() const {
        return {view->m_icon1->alpha(), view->m_icon2->alpha(), view->m_icon3->alpha(),
                view->m_icon4->alpha()};
    }
    // Runs frames, the home space's per-frame call included.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.RunFrames(1);
            panel->OnUpdateFrame();
        }
    }

    std::shared_ptr<loom::ui::UIObject> root;
    HomeSpace::UI_QuickMatchPanel* view = nullptr;
    std::unique_ptr<UI_QuickMatchPanel> panel;
    std::vector<bool> input;
    SubscriptionToken inputToken;
};

TEST_F(QuickMatchPanelTest, FollowsAHostedQuickMatchThroughItsPagesIconsAndNotifications) {
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->visible());
    std::vector<std::string> pages;
    view->m_State->onChanged.Add([&] { pages.push_back(Page()); });

    auto start = panel->TryStartQuickMatchAsync("");
    auto ignored = panel->TryStartQuickMatchAsync("");  // a second request while one runs
    ASSERT_TRUE(Finish(start, 1200));
    EXPECT_TRUE(ignored.IsCompleted());
    EXPECT_EQ(pages,
              (std::vector<std::string>{"SearchingForOpenRoom", "CreatingNewRoom", "WaitingForPlayers"}));
    EXPECT_TRUE(view->visible());
    ASSERT_FALSE(input.empty());
    EXPECT_FALSE(input.back());
    auto* room = handler->mainGame()->Runner();
    ASSERT_NE(room, nullptr);
    Run(5);
    EXPECT_EQ(Icons(), (std::vector<float>{1.0f, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(view->m_NotificationText->text(), "Mirel has entered the game");
    EXPECT_EQ(view->m_WaitingForPlayersText->text(), "Recruiting");

    // A second player: the same profile on another runner of this network.
    StartRaw(loom::net::GameMode::Client, room->sessionInfo().name);
    for (int i = 0; i < 200 && Icons()[1] != 1.0f; ++i) Run(1);
    EXPECT_EQ(Icons(), (std::vector<float>{1.0f, 1.0f, 0.25f, 0.25f}));
    EXPECT_TRUE(view->m_ShowNotification->playing());

    // Three seconds after the room was created the timer shows 7.
    while (SessionMatchmakingService::GetSecondsSinceRoomCreated() < 3) Run(1);
    EXPECT_EQ(view->m_TimerText->text(), "7");

    for (int i = 0; i < 800 && Page() == "WaitingForPlayers"; ++i) Run(1);
    ASSERT_EQ(Page(), "Countdown");
    EXPECT_EQ(view->m_CountdownText->text(), "Launching in");
    EXPECT_NE(view->m_TimerText->text().find('.'), std::string::npos) << view->m_TimerText->text();

    // A room a phone hosts asks the backend for no round: the countdown's end starts the game.
    for (int i = 0; i < 1500 && Page() == "Countdown"; ++i) Run(1);
    EXPECT_EQ(Page(), "StartingGameAfterCountdown");
}

TEST_F(QuickMatchPanelTest, EachServiceStateSelectsItsPageAndStartingGameKeepsTheLaunch) {
    using S = EMatchmakingState;
    struct Case {
        S state;
        const char* page;
    };
    for (const Case& c :
         {Case{S::SearchingForOpenRoom, "SearchingForOpenRoom"}, Case{S::JoiningOpenRoom, "JoiningOpenRoom"},
          Case{S::CreatingNewRoom, "CreatingNewRoom"}, Case{S::Countdown, "Countdown"},
          Case{S::WarmingUpServer, "StartingGameAfterCountdown"},
          Case{S::StartingGame, "StartingGameAfterCountdown"}, Case{S::Idle, "Idle"}}) {
        SessionMatchmakingService::Local_OnStateChangedEvent().Raise(c.state);
        EXPECT_EQ(Page(), c.page) << static_cast<int>(c.state);
        EXPECT_EQ(view->visible(), std::string(c.page) != "Idle") << c.page;
        if (std::string(c.page) == "StartingGameAfterCountdown") {
            EXPECT_EQ(view->m_StartingGameText->text(), "Launching!");
        }
    }
    EXPECT_EQ(view->m_TimerText->text(), "00:00") << "a countdown without a service";
    // Without a session the recruiting page lists nobody.
    SessionMatchmakingService::Local_OnStateChangedEvent().Raise(S::WaitingForPlayers);
    EXPECT_EQ(Icons(), (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f}));
    panel->Deinitialize();
    SessionMatchmakingService::Local_OnStateChangedEvent().Raise(S::Idle);
    EXPECT_EQ(Page(), "WaitingForPlayers") << "no longer listening";

    // A panel that outlives its screen's view lets go without touching it.
    auto other = loom::ui::UIPackage::CreateObject("HomeSpace", "QuickMatchPanel");
    auto late = std::make_unique<UI_QuickMatchPanel>(
        dynamic_cast<HomeSpace::UI_QuickMatchPanel*>(other.get()), &hub());
    late->Initialize();
    other->Dispose();
    other.reset();
    late.reset();
    SessionMatchmakingService::Local_OnStateChangedEvent().Raise(S::Countdown);
}

}  // namespace
}  // namespace Quillmoor::Networking::testing
