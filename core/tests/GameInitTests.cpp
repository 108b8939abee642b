// The boot: analytics of a first start, both roads, the quality choice, the
// phone's start-up and the server's game-init scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/boot/GameInit.h"
#include "core/content/AddressablesManager.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/tests/ScreenTestFixture.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Screen.h"
#include "platform/testing/TempFolder.h"

namespace Quillmoor::test {
namespace {

// Stands in for the game handler: it notes the mode and properties of a connect request and
// answers true. The two lists grow together, so the same index in both belongs to one request.
class RecordingGameHandler : public IGameHandler {
public:
    loom::Task<bool> TryConnectSessionAsync(GameMode mode, SessionProps props) override {
        modes.push_back(mode);
        sessions.push_back(props);
        co_return true;
    }
    std::vector<GameMode> modes;
    std::vector<SessionProps> sessions;
};

// Counts the holder pools and keeps the arguments of each pooled particle. CreateParticle does
// nothing here, so a particle made that way would not show up in played.
class RecordingParticles : public IParticleManager {
public:
    struct Played {
        ParticleID id;
        loom::ui::UIComponent* parent;
        loom::Vector3 position;
        float scale;
    };
    void CreateHolderPool() override { ++pools; }
    void PlayParticleFromPool(ParticleID id, loom::ui::UIComponent* parent, loom::Vector3 position,
                              float scale) override {
        played.push_back({id, parent, position, scale});
    }
    void CreateParticle(ParticleID, loom::ui::UIGraph*, float) override {}
    int pools = 0;
    std::vector<Played> played;
};

// Replaces the boot's links to the rest of the program with recorders. Tests read the order of the
// start from steps and the logged keys from analytics, and choose the road through server. The
// stored preferences are deleted before and after, so that each test begins as a first start of an
// installation.
class GameInitTest : public ScreenTest {
protected:
    GameInitTest() {
        loom::PlayerPrefs::DeleteAll();
        auto& l = GameInit::links();
        // Drops whatever the links held before. Those not filled in below, such as initAPI and
        // localizationTablesReady, stay at their defaults until a test sets them.
        l = {};
        l.forceLogEvent = [this](const std::string& key) { analytics.push_back(key); };
        l.initUserRuntimeData = [this] { steps.push_back("runtime data"); };
        l.enableIgnoreBackend = [this] { steps.push_back("ignore backend"); };
        l.gameHandler = &handler;
        // Reads the member when it is called, so a test can change roads after construction, even
        // with a boot object already running.
        l.isDedicatedServer = [this] { return server; };
        // Above the 5120 at which the quality check stops lowering the settings, so a boot with no
        // stored frame rate index runs at 60.
        l.systemMemorySize = [] { return 8192; };
    }
    ~GameInitTest() override {
        // The links are static and their functions capture this fixture, so they must be emptied
        // before it is gone.
        GameInit::links() = {};
        loom::Application::SetCommandLineArgs(std::vector<std::string>{});
        loom::PlayerPrefs::DeleteAll();
    }
    GameInit* Boot() { return loom::GameObject::Create("GameInit")->AddComponent<GameInit>(); }

    bool server = false;
    RecordingGameHandler handler;
    std::vector<std::string> analytics;
    std::vector<std::string> steps;
};

TEST_F(GameInitTest, TheDeviceRoadWaitsForItsServicesAndOpensTheFirstScreen) {
    bool localizationReady = false;
    IMessageHub* localizedWith = nullptr;
    GameInit::links().localizationTablesReady = [&] { return localizationReady; };
    GameInit::links().localizationInit = [&](IMessageHub* h) { localizedWith = h; };
    // Set after the component is added but before the first frame. The expected "ignore backend"
    // step shows that the flag is read in time.
    Boot()->_ignoreBackend = true;
    Frames(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"ignore backend", "runtime data"}));
    EXPECT_TRUE(Open().empty()) << "opened before the localization tables";
    localizationReady = true;
    Frames(3);
    EXPECT_EQ(localizedWith, hub);
    EXPECT_EQ(Open(), (std::vector<EViewLogicID>{EViewLogicID::Init}));
    // The device road asks the game handler for no session.
    EXPECT_TRUE(handler.sessions.empty());
    // The whole list is compared, so a missing, additional or reordered key fails the test.
    // first_app_init appears because the fixture deleted the preferences.
    EXPECT_EQ(analytics,
              (std::vector<std::string>{"app_init", "first_app_init", "GameInit_UIServiceInit_OK",
                                        "GameInit_OnlineServicesInit_OK", "GameInit_LocalizationInit_OK",
                                        "first_LoadingView_start"}));
}

