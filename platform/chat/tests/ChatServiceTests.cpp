// The chat service itself: who hears a line, what a channel keeps, presence,
// the limits, and connections that fall silent.

#include <gtest/gtest.h>

#include <map>

#include "platform/chat/ChatClient.h"
#include "platform/chat/ChatService.h"

using namespace loom::chat;
using namespace std::chrono_literals;

namespace {

// The service under test reads its time from `now`, which moves only when a test adds to it, so
// rate and silence limits are met exactly and without sleeping. Tests usually open connections
// with Join, act through the service with the ids in `conn`, and read the outcome with Events,
// which also empties the queue for the next check.
struct ServiceTest : ::testing::Test {
    ChatService::Clock::time_point now{};
    // Read when Make runs; a test that changes a limit must call Make again for it to count.
    ChatLimits limits;
    std::unique_ptr<ChatService> service;
    // Holds the newest connection of each user: a second Join of the same name overwrites the
    // first id.
    std::map<std::string, std::string> conn;  // user -> connection

    // Replaces the whole service, so ids from an earlier one no longer lead anywhere; call it
    // before Join.
    void Make() {
        service = std::make_unique<ChatService>(
            [](const std::string& token) -> std::optional<std::string> {
                // A prefix test: "token-alice" matches at 0 and yields "alice" from position 6,
                // while "forged" does not match and is refused.
                if (token.rfind("token-", 0) != 0) return std::nullopt;
                return token.substr(6);
            },
            limits, [this] { return now; });
    }
    void SetUp() override { Make(); }

    // Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a
    // value.
    std::string Join(const std::string& user) {
        auto c = service->Connect("token-" + user);
        EXPECT_TRUE(c);
        EXPECT_EQ(c->user, user);
        conn[user] = c->id;
        return c->id;
    }
    // Never waits, and counts as hearing from the connection. A closed connection also gives an
    // empty list, so tests about closing ask Poll directly.
    std::vector<ChatEvent> Events(const std::string& user) {
        auto e = service->Poll(conn[user], 0ms);
        return e ? *e : std::vector<ChatEvent>{};
    }
};

TEST_F(ServiceTest, ConnectionsAreBoundToTheUserTheLoginCheckNames) {
    EXPECT_FALSE(service->Connect(""));
    EXPECT_FALSE(service->Connect("forged"));
    auto a = service->Connect("token-alice");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->user, "alice");
    EXPECT_GE(a->id.size(), 32u) << "the connection id is a secret, not a counter";
    // A second login of the same user gets an id of its own and leaves the first open, hence two
    // connections in the figures below.
    EXPECT_NE(service->Connect("token-alice")->id, a->id);
    const ChatServiceStats stats = service->Stats();
    EXPECT_EQ(stats.connections, 2u);
    EXPECT_EQ(stats.loginsRefused, 2u) << "the empty token and the forged one";
}

TEST_F(ServiceTest, PublicLinesReachEveryMemberAndTheirSenderOnceUnderTheBoundName) {
    Join("alice");
    Join("bob");
    Join("carol");
    ASSERT_EQ(service->Subscribe(conn["alice"], "Public123", -1), ChatError::None);
    ASSERT_EQ(service->Subscribe(conn["bob"], "Public123", -1), ChatError::None);
    // Takes the Subscribed events off both queues, so the comparisons below see nothing but the
    // line.
    Events("alice");
    Events("bob");
    ASSERT_EQ(service->Publish(conn["alice"], "Public123", "hello"), ChatError::None);
    ChatEvent line = ChatEvent::Lines("Public123", {"alice"}, {"hello"});
    EXPECT_EQ(Events("alice"), std::vector<ChatEvent>{line});
    EXPECT_EQ(Events("bob"), std::vector<ChatEvent>{line});
    EXPECT_TRUE(Events("carol").empty()) << "not a member of the channel";
    EXPECT_EQ(service->Publish(conn["carol"], "Public123", "x"), ChatError::NotSubscribed);
}

TEST_F(ServiceTest, PrivateLinesReachOnlyTheReceiverAndReturnToTheSender) {
    Join("alice");
    Join("bob");
    Join("carol");
    ASSERT_EQ(service->SendPrivate(conn["alice"], "bob", "psst"), ChatError::None);
    // Both ends receive the same event, with the same channel name, whichever side of the talk
    // they are on.
    ChatEvent line = ChatEvent::Private("alice:bob", "alice", "psst");
    EXPECT_EQ(Events("bob"), std::vector<ChatEvent>{line});
    EXPECT_EQ(Events("alice"), std::vector<ChatEvent>{line});
    EXPECT_TRUE(Events("carol").empty());
}

