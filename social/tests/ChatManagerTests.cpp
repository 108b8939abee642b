// One player's chat manager against an in-process chat service, with other
// players speaking straight to the service: commands by sender, "/msg"
// parsing, presence by game state, the public history and chat bubbles.

#include <gtest/gtest.h>

#include "backend/client/API.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/Logger.h"
#include "net/context/GameContext.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "social/chat/ChatManager.h"
#include "social/friends/FriendEvents.h"

using namespace Quillmoor;
using Quillmoor::Attribute::EGameState;
using namespace std::chrono_literals;

namespace {

// Keeps messages of level Error and drops the rest, so a test can state exactly how many errors a
// step may log. It is shared with the log from SetUp to TearDown, and a test that counts clears it
// first.
struct ErrorSink : loom::LogSink {
    std::vector<std::string> errors;
    void Write(const loom::LogRecord& r) override {
        if (r.level == loom::LogLevel::Error) errors.push_back(r.message);
    }
};

// Alice is the player under test and runs through a real ChatManager. Bob, carol and alice's
// second device are bare connection ids on the service, so a test can send whatever text it likes
// in their names. Bob is alice's friend and carol is not; the case tables below rest on that
// difference.
struct ChatManagerTest : ::testing::Test {
    void SetUp() override {
        loom::Log::SetStderrEnabled(false);
        loom::Log::AddSink(sink);
        loom::chat::ChatLimits limits;
        // The history test publishes 101 lines in one tight loop and needs them all accepted, so
        // the rate limit is set far above that.
        limits.linesPerSecond = 1000;
        service = std::make_shared<loom::chat::ChatService>(
            [](const std::string& token) -> std::optional<std::string> {
                // A token is "t-" and the user name: "t-bob" signs in as bob, while "forged" lacks
                // the prefix and is refused.
                if (token.rfind("t-", 0) != 0) return std::nullopt;
                return token.substr(2);
            },
            limits);
        loom::chat::InProcessChatNetwork::Instance().Host("unit", service);
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        hub = &loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>()->GetMessageHub();
        UserRuntimeData::Initialize();
        APIProfile profile;
        profile.username = "alice";
        profile.display_name = "Alice";
        profile.address = "0xalice";
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
        // The profile and the token must name the same user, since the service takes alice's name
        // from the token and the client takes it from the profile.
        APIs::API::AccessToken = std::string("t-alice");
        FriendRuntimeData::FriendDataList = std::vector<FriendData>{Bob()};
        chat = loom::GameObject::Create("Chat")->AddComponent<ChatManager>();
        chat->chatAppSettings.Server = "inprocess://unit";
        ChatManager::InitInstance();
        hub->Publish(ConnectChatEvent{});
        Frames(3);
        // Connecting takes some frames after the event. If it fails, the fatal assertion in SetUp
        // keeps the test body from running against a client that cannot chat.
        ASSERT_TRUE(ChatManager::CanChat());
        bob = service->Connect("t-bob")->id;
        carol = service->Connect("t-carol")->id;
        // A second connection under alice's own name, for lines that come from the player herself
        // on another device.
        aliceElsewhere = service->Connect("t-alice")->id;
        for (auto* c : {&bob, &carol}) service->Subscribe(*c, "Public123", 0);
        // The recorders are hooked up after the connection stands, so events published while
        // connecting do not enter the counts.
        tokens.push_back(
            hub->Subscribe<ReceiveLineEvent>([this](ReceiveLineEvent& e) { lines.push_back(e.Context); }));
        tokens.push_back(hub->Subscribe<RequestFetchPendingList>([this] { ++pendingFetches; }));
        // Keeps the success callback instead of calling it: no friend logic runs in this fixture,
        // so the test itself decides when the fetch has succeeded.
        tokens.push_back(hub->Subscribe<RequestFetchFriendListEvent>(
            [this](RequestFetchFriendListEvent& e) { fetches.push_back(e.OnFetchFriendListSuccess); }));
        tokens.push_back(hub->Subscribe<UpdateFriendStateEvent>(
            [this](UpdateFriendStateEvent& e) { states.push_back(e); }));
        tokens.push_back(hub->Subscribe<ReceiveGameInvitationEvent>(
            [this](ReceiveGameInvitationEvent&) { ++invitations; }));
        // Throws away what bob has received so far, so a test's first look at his queue shows what
        // the test caused.
        Drain(bob);
    }
    void TearDown() override {
        // Unsubscribing has to come first. The handlers capture the fixture, and one test adds a
        // handler that captures a local counter which no longer exists by now, so the disconnect
        // that follows must not reach them.
        hub->Unsubscribe(tokens);
        chat->DisconnectChat();
        // The client has let go of the service before its name is removed, and the next test can
        // host a fresh one as "unit".
        loom::chat::InProcessChatNetwork::Instance().Remove("unit");
        loom::Log::RemoveSink(sink);
        loom::Log::SetStderrEnabled(true);
    }