TEST_F(GameInitTest, BothRoadsHandTheBackendClientTheBuildsIdentityBeforeAnythingElse) {
    GameInit::links().initAPI = [this](const std::string& version, const std::string& key) {
        steps.push_back("api " + version + " " + key);
    };
    // false takes the device road, true the server road.
    for (bool road : {false, true}) {
        server = road;
        // Emptied for each road, so that the count below concerns one boot alone.
        steps.clear();
        GameInit* boot = Boot();
        boot->_buildKey = "build-42";
        boot->_ignoreBackend = true;
        Frames(2);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.front(), "api " + loom::Application::version() + " build-42")
            << (road ? "server" : "device");
        EXPECT_EQ(std::count(steps.begin(), steps.end(), steps.front()), 1);
        // The old boot object has to be gone before the next round, or the new one would count as
        // a second object and step aside. The frame lets the destruction take effect.
        loom::Object::Destroy(boot->gameObject());
        Frames(1);
    }
}

TEST_F(GameInitTest, OnlyTheFirstStartOfAnInstallationLogsTheFirstStartAndASecondBootObjectStepsAside) {
    GameInit* first = Boot();
    GameInit* second = Boot();
    // Both objects have logged before any frame has run. The second adds app_init but not
    // first_app_init, as the first start has already been noted.
    EXPECT_EQ(analytics, (std::vector<std::string>{"app_init", "first_app_init", "app_init"}));
    EXPECT_EQ(GameInit::instance(), first);
    Frames(2);
    EXPECT_EQ(GameInit::instance(), first);
    (void)second;
    EXPECT_EQ(steps, (std::vector<std::string>{"runtime data"})) << "the second object must not start up";
}

TEST_F(GameInitTest, TheServerRoadBuildsTheSessionFromTheCommandLineAndOpensNoScreen) {
    server = true;
    struct Case {
        std::vector<std::string> args;
        std::string session, room;
        int planet, biome, limit;
    };
    // The cases also fix the defaults: planet 1, biome 2, a limit of 4 and the two default names.
    // In the last case "-7" is taken as the value of -PlanetID although it begins with a dash, and
    // -BiomeID, which is absent, gives 2.
    const Case cases[] = {
        {{"quillmoor", "-dedicatedServer", "-session", "abc", "-RoomName", "r", "-PlanetID", "1", "-BiomeID",
          "2"},
         "abc",
         "r",
         1,
         2,
         4},
        // An option without a value as the last argument takes its default.
        {{"-session", "abc", "-RoomName"}, "abc", "DefaultRoomName", 1, 2, 4},
        // The port takes no part in the start, whatever it holds.
        {{"-port", "many", "-PlayerLimit", "3", "-PlanetID", "-7"},
         "DefaultSessionID",
         "DefaultRoomName",
         -7,
         2,
         3},
    };
    for (const auto& c : cases) {
        loom::Application::SetCommandLineArgs(c.args);
        // A new recorder for each case, so sessions[0] is always the session of that case. It
        // lives only for this round, and the link is pointed elsewhere before it is used again.
        RecordingGameHandler recorder;
        GameInit::links().gameHandler = &recorder;
        // Built without a game object and called directly, so the command line is tested without
        // the rest of the boot and without running frames.
        GameInit probe;
        ASSERT_TRUE(probe.InitializeDedicatedServer()) << c.args.front();
        ASSERT_EQ(recorder.sessions.size(), 1u);
        const auto& s = recorder.sessions[0];
        EXPECT_EQ(recorder.modes[0], GameMode::Server);
        EXPECT_EQ(s.SessionId, c.session);
        EXPECT_EQ(s.RoomName, c.room);
        EXPECT_EQ(s.PlanetId, c.planet);
        EXPECT_EQ(s.BiomeId, c.biome);
        EXPECT_EQ(s.PlayerLimit, c.limit);
        EXPECT_FALSE(s.InGame);
        EXPECT_EQ(loom::Application::targetFrameRate(), 30);
    }
    // The last recorder no longer exists, so the fixture's handler goes back in before a full boot
    // runs.
    GameInit::links().gameHandler = &handler;
    loom::Application::SetCommandLineArgs(
        std::vector<std::string>{"-session", "abc", "-GeneralQuestId", "q7"});
    // The same start once more, now through a whole boot, which must connect exactly once and
    // carry the quest along.
    Boot();
    Frames(3);
    ASSERT_EQ(handler.sessions.size(), 1u);
    EXPECT_EQ(handler.sessions[0].QuestId, std::optional<std::string>("q7"));
    EXPECT_EQ(UIService::viewManager(), nullptr) << "the server road builds no screens";
    // None of the device road's service keys is logged on the server.
    EXPECT_EQ(analytics, (std::vector<std::string>{"app_init", "first_app_init"}));
}

