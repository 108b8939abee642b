/*
 * Runs the home space and social hub connection managers inside a small engine and checks what a
 * player or another device would notice: the active scene, loading progress, popups, session names
 * and which runners exist. Most tests publish a connect event on the hub or call a manager
 * directly, then run frames until a condition holds or a frame limit is reached. ContentFixture
 * supplies the shipped content, NoContentFixture content that cannot be fetched, and the remaining
 * tests use the plain NetFixture. Much of the state is static (GameHandler's switches,
 * GameContext's runner list, the current channel, the content system), so it outlives a single
 * test object and tests put back values they change.
 */
#include <gtest/gtest.h>

#include "backend/player/UserRuntimeData.h"
#include "core/content/AddressablesManager.h"
#include "core/data/DataAssetTypes.h"
#include "core/hub/events/SessionEvents.h"
#include "core/settings/ApplicationSettings.h"
#include "core/ui/LoadingViewLogic.h"
#include "net/CustomNetworkSceneManagerDefault.h"
#include "net/HomeSpaceConnectionManager.h"
#include "net/SocialHubConnectionManager.h"
#include "net/tests/NetTestFixture.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Application.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Networking::testing {
namespace {

using Attribute::EGameState;
using loom::net::SceneRef;
using Maps::Models::GameContext;
using MyAddressables::AddressablesManager;

// The shipped content as the embedded source, and the scenes it names.
class ContentFixture : public NetFixture {
protected:
    ContentFixture() {
        RegisterDataAssetTypes();
        // These scenes get empty builders: they can be loaded and become active but hold no
        // objects unless a test registers its own builder, as the one with the placed networked
        // object does.
        for (const char* name : {"HomeScene", "SocialHubScene", "GameScene", "ChangeSceneHelperScene"}) {
            engine.scenes().RegisterScene(name, [](loom::Scene&) {});
        }
        loom::Application::SetPersistentDataPath(std::string(QUILLMOOR_SOURCE_DIR) + "/build/net-tests-data");
        content.Configure({std::string(QUILLMOOR_SOURCE_DIR) + "/content", "", {}});
        content.InstallResolver();
        // The system is handed over before the component is created, so the component finds it
        // from its first call on.
        AddressablesManager::SetContentSystem(&content);
        loom::GameObject::Create("Addressables")->AddComponent<AddressablesManager>();
        auto init = content.InitializeAsync();
        // Initialization advances with the engine's frames, so the constructor has to run them
        // itself. The limit of 300 keeps a stalled start from hanging the whole run.
        for (int i = 0; i < 300 && !init.IsDone(); ++i) engine.RunFrames(1);
    }
    ~ContentFixture() override {
        // Members are destroyed after this body and before the NetFixture base, so the static
        // pointer is cleared while the content system still exists; otherwise it would point at a
        // destroyed object for as long as the base still lives.
        AddressablesManager::SetContentSystem(nullptr);
        loom::Application::SetPersistentDataPath({});
    }
    loom::content::ContentSystem content;
};

TEST_F(ContentFixture, TheHomeSpaceLoadsInFiveStepsIntoTheHomeScene) {
    std::vector<int> progress;
    // The handler writes to a local vector by reference, so it must be unsubscribed before the
    // test returns.
    auto token = hub().Subscribe<ProgressBarValueUpdatedEvent>(
        [&](ProgressBarValueUpdatedEvent& e) { progress.push_back(e.Value); });
    hub().Publish(ConnectHomeSpaceEvent{{}});
    for (int i = 0; i < 600 && progress.size() < 5; ++i) engine.RunFrames(1);
    // The wait above stops at the fifth value. Ten more frames give a surplus sixth update time to
    // arrive, which the exact comparison below would then reject.
    engine.RunFrames(10);
    hub().Unsubscribe(token);
    EXPECT_EQ(progress, (std::vector<int>{20, 40, 60, 80, 100}));
    // Kept only to compare addresses later. After the next connection this runner may be gone, so
    // the pointer must not be followed there.
    auto* home = handler->homeSpace()->Runner();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(GameContext::CurrentGameState(), EGameState::HomeSpace);
    EXPECT_EQ(engine.scenes().GetActiveScene()->name(), "HomeScene");

    // A connection while it runs replaces it rather than running beside it.
    loom::ScopedLogCapture log;
    hub().Publish(ConnectSocialHubEvent{{}});
    for (int i = 0; i < 600 && engine.scenes().GetActiveScene()->name() != "SocialHubScene"; ++i)
        engine.RunFrames(1);
    EXPECT_EQ(engine.scenes().GetActiveScene()->name(), "SocialHubScene");
    EXPECT_FALSE(log->Contains(loom::LogLevel::Error, "already exists"));
    EXPECT_NE(handler->homeSpace()->Runner(), home);
    // One entry means that the replaced runner left the list as well as that the new one joined
    // it; a leftover would make it two.
    EXPECT_EQ(GameContext::GameSessionRunners().size(), 1u);
}

// The hub's session ends under a player in the hub (its host left): the
// player is told and taken back to the hub's start, unless it is already in
// a mission's room, whose start the hub's end must leave alone (the host was
// a friend who left for that same room).
TEST_F(ContentFixture, AHubLostUnderAPlayerTakesItBackUnlessItIsInAMissionsRoom) {
    auto activeIs = [&](const char* name) { return engine.scenes().GetActiveScene()->name() == name; };
    hub().Publish(ConnectSocialHubEvent{{}});
    for (int i = 0; i < 600 && !activeIs("SocialHubScene"); ++i) engine.RunFrames(1);
    ASSERT_TRUE(activeIs("SocialHubScene"));
    int homeAsked = 0;
    auto token = hub().Subscribe<ConnectHomeSpaceEvent>([&](ConnectHomeSpaceEvent&) { ++homeAsked; });
    auto* roomObject = loom::GameObject::Create("MissionRoom");
    // This runner is never started. Being listed as the MainGame runner is enough to make the
    // player count as in a mission's room.
    auto* room = roomObject->AddComponent<loom::net::NetworkRunner>();
    // The pass in the room comes first because it asks for nothing and leaves the hub as it was.
    // The other pass publishes ConnectHomeSpaceEvent, which sets a home connection going.
    for (const bool inRoom : {true, false}) {
        if (inRoom) GameContext::AddGameSessionRunner(EGameSessionType::MainGame, room);
        // A fresh capture for each pass, so a popup logged in one cannot be counted in the other.
        loom::ScopedLogCapture log;
        homeAsked = 0;
        handler->socialHub()->HandleDisconnection(loom::net::ShutdownReason::DisconnectedByServerLogic);
        engine.RunFrames(2);
        EXPECT_EQ(log->Contains("GenericPopupHelper.ShowPopup: "), !inRoom) << "in a room: " << inRoom;
        EXPECT_EQ(homeAsked, inRoom ? 0 : 1) << "in a room: " << inRoom;
        // Without this removal the second pass would still find the player in a mission's room and
        // the popup would not come.
        if (inRoom) GameContext::RemoveGameSessionRunner(EGameSessionType::MainGame);
    }
    hub().Unsubscribe(token);
}

TEST_F(ContentFixture, AReplacingHomeSpaceRunnerAttachesTheNetworkedObjectsOfItsScene) {
    // A networked object placed in the home scene, as its player manager is.
    engine.scenes().RegisterScene("HomeScene", [](loom::Scene& scene) {
        loom::GameObject::Create("Placed", &scene)->AddComponent<loom::net::NetworkObject>();
    });
    auto activeIs = [&](const char* name) { return engine.scenes().GetActiveScene()->name() == name; };
    // Going to the hub first makes the home space runner that follows a replacement rather than
    // the first one, which is the case under test.
    hub().Publish(ConnectSocialHubEvent{{}});
    for (int i = 0; i < 600 && !activeIs("SocialHubScene"); ++i) engine.RunFrames(1);
    ASSERT_TRUE(activeIs("SocialHubScene"));
    hub().Publish(ConnectHomeSpaceEvent{{}});
    // The runner is fetched anew on each call because it is replaced while the frames run; a
    // pointer taken once could be null or out of date.
    auto attached = [&] {
        auto* runner = handler->homeSpace()->Runner();
        return activeIs("HomeScene") && runner && runner->objects().size() == 1;
    };
    for (int i = 0; i < 600 && !attached(); ++i) engine.RunFrames(1);
    EXPECT_TRUE(attached()) << "the second runner has a scene manager of its own";
}

TEST_F(ContentFixture, AHubConnectionGoesToTheSharedHubOnlyWithTheSettingOnAndTheOnboardingDone) {
    UserRuntimeData::Initialize();
    struct Case {
        bool shared;
        std::optional<EOnboardingState> state;
        bool toSharedHub;
    };
    // Both conditions must hold. With the setting off, even Completed stays on the device's own
    // hub; with it on, a profile without any onboarding state does too, and so do the unfinished
    // states listed. Completed stays last, since the second half of the test builds on what it
    // leaves behind.
    for (const Case& c : {Case{false, EOnboardingState::Completed, false}, Case{true, std::nullopt, false},
                          Case{true, EOnboardingState::UpgradeGear, false},
                          // The name, the first draw and the first mission's
                          // lesson still run on the device's own hub.
                          Case{true, EOnboardingState::SetDisplayName, false},
                          Case{true, EOnboardingState::SelectMission, false},
                          Case{true, EOnboardingState::Completed, true}}) {
        GameHandler::sharedSocialHub = c.shared;
        APIProfile profile;
        profile.address = "0xA11CE";
        // For std::nullopt the field is left untouched, which stands for a profile that has no
        // tutorial record at all.
        if (c.state) profile.skipTutorial = TutorialSave{true, *c.state};
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
        EXPECT_EQ(HomeSpaceConnectionManager::UsesSharedSocialHub(), c.toSharedHub)
            << c.shared << " " << (c.state ? static_cast<int>(*c.state) : -1);
    }
    // On the shared road the hub's own runner starts, in shared mode, and no
    // single-player runner is made.
    Settings::NetworkSettings::CurrentChannel = 3;
    // The last case left the setting on and the onboarding Completed, so this event takes the
    // shared road.
    hub().Publish(ConnectSocialHubEvent{{}});
    for (int i = 0; i < 600 && !handler->socialHub()->Runner(); ++i) engine.RunFrames(1);
    auto* runner = handler->socialHub()->Runner();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->gameMode(), loom::net::GameMode::Shared);
    EXPECT_EQ(handler->homeSpace()->Runner(), nullptr);
    GameHandler::sharedSocialHub = false;
    Settings::NetworkSettings::CurrentChannel = 0;
    UserRuntimeData::Shutdown();
}

