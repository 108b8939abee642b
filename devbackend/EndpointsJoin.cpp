// One-use join tickets. A player's device asks for a ticket bound to its
// account and to the room it is about to join, and its Connect carries the
// ticket; the room's dedicated server redeems it once, with the servers'
// key, and learns whose connection it is. So a device never hands its access
// token to whoever hosts a room, and a ticket a host kept is worth nothing.

#include "devbackend/Internal.h"

namespace Quillmoor::DevBackend {

namespace {

// The longest room (session) name a ticket is bound to.
constexpr size_t kMaxSessionName = 256;
// Tickets expired this long ago are deleted when new ones are issued; until
// then a redeemed one records which server seated which account.
constexpr int64_t kKeptMilliseconds = int64_t{24} * 3600 * 1000;

}  // namespace

HttpAnswer Service::IssueJoinTicket(Call& c) {
    const std::string session = TextField(c.Body(), "session", kMaxSessionName);
    if (session.empty()) Refuse(400, "session: the name of the room to join is needed");
    // 256 random bits: a ticket cannot be guessed within its life.
    const std::string ticket = RandomHex(32);
    const int64_t expires = c.now + settings_.joinTicketSeconds * 1000;
    Transact(c, [&] {
        c.db()
            .Prepare("DELETE FROM join_tickets WHERE expires_at < ?1")
            .Bind(1, c.now - kKeptMilliseconds)
            .Run();
        c.db()
            .Prepare(
                "INSERT INTO join_tickets (digest, account_id, session, expires_at) VALUES (?1, ?2, ?3, ?4)")
            .Bind(1, Sha256Hex(ticket))
            .Bind(2, c.account)
            .Bind(3, session)
            .Bind(4, expires)
            .Run();
    });
    return HttpAnswer{200, Json{{"ticket", ticket}, {"expires_at", expires}}.dump(), {}};
}

HttpAnswer Service::RedeemJoinTicket(Call& c) {
    const std::string& server = c.params[0];
    if (server.empty() || server.size() > 64) Refuse(400, "the server id is 1 to 64 bytes");
    const Json body = c.Body();
    const std::string ticket = TextField(body, "ticket", 256);
    const std::string session = TextField(body, "session", kMaxSessionName);
    HttpAnswer reply;
    Transact(c, [&] {
        auto& q = c.db().Prepare(
            "SELECT account_id, session, expires_at, redeemed_at FROM join_tickets WHERE digest = ?1");
        q.Bind(1, Sha256Hex(ticket));
        if (!q.Step()) Refuse(404, "the join ticket is not known");
        const int64_t account = q.Int(0);
        const std::string boundTo = q.Text(1);
        const int64_t expires = q.Int(2);
        const bool used = !q.IsNull(3);
        if (used) Refuse(409, "the join ticket was used already");
        if (expires <= c.now) Refuse(410, "the join ticket has expired");
        // Another room's ticket stays as it was: it may still reach its own room.
        if (boundTo != session) Refuse(403, "the join ticket is for another room");
        c.db()
            .Prepare(
                "UPDATE join_tickets SET redeemed_by = ?2, redeemed_at = ?3 WHERE digest = ?1 AND "
                "redeemed_at IS NULL")
            .Bind(1, Sha256Hex(ticket))
            .Bind(2, server)
            .Bind(3, c.now)
            .Run();
        if (c.db().Changes() != 1) Refuse(409, "the join ticket was used already");
        PlayerState p(c, account);
        return void(reply = Ok(p.ProfileAnswer()));
    });
    return reply;
}

}  // namespace Quillmoor::DevBackend