TEST_F(GameInitTest, ANumberThatIsNotWholeEndsTheServerStartWithoutASession) {
    // One case for each way to fail: no digits, a fraction, empty text, trailing letters, and a
    // number beyond the 2147483647 that a 32-bit int can hold. All of them must name the option in
    // the logged message.
    for (const char* bad : {"one", "1.5", "", "2x", "99999999999"}) {
        loom::Application::SetCommandLineArgs(std::vector<std::string>{"-BiomeID", bad});
        GameInit probe;
        loom::ScopedLogCapture log;
        EXPECT_FALSE(probe.InitializeDedicatedServer()) << bad;
        EXPECT_TRUE(log->Contains("FormatException: -BiomeID")) << bad;
    }
    // The fixture's handler is linked throughout, so a connect request made in spite of the bad
    // number would be found here.
    EXPECT_TRUE(handler.sessions.empty());
}

class MobileInitTest : public GameInitTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MobileInitTest, OnlyAPhoneKeepsTheScreenAwakeAndPlaysTheTouchEffect) {
    const bool mobile = GetParam();
    auto* root = loom::ui::UIRoot::inst();
    // A design of 1136 by 640 on a screen of 2272 by 1280 gives 2272 / 1136 = 1280 / 640 = 2, the
    // factor used in the positions below.
    root->SetContentScaleFactor(1136, 640, 2272, 1280);
    ASSERT_EQ(root->contentScaleFactor(), 2.0f);
    loom::Screen::SetSleepTimeout(loom::SleepTimeout::SystemSetting);
    // Taken before the boot object exists, so the last check can tell whether its touch listener
    // was removed again.
    const size_t listeners = root->onStageTouchBegin.count();
    GameInit::links().isMobile = [mobile] { return mobile; };
    RecordingParticles particles;
    GameInit* boot = Boot();
    // Handed over before the first frame, so it is in place when the phone's start-up creates the
    // pool.
    boot->particleManager = &particles;
    EXPECT_EQ(GameInit::InstalledParticleManager(), &particles)
        << "screens reach the manager through the boot object";
    Frames(2);
    // A touch at screen pixel (600, 200 from the top) of a screen twice the design size.
    const loom::Vector2 touch = root->ScreenToStage({600, 1280 - 200});
    // Screen y counts from the bottom, hence 1280 - 200 = 1080 for a point 200 below the top.
    root->TouchBegin(touch);
    root->TouchEnd(touch);
    EXPECT_EQ(loom::Screen::sleepTimeout(),
              mobile ? loom::SleepTimeout::NeverSleep : loom::SleepTimeout::SystemSetting);
    EXPECT_EQ(particles.pools, mobile ? 1 : 0);
    ASSERT_EQ(particles.played.size(), mobile ? 1u : 0u);
    auto logged = std::find(analytics.begin(), analytics.end(), "GameInit_MobileInit_OK");
    EXPECT_EQ(logged != analytics.end(), mobile);
    // Off a phone the key is absent and logged is the end of the list, so a comparison of
    // positions means something only here.
    if (mobile) {
        EXPECT_LT(
            logged - analytics.begin(),
            std::find(analytics.begin(), analytics.end(), "GameInit_UIServiceInit_OK") - analytics.begin());
    }
    // The fixture's 8192 of memory with no stored index gives 60, on a phone and elsewhere alike.
    EXPECT_EQ(loom::Application::targetFrameRate(), 60) << "the quality check runs on every device";
    if (mobile) {
        const auto& p = particles.played[0];
        EXPECT_EQ(static_cast<int>(p.id), 5);
        EXPECT_EQ(p.parent, root);
        EXPECT_EQ(p.position.x, 300) << "the screen position divided by the content scale factor";
        // The y measured from the top: 200 / 2 = 100.
        EXPECT_EQ(p.position.y, 100);
        EXPECT_EQ(p.position.z, 0);
        EXPECT_EQ(p.scale, 1);
    }
    // Gone with its boot object: a later touch reaches no stale manager.
    loom::Object::Destroy(boot->gameObject());
    Frames(1);
    root->TouchBegin({10, 10});
    root->TouchEnd({10, 10});
    EXPECT_EQ(particles.played.size(), mobile ? 1u : 0u);
    EXPECT_EQ(root->onStageTouchBegin.count(), listeners);
    // The timeout belongs to the whole application, so it is put back for the tests that follow.
    loom::Screen::SetSleepTimeout(loom::SleepTimeout::SystemSetting);
}

// Bool() yields false and true, so the test runs once as a desktop and once as a phone.
INSTANTIATE_TEST_SUITE_P(PhoneAndDesktop, MobileInitTest, ::testing::Bool());