    static FriendData Bob() { return FriendData("bob", "Bob", "0xbob", {}); }
    // The chat manager works frame by frame: what the service holds for alice shows up in the
    // recorders after frames have run, so tests step the engine before they check.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame();
    }
    // Polls without waiting and takes the events out of the queue, so a second call returns what
    // has arrived since. A connection for which the service returns no event list reads as an
    // empty one.
    std::vector<loom::chat::ChatEvent> Drain(const std::string& connection) {
        auto events = service->Poll(connection, 0ms);
        return events ? *events : std::vector<loom::chat::ChatEvent>{};
    }
    // The private envelopes that reached `connection`, from alice.
    std::vector<ChatMessageContext> FromAlice(const std::string& connection) {
        std::vector<ChatMessageContext> out;
        for (const auto& e : Drain(connection)) {
            if (e.kind == loom::chat::ChatEvent::Kind::PrivateMessage && e.sender == "alice") {
                out.push_back(ChatMessageContext::FromJson(e.message));
            }
        }
        return out;
    }
    // Sends a system envelope to alice. The connection and the user named inside are separate
    // arguments, so a test can make them disagree. It returns void because ASSERT_EQ needs that,
    // and the two frames at the end let alice handle the command before the caller checks.
    void Command(const std::string& from, const std::string& fromUser, const std::string& command,
                 const std::string& content = {}) {
        ChatMessageContext c(EChatType::System, FriendData(fromUser, fromUser, "0x" + fromUser, {}), 1);
        c.WithChatCommand(command).WithContent(content);
        ASSERT_EQ(service->SendPrivate(from, "alice", c.ToJson()), loom::chat::ChatError::None);
        Frames(2);
    }

    // Declared first, so it exists before SetUp creates game objects and is destroyed after the
    // other members. The raw hub and chat pointers below refer to components of those objects and
    // are not deleted here.
    loom::Engine engine;
    std::shared_ptr<ErrorSink> sink = std::make_shared<ErrorSink>();
    std::shared_ptr<loom::chat::ChatService> service;
    IMessageHub* hub = nullptr;
    ChatManager* chat = nullptr;
    std::string bob, carol, aliceElsewhere;
    TokenList tokens;
    std::vector<ChatMessageContext> lines;
    int pendingFetches = 0, invitations = 0;
    std::vector<std::function<void()>> fetches;
    std::vector<UpdateFriendStateEvent> states;
};

