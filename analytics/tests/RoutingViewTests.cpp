// Screen timing through the real view manager: the view id from the view
// information's scene, and the tutorial map's first game screen.

#include "analytics/tests/AnalyticsTestFixture.h"
#include "core/boot/SessionProps.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/tests/ScreenTestFixture.h"
#include "core/ui/PackageManager.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "net/context/GameContext.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/net/NetworkRunner.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor::Analytics::test {
namespace {

using E = EViewLogicID;
using Maps::Models::GameContext;

// Runs the analytics manager against the real view stack, so a test opens a screen through
// ViewHelper or removes one through a hub event, then reads which timing keys reached the sink.
// The package loader, UIService, toggles, GameContext and PlayerPrefs are shared by the process,
// so the constructor sets up what the tests need and the destructor undoes it for the next test.
class AnalyticsViewTest : public AnalyticsTest {
protected:
    AnalyticsViewTest() {
        // The first-time marks persist in PlayerPrefs; one left by an earlier run would make the
        // tutorial test see "GameView_start" where it expects "First_GameView_start".
        for (const char* key : {"FirstTimeTutorialGameScene_start", "FirstTimeTutorialGameScene_end"})
            loom::PlayerPrefs::DeleteKey(key);
        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        PackageManager::SetBundleLoadFunc(Quillmoor::test::ReadShippedPackage);
        loom::ui::UIRoot::inst();
        UIService::Initialize(nullptr, nullptr);
        CreateManager();
    }
    ~AnalyticsViewTest() override {
        UIService::Shutdown();
        UIToggleMediator::ResetAll();
        UIToggleMediator::Initialize(nullptr);
        PackageManager::SetBundleLoadFunc(nullptr);
        // Drops the session props and runner set by EnterTutorialMap; otherwise a later test would
        // still be on the tutorial map.
        GameContext::ResetForTesting();
        for (const char* key : {"FirstTimeTutorialGameScene_start", "FirstTimeTutorialGameScene_end"})
            loom::PlayerPrefs::DeleteKey(key);
    }
    // The view keys sent since the last call.
    std::vector<std::string> Sent() {
        std::vector<std::string> keys;
        for (const auto& c : Events("parameter")) keys.push_back(c.key);
        // Clears the whole sink, not just the "parameter" events, so each call reports only what
        // followed the previous one.
        sink->calls.clear();
        return keys;
    }
    // A mission on the tutorial map of the special-events planet.
    void EnterTutorialMap() {
        auto props = std::make_shared<SessionProps>();
        props->PlanetId = 0;
        props->BiomeId = 2;
        GameContext::SetSessionProps(props);
        runner = loom::GameObject::Create("MainGame")->AddComponent<loom::net::NetworkRunner>();
        GameContext::AddGameSessionRunner(EGameSessionType::MainGame, runner);
        // A failed ASSERT_TRUE returns from this helper only, which is why the helper must return
        // void.
        ASSERT_TRUE(GameContext::IsTutorialMap());
    }
    loom::net::NetworkRunner* runner = nullptr;
};

TEST_F(AnalyticsViewTest, TheLoadingScreenOfTheSocialHubIsTimedUnderItsSceneUntilEverythingIsRemoved) {
    ViewHelper::ChangeView(E::Loading, {{"SceneName", std::string("SocialHub")}});
    EXPECT_EQ(Sent(), (std::vector<std::string>{"SocialHub_LoadingView_start"}));
    // The start time is kept under the bare view id; the sent key adds "View" and the phase, so
    // "SocialHub_Loading" gives "SocialHub_LoadingView_start".
    EXPECT_TRUE(manager->openedViewStartTime().contains("SocialHub_Loading"));

    // Removed without its scene: another view id, so nothing ends.
    hub->Publish(RemoveViewEvent{E::Loading, {}});
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    ViewHelper::ChangeView(E::Login);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"LoginView_start"}));
    hub->Publish(RemoveAllViewsEvent{false});
    auto ended = Sent();
    // Both ends come from one event, and sorting keeps the test independent of the order in which
    // they are sent.
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, (std::vector<std::string>{"LoginView_end", "SocialHub_LoadingView_end"}));
    EXPECT_TRUE(manager->openedViewStartTime().empty());
}

TEST_F(AnalyticsViewTest, TheTutorialMapsGameScreenIsMarkedFirstOncePerDeviceForItsStartAndItsEnd) {
    // Off the tutorial map: never marked.
    ViewHelper::ChangeView(E::Game);
    // Unlike the hub's loading screen, this one was opened without a scene, so empty view
    // information matches its id and ends it.
    hub->Publish(RemoveViewEvent{E::Game, {}});
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GameView_start", "GameView_end"}));

    EnterTutorialMap();
    ViewHelper::ChangeView(E::Game);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"First_GameView_start"}));
    // Timed under the view id, so opening it again ends and restarts it.
    EXPECT_TRUE(manager->openedViewStartTime().contains("Game"));
    ViewHelper::ChangeView(E::Game);
    // Start and end carry separate marks: the first opening used up the start mark, so this end is
    // still "First_" while the new start is plain.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"First_GameView_end", "GameView_start"}));
    hub->Publish(RemoveAllViewsEvent{false});
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GameView_end"}));
    ViewHelper::ChangeView(E::Login);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"LoginView_start"})) << "only the game screen is marked";
    EXPECT_EQ(loom::PlayerPrefs::GetInt("FirstTimeTutorialGameScene_start"), 1);
    EXPECT_EQ(loom::PlayerPrefs::GetInt("FirstTimeTutorialGameScene_end"), 1);
}

}  // namespace
}  // namespace Quillmoor::Analytics::test
