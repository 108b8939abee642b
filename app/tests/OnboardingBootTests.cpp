// A new player's first run and a returning player's restart, in process with
// the executable's boot, an empty data folder and a loopback test backend.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsSink.h"
#include "app/Boot.h"
#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "backend/records/Json.h"
#include "core/data/AgentDataManager.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/SessionEvents.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewHelper.h"
#include "core/wiring/RequiredLink.h"
#include "generated/ui/TutorialRewardClaim.h"
#include "missions/MissionManager.h"
#include "missions/NetGameManager.h"
#include "net/GameHandler.h"
#include "net/context/SessionPropsUtilities.h"
#include "onboarding/startup/Onboarding.h"
#include "onboarding/tutorial/TutorialManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/securestore/SecureStore.h"
#include "platform/testing/TempFolder.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIRoot.h"
#include "ui/onboarding/TutorialRewardClaimViewLogic.h"

namespace {

using loom::http::testing::LoopbackServer;
using loom::http::testing::PumpUntil;
using Quillmoor::APIs::API;
using Json = nlohmann::json;

// Runs the application's real boot in process and watches it from outside. SetUp points
// process-wide state (data folder, secure store, preferences, HTTP client, backend addresses) at a
// temporary folder and a loopback server, so it must finish before Boot, and TearDown undoes it
// for the next test. While a test pumps engine frames, requests land in Serve, session starts in
// startedSessions and hub connections in hubConnects. The tests then compare those records with
// what the device has stored, read through StoredState and the secure store.
class OnboardingBoot : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = scratch_.string();
        loom::Application::SetPersistentDataPath(folder_);
        loom::securestore::SecureStore::SetDefaultFolder(folder_);
        loom::PlayerPrefs::Reload();
        // The loopback server presents its own certificate, so the shared client has to accept it
        // as an authority before the first request.
        loom::http::Client::Shared().SetCaFile(backend.certificateFile());
        API::ResetForTests();
        // Both base addresses lead to the same server, so a request to either one is answered by
        // Serve and listed by Sent.
        API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
        // The signing key of guest requests is a deployment setting.
        Quillmoor::APIs::JWTHelper::SetSharedKey("0123456789abcdefghijklmnopqrstuvwxyz012345678901");
        Quillmoor::Analytics::AnalyticsSinks::Set(
            std::make_shared<Quillmoor::Analytics::RecordingAnalyticsSink>());
        backend.SetHandler([this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
        // The hook only copies the session properties and leaves the start arguments as they are.
        // It captures this fixture, which is why TearDown clears it.
        Quillmoor::Networking::GameHandler::adjustStartArgs = [this](loom::net::StartGameArgs& args) {
            startedSessions.push_back(args.sessionProperties);
        };
    }
    // The start hook goes first because it points into this fixture. The application shuts down
    // while the engine and the backend, both members, still exist; they are destroyed only after
    // this method returns.
    void TearDown() override {
        Quillmoor::Networking::GameHandler::adjustStartArgs = nullptr;
        Quillmoor::App::Shutdown();
        Quillmoor::Onboarding::DestroyInstance();
        loom::http::Client::Shared().SetCaFile("");
        API::ResetForTests();
        loom::PlayerPrefs::DeleteAll();
        loom::Application::SetPersistentDataPath("");
    }

    // The hub does not exist until some frames have run, so the subscription waits for it. A test
    // that needs to seed the secure store or serverState does so before calling this.
    void Boot() {
        Quillmoor::App::Boot();
        ASSERT_TRUE(PumpUntil(engine, [] { return Quillmoor::MessageHubSingleton::Instance() != nullptr; }));
        tokens.push_back(
            Quillmoor::MessageHubSingleton::Instance()->Subscribe<Quillmoor::ConnectSocialHubEvent>(
                [this](const Quillmoor::ConnectSocialHubEvent& e) {
                    hubConnects.push_back(e.GameRunnersToRemove);
                }));
    }

    // Gives method and target joined by a space, such as "POST /profile/guest", in the order the
    // backend lists its requests. An empty result is how the tests show that play was offline.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (auto& r : backend.Requests()) out.push_back(r.method + " " + r.target);
        return out;
    }
    // Reads the onboarding state from the profile saved on the device, never from the backend.
    // Returns -1 when no profile is saved, which keeps "nothing stored" apart from the real state
    // 0. A saved profile must carry skipTutorial, since it is dereferenced unchecked here.
    int StoredState() {
        auto text = loom::PlayerPrefs::GetString(Quillmoor::Onboarding::LocalProfileSaveKey, "");
        if (text.empty()) return -1;
        return static_cast<int>(
            Quillmoor::FromJson<Quillmoor::APIProfile>(text).skipTutorial->OnboardingState);
    }

