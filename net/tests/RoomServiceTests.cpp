// Quick match and team rooms from the local player's side: finding, joining
// and creating rooms through the runner host, and the room codes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <variant>

#include "backend/client/API.h"
#include "core/hub/events/SessionEvents.h"
#include "net/LobbyConnectionManager.h"
#include "net/MainGameConnectionManager.h"
#include "net/MatchmakingUtilities.h"
#include "net/PlayerVerification.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/SessionMatchmakingService.h"
#include "net/SessionTeamRoomService.h"
#include "net/tests/DedicatedServerRoom.h"
#include "net/tests/NetTestFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/udp/UdpNetwork.h"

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

    // `verifier`: what the phone does with a joiner's Connect; none seats whoever comes.
    void OpenRoom(const std::string& id, SessionProps props,
                  std::shared_ptr<loom::net::ConnectVerifier> verifier = nullptr) {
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
        args.connectVerifier = std::move(verifier);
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
    EXPECT_TRUE(MatchmakingUtilities::IsRoomCode("ab3xk9"));
    for (const char* bad : {"", "AB3XK", "AB3XK99", "AB3XK0", "AB3XKI", "AB3XK-"})
        EXPECT_FALSE(MatchmakingUtilities::IsRoomCode(bad)) << bad;

    // A hint is 12 bits, the same for a code in any case; over many codes
    // every value turns up about equally often, so a hint narrows a guess to
    // some 2 x 10^5 of the 31^6 codes and no further.
    EXPECT_EQ(MatchmakingUtilities::TeamRoomHint("ab3xk9"), MatchmakingUtilities::TeamRoomHint("AB3XK9"));
    std::vector<int> seen(1 << MatchmakingUtilities::kTeamRoomHintBits, 0);
    for (int i = 0; i < 40960; ++i) {
        const int32_t hint =
            MatchmakingUtilities::TeamRoomHint(MatchmakingUtilities::GenerateRandomRoomCode());
        ASSERT_GE(hint, 0);
        ASSERT_LT(hint, 1 << MatchmakingUtilities::kTeamRoomHintBits);
        ++seen[hint];
    }
    EXPECT_LT(*std::max_element(seen.begin(), seen.end()), 40) << "about ten each";
    const std::string id = MatchmakingUtilities::RandomRoomId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_NE(id, MatchmakingUtilities::RandomRoomId());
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

TEST_F(RoomServices, QuickMatchWithoutAnOpenRoomHostsOneThatLeavesTheListAndStartsWithoutARoundRequest) {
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
    // A room a device hosts records no round: it starts without asking the
    // backend (none would answer here) and the host stays in it.
    const char* started = "a device's room records no round";
    for (int i = 0; i < 1200 && !log->Contains(loom::LogLevel::Info, started); ++i) engine.RunFrames(1);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Info, started));
    engine.RunFrames(30);
    EXPECT_FALSE(log->Contains(loom::LogLevel::Error, "Server unable to call game start API!"));
    EXPECT_EQ(handler->mainGame()->Runner(), room);
    EXPECT_EQ(service->State(), EMatchmakingState::StartingGame);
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
    team.RoomName = MatchmakingUtilities::RandomRoomId();
    team.TeamRoomHint = MatchmakingUtilities::TeamRoomHint("AB3XK9");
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

