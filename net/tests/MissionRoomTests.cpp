// A mission room in one process: a dedicated server and clients, each its own
// device with its own engine, hub, signed-in player and runner, on the
// in-process network.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "backend/player/UserRuntimeData.h"
#include "core/boot/GameInit.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/SessionEvents.h"
#include "core/services/Logger.h"
#include "core/tests/ScreenTestFixture.h"
#include "core/ui/PackageManager.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewManager.h"
#include "core/util/CoroutineHelper.h"
#include "net/ChangeMapEvents.h"
#include "net/NetworkChangeMapService.h"
#include "net/NetworkTemplates.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/SessionCountdownService.h"
#include "net/SessionPingService.h"
#include "net/SessionTeamRoomService.h"
#include "net/TeamManager.h"
#include "net/context/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/testing/Devices.h"
#include "platform/http/HttpClient.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkSceneManager.h"
#include "platform/net/NetworkTransform.h"
#include "platform/testing/TempFolder.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor::Networking::testing {
namespace {

using namespace MessageHubEvents;
using loom::net::GameMode;
using loom::net::PlayerRef;
using Maps::Models::GameContext;

// What one device holds.
struct Peer {
    // Some tests shut a runner down themselves and others never get one, so it is held by a handle
    // that teardown can ask whether it is still valid.
    loom::Handle<loom::net::NetworkRunner> runner;
    PlayerRef player;
    MessageHubSingleton* hub = nullptr;
    // Events are kept in order of arrival, so back() is the latest state a peer was told of and an
    // empty list means it was told nothing.
    std::vector<AllPlayerReadyToEnterGameEvent> readiness;
    std::vector<ReceiveGameEndResultFromServerEvent> results;
    // The counters are raised by the subscriptions Boot makes and are not reset, so a test that
    // cares about one step takes a reading before it and compares the difference.
    int startCountDowns = 0;
    int stopCountDowns = 0;
    int changeMapRequests = 0;
    int startGames = 0;
    int teamPanels = 0;
    std::vector<RoomHostPlayerChangedEvent> hostChanges;
};

// Device 0 is the server and the clients follow from 1, so an index names a device, its Peer and
// its account alike. Session::Instance() and the other per-device statics answer for the device
// entered last, which is why a test holds the guard from devices.Enter(i) around whatever it does
// as that device. Frames are run for all devices together, whichever is entered.
class MissionRoom : public ::testing::Test {
protected:
    static constexpr size_t kServer = 0;

    // The server is added to the number of clients: the default of 2 makes devices 0, 1 and 2.
    explicit MissionRoom(size_t clients = 2, bool screens = false) : devices(clients + 1), screens_(screens) {
        // Setting ROOM_LOG in the environment, to whatever value, sends the log to stderr; without
        // it the tests run quietly.
        loom::Log::SetStderrEnabled(getenv("ROOM_LOG") != nullptr);
        // The content root and the package loader must be in place before Boot, which starts the
        // UI service on each client.
        if (screens_) {
            loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
            PackageManager::SetBundleLoadFunc(test::ReadShippedPackage);
        }
        RegisterNetworkTemplates();
        // The list gets its full size before the first Boot, because the hub subscriptions keep
        // references to its elements. Growing it later could move the elements and leave those
        // references dangling.
        peers.resize(devices.size());
        for (size_t i = 0; i < devices.size(); ++i) Boot(i);
    }
    // Teardown goes in two passes, both from the last device to the first, so clients leave before
    // the server. All runners are shut down before the user data and context of the first device
    // are dropped.
    ~MissionRoom() override {
        for (size_t i = devices.size(); i-- > 0;) {
            auto in = devices.Enter(i);
            // The runner is null when OpenRoom stopped early or was not called, and no longer
            // valid when the test ended it and the engine destroyed it.
            if (peers[i].runner && peers[i].runner->IsValid()) peers[i].runner->Shutdown(true);
        }
        devices.RunFrames(3);
        for (size_t i = devices.size(); i-- > 0;) {
            auto in = devices.Enter(i);
            // Mirrors Boot, which gives the server no UI service even when the fixture has
            // screens.
            if (screens_ && i != kServer) {
                UIService::Shutdown();
                UIToggleMediator::ResetAll();
                UIToggleMediator::Initialize(nullptr);
            }
            UserRuntimeData::Shutdown();
            GameContext::ResetForTesting();
            GameInit::links().isDedicatedServer = nullptr;
        }
        if (screens_) PackageManager::SetBundleLoadFunc(nullptr);
        // From here on nothing belongs to one device, so no device is entered: the package loader,
        // the API settings and the HTTP client would carry over into the next test.
        APIs::API::ResetForTests();
        loom::http::Client::Shared().SetCaFile("");
    }

