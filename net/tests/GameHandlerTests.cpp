/*
 * Drives GameHandler and its connection managers against an in-process network, with raw runners
 * standing in for other devices, and checks what players and the rest of the program see of it. A
 * request goes in through the handler, engine frames carry it on, and the outcome is read from the
 * task's result, GameContext, hub events, captured logs and PlayerPrefs. Tasks advance only as
 * frames run, so a test finishes a task before reading its result. Raw runners meet the handler's
 * room only by using the same full room name.
 */
#include <gtest/gtest.h>

#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/settings/ApplicationSettings.h"
#include "net/LobbyConnectionManager.h"
#include "net/MainGameConnectionManager.h"
#include "net/tests/NetTestFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"

namespace Quillmoor::Networking::testing {
namespace {

using Attribute::EGameState;
using Common::Models::MapId;
using loom::net::GameMode;
using Maps::Models::GameContext;
using Networking::Models::CreateGameParameters;

// Must give the same name the handler derives from a SessionId: a room served with SessionId "srv"
// is joined by raw clients as "PROD_", the application version and "_srv". If the two differ,
// those clients look for another room.
std::string RoomName(const std::string& id) {
    return "PROD_" + loom::Application::version() + "_" + id;
}

// A null runner counts as 0 objects, so an expectation on it fails instead of dereferencing null.
// Inside this namespace the function hides the event counter template of the same name, which is
// why the tests write testing::Count for that one.
size_t Count(loom::net::NetworkRunner* runner) {
    return runner ? runner->objects().size() : 0;
}

TEST_F(NetFixture, ARoomFromTheHomeSpaceIsListedJoinedAndRemoved) {
    loom::ScopedLogCapture log;
    testing::Count<RoomCreatedEvent> created(hub());
    testing::Count<FirstTimePlayingCollectionQuestEvent> firstTime(hub());
    // The home space runs (its own runner stands in).
    auto* home = StartRaw(GameMode::Single, "home");
    // With the home runner registered, the room is expected to read as HomeSpaceInRoom and its
    // removal to fall back to HomeSpace. The join test registers no home runner and expects
    // MainGame instead.
    GameContext::AddGameSessionRunner(EGameSessionType::HomeSpace, home);

    auto create = GameHandler::TryCreateGameAsync(
        CreateGameParameters(MapId(1, 3), "m00g003").WithGameMode(GameMode::Host));
    ASSERT_TRUE(Finish(create));
    ASSERT_TRUE(create.Result());
    EXPECT_EQ(GameContext::CurrentGameState(), EGameState::HomeSpaceInRoom);
    EXPECT_EQ(created.n, 1);
    EXPECT_EQ(created.last.MissionID, "m00g003");
    EXPECT_EQ(firstTime.n, 1);
    // The stored count and the event belong together: the first play raises the first-time event
    // and leaves the counter at 1.
    EXPECT_EQ(loom::PlayerPrefs::GetInt("Mission_Play_Count_m00g003"), 1);
    auto* manager = handler->mainGame();
    auto* host = manager->Runner();
    ASSERT_NE(host, nullptr);
    EXPECT_NE(manager->SessionObject(), nullptr);
    EXPECT_NE(manager->TeamManager(), nullptr);
    const auto props = GameContext::SessionProps();
    ASSERT_TRUE(props && props->SessionId);
    // The first quests play planet 1, biome 2.
    EXPECT_EQ(props->PlanetId, 1);
    // The request asked for MapId(1, 3), so only the biome shows that the quest replaced the map:
    // 3 became 2, while the planet was 1 already.
    EXPECT_EQ(props->BiomeId, 2);

    // Two other devices join; each sees the session, the team manager and a
    // room player for each of the three players.
    auto* a = StartRaw(GameMode::Client, RoomName(*props->SessionId));
    auto* b = StartRaw(GameMode::Client, RoomName(*props->SessionId));
    engine.RunFrames(10);
    // One session, one team manager and three room players (the host, a and b) make 5. A missing
    // or doubled spawn on either client changes the sum.
    EXPECT_EQ(Count(a), 5u);
    EXPECT_EQ(Count(b), 5u);

    // The lobby lists the room with its properties and a free place.
    const int updates = GameHandler::SessionListUpdateCount();
    auto lobby = GameHandler::TryConnectLobbyAsync();
    ASSERT_TRUE(Finish(lobby));
    EXPECT_TRUE(lobby.Result());
    // The wait ends once the update count differs from the number passed. That number was taken
    // before connecting, so a list that arrives while the connection is still being made is not
    // missed.
    auto wait = GameHandler::WaitUntilSessionListUpdatedAsync(updates);
    ASSERT_TRUE(Finish(wait));
    EXPECT_TRUE(wait.Result());
    // Being in the lobby as well leaves the game state as it was.
    EXPECT_EQ(GameContext::CurrentGameState(), EGameState::HomeSpaceInRoom);
    const auto& list = GameHandler::SessionList();
    ASSERT_EQ(list.size(), 1u);
    SessionProps listed(list.front().properties);
    // The properties made a round trip: written into the session by the host, carried by the
    // lobby's list and parsed back. A field lost on the way breaks the equality.
    EXPECT_EQ(listed, *props);
    EXPECT_TRUE(listed.CanJoinSession(list.front()));

    // Removal: the session goes before its runner, the lobby after it.
    auto remove = handler->RemoveRunnersAsync({EGameSessionType::MainGame, EGameSessionType::Lobby});
    ASSERT_TRUE(Finish(remove));
    EXPECT_EQ(manager->Runner(), nullptr);
    EXPECT_EQ(handler->lobby()->Runner(), nullptr);
    EXPECT_EQ(GameContext::CurrentGameState(), EGameState::HomeSpace);
    EXPECT_FALSE(GameContext::GameSessionRunners().contains(EGameSessionType::Lobby));
    engine.RunFrames(5);
    // The client was never shut down here; it ends because its host went. Validity is tested
    // first, so a runner that is already gone passes without being asked whether it runs.
    EXPECT_FALSE(a->IsValid() && a->IsRunning());
}

// The request carries nothing but the session id, while the running session also has a name, a
// quest and a mission. Equality with the server's set therefore shows that the stored properties
// came from the session joined and not from the request.
TEST_F(NetFixture, AJoinStoresTheRunningSessionsProperties) {
    SessionProps server;
    server.SessionId = "room-1";
    server.RoomName = "Team";
    server.QuestId = "m00g004";
    server.MissionId = "m-2";
    StartRaw(GameMode::Server, RoomName("room-1"), server.Properties());

    SessionProps asked;
    asked.SessionId = "room-1";
    auto join = handler->TryConnectSessionAsync(GameMode::Client, asked);
    ASSERT_TRUE(Finish(join));
    ASSERT_TRUE(join.Result());
    ASSERT_TRUE(GameContext::SessionProps());
    EXPECT_EQ(*GameContext::SessionProps(), server);
    EXPECT_EQ(GameContext::CurrentGameState(), EGameState::MainGame);
    // A client spawns nothing of its own.
    EXPECT_EQ(handler->mainGame()->SessionObject(), nullptr);
}

TEST_F(NetFixture, FullAndMissingRoomsSayWhy) {
    loom::ScopedLogCapture log;
    testing::Count<MessageHubEvents::UnableToJoinSessionEvent> unable(hub());
    SessionProps props;
    props.SessionId = "full";
    // The room has one place and the raw client started next takes it, so the handler's own join
    // is the one too many.
    StartRaw(GameMode::Server, RoomName("full"), props.Properties(), 1);
    StartRaw(GameMode::Client, RoomName("full"));

    struct Case {
        const char* session;
        const char* popup;
    };
    for (const Case& c :
         {Case{"full", "ErrorTitle, GameIsFull"}, Case{"nowhere", "ErrorTitle, GameNotFound"}}) {
        SessionProps asked;
        asked.SessionId = c.session;
        auto join = handler->TryConnectSessionAsync(GameMode::Client, asked);
        ASSERT_TRUE(Finish(join));
        EXPECT_FALSE(join.Result()) << c.session;
        EXPECT_TRUE(log->Contains("GenericPopupHelper.ShowPopup: " + std::string(c.popup))) << c.session;
        EXPECT_EQ(handler->mainGame()->Runner(), nullptr);
    }
    // One event for each refused join: the full room and the missing one make 2.
    EXPECT_EQ(unable.n, 2);
    EXPECT_FALSE(GameContext::GameSessionRunners().contains(EGameSessionType::MainGame));
}

TEST_F(NetFixture, AStartHeldBackThirtySecondsIsGivenUp) {
    loom::ScopedLogCapture log;
    testing::Count<MessageHubEvents::UnableToJoinSessionEvent> unable(hub());
    SessionProps props;
    props.SessionId = "slow";
    StartRaw(GameMode::Server, RoomName("slow"), props.Properties());
    // The server answers only after 40 s; the connect itself would wait longer.
    net.SetConditions({.latency = 20.0});
    // Raises the connection's own time-out to 100 s, well past the 30 s limit under test.
    // Otherwise the connect could fail first and the test would see a different error.
    GameHandler::adjustStartArgs = [](loom::net::StartGameArgs& args) {
        args.connectTimeoutSeconds = 100.0f;
    };

    auto join = handler->TryConnectSessionAsync(GameMode::Client, props);
    // 29 * 60 frames are 29 s at 60 frames a second, and the join must still be pending. The next
    // step allows 2 * 60 more, so the limit has to strike between 29 s and 31 s.
    for (int i = 0; i < 29 * 60; ++i) engine.RunFrames(1);
    EXPECT_FALSE(join.IsCompleted());
    ASSERT_TRUE(Finish(join, 2 * 60));
    EXPECT_FALSE(join.Result());
    EXPECT_TRUE(
        log->Contains(loom::LogLevel::Error, "MainGameConnectionManager.TryStartGameAsync: Timed out!"));
    EXPECT_TRUE(log->Contains("GenericPopupHelper.ShowPopup: Error, Start Game: Timed out!"));
    EXPECT_EQ(unable.n, 1);
    EXPECT_EQ(handler->mainGame()->Runner(), nullptr);

    // The late answer seats nobody.
    for (int i = 0; i < 20 * 60; ++i) engine.RunFrames(1);
    // About 30 s had passed at the time-out and 20 s more have run, which takes the clock beyond
    // the 40 s at which the server's answer arrives. A join given up must not register a runner or
    // store properties then.
    EXPECT_FALSE(GameContext::GameSessionRunners().contains(EGameSessionType::MainGame));
    EXPECT_FALSE(GameContext::SessionProps());
}

TEST_F(NetFixture, ADedicatedServerClosesItsRoomWhenTheLastPlayerLeaves) {
    dedicatedServer = true;
    engine.scenes().RegisterScene("GameInit", [](loom::Scene&) {});
    SessionProps props;
    props.SessionId = "srv";
    auto serve = handler->TryConnectSessionAsync(GameMode::Server, props);
    engine.RunFrames(3);
    // The session waits for the game-init scene.
    EXPECT_FALSE(serve.IsCompleted());
    // Loading the scene and making it active releases the start that was still pending after three
    // frames.
    engine.scenes().LoadScene("GameInit", loom::LoadSceneMode::Additive);
    engine.scenes().SetActiveScene(engine.scenes().GetSceneByName("GameInit"));
    ASSERT_TRUE(Finish(serve));
    ASSERT_TRUE(serve.Result());
    auto* server = handler->mainGame()->Runner();
    ASSERT_NE(server, nullptr);
    EXPECT_NE(handler->mainGame()->TeamManager(), nullptr);

    auto* a = StartRaw(GameMode::Client, RoomName("srv"));
    auto* b = StartRaw(GameMode::Client, RoomName("srv"));
    engine.RunFrames(5);
    a->Shutdown(true);
    engine.RunFrames(5);
    // One of the two players is still in the room, so it must stay open; it closes only after b
    // has left too.
    EXPECT_NE(handler->mainGame()->Runner(), nullptr);
    b->Shutdown(true);
    engine.RunFrames(5);
    EXPECT_EQ(handler->mainGame()->Runner(), nullptr);
    EXPECT_FALSE(GameContext::GameSessionRunners().contains(EGameSessionType::MainGame));
}

TEST_F(NetFixture, FirstQuestsAndMissionsCountTheirRooms) {
    testing::Count<FirstTimePlayingEliminationQuestEvent> firstElimination(hub());
    testing::Count<AgainPlayingEliminationQuestEvent> againElimination(hub());
    testing::Count<FirstTimePlayingEscortQuestEvent> firstEscort(hub());
    testing::Count<FirstTimePlayingMissionEvent> firstMission(hub());
    testing::Count<AgainPlayingMissionEvent> againMission(hub());
    struct Case {
        int planet;
        const char* quest;
        const char* mission;
        int planetAfter, biomeAfter;
        const char* counter;
        int count;
    };
    // The order of the rows matters, because the counters persist from one to the next. The second
    // m00g002 row finds 1 and leaves 2, which makes it a repeat play. On planet 0 the same quest
    // keeps its map (0, 4) and its counter stays at 2. A row with a mission counts under the
    // mission's id and keeps its map; the last row has neither a first quest nor a mission and
    // counts nothing.
    const Case cases[] = {
        {2, "m00g002", "", 1, 2, "Mission_Play_Count_m00g002", 1},
        {2, "m00g002", "", 1, 2, "Mission_Play_Count_m00g002", 2},
        {1, "m00g006", "", 1, 2, "Mission_Play_Count_m00g006", 1},
        {0, "m00g002", "", 0, 4, "Mission_Play_Count_m00g002", 2},
        {2, "camp001", "m-1", 2, 4, "Mission_Play_Count_m-1", 1},
        {1, "camp001", "m-1", 1, 4, "Mission_Play_Count_m-1", 2},
        {1, "camp001", "", 1, 4, "Mission_Play_Count_", 0},
    };
    for (const Case& c : cases) {
        SessionProps props;
        props.PlanetId = c.planet;
        props.BiomeId = 4;
        props.QuestId = c.quest;
        props.MissionId = c.mission;
        // Changes the properties in place and also counts the play and raises its event, so each
        // call is one more play.
        GameHandler::HARDCODE_MapWithQuest(props);
        EXPECT_EQ(props.PlanetId, c.planetAfter) << c.quest << c.planet;
        EXPECT_EQ(props.BiomeId, c.biomeAfter) << c.quest << c.planet;
        EXPECT_EQ(loom::PlayerPrefs::GetInt(c.counter, 0), c.count) << c.counter;
    }
    EXPECT_EQ(firstElimination.n, 1);
    EXPECT_EQ(againElimination.n, 1);
    EXPECT_EQ(firstEscort.n, 1);
    EXPECT_EQ(firstMission.n, 1);
    // The id "m-1" appears in the event key as "m_1", while the PlayerPrefs counter keeps the
    // hyphen.
    EXPECT_EQ(firstMission.last.EventKey, "FirstTimePlaying_m_1");
    EXPECT_EQ(againMission.n, 1);
    EXPECT_EQ(againMission.last.EventKey, "AgainPlaying_m_1");
}

TEST_F(NetFixture, OnlyHostAndSinglePlayerCreateRoomsAndSettingsPersist) {
    loom::ScopedLogCapture log;
    for (GameMode mode : {GameMode::Client, GameMode::Server}) {
        auto create =
            GameHandler::TryCreateGameAsync(CreateGameParameters(MapId(1, 2), "m00g001").WithGameMode(mode));
        ASSERT_TRUE(Finish(create));
        EXPECT_FALSE(create.Result());
    }
    // One error for each refused mode, Client and Server.
    EXPECT_EQ(log->Count(loom::LogLevel::Error), 2u);
    EXPECT_TRUE(log->Contains("is not Single or Host!"));

    EXPECT_TRUE(GameHandler::isSkillAutoAim());
    GameHandler::UpdateAutoAimSetting(false);
    // The stored number runs opposite to the setting: turning auto aim off stores 1.
    EXPECT_EQ(loom::PlayerPrefs::GetInt("AutoAimSetting"), 1);
    EXPECT_FALSE(GameHandler::isSkillAutoAim());

    // Logout shuts every runner down and forgets the channel and region.
    Settings::NetworkSettings::CurrentChannel = 3;
    GameHandler::SetRegion("eu");
    EXPECT_EQ(loom::PlayerPrefs::GetString("Region"), "eu");
    auto lobby = GameHandler::TryConnectLobbyAsync();
    ASSERT_TRUE(Finish(lobby));
    EXPECT_TRUE(log->Contains("Connecting to lobby in eu."));
    // The lobby's name follows the current channel, so channel 3 gives "Lobby_3".
    EXPECT_EQ(LobbyConnectionManager::LobbyId(), "Lobby_3");
    hub().Publish<LogoutEvent>();
    // The logout event only starts the shutdown; the lobby's runner is gone after the frames that
    // follow.
    engine.RunFrames(2);
    EXPECT_EQ(handler->lobby()->Runner(), nullptr);
    EXPECT_EQ(Settings::NetworkSettings::CurrentChannel, 0);
    EXPECT_EQ(Settings::NetworkSettings::CurrentRegion, "");
    // This region is held by the library and not by the fixture's handler, so it is reset here to
    // keep "eu" from reaching later tests.
    loom::net::SetFixedRegion("");
}

TEST_F(NetFixture, CallbacksOfForeignRunnersAreIgnoredAndWaitsTimeOut) {
    loom::ScopedLogCapture log;
    auto* foreign = StartRaw(GameMode::Single, "foreign");
    // The handler did not start this runner, so neither callback may be acted on or even logged.
    handler->OnShutdown(*foreign, loom::net::ShutdownReason::GameIsFull);
    handler->OnPlayerLeft(*foreign, loom::net::PlayerRef::FromIndex(0));
    EXPECT_FALSE(log->Contains("OnShutdown"));
    EXPECT_FALSE(log->Contains("OnPlayerLeft"));

    auto already = GameHandler::WaitUntilSessionListUpdatedAsync(GameHandler::SessionListUpdateCount() + 1);
    // The number passed is one off the current count, so the wait is over at once, without a frame
    // being run.
    EXPECT_TRUE(already.IsCompleted() && already.Result());
    auto never = GameHandler::WaitUntilSessionListUpdatedAsync(GameHandler::SessionListUpdateCount());
    // No lobby is connected, so no update comes. The wait must give up by itself within 11 * 60
    // frames, 11 s, and report false.
    ASSERT_TRUE(Finish(never, 11 * 60));
    EXPECT_FALSE(never.Result());

    auto none = GameHandler::DisconnectGameSessionAsync(EGameSessionType::Lobby);
    // Disconnecting or removing a session type that has no runner still completes, so callers can
    // await it without checking first.
    EXPECT_TRUE(Finish(none));
    auto nothing = handler->RemoveRunnersAsync({EGameSessionType::SocialHub});
    EXPECT_TRUE(Finish(nothing));
    EXPECT_TRUE(log->Contains("GameHandler.Disconnect(): runner == null, nothing to disconnect"));
}

}  // namespace
}  // namespace Quillmoor::Networking::testing
