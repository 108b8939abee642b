// Quick match and team rooms from the local player's side: finding, joining
// and creating rooms through the runner host, and the room codes.

#include <gtest/gtest.h>

#include <set>

#include "core/hub/events/SessionEvents.h"
#include "net/LobbyConnectionManager.h"
#include "net/MainGameConnectionManager.h"
#include "net/MatchmakingUtilities.h"
#include "net/SessionMatchmakingService.h"
#include "net/SessionTeamRoomService.h"
#include "net/tests/NetTestFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/testing/Devices.h"

namespace Quillmoor::Networking::testing {
namespace {

using loom::net::GameMode;
using Maps::Models::GameContext;

std::string ListedName(const std::string& id) {
    return "PROD_" + loom::Application::version() + "_" + id;
}

// Records what the quick-match flow reports on this device.
struct States {
    States()
        : id(SessionMatchmakingService::Local_OnStateChangedEvent().Connect(
              [this](EMatchmakingState s) { seen.push_back(s); })) {}
    ~States() { SessionMatchmakingService::Local_OnStateChangedEvent().Disconnect(id); }
    std::vector<EMatchmakingState> seen;
    loom::SignalConnection id;
};

class RoomServices : public NetFixture {};

// The local player's device (1, the runner host) and another device (0)
// whose room the player finds in the list.
class ForeignRoom : public ::testing::Test {
protected:
    ForeignRoom() : devices(2) {
        loom::Log::SetStderrEnabled(false);
        RegisterNetworkTemplates();
        GameHandler::network = &net;
        for (size_t i = 0; i < devices.size(); ++i) {
            auto in = devices.Enter(i);
            GameContext::ResetForTesting();
            scenes[i] = devices.engine(i).scenes().CreateScene("Main");
            hubs[i] = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
        }
        {
            auto in = devices.Enter(kLocal);
            handler = loom::GameObject::Create("GameHandler")->AddComponent<GameHandler>();
        }
        devices.RunFrames(1);
    }
    ~ForeignRoom() override {
        for (size_t i = devices.size(); i-- > 0;) {
            auto in = devices.Enter(i);
            if (i == kLocal)
                handler->ShutdownAllRunners();
            else if (foreign && foreign->IsValid())
                foreign->Shutdown(true);
        }
        devices.RunFrames(3);
        for (size_t i = 0; i < devices.size(); ++i) {
            auto in = devices.Enter(i);
            GameContext::ResetForTesting();
        }
        GameHandler::network = nullptr;
    }

    void OpenRoom(const std::string& id, SessionProps props) {
        auto in = devices.Enter(kForeign);
        props.SessionId = id;
        auto* runner =
            loom::GameObject::Create("Room", scenes[kForeign])->AddComponent<loom::net::NetworkRunner>();
        loom::net::StartGameArgs args;
        args.gameMode = GameMode::Host;
        args.sessionName = ListedName(id);
        args.sessionProperties = props.Properties();
        args.scene = scenes[kForeign];
        args.network = &net;
        auto start = runner->StartGame(args);
        for (int f = 0; f < 300 && !start.IsCompleted(); ++f) devices.RunFrame();
        ASSERT_TRUE(start.IsCompleted() && start.Result().ok);
        GameContext::AddGameSessionRunner(EGameSessionType::MainGame, runner);
        GameContext::SetSessionProps(std::make_shared<SessionProps>(props));
        runner->Spawn("Session");
        foreign = runner;
    }
    template <class T>
    bool Finish(const loom::Task<T>& task, int frames = 1200) {
        for (int i = 0; i < frames && !task.IsCompleted(); ++i) devices.RunFrame();
        return task.IsCompleted();
    }