// A team room this device hosts seats only who typed its code, as a
// server's does: a Connect without a code, or with another code of the same
// hint, is refused; the code in any case is seated, a join ticket beside it
// or not; five wrong codes from one sender bar it, the right code then too.
TEST_F(ForeignRoom, ATeamRoomThisDeviceHostsSeatsOnlyWhoTypedItsCode) {
    std::string code, session;
    {
        auto in = devices.Enter(kLocal);
        auto create = SessionTeamRoomService::Local_TryCreateNewRoomAsync();
        ASSERT_TRUE(Finish(create));
        ASSERT_TRUE(create.Result());
        ASSERT_NE(SessionTeamRoomService::Instance(), nullptr);
        code = SessionTeamRoomService::Instance()->RoomCode();
        ASSERT_NE(handler->mainGame()->Runner(), nullptr);
        EXPECT_EQ(handler->mainGame()->Runner()->gameMode(), GameMode::Host);
        session = handler->mainGame()->Runner()->sessionInfo().name;
    }
    std::string sameHint;
    for (int i = 0; i < 1000000 && sameHint.empty(); ++i) {
        const std::string other = MatchmakingUtilities::GenerateRandomRoomCode();
        if (other != code &&
            MatchmakingUtilities::TeamRoomHint(other) == MatchmakingUtilities::TeamRoomHint(code))
            sameHint = other;
    }
    ASSERT_FALSE(sameHint.empty());
    std::string lower = code;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    // Another device's Connect with `credentials`; it leaves again once seated.
    auto join = [&](std::string credentials) {
        auto in = devices.Enter(kForeign);
        auto* runner =
            loom::GameObject::Create("Joiner", scenes[kForeign])->AddComponent<loom::net::NetworkRunner>();
        loom::net::StartGameArgs args;
        args.gameMode = GameMode::Client;
        args.sessionName = session;
        args.scene = scenes[kForeign];
        args.network = &net;
        args.credentials = std::move(credentials);
        auto start = runner->StartGame(args);
        EXPECT_TRUE(Finish(start, 600));
        const loom::net::StartGameResult result =
            start.IsCompleted() ? start.Result() : loom::net::StartGameResult{};
        if (runner->IsValid()) runner->Shutdown(true);
        devices.RunFrames(10);
        return result;
    };
    struct Case {
        const char* what;
        std::string credentials;
        bool seated;
        loom::net::ShutdownReason refusal;
    };
    const auto failed = loom::net::ShutdownReason::AuthenticationFailed;
    for (const Case& c : {
             Case{"no code", "", false, loom::net::ShutdownReason::InvalidAuthentication},
             Case{"a code of the same hint", EncodeConnectCredentials({"", sameHint}), false, failed},
             Case{"the code in lower case", EncodeConnectCredentials({"", lower}), true, {}},
             Case{"the code beside a ticket", EncodeConnectCredentials({"ticket", code}), true, {}},
         }) {
        const loom::net::StartGameResult result = join(c.credentials);
        EXPECT_EQ(result.ok, c.seated) << c.what;
        if (!c.seated) {
            EXPECT_EQ(result.shutdownReason, c.refusal) << c.what;
        }
    }
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(join(EncodeConnectCredentials({"", sameHint})).ok);
    const loom::net::StartGameResult barred = join(EncodeConnectCredentials({"", code}));
    EXPECT_FALSE(barred.ok) << "five wrong codes bar their sender";
    EXPECT_EQ(barred.shutdownReason, failed);
}

TEST_F(RoomServices, ATeamRoomHostIsListedUnderARandomIdAndAHintAndLeavesOnlyWhileIdle) {
    auto create = SessionTeamRoomService::Local_TryCreateNewRoomAsync();
    ASSERT_TRUE(Finish(create, 1200));
    ASSERT_TRUE(create.Result());
    auto* service = SessionTeamRoomService::Instance();
    ASSERT_NE(service, nullptr);
    const std::string code = service->RoomCode();
    ASSERT_EQ(code.size(), 6u);
    auto* room = handler->mainGame()->Runner();
    ASSERT_NE(room, nullptr);
    // The listing names the room at random and holds only the code's hint.
    SessionProps listed(room->sessionInfo().properties);
    EXPECT_EQ(listed.TeamRoomHint, MatchmakingUtilities::TeamRoomHint(code));
    ASSERT_TRUE(listed.RoomName);
    EXPECT_EQ(listed.RoomName->size(), 32u);
    for (const auto& [key, value] : room->sessionInfo().properties) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            EXPECT_EQ(text->find(code), std::string::npos) << key << " shows the code";
        }
    }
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

