// A server with a verifier seats a connection only once the verifier accepts
// what its Connect carried: until then it has no player and hears nothing of
// the session; a refusal, or no answer within the deadline, refuses it with a
// reason of the verifier's kind; one identity is seated once at a time.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/ConnectVerifier.h"
#include "platform/net/Protocol.h"
#include "platform/net/tests/NetTestKit.h"

namespace loom::net {
namespace {

using testing::NetFixture;

// Keeps every question; the test answers them when it likes.
struct HeldVerifier : ConnectVerifier {
    // What one Verify call handed over: the credentials as the server received them and the
    // callback that gives the verdict. It outlives the call, so a test can still answer after the
    // server has given up waiting.
    struct Question {
        std::string credentials;
        std::function<void(ConnectVerdict)> answer;
    };
    std::vector<Question> questions;
    void Verify(NetworkRunner&, const std::string&, std::string credentials,
                std::function<void(ConnectVerdict)> answer) override {
        questions.push_back({std::move(credentials), std::move(answer)});
    }
};

// One verifier serves whichever servers a test starts, so questions from successive servers pile
// up in the same list, in the order they were asked.
struct ConnectVerifierTest : NetFixture {
    std::shared_ptr<HeldVerifier> verifier = std::make_shared<HeldVerifier>();