    // Prepares one device up to the point where a runner can start: the server flag, the scenes,
    // the logger, the hub with its recorders, then the user data. The constructor calls it once
    // per device, with that device entered for the whole call.
    void Boot(size_t i) {
        auto in = devices.Enter(i);
        // The index is captured by value because the link is called long after Boot has returned
        // and its parameter is gone.
        GameInit::links().isDedicatedServer = [i] { return i == kServer; };
        scene = devices.engine(i).scenes().CreateScene("Main");
        // The scenes a map change loads are registered with a builder that adds nothing. Loading
        // them by name works, and the tests look only at which scene is active.
        for (const char* name : {"GameScene", "ChangeSceneHelperScene"})
            devices.engine(i).scenes().RegisterScene(name, [](loom::Scene&) {});
        auto* logger = loom::GameObject::Create("Logger");
        logger->AddComponent<Logger>();
        loom::GameObject::DontDestroyOnLoad(logger);
        Peer& p = peers[i];
        p.hub = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
        // The hub has to outlive the change to GameScene: its subscriptions count events that
        // arrive during and after a map change. The coroutine helper shares its object and so its
        // lifetime.
        loom::GameObject::DontDestroyOnLoad(p.hub->gameObject());
        p.hub->gameObject()->AddComponent<CoroutineHelper>();
        auto& hub = p.hub->GetMessageHub();
        // The handler gets a reference to the event, so what a test wants to read later is copied
        // into the peer. Events of which only the number matters are counted without being taken
        // as a parameter.
        hub.Subscribe<AllPlayerReadyToEnterGameEvent>(
            [&p](AllPlayerReadyToEnterGameEvent& e) { p.readiness.push_back(e); });
        hub.Subscribe<ReceiveGameEndResultFromServerEvent>(
            [&p](ReceiveGameEndResultFromServerEvent& e) { p.results.push_back(e); });
        hub.Subscribe<StartCountDownEvent>([&p] { ++p.startCountDowns; });
        hub.Subscribe<StopCountDownEvent>([&p] { ++p.stopCountDowns; });
        hub.Subscribe<RequestChangeMapWithMapIdEvent>([&p] { ++p.changeMapRequests; });
        hub.Subscribe<StartGameEvent>([&p] { ++p.startGames; });
        hub.Subscribe<ShowTeamPanelEvent>([&p] { ++p.teamPanels; });
        hub.Subscribe<RoomHostPlayerChangedEvent>(
            [&p](RoomHostPlayerChangedEvent& e) { p.hostChanges.push_back(e); });
        UserRuntimeData* data = UserRuntimeData::Initialize();
        // The server has initialised user data but no profile and no screens, as it is not a
        // player.
        if (i == kServer) return;
        if (screens_) {
            loom::ui::UIRoot::inst();
            UIService::Initialize(nullptr, nullptr);
        }
        // The index is worked into each field so that a room player seen on another device can be
        // traced to its owner: device 2 signs in as "Player 2" with address "0xACCOUNT2", the
        // values the tests compare with.
        APIProfile profile;
        profile.username = "user" + std::to_string(i);
        profile.display_name = "Player " + std::to_string(i);
        profile.address = "0xACCOUNT" + std::to_string(i);
        data->playerProfile.UpdateAPIProfile(profile);
    }

    // Starts the server's room and joins every client; the server spawns its
    // session first, or, when not, once every client was accepted.
    void OpenRoom(SessionProps props = {}, bool sessionFirst = true) {
        // A session id given by the test is kept, while the mission is overwritten in any case.
        // The room name the runners meet under is fixed below and does not depend on either.
        if (!props.SessionId) props.SessionId = "room";
        props.MissionId = "1-1";
        for (size_t i = 0; i < devices.size(); ++i) {
            auto in = devices.Enter(i);
            auto* object = loom::GameObject::Create("Runner");
            loom::GameObject::DontDestroyOnLoad(object);  // as the runner host's child is
            auto* runner = object->AddComponent<loom::net::NetworkRunner>();
            object->AddComponent<loom::net::RunnerSimulatePhysics2D>();
            auto* scenes = object->AddComponent<loom::net::NetworkSceneManagerBase>();
            loom::net::StartGameArgs args;
            args.gameMode = i == kServer ? GameMode::Server : GameMode::Client;
            args.sessionName = "PROD_room";
            args.sessionProperties = props.Properties();
            // All runners share the fixture's one network object; that and the equal session name
            // are what bring them into the same room.
            args.network = &net;
            args.sceneManager = scenes;
            args.scene = devices.engine(i).scenes().GetActiveScene();
            auto start = runner->StartGame(args);
            // Starting is asynchronous and a client's start needs the server to run too, so frames
            // are run for all devices. The limit of 300 frames, five seconds at 60 a second, turns
            // a start that never completes into a failure instead of an endless loop.
            for (int f = 0; f < 300 && !start.IsCompleted(); ++f) devices.RunFrame();
            // The result is read only once the start has completed. A failure returns from
            // OpenRoom here, and the devices after this one keep a null runner.
            ASSERT_TRUE(start.IsCompleted() && start.Result().ok) << "device " << i;
            peers[i].runner = runner;
            peers[i].player = runner->localPlayer();
            GameContext::AddGameSessionRunner(EGameSessionType::MainGame, runner);
            // The context gets the properties the runner reports for the session, not the local
            // props, so a client works with what the room published.
            GameContext::SetSessionProps(std::make_shared<SessionProps>(runner->sessionInfo().properties));
            // The server is device 0 and so the first in the loop: its session exists before the
            // first client connects.
            if (i == kServer && sessionFirst) runner->Spawn("Session");
            // The frames between two starts fix the order of joining, player 1 before player 2.
            // The tests on the host and the leader rest on that order.
            devices.RunFrames(5);
        }
        if (!sessionFirst) {
            auto in = devices.Enter(kServer);
            peers[kServer].runner->Spawn("Session");
        }
        // Half a second for the session and the room players to reach all devices before the test
        // looks at them.
        devices.RunFrames(30);
    }

    // Gives the session as device i holds it, or null when that device has none, for example after
    // its runner was shut down. The guard ends with the call, so the pointer is good for reading
    // state; a call that has to act as that device needs its own Enter.
    Session* SessionOf(size_t i) {
        auto in = devices.Enter(i);
        return Session::HasInstance() ? Session::Instance() : nullptr;
    }
    PlayerRef PlayerOf(size_t i) { return peers[i].player; }
    // The first index says whose copy is read, the second whose player it is: RoomPlayerOf(0, 2)
    // is the server's copy of client 2's room player.
    RoomPlayer* RoomPlayerOf(size_t device, size_t of) {
        Session* s = SessionOf(device);
        return s ? s->GetRoomPlayer(PlayerOf(of)) : nullptr;
    }
    // Counts 60 frames to the second and adds one, so a timer due exactly at the end has fired: 3
    // seconds run 181 frames.
    void RunSeconds(double seconds) { devices.RunFrames(static_cast<int>(seconds * 60.0) + 1); }