    static constexpr size_t kForeign = 0, kLocal = 1;
    loom::net::InProcessNetwork net;
    loom::testing::Devices devices;
    loom::Scene* scenes[2] = {};
    MessageHubSingleton* hubs[2] = {};
    GameHandler* handler = nullptr;
    loom::Handle<loom::net::NetworkRunner> foreign;
};

TEST(RoomCodes, AreSixCharactersOfTheAlphabetAndTypedCodesAreUpperCased) {
    std::set<std::string> codes;
    std::set<char> used;
    for (int i = 0; i < 400; ++i) {
        const std::string code = MatchmakingUtilities::GenerateRandomRoomCode();
        ASSERT_EQ(code.size(), 6u);
        for (char c : code) {
            ASSERT_NE(MatchmakingUtilities::kRoomCodeAlphabet.find(c), std::string_view::npos) << code;
            used.insert(c);
        }
        codes.insert(code);
    }
    EXPECT_EQ(used.size(), 31u) << "every character of the alphabet turns up";
    EXPECT_GE(codes.size(), 399u) << "codes do not repeat from a seed";
    EXPECT_EQ(MatchmakingUtilities::NormalizeRoomCode("ab3xk9"), "AB3XK9");
    const std::string listed = MatchmakingUtilities::ListedTeamRoomName("AB3XK9");
    EXPECT_EQ(listed.find("AB3XK9"), std::string::npos) << "the public list does not show the code";
    EXPECT_NE(listed, MatchmakingUtilities::ListedTeamRoomName("AB3XK8"));
}

TEST_F(ForeignRoom, QuickMatchJoinsTheFirstOpenQuickMatchRoom) {
    SessionProps team;
    team.RoomName = "TEAM01";
    OpenRoom("team", team);  // not a quick-match room
    SessionProps open;
    open.RoomName = "OPEN01";
    open.IsQuickMatch = true;
    OpenRoom("open", open);
    devices.RunFrames(5);

    auto in = devices.Enter(kLocal);
    testing::Count<MessageHubEvents::MatchmakingOpenRoomEvent> announced(hubs[kLocal]->GetMessageHub());
    States states;
    auto match = SessionMatchmakingService::Local_TryStartQuickMatchAsync("");
    ASSERT_TRUE(Finish(match));
    ASSERT_TRUE(match.Result());
    auto* room = handler->mainGame()->Runner();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->gameMode(), GameMode::Client);
    EXPECT_EQ(room->sessionInfo().name, ListedName("open"));
    EXPECT_EQ(announced.n, 1);
    EXPECT_EQ(announced.last.RoomName, "OPEN01");
    EXPECT_EQ(states.seen,
              (std::vector{EMatchmakingState::SearchingForOpenRoom, EMatchmakingState::JoiningOpenRoom,
                           EMatchmakingState::WaitingForPlayers}));
    EXPECT_EQ(handler->lobby()->Runner(), nullptr) << "the lobby is closed once in a room";
}

TEST_F(RoomServices, QuickMatchWithoutAnOpenRoomHostsOneThatLeavesTheListAndARefusedStartLeaves) {
    loom::ScopedLogCapture log;
    States states;
    auto match = SessionMatchmakingService::Local_TryStartQuickMatchAsync("");
    ASSERT_TRUE(Finish(match, 1200));
    ASSERT_TRUE(match.Result());
    auto* room = handler->mainGame()->Runner();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->gameMode(), GameMode::Host);
    SessionProps listed(room->sessionInfo().properties);
    EXPECT_TRUE(listed.IsQuickMatch);
    ASSERT_TRUE(listed.RoomName);
    EXPECT_EQ(listed.RoomName->size(), 6u);
    EXPECT_EQ(states.seen.back(), EMatchmakingState::WaitingForPlayers);
    auto* service = SessionMatchmakingService::Instance();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->State(), EMatchmakingState::WaitingForPlayers);

    // Ten seconds of waiting, then the countdown takes the room off the list.
    for (int i = 0; i < 800 && service->State() == EMatchmakingState::WaitingForPlayers; ++i)
        engine.RunFrames(1);
    EXPECT_EQ(service->State(), EMatchmakingState::Countdown);
    EXPECT_TRUE(SessionProps(room->sessionInfo().properties).InGame);
    // No backend answers here: the refused start leaves the room.
    for (int i = 0; i < 1200 && handler->mainGame()->Runner(); ++i) engine.RunFrames(1);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error,
                              "SessionMatchmakingService: Server unable to call game start API!"));
    EXPECT_EQ(handler->mainGame()->Runner(), nullptr);
    EXPECT_EQ(states.seen.back(), EMatchmakingState::Idle);
}