    // Plays the backend for both tests. The handler can run on a server thread, so the lock covers
    // the whole answer, including the append to tutorialSaves. A path without a branch of its own,
    // the tutorial cat claim among them, gets an empty JSON object.
    void Serve(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        auto reply = [&](const Json& body) { res.set_content(body.dump(), "application/json"); };
        if (req.path == "/profile/guest") {
            reply({{"username", "guest-1"}, {"password", "guest-pw"}});
        } else if (req.path == "/profile/auth_pw") {
            reply({{"jwt", "token-of-guest"}});
        } else if (req.path == "/profile/game") {
            // The onboarding state comes from serverState, so a test picks the returning player's
            // stage by setting that field before it boots.
            reply(
                {{"address", "0xA"},
                 {"username", "player-1"},
                 {"skipTutorial", {{"CompletedControlTutorial", false}, {"OnboardingState", serverState}}}});
        } else if (req.path == "/profile/updateSkipTutorial") {
            // The raw body is kept, so the test can check the exact nesting the client sent.
            tutorialSaves.push_back(req.body);
            reply(Json::object());
        } else {
            reply(Json::object());
        }
    }

    loom::Engine engine;
    LoopbackServer backend;
    loom::TempFolder scratch_{"quillmoor-onboarding-boot"};
    std::string folder_;
    std::mutex mutex_;
    int serverState = 9;
    std::vector<std::string> tutorialSaves;
    std::vector<loom::net::SessionProperties> startedSessions;
    std::vector<std::vector<Quillmoor::EGameSessionType>> hubConnects;
    // Holds the subscription made in Boot, whose callback writes to hubConnects. Being the last
    // member it is destroyed first, before that vector.
    Quillmoor::TokenList tokens;
};