TEST_F(ContentFixture, AHomeSpaceRunnerThatDoesNotStartEndsTheConnection) {
    // A tick rate of 0 makes the runner's start fail, after the steps that come before it have
    // already succeeded.
    GameHandler::adjustStartArgs = [](loom::net::StartGameArgs& args) { args.tickRate = 0; };
    std::vector<int> progress;
    auto token = hub().Subscribe<ProgressBarValueUpdatedEvent>(
        [&](ProgressBarValueUpdatedEvent& e) { progress.push_back(e.Value); });
    auto connect = handler->homeSpace()->ConnectSinglePlayerSession("HomeScene");
    ASSERT_TRUE(Finish(connect));
    // Two more frames let late progress events and removals happen before the checks, so a value
    // after 60 would be seen.
    engine.RunFrames(2);
    hub().Unsubscribe(token);
    EXPECT_FALSE(connect.Result());
    // A full connection reports 20 to 100 in five steps; this one stops after the third, so the
    // loading bar never claims to be finished.
    EXPECT_EQ(progress, (std::vector<int>{20, 40, 60}));
    EXPECT_EQ(handler->homeSpace()->Runner(), nullptr);
    EXPECT_TRUE(GameContext::GameSessionRunners().empty());
    // Looks through the handler's children as well, since a runner could be forgotten by the
    // manager and the session list and still remain in the hierarchy.
    EXPECT_EQ(handler->GetComponentsInChildren<loom::net::NetworkRunner>().size(), 0u);
}