    // The tests' HTTPS backend that answers the server's round requests.
    void ServeBackend(bool refuseStarts = false) {
        scratch.emplace("quillmoor-room");
        folder = scratch->string();
        loom::http::Client::Shared().SetCaFile(backend.certificateFile());
        // The reset comes before the setters, so that the addresses, version and keys set after it
        // stand.
        APIs::API::ResetForTests();
        APIs::API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
        APIs::API::SetGameVersion("1.4.2");
        APIs::API::SetBuildKey("build-7");
        APIs::JWTHelper::SetSharedKey("0123456789abcdefghijklmnopqrstuvwxyz012345678901");
        {
            // The server key and token are set with the server entered, since it is the server
            // that asks the backend to start a round.
            auto in = devices.Enter(kServer);
            APIs::API::SK = std::string("server-key");
            APIs::API::AccessToken = std::string("token-server");
        }
        // The handler runs on a thread of the HTTP server, not on the one that runs the frames. It
        // takes refuseStarts by value because the parameter is gone by the time a request arrives.
        backend.SetHandler([this, refuseStarts](const httplib::Request& req, httplib::Response& res) {
            // Searching backwards from position 0 can match only at the start of the path, which
            // makes this a prefix test; whatever follows the prefix is accepted.
            if (req.path.rfind("/game/s_start/", 0) == 0) {
                // Counted before the refusal, so a refused start counts as a request too.
                ++gameStarts;
                if (refuseStarts) {
                    res.status = 500;
                    res.set_content(R"({"statusCode":500,"message":"down"})", "application/json");
                    return;
                }
                nlohmann::json out = nlohmann::json::object();
                // The answer is built from the request, one entry for each address sent:
                // "0xACCOUNT1" gets the id "round-0xACCOUNT1". One request can thus open the round
                // for the whole room.
                const nlohmann::json sent = nlohmann::json::parse(req.body);
                for (auto& [address, details] : sent.items())
                    out[address] = {{"id", "round-" + address}, {"hasSpentEnergy", true}};
                res.set_content(out.dump(), "application/json");
                return;
            }
            res.status = 404;
        });
    }

    // Declared before the devices and so destroyed after them, since their runners hold a pointer
    // to it.
    loom::net::InProcessNetwork net;
    loom::testing::Devices devices;
    std::vector<Peer> peers;
    loom::Scene* scene = nullptr;
    loom::http::testing::LoopbackServer backend;
    std::optional<loom::TempFolder> scratch;
    std::string folder;
    // Atomic because the backend's thread raises it while the test's thread polls it between
    // frames.
    std::atomic<int> gameStarts{0};
    bool screens_ = false;
};

// Clients with their screens.
class MissionRoomScreens : public MissionRoom {
protected:
    // TEST_F can build a fixture only without arguments, so the variant with screens is a class of
    // its own.
    MissionRoomScreens() : MissionRoom(2, true) {}
};

TEST_F(MissionRoomScreens, AHighPingAtACheckDisconnectsThatPlayerWithAPopupOnItsOwnScreen) {
    OpenRoom();
    {
        auto in = devices.Enter(kServer);
        // The regular measurement would overwrite the pings set below, so it is stopped first. 500
        // and 499 lie on either side of the limit.
        Session::Instance()->PingService()->Server_StopUpdatingPlayerPing();
        Session::Instance()->GetRoomPlayer(PlayerOf(1))->SetPing(500);
        Session::Instance()->GetRoomPlayer(PlayerOf(2))->SetPing(499);
    }
    RunSeconds(3);
    // Counts the open popups instead of asking whether there is one, so a popup shown twice would
    // fail the test as well.
    auto popups = [&](size_t d) {
        auto in = devices.Enter(d);
        const auto& open = UIService::viewManager()->openedViewLogicIDs();
        return std::count(open.begin(), open.end(), EViewLogicID::GenericPopUp);
    };
    EXPECT_EQ(popups(1), 1) << "500 ms disconnects and tells the player";
    EXPECT_EQ(popups(2), 0) << "499 ms is fine, and the other player's screens stay its own";
    {
        auto in = devices.Enter(2);
        EXPECT_EQ(Session::Instance()->GetRoomPlayer(PlayerOf(2))->PingCheckCount(), 4) << "three checks ran";
    }
}

// Each step acts on one device and is then read on the others after a few frames, so the checks
// cover what travels between peers and not just the local effect.
TEST_F(MissionRoom, PlayersJoinReadyUpAndTheHostMovesOnWhenItLeaves) {
    loom::ScopedLogCapture log;
    OpenRoom();
    for (size_t d = 0; d < devices.size(); ++d) {
        Session* s = SessionOf(d);
        ASSERT_NE(s, nullptr) << d;
        EXPECT_EQ(s->RoomPlayerCount(), 2) << "a dedicated server has no room player of its own";
        EXPECT_EQ(s->RoomHost(), PlayerOf(1)) << "the first to join hosts";
        for (size_t c : {1u, 2u}) {
            RoomPlayer* rp = RoomPlayerOf(d, c);
            ASSERT_NE(rp, nullptr);
            EXPECT_EQ(rp->Address(), "0xACCOUNT" + std::to_string(c));
            EXPECT_EQ(rp->DisplayName(), "Player " + std::to_string(c));
            EXPECT_EQ(rp->GetPlayerStateNetworkData().CatCharacterID, -1) << "no cat selected";
        }
        EXPECT_EQ(s->MapSeed().size(), 16u);
        // An equal seed on each device shows that one was made for the room and shared, not one
        // per peer.
        EXPECT_EQ(s->MapSeed(), SessionOf(0)->MapSeed());
    }

    // Readiness aggregates on every peer.
    {
        auto in = devices.Enter(1);
        // A player's readiness is set from its own device; the same call made from another device
        // is tried further down and must change nothing.
        Session::Instance()->GetRoomPlayer(PlayerOf(1))->RPC_SetIsReady(true);
    }
    devices.RunFrames(10);
    for (size_t d = 0; d < devices.size(); ++d) {
        // With one of two players ready the latest event still says no. Only the last one is
        // looked at, since joining may have raised earlier ones.
        ASSERT_FALSE(peers[d].readiness.empty());
        EXPECT_FALSE(peers[d].readiness.back().IsAllReady) << d;
    }
    {
        auto in = devices.Enter(2);
        Session::Instance()->GetRoomPlayer(PlayerOf(2))->RPC_SetIsReady(true);
    }
    devices.RunFrames(10);
    for (size_t d = 0; d < devices.size(); ++d) EXPECT_TRUE(peers[d].readiness.back().IsAllReady) << d;

    // A client may not set another player's readiness or record.
    const auto before = SessionOf(0)->GetRoomPlayer(PlayerOf(1))->GetPlayerStateNetworkData();
    {
        auto in = devices.Enter(2);
        RoomPlayer* other = Session::Instance()->GetRoomPlayer(PlayerOf(1));
        PlayerStateNetworkData forged;
        // A value unlike the -1 of an unselected cat, so the comparison with the earlier record
        // would show it if the server had taken it.
        forged.CatCharacterID = 666;
        other->RPC_SetPlayerStateNetworkData(forged);
        other->RPC_SetIsReady(false);
    }
    devices.RunFrames(10);
    // Read from the server's copy: a look at client 2's own copy would not tell whether the server
    // accepted the call.
    EXPECT_EQ(SessionOf(0)->GetRoomPlayer(PlayerOf(1))->GetPlayerStateNetworkData(), before);
    EXPECT_TRUE(SessionOf(0)->GetRoomPlayer(PlayerOf(1))->IsReadyToEnterGame());

    // The host leaves: the next earliest takes over on every peer.
    {
        auto in = devices.Enter(1);
        peers[1].runner->Shutdown(true);
    }
    devices.RunFrames(30);
    // Device 1 is left out, as its runner is down and it has no session to ask.
    for (size_t d : {0u, 2u}) {
        Session* s = SessionOf(d);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->RoomPlayerCount(), 1);
        EXPECT_EQ(s->RoomHost(), PlayerOf(2));
    }
    ASSERT_FALSE(peers[2].hostChanges.empty());
    EXPECT_EQ(peers[2].hostChanges.back().RoomHostPlayer, PlayerOf(2));
    // The server's session does change its host, as checked above, but its hub gets no event for
    // it.
    EXPECT_TRUE(peers[0].hostChanges.empty()) << "a dedicated server is no player";
}