// Each row sends one command and checks all counters, so a reaction of the wrong kind fails as
// well as a missing one. Requests to add or accept matter from someone who is not yet a friend;
// deleting, asking for a state and inviting need a friend. A friend state is passed on even for
// carol, as the friend list logic itself ignores states of people it does not know. Alice's own
// device triggers nothing.
TEST_F(ChatManagerTest, CommandsActOnlyForTheSendersTheyAreMeantFor) {
    SessionProps props;
    props.RoomName = "room";
    const std::string invitation = GameInvitationMessage(props, "eu", 2).ToJson();
    const std::string state = FriendState(EOnlineStatus::Online, "eu", "2").ToJson();
    struct Case {
        const char* who;  // "bob" a friend, "carol" not, "self" alice's other device
        const char* command;
        std::string content;
        int pending, fetches, states, invitations, answers;  // answers: lines alice sends back
    } cases[] = {
        {"bob", "requestAddFriend", "", 0, 0, 0, 0, 0},
        {"carol", "requestAddFriend", "", 1, 0, 0, 0, 0},
        {"bob", "acceptFriendRequest", "", 0, 0, 0, 0, 0},
        {"carol", "acceptFriendRequest", "", 0, 1, 0, 0, 2},
        {"bob", "requestDeleteFriend", "", 0, 1, 0, 0, 0},
        {"carol", "requestDeleteFriend", "", 0, 0, 0, 0, 0},
        {"bob", "requestFriendState", "", 0, 0, 0, 0, 1},
        {"carol", "requestFriendState", "", 0, 0, 0, 0, 0},
        {"bob", "respondFriendState", state, 0, 0, 1, 0, 0},
        {"carol", "respondFriendState", state, 0, 0, 1, 0, 0},
        {"bob", "gameInvitation", invitation, 0, 0, 0, 1, 0},
        {"carol", "gameInvitation", invitation, 0, 0, 0, 0, 0},
        {"self", "requestAddFriend", "", 0, 0, 0, 0, 0},
        {"self", "gameInvitation", invitation, 0, 0, 0, 0, 0},
        {"bob", "noSuchCommand", "", 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " " + c.command);
        // Counters and records start from zero for each row, so a row's numbers do not depend on
        // the rows before it.
        pendingFetches = invitations = 0;
        fetches.clear();
        states.clear();
        sink->errors.clear();
        const std::string who = c.who;
        const std::string& from = who == "bob" ? bob : who == "carol" ? carol : aliceElsewhere;
        // For "self" the envelope names alice, which matches the connection. The row therefore
        // tests the command rule and not the dropping of lines that name another sender.
        Command(from, who == "self" ? "alice" : who, c.command, c.content);
        for (auto& action : fetches) action();  // the fetch of the friend logic succeeded
        // Gives anything the callbacks sent time to reach the other players before it is counted.
        Frames(2);
        EXPECT_EQ(pendingFetches, c.pending);
        EXPECT_EQ(static_cast<int>(fetches.size()), c.fetches);
        EXPECT_EQ(static_cast<int>(states.size()), c.states);
        EXPECT_EQ(invitations, c.invitations);
        // Alice's answers are looked for in the queue of the player who wrote. The "self" rows
        // look at bob's queue, where nothing may arrive.
        const std::string to = who == "carol" ? carol : bob;
        auto answers = FromAlice(to);
        Drain(aliceElsewhere);
        EXPECT_EQ(static_cast<int>(answers.size()), c.answers);
        if (!answers.empty()) {
            // The order counts: after carol's accept, alice first tells her own state and then
            // asks for carol's, which makes the two answers of that row. A plain state request
            // gets the first one alone.
            EXPECT_EQ(answers[0].ChatCommand, "respondFriendState");
            EXPECT_EQ(FriendState::FromJson(answers[0].Content).OnlineStatus, EOnlineStatus::Online);
        }
        if (answers.size() > 1) {
            EXPECT_EQ(answers[1].ChatCommand, "requestFriendState");
        }
        // Commands ignored because of their sender log no error; an unknown command logs exactly
        // one.
        EXPECT_EQ(sink->errors.size(), std::string(c.command) == "noSuchCommand" ? 1u : 0u);
        if (!sink->errors.empty()) {
            EXPECT_NE(sink->errors[0].find("ChatManager.ParseChatMessage: System ChatType: Did not handle "
                                           "chat command noSuchCommand!"),
                      std::string::npos);
        }
    }
}

// Channels 0 and 8 are accepted while -1 and 9 are not. Each refused row breaks one rule and keeps
// the other fields acceptable, so a failure points at a single check. The sender is bob, a friend,
// so no row is refused for its sender.
TEST_F(ChatManagerTest, InvitationsNeedAKnownRegionAChannelOfTheHubAndASaneRoomName) {
    struct Case {
        std::string region;
        int32_t channel;
        std::optional<std::string> room;
        bool shown;
    } cases[] = {{"eu", 0, "r", true},
                 {"eu", 8, "r", true},
                 {"mars", 1, "r", false},
                 {"", 1, "r", false},
                 {"eu", 9, "r", false},
                 {"eu", -1, "r", false},
                 {"eu", 1, std::nullopt, false},
                 {"eu", 1, "", false},
                 {"eu", 1, std::string(129, 'x'), false}};
    for (const auto& c : cases) {
        invitations = 0;
        SessionProps props;
        props.RoomName = c.room;
        Command(bob, "bob", "gameInvitation", GameInvitationMessage(props, c.region, c.channel).ToJson());
        EXPECT_EQ(invitations, c.shown ? 1 : 0) << c.region << " " << c.channel;
    }
    // The envelope is well formed and just its content is broken. The last row left the count at
    // 0, so it must still be 0 here, and the reading error must not escape from the frame.
    Command(bob, "bob", "gameInvitation", "{not json");
    EXPECT_EQ(invitations, 0);
}

