// The first screen's start branches, the login screen's guard and sign-up
// question, and the tutorial reward screen, over the loopback test backend.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backend/client/API.h"
#include "core/hub/events/ScreenEvents.h"
#include "generated/ui/Login.h"
#include "generated/ui/TutorialRewardClaim.h"
#include "onboarding/startup/LoginLogic.h"
#include "onboarding/startup/LoginManager.h"
#include "onboarding/startup/LoginUtilities.h"
#include "onboarding/tests/OnboardingTestSupport.h"
#include "platform/audio/AudioEngine.h"
#include "platform/crypto/Keccak256.h"
#include "platform/securestore/SecureStore.h"
#include "ui/onboarding/InitViewLogic.h"
#include "ui/onboarding/LoginViewLogic.h"
#include "ui/onboarding/OnboardingScreens.h"
#include "ui/onboarding/TutorialRewardClaimViewLogic.h"

namespace Quillmoor::testing {
namespace {

// Gives each test a freshly started UI service with the real onboarding screens, and replaces what
// the first screen asks of the device. Logged events land in `forced` and generic popups in
// `popups`, so tests can compare them as plain strings.
class StartupScreenTest : public OnboardingTest {
protected:
    void SetUp() override {
        OnboardingTest::SetUp();
        UIService::Shutdown();
        // The screens are registered between shutdown and initialization, so the new service
        // starts with them in place.
        RegisterOnboardingScreens();
        UIService::Initialize(nullptr, nullptr);
        InitViewLogic::analyticsProviderReady = [] { return true; };
        InitViewLogic::tryShowMaintenancePopup = [] { return false; };
        InitViewLogic::forceLogEvent = [this](const std::string& key) { forced.push_back(key); };
        InitViewLogic::isEditor = [] { return false; };
        // Stands in for loading the content: it announces the event and succeeds without any wait.
        InitViewLogic::initContent = [this]() -> loom::Task<bool> {
            hub->Publish<MessageHubEvents::BeforeInitAddressableLoadedEvent>();
            co_return true;
        };
        // A popup is kept as title and content joined by a slash, such as
        // "ServerUnreachable/ServerUnreachableContext".
        tokens.push_back(hub->Subscribe<GenericPopupStartLogEvent>(
            [this](const GenericPopupStartLogEvent& e) { popups.push_back(e.Title + "/" + e.Content); }));
    }
    // The hooks are static and some capture this fixture, so they must be cleared before it goes,
    // or the next test would call into a destroyed object.
    void TearDown() override {
        InitViewLogic::analyticsProviderReady = nullptr;
        InitViewLogic::tryShowMaintenancePopup = nullptr;
        InitViewLogic::forceLogEvent = nullptr;
        InitViewLogic::isEditor = nullptr;
        InitViewLogic::initContent = nullptr;
        LoginViewLogic::platform = nullptr;
        OnboardingTest::TearDown();
    }

    bool IsOpen(EViewLogicID id) const {
        const auto& open = UIService::viewManager()->openedViewLogicIDs();
        return std::find(open.begin(), open.end(), id) != open.end();
    }
    void SetToken(const std::string& token) {
        loom::securestore::SecureStore::Default().Set("AccessToken", token);
    }