// Players the server accepted before its session spawned (a start that took
// a while) are seated when it does: each has its room player everywhere.
TEST_F(MissionRoom, PlayersAcceptedBeforeTheSessionSpawnedAreSeatedWhenItDoes) {
    // Both clients are connected before there is a session to hear of them, so the session has to
    // go through the players already present when it spawns, and in their order of joining for
    // player 1 to host.
    OpenRoom({}, /*sessionFirst=*/false);
    for (size_t d = 0; d < devices.size(); ++d) {
        Session* s = SessionOf(d);
        ASSERT_NE(s, nullptr) << d;
        EXPECT_EQ(s->RoomPlayerCount(), 2) << "device " << d;
        EXPECT_EQ(s->RoomHost(), PlayerOf(1)) << "the first of them hosts, device " << d;
        for (size_t c : {1u, 2u}) {
            RoomPlayer* rp = RoomPlayerOf(d, c);
            ASSERT_NE(rp, nullptr) << "device " << d << ", player " << c;
            EXPECT_EQ(rp->Address(), "0xACCOUNT" + std::to_string(c)) << "device " << d;
        }
    }
    for (size_t c : {1u, 2u}) {
        auto in = devices.Enter(c);
        // Being listed is not enough: each client must also recognise which of the room players is
        // its own.
        RoomPlayer* own = nullptr;
        EXPECT_TRUE(Session::Instance()->TryGetLocalRoomPlayer(own)) << "client " << c;
    }
}

TEST_F(MissionRoom, ALeavingPeersSessionRunsTheDespawnHookOnThatPeerOnly) {
    OpenRoom();
    std::vector<Session*> ended;
    // One hook serves the sessions of all devices, which is what lets the test see that no other
    // peer's session ended.
    Session::SetDespawnHook([&ended](Session& session) { ended.push_back(&session); });
    // Taken before the shutdown, because afterwards SessionOf(2) finds no session. The pointers
    // are only compared and never followed, as the session is gone by then.
    Session* leaving = SessionOf(2);
    {
        auto in = devices.Enter(2);
        peers[2].runner->Shutdown(true);
    }
    devices.RunFrames(30);
    // The hook writes to a local list, and teardown ends the remaining sessions after that list is
    // gone. It must be cleared before the test returns.
    Session::SetDespawnHook(nullptr);
    EXPECT_EQ(ended, std::vector<Session*>{leaving});
}

