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
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/SessionEvents.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewHelper.h"
#include "generated/ui/TutorialRewardClaim.h"
#include "net/GameHandler.h"
#include "net/context/SessionPropsUtilities.h"
#include "onboarding/startup/Onboarding.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/securestore/SecureStore.h"
#include "platform/testing/TempFolder.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIRoot.h"

namespace {

using loom::http::testing::LoopbackServer;
using loom::http::testing::PumpUntil;
using Quillmoor::APIs::API;
using Json = nlohmann::json;

class OnboardingBoot : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = scratch_.string();
        loom::Application::SetPersistentDataPath(folder_);
        loom::securestore::SecureStore::SetDefaultFolder(folder_);
        loom::PlayerPrefs::Reload();
        loom::http::Client::Shared().SetCaFile(backend.certificateFile());
        API::ResetForTests();
        API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
        // The signing key of guest requests is a deployment setting.
        Quillmoor::APIs::JWTHelper::SetSharedKey("0123456789abcdefghijklmnopqrstuvwxyz012345678901");
        Quillmoor::Analytics::AnalyticsSinks::Set(std::make_shared<Quillmoor::Analytics::RecordingAnalyticsSink>());
        backend.SetHandler([this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
        Quillmoor::Networking::GameHandler::adjustStartArgs = [this](loom::net::StartGameArgs& args) {
            startedSessions.push_back(args.sessionProperties);
        };
    }
    void TearDown() override {
        Quillmoor::Networking::GameHandler::adjustStartArgs = nullptr;
        Quillmoor::App::Shutdown();
        Quillmoor::Onboarding::DestroyInstance();
        loom::http::Client::Shared().SetCaFile("");
        API::ResetForTests();
        loom::PlayerPrefs::DeleteAll();
        loom::Application::SetPersistentDataPath("");
    }

    void Boot() {
        Quillmoor::App::RegisterEngineComponents();
        Quillmoor::App::RegisterScenes();
        Quillmoor::App::InstallBootLinks();
        Quillmoor::App::CreateInitialScene();
        ASSERT_TRUE(PumpUntil(engine, [] { return Quillmoor::MessageHubSingleton::Instance() != nullptr; }));
        tokens.push_back(Quillmoor::MessageHubSingleton::Instance()->Subscribe<Quillmoor::ConnectSocialHubEvent>(
            [this](const Quillmoor::ConnectSocialHubEvent& e) { hubConnects.push_back(e.GameRunnersToRemove); }));
    }

    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (auto& r : backend.Requests()) out.push_back(r.method + " " + r.target);
        return out;
    }
    int StoredState() {
        auto text = loom::PlayerPrefs::GetString(Quillmoor::Onboarding::LocalProfileSaveKey, "");
        if (text.empty()) return -1;
        return static_cast<int>(Quillmoor::FromJson<Quillmoor::APIProfile>(text).skipTutorial->OnboardingState);
    }

    void Serve(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        auto reply = [&](const Json& body) { res.set_content(body.dump(), "application/json"); };
        if (req.path == "/profile/guest") {
            reply({{"username", "guest-1"}, {"password", "guest-pw"}});
        } else if (req.path == "/profile/auth_pw") {
            reply({{"jwt", "token-of-guest"}});
        } else if (req.path == "/profile/game") {
            reply({{"address", "0xA"}, {"username", "player-1"},
                   {"skipTutorial", {{"CompletedControlTutorial", false}, {"OnboardingState", serverState}}}});
        } else if (req.path == "/profile/updateSkipTutorial") {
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
    Quillmoor::TokenList tokens;
};

TEST_F(OnboardingBoot, ANewPlayerPlaysTheTutorialOfflineAndTheRewardClaimCreatesTheGuestAccount) {
    Boot();
    ASSERT_TRUE(PumpUntil(engine, [&] { return !startedSessions.empty(); }));
    Quillmoor::Networking::Models::SessionProps props(startedSessions.front());
    EXPECT_EQ(props.PlanetId, 0);
    EXPECT_EQ(props.BiomeId, 2);
    EXPECT_EQ(props.QuestId, std::string("m00g000"));
    EXPECT_EQ(loom::securestore::SecureStore::Default().Get("AccessToken"), std::string("PlaceholderGrant"));
    EXPECT_EQ(StoredState(), 0);
    EXPECT_TRUE(Sent().empty()) << "the backend saw nothing";

    // The quest's end opens the reward claim.
    Quillmoor::ViewHelper::ChangeView(Quillmoor::EViewLogicID::TutorialRewardClaim);
    ASSERT_TRUE(PumpUntil(engine, [&] { return StoredState() == 1; }));
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    auto* list = driver.Get<loom::ui::UIList>("TutorialRewardClaimView/MainPage/Rewards");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->numItems(), 4);
    EXPECT_TRUE(Sent().empty());

    auto* view = dynamic_cast<Quillmoor::TutorialRewardClaim::UI_TutorialRewardClaimView*>(
        driver.Find("TutorialRewardClaimView"));
    ASSERT_NE(view, nullptr);
    view->m_ContinueButton->FireClick();
    ASSERT_TRUE(PumpUntil(engine, [&] { return !hubConnects.empty(); })) << ::testing::PrintToString(Sent());
    // Other subsystems may save along the way; these four come in this order.
    std::vector<std::string> onboardingRequests;
    for (auto& r : Sent())
        if (r.find("/profile/") != std::string::npos || r.find("claim-tutorial-cat") != std::string::npos)
            onboardingRequests.push_back(r);
    EXPECT_EQ(onboardingRequests, (std::vector<std::string>{"POST /profile/guest", "POST /profile/auth_pw",
                                                             "POST /game/claim-tutorial-cat",
                                                             "POST /profile/updateSkipTutorial"}));
    ASSERT_EQ(tutorialSaves.size(), 1u);
    auto save = Json::parse(Json::parse(tutorialSaves[0]).at("skipTutorial").get<std::string>());
    EXPECT_EQ(save.at("OnboardingState"), 7);
    EXPECT_FALSE(loom::PlayerPrefs::HasKey("LocalProfileSave"));
    EXPECT_FALSE(loom::PlayerPrefs::HasKey("LocalInventorySave"));
    EXPECT_EQ(hubConnects[0], std::vector<Quillmoor::EGameSessionType>{Quillmoor::EGameSessionType::MainGame});
}

TEST_F(OnboardingBoot, ARestartLogsInWithTheStoredTokenAndStateNineGoesToTheHubWithTheBackendOn) {
    loom::securestore::SecureStore::Default().Set("AccessToken", "token-of-guest");
    serverState = 9;
    Boot();
    ASSERT_TRUE(PumpUntil(engine, [&] { return !hubConnects.empty(); }));
    EXPECT_TRUE(hubConnects[0].empty());
    EXPECT_FALSE(API::IgnoreBackend());
    auto requests = backend.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().target, "/profile/game");
    EXPECT_EQ(requests.front().Header("Authorization"), "token-of-guest");
    EXPECT_TRUE(startedSessions.empty());
}

}  // namespace