// A team room's server seats only who typed its code. A wrong code is
// refused; five wrong within a minute bar that host for ten minutes, and its
// next Connects are refused before they are read (the right code, or bytes
// that are no credentials at all); another host, or one whose wrong codes
// are spread over more than a minute, is not barred; the bar lifts after ten
// minutes. A Connect that passes the lock goes on to the account check.
TEST_F(RoomServices, ATeamRoomsServerRefusesWrongCodesAndBarsAHostAfterFiveInAMinute) {
    double now = 1000;
    TeamRoomLock::clock = [&now] { return now; };
    // What passes the lock goes on to the account check, here to a backend
    // nobody answers on.
    APIs::API::SetBaseURLs("https://127.0.0.1:9", "https://127.0.0.1:9");
    TeamRoomLock::Set("ab3xk9");
    auto* runner = loom::GameObject::Create("Room", scene)->AddComponent<loom::net::NetworkRunner>();
    AccountVerifier verifier;
    enum class Seen { Wrong, Barred, PassedOn };
    auto connect = [&](const std::string& host, const std::string& credentials) {
        loom::ScopedLogCapture log;
        auto verdict = std::make_shared<std::optional<loom::net::ConnectVerdict>>();
        verifier.Verify(*runner, host, credentials, [verdict](loom::net::ConnectVerdict v) { *verdict = v; });
        if (log->Contains(loom::LogLevel::Warning, "from a barred host")) {
            EXPECT_TRUE(*verdict && (*verdict)->reason == loom::net::ShutdownReason::AuthenticationFailed);
            return Seen::Barred;
        }
        if (log->Contains(loom::LogLevel::Warning, "a wrong team-room code")) {
            EXPECT_TRUE(*verdict && (*verdict)->reason == loom::net::ShutdownReason::AuthenticationFailed);
            return Seen::Wrong;
        }
        return Seen::PassedOn;
    };
    auto code = [](const std::string& typed) { return EncodeConnectCredentials({"token-of-ann", typed}); };
    struct Step {
        double wait;
        std::string host, credentials;
        Seen seen;
    };
    const Step steps[] = {
        {0, "10.0.0.1", code("ZZZZZZ"), Seen::Wrong},
        {1, "10.0.0.1", code(""), Seen::Wrong},
        {1, "10.0.0.1", code("AB3XK8"), Seen::Wrong},
        {1, "10.0.0.1", code("AB3XK9 "), Seen::Wrong},
        {1, "10.0.0.2", code("AB3XK9"), Seen::PassedOn},
        {1, "10.0.0.1", code("ZZZZZZ"), Seen::Wrong},  // the fifth
        {1, "10.0.0.1", code("AB3XK9"), Seen::Barred},
        {1, "10.0.0.1", "not credentials", Seen::Barred},
        {1, "10.0.0.2", code("ab3xk9"), Seen::PassedOn},
        {0, "10.0.0.3", code("ZZZZZZ"), Seen::Wrong},
        {20, "10.0.0.3", code("ZZZZZZ"), Seen::Wrong},
        {20, "10.0.0.3", code("ZZZZZZ"), Seen::Wrong},
        {21, "10.0.0.3", code("ZZZZZZ"), Seen::Wrong},
        {20, "10.0.0.3", code("ZZZZZZ"), Seen::Wrong},
        {1, "10.0.0.3", code("AB3XK9"), Seen::PassedOn},
        {500, "10.0.0.1", code("AB3XK9"), Seen::Barred},  // 585 s after the fifth
        {20, "10.0.0.1", code("AB3XK9"), Seen::PassedOn},
    };
    int i = 0;
    for (const Step& step : steps) {
        now += step.wait;
        EXPECT_EQ(connect(step.host, step.credentials), step.seen) << "step " << i;
        ++i;
    }
    TeamRoomLock::Set({});
    EXPECT_EQ(connect("10.0.0.4", code("ZZZZZZ")), Seen::PassedOn) << "a room without a code has no lock";
    TeamRoomLock::clock = nullptr;
    engine.RunFrames(30);
    APIs::API::ResetForTests();
}

#if defined(QUILLMOOR_EXE) && defined(QUILLMOOR_NETCLIENT) && defined(QUILLMOOR_NETPEER)