// The name runs from the single space after "/msg" to the next space, and the rest is the text,
// unchanged: "/msg Bob  x" sends " x" to bob. With two spaces after "/msg" the name is empty and
// matches nobody. The prefix counts in lower case at the very start of the line; otherwise the
// whole line goes out as public.
TEST_F(ChatManagerTest, PrivateLinesGoToTheOneFriendOfThatDisplayName) {
    // Carol and dave have different user names but the same display name, which makes "Twin"
    // ambiguous.
    FriendRuntimeData::FriendDataList = std::vector<FriendData>{Bob(), FriendData("carol", "Twin", "0xc", {}),
                                                                FriendData("dave", "Twin", "0xd", {})};
    const auto dave = service->Connect("t-dave")->id;
    struct Case {
        std::string line;
        std::string privateTo;  // empty: no private line
        std::string text;
        bool isPublic;
    } cases[] = {
        {"/msg Bob", "", "", false},
        {"/msg Bob ", "", "", false},
        {"/msg Bob hi  there", "bob", "hi  there", false},
        {"/msg Bob  x", "bob", " x", false},
        {"/msg Nobody hi", "", "", false},
        {"/msg  Bob hi", "", "", false},
        {"/msg Twin hi", "", "", false},  // two friends share the name: sent to neither
        {"/MSG Bob hi", "", "", true},
        {"hello /msg Bob hi", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        lines.clear();
        // Takes the same way as a line typed by the player: through the hub to the chat manager,
        // then to the service and back.
        hub->Publish(SendLineEvent{c.line});
        Frames(2);
        auto toBob = FromAlice(bob);
        auto toCarol = FromAlice(carol);
        auto toDave = FromAlice(dave);
        // Checked for every row, so a line for bob or for the public that also reached one of the
        // twins privately would show.
        EXPECT_TRUE(toCarol.empty());
        EXPECT_TRUE(toDave.empty());
        if (c.privateTo.empty()) {
            EXPECT_TRUE(toBob.empty());
        } else {
            ASSERT_EQ(toBob.size(), 1u);
            EXPECT_EQ(toBob[0].Content, c.text);
            EXPECT_EQ(toBob[0].ChatType, EChatType::Private);
        }
        // Nothing shows on sending; the returned line shows once.
        const size_t expected = c.isPublic || !c.privateTo.empty() ? 1u : 0u;
        // Fatal, because the public branch below reads the first line. Rows that send nothing must
        // show nothing either, not even the typed text.
        ASSERT_EQ(lines.size(), expected);
        if (c.isPublic) {
            EXPECT_EQ(lines[0].Content, c.line);
        }
        Drain(bob);
        Drain(carol);
    }
}

// The rows run in order and depend on it. SocialHubInRoom leaves the status as it was: it stays 2
// after SocialHub and 4 after MainGame. Moving a row changes what that state is expected to give.
TEST_F(ChatManagerTest, PresenceFollowsTheGameState) {
    struct Case {
        EGameState state;
        int32_t status;
    } cases[] = {{EGameState::MainGame, 4},        {EGameState::HomeSpace, 2},
                 {EGameState::HomeSpaceInRoom, 3}, {EGameState::SocialHub, 2},
                 {EGameState::SocialHubInRoom, 2}, {EGameState::MainGame, 4},
                 {EGameState::SocialHubInRoom, 4}};
    EXPECT_EQ(service->StatusOf("alice"), 2) << "on line once connected";
    for (const auto& c : cases) {
        chat->OnCurrentGameSessionChanged(c.state);
        Frames(1);
        EXPECT_EQ(service->StatusOf("alice"), c.status) << static_cast<int>(c.state);
    }
}

TEST_F(ChatManagerTest, TheNewestHundredPublicLinesReplayAndStickersNeverReachABubble) {
    std::vector<std::string> bubble;
    // Bubbles are registered by user name, "bob", not by the display name "Bob". The callback
    // holds a reference to the local vector, so it is unregistered before the test ends.
    ChatManager::RegisterPlayerChatBubble("bob", [&](const std::string& t) { bubble.push_back(t); });
    for (int i = 0; i < 101; ++i) {
        ChatMessageContext c(EChatType::Public, Bob(), 1);
        c.WithContent(i == 99 ? "[#$sticker-cat" : i == 100 ? "wave$#]" : std::to_string(i));
        service->Publish(bob, "Public123", c.ToJson());
    }
    Frames(2);
    EXPECT_EQ(bubble.size(), 99u);
    EXPECT_EQ(bubble.back(), "98");
    EXPECT_EQ(chat->PublicHistoryCount(), 100u);
    // The lines were already recorded once as they arrived; without this the replay would be
    // counted on top of them. The replay is checked with no frame in between, so it has to finish
    // inside the call.
    lines.clear();
    ChatManager::LoadPublicMessageHistory();
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.front().Content, "1");
    EXPECT_EQ(lines.back().Content, "wave$#]");
    ChatManager::UnregisterPlayerChatBubble("bob");
}