TEST_F(MissionRoom, TheCountdownStartsTheGameOnEveryPeerOnce) {
    ServeBackend();
    OpenRoom();
    // A non-host may not stop or start the countdown.
    {
        loom::ScopedLogCapture log;
        auto in = devices.Enter(2);
        // Player 2 is not the host, since player 1 joined first. The frames run while the log is
        // being captured, so the server's warning falls into the capture.
        Session::Instance()->CountdownService()->StartCountDown();
        devices.RunFrames(10);
        EXPECT_FALSE(SessionOf(0)->CountdownService()->Network_StartCountdownTimerStarted());
        EXPECT_TRUE(log->Contains(loom::LogLevel::Warning, "refused the call of player"));
    }
    for (size_t c : {1u, 2u}) {
        auto in = devices.Enter(c);
        Session::Instance()->GetRoomPlayer(PlayerOf(c))->RPC_SetIsReady(true);
    }
    devices.RunFrames(10);
    {
        auto in = devices.Enter(1);
        Session::Instance()->CountdownService()->StartCountDown();
    }
    devices.RunFrames(10);
    EXPECT_TRUE(SessionOf(0)->CountdownService()->Network_StartCountdownTimerStarted());
    EXPECT_TRUE(GameContext::SessionProps() != nullptr);
    EXPECT_EQ(peers[0].startCountDowns, 0) << "the dedicated server shows no countdown";
    EXPECT_EQ(peers[1].startCountDowns, 1);
    EXPECT_EQ(peers[2].startCountDowns, 1);
    {
        loom::ScopedLogCapture log;
        auto in = devices.Enter(2);
        // The same rule holds for stopping: the server's timer goes on, and client 1 is not told
        // of a stop.
        Session::Instance()->CountdownService()->StopCountDown();
        devices.RunFrames(10);
        EXPECT_TRUE(SessionOf(0)->CountdownService()->Network_StartCountdownTimerStarted());
        EXPECT_EQ(peers[1].stopCountDowns, 0);
    }
    // Five seconds later every peer enters the game once; the server asked the backend.
    loom::ScopedLogCapture started;
    // Ends as soon as the backend has seen the request, with up to ten seconds allowed for a
    // countdown of five. The two seconds that follow let the answer return and the scene change
    // finish, and would also show a second start.
    for (int i = 0; i < 600 && gameStarts == 0; ++i) devices.RunFrame();
    RunSeconds(2);
    EXPECT_FALSE(started->Contains(loom::LogLevel::Error, "refused the game start"));
    for (size_t d = 0; d < devices.size(); ++d) {
        auto in = devices.Enter(d);
        ASSERT_TRUE(Session::HasInstance()) << d;
        EXPECT_EQ(Session::Instance()->CountdownService()->EnterGameCount(), 1) << d;
    }
    // One request covers both players, as the backend answers for each address in it.
    EXPECT_EQ(gameStarts, 1);
    EXPECT_EQ(peers[1].startGames, 1) << "the game start is acknowledged to each player";
    EXPECT_EQ(peers[2].startGames, 1);
    {
        auto in = devices.Enter(1);
        EXPECT_TRUE(Session::Instance()->GetRoomPlayer(PlayerOf(1))->FetchedGameStartAPI());
    }
    for (size_t d = 0; d < devices.size(); ++d) {
        // The request for the map is raised once on each hub, the server's included, unlike the
        // countdown event, which the server does not get.
        EXPECT_EQ(peers[d].changeMapRequests, 1) << d;
        auto* active = devices.engine(d).scenes().GetActiveScene();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->name(), "GameScene") << d;
    }
}

// Once its round is under way a room refuses whoever else would join,
// with that reason: its in-game flag closes the session itself, not only
// its listing (which a restarted directory lists again).
TEST_F(MissionRoom, ARoomInGameRefusesANewPlayer) {
    ServeBackend();
    OpenRoom();
    for (size_t c : {1u, 2u}) {
        auto in = devices.Enter(c);
        Session::Instance()->GetRoomPlayer(PlayerOf(c))->RPC_SetIsReady(true);
    }
    devices.RunFrames(10);
    {
        auto in = devices.Enter(1);
        Session::Instance()->CountdownService()->StartCountDown();
    }
    for (int i = 0; i < 600 && gameStarts == 0; ++i) devices.RunFrame();
    RunSeconds(2);
    {
        auto in = devices.Enter(kServer);
        EXPECT_TRUE(GameContext::SessionProps()->InGame);
        EXPECT_FALSE(peers[kServer].runner->sessionInfo().isOpen);
    }
    auto in = devices.Enter(1);
    // The latecomer is a second runner on client 1's device, whose first runner stays in the room;
    // to the network it is one more peer asking to join.
    auto* object = loom::GameObject::Create("Latecomer");
    auto* late = object->AddComponent<loom::net::NetworkRunner>();
    loom::net::StartGameArgs args;
    args.gameMode = GameMode::Client;
    args.sessionName = "PROD_room";
    args.network = &net;
    args.scene = devices.engine(1).scenes().GetActiveScene();
    auto joining = late->StartGame(args);
    for (int f = 0; f < 300 && !joining.IsCompleted(); ++f) devices.RunFrame();
    ASSERT_TRUE(joining.IsCompleted());
    EXPECT_FALSE(joining.Result().ok);
    // The reason matters as much as the failure: it tells a closed room from one that was not
    // found or a start that broke for another cause.
    EXPECT_EQ(joining.Result().shutdownReason, loom::net::ShutdownReason::GameClosed)
        << joining.Result().errorMessage;
    auto in0 = devices.Enter(kServer);
    // The two are the players who opened the room; the dedicated server is not among its own
    // active players.
    EXPECT_EQ(peers[kServer].runner->activePlayers().size(), 2u) << "no one joined the round under way";
}

TEST_F(MissionRoom, ARefusedGameStartLeavesTheRoomInsteadOfPlaying) {
    ServeBackend(true);
    OpenRoom();
    {
        auto in = devices.Enter(1);
        // Nobody has readied up here: the host's call alone is enough to run the countdown.
        Session::Instance()->CountdownService()->StartCountDown();
    }
    loom::ScopedLogCapture log;
    // The loop waits for the log line and not for the request count, because the count rises
    // before the refusal has travelled back to the server.
    for (int i = 0; i < 900 && !log->Contains(loom::LogLevel::Error, "refused the game start"); ++i)
        devices.RunFrame();
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "refused the game start"));
    EXPECT_EQ(gameStarts, 1);
    RunSeconds(2);
    for (size_t c : {1u, 2u}) EXPECT_EQ(peers[c].startGames, 0) << "no player is told the round is open";
    // The room closes: every player but the host is sent away (the host's
    // runner host then ends the session).
    EXPECT_FALSE(peers[2].runner && peers[2].runner->IsRunning());
}