// A phone hosting a room as any host could: it seats whoever comes and
// keeps what each Connect carried.
struct KeptConnects final : loom::net::ConnectVerifier {
    void Verify(loom::net::NetworkRunner&, const std::string&, std::string credentials,
                std::function<void(loom::net::ConnectVerdict)> answer) override {
        kept.push_back(std::move(credentials));
        answer(loom::net::ConnectVerdict::Accept("joiner " + std::to_string(kept.size())));
    }
    std::vector<std::string> kept;
};

// The device signed in joins the quick-match room another phone hosts: its
// Connect carries a join ticket the backend issued for that very room, not
// its access token, so the phone holds nothing to sign in with; and the
// phone, without the servers' key, cannot redeem the ticket either.
TEST_F(ForeignRoom, APhoneHostingTheRoomIsHandedAJoinTicketForItAndNeverTheJoinersToken) {
    loom::http::testing::LoopbackServer backend;
    std::atomic<int> starts{0};
    JoinTicketBook tickets;
    backend.SetHandler(StartsEveryRound(starts, nullptr, nullptr, &tickets));
    auto phone = std::make_shared<KeptConnects>();
    SessionProps open;
    open.RoomName = "OPEN01";
    open.IsQuickMatch = true;
    OpenRoom("open", open, phone);
    devices.RunFrames(5);
    {
        auto in = devices.Enter(kLocal);
        loom::http::Client::Shared().SetCaFile(backend.certificateFile());
        APIs::API::ResetForTests();
        APIs::API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
        APIs::API::AccessToken = TokenOf("0xANN");
        auto match = SessionMatchmakingService::Local_TryStartQuickMatchAsync("");
        // The backend answers from its own thread: frames at a real pace.
        for (int i = 0; i < 1500 && !match.IsCompleted(); ++i) {
            devices.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(match.IsCompleted());
        EXPECT_TRUE(match.Result());
        auto* room = handler->mainGame()->Runner();
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->gameMode(), GameMode::Client);
    }
    ASSERT_EQ(phone->kept.size(), 1u);
    const std::string& carried = phone->kept[0];
    EXPECT_EQ(carried.find(TokenOf("0xANN")), std::string::npos) << "the token stays on the device";
    auto decoded = DecodeConnectCredentials(carried);
    ASSERT_TRUE(decoded);
    const std::vector<std::string> issued = tickets.Issued();
    ASSERT_EQ(issued.size(), 1u);
    EXPECT_EQ(decoded->joinTicket, issued[0]);
    EXPECT_EQ(tickets.tickets[issued[0]].session, ListedName("open")) << "good for this room only";
    for (const auto& request : backend.Requests()) {
        EXPECT_EQ(request.target.rfind("/game/s_", 0), std::string::npos) << "nobody redeemed it";
        if (request.target == "/game/join_ticket") {
            EXPECT_EQ(request.Header("Authorization"), TokenOf("0xANN"));
        }
    }
    {
        auto in = devices.Enter(kLocal);
        APIs::API::ResetForTests();
        loom::http::Client::Shared().SetCaFile("");
    }
}

// This device against the executable as a dedicated server over UDP: the
// device's runner host finds the server's room in the directory's list and
// joins it with its token, as a phone does.
class ServerRooms : public NetFixture {
protected:
    void TearDown() override {
        handler->ShutdownAllRunners();
        PumpRealFrames([] { return false; }, 10);
        GameHandler::network = &net;
        udp.reset();
        APIs::API::ResetForTests();
        loom::http::Client::Shared().SetCaFile("");
    }
    // Opens the server's room with `args` and this device's network, backend
    // and sign-in as `account`.
    void Open(const std::vector<std::string>& args, const std::string& account) {
        ASSERT_TRUE(room.Open(procs, args));
        SignIn(account);
    }
    // This device's network, backend and sign-in as `account`.
    void SignIn(const std::string& account) {
        loom::net::udp::UdpNetworkSettings settings;
        settings.directory.address = std::getenv("QUILLMOOR_DIRECTORY_URL");
        udp = std::make_unique<loom::net::udp::UdpNetwork>(settings);
        GameHandler::network = udp.get();
        loom::http::Client::Shared().SetCaFile(room.backend.certificateFile());
        APIs::API::ResetForTests();
        APIs::API::SetBaseURLs(room.backend.baseUrl(), room.backend.baseUrl());
        APIs::API::AccessToken = TokenOf(account);
    }
    // Frames at the pace of the wall clock: the other processes run on it.
    bool PumpRealFrames(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            engine.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return done();
    }
    template <class T>
    bool FinishReal(const loom::Task<T>& task, int frames = 60 * 30) {
        return PumpRealFrames([&] { return task.IsCompleted(); }, frames);
    }