TEST_F(RoomServices, ATargetWithoutAnOpenRoomCreatesNothing) {
    States states;
    auto match = SessionMatchmakingService::Local_TryStartQuickMatchAsync("NOSUCH");
    ASSERT_TRUE(Finish(match, 1200));
    EXPECT_FALSE(match.Result());
    EXPECT_EQ(handler->mainGame()->Runner(), nullptr);
    EXPECT_EQ(states.seen.back(), EMatchmakingState::Idle);
    // Without a room service the timers read as nothing passed.
    EXPECT_EQ(SessionMatchmakingService::GetSecondsSinceRoomCreated(), 0);
    EXPECT_EQ(SessionMatchmakingService::GetGameCountdownSecondsLeft(), "00:00");
}

TEST_F(ForeignRoom, ALowerCaseTeamCodeJoinsAndBadCodesSayWhy) {
    SessionProps team;
    team.RoomName = MatchmakingUtilities::ListedTeamRoomName("AB3XK9");
    OpenRoom("team", team);
    devices.RunFrames(5);
    auto in = devices.Enter(kLocal);

    struct Case {
        std::string code;
        std::string error;
    };
    for (const Case& c :
         {Case{"", "Room code cannot be empty"}, Case{"AB3XK", "Room code must have 6 characters"},
          Case{"AB3XK99", "Room code must have 6 characters"},
          Case{"ZZZZZZ", "Unable to find room with code ZZZZZZ"}}) {
        auto join = SessionTeamRoomService::Local_TryJoinRoomAsync(c.code);
        ASSERT_TRUE(Finish(join)) << c.code;
        EXPECT_FALSE(join.Result().IsSuccess) << c.code;
        EXPECT_EQ(join.Result().ErrorMessage, c.error);
        EXPECT_EQ(handler->mainGame()->Runner(), nullptr);
    }

    auto join = SessionTeamRoomService::Local_TryJoinRoomAsync("ab3xk9");
    ASSERT_TRUE(Finish(join));
    EXPECT_TRUE(join.Result().IsSuccess) << join.Result().ErrorMessage;
    auto* room = handler->mainGame()->Runner();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->sessionInfo().name, ListedName("team"));
    EXPECT_TRUE(SessionTeamRoomService::IsCurrentlyInRoomAndIdleState());
}

TEST_F(RoomServices, ATeamRoomHostIsListedUnderADigestAndLeavesOnlyWhileIdle) {
    auto create = SessionTeamRoomService::Local_TryCreateNewRoomAsync();
    ASSERT_TRUE(Finish(create, 1200));
    ASSERT_TRUE(create.Result());
    auto* service = SessionTeamRoomService::Instance();
    ASSERT_NE(service, nullptr);
    const std::string code = service->RoomCode();
    ASSERT_EQ(code.size(), 6u);
    auto* room = handler->mainGame()->Runner();
    ASSERT_NE(room, nullptr);
    SessionProps listed(room->sessionInfo().properties);
    EXPECT_EQ(listed.RoomName, MatchmakingUtilities::ListedTeamRoomName(code));
    EXPECT_FALSE(listed.IsQuickMatch);

    SessionTeamRoomService::Server_StartCountdown();
    SessionTeamRoomService::Server_StartCountdown();  // a second start does nothing
    EXPECT_EQ(service->State(), ETeamRoomState::Countdown);
    EXPECT_FALSE(SessionTeamRoomService::IsCurrentlyInRoomAndIdleState());
    EXPECT_TRUE(SessionProps(room->sessionInfo().properties).InGame);
    auto leave = SessionTeamRoomService::Local_TryLeaveRoomAsync();
    ASSERT_TRUE(Finish(leave));
    EXPECT_FALSE(leave.Result());
    EXPECT_EQ(handler->mainGame()->Runner(), room);
}

}  // namespace
}  // namespace Quillmoor::Networking::testing
