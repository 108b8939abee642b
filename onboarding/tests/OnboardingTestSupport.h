/*
 * Gives start-up tests a scripted backend and records what the code under test does. SetUp
 * installs the onboarding links, replaces the game start and quit hooks with recorders and
 * subscribes to two hub events; TearDown undoes the hooks and the subscriptions. A test sets the
 * answer fields before it acts, then reads the recorded requests, games and events.
 */
#pragma once
// The facade fixture with a test backend that also creates guests, answers
// OAuth sign-ins, grants the tutorial cat and takes tutorial saves, and a
// record of the hub events the start-up roads publish.

#include <mutex>
#include <string>
#include <vector>

#include "backend/tests/FacadeTestSupport.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "net/context/GameContext.h"
#include "onboarding/startup/Onboarding.h"
#include "platform/engine/PlayerPrefs.h"

namespace Quillmoor::testing {

class OnboardingTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        // The preferences outlive a single test, so a local save left by an earlier run would
        // otherwise be loaded in place of the default.
        loom::PlayerPrefs::DeleteAll();
        InstallOnboardingLinks();
        // Records the parameters and answers true, so CreateGame takes this hook and does not
        // reach the real GameHandler.
        Onboarding::createGame = [this](Networking::Models::CreateGameParameters p) -> loom::Task<bool> {
            createdGames.push_back(p);
            co_return true;
        };
        Onboarding::quitApplication = [this] { ++quits; };
        server.SetHandler([this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
        tokens.push_back(hub->Subscribe<ConnectSocialHubEvent>(
            [this](const ConnectSocialHubEvent& e) { hubConnects.push_back(e.GameRunnersToRemove); }));
        tokens.push_back(
            hub->Subscribe<LoginSuccessEvent>([this](const LoginSuccessEvent& e) { logins.push_back(e); }));
    }

    void TearDown() override {
        // The subscriptions and the two hooks capture this fixture, so they must go before it is
        // destroyed; a later call would otherwise use a dead object.
        hub->Unsubscribe(tokens);
        Onboarding::DestroyInstance();
        Onboarding::createGame = nullptr;
        Onboarding::quitApplication = nullptr;
        Maps::Models::GameContext::onboardingHasInstance = nullptr;
        loom::PlayerPrefs::DeleteAll();
        FacadeTest::TearDown();
    }

    // Method and path of every request, in order.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (auto& r : server.Requests()) out.push_back(r.method + " " + r.target);
        return out;
    }

    // Reads the device copy, not the runtime profile. It needs a stored local profile that holds a
    // tutorial save.
    int StoredState() {
        auto profile =
            FromJson<APIProfile>(loom::PlayerPrefs::GetString(Onboarding::LocalProfileSaveKey, ""));
        return static_cast<int>(profile.skipTutorial->OnboardingState);
    }

    // Answers of the test backend.
    int profileState = 9;
    bool claimedReward = false;
    int guestStatus = 200;
    int oauthLoginStatus = 200;
    std::vector<std::string> tutorialSaves;  // bodies of the tutorial-save uploads
    std::vector<Networking::Models::CreateGameParameters> createdGames;
    std::vector<std::vector<EGameSessionType>> hubConnects;
    std::vector<LoginSuccessEvent> logins;
    int quits = 0;
    TokenList tokens;

private:
    void Serve(const httplib::Request& req, httplib::Response& res) {
        // Answers one request at a time, so requests handled on different threads cannot append to
        // tutorialSaves together.
        std::lock_guard lock(mutex_);
        auto reply = [&](const Json& body) { res.set_content(body.dump(), "application/json"); };
        if (req.path == "/profile/guest") {
            if (guestStatus != 200) {
                res.status = guestStatus;
                reply({{"statusCode", guestStatus}, {"message", "no guests today"}});
                return;
            }
            reply({{"username", "guest-1"}, {"password", "guest-pw"}});
        } else if (req.path == "/profile/auth_pw") {
            // The token names the user who signed in: guest-1 gets token-of-guest-1, which lets a
            // test tell a guest's session from an OAuth one.
            reply({{"jwt", "token-of-" + Json::parse(req.body).value("username", std::string())}});
        } else if (req.path.rfind("/profile/login/oauth_token", 0) == 0) {
            // A search from position 0 that must match there is a prefix test, so paths with a
            // further tail also land here.
            if (oauthLoginStatus != 200) {
                res.status = oauthLoginStatus;
                reply({{"statusCode", oauthLoginStatus}, {"message", "no account for this sign-in"}});
                return;
            }
            reply({{"jwt", "token-of-oauth"}});
        } else if (req.path.rfind("/profile/signup/oauth_token", 0) == 0) {
            reply({{"jwt", "token-of-oauth"}});
        } else if (req.path == "/profile/game") {
            // Decides whether TryCompleteOnboardingAsync asks for the tutorial cat: with false it
            // sends the claim, with true it skips it. Serving the claim does not change this
            // field.
            Json details = {{"claimedTutorialRewardV2", claimedReward}};
            reply(
                {{"address", "0xA"},
                 {"username", "player-1"},
                 {"details", details},
                 {"skipTutorial", {{"CompletedControlTutorial", false}, {"OnboardingState", profileState}}}});
        } else if (req.path == "/game/claim-tutorial-cat") {
            reply(Json::object());
        } else if (req.path == "/profile/updateSkipTutorial") {
            tutorialSaves.push_back(req.body);
            reply(Json::object());
        } else if (req.path.rfind("/game/inventory", 0) == 0) {
            reply(Json::object());
        } else {
            res.status = 404;
            reply({{"statusCode", 404}, {"message", "no such path " + req.path}});
        }
    }
    std::mutex mutex_;
};

}  // namespace Quillmoor::testing