    DedicatedServerRoom room{"server-rooms"};
    Processes procs{room.dir};
    std::unique_ptr<loom::net::udp::UdpNetwork> udp;
};

// A server launched with -QuickMatch lists its room for quick match: the
// device joins it instead of hosting, the room waits from that join, counts
// down, and the server (not the device) asks the backend for the round with
// its key; the device hears its start.
TEST_F(ServerRooms, QuickMatchJoinsADedicatedServersRoomWhoseServerAsksForTheRound) {
    ASSERT_NO_FATAL_FAILURE(
        Open({"-RoomName", "Lounge", "-QuickMatch", "-PlanetID", "1", "-BiomeID", "2"}, "0xANN"));
    auto match = SessionMatchmakingService::Local_TryStartQuickMatchAsync("");
    ASSERT_TRUE(FinishReal(match)) << room.Logs("none");
    ASSERT_TRUE(match.Result()) << Read(room.serverLog());
    auto* runner = handler->mainGame()->Runner();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->gameMode(), GameMode::Client) << "joined, not hosted";
    EXPECT_EQ(runner->sessionInfo().name, ListedName(room.id));
    EXPECT_TRUE(Contains(room.serverLog(), "AccountVerifier: verified account 0xANN", 200));
    // Ten seconds' wait from the join and five of countdown.
    ASSERT_TRUE(PumpRealFrames(
        [&] {
            auto* session = Session::HasInstance() ? Session::Instance() : nullptr;
            auto* mine = session ? session->GetRoomPlayer(runner->localPlayer()) : nullptr;
            return mine && mine->FetchedGameStartAPI();
        },
        60 * 40))
        << Read(room.serverLog());
    EXPECT_EQ(room.gameStarts, 1);
    EXPECT_EQ(room.startedAccounts.Get(), std::vector<std::string>{"0xANN"});
    for (const auto& request : room.backend.Requests()) {
        if (request.target.rfind("/game/s_start/", 0) == 0) {
            EXPECT_EQ(request.Header("Authorization"), "server-key") << "only the server asks, with its key";
        }
    }
}