// Three lines come from bob's connection naming carol: two public ones and a private command. None
// is shown, acted on or kept in the history, and the three together leave one log entry, so
// repeating such lines does not fill the log.
TEST_F(ChatManagerTest, ALineNamingAnotherSenderIsDroppedAndLoggedOncePerSender) {
    ChatMessageContext forged(EChatType::Public, FriendData("carol", "Carol", "0xc", {}), 1);
    forged.WithContent("not bob");
    sink->errors.clear();
    service->Publish(bob, "Public123", forged.ToJson());
    service->Publish(bob, "Public123", forged.ToJson());
    Command(bob, "carol", "gameInvitation", "{}");
    Frames(2);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(invitations, 0);
    EXPECT_EQ(chat->PublicHistoryCount(), 0u);
    EXPECT_EQ(std::count_if(
                  sink->errors.begin(), sink->errors.end(),
                  [](const std::string& w) { return w.find("names another sender") != std::string::npos; }),
              1);
}

TEST_F(ChatManagerTest, OnlyADisconnectTheServiceReportsIsPublishedAndAConnectEventStartsOver) {
    int disconnected = 0;
    // The token joins the fixture's list, so TearDown removes this handler along with the others.
    tokens.push_back(hub->Subscribe<DisconnectedChatEvent>([&] { ++disconnected; }));
    chat->DisconnectChat();
    EXPECT_FALSE(ChatManager::CanChat());
    // Checked with no frame run: the state must have changed by the time DisconnectChat returns.
    EXPECT_EQ(ChatManager::ChatState(), loom::chat::ChatState::Disconnected);
    EXPECT_EQ(disconnected, 0) << "a disconnect the client asked for publishes nothing";
    EXPECT_EQ(service->StatusOf("alice"), 0) << "alice's other device set no status";

    // The token checker refuses this one for its missing prefix, so the attempt ends on the
    // service's side.
    APIs::API::AccessToken = std::string("forged");
    hub->Publish(ConnectChatEvent{});
    Frames(2);
    EXPECT_FALSE(ChatManager::CanChat());
    EXPECT_EQ(disconnected, 1) << "a refused token ends as a disconnect the service reports";

    APIs::API::AccessToken = std::string("t-alice");
    hub->Publish(ConnectChatEvent{});
    Frames(3);
    EXPECT_TRUE(ChatManager::CanChat());
    hub->Publish(ConnectChatEvent{});
    Frames(2);
    // The four are alice's client, bob, carol and alice's other device. A further connection
    // opened by the repeated event and left beside the old one would make five.
    EXPECT_EQ(service->ConnectionCount(), 4u) << "a client that can chat is kept";
}

}  // namespace