TEST_F(MissionRoom, EveryRoomResetRefreshesTheTeamPanel) {
    OpenRoom();
    RunSeconds(3);  // the ping checks are over
    // Joining has already refreshed the panel some number of times, so only the difference from
    // here on is checked.
    const int before = peers[1].teamPanels;
    for (int round = 0; round < 2; ++round) {
        {
            auto in = devices.Enter(1);
            Session::Instance()->ResetRoomState();
        }
        devices.RunFrames(5);
    }
    EXPECT_EQ(peers[1].teamPanels - before, 2 * 2) << "two rounds, each refreshing both room players";
}

TEST_F(MissionRoom, ResultsReachEachPlayerAndAMissingOneCostsNoOneElse) {
    OpenRoom();
    // Results are looked up by account address, so the missing entry for "0xACCOUNT1" is what
    // leaves player 1 without a result.
    auto results = std::make_shared<std::map<std::string, APIGameRoundEndResponse>>();
    APIGameRoundEndResponse first;
    // The fraction shows that the gain is cut and not rounded: 12.9 arrives as 12.
    first.sablePhotonGain = 12.9;
    first.characterExp = 30;
    RewardItems rewards;
    // The second id has more than 16 characters and arrives as "R_Velkstone_IsAV". The two lists
    // are joined into one with the common items first, which puts the mob's item at index 2.
    rewards.COMMON = std::vector<ResourceInventoryItem>{{"R_Glass", 2}, {"R_Velkstone_IsAVeryLongId", 1}};
    rewards.MOBS = std::vector<ResourceInventoryItem>{{"O_ForestSeed", 4}};
    first.rewardItems = rewards;
    (*results)["0xACCOUNT2"] = first;  // nothing for player 1
    loom::ScopedLogCapture log;
    {
        auto in = devices.Enter(kServer);
        MessageHubSingleton::Instance()->GetMessageHub().Publish(MissionCompleteGameEndEvent{results});
    }
    devices.RunFrames(10);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "no game-end result for player"));
    EXPECT_TRUE(peers[1].results.empty());
    ASSERT_EQ(peers[2].results.size(), 1u);
    const auto& r = peers[2].results[0];
    EXPECT_EQ(r.SablePhotonGain, 12);
    EXPECT_FALSE(r.HasLevelUp);
    ASSERT_EQ(r.RewardItems.size(), 3u);
    EXPECT_EQ(r.RewardItems[1].itemID, "R_Velkstone_IsAV") << "ids travel as 16 characters";
    EXPECT_EQ(r.RewardItems[2].itemID, "O_ForestSeed");
}

TEST_F(MissionRoom, AChangeOfMapPassesFiveStagesAndEndsInTheGameSceneOnEveryPeer) {
    OpenRoom();
    for (size_t d = 0; d < devices.size(); ++d) {
        auto in = devices.Enter(d);
        ASSERT_NE(NetworkChangeMapService::Instance(), nullptr) << d;
    }
    // A client's request to change the map does nothing.
    {
        auto in = devices.Enter(2);
        MessageHubSingleton::Instance()->GetMessageHub().Publish(
            ServerRequestChangeMapEvent{Common::Models::MapId(1, 3), {}});
    }
    {
        auto in = devices.Enter(kServer);
        // Left by a portal's entry: the new map places the players by it.
        NetworkChangeMapService::Server_RequestChangeMap(Common::Models::MapId(1, 3),
                                                         "Data/Maps/Boss/CaveIn.json");
    }
    // Runs until the server has recorded four completed stages, at most ten seconds. The device is
    // entered again after each frame, only for the look at the service.
    for (int i = 0; i < 600; ++i) {
        devices.RunFrame();
        auto in = devices.Enter(kServer);
        if (NetworkChangeMapService::Instance()->CompletedStages().size() >= 4) break;
    }
    // Another second, so that the clients too have arrived in the new scene before the scenes are
    // compared.
    devices.RunFrames(60);
    using S = NetworkChangeMapService::EStage;
    {
        auto in = devices.Enter(kServer);
        // The whole list is compared, so a stage that is skipped, repeated or out of order fails.
        EXPECT_EQ(
            NetworkChangeMapService::Instance()->CompletedStages(),
            (std::vector<S>{S::UpdatedRoomPlayer, S::UpdatedSessionProps, S::InHelperScene, S::LoadedMap}));
        auto props = GameContext::SessionProps();
        ASSERT_TRUE(props);
        EXPECT_TRUE(props->GetMapId()->Equals(1, 3));
        EXPECT_EQ(NetworkChangeMapService::TakeArrivalMapEntry(), "Data/Maps/Boss/CaveIn.json")
            << "kept for the new map's player spawn";
        // Taking the entry also clears it, so the entry of one change cannot place the players of
        // a later one.
        EXPECT_EQ(NetworkChangeMapService::TakeArrivalMapEntry(), "") << "and taken once";
    }
    {
        auto in = devices.Enter(1);
        EXPECT_EQ(NetworkChangeMapService::TakeArrivalMapEntry(), "") << "a client keeps none";
    }
    for (size_t d = 0; d < devices.size(); ++d) {
        auto in = devices.Enter(d);
        auto* active = devices.engine(d).scenes().GetActiveScene();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->name(), "GameScene") << d;
    }
}

TEST_F(MissionRoom, RepeatedAnswersCountOncePerPlayer) {
    OpenRoom();
    using S = NetworkChangeMapService::EStage;
    {
        auto in = devices.Enter(kServer);
        NetworkChangeMapService::Instance()->RequestChangeMap(std::string("GameScene"));
    }
    // If answers were counted instead of players, three from client 2 would reach the two that the
    // stage needs and complete it. The stage must stay open until client 1 has answered as well.
    for (int i = 0; i < 3; ++i) {
        auto in = devices.Enter(2);
        NetworkChangeMapService::Instance()->RespondToServerNow(S::LoadedScene);
    }
    devices.RunFrames(20);
    // Returns the list by value, so the guard can end with the call and each use reads the present
    // state.
    auto completed = [&] {
        auto in = devices.Enter(kServer);
        return NetworkChangeMapService::Instance()->CompletedStages();
    };
    EXPECT_TRUE(completed().empty()) << "one player answering three times is still one answer";
    {
        auto in = devices.Enter(1);
        NetworkChangeMapService::Instance()->RespondToServerNow(S::LoadedScene);
    }
    devices.RunFrames(20);
    EXPECT_EQ(completed(), std::vector<S>{S::LoadedScene});
}