TEST_F(ServiceTest, AChannelKeepsItsNewestHundredLinesForNewMembers) {
    Join("alice");
    service->Subscribe(conn["alice"], "Public123", -1);
    // Sends "0" to "100", one line more than the default history of 100, so exactly "0" must drop
    // out.
    for (int i = 0; i < 101; ++i) {
        // Steps of 200 ms make five lines a second, half of the default limit.
        now += 200ms;  // within the rate limit
        ASSERT_EQ(service->Publish(conn["alice"], "Public123", std::to_string(i)), ChatError::None);
    }
    Join("bob");
    service->Subscribe(conn["bob"], "Public123", -1);
    auto events = Events("bob");
    // Subscribed comes first, then all kept lines together in a single Messages event.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, ChatEvent::Kind::Subscribed);
    ASSERT_EQ(events[1].messages.size(), 100u);
    EXPECT_EQ(events[1].messages.front(), "1");
    EXPECT_EQ(events[1].messages.back(), "100");
    EXPECT_EQ(events[1].senders.front(), "alice");

    Join("carol");
    // A history of 3 picks the newest three, still told oldest first.
    service->Subscribe(conn["carol"], "Public123", 3);
    events = Events("carol");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].messages, (std::vector<std::string>{"98", "99", "100"}));
}

TEST_F(ServiceTest, PresenceReachesTheWatchersOfAUser) {
    Join("alice");
    Join("bob");
    ASSERT_EQ(service->SetStatus(conn["alice"], 2), ChatError::None);
    // Adding an on-line friend reports its status at once.
    ASSERT_EQ(service->AddFriends(conn["bob"], {"alice", "carol"}), ChatError::None);
    ChatEvent online = ChatEvent::Status("alice", 2);
    EXPECT_EQ(Events("bob"), std::vector<ChatEvent>{online});
    service->SetStatus(conn["alice"], 3);
    EXPECT_EQ(Events("bob")[0].status, 3);
    service->SetStatus(conn["alice"], 3);
    EXPECT_TRUE(Events("bob").empty()) << "an unchanged status is not repeated";
    // This was alice's only connection, so closing it takes her offline for bob without a
    // SetStatus call.
    service->Disconnect(conn["alice"]);
    EXPECT_EQ(Events("bob")[0].status, kStatusOffline);
    EXPECT_EQ(service->StatusOf("alice"), kStatusOffline);

    service->RemoveFriends(conn["bob"], {"alice"});
    Join("alice");
    service->SetStatus(conn["alice"], 2);
    EXPECT_TRUE(Events("bob").empty()) << "no longer watched";
}

TEST_F(ServiceTest, AConnectionSilentForAMinuteIsClosedAndGoesOffline) {
    Join("alice");
    Join("bob");
    service->SetStatus(conn["alice"], 2);
    service->AddFriends(conn["bob"], {"alice"});
    Events("bob");
    now += 40s;
    // Restarts bob's silence at 40 s and empties his queue. After the next step he has been silent
    // for 21 s, but alice for 61 s, past the default 60 s.
    Events("bob");  // bob keeps polling
    now += 21s;
    service->CloseSilent();
    EXPECT_FALSE(service->Poll(conn["alice"], 0ms)) << "alice was silent for 61 s";
    // A late call does not revive a closed connection; the user has to connect again.
    EXPECT_EQ(service->SetStatus(conn["alice"], 2), ChatError::NotConnected);
    auto events = Events("bob");
    // The offline status is queued for bob by the closing itself, as alice never disconnected.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, kStatusOffline);
}

TEST_F(ServiceTest, LimitsRefuseOversizedFastOrTooManyWithoutRelaying) {
    limits.maxFriends = 3;
    // SetUp has already built a service with the default limits; this one takes the lower friend
    // limit.
    Make();
    Join("alice");
    Join("bob");
    service->Subscribe(conn["alice"], "c", -1);
    service->Subscribe(conn["bob"], "c", -1);
    Events("bob");
    // One byte above the limit of 32768; the line of exactly 32768 bytes further down is taken.
    EXPECT_EQ(service->Publish(conn["alice"], "c", std::string(32 * 1024 + 1, 'x')), ChatError::LineTooLong);
    EXPECT_EQ(service->SendPrivate(conn["alice"], "bob", std::string(32 * 1024 + 1, 'x')),
              ChatError::LineTooLong);
    EXPECT_EQ(service->Publish(conn["alice"], "c", std::string(32 * 1024, 'x')), ChatError::None);
    // Nine private lines follow the one published, which makes ten within the same instant:
    // channel and private lines share one count. The two oversized lines did not use up any of it.
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(service->SendPrivate(conn["alice"], "bob", "x"), ChatError::None) << i;
    EXPECT_EQ(service->Publish(conn["alice"], "c", "eleventh"), ChatError::TooFast);
    // One channel line and nine private ones; the Subscribed event was taken off before.
    EXPECT_EQ(Events("bob").size(), 10u) << "refused lines are not relayed";
    // Exactly one second later the ten earlier lines no longer count against the rate.
    now += 1s;
    EXPECT_EQ(service->Publish(conn["alice"], "c", "later"), ChatError::None);

    EXPECT_EQ(service->AddFriends(conn["alice"], {"a", "b", "c"}), ChatError::None);
    // "b" is already on the list, but "d" would be the fourth of three.
    EXPECT_EQ(service->AddFriends(conn["alice"], {"b", "d"}), ChatError::TooManyFriends);
    EXPECT_EQ(service->AddFriends(conn["alice"], {"a", "b"}), ChatError::None) << "known friends count once";
    EXPECT_EQ(service->AddFriends(conn["alice"], {""}), ChatError::BadRequest);
    EXPECT_EQ(service->Subscribe("no-such", "c", -1), ChatError::NotConnected);
    // The operator's figures: the ten lines and the later one taken, the
    // two oversized and the fast one refused.
    const ChatServiceStats stats = service->Stats();
    EXPECT_EQ(stats.lines, 11u);
    // Only refused lines count here; the refused friend lists and the unknown connection do not.
    EXPECT_EQ(stats.linesRefused, 3u);
    EXPECT_EQ(stats.loginsRefused, 0u);
}