    std::vector<std::string> forced;
    std::vector<std::string> popups;
};

// The value is the elapsed share in whole percent, rounded down and clamped: 14.9 of 15 seconds is
// 99.3 and gives 99, 20 seconds stays at 100 and -1 gives 0.
TEST(InitFakeProgress, TheBarFollowsTheElapsedShareOfFifteenSeconds) {
    const std::pair<float, int> cases[] = {{0.0f, 0},   {1.5f, 10},   {3.0f, 20},   {7.5f, 50},
                                           {14.9f, 99}, {15.0f, 100}, {20.0f, 100}, {-1.0f, 0}};
    for (auto [elapsed, value] : cases)
        EXPECT_EQ(InitViewLogic::FakeProgressValue(elapsed), value) << elapsed;
}

// Runs the first screen once for each row of stored token, account names and onboarding state, and
// checks which road it takes, whether the backend is ignored and whether any request was sent.
TEST_F(StartupScreenTest, TheFirstScreenChoosesTheLoginRoadFromWhatTheDeviceStores) {
    struct Case {
        const char* name;
        std::string token, guestAccount, nftAccount;
        // The state the test backend reports. It plays no part in rows that send no requests.
        int serverState;
        enum { Tutorial, LoginScreen, Hub } expected;
        bool sendsRequests;
        int localState = -1;  // the stored local profile's state; none when negative
    };
    // The same state number can lead to different roads depending on who holds it: 3 in the local
    // profile of a guest leads to the hub, while 3 from the server with a real token leads to the
    // tutorial.
    const Case cases[] = {
        {"placeholder token", "PlaceholderGrant", "", "", 9, Case::Tutorial, false},
        {"nothing stored", "", "", "", 9, Case::Tutorial, false},
        {"a stored guest", "", "guest-1", "", 9, Case::LoginScreen, false},
        {"a stored account", "", "", "alice", 9, Case::LoginScreen, false},
        {"a real token, onboarding done", "token-of-player-1", "", "", 9, Case::Hub, true},
        {"a real token, server state 3: the local mode", "token-of-player-1", "", "", 3, Case::Tutorial,
         true},
        {"a guest whose local state is 3", "PlaceholderGrant", "", "", 9, Case::Hub, false, 3},
        {"a guest who left at the reward claim", "PlaceholderGrant", "", "", 9, Case::Tutorial, false, 1},
        {"a real token, state 5 on a fresh device", "token-of-player-1", "", "", 5, Case::Tutorial, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one process, so preferences and the token, which live in separate stores,
        // are both emptied before a row writes its own.
        loom::PlayerPrefs::DeleteAll();
        loom::securestore::SecureStore::Default().Delete("AccessToken");
        if (!c.token.empty()) SetToken(c.token);
        if (!c.guestAccount.empty()) loom::PlayerPrefs::SetString("GuestAccount", c.guestAccount);
        if (!c.nftAccount.empty()) loom::PlayerPrefs::SetString("NFTAccount", c.nftAccount);
        if (c.localState >= 0) {
            // Starts from the default profile and changes only the state, so the stored JSON has
            // the shape the start-up code reads.
            APIProfile local = Onboarding::DefaultLocalProfile();
            local.skipTutorial->OnboardingState = static_cast<EOnboardingState>(c.localState);
            loom::PlayerPrefs::SetString(Onboarding::LocalProfileSaveKey, ToJson(local));
        }
        profileState = c.serverState;
        createdGames.clear();
        hubConnects.clear();
        forced.clear();
        // The server's count runs on across the rows, so each row compares against the count at
        // its own start.
        size_t sentBefore = server.RequestCount();
        // Each run starts as the boot leaves it: backend on, nobody signed in.
        APIs::API::DisableIgnoreBackend(APIs::EIgnoreBackendSource::Onboarding);
        APIs::API::AccessToken.reset();
        Onboarding::DestroyInstance();

        ViewHelper::ChangeView(EViewLogicID::Init);
        // Waits for any of the possible ends, not just the expected one, so a wrong turn shows up
        // as a failed check below instead of a timeout.
        ASSERT_TRUE(Pump([&] {
            return !createdGames.empty() || !hubConnects.empty() || IsOpen(EViewLogicID::Login) ||
                   IsOpen(EViewLogicID::TutorialRewardClaim);
        }));
        // This row is judged here alone and its `expected` value is not consulted, since a
        // reopened claim starts no game and sends nothing.
        if (c.localState == 1) {
            // State 1 reopens the reward claim instead of the tutorial.
            EXPECT_TRUE(IsOpen(EViewLogicID::TutorialRewardClaim));
            EXPECT_TRUE(createdGames.empty());
            EXPECT_EQ(server.RequestCount(), sentBefore);
            // Closes the screens and lets the removal run for a few turns, so that IsOpen in the
            // next row does not see this row's views.
            hub->Publish(RemoveAllViewsEvent{false});
            Pump([] { return false; }, 3);
            continue;
        }
        EXPECT_FALSE(IsOpen(EViewLogicID::Init));
        // Exactly one forced event is expected; the list was cleared at the start of the row.
        EXPECT_EQ(forced, std::vector<std::string>{"first_LoadingView_end"});
        switch (c.expected) {
            case Case::Tutorial:
                ASSERT_EQ(createdGames.size(), 1u);
                EXPECT_EQ(createdGames[0].GeneralQuestId(), "m00g000");
                EXPECT_TRUE(APIs::API::IgnoreBackend());
                break;
            case Case::LoginScreen:
                EXPECT_TRUE(IsOpen(EViewLogicID::Login));
                EXPECT_TRUE(createdGames.empty());
                break;
            case Case::Hub:
                // On failure the requests sent and the popups shown are printed, which tell how
                // far the road got.
                ASSERT_EQ(hubConnects.size(), 1u)
                    << ::testing::PrintToString(Sent()) << ::testing::PrintToString(popups);
                EXPECT_TRUE(hubConnects[0].empty());
                EXPECT_FALSE(APIs::API::IgnoreBackend());
                EXPECT_TRUE(IsOpen(EViewLogicID::Loading));
                break;
        }
        EXPECT_EQ(server.RequestCount() > sentBefore, c.sendsRequests);
        // A start with nothing stored writes the placeholder token itself, so the next start of
        // such a device matches the first row of the table.
        if (c.token.empty() && c.guestAccount.empty() && c.nftAccount.empty()) {
            EXPECT_EQ(loom::securestore::SecureStore::Default().Get("AccessToken"),
                      std::string("PlaceholderGrant"));
        }
        hub->Publish(RemoveAllViewsEvent{false});
        Pump([] { return false; }, 3);
    }
}

TEST_F(StartupScreenTest, TheAnalyticsWaitFailsAfterTwentyChecksEvenWhenTheLastOneFindsItReady) {
    int checks = 0;
    // Ready on the 21st call only. The first twenty answers are no, and the test shows that a yes
    // on the last call no longer saves the wait.
    InitViewLogic::analyticsProviderReady = [&] { return ++checks == 21; };
    int quits = 0;
    InitViewLogic::quitApplication = [&] { ++quits; };
    ViewHelper::ChangeView(EViewLogicID::Init);
    // The wait spans many checks, hence a far larger limit than the default.
    ASSERT_TRUE(Pump([&] { return !popups.empty(); }, 3000));
    EXPECT_EQ(checks, 21);
    EXPECT_EQ(popups, std::vector<std::string>{"ServerUnreachable/ServerUnreachableContext"});
    EXPECT_TRUE(IsOpen(EViewLogicID::Init)) << "nothing routes";
    EXPECT_TRUE(createdGames.empty());
    // TearDown does not reset this hook, and the lambda refers to a local of this test.
    InitViewLogic::quitApplication = nullptr;
}

// Opens the login screen as on Android and lets it settle before each test. The helpers type into
// its boxes and count the password logins that reached the backend.
class LoginScreenTest : public StartupScreenTest {
protected:
    void SetUp() override {
        StartupScreenTest::SetUp();
        LoginViewLogic::platform = [] { return loom::RuntimePlatform::Android; };
        ViewHelper::ChangeView(EViewLogicID::Login);
        // A condition that never holds makes Pump use up its limit, which gives the screen two
        // turns to open.
        Pump([] { return false; }, 2);
        ASSERT_TRUE(IsOpen(EViewLogicID::Login));
    }
    // A missing box fails the test but only leaves this helper, so the caller goes on with its
    // next step.
    void Type(const char* box, const std::string& text) {
        auto* input = driver.Get<loom::ui::UIInput>(std::string("LoginView/") + box + "/inputBox");
        ASSERT_NE(input, nullptr) << box;
        input->SetText(text);
    }
    size_t LoginsSent() { return RequestsTo("POST", "/profile/auth_pw").size(); }
};

// The three clicks come before any Pump, so the later two meet a login already under way. One
// password login and no guest request must be the result.
TEST_F(LoginScreenTest, ADoubleTapSendsOneLoginWithTheAccountTrimmedAndThePasswordExact) {
    Type("LoginInputBox", "  player-1 \t");
    Type("PasswordInputBox", " pass word ");
    driver.Click("LoginView/AcPwSignInButton");
    driver.Click("LoginView/AcPwSignInButton");
    driver.Click("LoginView/PlayAsGuestButton");
    ASSERT_TRUE(Pump([&] { return !hubConnects.empty(); }));
    ASSERT_EQ(LoginsSent(), 1u);
    auto body = Json::parse(RequestsTo("POST", "/profile/auth_pw")[0].body);
    EXPECT_EQ(body.value("username", ""), "player-1");
    // The spaces around the password are part of what is hashed; trimming it as the account is
    // trimmed would give another hash and lock out such a player.
    EXPECT_EQ(body.value("password", ""), loom::crypto::Keccak256Hex(" pass word "));
    EXPECT_TRUE(RequestsTo("POST", "/profile/guest").empty());
}

TEST_F(LoginScreenTest, TheStartScreenShowsOnOpeningAndAfterALogoutWithTheLaunchSound) {
    auto* splash = driver.Get<Login::UI_SplashUI>("LoginView/SplashUI");
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(driver.IsShown("LoginView/SplashUI"));
    EXPECT_TRUE(splash->m_Show->playing());
    // The first opening is silent; only the reopening with `IsLogout` below posts the sound, which
    // takes the count from 0 to 1.
    EXPECT_EQ(loom::audio::AudioEngine::PostCount("Play_LaunchMission"), 0);

    ViewHelper::ChangeView(EViewLogicID::Login, ViewInfo{{"IsLogout", true}});
    Pump([] { return false; }, 2);
    ASSERT_TRUE(IsOpen(EViewLogicID::Login));
    EXPECT_EQ(loom::audio::AudioEngine::PostCount("Play_LaunchMission"), 1);
    EXPECT_TRUE(driver.IsShown("LoginView/SplashUI"));
}

TEST_F(LoginScreenTest, AnEmptyAccountShowsTheInlineErrorAndLeavesTheButtonsUsable) {
    Type("PasswordInputBox", "pw");
    driver.Click("LoginView/AcPwSignInButton");
    EXPECT_TRUE(driver.IsShown("LoginView/AcPwErrorText"));
    // The refusal must leave the click guard open, or the buttons would ignore the player after
    // one mistake.
    EXPECT_FALSE(LoginViewLogic::hasClickedLogin());
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(LoginScreenTest, ASignInWithoutAccountOnADeviceWithARealTokenAsksFirstAndNoLeavesTheScreenUsable) {
    // The backend answers the sign-in with 404, so no account belongs to it, while the device
    // already holds a real token. Signing up then could leave that player's account behind, so the
    // screen has to ask first.
    oauthLoginStatus = 404;
    SetToken("token-of-player-1");
    auto provider = std::make_shared<LocalSignInProvider>();
    SignInCompletion ok;
    ok.status = SignInCompletion::Status::Succeeded;
    ok.result.idToken = "id-token-1";
    // The provider replays this scripted success, so the sign-in completes with a token and no
    // outside service.
    provider->scripted.push_back(ok);
    LoginManager::SetProvider(provider);
    auto* manager = loom::GameObject::Create("LoginManager")->AddComponent<LoginManager>();
    manager->googleWebClientID = "web-client";

    driver.Click("LoginView/GoogleLoginButton");
    ASSERT_TRUE(Pump([&] { return !popups.empty(); }));
    EXPECT_EQ(popups.back(), std::string("Confirmation/") + LoginViewLogic::SignUpQuestion);
    // While the question is open nothing may have been signed up; the same check after the No
    // shows that declining sends nothing either.
    EXPECT_TRUE(RequestsTo("POST", "/profile/signup").empty());
    ASSERT_TRUE(driver.Click("GenericPopUpView/NoButton"));
    Pump([] { return false; }, 3);
    EXPECT_FALSE(LoginViewLogic::hasClickedLogin());
    EXPECT_TRUE(RequestsTo("POST", "/profile/signup").empty());
    // The provider is set through a static call and would otherwise stay for the tests that
    // follow.
    LoginManager::SetProvider(nullptr);
}

TEST_F(StartupScreenTest, TheRewardScreenRecordsStateOneListsFourEntriesAndHidesContinueWhileCompleting) {
    // Puts the guest's tutorial setup in place first, so that opening the screen has a local
    // profile in which to record state 1.
    LoginUtilities::SetupGuestLoginTutorialAPI();
    ViewHelper::ChangeView(EViewLogicID::TutorialRewardClaim);
    ASSERT_TRUE(Pump([&] { return StoredState() == 1; }));
    auto* list = driver.Get<loom::ui::UIList>("TutorialRewardClaimView/MainPage/Rewards");
    ASSERT_NE(list, nullptr);
    // The cat and the weapon come first, then the two items of the bundle, with amounts 1000 and
    // 300.
    ASSERT_EQ(list->numItems(), 4);
    auto entry = [&](int i) {
        return dynamic_cast<TutorialRewardClaim::UI_RewardItem*>(list->GetChildAt(i));
    };
    auto page = [&](int i) { return entry(i)->m_Type->selectedPage(); };
    EXPECT_EQ(page(0), "Character");
    EXPECT_EQ(page(1), "Weapon");
    EXPECT_EQ(page(2), "Item");
    EXPECT_EQ(page(3), "Item");
    EXPECT_EQ(entry(2)->m_Count->text(), "1000");
    EXPECT_EQ(entry(3)->m_Count->text(), "300");

    driver.Click("TutorialRewardClaimView/ContinueButton");
    // Checked before the next Pump, while completion is still waiting for the backend, so it
    // proves that the button hides at once.
    EXPECT_FALSE(driver.IsShown("TutorialRewardClaimView/ContinueButton"));
    ASSERT_TRUE(Pump([&] { return !hubConnects.empty(); }));
    // The order matters as much as the set: the guest account is created, then signed in, and only
    // then are the cat claimed and the tutorial state updated.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"POST /profile/guest", "POST /profile/auth_pw",
                                                "POST /game/claim-tutorial-cat",
                                                "POST /profile/updateSkipTutorial"}));
}

// The cat model is built over several frames; a player who taps Continue
// before it is ready removes the screen, and the late model must not reach
// for the screen's widgets.
TEST_F(StartupScreenTest, ACatModelReadyAfterContinueRemovedTheScreenIsNotPlacedInIt) {
    using Ready = std::function<void(loom::GameObject*, IRewardCatDisplay*)>;
    Ready ready;
    // Keeps the callback instead of building a model, so the test decides when the model is ready.
    TutorialRewardClaimViewLogic::spawnRewardMirel = [&ready](const CatCharacterSO*, int32_t, Ready done) {
        ready = std::move(done);
    };
    int placed = 0;
    TutorialRewardClaimViewLogic::placeInHolder = [&placed](loom::GameObject*, loom::ui::UIObject*) {
        ++placed;
    };
    LoginUtilities::SetupGuestLoginTutorialAPI();
    ViewHelper::ChangeView(EViewLogicID::TutorialRewardClaim);
    ASSERT_TRUE(Pump([&] { return static_cast<bool>(ready); })) << "the show transition asks for the model";
    driver.Click("TutorialRewardClaimView/ContinueButton");
    // The hub connection marks the end of a successful completion, by which time the screen has
    // been removed.
    ASSERT_TRUE(Pump([&] { return !hubConnects.empty(); }));
    // Null arguments are enough here. The view must be found disposed before anything else
    // happens; without that check the placing step, which comes before the test for a null
    // display, would be reached and could raise the count to 1.
    ready(nullptr, nullptr);
    EXPECT_EQ(placed, 0);
    // Both lambdas refer to locals of this test and the links are static, so they are cleared
    // before the locals go.
    TutorialRewardClaimViewLogic::spawnRewardMirel = nullptr;
    TutorialRewardClaimViewLogic::placeInHolder = nullptr;
}

}  // namespace
}  // namespace Quillmoor::testing
