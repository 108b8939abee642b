// Join tickets: a player's device is given a ticket bound to its account and
// a room; the room's dedicated server redeems it once, with the servers' key
// and only for that room, before it runs out; the server may then read the
// inventory of the players it seated, and of no one else.

#include "devbackend/storage/Database.h"
#include "devbackend/tests/DevBackendFixture.h"

namespace Quillmoor::DevBackend::testing {
namespace {

// Plays both sides of the ticket exchange against the fixture's backend: TicketFor asks as a
// signed-in player, and Redeem answers as a dedicated server. The refusals are told apart by
// status: 401 for the key, 403 for the room, 404 for an unknown ticket, 409 for a spent one and
// 410 for an expired one. Time passes only where a test moves the fixture's clock, and the
// inventory test has to redeem a ticket before its reads can succeed.
const std::string kRoom = "PROD_0.1.0_grove";

class JoinTicketCalls : public DevBackendTest {
protected:
    // A failed issue is recorded without stopping the test, and a reply object that lacks the
    // ticket gives an empty string, so a caller that needs a real one has to check it.
    std::string TicketFor(const Player& p, const std::string& room = kRoom) {
        auto reply = Post("/game/join_ticket", {{"session", room}}, p.token);
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.body.value("ticket", std::string());
    }
    Reply Redeem(const std::string& ticket, const std::string& room = kRoom,
                 const std::string& key = kServerKey, const std::string& server = "server-a") {
        return Post("/game/s_join_ticket/" + server, {{"ticket", ticket}, {"session", room}}, key);
    }
};

TEST_F(JoinTicketCalls, AServerRedeemsATicketOnceForItsOwnRoomWithItsKeyAndLearnsWhoseItIs) {
    auto p = NewPlayer();
    auto other = NewPlayer();
    const std::string ticket = TicketFor(p);
    // Stops here if the issue failed, since the rest of the test spends this ticket.
    ASSERT_EQ(ticket.size(), 64u);
    EXPECT_NE(TicketFor(p), ticket) << "every ticket is new";

    // Refusals that leave the ticket as it was.
    struct Refused {
        const char* what;
        std::string ticket, room, key;
        int status;
    };
    // The rows may not spend the first ticket, because the redeem after the loop still expects
    // 200. The forged one has the real length of 64, so it is refused as unknown and not for its
    // shape.
    for (const Refused& r : {
             Refused{"no server key", ticket, kRoom, "", 401},
             Refused{"a player's token for a key", ticket, kRoom, p.token, 401},
             Refused{"another room", ticket, "PROD_0.1.0_other", kServerKey, 403},
             Refused{"a forged ticket", std::string(64, 'a'), kRoom, kServerKey, 404},
             Refused{"another player's ticket for another room", TicketFor(other, "PROD_0.1.0_other"), kRoom,
                     kServerKey, 403},
         }) {
        auto reply = Redeem(r.ticket, r.room, r.key);
        EXPECT_EQ(reply.status, r.status) << r.what << ": " << reply.text;
        EXPECT_EQ(reply.text.find("address"), std::string::npos) << r.what;
    }

    auto redeemed = Redeem(ticket);
    ASSERT_EQ(redeemed.status, 200) << redeemed.text;
    EXPECT_EQ(redeemed.body.value("address", ""), p.address);
    EXPECT_EQ(redeemed.body.value("username", ""), p.username);

    // Even the server that redeemed it gets 409 on a repeat, so a server can't retry to read the
    // address again.
    auto again = Redeem(ticket);
    EXPECT_EQ(again.status, 409) << again.text;
    EXPECT_EQ(Redeem(ticket, kRoom, kServerKey, "server-b").status, 409) << "nor by another server";

    // The store keeps no ticket that could be used.
    service.reset();
    Database db(folder.path() + "/devbackend.sqlite3");
    auto& rows = db.Prepare("SELECT digest FROM join_tickets");
    int count = 0;
    bool kept = false;
    while (rows.Step()) {
        ++count;
        EXPECT_EQ(rows.Text(0).find(ticket), std::string::npos);
        kept = kept || rows.Text(0) == Sha256Hex(ticket);
    }
    // Two tickets for the first player and one for the other, issued while the refusal table was
    // built. Redeeming deletes no row, and refused calls add none.
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(kept) << "the ticket is kept as its digest";
}

TEST_F(JoinTicketCalls, ATicketRunsOutThirtySecondsAfterItWasIssued) {
    auto p = NewPlayer();
    const std::string late = TicketFor(p);
    // The clock counts milliseconds, and the limit itself is already too late: at exactly 30,000
    // the ticket is gone, while at 29,000 the next one still works.
    now += 30'000;
    auto expired = Redeem(late);
    EXPECT_EQ(expired.status, 410) << expired.text;
    EXPECT_EQ(expired.body.value("statusCode", 0), 410);

    const std::string inTime = TicketFor(p);
    now += 29'000;
    EXPECT_EQ(Redeem(inTime).status, 200);
}

TEST_F(JoinTicketCalls, OnlyASignedInPlayerGetsATicketAndOnlyForARoomName) {
    auto p = NewPlayer();
    EXPECT_EQ(Post("/game/join_ticket", {{"session", kRoom}}, "").status, 401);
    EXPECT_EQ(Post("/game/join_ticket", {{"session", ""}}, p.token).status, 400);
    // One character more than 256 is refused like an empty or absent name.
    EXPECT_EQ(Post("/game/join_ticket", {{"session", std::string(257, 'r')}}, p.token).status, 400);
    EXPECT_EQ(Post("/game/join_ticket", Json::object(), p.token).status, 400);
}

TEST_F(JoinTicketCalls, AServerReadsTheInventoryOnlyOfPlayersItSeated) {
    auto p = ReturningPlayer();
    auto stranger = NewPlayer();
    const std::string parts = "/player_state,character,gear,misc";
    auto of = [&](const std::string& server, const std::string& address,
                  const std::string& key = kServerKey) {
        return Get("/game/s_inventory/" + server + "/" + address + parts, key);
    };
    // Has to run before the redeem below, which is what opens this inventory to server-a.
    EXPECT_EQ(of("server-a", p.address).status, 404) << "not before its ticket is redeemed";
    ASSERT_EQ(Redeem(TicketFor(p)).status, 200);

    auto read = of("server-a", p.address);
    ASSERT_EQ(read.status, 200) << read.text;
    EXPECT_EQ(read.text, Get("/game/inventory" + parts, p.token).text) << "the player's own inventory";
    // With a good key, an unseated player gives 404; a wrong or empty key gives 401 even for the
    // seated one.
    EXPECT_EQ(of("server-b", p.address).status, 404) << "another server seated nobody";
    EXPECT_EQ(of("server-a", stranger.address).status, 404) << "nor a player it never seated";
    EXPECT_EQ(of("server-a", p.address, "").status, 401);
    EXPECT_EQ(of("server-a", p.address, p.token).status, 401);
}

}  // namespace
}  // namespace Quillmoor::DevBackend::testing