TEST_F(OnboardingBoot, ANewPlayerPlaysTheTutorialOfflineAndTheRewardClaimCreatesTheGuestAccount) {
    Boot();
    ASSERT_TRUE(PumpUntil(engine, [&] { return !startedSessions.empty(); }));
    Quillmoor::Networking::Models::SessionProps props(startedSessions.front());
    EXPECT_EQ(props.PlanetId, 0);
    EXPECT_EQ(props.BiomeId, 2);
    EXPECT_EQ(props.QuestId, std::string("m00g000"));
    // A placeholder stands where the access token goes, since no account exists until the reward
    // is claimed.
    EXPECT_EQ(loom::securestore::SecureStore::Default().Get("AccessToken"), std::string("PlaceholderGrant"));
    EXPECT_EQ(StoredState(), 0);
    EXPECT_TRUE(Sent().empty()) << "the backend saw nothing";

    // The first map's round: its lessons have their mission manager, and the
    // mission's slots are filled once it runs.
    ASSERT_TRUE(PumpUntil(engine, [&] {
        // The active scene is looked up afresh on each pump, because the boot changes scenes and
        // may have none for a while.
        auto* scene = engine.scenes().GetActiveScene();
        if (!scene || scene->name() != "GameScene") return false;
        auto* round = scene->FindFirstObjectOfType<Quillmoor::Missions::NetGameManager>();
        auto* tutorial = scene->FindFirstObjectOfType<Quillmoor::TutorialManager>();
        return round && round->IsSpawned() && tutorial &&
               scene->FindFirstObjectOfType<Quillmoor::Missions::MissionManager>();
    }));
    // Comparing the description with an empty string, instead of a count with zero, makes a
    // failure print which links are unset.
    EXPECT_EQ(Quillmoor::Wiring::Describe(Quillmoor::Wiring::UnsetInScene(Quillmoor::Wiring::Road::Mission,
                                                                          Quillmoor::Wiring::Road::Device)),
              "");

    // The quest's end opens the reward claim, by then with the shipped heroes
    // and weapons in the agent data.
    ASSERT_TRUE(PumpUntil(engine, [] {
        auto* agents = Quillmoor::AgentDataManager::Instance();
        return agents && !agents->LocalCatCharacterSOList().empty();
    }));
    // The test opens the claim itself instead of playing the quest to its end. Showing it moves
    // the locally stored state from 0 to 1, still without a request.
    Quillmoor::ViewHelper::ChangeView(Quillmoor::EViewLogicID::TutorialRewardClaim);
    ASSERT_TRUE(PumpUntil(engine, [&] { return StoredState() == 1; }));
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    auto* list = driver.Get<loom::ui::UIList>("TutorialRewardClaimView/MainPage/Rewards");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->numItems(), 4);
    EXPECT_TRUE(Sent().empty());

    // The reward cat and weapon with their icons and attribute badges; the
    // currencies with their amounts, and their icons from the item data.
    using Quillmoor::TutorialRewardClaim::UI_RewardItem;
    // The cast gives null for a child of another type, so the four entries are asserted before
    // their fields are used below.
    auto entry = [&](int i) { return dynamic_cast<UI_RewardItem*>(list->GetChildAt(i)); };
    for (int i = 0; i < 4; ++i) ASSERT_NE(entry(i), nullptr) << i;
    EXPECT_TRUE(entry(0)->m_Attribute1->visible() && entry(0)->m_Attribute2->visible())
        << "the reward cat's two attributes";
    const auto* weapon = Quillmoor::AgentDataManager::Instance()->GetBaseWeaponSO(
        Quillmoor::TutorialRewardClaimViewLogic::RewardWeaponID);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(entry(1)->m_WeaponIcon->url(), weapon->icon);
    EXPECT_TRUE(entry(1)->m_Attribute1->visible()) << "the weapon's first attribute, from its gear stats";
    EXPECT_EQ(entry(2)->m_Count->text(), "1000");
    EXPECT_EQ(entry(3)->m_Count->text(), "300");
    // The currencies' icons come from the item template, which a first launch
    // has not loaded yet when the claim shows.
    if (Quillmoor::DataManager::Instance() &&
        Quillmoor::DataManager::Instance()->GetAddressablesDataManager()) {
        for (int i = 2; i < 4; ++i) EXPECT_FALSE(entry(i)->m_ItemIcon->url().empty()) << "item " << i;
    }
    // The reward page's show brings the aura and the cat model in its holder.
    auto* view = dynamic_cast<Quillmoor::TutorialRewardClaim::UI_TutorialRewardClaimView*>(
        driver.Find("TutorialRewardClaimView"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(PumpUntil(engine,
                          [&] {
                              // Both models must have arrived; on a timeout the message tells
                              // whether the aura was the one present.
                              return view->m_holder->nativeObject() &&
                                     view->m_CharacterRewardDetails->m_CharacterHolder->nativeObject();
                          }))
        << "aura " << (view->m_holder->nativeObject() != nullptr);
    EXPECT_EQ(view->m_Page->selectedPage(), "ShowCharacterReward");
    // This click ends the offline part: the account is created, signed in, given its reward and
    // saved. The hub connection is awaited as the sign that the chain has finished.
    view->m_ContinueButton->FireClick();
    ASSERT_TRUE(PumpUntil(engine, [&] { return !hubConnects.empty(); })) << ::testing::PrintToString(Sent());
    // Other subsystems may save along the way; these four come in this order.
    std::vector<std::string> onboardingRequests;
    // Keeps the profile calls and the cat claim, so a save by another subsystem cannot disturb the
    // order compared below.
    for (auto& r : Sent())
        if (r.find("/profile/") != std::string::npos || r.find("claim-tutorial-cat") != std::string::npos)
            onboardingRequests.push_back(r);
    EXPECT_EQ(onboardingRequests, (std::vector<std::string>{"POST /profile/guest", "POST /profile/auth_pw",
                                                            "POST /game/claim-tutorial-cat",
                                                            "POST /profile/updateSkipTutorial"}));
    ASSERT_EQ(tutorialSaves.size(), 1u);
    // Parsed twice because skipTutorial is sent as a string that itself holds JSON, in the form
    // {"skipTutorial": "{\"OnboardingState\": 7}"}.
    auto save = Json::parse(Json::parse(tutorialSaves[0]).at("skipTutorial").get<std::string>());
    EXPECT_EQ(save.at("OnboardingState"), 7);
    // Once the backend has the progress, the offline copies must be gone from the device.
    EXPECT_FALSE(loom::PlayerPrefs::HasKey("LocalProfileSave"));
    EXPECT_FALSE(loom::PlayerPrefs::HasKey("LocalInventorySave"));
    // The tutorial's game session is still running, so the connection names it for removal. The
    // restart below has none and expects an empty list.
    EXPECT_EQ(hubConnects[0],
              std::vector<Quillmoor::EGameSessionType>{Quillmoor::EGameSessionType::MainGame});
}

TEST_F(OnboardingBoot, ARestartLogsInWithTheStoredTokenAndStateNineGoesToTheHubWithTheBackendOn) {
    // Stored before Boot, because its presence is what makes this a returning player. The value
    // equals the token Serve hands a guest at sign-in.
    loom::securestore::SecureStore::Default().Set("AccessToken", "token-of-guest");
    serverState = 9;
    Boot();
    ASSERT_TRUE(PumpUntil(engine, [&] { return !hubConnects.empty(); }));
    EXPECT_TRUE(hubConnects[0].empty());
    EXPECT_FALSE(API::IgnoreBackend());
    auto requests = backend.Requests();
    ASSERT_FALSE(requests.empty());
    // The profile being the first request shows that the stored token was used directly, with no
    // guest creation or password sign-in before it.
    EXPECT_EQ(requests.front().target, "/profile/game");
    // The header carries the bare token, with no scheme word in front.
    EXPECT_EQ(requests.front().Header("Authorization"), "token-of-guest");
    EXPECT_TRUE(startedSessions.empty());
}

}  // namespace