TEST_F(NetFixture, ContentBundleScenesHaveTheirOwnRange) {
    engine.scenes().RegisterScene("HomeScene", [](loom::Scene&) {});
    engine.scenes().RegisterScene("Menu", [](loom::Scene&) {});
    auto* manager = loom::GameObject::Create("M", scene)->AddComponent<CustomNetworkSceneManagerDefault>();
    struct Case {
        const char* name;
        int index;
    };
    // Bundle scenes are numbered from 1000. HomeScene is also registered with the engine above,
    // yet resolves to 1001, so the bundle's number wins. A full path must match entirely:
    // GameScene.json in another folder is not found, although the file name is the same. An index
    // of -1 marks a name that must be refused.
    for (const Case& c : {Case{"SocialHubScene", 1000}, Case{"HomeScene", 1001}, Case{"GameScene", 1002},
                          Case{"Assets/Scenes/GameScene.json", 1002}, Case{"Assets/Other/GameScene.json", -1},
                          Case{"Nowhere", -1}}) {
        SceneRef ref;
        EXPECT_EQ(manager->TryGetSceneRef(c.name, ref), c.index >= 0) << c.name;
        if (c.index >= 0) {
            EXPECT_EQ(ref.AsIndex(), c.index) << c.name;
        }
    }
    SceneRef menu;
    ASSERT_TRUE(manager->TryGetSceneRef("Menu", menu));
    // A scene known only to the engine stays below 1000, so an index alone tells which kind of
    // scene it refers to.
    EXPECT_LT(menu.AsIndex(), 1000);
    std::string address;
    // 999 and 1003 lie just outside the three bundle scenes, 1000 to 1002, and test both edges of
    // the range.
    EXPECT_FALSE(manager->TryFindAddress(SceneRef::FromIndex(999), address));
    EXPECT_FALSE(manager->TryFindAddress(SceneRef::FromIndex(1003), address));
    ASSERT_TRUE(manager->TryFindAddress(SceneRef::FromIndex(1000), address));
    EXPECT_EQ(address, "Assets/Scenes/SocialHubScene.json");
    std::string path;
    ASSERT_TRUE(manager->TryGetScenePath(menu, path));
    EXPECT_EQ(path, "Menu");

    bool reported = false;
    // With nothing to unload or load, the switch completes within the call, without a frame being
    // run. The callback must still come, with an empty list: reported stays false if it is skipped
    // or given objects.
    auto none = manager->SwitchScene(
        SceneRef::None(), SceneRef::None(),
        [&](const std::vector<loom::net::NetworkObject*>& objects) { reported = objects.empty(); });
    EXPECT_TRUE(none.IsCompleted());
    EXPECT_TRUE(reported);
}