// Two devices, each with its own device folder and account, press quick
// match at once: both land in the one room the -QuickMatch server lists. The
// server seats each under the account the backend names for its token,
// starts one round for the two of them, and sees each leave.
TEST_F(ServerRooms, TwoDevicesQuickMatchIntoTheServersOneRoomEachUnderItsOwnAccount) {
    ASSERT_TRUE(room.Open(procs, {"-RoomName", "Lounge", "-QuickMatch", "-PlanetID", "1", "-BiomeID", "2"}));
    const std::map<std::string, std::string> accounts = {{"ann", "0xANN"}, {"ben", "0xBEN"}};
    std::vector<Processes::Child*> devices;
    for (const auto& [who, account] : accounts)
        devices.push_back(&room.Client(
            procs, who, {"--quick-match", "1", "--play", "1", "--walk", "0", "--account", account}));
    for (const auto& [who, account] : accounts) {
        ASSERT_TRUE(WaitLines(room.out(who), "quick match joined " + ListedName(room.id), 1, 1500))
            << room.Logs(who);
        EXPECT_TRUE(Contains(room.serverLog(), "AccountVerifier: verified account " + account, 200));
    }
    // The server's view: each of its players seated under its own account
    // (the room's own bookkeeping logs a leave again, without one).
    auto seated = [&](const std::string& event) {
        std::multiset<std::string> seen;
        const std::string log = Read(room.serverLog());
        for (size_t at = log.find(event); at != std::string::npos; at = log.find(event, at + 1)) {
            const size_t opens = log.find("(account ", at), ends = log.find('\n', at);
            if (opens < ends) seen.insert(log.substr(opens + 9, log.find(')', opens) - opens - 9));
        }
        return seen;
    };
    auto bothSeated = [&](const std::string& event) {
        for (int i = 0; i < 1500 && seated(event).size() < accounts.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return seated(event);
    };
    EXPECT_EQ(bothSeated("OnPlayerJoined: "), (std::multiset<std::string>{"0xANN", "0xBEN"}))
        << Read(room.serverLog());
    size_t joins = 0;
    const std::string log = Read(room.serverLog());
    for (size_t at = log.find("OnPlayerJoined: "); at != std::string::npos;
         at = log.find("OnPlayerJoined: ", at + 1))
        ++joins;
    EXPECT_EQ(joins, 2u) << "no player without an account";
    // Ten seconds' wait from the first join and five of countdown, then the
    // round starts on both.
    for (const auto& [who, account] : accounts) {
        ASSERT_TRUE(WaitLines(room.out(who), "started", 1, 2000)) << room.Logs(who);
        EXPECT_TRUE(WaitLines(room.out(who), "scene GameScene", 1, 1000)) << room.Logs(who);
    }
    EXPECT_EQ(room.gameStarts, 1) << "one room, one round";
    std::vector<std::string> started = room.startedAccounts.Get();
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<std::string>{"0xANN", "0xBEN"}));

    for (auto* device : devices) {
        kill(device->pid, SIGTERM);
        ASSERT_TRUE(Processes::WaitExit(*device, 500));
        EXPECT_EQ(ExitCode(*device), 0);
    }
    EXPECT_EQ(bothSeated("OnPlayerLeft: "), (std::multiset<std::string>{"0xANN", "0xBEN"}))
        << Read(room.serverLog());
}

#ifdef QUILLMOOR_POOL
// The machine's pool keeps two idle servers listed for quick match, one
// process per room: the device's quick match lands on one of them, the pool
// sees it taken and starts a third; the taken one ends after its player
// left and is reaped; SIGTERM stops the pool and every server with it.
TEST_F(ServerRooms, ThePoolKeepsIdleQuickMatchServersAndReplacesTheTakenOne) {
    setenv("QUILLMOOR_EMPTY_SECONDS", "1", 1);
    ASSERT_TRUE(room.OpenDirectory(procs));
    auto& pool = procs.Start(
        QUILLMOOR_POOL, "pool",
        {"--idle", "2", "--max", "3", "--prefix", room.id, "--logs", room.dir.string(), "--program",
         QUILLMOOR_EXE, "--", "-RoomName", "Lounge", "-PlanetID", "1", "-BiomeID", "2"});
    unsetenv("QUILLMOOR_EMPTY_SECONDS");
    DedicatedServerRoom::UseClientContent();
    const fs::path poolLog = room.dir / "pool.err";
    auto serverLog = [&](int k) { return room.dir / (room.id + "-" + std::to_string(k) + ".log"); };
    for (int k : {1, 2})
        ASSERT_TRUE(Contains(serverLog(k), "is listed at the directory", 3000)) << Read(poolLog);
    EXPECT_FALSE(fs::exists(serverLog(3))) << "two idle servers, no more";
    SignIn("0xANN");

    auto match = SessionMatchmakingService::Local_TryStartQuickMatchAsync("");
    ASSERT_TRUE(FinishReal(match)) << Read(poolLog);
    ASSERT_TRUE(match.Result()) << Read(poolLog);
    auto* runner = handler->mainGame()->Runner();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->gameMode(), GameMode::Client) << "joined a pool's server, not hosted";
    const std::string joined = runner->sessionInfo().name;
    const int taken = joined == ListedName(room.id + "-1") ? 1 : joined == ListedName(room.id + "-2") ? 2 : 0;
    ASSERT_NE(taken, 0) << joined;
    const std::string id = room.id + "-" + std::to_string(taken);
    // Frames go on while the pool sees it: the device stays in its room.
    ASSERT_TRUE(PumpRealFrames(
        [&] { return Read(poolLog).find("server " + id + " is taken") != std::string::npos; }, 60 * 20))
        << Read(poolLog);
    ASSERT_TRUE(PumpRealFrames(
        [&] { return Read(serverLog(3)).find("is listed at the directory") != std::string::npos; }, 60 * 60))
        << Read(poolLog);

    handler->ShutdownAllRunners();
    PumpRealFrames([] { return false; }, 10);
    EXPECT_TRUE(Contains(poolLog, "server " + id + " ended (exit 0)", 1500))
        << Read(poolLog) << Read(serverLog(taken));
    EXPECT_FALSE(fs::exists(serverLog(4))) << "still two idle: the ended one was taken";

    kill(pool.pid, SIGTERM);
    ASSERT_TRUE(Processes::WaitExit(pool, 1500)) << Read(poolLog);
    EXPECT_EQ(ExitCode(pool), 0);
    const std::string said = Read(poolLog);
    EXPECT_NE(said.find("pool: SIGTERM: stopping 2 servers"), std::string::npos) << said;
    EXPECT_NE(said.find("pool: every server ended; stopping"), std::string::npos) << said;
}
#endif