// Equality compares every field, so one lost on the way through JSON shows up; the status is 4
// because a lost one would read back as the default 0.
TEST(ChatEventJson, EveryKindReadsBackAndMalformedEventsAreRefused) {
    const ChatEvent events[] = {
        ChatEvent::Joined("c"),
        ChatEvent::Left("c"),
        ChatEvent::Lines("c", {"a", "b"}, {"1", "2"}),
        ChatEvent::Private("a:b", "a", "m"),
        ChatEvent::Status("a", 4),
    };
    for (const auto& e : events) EXPECT_EQ(EventFromJson(ToJson(e)), e) << ToJson(e).dump();
    // In turn: not an object, an unknown kind, one sender for no messages, a status given as text,
    // and a private line without sender and message.
    const char* bad[] = {
        R"([])", R"({"kind":"other"})", R"({"kind":"messages","channel":"c","senders":["a"],"messages":[]})",
        R"({"kind":"status","user":"a","status":"2"})", R"({"kind":"private","channel":"c"})"};
    for (const char* b : bad)
        EXPECT_THROW(EventFromJson(nlohmann::json::parse(b)), std::invalid_argument) << b;
}

}  // namespace

namespace {

// Keeps the text of private messages in the order they arrive and ignores most other callbacks.
struct Silent : IChatClientListener {
    int connected = 0;
    std::vector<std::string> privates;
    void DebugReturn(DebugLevel, const std::string&) override {}
    void OnDisconnected() override {}
    void OnConnected() override { ++connected; }
    void OnChatStateChange(ChatState) override {}
    void OnGetMessages(const std::string&, const std::vector<std::string>&,
                       const std::vector<std::string>&) override {}
    void OnPrivateMessage(const std::string&, const std::string& m, const std::string&) override {
        privates.push_back(m);
    }
    void OnSubscribed(const std::vector<std::string>&, const std::vector<bool>&) override {}
    void OnUnsubscribed(const std::vector<std::string>&) override {}
    void OnStatusUpdate(const std::string&, int32_t, bool, const std::string&) override {}
    void OnUserSubscribed(const std::string&, const std::string&) override {}
    void OnUserUnsubscribed(const std::string&, const std::string&) override {}
};

TEST_F(ServiceTest, AClientsBurstAboveTheRateArrivesWholeAndInOrderLater) {
    // Empties the fixture's `service`, so Join and Events are not usable from here on; the
    // service's clock still reads the fixture's `now`.
    auto shared = std::shared_ptr<ChatService>(std::move(service));
    InProcessChatNetwork::Instance().Host("burst", shared);
    // Declared before the client, which is given a reference to it, and so destroyed after it.
    Silent listener;
    ChatClient client(listener, ConnectionProtocol::Https);
    client.AuthValues.Token = "token-alice";
    ASSERT_TRUE(client.Connect({"inprocess://burst", ""}));
    client.Service();
    ASSERT_TRUE(client.CanChat());
    EXPECT_EQ(client.UserId(), "alice");
    // alice writes to herself, being sender and receiver at once, and still hears each line once:
    // ten arrive below, not twenty.
    for (int i = 0; i < 15; ++i) client.SendPrivateMessage("alice", std::to_string(i));
    client.Service();
    EXPECT_EQ(listener.privates.size(), 10u) << "the service takes ten a second";
    // Frees the rate for the five lines still held back, "10" to "14".
    now += 1s;
    client.Service();
    client.Service();
    ASSERT_EQ(listener.privates.size(), 15u);
    // Neither lost nor overtaken: the held lines follow the first ten in the order they were sent.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(listener.privates[i], std::to_string(i));
    // The service's clock points into this fixture, so its name is taken off the shared network
    // before the fixture goes away.
    InProcessChatNetwork::Instance().Remove("burst");
}

}  // namespace