// Content that cannot be fetched: no embedded source, a server nobody runs.
class NoContentFixture : public NetFixture {
protected:
    NoContentFixture() {
        // A directory apart from ContentFixture's, so that content stored by those tests cannot
        // turn up here and let the start succeed.
        loom::Application::SetPersistentDataPath(std::string(QUILLMOOR_SOURCE_DIR) +
                                                 "/build/net-tests-nocontent");
        content.Configure({"", "http://127.0.0.1:9", {}});
        AddressablesManager::SetContentSystem(&content);
        loom::GameObject::Create("Addressables")->AddComponent<AddressablesManager>();
        auto init = content.InitializeAsync();
        for (int i = 0; i < 300 && !init.IsDone(); ++i) engine.RunFrames(1);
    }
    ~NoContentFixture() override {
        AddressablesManager::SetContentSystem(nullptr);
        loom::Application::SetPersistentDataPath({});
    }
    loom::content::ContentSystem content;
};

TEST_F(NoContentFixture, AHubStartWithoutItsContentShutsItsRunnerAndTheRetryAsks) {
    loom::ScopedLogCapture log;
    handler->StartCoroutine(handler->socialHub()->RetryConnectSocialHub(1));
    // The final popup ends the wait, within 1200 frames. The failed download is told first, as
    // FetchAssetFailed, and the retry's own ConnectionFailed follows.
    for (int i = 0; i < 20 * 60 && !log->Contains("ConnectionFailed"); ++i) engine.RunFrames(1);
    engine.RunFrames(2);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Warning, "Unable to Download Bundle And Quit"));
    EXPECT_TRUE(log->Contains("GenericPopupHelper.ShowPopup: FetchAssetFailed, FetchAssetFailedContext"));
    EXPECT_TRUE(log->Contains("GenericPopupHelper.ShowPopup: ConnectionFailed, ConnectionFailedContext"));
    EXPECT_EQ(handler->socialHub()->Runner(), nullptr);
    EXPECT_EQ(handler->GetComponentsInChildren<loom::net::NetworkRunner>().size(), 0u);
    EXPECT_TRUE(GameContext::GameSessionRunners().empty());
}