TEST_F(MissionRoom, ATeamRoomStartsClientsFirstWithoutWaitingForAPlayerWhoLeft) {
    ServeBackend();
    OpenRoom();
    auto service = [&](size_t d) {
        auto in = devices.Enter(d);
        return SessionTeamRoomService::Instance();
    };
    {
        auto in = devices.Enter(kServer);
        SessionTeamRoomService::Server_StartCountdown();
    }
    // The countdown and the backend's answer both lie before this state, so up to fifteen seconds
    // are allowed.
    for (int i = 0; i < 900 && service(kServer)->State() != ETeamRoomState::StartingGame; ++i)
        devices.RunFrame();
    ASSERT_EQ(service(kServer)->State(), ETeamRoomState::StartingGame);
    EXPECT_EQ(gameStarts, 1);
    EXPECT_EQ(service(kServer)->ExpectedResponses(), 2) << "a dedicated server waits for both clients";
    // Client 2 goes before it could answer.
    loom::ScopedLogCapture log;
    {
        // No frame runs between the check of the state and this shutdown, so what the server has
        // heard from client 2 cannot change in between.
        auto in = devices.Enter(2);
        peers[2].runner->Shutdown(true);
    }
    RunSeconds(2);
    EXPECT_TRUE(log->Contains("left during the start; no longer waited for"));
    EXPECT_EQ(service(kServer)->LocalStartCount(), 1) << "the server starts once the remaining client has";
    EXPECT_EQ(service(1)->LocalStartCount(), 1);
    // The leaver is taken off the expected answers and not counted as having answered: one
    // response is enough once only one player is left to wait for.
    EXPECT_EQ(service(kServer)->ResponseCount(), 1);
}

// A dedicated server's team room has no host device: its leader is the
// first player still in it, whose screen offers the start. The server takes
// the start only from the player it holds as leader; when the leader leaves,
// the next one's start counts.
TEST_F(MissionRoom, OnlyTheLeaderOfADedicatedServersTeamRoomStartsIt) {
    ServeBackend();
    OpenRoom();
    // The three helpers enter the device they are asked about, as both the service instance and
    // the local player differ from device to device.
    auto state = [&](size_t d) {
        auto in = devices.Enter(d);
        return SessionTeamRoomService::Instance()->State();
    };
    auto leads = [&](size_t d) {
        auto in = devices.Enter(d);
        return SessionTeamRoomService::IsLocalPlayerLeader();
    };
    auto requestStart = [&](size_t d) {
        auto in = devices.Enter(d);
        SessionTeamRoomService::Local_RequestStart();
    };
    EXPECT_TRUE(leads(1)) << "the first to join leads";
    EXPECT_FALSE(leads(2));
    EXPECT_FALSE(leads(kServer)) << "a dedicated server is no player";
    {
        loom::ScopedLogCapture log;
        requestStart(2);
        devices.RunFrames(10);
        EXPECT_TRUE(log->Contains(loom::LogLevel::Warning, "refused the start of player"));
    }
    // A refused request must leave no trace on the server or on either client, so that the next
    // leader can start from Idle.
    for (size_t d = 0; d < devices.size(); ++d) EXPECT_EQ(state(d), ETeamRoomState::Idle) << d;
    // The leader goes; the next one leads and starts.
    {
        auto in = devices.Enter(1);
        peers[1].runner->Shutdown(true);
    }
    devices.RunFrames(30);
    EXPECT_TRUE(leads(2));
    requestStart(2);
    devices.RunFrames(5);
    // Only the server and the new leader are asked, as device 1 has left the room. The check is
    // merely that Idle is over, so it does not depend on how far the countdown has got. The cast
    // gives both list elements the same type.
    for (size_t d : {kServer, size_t{2}})
        EXPECT_NE(state(d), ETeamRoomState::Idle) << "started, on device " << d;
}

