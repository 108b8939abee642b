/*
 * Drives the loading screen, the teleport transition and the two entrance commands through the hub
 * and the view helper. A loading view is opened with the name of a scene, which decides its design
 * and packages, and stays until LoadGameCompleteEvent closes it. The fixture registers the loading
 * screens, starts the views, records every change of the player's input permission and sets up
 * localization with three known tips. The entrance commands are run directly, with a small session
 * class answering for the room.
 */
#include "ScreenTestFixture.h"
#include "core/hub/EventCommand.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/net/Session.h"
#include "core/ui/LoadingViewLogic.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

using namespace Quillmoor;
using E = EViewLogicID;

namespace {

class LoadingScreen : public test::ScreenTest {
protected:
    Localization::LocalizationManager* localization = nullptr;
    std::vector<bool> inputAllowed;
    // The loading screens are registered before the screens start. Setting up the localization
    // settings needs both frames and real time, so the loop runs a frame and sleeps for at least
    // 200 microseconds in each of at most 10000 turns.
    LoadingScreen() {
        RegisterLoadingScreens();
        StartScreens();
        tokens.push_back(hub->Subscribe<AllowPlayerInputEvent>(
            [this](AllowPlayerInputEvent& e) { inputAllowed.push_back(e.CanInput); }));
        loom::localization::LocalizationSettings::Instance().Configure(std::string(QUILLMOOR_SOURCE_DIR) +
                                                                       "/content/Localization");
        auto init = loom::localization::LocalizationSettings::Instance().InitializationOperation();
        for (int i = 0; i < 10000 && !init.IsCompleted(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        auto* object = loom::GameObject::Create("Localization");
        // Kept inactive until the three tables are set, so the component does not become active
        // without its tips.
        object->SetActive(false);
        localization = object->AddComponent<Localization::LocalizationManager>();
        // The first row names the language column, which leaves three tips. The other two tables
        // hold only that row, so the pool is these three whatever the platform.
        localization->_generalTutorialTipsCSV = "English\nTip A\nTip B\nTip C\n";
        localization->_pcTutorialTipsCSV = "English\n";
        localization->_mobileTutorialTipsCSV = "English\n";
        object->SetActive(true);
        localization->Init(nullptr);
    }
    // The flush destroys the manager at once, while the engine still exists, and does not leave it
    // for a later frame.
    ~LoadingScreen() override {
        loom::Object::Destroy(localization->gameObject());
        engine.FlushDestroyed();
    }
    // Exactly one loading view counts as open, so a second one on top would fail the checks.
    bool LoadingOpen() const { return std::count(Open().begin(), Open().end(), E::Loading) == 1; }
    // Empty when the loader is not found or is of another kind: a dynamic_cast of a null pointer
    // is null again.
    std::string LoaderUrl() {
        auto* loader = dynamic_cast<loom::ui::UILoader*>(driver.Find("LoadingView/LoadingLoader"));
        return loader ? loader->url() : std::string();
    }
};

TEST_F(LoadingScreen, TheLoadingSceneChoosesTheDesignAndItsPackages) {
    // "Moon" stands for an unknown scene: it gets the same design as "Default", but logs an error,
    // which "Default" itself does not. The game scene needs a second package besides the one that
    // holds its design.
    struct Case {
        const char* scene;
        const char* url;
        std::vector<const char*> packages;
        bool fallbackLogged;
    } cases[] = {
        {"GameScene", "ui://LoadingGame/GameLoadingScreen", {"LoadingGame", "LoadingHomeSpace"}, false},
        {"SocialHub", "ui://LoadingHomeSpace/HomeSpaceLoadingScreen", {"LoadingHomeSpace"}, false},
        {"HomeSpace", "ui://LoadingHomeSpace/HomeSpaceLoadingScreen", {"LoadingHomeSpace"}, false},
        {"SableBean", "ui://LoadingSableBean/SableBeanLoadingScreen", {"LoadingSableBean"}, false},
        {"Default", "ui://LoadingDefault/DefaultLoadingScreen", {"LoadingDefault"}, false},
        {"Moon", "ui://LoadingDefault/DefaultLoadingScreen", {"LoadingDefault"}, true},
    };
    for (auto& c : cases) {
        // A new capture for each case, so an error logged for one scene is not counted for the
        // next.
        loom::ScopedLogCapture capture;
        ViewHelper::ChangeView(E::Loading,
                               {{"LoadingScene", std::string(c.scene)}, {"SceneName", std::string("X")}});
        ASSERT_TRUE(LoadingOpen()) << c.scene;
        EXPECT_TRUE(LoadingViewLogic::IsLoading()) << c.scene;
        EXPECT_EQ(LoaderUrl(), c.url) << c.scene;
        for (auto* p : c.packages) EXPECT_TRUE(Loaded(p)) << c.scene << " " << p;
        EXPECT_EQ(capture->Contains(loom::LogLevel::Error, "Did not handle loading scene name"),
                  c.fallbackLogged)
            << c.scene;
        EXPECT_FALSE(capture->Contains(loom::LogLevel::Error, "no loading design")) << c.scene;
        EXPECT_EQ(inputAllowed.back(), false);
        // Closes the view and with it unloads the packages, so the next case has to load its own
        // and cannot find them left over.
        hub->Publish<LoadGameCompleteEvent>();
        EXPECT_FALSE(LoadingOpen()) << c.scene;
        EXPECT_FALSE(LoadingViewLogic::IsLoading());
        for (auto* p : c.packages) EXPECT_FALSE(Loaded(p)) << c.scene << " " << p;
    }
}

TEST_F(LoadingScreen, WithoutViewInformationItBlocksInputButShowsNoDesign) {
    ViewHelper::ChangeView(E::Loading);
    ASSERT_TRUE(LoadingOpen());
    // Compared as a whole list: input is blocked once and not allowed again while the screen is
    // open.
    EXPECT_EQ(inputAllowed, std::vector<bool>{false});
    // IsLoading reports a chosen design and not merely an open view, so it stays false here
    // although LoadingOpen is true.
    EXPECT_FALSE(LoadingViewLogic::IsLoading());
    EXPECT_EQ(LoaderUrl(), "");
    // A toast on the loading screen, hidden even when none is shown.
    hub->Publish(ToggleToastMessageEvent{false, "nothing"});
    EXPECT_EQ(driver.Text("LoadingView/ToastPopup/ToastMessage"), "nothing");
    hub->Publish<LoadGameCompleteEvent>();
    EXPECT_FALSE(LoadingOpen());
}

TEST_F(LoadingScreen, TipsRotateWithoutRepeatUntilAllWereShown) {
    std::vector<std::string> shown;
    ViewHelper::ChangeView(E::Loading, {{"LoadingScene", std::string("Default")}});
    ASSERT_TRUE(LoadingViewLogic::IsLoading());
    auto* logic = dynamic_cast<LoadingViewLogic*>(UIService::viewManager()->GetViewLogic(E::Loading));
    ASSERT_NE(logic, nullptr);
    // Runs RandomMessage a second time with a callback of its own, so the order of the tips can be
    // recorded without reading the screen.
    auto handle = CoroutineHelper::HelpStartCoroutine(
        logic->RandomMessage([&](const std::string& t) { shown.push_back(t); }));
    (void)handle;
    // Each turn runs 56 frames of 0.1 s, which is 5.6 s or one tip. The loop ends as soon as four
    // tips have come and gives up after four turns.
    for (int i = 0; i < 4 && shown.size() < 4; ++i) Frames(56, 0.1);  // 5.6 s per cycle
    ASSERT_GE(shown.size(), 4u);
    // The order is random, so the first three are sorted and compared with the full set. A repeat
    // among them would push one tip out. The fourth is only required to arrive, since it starts a
    // new round.
    std::vector<std::string> firstThree(shown.begin(), shown.begin() + 3);
    std::sort(firstThree.begin(), firstThree.end());
    EXPECT_EQ(firstThree, (std::vector<std::string>{"Tip A", "Tip B", "Tip C"}));
    // The design shows the tips too.
    auto* loader = dynamic_cast<loom::ui::UILoader*>(driver.Find("LoadingView/LoadingLoader"));
    ASSERT_TRUE(loader && loader->component());
    auto* tip = loader->component()->GetChild<loom::ui::UITextField>("TipText");
    ASSERT_NE(tip, nullptr);
    // Which tip the screen's own routine shows is random, so only the presence of a text is
    // checked.
    EXPECT_FALSE(tip->text().empty());
    hub->Publish<LoadGameCompleteEvent>();
}

TEST_F(LoadingScreen, TheTeleportTransitionFadesInThenWaitsForTheTeleportToComplete) {
    int fadedIn = 0;
    ViewHelper::AddPopup(E::TeleportTransition,
                         {{"OnFadeInComplete", std::function<void()>([&] { ++fadedIn; })}});
    auto open = [&] { return std::count(Open().begin(), Open().end(), E::TeleportTransition) == 1; };
    ASSERT_TRUE(open());
    Frames(30);
    // Exactly one call, well before the view closes: the end of the fade-in and the end of the
    // transition are separate events.
    EXPECT_EQ(fadedIn, 1);
    Frames(30);
    EXPECT_TRUE(open());  // only the completion closes it
    hub->Publish<CompleteTeleportTransitionEvent>();
    // The closing takes frames too, so the view is not expected to be gone right after the event.
    Frames(30);
    EXPECT_FALSE(open());

    // No callback is passed here, so the fade-in must also end well with nobody to tell.
    ViewHelper::AddPopup(E::TeleportTransition);  // without view information: fades in and waits
    Frames(30);
    EXPECT_TRUE(open());
    hub->Publish<CompleteTeleportTransitionEvent>();
    Frames(30);
    EXPECT_FALSE(open());
}

// A room with only the local player, recording what the entrance asks of it.
class OneRoomPlayerSession : public ISession, public IRoomPlayer {
public:
    // What the entrance set the player's readiness to, in the order of the calls.
    std::vector<bool> readiness;
    bool hasLocal = true;
    // The class is both the session and its only player, so it returns itself, or null once a test
    // clears hasLocal.
    IRoomPlayer* TryGetLocalRoomPlayer() override { return hasLocal ? this : nullptr; }
    std::vector<IRoomPlayer*> RoomPlayers() override { return {this}; }
    SessionProps MainGameSessionProps() const override { return {}; }
    PlayerRef LocalPlayer() const override { return {0}; }
    void SetHasLocalPlayerCalledGameStart(bool) override {}
    int32_t CatCharacterID() const override { return 0; }
    std::vector<std::string> GetAllGearIDsForBackend() const override { return {}; }
    std::string Address() const override { return {}; }
    PlayerRef InputAuthority() const override { return {0}; }
    void RPC_SetIsReady(bool ready) override { readiness.push_back(ready); }
    void RPC_FetchedGameStartAPI(bool) override {}
};

TEST_F(LoadingScreen, TheSocialHubEntranceUnreadiesClosesEverythingAndLoadsTheHub) {
    std::vector<std::string> order;
    // Both subscriptions write into one list, so the order between the two events is checked as
    // well as their arrival.
    tokens.push_back(hub->Subscribe<RemoveAllViewsEvent>(
        [&](RemoveAllViewsEvent& e) { order.push_back(e.OnlyPopup ? "remove popups" : "remove all"); }));
    tokens.push_back(hub->Subscribe<ConnectSocialHubEvent>([&](ConnectSocialHubEvent& e) {
        order.push_back("connect hub, " + std::to_string(e.GameRunnersToRemove.size()) + " to remove");
    }));
    // Shows the game's design first and closes it, so the home space design expected below must
    // come from the entrance and cannot be a leftover.
    ViewHelper::ChangeView(E::Loading,
                           {{"LoadingScene", std::string("GameScene")}, {"SceneName", std::string("X")}});
    hub->Publish<LoadGameCompleteEvent>();
    Frames(30);

    OneRoomPlayerSession session;
    // The session is set as a bare pointer to a local object and is taken out again with
    // Set(nullptr) before this test ends.
    Session::Set(&session);
    SocialHubEntranceEventCommand().Execute(nullptr);
    // The player is unreadied once, before everything else is closed and the hub is asked for.
    EXPECT_EQ(session.readiness, std::vector<bool>{false});
    EXPECT_EQ(order, (std::vector<std::string>{"remove all", "connect hub, 0 to remove"}));
    EXPECT_TRUE(LoadingOpen());
    EXPECT_EQ(LoaderUrl(), "ui://LoadingHomeSpace/HomeSpaceLoadingScreen");

    // Without a local room player, or without a session, the rest still happens.
    session.hasLocal = false;
    SocialHubEntranceEventCommand().Execute(nullptr);
    Session::Set(nullptr);
    SocialHubEntranceEventCommand().Execute(nullptr);
    // Still the single call from the first run, because the later two had no local player or no
    // session.
    EXPECT_EQ(session.readiness.size(), 1u);
    // Three runs of two entries each, so the views are removed and the hub is requested every
    // time.
    EXPECT_EQ(order.size(), 6u);
}

TEST_F(LoadingScreen, TheHomeSpaceEntranceOnlySaysItIsUnderConstruction) {
    // The expectations below hold only while this constant is true, so changing it stops the build
    // here and calls for a new test.
    static_assert(HomeSpaceEntranceEventCommand::IsHomeSpaceUnderConstruction);
    HomeSpaceEntranceEventCommand().Execute(nullptr);
    // A toast appears one frame after it is requested.
    Frames(1);
    EXPECT_TRUE(driver.IsShown("GenericToastView/TopToast"));
    EXPECT_EQ(driver.Text("GenericToastView/TopToast/title"),
              "The home space is still being built. Come back soon!");
    EXPECT_FALSE(LoadingOpen());
}

}  // namespace