// The server's game-init scene comes from the shipped content by its address.
class ServerInitTest : public GameInitTest {
protected:
    // Reads the content folder of the source tree and keeps its cache in the temporary folder.
    // Initialisation advances with the frames and gets at most 50 of them, and anything but
    // success fails the test here and not later in a scene load.
    ServerInitTest() {
        cache_ = scratch_ / "cache";
        content.Configure({std::string(QUILLMOOR_SOURCE_DIR) + "/content", "", cache_.string()});
        MyAddressables::AddressablesManager::SetContentSystem(&content);
        auto init = content.InitializeAsync();
        for (int i = 0; i < 50 && !init.IsDone(); ++i) Frames(1);
        EXPECT_EQ(init.Status(), loom::content::OperationStatus::Succeeded);
    }
    // The manager holds only a pointer, so it has to let go before the member content is
    // destroyed.
    ~ServerInitTest() override { MyAddressables::AddressablesManager::SetContentSystem(nullptr); }
    // Publishes the event that the boot object answers by loading the server scene, then gives the
    // load five frames to finish.
    void BundlesLoaded() {
        hub->Publish<MessageHubEvents::BeforeInitAddressableLoadedEvent>();
        Frames(5);
    }
    // Declared before content, so it is destroyed after it and the cache folder outlasts the
    // system using it.
    loom::TempFolder scratch_;
    loom::content::ContentSystem content;
    std::filesystem::path cache_;
};

TEST_F(ServerInitTest, OnTheServerTheGameInitSceneReplacesEveryLoadedScene) {
    int built = 0;
    // The builder runs when the scene is built, so built counts the loads, and none can have
    // happened before the event.
    engine.scenes().RegisterScene("GameInit", [&](loom::Scene& scene) {
        ++built;
        loom::GameObject::Create("ServerMarker", &scene);
    });
    loom::GameObject* old = loom::GameObject::Create("OldSceneObject");
    // The handle turns false once the object is destroyed. The bare pointer could not be asked.
    loom::Handle<loom::GameObject> oldHandle(old);
    Boot();
    Frames(1);
    BundlesLoaded();
    EXPECT_EQ(built, 0) << "a device loads no server scene";
    EXPECT_TRUE(oldHandle);

    // Nothing is booted again: the same object receives the same event, and only the answer to
    // isDedicatedServer has changed.
    server = true;
    BundlesLoaded();
    EXPECT_EQ(built, 1);
    ASSERT_NE(engine.scenes().GetActiveScene(), nullptr);
    EXPECT_EQ(engine.scenes().GetActiveScene()->name(), "GameInit");
    EXPECT_FALSE(oldHandle) << "the scenes loaded before are gone";
    EXPECT_NE(GameInit::instance(), nullptr) << "the boot object survives the change";
}

TEST_F(ServerInitTest, AGameInitSceneThatCannotBeBuiltIsLogged) {
    loom::ScopedLogCapture log;
    // No scene builder is registered in this test, so the load cannot succeed. The task must still
    // complete and not wait forever.
    auto loading = GameInit::ServerInit();
    for (int i = 0; i < 10 && !loading.IsCompleted(); ++i) Frames(1);
    EXPECT_TRUE(loading.IsCompleted());
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error,
                              "GameInit.ServerInit: the game-init scene 'Scenes/GameInit' did not load"));
}

// Below 5120 the frame rate is 30 and the quality drops to 0, whatever index is stored: 5119 with
// index 1 still gives 30. From 5120 on the quality stays, and the index decides: 0 gives 30, while
// 2 or no index gives 60.
TEST_F(GameInitTest, MemoryAndTheStoredIndexChooseTheFrameRateAndQuality) {
    struct Case {
        int memory;
        std::optional<int> storedIndex;
        int frameRate;
        bool lowered;
    };
    const Case cases[] = {
        {5119, std::nullopt, 30, true}, {5119, 1, 30, true},  {5120, std::nullopt, 60, false},
        {5120, 0, 30, false},           {5120, 2, 60, false},
    };
    for (const auto& c : cases) {
        loom::PlayerPrefs::DeleteAll();
        // Starts each case above the lowest level, as a drop to 0 could not be seen otherwise.
        loom::QualitySettings::SetQualityLevel(2, true);
        if (c.storedIndex) loom::PlayerPrefs::SetInt("FrameRateIndex", *c.storedIndex);
        GameInit::links().systemMemorySize = [&] { return c.memory; };
        GameInit::CheckDeviceSpecToSetupGameQuality();
        EXPECT_EQ(loom::Application::targetFrameRate(), c.frameRate) << c.memory;
        EXPECT_EQ(loom::QualitySettings::GetQualityLevel(), c.lowered ? 0 : 2) << c.memory;
        // The level is stored only when the check lowered it, so an untouched quality leaves no
        // key behind.
        EXPECT_EQ(loom::PlayerPrefs::HasKey("QualityLevel"), c.lowered) << c.memory;
    }
}

}  // namespace
}  // namespace Quillmoor::test
