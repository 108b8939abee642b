/*
 * Scripts a whole backend in one handler, Serve, which runs on the server's threads while the test
 * thread drives screens through Pump. Serve decides in a fixed order: forced failures, the test's
 * own routes, routes open without sign-in, then routes that need a known account. The forced
 * failures may change during a test and are guarded by a mutex. The accounts, stamps and extra
 * routes are read outside that lock, so they should be changed while no request is running.
 */
#pragma once
// The backend fixture plus the screen framework (for the failure popups), the
// player data, a persistent data folder of its own, and a test backend on
// loopback that answers sign-in, profile, stamps, inventory and rounds.

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BackendTestSupport.h"
#include "backend/facade/APIManager.h"
#include "backend/facade/PopupText.h"
#include "backend/player/GameDataLastUpdate.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/tests/ScreenTestFixture.h"
#include "core/ui/PackageManager.h"
#include "core/ui/UIService.h"
#include "core/util/CoroutineHelper.h"
#include "platform/crypto/JwtBuilder.h"
#include "platform/engine/Application.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor::testing {

// The answers of one account.
struct TestAccount {
    std::string address;
    // Sent back in the profile. It may differ from the account's key in the map, and the key is
    // what a token is matched against.
    std::string username;
    int onboarding = 9;
    std::string questSave;
};