    int servers = 0;
    testing::Peer& Server() {
        auto& server = MakePeer("Server " + std::to_string(++servers));
        auto args = Args(server, GameMode::Server);
        args.connectVerifier = verifier;
        EXPECT_TRUE(Start(server, args).ok);
        return server;
    }
    // Starts a client carrying `credentials`; frames run until the server
    // has been asked (or the start ended).
    Task<StartGameResult> Join(testing::Peer& client, std::string credentials) {
        auto args = Args(client, GameMode::Client);
        args.credentials = std::move(credentials);
        // The list may hold questions from earlier joins, so the loop waits for its length to
        // change rather than for it to be non-empty: a second join begins at 1 and stops at 2.
        // After 100 frames it gives up and returns the task as it stands.
        const size_t asked = verifier->questions.size();
        auto task = client.runner->StartGame(args);
        for (int i = 0; i < 100 && !task.IsCompleted() && verifier->questions.size() == asked; ++i) Frames(1);
        return task;
    }
    // Gives up silently after 100 frames, so callers check IsCompleted() before they read the
    // result.
    void Settle(Task<StartGameResult>& task) {
        for (int i = 0; i < 100 && !task.IsCompleted(); ++i) Frames(1);
    }
};

TEST_F(ConnectVerifierTest, TheVerdictDecidesWhetherAndAsWhomAConnectionIsSeated) {
    struct Case {
        const char* what;
        ConnectVerdict verdict;
        ShutdownReason clientSees;
    };
    const std::vector<Case> cases = {
        {"accepted", ConnectVerdict::Accept("account-a"), ShutdownReason::Ok},
        {"malformed", ConnectVerdict::Refuse(ShutdownReason::InvalidAuthentication),
         ShutdownReason::InvalidAuthentication},
        {"unknown", ConnectVerdict::Refuse(ShutdownReason::AuthenticationFailed),
         ShutdownReason::AuthenticationFailed},
        {"expired", ConnectVerdict::Refuse(ShutdownReason::AuthenticationTicketExpired),
         ShutdownReason::AuthenticationTicketExpired},
        // Anything else a verifier says refuses as a failed check.
        {"other reason", ConnectVerdict::Refuse(ShutdownReason::GameIsFull),
         ShutdownReason::AuthenticationFailed},
        {"accepted as nobody", ConnectVerdict::Accept(""), ShutdownReason::AuthenticationFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the second case would find two questions, and questions[0] would be the
        // callback of the case before.
        verifier->questions.clear();
        auto& server = Server();
        auto& client = MakePeer(std::string("Client ") + c.what);
        auto join = Join(client, std::string("secret of ") + c.what);
        ASSERT_EQ(verifier->questions.size(), 1u);
        EXPECT_EQ(verifier->questions[0].credentials, std::string("secret of ") + c.what);
        // Pending: no player, no Accept.
        Frames(5);
        EXPECT_FALSE(join.IsCompleted());
        EXPECT_TRUE(server.runner->activePlayers().empty());

        verifier->questions[0].answer(c.verdict);
        Settle(join);
        ASSERT_TRUE(join.IsCompleted());
        EXPECT_EQ(join.Result().shutdownReason, c.clientSees);
        // The credentials of these cases begin with "secret of", so this word in the message would
        // mean that they had been copied into it.
        EXPECT_EQ(join.Result().errorMessage.find("secret"), std::string::npos);
        if (c.clientSees == ShutdownReason::Ok) {
            ASSERT_EQ(server.runner->activePlayers().size(), 1u);
            EXPECT_EQ(server.runner->VerifiedIdentity(client.runner->localPlayer()), "account-a");
        } else {
            EXPECT_TRUE(server.runner->activePlayers().empty());
        }
        // Both peers end inside the loop, so the next case's server and its player checks do not
        // meet a session left by this one.
        if (client.runner) client.runner->Shutdown();
        server.runner->Shutdown();
        Frames(2);
    }
}

TEST_F(ConnectVerifierTest, AVerifierThatDoesNotAnswerInTimeRefusesAndItsLateAnswerSeatsNobody) {
    auto& server = Server();
    auto& client = MakePeer("Client");
    auto join = Join(client, "token");
    ASSERT_EQ(verifier->questions.size(), 1u);
    // Past the pending time-out the connection still waits; past the
    // verifier's deadline it is refused.
    Frames(static_cast<int>((kVerifySeconds - 0.5) * 60));
    // Frames are counted at 60 a second. The first stretch stops half a second, 30 frames, before
    // the deadline, and the 60 that follow end about half a second past it.
    EXPECT_FALSE(join.IsCompleted());
    Frames(60);
    ASSERT_TRUE(join.IsCompleted());
    EXPECT_EQ(join.Result().shutdownReason, ShutdownReason::AuthenticationFailed);
    verifier->questions[0].answer(ConnectVerdict::Accept("late"));
    Frames(2);
    EXPECT_TRUE(server.runner->activePlayers().empty());
}

TEST_F(ConnectVerifierTest, AnIdentityIsSeatedOnceWhileItsFirstConnectionLives) {
    auto& server = Server();
    auto& first = MakePeer("First");
    auto firstJoin = Join(first, "token-a");
    // The list is not cleared between the joins of this test, so back() is the question just
    // asked.
    verifier->questions.back().answer(ConnectVerdict::Accept("account-a"));
    Settle(firstJoin);
    ASSERT_TRUE(firstJoin.IsCompleted() && firstJoin.Result().ok);

    auto& second = MakePeer("Second");
    // The credentials differ from the first ones while the verdict names the same account, so it
    // is the identity that causes the refusal. The verifier accepted, yet the client sees
    // AuthenticationFailed.
    auto secondJoin = Join(second, "token-a again");
    verifier->questions.back().answer(ConnectVerdict::Accept("account-a"));
    Settle(secondJoin);
    ASSERT_TRUE(secondJoin.IsCompleted());
    EXPECT_EQ(secondJoin.Result().shutdownReason, ShutdownReason::AuthenticationFailed);
    EXPECT_EQ(server.runner->activePlayers().size(), 1u);

    // Once the first has left, the account may come back.
    first.runner->Shutdown();
    Frames(5);
    // The third join relies on this: while the first player is still listed, its identity counts
    // as seated.
    ASSERT_TRUE(server.runner->activePlayers().empty());
    auto& third = MakePeer("Third");
    auto thirdJoin = Join(third, "token-a");
    verifier->questions.back().answer(ConnectVerdict::Accept("account-a"));
    Settle(thirdJoin);
    ASSERT_TRUE(thirdJoin.IsCompleted());
    EXPECT_TRUE(thirdJoin.Result().ok);
}

TEST_F(ConnectVerifierTest, CredentialsUpToTheirLimitArriveWholeInPiecesAndLongerOnesNeverLeave) {
    auto& server = Server();
    // Larger than a datagram: the Connect travels in fragments.
    const std::string longest(kMaxCredentialBytes, 'k');
    auto& client = MakePeer("Client");
    // Join() cannot set a datagram size, so the start and its wait of up to 100 frames are written
    // out here.
    auto args = Args(client, GameMode::Client);
    args.maxDatagramBytes = 600;
    args.credentials = longest;
    auto join = client.runner->StartGame(args);
    for (int i = 0; i < 100 && verifier->questions.empty(); ++i) Frames(1);
    ASSERT_EQ(verifier->questions.size(), 1u);
    EXPECT_EQ(verifier->questions[0].credentials, longest);

    auto& tooLong = MakePeer("TooLong");
    auto over = Args(tooLong, GameMode::Client);
    // One byte over the limit. The start ends with InvalidArguments and the question count stays
    // 1, so the verifier has not been asked.
    over.credentials = longest + "k";
    auto refused = tooLong.runner->StartGame(over);
    Frames(2);
    ASSERT_TRUE(refused.IsCompleted());
    EXPECT_EQ(refused.Result().shutdownReason, ShutdownReason::InvalidArguments);
    EXPECT_EQ(verifier->questions.size(), 1u);
    (void)server;
}

TEST_F(ConnectVerifierTest, AConnectWithCredentialsPastTheLimitIsDroppedUnasked) {
    auto& server = Server();
    // A runner refuses such credentials before sending them, as the test above shows, so a bare
    // transport writes the Connect by hand.
    auto attacker = net.CreateTransport();
    ConnectionId conn = attacker->Connect(net.Find("Room")->address);
    Frames(2);
    WireWriter w;
    protocol::WriteHeader(w, protocol::Kind::Connect);
    w.Text("Room");
    w.U32(1);
    w.Text(std::string(kMaxCredentialBytes + 1, 'x'));
    // Read after the connection is up and just before the send, so the rise of exactly 1 belongs
    // to this packet.
    const uint64_t dropped = server.runner->stats().packetsDropped;
    attacker->Send(conn, w.Take(), Delivery::Reliable);
    Frames(2);
    EXPECT_EQ(server.runner->stats().packetsDropped, dropped + 1);
    EXPECT_TRUE(verifier->questions.empty());
    EXPECT_TRUE(server.runner->activePlayers().empty());
}

}  // namespace
}  // namespace loom::net
