// The shipped game against a started development backend (quillmoor_devbackend
// as a child process, its own certificate authority trusted as the local
// stack trusts it), not a canned loopback server: a new player's first launch
// creates the guest there, a returning player's home space shows the profile
// it keeps and its home screens show the stored shop, tickets, achievements
// and news (a draw is spent there), a mission's round end is paid there and
// the hub's inventory shows the rewards, and a dedicated server opens its
// room's round there with its key and plays a client that claims more than
// its account holds with what the backend keeps (the round names the
// account's cat and weapons, and what the player collected reaches the
// account's stock); two clients quick-matched
// into its room, one saying it is the other, are each paid and charged as
// their own account. The shipped assets hold no server key. The players
// start from the backend's answer documents.

#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/records/PlayerStateNetworkData.h"
#include "analytics/AnalyticsSink.h"
#include "app/Boot.h"
#include "app/tests/DevBackendPhone.h"
#include "app/tests/MissionStart.h"
#include "app/tests/PumpFrames.h"
#include "app/tests/ShippedIds.h"
#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "core/boot/GameInit.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/net/Session.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "devbackend/tests/DevBackendProgram.h"
#include "generated/ui/Shop.h"
#include "generated/ui/TutorialRewardClaim.h"
#include "home/scene/HomeSpaceManager.h"
#include "inventory/InventoryManager.h"
#include "net/GameHandler.h"
#include "onboarding/startup/Onboarding.h"
#include "platform/crypto/Keccak256.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/testing/ChildProcesses.h"
#include "platform/securestore/SecureStore.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIRoot.h"
#include "ui/social/MailBoxViewLogic.h"

namespace {

using Json = nlohmann::json;
using Quillmoor::APIs::API;
using Quillmoor::DevBackend::testing::DevBackendProgram;
namespace fs = std::filesystem;

class DevBackendRoad : public ::testing::Test, protected Quillmoor::App::testing::DevBackendPhone {
protected:
    void SetUp() override {
        // The device as the local stack starts it: the backend's address, its
        // authority, and the shared key of its data folder.
        ASSERT_NO_FATAL_FAILURE(Open("quillmoor-devbackend-road"));
        Quillmoor::Analytics::AnalyticsSinks::Set(
            std::make_shared<Quillmoor::Analytics::RecordingAnalyticsSink>());
        Quillmoor::Networking::GameHandler::adjustStartArgs = [this](loom::net::StartGameArgs& args) {
            startedSessions.push_back(args.sessionProperties);
        };
    }
    void TearDown() override {
        Quillmoor::Networking::GameHandler::adjustStartArgs = nullptr;
        Quillmoor::App::Shutdown();
        Quillmoor::Onboarding::DestroyInstance();
        Close();
        EXPECT_EQ(backend.Stop(), 0) << "SIGTERM stops the backend cleanly";
        const std::string log = ReadFile(backendData + "/devbackend.log");
        EXPECT_EQ(log.find(ReadFile(backendData + "/shared.key")), std::string::npos) << "no key in the log";
        EXPECT_EQ(log.find(ReadFile(backendData + "/dedicated-server.key")), std::string::npos);
        fs::remove_all(folder);
    }

    // A request of our own to the backend, outside the game.
    httplib::Result Direct(const std::string& method, const std::string& path, const std::string& token,
                           const Json& body = nullptr) {
        httplib::SSLClient client("127.0.0.1", backend.port());
        client.set_ca_cert_path(caFile.c_str());
        client.enable_server_certificate_verification(true);
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", token);
        if (method == "GET") return client.Get(path.c_str(), headers);
        return client.Post(path.c_str(), headers, body.is_null() ? "" : body.dump(), "application/json");
    }
    Json DirectJson(const std::string& method, const std::string& path, const std::string& token,
                    const Json& body = nullptr) {
        auto r = Direct(method, path, token, body);
        EXPECT_TRUE(r && r->status == 200) << path << ": " << (r ? r->body : "no answer");
        return r ? Json::parse(r->body, nullptr, false) : Json();
    }

    // The rules' returning player, signed in: its token.
    std::string ReturningPlayer(const std::string& name) {
        int exit = -1;
        const std::string made = DevBackendProgram::RunToEnd(
            {"--data", backendData, "--seed-returning", name, "--password-cost", "10"}, &exit);
        EXPECT_EQ(exit, 0) << made;
        std::string password = made.substr(made.find("password ") + 9);
        password = password.substr(0, password.find('\n'));
        return DirectJson("POST", "/profile/auth_pw", "",
                          {{"username", name}, {"password", loom::crypto::Keccak256Hex(password)}})["jwt"];
    }