TEST_F(NetFixture, SocialHubChannelsMoveOnWhenFull) {
    auto* hubManager = handler->socialHub();
    Settings::NetworkSettings::CurrentChannel = 8;
    // The shutdowns are reported directly and no frame runs between them, so the count and the
    // channel change through these calls alone.
    for (int i = 1; i <= 10; ++i) hubManager->OnShutDown(loom::net::ShutdownReason::GameIsFull);
    // Nine moves (8 -> 0 -> ... -> 8), then the tenth full channel ends in the home space.
    EXPECT_EQ(Settings::NetworkSettings::CurrentChannel, 8);
    EXPECT_EQ(hubManager->connectTryCount(), 10);
    // Compares the last 12 characters, the length of "_SocialHub_3", and leaves the part before
    // them open.
    EXPECT_EQ(hubManager->SessionName(3).substr(hubManager->SessionName(3).size() - 12), "_SocialHub_3");
    Settings::NetworkSettings::CurrentChannel = 0;
}

// Two devices that open the same empty channel at once both create its
// session and the directory lists the first: the other tries the same
// channel again, where it now joins that hub; ten such tries in a row end
// as ten full channels do.
TEST_F(NetFixture, AHubChannelOpenedByAnotherInTheSameMomentIsTriedAgain) {
    auto* hubManager = handler->socialHub();
    Settings::NetworkSettings::CurrentChannel = 3;
    {
        loom::ScopedLogCapture log;
        hubManager->OnShutDown(loom::net::ShutdownReason::GameIdAlreadyExists);
        EXPECT_TRUE(
            log->Contains("SocialHub_3 was opened by another device at the same moment; joining it."));
        EXPECT_FALSE(log->Contains("GenericPopupHelper.ShowPopup: ")) << "nothing to tell the player";
    }
    EXPECT_EQ(Settings::NetworkSettings::CurrentChannel, 3) << "the same channel";
    // Nine more after the one above make ten. Unlike a full channel, this reason raises the count
    // without moving the channel, so it is still 3 at the end.
    for (int i = 2; i <= 10; ++i) hubManager->OnShutDown(loom::net::ShutdownReason::GameIdAlreadyExists);
    EXPECT_EQ(hubManager->connectTryCount(), 10);
    EXPECT_EQ(Settings::NetworkSettings::CurrentChannel, 3);
    Settings::NetworkSettings::CurrentChannel = 0;
}

// A hub start that the directory turned down is told, as a lost connection
// is, and not left on the loading screen; a hub that closed as asked says
// nothing.
TEST_F(NetFixture, AHubStartTheDirectoryRefusedIsToldAndAnOrderlyCloseIsNot) {
    auto* hubManager = handler->socialHub();
    for (const auto& [reason, told] : {std::pair{loom::net::ShutdownReason::MaxConcurrentUsersReached, true},
                                       std::pair{loom::net::ShutdownReason::CloudTimeout, true},
                                       std::pair{loom::net::ShutdownReason::Ok, false}}) {
        loom::ScopedLogCapture log;
        hubManager->OnShutDown(reason);
        // The popup may be shown on a later frame than the shutdown, so both outcomes are judged
        // only after two frames; for Ok this also gives an unwanted popup time to appear.
        engine.RunFrames(2);
        EXPECT_EQ(log->Contains("GenericPopupHelper.ShowPopup: "), told) << loom::net::ToString(reason);
    }
}

TEST_F(NetFixture, TheSharedHubIsNamedByTheBuildSoDevicesMeetTheSingleHubByARunOfItsOwn) {
    GameHandler::sharedSocialHub = true;
    EXPECT_EQ(handler->GetSocialHubSessionName(), "PROD_" + loom::Application::version());
    // The setting is read at each call, so the same handler switches from the shared name to its
    // own at once.
    GameHandler::sharedSocialHub = false;
    const std::string own = handler->GetSocialHubSessionName();
    EXPECT_EQ(own.size(), 36u) << own;
    EXPECT_EQ(handler->GetSocialHubSessionName(), own) << "made once per run";
}

}  // namespace
}  // namespace Quillmoor::Networking::testing