class FacadeTest : public BackendTest {
protected:
    void SetUp() override {
        // Comes first, as it creates the hub and the folder used below.
        BackendTest::SetUp();
        hub->gameObject()->AddComponent<CoroutineHelper>();
        loom::Application::SetPersistentDataPath(folder_ + "/data");
        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        PackageManager::SetBundleLoadFunc(test::ReadShippedPackage);
        UIService::Initialize(nullptr, nullptr);
        // Bound after the UI service is initialized, so it drives the root that is in use then.
        driver = loom::ui::UIDriver(loom::ui::UIRoot::inst());
        // Returns the key itself, so tests can recognize a popup by its key. The one exception has
        // a {0} slot, which makes the inserted error code visible.
        APIs::PopupText::lookup = [](const std::string&, const std::string& key) {
            return key == "FancyErrorWithErrorCodeContent" ? std::string("Error {0}") : key;
        };
        // The base fixture signs in; these tests begin signed out and obtain their token from the
        // backend.
        APIs::API::AccessToken.reset();
        GameDataLastUpdate::Reset();
        UserRuntimeData::Initialize();
        accounts["alice"] = {"0xA11CE", "../alice", 9, "alice-quests"};
        accounts["bob"] = {"0xB0B", "bob", 9, "bob-quests"};
        // Captures the fixture, so it must not run once this class's members are gone; see the
        // stop in TearDown.
        server.SetHandler([this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
    }

    void TearDown() override {
        // Stopped before anything else: the handler uses members of this class, which are
        // destroyed before the server in the base class is.
        server.Stop();
        UserRuntimeData::Shutdown();
        UIService::Shutdown();
        PackageManager::SetBundleLoadFunc(nullptr);
        APIs::PopupText::lookup = nullptr;
        GameDataLastUpdate::Reset();
        loom::Application::SetPersistentDataPath("");
        loom::Application::SetOpenURLHandler(nullptr);
        BackendTest::TearDown();
    }

    // Makes the request of `path` fail: an error body with `status`, or no
    // answer within the client's time-out when `status` is 0.
    void FailPath(const std::string& path, int status, std::string body) {
        std::lock_guard lock(mutex_);
        // The path acts as a prefix: failing "/game/end" also fails "/game/end/ad-rewards".
        // Setting the same path again replaces the earlier failure.
        failures_[path] = {status, std::move(body)};
    }
    void ClearFailures() {
        std::lock_guard lock(mutex_);
        failures_.clear();
    }

    std::vector<loom::http::testing::RecordedRequest> RequestsTo(const std::string& method,
                                                                 const std::string& prefix) {
        std::vector<loom::http::testing::RecordedRequest> out;
        for (auto& r : server.Requests())
            if (r.method == method && r.target.rfind(prefix, 0) == 0) out.push_back(r);
        return out;
    }

    // The claims of a signed body {"jwt": token}.
    static Json Claims(const std::string& body) {
        std::string token = Json::parse(body).at("jwt").get<std::string>();
        // A token has the form header.payload.signature, so the claims lie between the first and
        // the last dot: "aa.bbbb.cc" gives "bbbb". The signature is not checked here, and a
        // payload that can't be decoded yields null.
        auto first = token.find('.'), second = token.rfind('.');
        auto payload = loom::crypto::Base64UrlDecode(token.substr(first + 1, second - first - 1));
        return payload ? Json::parse(*payload) : Json();
    }

    // Frames of 50 ms on the manual clock until `done` holds (screens wait
    // on timers and tweens as well as on answers).
    bool Pump(const std::function<bool()>& done, int frames = 2000) {
        // The default allows 2000 frames of 0.05 s, which is 100 s of engine time but little more
        // than the 1 ms sleeps in real time. Those sleeps let the server threads answer.
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            engine.manualClock()->Advance(0.05);
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so that an effect of the last frame still counts.
        return done();
    }

    bool PopupOpen() const {
        const auto& open = UIService::viewManager()->openedViewLogicIDs();
        // Exactly one: two popups on top of each other count as wrong, not as open.
        return std::count(open.begin(), open.end(), EViewLogicID::GenericPopUp) == 1;
    }
    void ClosePopup() { hub->Publish(RemoveViewEvent{EViewLogicID::GenericPopUp, {}}); }

    std::map<std::string, TestAccount> accounts;
    // Nine different numbers, so a stamp taken from the wrong field is noticeable.
    APIGameDataLastUpdateResponse stamps{1, 2, 3, 4, 5, 6, 7, 8, 9};
    loom::ui::UIDriver driver;
    // Raised on a server thread and readable from the test thread, hence atomic.
    std::atomic<int> mapDropsServed{0};
    // Answers of a test's own paths, tried before the ones above; true when
    // it answered. Set before the first request.
    std::function<bool(const httplib::Request&, httplib::Response&)> extraRoutes;

private:
    void Serve(const httplib::Request& req, httplib::Response& res) {
        // A status of -1 means no forced failure, 0 means silence and a positive one is sent as it
        // stands.
        std::pair<int, std::string> failure{-1, ""};
        {
            std::lock_guard lock(mutex_);
            // When several prefixes fit, the last one in map order wins, which is the longest:
            // "/game/end" overrides "/game". The entry is copied, so the lock is released before
            // the wait below.
            for (auto& [prefix, f] : failures_)
                if (req.path.rfind(prefix, 0) == 0) failure = f;
        }
        if (failure.first == 0) {
            // Counts as silence only if the client's request time-out is shorter than 800 ms;
            // after that the handler returns and a response goes out.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            return;
        }
        if (failure.first > 0) {
            res.status = failure.first;
            res.set_content(failure.second, "application/json");
            return;
        }
        // Placed after the failures, so FailPath also works on a test's own routes, and before the
        // sign-in check, so these may answer without an account.
        if (extraRoutes && extraRoutes(req, res)) return;
        const TestAccount* account = nullptr;
        std::string auth = req.get_header_value("Authorization");
        // Looks for the map key inside the header, so "token-of-alice" selects alice. It stays
        // null for an unknown or missing token.
        for (auto& [name, a] : accounts)
            if (auth.find("token-of-" + name) != std::string::npos) account = &a;
        auto reply = [&](const Json& body) { res.set_content(body.dump(), "application/json"); };
        if (req.path.rfind("/pictures/", 0) == 0) {
            // Pictures need no sign-in; "a.png" and "b.png" exist.
            if (req.path == "/pictures/a.png" || req.path == "/pictures/b.png") {
                // The two pictures differ in width, 256 against 128, so a test can tell which one
                // was loaded.
                res.set_content(PngHeader(req.path == "/pictures/a.png" ? 256 : 128, 64), "image/png");
            } else {
                res.status = 404;
            }
        } else if (req.path == "/profile/auth_pw") {
            // Accepts any password and builds the token from the name in the request, in the form
            // the account look-up above recognizes.
            reply({{"jwt", "token-of-" + Json::parse(req.body).value("username", std::string())}});
        } else if (req.path.rfind("/game/s_start/", 0) == 0 || req.path.rfind("/game/s_end/", 0) == 0) {
            const bool start = req.path.rfind("/game/s_start/", 0) == 0;
            Json out = Json::object();
            // Kept in a variable because items() refers to it throughout the loop.
            const Json sent = Json::parse(req.body);
            for (auto& [address, details] : sent.items()) {
                // A start reports spent energy except for the address "0xFREE". An end turns kills
                // directly into experience: 7 enemies give 7, a missing count gives 0.
                out[address] = start
                                   ? Json{{"id", "round-" + address}, {"hasSpentEnergy", address != "0xFREE"}}
                                   : Json{{"characterExp", details.value("numKilledEnemies", 0)}};
            }
            reply(out);
        } else if (!account) {
            // The branches below may use the account freely, because a request without a known one
            // ends here.
            res.status = 401;
            reply({{"statusCode", 401}, {"message", "not signed in"}});
        } else if (req.path == "/profile/game") {
            reply({{"address", account->address},
                   {"username", account->username},
                   {"skipTutorial",
                    {{"CompletedControlTutorial", true}, {"OnboardingState", account->onboarding}}}});
        } else if (req.path == "/map_drop/gamemode/mission") {
            // The number grows with each answer, I_1 and then I_2, so a repeated fetch can be told
            // from a reused result.
            reply({{"1-1", {"I_" + std::to_string(++mapDropsServed)}}});
        } else if (req.path == "/game/config") {
            reply(Json::object());
        } else if (req.path == "/game/data/last-update") {
            reply(ToJsonValue(stamps));
        } else if (req.path.rfind("/game/inventory/", 0) == 0) {
            // Two gear entries share item and level and differ only in their instance id, so code
            // that merges them by item would lose one.
            reply({{"character", {{"ch-1", {{"itemID", "C_51"}}}}},
                   {"gear",
                    {{"g-1", {{"itemID", "G_11036"}, {"gearLevel", 2}}},
                     {"g-2", {{"itemID", "G_11036"}, {"gearLevel", 2}}}}},
                   {"resource_inventories", {{"Orb", {{"O_1", {{"itemID", "O_1"}, {"quantity", 3}}}}}}},
                   {"player_state", {{"currentCatNFTIndex", 0}, {"currentCharacterInstanceID", "ch-1"}}},
                   {"misc", {{"questSave", account->questSave}, {"equippedSableBeanIndex", -1}}}});
        } else if (req.path == "/game/inventory" || req.path == "/game/end" ||
                   req.path == "/profile/updateSkipTutorial") {
            // Exact paths: "/game/inventory" has no trailing slash and so is not caught by the
            // prefix branch above.
            reply(Json::object());
        } else if (req.path == "/check-in-reward/d7ac7cd1-2e17-4b23-8093-7fe002408fcf") {
            reply({{"id", "d7ac7cd1-2e17-4b23-8093-7fe002408fcf"},
                   {"rewards", {{{"type", "gamma"}, {"quantity", "5"}}}}});
        } else if (req.path == "/game/end/ad-rewards") {
            const Json sent = Json::parse(req.body);
            // For nPhoton 10 and multiplier 3 the new balance is 100 + 30 = 130, while
            // added_photon repeats the plain 10. Missing values count as 0, which leaves the
            // balance at 100.
            reply({{"update",
                    {{"nPhoton", 100 + sent.value("nPhoton", 0) * sent.value("multiplier", 0)},
                     {"essence", {{{"id", "E_1"}, {"quantity", 2}}}}}},
                   {"additional_rewards", sent.value("items", Json::array())},
                   {"added_photon", sent.value("nPhoton", 0)}});
        } else if (req.path == "/game/start") {
            reply({{"id", "round-1"}, {"player_address", account->address}, {"hasSpentEnergy", true}});
        } else {
            res.status = 404;
            // Names the path, so a route that was forgotten here is easy to spot in a failing
            // test.
            reply({{"statusCode", 404}, {"message", "no such path " + req.path}});
        }
    }

    // The start of a PNG file: enough for its size to be read.
    static std::string PngHeader(int width, int height) {
        // The length is given because the literal contains zero bytes, where a plain C string
        // would end.
        std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (int v : {width, height})
            for (int shift : {24, 16, 8, 0}) png.push_back(static_cast<char>((v >> shift) & 0xFF));
        return png + std::string("\x08\x06\0\0\0", 5);
    }

    // Guards failures_, which the test thread writes while handler threads read it.
    std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> failures_;
};

}  // namespace Quillmoor::testing