    void Boot() {
        Quillmoor::App::Boot();
        ASSERT_TRUE(Pump([] { return Quillmoor::MessageHubSingleton::Instance() != nullptr; }));
        tokens.push_back(
            Quillmoor::MessageHubSingleton::Instance()->Subscribe<Quillmoor::ConnectSocialHubEvent>(
                [this](const Quillmoor::ConnectSocialHubEvent&) { ++hubConnects; }));
    }
    // Boots signed in with `token`, and walks from the hub into the home space.
    void EnterHomeSpace(const std::string& token) {
        loom::securestore::SecureStore::Default().Set("AccessToken", token);
        Boot();
        ASSERT_TRUE(Pump([&] { return hubConnects > 0 && Active("SocialHubScene"); }))
            << ReadFile(backendData + "/devbackend.log");
        Quillmoor::MessageHubSingleton::Instance()->GetMessageHub().Publish(
            Quillmoor::ConnectHomeSpaceEvent{{}});
        loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
        ASSERT_TRUE(Pump([&] {
            if (!Active("HomeScene")) return false;
            auto* object = engine.scenes().GetActiveScene()->FindByName("HomeSpaceManager");
            auto* manager = object ? object->GetComponent<Quillmoor::Home::HomeSpaceManager>() : nullptr;
            return manager && manager->isStarted() && driver.Exists("HomeSpaceView_Mobile");
        }));
        engine.RunFrames(5);
    }
    bool Pump(const std::function<bool()>& done, int frames = 6000) {
        return Quillmoor::test::PumpFrames(engine, done, frames);
    }
    bool Active(const char* name) {
        auto* scene = engine.scenes().GetActiveScene();
        return scene && scene->name() == name;
    }
    static loom::EngineOptions Options() {
        loom::EngineOptions o;
        o.clock = std::make_unique<loom::ManualClock>();
        return o;
    }

#if defined(QUILLMOOR_EXE) && defined(QUILLMOOR_NETCLIENT) && defined(QUILLMOOR_NETPEER)
    // A dedicated server beside this backend, deployed as an operator deploys
    // one: the shipped assets with the backend's key beside them, a
    // directory, and the executable serving session `id` with `args`. The
    // clients started afterwards read the shipped assets and a data folder
    // of their own.
    void DeployServer(loom::net::testing::Processes& procs, const std::string& id,
                      const std::vector<std::string>& args) {
        using namespace loom::net::testing;
        roomDir = folder + "/room";
        fs::create_directories(roomDir);
        shipped = fs::path(QUILLMOOR_EXE).parent_path() / "StreamingAssets";
        const fs::path assets = roomDir / "server-assets";
        fs::create_directories(assets);
        for (const auto& entry : fs::directory_iterator(shipped))
            fs::create_symlink(entry.path(), assets / entry.path().filename());
        fs::copy_file(backendData + "/dedicated-server.key", assets / "SK.key");
        const fs::path portFile = roomDir / "directory.port";
        directory = &procs.Start(QUILLMOOR_NETPEER, "directory",
                                 {"directory", "--port-file", portFile.string(), "--seconds", "0"});
        ASSERT_TRUE(WaitLines(directory->out, "ready", 1)) << Read(roomDir / "directory.err");
        const std::string where = "udp://127.0.0.1:" + Read(portFile).substr(0, Read(portFile).find('\n'));
        setenv("QUILLMOOR_DIRECTORY_URL", where.c_str(), 1);
        setenv("QUILLMOOR_SERVER_PORT", "0", 1);
        setenv("QUILLMOOR_DATA_DIR", (roomDir / "server-data").c_str(), 1);
        setenv("QUILLMOOR_API_PROD_URL", backend.baseUrl().c_str(), 1);
        setenv("QUILLMOOR_API_DEV_URL", backend.baseUrl().c_str(), 1);
        setenv("QUILLMOOR_CA_FILE", caFile.c_str(), 1);
        setenv("QUILLMOOR_STREAMING_ASSETS", assets.c_str(), 1);
        std::vector<std::string> all = {"--headless", "-dedicatedServer", "-session", id};
        all.insert(all.end(), args.begin(), args.end());
        server = &procs.Start(QUILLMOOR_EXE, "server", all);
        serverLog = roomDir / "server.err";
        sessionName = "PROD_" + loom::Application::version() + "_" + id;
        ASSERT_TRUE(Logged("Starting Session '" + sessionName + "'")) << Read(serverLog);
        setenv("QUILLMOOR_DATA_DIR", (roomDir / "client-data").c_str(), 1);
        setenv("QUILLMOOR_STREAMING_ASSETS", shipped.c_str(), 1);
    }
    // Whether the server's log says `text` within `polls` polls.
    bool Logged(const std::string& text, int polls = 1500) {
        for (int i = 0; i < polls; ++i) {
            if (loom::net::testing::Read(serverLog).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Stops the server and the directory, and leaves the environment as it was.
    void StopServer() {
        kill(server->pid, SIGTERM);
        loom::net::testing::Processes::WaitExit(*server, 500);
        kill(directory->pid, SIGTERM);
        EXPECT_TRUE(loom::net::testing::Processes::WaitExit(*directory, 500))
            << "the directory runs until SIGTERM and then ends";
        for (const char* setting :
             {"QUILLMOOR_DIRECTORY_URL", "QUILLMOOR_SERVER_PORT", "QUILLMOOR_API_PROD_URL",
              "QUILLMOOR_API_DEV_URL", "QUILLMOOR_CA_FILE", "QUILLMOOR_STREAMING_ASSETS",
              "QUILLMOOR_DATA_DIR", "QUILLMOOR_ACCESS_TOKEN"})
            unsetenv(setting);
    }

    fs::path roomDir, shipped, serverLog;
    std::string sessionName;  // the server's session
    loom::net::testing::Processes::Child* directory = nullptr;
    loom::net::testing::Processes::Child* server = nullptr;
#endif

    loom::Engine engine{Options()};
    std::vector<loom::net::SessionProperties> startedSessions;
    int hubConnects = 0;
    Quillmoor::TokenList tokens;
};

TEST_F(DevBackendRoad, ANewPlayersFirstLaunchCreatesTheGuestThereWithTheTutorialCatAndItsProgress) {
    Boot();
    // The first-launch tutorial plays without the backend: its round starts
    // locally, and only then does the quest's end open the reward claim.
    ASSERT_TRUE(Pump([&] {
        auto* session = Quillmoor::Session::Instance();
        return !startedSessions.empty() && session && session->HasLocalPlayerCalledGameStart();
    }));
    Quillmoor::ViewHelper::ChangeView(Quillmoor::EViewLogicID::TutorialRewardClaim);
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    ASSERT_TRUE(Pump([&] { return driver.Find("TutorialRewardClaimView") != nullptr; }));
    auto* view = dynamic_cast<Quillmoor::TutorialRewardClaim::UI_TutorialRewardClaimView*>(
        driver.Find("TutorialRewardClaimView"));
    ASSERT_NE(view, nullptr);
    view->m_ContinueButton->FireClick();
    ASSERT_TRUE(Pump([&] { return hubConnects > 0; })) << ReadFile(backendData + "/devbackend.log");

    // The claim made a guest on the backend, signed it in, gave it the
    // tutorial's cat and stored its progress there.
    const std::string token = loom::securestore::SecureStore::Default().Get("AccessToken").value_or("");
    ASSERT_FALSE(token.empty());
    ASSERT_NE(token, API::PlaceholderGrant);
    const Json profile = DirectJson("GET", "/profile/game", token);
    EXPECT_EQ(profile["skipTutorial"]["OnboardingState"], 7) << profile.dump();
    EXPECT_TRUE(profile["details"]["claimedTutorialRewardV2"].get<bool>());
    EXPECT_EQ(profile["username"], loom::PlayerPrefs::GetString("GuestAccount", ""));
    const Json inventory = DirectJson("GET", "/game/inventory/character", token);
    EXPECT_TRUE(inventory["character"].contains("C_51")) << inventory.dump();
    const std::string log = ReadFile(backendData + "/devbackend.log");
    for (const char* line : {"POST /profile/guest 200", "POST /profile/auth_pw 200",
                             "POST /game/claim-tutorial-cat 200", "POST /profile/updateSkipTutorial 200"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find(token), std::string::npos) << "no token in the log";
    // Nothing of the lessons went out before the guest was signed in.
    EXPECT_EQ(log.find(" 401 "), std::string::npos) << log;
}

TEST_F(DevBackendRoad, AReturningPlayerSignsBackInAndTheHomeSpaceShowsTheProfileTheBackendKeeps) {
    const std::string token = ReturningPlayer("alice");
    DirectJson("POST", "/profile", token, {{"display_name", "Alice"}});
    ASSERT_NO_FATAL_FAILURE(EnterHomeSpace(token));
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    const std::string bar = "HomeSpaceView_Mobile/TopBar/";
    EXPECT_EQ(driver.Text(bar + "PlayerName"), "Alice");
    // The returning player's answers: 500 free and 80 paid, no energy left.
    EXPECT_EQ(driver.Text(bar + "GammaBalance/balance"), "580");
    EXPECT_EQ(driver.Text(bar + "PhotonBalance/balance"), "1200");
    EXPECT_EQ(driver.Text(bar + "EnergyBalance/balance").rfind("0/", 0), 0u)
        << driver.Text(bar + "EnergyBalance/balance");
    const std::string log = ReadFile(backendData + "/devbackend.log");
    EXPECT_NE(log.find("GET /profile/game 200"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /game/config 200"), std::string::npos) << log;

    // Every id the backend hands out resolves to one definition the booted
    // game ships: the player's own documents and the tables of the economy.
    Quillmoor::test::Named named;
    for (const std::string path :
         {"/profile/game",
          "/game/inventory/character,gear,resource_inventories,essence,fragment,on_chain_inventory",
          "/character/data", "/map_drop/gamemode/mission", "/gacha",
          "/gacha/detail/5fc872dd-64b9-4e62-adae-46ad85667096",
          "/gacha/detail/a315b976-39d6-4649-a977-86c2a801467f", "/player_shop", "/achievement",
          "/achievement/player", "/ap-rewards/details", "/mail",
          "/check-in-reward/d7ac7cd1-2e17-4b23-8093-7fe002408fcf", "/news"}) {
        std::string document = path.substr(1);
        std::replace(document.begin(), document.end(), '/', '_');
        named.WalkAnswer(DirectJson("GET", path, token), document);
    }
    EXPECT_FALSE(named.items.empty() || named.cats.empty() || named.weapons.empty());
    Quillmoor::test::ExpectEveryNamedIdIsShipped(named);

    // The mailbox lists the mails the backend keeps for the player. (The top
    // bar's mail button opens nothing yet; the screen's own opening is used.)
    const Json mails = DirectJson("GET", "/mail", token);
    ASSERT_EQ(mails["data"].size(), 2u);
    Quillmoor::OpenMailBoxScreen();
    ASSERT_TRUE(Pump(
        [&] {
            return driver.Exists("MailView/ButtonList") &&
                   !driver.Get<loom::ui::UIObject>("MailView/Loading")->visible() &&
                   driver.Get<loom::ui::UIList>("MailView/ButtonList")->numItems() == 2;
        },
        600))
        << driver.Dump();
    for (const auto& mail : mails["data"]) {
        const std::string button = "MailView/ButtonList/" + mail["id"].get<std::string>();
        EXPECT_EQ(driver.Text(button + "/title"), mail["title"].get<std::string>()) << driver.Dump();
    }
}

TEST_F(DevBackendRoad, AMissionsRoundEndIsPaidThereAndTheInventoryShowsTheRewardsBackInTheHub) {
    const std::string token = ReturningPlayer("carol");
    // The returning player has no energy left; one fuel cell pays the round.
    DirectJson("POST", "/game/restore-energy-with-item", token, {{"quantity", 1}});
    auto stock = [](const Json& inventory, const char* type, const char* id) {
        const Json stack = inventory.value("resource_inventories", Json::object())
                               .value(type, Json::object())
                               .value(id, Json());
        return stack.is_object() ? stack.value("quantity", 0) : 0;
    };
    const Json before = DirectJson("GET", "/game/inventory/resource_inventories", token);
    loom::securestore::SecureStore::Default().Set("AccessToken", token);
    Boot();
    std::vector<bool> ends;
    tokens.push_back(
        Quillmoor::MessageHubSingleton::Instance()->Subscribe<Quillmoor::MessageHubEvents::GameCompleteEvent>(
            [&](const Quillmoor::MessageHubEvents::GameCompleteEvent& e) { ends.push_back(e.IsWin); }));
    ASSERT_NO_FATAL_FAILURE(Quillmoor::test::StartMission(
        engine, [this](const std::function<bool()>& done, int frames) { return Pump(done, frames); }, "1-1"))
        << ReadFile(backendData + "/devbackend.log");
    ASSERT_TRUE(Pump(
        [&] {
            for (auto* enemy : Quillmoor::test::LivingEnemies(engine))
                enemy->GetHealth()->Network_DealDamage(Quillmoor::test::Lethal());
            return !ends.empty();
        },
        60 * 120));
    EXPECT_EQ(ends, std::vector<bool>{true});
    // The host's end request is answered with what the backend paid.
    ASSERT_TRUE(Pump(
        [&] {
            return ReadFile(backendData + "/devbackend.log").find("POST /game/end 200") != std::string::npos;
        },
        600))
        << ReadFile(backendData + "/devbackend.log");
    const Json after = DirectJson("GET", "/game/inventory/resource_inventories", token);
    // A won mission's items and one of each of the map's drops.
    EXPECT_EQ(stock(after, "CommonReward", "R_Flint"), stock(before, "CommonReward", "R_Flint") + 3 + 1);
    EXPECT_EQ(stock(after, "CommonReward", "R_Reed"), stock(before, "CommonReward", "R_Reed") + 2);
    EXPECT_EQ(stock(after, "Orb", "O_DuskOrb"), stock(before, "Orb", "O_DuskOrb") + 1);

    // The result screen's continue takes the player back to the hub, whose
    // inventory is the backend's.
    std::set<std::string> clicked;
    ASSERT_TRUE(Pump(
        [&] {
            if (!Active("SocialHubScene")) {
                // The rewards are taken, then the result screen continues,
                // each once it shows.
                for (const char* name : {"GetRewardButton", "ContinueButton"}) {
                    auto* button = Quillmoor::test::FindNamed(loom::ui::UIRoot::inst(), name);
                    if (button && button->visible() && !clicked.count(name)) {
                        clicked.insert(name);
                        loom::ui::EventContext click;
                        button->onClick.Call(click);
                    }
                }
                return false;
            }
            auto* manager =
                engine.scenes().GetActiveScene()->FindFirstObjectOfType<Quillmoor::SocialHubManager>();
            return manager && manager->isStarted();
        },
        60 * 60))
        << ReadFile(backendData + "/devbackend.log");
    auto* inventory = Quillmoor::Inventory::InventoryManager::Instance();
    ASSERT_NE(inventory, nullptr);
    auto held = [&](const Quillmoor::Inventory::ResourceDictionary& kind, const char* id) {
        const auto* stack = kind.Find(id);
        return stack ? stack->Amount() : 0;
    };
    ASSERT_TRUE(Pump(
        [&] {
            return held(inventory->CommonResourceItems(), "R_Flint") ==
                   stock(after, "CommonReward", "R_Flint");
        },
        600))
        << held(inventory->CommonResourceItems(), "R_Flint") << "\n"
        << ReadFile(backendData + "/devbackend.log");
    EXPECT_EQ(held(inventory->CommonResourceItems(), "R_Reed"), stock(after, "CommonReward", "R_Reed"));
    EXPECT_EQ(held(inventory->OriginResourceItems(), "O_DuskOrb"), stock(after, "Orb", "O_DuskOrb"));
}

#if defined(QUILLMOOR_EXE)
// What a phone gets is the executable and its streaming assets. A server's
// key is added beside a deployed server's copy of them, never shipped: no
// file of the shipped tree is a key file (the server's "SK.key" in any case
// or folder, or any ".key"), and none holds a private key.
TEST(ShippedAssets, HoldNoServerKeyNorAnyPrivateKey) {
    const fs::path shipped = fs::path(QUILLMOOR_EXE).parent_path() / "StreamingAssets";
    ASSERT_TRUE(fs::is_directory(shipped)) << shipped;
    size_t files = 0;
    for (const auto& entry :
         fs::recursive_directory_iterator(shipped, fs::directory_options::follow_directory_symlink)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        EXPECT_NE(name, "sk.key") << entry.path();
        EXPECT_NE(entry.path().extension(), ".key") << entry.path();
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("PRIVATE KEY-----"), std::string::npos) << entry.path();
    }
    EXPECT_GT(files, 100u) << "the shipped tree was read";
}
#endif

#if defined(QUILLMOOR_EXE) && defined(QUILLMOOR_NETCLIENT) && defined(QUILLMOOR_NETPEER)

TEST_F(DevBackendRoad,
       ADedicatedServerSeatsThePlayerOfAFreshJoinTicketOpensItsRoundThereAndThePlayerPaysTheEnergy) {
    using namespace loom::net::testing;
    const std::string token = ReturningPlayer("bob");
    // The returning player has no energy left; one fuel cell pays the round.
    DirectJson("POST", "/game/restore-energy-with-item", token, {{"quantity", 1}});
    const Json before = DirectJson("GET", "/profile/game", token);
    const std::string address = before["address"];
    {
        Processes procs(folder + "/room");
        const std::string id = "devbackend-room-" + std::to_string(getpid());
        ASSERT_NO_FATAL_FAILURE(DeployServer(procs, id, {"-RoomName", "Lounge"}));
        // A ticket for this room redeemed already, and one the backend never
        // issued: the server refuses both at the Connect and seats nobody.
        const std::string spent =
            DirectJson("POST", "/game/join_ticket", token, {{"session", sessionName}}).value("ticket", "");
        ASSERT_FALSE(spent.empty());
        DirectJson("POST", "/game/s_join_ticket/elsewhere", ReadFile(backendData + "/dedicated-server.key"),
                   {{"ticket", spent}, {"session", sessionName}});
        struct Refused {
            const char* who;
            std::string ticket;
            const char* why;
        };
        for (const Refused& r : {Refused{"replayer", spent, "used already"},
                                 Refused{"forger", std::string(64, 'f'), "not known"}}) {
            setenv("QUILLMOOR_JOIN_TICKET", r.ticket.c_str(), 1);
            auto& refused = procs.Start(QUILLMOOR_NETCLIENT, r.who,
                                        {"--session", id, "--seconds", "30", "--account", address});
            EXPECT_TRUE(WaitLines(refused.out, "joined 0", 1, 1500)) << r.who << Read(serverLog);
            EXPECT_TRUE(
                Logged(std::string("AccountVerifier: refused a connection: the backend did not redeem its "
                                   "ticket (") +
                       r.why + ")"))
                << Read(serverLog);
        }
        unsetenv("QUILLMOOR_JOIN_TICKET");
        EXPECT_EQ(Read(serverLog).find("OnPlayerJoined"), std::string::npos) << Read(serverLog);
        // Its sign-in, with which it asks for a ticket of its own for the
        // room: the server seats it as the account the backend names for that.
        setenv("QUILLMOOR_ACCESS_TOKEN", token.c_str(), 1);
        auto& client =
            procs.Start(QUILLMOOR_NETCLIENT, "client",
                        {"--session", id, "--seconds", "120", "--account", address, "--play", "1"});
        ASSERT_TRUE(WaitLines(client.out, "started fetched", 1, 3000))
            << Read(client.out) << Read(roomDir / "client.err") << Read(serverLog)
            << ReadFile(backendData + "/devbackend.log");
        const Json after = DirectJson("GET", "/profile/game", token);
        EXPECT_EQ(after["energy"].get<int>(), before["energy"].get<int>() - 30)
            << "the round's energy was taken";
        EXPECT_NE(ReadFile(backendData + "/devbackend.log").find("POST /game/s_start/"), std::string::npos);
        EXPECT_EQ(Read(serverLog).find(ReadFile(backendData + "/dedicated-server.key")), std::string::npos)
            << "the server key is never logged";
        EXPECT_EQ(Read(serverLog).find(token), std::string::npos) << "nor the player's token";
        EXPECT_EQ(Read(serverLog).find(spent), std::string::npos) << "nor a ticket";
        EXPECT_NE(ReadFile(backendData + "/devbackend.log").find("POST /game/s_join_ticket/"),
                  std::string::npos);
        kill(client.pid, SIGKILL);
        Processes::WaitExit(client, 500);
        StopServer();
    }
}

// A signed-in client that claims more than its account holds: a record with
// its weapons at level 255, strength 9,999 and valor level 0, a weapon no set
// of its account holds, a hand-over of 9,999 fruit and 9,999 left at the end.
// It eats one fruit and clears mission 1-1 on the server, which plays its cat
// as the backend keeps it (stats, valor level, weapons); the end the backend
// stores reports the fruit the server counted, and the account then holds
// those fruit and the items of the collections it kept (the quest's share
// off), no more.
TEST_F(DevBackendRoad, AForgedRecordAndFruitLeaveTheServersAgentAndTheRoundsEndAtTheInventorys) {
    using namespace loom::net::testing;
    const std::string token = ReturningPlayer("dora");
    DirectJson("POST", "/game/restore-energy-with-item", token, {{"quantity", 1}});
    const std::string address = DirectJson("GET", "/profile/game", token)["address"];
    // What the backend keeps of the account: its current cat and its fruit.
    const Json held =
        DirectJson("GET", "/game/inventory/player_state,character,gear,resource_inventories", token);
    const std::string catKey = held["player_state"]["currentCharacterInstanceID"];
    const Json& cat = held["character"][catKey];
    const Json& stats = cat["stats"];
    const int valorLevel = cat["valorStats"]["valorLevel"];
    std::map<std::string, int> fruit;
    for (const auto& [id, stack] : held["resource_inventories"]["Fruit"].items())
        fruit[id] = stack["quantity"];
    ASSERT_FALSE(fruit.empty()) << held.dump();
    auto common = [](const Json& inventory, const std::string& id) {
        const Json stack =
            inventory["resource_inventories"].value("CommonReward", Json::object()).value(id, Json());
        return stack.is_object() ? stack.value("quantity", 0) : 0;
    };
    ASSERT_LT(fruit.at("FRUIT_001"), 9999);
    const std::string catNumber = catKey.substr(2);  // "C_<number>"
    // A mission plays the set's mission weapons alone, at their gear's levels;
    // the round names the same weapons.
    std::string levels = "0/0";
    Json gearIds = Json::array({"0", "0"});
    const Json& set =
        held["player_state"]["weaponSets"][held["player_state"].value("currentWeaponSetIndex", 0)];
    const Json places = set.value("missionWeaponIDs", Json::array());
    for (int i = 0; i < Quillmoor::PlayerStateNetworkData::MissionWeaponCapacity; ++i) {
        const int place = static_cast<size_t>(i) < places.size() ? places[i].get<int>() : 0;
        const Json gear = place ? held["gear"].value("G_" + std::to_string(place), Json()) : Json();
        levels += "/" + std::to_string(gear.is_object() ? gear.value("gearLevel", 0) : 0);
        gearIds.push_back(gear.is_object() ? "G_" + std::to_string(place) : "0");
    }
    {
        Processes procs(folder + "/room");
        const std::string id = "devbackend-forged-" + std::to_string(getpid());
        ASSERT_NO_FATAL_FAILURE(DeployServer(procs, id, {"-RoomName", "Play", "-MissionID", "1-1"}));
        setenv("QUILLMOOR_ACCESS_TOKEN", token.c_str(), 1);
        auto& client =
            procs.Start(QUILLMOOR_NETCLIENT, "forger",
                        {"--session", id, "--seconds", "270", "--account", address, "--play", "1",
                         "--game-view", "1", "--script", "fight", "--claim-beyond", "1", "--eat-after", "3"});
        const std::string out = roomDir / "forger.out";
        auto logs = [&] {
            return Read(out) + Read(roomDir / "forger.err") + Read(serverLog) +
                   ReadFile(backendData + "/devbackend.log");
        };
        ASSERT_TRUE(WaitLines(out, "claimed", 1, 3000)) << logs();
        // The server seats the account with its inventory's cat, and takes
        // neither the foreign weapon nor the inflated record.
        const std::string plays = "plays account " + address + " with cat " + catNumber + ", valor level " +
                                  std::to_string(valorLevel) + ", strength " +
                                  std::to_string(stats["strength"].get<int>()) + ", weapon levels " + levels +
                                  "\n";
        EXPECT_TRUE(Logged(plays, 10)) << Read(serverLog);
        EXPECT_TRUE(Logged("asked for weapons no weapon set of account " + address + " holds; refused", 500))
            << Read(serverLog);
        EXPECT_TRUE(Logged(
            "claims levels or stats its account " + address + " does not hold; it plays with the inventory's",
            500))
            << Read(serverLog);

        // Its agent on the server has the cat's stats.
        ASSERT_TRUE(WaitLines(out, "agent spawned", 1, 60 * 50)) << logs();
        std::string agent;
        for (const char* stat : {"strength", "tech", "occult", "agility", "vitality", "resilience"})
            agent +=
                std::string(agent.empty() ? "" : " ") + stat + " " + std::to_string(stats[stat].get<int>());
        EXPECT_TRUE(Logged("PlayerAgent.InitCatCharacterStatAndSkill: ", 500)) << Read(serverLog);
        EXPECT_NE(Read(serverLog).find(agent), std::string::npos) << agent << "\n" << Read(serverLog);

        // It clears the mission; the server's end request reaches the backend.
        ASSERT_TRUE(WaitLines(out, "game ", 1, 50 * 200)) << logs();
        EXPECT_EQ(Count(Read(out), "game won"), 1) << Read(out);
        bool ended = false;
        for (int i = 0; i < 1500 && !ended; ++i) {
            ended = ReadFile(backendData + "/devbackend.log").find("POST /game/s_end/") != std::string::npos;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(ended) << logs();

        const std::string said = Read(out);
        std::istringstream lines(said);
        for (std::string line; std::getline(lines, line);) {
            // Every record the client was given is its account's cat, at
            // its valor level: the one an enemy's level would follow.
            if (line.rfind("record cat ", 0) == 0 && line.rfind("record cat -1 ", 0) != 0 &&
                line.rfind("record cat 0 ", 0) != 0) {
                EXPECT_EQ(line.rfind("record cat " + catNumber + " valor " + std::to_string(valorLevel) +
                                         " strength " + std::to_string(stats["strength"].get<int>()) + " ",
                                     0),
                          0u)
                    << line;
            }
        }
        const std::string serverSaid = Read(serverLog);
        for (const char* forged : {"strength 9999", "level 255"})
            EXPECT_EQ(serverSaid.find(forged), std::string::npos) << forged;
        EXPECT_TRUE(Logged("handed over the items its client counts; it holds its account's", 10))
            << serverSaid;

        // The end the backend stores for the account (a repeated end answers
        // it and gives nothing twice): the fruit the inventory holds, for the
        // cat the server played.
        const std::string backendSaid = ReadFile(backendData + "/devbackend.log");
        const size_t at = backendSaid.find("POST /game/s_end/") + std::string("POST /game/s_end/").size();
        const std::string gid = backendSaid.substr(at, backendSaid.find(' ', at) - at);
        const Json stored =
            DirectJson("POST", "/game/s_end/" + gid, ReadFile(backendData + "/dedicated-server.key"),
                       {{address, {{"isWin", true}}}});
        ASSERT_TRUE(stored.contains(address)) << stored.dump();
        const Json& end = stored[address];
        std::map<std::string, int> reported;
        for (const auto& [id, stack] : end["updatedGameRound"]["details"]["fruit"].items())
            reported[id] = stack["quantity"];
        // The server answered the fruit's use by the account's count.
        std::map<std::string, int> serverCount = fruit;
        serverCount["FRUIT_001"] -= 1;
        EXPECT_NE(said.find("fruit applied 1 remaining " + std::to_string(serverCount["FRUIT_001"]) + "\n"),
                  std::string::npos)
            << said;
        EXPECT_EQ(reported, serverCount) << end.dump();
        EXPECT_EQ(end["prevValorStat"]["valorLevel"], valorLevel) << "the round was the server's cat's";
        // The record the server opened the round with (the end fills the
        // same one) names the inventory's cat and its weapon set's weapons.
        const Json& details = end["updatedGameRound"]["details"];
        EXPECT_EQ(details["characterId"], catKey) << details.dump();
        EXPECT_EQ(details["gearIds"], gearIds) << details.dump();

        // What the player collected: the server says each collection's kind
        // and the drops the quest left each player; the end reports the
        // kinds, and the account's stock grows by those drops.
        std::map<std::string, int> kinds, kept;
        // Those the round's end counted: logged before its end request.
        std::istringstream serverLines(serverSaid.substr(0, serverSaid.find("call GameEnd for player")));
        const std::string collected = "RoundItemLedger: player ";
        for (std::string line; std::getline(serverLines, line);) {
            const size_t at = line.find(collected);
            if (at == std::string::npos || line.find(" collected a ", at) == std::string::npos) continue;
            std::istringstream said(line.substr(line.find(" collected a ", at) + 13));
            std::string kind, id;
            std::getline(said, kind, ',');
            ++kinds[kind];
            for (int amount = 0; said >> id >> amount;) {
                if (!id.empty() && id.back() == ',') id.pop_back();
                kept[id] += amount;
                said.ignore(1, ',');
            }
        }
        std::map<std::string, int> reportedKinds;
        const Json resources = details.value("collectedResources", Json::object());
        for (const auto& [kind, count] : resources.items()) reportedKinds[kind] = count;
        EXPECT_EQ(reportedKinds, kinds) << serverSaid;
        // Every collection the device saw end before the verdict was counted
        // (one that ended while the device built its map it never sees).
        int counted = 0;
        for (const auto& [kind, count] : reportedKinds) counted += count;
        const std::string saw = said.substr(0, said.find("\ngame "));
        EXPECT_LE(Count(saw, "collected "), counted) << saw;
        std::cout << "collected " << resources.dump() << "\n";
        // The items it kept, by id, as the server's ledger counted them.
        std::map<std::string, int> reportedItems;
        const Json items = details.value("collectedItems", Json::object());
        for (const auto& [id, amount] : items.items()) reportedItems[id] = amount;
        EXPECT_EQ(reportedItems, kept) << details.dump();
        const Json now = DirectJson("GET", "/game/inventory/resource_inventories", token);
        // The account holds the fruit the server counted: the one eaten is
        // gone, the 9,999 claimed never came.
        std::map<std::string, int> holds;
        for (const auto& [id, stack] : now["resource_inventories"]["Fruit"].items())
            holds[id] = stack["quantity"];
        EXPECT_EQ(holds, serverCount) << now.dump();
        const Json rewards = end.value("rewardItems", Json::object());
        for (const char* id : {"R_Velkstone", "R_Glass"}) {
            int rewarded = 0;
            for (const char* kind : {"COMMON", "ORIGIN", "MOBS", "ADDITIONAL"})
                for (const Json& item : rewards.value(kind, Json::array()))
                    if (item.value("itemID", "") == id) rewarded += item.value("quantity", 0);
            EXPECT_EQ(common(now, id), common(held, id) + kept[id] + rewarded) << id << "\n" << serverSaid;
        }
        EXPECT_EQ(Read(serverLog).find(token), std::string::npos) << "no token is logged";
        kill(client.pid, SIGKILL);
        Processes::WaitExit(client, 500);
        StopServer();
    }
}

// Two signed-in players press quick match and land in the room a server
// lists for it; one of them says it is the other. Each plays, pays and is
// paid as the account its own sign-in names: the round starts and ends once
// per account with that account's cat, each account pays one round's
// energy, and each client is sent the results its own account's end holds.
// No other host can list a room under the server's session name.
TEST_F(DevBackendRoad,
       AClientClaimingAnothersAddressInAQuickMatchRoomGetsItsOwnResultsAndPaysOnlyItsOwnEnergy) {
    using namespace loom::net::testing;
    struct Player {
        std::string who, token, address, cat;
        int energy = 0;
    };
    std::vector<Player> players;
    for (const char* who : {"erin", "mallory"}) {
        Player p;
        p.who = who;
        p.token = ReturningPlayer(who);
        DirectJson("POST", "/game/restore-energy-with-item", p.token, {{"quantity", 1}});
        const Json profile = DirectJson("GET", "/profile/game", p.token);
        p.address = profile["address"];
        p.energy = profile["energy"];
        p.cat = DirectJson("GET", "/game/inventory/player_state",
                           p.token)["player_state"]["currentCharacterInstanceID"];
        players.push_back(p);
    }
    ASSERT_NE(players[0].address, players[1].address);
    const std::string serverKey = ReadFile(backendData + "/dedicated-server.key");
    {
        Processes procs(folder + "/room");
        const std::string id = "devbackend-quick-" + std::to_string(getpid());
        ASSERT_NO_FATAL_FAILURE(
            DeployServer(procs, id, {"-RoomName", "Open", "-QuickMatch", "-MissionID", "1-1"}));
        // A join ticket names the room's session; no other host may list
        // under this server's session name while it lives, so none can take
        // a joiner's ticket and present it here.
        auto& squatter = procs.Start(QUILLMOOR_NETPEER, "squatter",
                                     {"server", "--directory", getenv("QUILLMOOR_DIRECTORY_URL"), "--session",
                                      sessionName, "--seconds", "20"});
        ASSERT_TRUE(WaitLines(squatter.out, "failed ", 1, 1000)) << Read(squatter.out);
        EXPECT_NE(Read(squatter.out).find("a session named '" + sessionName + "' already exists"),
                  std::string::npos)
            << Read(squatter.out);
        std::vector<Processes::Child*> clients;
        for (const Player& p : players) {
            setenv("QUILLMOOR_ACCESS_TOKEN", p.token.c_str(), 1);
            // Both devices say they are the first player's account.
            clients.push_back(
                &procs.Start(QUILLMOOR_NETCLIENT, p.who,
                             {"--quick-match", "1", "--seconds", "270", "--account", players[0].address,
                              "--play", "1", "--game-view", "1", "--script", "fight"}));
        }
        unsetenv("QUILLMOOR_ACCESS_TOKEN");
        auto logs = [&](const Player& p) {
            return Read(roomDir / (p.who + ".out")) + Read(roomDir / (p.who + ".err")) + Read(serverLog) +
                   ReadFile(backendData + "/devbackend.log");
        };
        for (const Player& p : players)
            ASSERT_TRUE(WaitLines(roomDir / (p.who + ".out"), "quick match joined " + sessionName, 1, 1500))
                << logs(p);
        EXPECT_TRUE(Logged("claims another address than its verified account " + players[1].address +
                           "; it plays as its account"))
            << Read(serverLog);
        // They clear the mission; the server's end request reaches the backend.
        for (const Player& p : players) {
            ASSERT_TRUE(WaitLines(roomDir / (p.who + ".out"), "game ", 1, 50 * 240)) << logs(p);
            EXPECT_EQ(Count(Read(roomDir / (p.who + ".out")), "game won"), 1) << p.who;
            ASSERT_TRUE(WaitLines(roomDir / (p.who + ".out"), "results ", 1, 1500)) << logs(p);
        }
        const std::string backendSaid = ReadFile(backendData + "/devbackend.log");
        size_t starts = 0;
        for (size_t at = backendSaid.find("POST /game/s_start/"); at != std::string::npos;
             at = backendSaid.find("POST /game/s_start/", at + 1))
            ++starts;
        EXPECT_EQ(starts, 1u) << "one round for the room";
        const size_t at = backendSaid.find("POST /game/s_end/");
        ASSERT_NE(at, std::string::npos) << backendSaid;
        const size_t from = at + std::string("POST /game/s_end/").size();
        const std::string gid = backendSaid.substr(from, backendSaid.find(' ', from) - from);

        // The end the backend stored for each account (a repeated end
        // answers it and gives nothing twice) is the one its client got.
        Json ask = Json::object();
        for (const Player& p : players) ask[p.address] = {{"isWin", true}};
        const Json stored = DirectJson("POST", "/game/s_end/" + gid, serverKey, ask);
        for (const Player& p : players) {
            ASSERT_TRUE(stored.contains(p.address)) << stored.dump();
            const Json& end = stored[p.address];
            EXPECT_EQ(end["updatedGameRound"]["details"]["characterId"], p.cat)
                << p.who << " played its own account's cat: " << end.dump();
            EXPECT_EQ(end["updatedGameRound"].value("player_address", ""), p.address) << end.dump();
            // The line the client printed: experience, valor before and
            // after, then each reward kind's items in the order they are sent.
            std::string expected =
                "results exp " + std::to_string(end.value("characterExp", 0)) + " valor " +
                std::to_string(end.value("prevValorStat", Json::object()).value("valor", 0)) + " to " +
                std::to_string(end.value("currentValorStat", Json::object()).value("valor", 0)) + " rewards";
            for (const char* kind : {"COMMON", "ORIGIN", "MOBS", "ADDITIONAL"})
                for (const Json& item : end.value("rewardItems", Json::object()).value(kind, Json::array()))
                    expected +=
                        " " + item.value("itemID", "") + " " + std::to_string(item.value("quantity", 0));
            const std::string said = Read(roomDir / (p.who + ".out"));
            EXPECT_NE(said.find(expected + "\n"), std::string::npos) << p.who << ": " << expected << "\n"
                                                                     << said;
            EXPECT_EQ(Count(said, "results "), 1) << p.who << " is sent one account's results";
            const Json after = DirectJson("GET", "/profile/game", p.token);
            EXPECT_EQ(after["energy"].get<int>(), p.energy - 30) << p.who << " paid one round's energy";
        }
        for (auto* client : clients) {
            kill(client->pid, SIGKILL);
            Processes::WaitExit(*client, 500);
        }
        StopServer();
    }
}

#endif

// The home screens of a returning player show what the backend stores, and a
// draw is spent there: the daily shop's paid offer, the gacha station's
// tickets, the achievements completed and the news.
TEST_F(DevBackendRoad, AReturningPlayersHomeScreensShowWhatTheBackendStoresAndADrawIsSpentThere) {
    const std::string token = ReturningPlayer("bob");
    ASSERT_NO_FATAL_FAILURE(EnterHomeSpace(token));
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    // The home screen offers a pack as it opens.
    const std::string offer = "HomeSpaceView_Mobile/StarterPack";
    ASSERT_TRUE(Pump([&] { return driver.Exists(offer) && driver.IsShown(offer); })) << driver.Dump();
    ASSERT_TRUE(driver.Click(offer + "/BackButton"));
    ASSERT_TRUE(Pump([&] { return !driver.Exists(offer) || !driver.IsShown(offer); }));
    auto opened = [&](const std::string& path) {
        return Pump([&] {
            return driver.Exists(path) && driver.IsShown(path) && !driver.IsShown(path + "/Loading");
        });
    };
    auto closed = [&](const std::string& path) { return Pump([&] { return !driver.Exists(path); }); };
    const std::string bar = "HomeSpaceView_Mobile/TopBar/";
    const std::string menu = "HomeSpaceView_Mobile/HomeMenuPanel/HomeMenuButtonList/";

    // The daily shop: the stored paid offer's price.
    const Json shops = DirectJson("GET", "/player_shop", token);
    std::string paidPrice;
    for (const auto& shop : shops)
        for (const auto& item : shop["items"])
            if (item["price"].get<int>() > 0 && paidPrice.empty())
                paidPrice = std::to_string(item["price"].get<int>());
    ASSERT_FALSE(paidPrice.empty()) << shops.dump();
    ASSERT_TRUE(driver.Click(bar + "ShopButton"));
    ASSERT_TRUE(opened("ShopView")) << driver.Dump();
    ASSERT_TRUE(driver.Click("ShopView/SideButtonList/Daily"));
    auto* daily = driver.Get<loom::ui::UIList>("ShopView/DaliyShopPanel/DailyShopItemList");
    ASSERT_NE(daily, nullptr);
    bool shown = false;
    for (int i = 0; i < daily->numChildren(); ++i) {
        auto* item = dynamic_cast<Quillmoor::Shop::UI_DailyShopItem*>(daily->GetChildAt(i));
        shown |= item && item->m_BuyButton->title() == paidPrice;
    }
    EXPECT_TRUE(shown) << "the stored price " << paidPrice << "\n" << driver.Dump();
    ASSERT_TRUE(driver.Click("ShopView/BackButton"));
    ASSERT_TRUE(closed("ShopView"));

    // The gacha station: the stored tickets, and a draw with one spends it there.
    auto tickets = [&] {
        const Json stock = DirectJson("GET", "/game/inventory/resource_inventories", token);
        const Json* fishy = &stock;
        for (const char* key : {"resource_inventories", "Fishy", "FISHY_001", "quantity"}) {
            if (!fishy->is_object() || !fishy->contains(key)) return -1;
            fishy = &(*fishy)[key];
        }
        return fishy->get<int>();
    };
    const int before = tickets();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(driver.Click(bar + "Gacha/TouchAreaButton"));
    ASSERT_TRUE(opened("GachaStationView")) << driver.Dump();
    EXPECT_EQ(driver.Text("GachaStationView/DrawGacha/FishTicketBalance/balance"), std::to_string(before));
    ASSERT_TRUE(driver.Click("GachaStationView/DrawGacha/DrawButton_Single"));
    ASSERT_TRUE(Pump([&] { return driver.Page("GachaStationView", "Page") == "FeedCat"; })) << driver.Dump();
    ASSERT_TRUE(driver.Drag("GachaStationView/FeedCatComponent/Fish", loom::Vector2{320, -170}));
    ASSERT_TRUE(Pump([&] { return driver.Page("GachaStationView", "Page") == "SingleGachaResult"; }))
        << ReadFile(backendData + "/devbackend.log");
    EXPECT_EQ(tickets(), before - 1) << "the draw is kept by the backend";
    ASSERT_TRUE(driver.Click("GachaStationView/GachaSingleResult"));
    Quillmoor::UIToggleMediator::ToggleOff(Quillmoor::EUIToggle::GachaStation);
    ASSERT_TRUE(closed("GachaStationView"));

    // Achievements: the stages the backend keeps as achieved, of all.
    ASSERT_TRUE(driver.Click(bar + "HomeMenuButton"));
    ASSERT_TRUE(driver.Click(menu + "AchieveButton")) << driver.Dump();
    ASSERT_TRUE(opened("AchievementView")) << driver.Dump();
    EXPECT_EQ(driver.Text("AchievementView/CompletedText"), "2/9") << "as the returning player's answers say";
    ASSERT_TRUE(driver.Click("AchievementView/BackButton"));
    ASSERT_TRUE(closed("AchievementView"));
    ASSERT_TRUE(driver.Click("HomeSpaceView_Mobile/HomeMenuPanel/CloseHomeMenuButton"));

    // News: the posts the backend serves.
    const Json news = DirectJson("GET", "/news", token);
    ASSERT_TRUE(news.is_array() && !news.empty()) << news.dump();
    ASSERT_TRUE(driver.Click(bar + "HomeMenuButton"));
    ASSERT_TRUE(driver.Click(menu + "NotesButton"));
    ASSERT_TRUE(opened("NewsView")) << driver.Dump();
    EXPECT_EQ(driver.Get<loom::ui::UIList>("NewsView/NewsMenu")->numChildren(),
              static_cast<int>(news.size()));
    EXPECT_EQ(driver.Text("NewsView/NewsCell/title"), news[0]["title"]["en"].get<std::string>());
    ASSERT_TRUE(driver.Click("NewsView/BackButton"));
    ASSERT_TRUE(closed("NewsView"));
}

}  // namespace