TEST_F(MissionRoom, TheTeamStageGivesEachPlayerASlotAndFreesItWhenThePlayerLeaves) {
    OpenRoom();
    for (size_t d = 0; d < devices.size(); ++d) {
        auto in = devices.Enter(d);
        // Each device gets its own stage before the manager is spawned: four slots at x = 1 to 4
        // and a parent for the avatars, which have to be there when players are placed.
        auto* stage = loom::GameObject::Create("Stage")->AddComponent<TeamRoomUI>();
        for (int i = 0; i < 4; ++i) {
            auto* slot = loom::GameObject::Create("Slot" + std::to_string(i + 1));
            slot->transform()->SetPosition(loom::Vector3(static_cast<float>(i + 1), 0, 0));
            stage->_playerSlots[static_cast<size_t>(i)] = slot;
        }
        stage->_spawnGroup = loom::GameObject::Create("Avatars");
    }
    {
        auto in = devices.Enter(kServer);
        // Only the server spawns and initialises the manager; the clients receive theirs over the
        // network during the following frames.
        auto* object = peers[kServer].runner->Spawn("TeamManager");
        object->gameObject()->GetComponent<TeamManager>()->ServerInit();
    }
    devices.RunFrames(10);
    auto updateAll = [&](size_t d) {
        auto in = devices.Enter(d);
        for (auto& [player, rp] : Session::Instance()->GetRoomPlayers())
            TeamManager::Instance()->UpdateTeamPlayer(rp);
    };
    for (int round = 0; round < 2; ++round) updateAll(kServer);  // a second refresh changes nothing
    devices.RunFrames(10);
    // The clients refresh after those frames, when the team players made by the server have
    // reached them.
    for (size_t d : {1u, 2u}) updateAll(d);
    {
        auto in = devices.Enter(kServer);
        // Two, although the server went through both players twice: a player who already has an
        // avatar does not get another one or a second slot.
        EXPECT_EQ(TeamManager::Instance()->TeamPlayerCount(), 2);
        EXPECT_TRUE(TeamRoomUI::Instance()->SlotUsed(0));
        EXPECT_TRUE(TeamRoomUI::Instance()->SlotUsed(1));
        EXPECT_FALSE(TeamRoomUI::Instance()->SlotUsed(2));
    }
    {
        auto in = devices.Enter(1);
        TeamPlayer* own = TeamManager::Instance()->GetTeamPlayer(PlayerOf(1));
        TeamPlayer* other = TeamManager::Instance()->GetTeamPlayer(PlayerOf(2));
        ASSERT_NE(own, nullptr);
        ASSERT_NE(other, nullptr);
        // Names are drawn from the viewer's side: player 1 reads "YOU" on its own device, while
        // player 2 appears there under its display name.
        EXPECT_EQ(own->PlayerNameText(), "YOU");
        EXPECT_EQ(own->PlayerNameColor(), TeamPlayer::kLocalNameColor);
        EXPECT_EQ(other->PlayerNameText(), "Player 2");
        EXPECT_EQ(other->NameFor("").first, "No Name");
        EXPECT_EQ(own->NameFor("").first, "No Name") << "even on one's own avatar";
        EXPECT_EQ(own->transform()->parent(), TeamRoomUI::SpawnGroup()->transform());
        // Pressing one's own avatar asks for nothing; another's opens its panel.
        int presses = 0;
        auto token = peers[1].hub->GetMessageHub().Subscribe<TeamPlayerInteractUITriggerEvent>(
            [&](TeamPlayerInteractUITriggerEvent& e) {
                ++presses;
                EXPECT_EQ(e.TargetPlayerPrefs, Session::Instance()->GetRoomPlayer(PlayerOf(2)));
            });
        own->OnPointerDown({10, 10});
        other->OnPointerDown({10, 10});
        EXPECT_EQ(presses, 1);
        // The handler refers to locals of this block, so it is removed before they go out of
        // scope.
        peers[1].hub->GetMessageHub().Unsubscribe(token);
    }
    // Player 2 leaves (the runner host tells of it): its slot is free again.
    {
        auto in = devices.Enter(2);
        peers[2].runner->Shutdown(true);
    }
    devices.RunFrames(10);
    {
        auto in = devices.Enter(kServer);
        // The fixture has no runner host to announce the departure, so the event is published by
        // hand on the server's hub. The checks follow without a frame in between: the manager
        // frees the slot while the event is being published.
        PlayerLeftEvent left;
        left.Runner = peers[kServer].runner.Get();
        left.PlayerRef = PlayerOf(2);
        peers[kServer].hub->GetMessageHub().Publish(left);
        EXPECT_EQ(TeamManager::Instance()->TeamPlayerCount(), 1);
        EXPECT_TRUE(TeamRoomUI::Instance()->SlotUsed(0));
        EXPECT_FALSE(TeamRoomUI::Instance()->SlotUsed(1));
    }
}

TEST(MissionRoomValues, PingAndTextCuts) {
    struct PingCase {
        double rtt;
        int32_t ms;
    };
    // Seconds become whole milliseconds by cutting off the rest: 0.0457 is 45.7 and gives 45. It
    // matters at the limit, where 0.4999 must give 499; rounding would make it 500 and disconnect
    // the player.
    for (auto c : {PingCase{0.0457, 45}, PingCase{0.5, 500}, PingCase{0.4999, 499}, PingCase{0.0, 0}})
        EXPECT_EQ(SessionPingService::ToMilliseconds(c.rtt), c.ms) << c.rtt;
    struct Cut {
        std::string in;
        int capacity;
        std::string out;
    };
    const std::string forty(40, 'n');
    // Text longer than its field is cut to the capacity and not rejected: 40 characters keep their
    // first 32, and nine keep eight.
    EXPECT_EQ(RoomPlayer::Text32(forty).Value(), std::string(32, 'n'));
    EXPECT_EQ(Text8("ABCDEFGHI").Value(), "ABCDEFGH");
    EXPECT_EQ(RoomPlayer::Text64(std::string(70, 'c')).Value(), std::string(64, 'c'));
    // A word is four bytes, so these are 99 and 46 words. The sizes are pinned because a changed
    // field would alter the networked layout, which both ends must share.
    EXPECT_EQ(loom::net::StateCodec<CatTraitData>::Words * 4, 396);
    EXPECT_EQ(loom::net::StateCodec<BeanData>::Words * 4, 184);

    struct UrlCase {
        const char* url;
        bool trusted;
    };
    RoomPlayer::trustedIconHosts = {"img.example.org"};
    // The scheme has to be https, and the host is compared without regard to case, with port 443
    // allowed. In the address with an @ the part before it is user information, so the host is
    // evil.org, which is not on the list. An empty address is refused.
    for (auto c :
         {UrlCase{"https://img.example.org/cat.png", true}, UrlCase{"https://IMG.example.org:443/a", true},
          UrlCase{"http://img.example.org/cat.png", false}, UrlCase{"https://evil.org/cat.png", false},
          UrlCase{"https://img.example.org@evil.org/x", false}, UrlCase{"file:///etc/passwd", false},
          UrlCase{"", false}})
        EXPECT_EQ(RoomPlayer::IsTrustedIconUrl(c.url), c.trusted) << c.url;
    // The list is static and would otherwise still hold this host in the tests that run later in
    // the process.
    RoomPlayer::trustedIconHosts.clear();
}

TEST(MissionRoomValues, AChangeMapRequestCarriesItsMapId) {
    RequestChangeMapWithMapIdEvent change{Common::Models::MapId(1, 3)};
    // The biome is the second number of a map id, so 1-3 gives 3; a swapped pair would give 1.
    EXPECT_EQ(change.MapId.GetBiomeID(), 3);
}

}  // namespace
}  // namespace Quillmoor::Networking::testing