// A server's team room takes its code from its launch setting and lists
// only a random id and the code's hint. A code of the same hint is refused,
// the right one joins. (The server closes its room once its player leaves;
// the bar after five wrong codes is shown on the verifier above.)
TEST_F(ServerRooms, ATeamRoomRefusesAWrongCodeOfTheSameHintAndSeatsTheRightOne) {
    setenv("QUILLMOOR_TEAM_ROOM_CODE", "AB3XK9", 1);
    Open({"-RoomName", "Lounge"}, "0xANN");
    unsetenv("QUILLMOOR_TEAM_ROOM_CODE");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Contains(room.serverLog(), "the room is a team room, listed as", 200))
        << Read(room.serverLog());
    // What the directory lists of it.
    const int32_t updates = GameHandler::SessionListUpdateCount();
    auto lobby = GameHandler::TryConnectLobbyAsync();
    ASSERT_TRUE(FinishReal(lobby) && lobby.Result());
    auto listed = GameHandler::WaitUntilSessionListUpdatedAsync(updates);
    ASSERT_TRUE(FinishReal(listed) && listed.Result());
    ASSERT_EQ(GameHandler::SessionList().size(), 1u);
    const SessionProps props(GameHandler::SessionList()[0].properties);
    EXPECT_EQ(props.TeamRoomHint, MatchmakingUtilities::TeamRoomHint("AB3XK9"));
    EXPECT_NE(props.RoomName, std::optional<std::string>("Lounge"));
    for (const auto& [key, value] : GameHandler::SessionList()[0].properties) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            EXPECT_EQ(text->find("AB3XK9"), std::string::npos) << key;
        }
    }
    auto closing = GameHandler::DisconnectGameSessionAsync(EGameSessionType::Lobby);
    ASSERT_TRUE(FinishReal(closing));

    auto join = [&](const std::string& code) {
        auto joining = SessionTeamRoomService::Local_TryJoinRoomAsync(code);
        EXPECT_TRUE(FinishReal(joining, 60 * 40)) << code;
        return joining.IsCompleted() && joining.Result().IsSuccess;
    };
    // AAAEJ2 has the hint of AB3XK9.
    ASSERT_EQ(MatchmakingUtilities::TeamRoomHint("AAAEJ2"), props.TeamRoomHint);
    EXPECT_FALSE(join("AAAEJ2"));
    EXPECT_TRUE(Contains(room.serverLog(), "a wrong team-room code", 200));
    EXPECT_EQ(handler->mainGame()->Runner(), nullptr);
    ASSERT_TRUE(join("ab3xk9")) << Read(room.serverLog());
    EXPECT_TRUE(Contains(room.serverLog(), "AccountVerifier: verified account 0xANN", 200));
    EXPECT_EQ(Read(room.serverLog()).find("AB3XK9"), std::string::npos) << "the code is never logged";
}

#endif

}  // namespace
}  // namespace Quillmoor::Networking::testing
