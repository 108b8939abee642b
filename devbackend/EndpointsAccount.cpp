// Accounts, sign-in, the profile, and the friend requests.

#include <algorithm>

#include "devbackend/Internal.h"
#include "platform/crypto/Keccak256.h"

namespace Quillmoor::DevBackend {

namespace {

Json JwtAnswer(const std::string& token) {
    return Json{{"jwt", token}};
}

// A display name as typed: 1 to 24 characters, no control characters.
std::string CheckDisplayName(const std::string& name) {
    size_t characters = 0;
    for (unsigned char ch : name) {
        // Counts UTF-8 characters, not bytes, by skipping continuation bytes (10xxxxxx): "é" is C3
        // A9, and only C3 counts.
        if ((ch & 0xC0) != 0x80) ++characters;
        if (ch < 0x20 || ch == 0x7F) Refuse(400, "display_name: control characters are not allowed");
    }
    if (characters == 0 || characters > 24) Refuse(400, "display_name: 1 to 24 characters");
    return name;
}

// Reads columns by position, so each query that feeds it must select username, display name,
// address and last login in that order. The two that may be NULL become empty texts.
FriendEntry EntryOf(Statement& q, int32_t random = 0) {
    FriendEntry e;
    e.username = q.Text(0);
    e.display_name = q.IsNull(1) ? std::string() : q.Text(1);
    e.address = q.Text(2);
    e.last_login_game_at = q.IsNull(3) ? std::string() : std::to_string(q.Int(3));
    e.random = random;
    e.nfts = std::vector<APINFT>{};
    return e;
}

// Returns 0 when no account has the address; callers test for that before they trust the id.
int64_t AccountByAddress(Database& db, const std::string& address) {
    auto& q = db.Prepare("SELECT id FROM accounts WHERE address = ?1");
    q.Bind(1, address);
    return q.Step() ? q.Int(0) : 0;
}

constexpr int kMaxFriends = 500;

}  // namespace

// Makes an account with generated credentials. The plain password leaves only in this answer; the
// store gets a hash of it.
HttpAnswer Service::NewGuest(Call& c) {
    auto claims = c.Signed();
    if (claims["new_guest"] != "true") Refuse(400, "jwt: the claim new_guest must be \"true\"");
    API::NewGuestResponse answer;
    answer.username = "guest-" + RandomHex(8);
    answer.password = RandomAlphanumeric(24);
    // Hashes the Keccak-256 digest, not the password, because PasswordLogin receives the digest
    // from the client and verifies that against the stored hash.
    const std::string hash = Hash(loom::crypto::Keccak256Hex(*answer.password));
    CreateAccount(*answer.username, hash, rules_.players.new_player);
    return Ok(answer);
}

HttpAnswer Service::PasswordLogin(Call& c) {
    const Json body = c.Body();
    const std::string username = TextField(body, "username", 64);
    const std::string digest = TextField(body, "password", 128);
    int64_t account = 0;
    std::string stored;
    {
        // The read is confined to this block and is over before the slow password hash and
        // StartSession, which come after it.
        Reading r(c);
        auto& q = c.db().Prepare("SELECT id, password_hash FROM accounts WHERE username = ?1");
        q.Bind(1, username);
        if (q.Step()) {
            account = q.Int(0);
            stored = q.Text(1);
        }
    }
    // An unknown name is checked against dummyHash_, so it costs a hash as a known one does and
    // the time doesn't tell which names exist. Verify must stay on the left of `&&`, or the short
    // circuit would skip it. A match with the dummy still fails, as account is 0.
    const bool ok = Verify(digest, account ? stored : dummyHash_) && account != 0;
    if (!ok) Refuse(401, "wrong account name or password");
    return HttpAnswer{200, JwtAnswer(StartSession(c, account)).dump(), {}};
}

// Serves three actions over one identity token: "login" needs an existing link, "signup" needs
// that there is none, and "link" ties the identity to the account already signed in. All three end
// with a new session.
HttpAnswer Service::IdentityLogin(Call& c) {
    const std::string& action = c.params[0];
    if (action != "login" && action != "signup" && action != "link")
        Refuse(404, "no such sign-in action: " + action);
    const Json body = c.Body();
    const std::string provider = TextField(body, "type", 16);
    if (provider != "google" && provider != "apple") Refuse(400, "type: must be google or apple");
    // c.now is in milliseconds and VerifyIdentity takes seconds, hence the division.
    auto subject = identities_.VerifyIdentity(TextField(body, "idToken", 4096), c.now / 1000);
    if (!subject) Refuse(401, "idToken: not an identity token of the local sign-in, or expired");
    // Only "link" needs a caller who is signed in already; for the other two the identity token is
    // the whole proof.
    const int64_t linking = action == "link" ? Authenticate(c) : 0;

    // Stays 0 when the identity has no link, and the branches below read it as a yes or no as well
    // as an id.
    int64_t linked = 0;
    {
        Reading r(c);
        auto& q = c.db().Prepare("SELECT account_id FROM oauth_links WHERE provider = ?1 AND subject = ?2");
        q.Bind(1, provider).Bind(2, *subject);
        if (q.Step()) linked = q.Int(0);
    }
    // The link is written with the account it names, in one transaction.
    auto link = [&provider, &subject](Call& call, int64_t account) {
        call.db()
            .Prepare("INSERT INTO oauth_links (provider, subject, account_id) VALUES (?1, ?2, ?3)")
            .Bind(1, provider)
            .Bind(2, *subject)
            .Bind(3, account)
            .Run();
        // The profile holds its own list of providers beside the oauth_links row. Both are changed
        // here, and the search keeps a provider from being listed twice when a second identity of
        // the same kind is linked.
        PlayerState p(call, account);
        auto& providers = p.Profile().oauthProviders;
        if (!providers) providers.emplace();
        if (std::find(providers->begin(), providers->end(), provider) == providers->end())
            providers->push_back(provider);
        p.Save();
    };
    int64_t account = linked;
    if (action == "login") {
        if (!linked) Refuse(404, "no account is linked to this identity; sign up first");
    } else if (action == "signup") {
        if (linked) Refuse(409, "this identity has an account already; sign in instead");
        // The account has no password of its own: a secret nobody knows.
        account =
            CreateAccount("player-" + RandomHex(8), Hash(RandomHex(32)), rules_.players.new_player, link);
    } else {
        // Linking again to the same account is no error: nothing is written, and the caller just
        // gets a new session.
        if (linked && linked != linking) Refuse(409, "this identity is linked to another account");
        account = linking;
        if (!linked) Transact(c, [&] { link(c, account); });
    }
    return HttpAnswer{200, JwtAnswer(StartSession(c, account)).dump(), {}};
}

HttpAnswer Service::UpdateProfile(Call& c) {
    const Json body = c.Body();
    const std::string name = CheckDisplayName(TextField(body, "display_name", 256));
    HttpAnswer reply;
    // The name check and the update share one transaction, so no other account can take the name
    // between them.
    Transact(c, [&] {
        PlayerState p(c, c.account);
        // A client may send the username back unchanged or empty; only a different one is refused.
        if (body.contains("username") && body["username"].is_string() &&
            !body["username"].get<std::string>().empty() &&
            body["username"].get<std::string>() != p.account().username)
            Refuse(400, "username: the account name cannot be changed");
        // The account's own row is left out, so saving the name it already has succeeds.
        auto& taken = c.db().Prepare("SELECT 1 FROM accounts WHERE display_name = ?1 AND id <> ?2");
        taken.Bind(1, name).Bind(2, c.account);
        if (taken.Step()) Refuse(400, "display_name: the name is taken");
        c.db()
            .Prepare("UPDATE accounts SET display_name = ?2 WHERE id = ?1")
            .Bind(1, c.account)
            .Bind(2, name)
            .Run();
        // The lambda itself returns nothing; its answer goes out through `reply`, as in the other
        // handlers here that use Transact.
        return void(reply = HttpAnswer{});
    });
    return reply;
}

HttpAnswer Service::DeleteBinding(Call& c) {
    const Json body = c.Body();
    // The body is a bare JSON text such as "abc", not an object with a field.
    if (!body.is_string()) Refuse(400, "body: the address as a JSON text is needed");
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        // The address has to name the caller's own account, so it serves as a confirmation and not
        // as a choice of whom to unbind.
        if (body.get<std::string>() != p.account().address) Refuse(403, "the address is not this account's");
        c.db().Prepare("DELETE FROM oauth_links WHERE account_id = ?1").Bind(1, c.account).Run();
        // Every link of the account was deleted above, whatever its provider, so the profile's
        // list is emptied to agree with the table.
        p.Profile().oauthProviders = std::vector<std::string>{};
        p.Save();
        return void(reply = HttpAnswer{});
    });
    return reply;
}

HttpAnswer Service::GameProfile(Call& c) {
    // The energy regained since the last change is counted into the answer;
    // the store keeps the last change, from which it is always recounted.
    APIProfile answer;
    {
        Reading r(c);
        PlayerState p(c, c.account);
        answer = p.ProfileAnswer();
    }
    return Ok(answer);
}

HttpAnswer Service::TutorialSave(Call& c) {
    const Json body = c.Body();
    // The field is a text that itself holds JSON, so it is parsed a second time below.
    const std::string text = TextField(body, "skipTutorial", 4096);
    Quillmoor::TutorialSave save;
    // Turns a read error into a 400 that names the field, instead of letting the exception leave
    // the handler.
    try {
        save = FromJson<Quillmoor::TutorialSave>(text);
    } catch (const JsonReadError& e) {
        Refuse(400, std::string("skipTutorial: ") + e.what());
    }
    const int state = static_cast<int>(save.OnboardingState);
    // The number comes from the client and may be outside the enum, so it is checked before it is
    // stored. Both 0 and Completed are allowed.
    if (state < 0 || state > static_cast<int>(EOnboardingState::Completed))
        Refuse(400, "skipTutorial: OnboardingState " + std::to_string(state) + " is no onboarding state");
    HttpAnswer reply;
    Transact(c, [&] {
        PlayerState p(c, c.account);
        p.Profile().skipTutorial = save;
        p.Save();
        return void(reply = HttpAnswer{});
    });
    return reply;
}

HttpAnswer Service::SearchPlayers(Call& c) {
    const std::string search = TextField(c.Body(), "search", 64);
    // An empty text is found in every name by instr, so without this line the query would return
    // arbitrary players.
    if (search.empty()) return HttpAnswer{200, "[]", {}};
    Reading r(c);
    // Finds the text anywhere in the name. With instr, `%` and `_` have no special meaning, as
    // they would in LIKE. The comparison in ORDER BY is 1 for an exact match, so DESC puts that
    // one first, ahead of the limit of 20.
    auto& q = c.db().Prepare(
        "SELECT username, display_name, address, last_login_at FROM accounts "
        "WHERE id <> ?1 AND display_name IS NOT NULL AND instr(lower(display_name), lower(?2)) > 0 "
        "ORDER BY display_name = ?2 DESC, display_name LIMIT 20");
    q.Bind(1, c.account).Bind(2, search);
    std::vector<FriendEntry> found;
    while (q.Step()) found.push_back(EntryOf(q));
    return Ok(found);
}

HttpAnswer Service::FriendList(Call& c) {
    Reading r(c);
    // A friendship is one row, with the player who asked in account_id. The caller may be on
    // either side, so the CASE picks the opposite one: for row (7, 9), player 7 gets 9 and player
    // 9 gets 7.
    auto& q = c.db().Prepare(
        "SELECT a.username, a.display_name, a.address, a.last_login_at FROM friends f "
        "JOIN accounts a ON a.id = CASE WHEN f.account_id = ?1 THEN f.other_id ELSE f.account_id END "
        "WHERE (f.account_id = ?1 OR f.other_id = ?1) AND f.accepted = 1 ORDER BY a.display_name");
    q.Bind(1, c.account);
    std::vector<FriendEntry> list;
    while (q.Step()) list.push_back(EntryOf(q));
    return Ok(list);
}

HttpAnswer Service::PendingFriends(Call& c) {
    Reading r(c);
    // Lists only requests sent to the caller, oldest first; those the caller sent do not appear.
    auto& q = c.db().Prepare(
        "SELECT a.username, a.display_name, a.address, a.last_login_at FROM friends f "
        "JOIN accounts a ON a.id = f.account_id WHERE f.other_id = ?1 AND f.accepted = 0 ORDER BY "
        "f.created_at");
    q.Bind(1, c.account);
    std::vector<FriendEntry> list;
    while (q.Step()) list.push_back(EntryOf(q));
    return Ok(list);
}

HttpAnswer Service::RandomPlayers(Call& c) {
    Reading r(c);
    // Leaves out everyone who shares a row with the caller in either direction, so players with a
    // pending request aren't suggested either.
    auto& q = c.db().Prepare(
        "SELECT username, display_name, address, last_login_at FROM accounts a "
        "WHERE a.id <> ?1 AND a.display_name IS NOT NULL AND NOT EXISTS (SELECT 1 FROM friends f WHERE "
        "(f.account_id = ?1 AND f.other_id = a.id) OR (f.other_id = ?1 AND f.account_id = a.id)) "
        "ORDER BY random() LIMIT 10");
    q.Bind(1, c.account);
    std::vector<FriendEntry> list;
    while (q.Step()) list.push_back(EntryOf(q, 1));
    return Ok(list);
}

HttpAnswer Service::FriendRequest(Call& c) {
    const std::string address = TextField(c.Body(), "receiver_address", 128);
    HttpAnswer reply;
    Transact(c, [&] {
        const int64_t other = AccountByAddress(c.db(), address);
        if (!other) Refuse(404, "receiver_address: no such player");
        if (other == c.account) Refuse(400, "receiver_address: that is this account");
        // Looks for the pair in both directions, so that two players who ask each other end up
        // with one row and not two.
        auto& q = c.db().Prepare(
            "SELECT account_id, accepted FROM friends WHERE (account_id = ?1 AND other_id = ?2) OR "
            "(account_id = ?2 AND other_id = ?1)");
        q.Bind(1, c.account).Bind(2, other);
        if (q.Step()) {
            // Take players 7 and 9, with 7 asking. Row (9, 7) still pending means 9 asked first,
            // so `theirs` is true and the request becomes an acceptance. Row (7, 9) pending means
            // 7 has asked before and is refused.
            const bool accepted = q.Int(1) != 0, theirs = q.Int(0) == other;
            if (accepted) Refuse(409, "you are friends already");
            if (!theirs) Refuse(409, "the request is waiting for an answer");
            // They asked first: asking back is accepting.
            c.db()
                .Prepare("UPDATE friends SET accepted = 1 WHERE account_id = ?1 AND other_id = ?2")
                .Bind(1, other)
                .Bind(2, c.account)
                .Run();
        } else {
            // Counts pending rows in both directions as well as friends. At 499 one more may be
            // added, at 500 none. The accepting branch above needs no count, as its row is already
            // included.
            auto& count =
                c.db().Prepare("SELECT COUNT(*) FROM friends WHERE (account_id = ?1 OR other_id = ?1)");
            count.Bind(1, c.account);
            if (count.Step() && count.Int(0) >= kMaxFriends) Refuse(409, "the friend list is full");
            c.db()
                .Prepare(
                    "INSERT INTO friends (account_id, other_id, accepted, created_at) VALUES (?1, ?2, 0, ?3)")
                .Bind(1, c.account)
                .Bind(2, other)
                .Bind(3, c.now)
                .Run();
        }
        return void(reply = HttpAnswer{});
    });
    return reply;
}

HttpAnswer Service::FriendAnswer(Call& c) {
    // One handler serves both answers; a target that starts with "/friends/accept" accepts, and
    // any other declines.
    const bool accept = c.request.target.rfind("/friends/accept", 0) == 0;
    const std::string address = TextField(c.Body(), "sender_address", 128);
    HttpAnswer reply;
    Transact(c, [&] {
        const int64_t other = AccountByAddress(c.db(), address);
        // The direction matters: the other player must be the sender and the caller the receiver,
        // so nobody can accept a request of their own.
        auto& q =
            c.db().Prepare("SELECT 1 FROM friends WHERE account_id = ?1 AND other_id = ?2 AND accepted = 0");
        q.Bind(1, other).Bind(2, c.account);
        if (!other || !q.Step()) Refuse(404, "sender_address: no request from this player");
        if (accept) {
            c.db()
                .Prepare("UPDATE friends SET accepted = 1 WHERE account_id = ?1 AND other_id = ?2")
                .Bind(1, other)
                .Bind(2, c.account)
                .Run();
        } else {
            // Declining removes the row, so either player can ask again later.
            c.db()
                .Prepare("DELETE FROM friends WHERE account_id = ?1 AND other_id = ?2")
                .Bind(1, other)
                .Bind(2, c.account)
                .Run();
        }
        return void(reply = HttpAnswer{});
    });
    return reply;
}

HttpAnswer Service::DeleteFriend(Call& c) {
    const std::string address = TextField(c.Body(), "delete_address", 128);
    HttpAnswer reply;
    Transact(c, [&] {
        const int64_t other = AccountByAddress(c.db(), address);
        // Restricted to accepted rows: a request still pending is left alone and answered as not a
        // friend.
        c.db()
            .Prepare(
                "DELETE FROM friends WHERE accepted = 1 AND ((account_id = ?1 AND other_id = ?2) OR "
                "(account_id = ?2 AND other_id = ?1))")
            .Bind(1, c.account)
            .Bind(2, other)
            .Run();
        // Changes() reports on the latest statement, so it must be read directly after the DELETE,
        // before another write.
        if (!other || c.db().Changes() == 0) Refuse(404, "delete_address: not a friend");
        return void(reply = HttpAnswer{});
    });
    return reply;
}

HttpAnswer Service::Leaderboard(Call& c) {
    // Ranks by missions won, then by the earliest to reach the count.
    Reading r(c);
    // The inner join leaves out accounts without a win. Equal counts are ordered by the latest
    // win: with 5 wins each, a player whose last came at time 90 ranks before one at 100. They
    // still get different ranks, as the number simply counts rows.
    auto& q = c.db().Prepare(
        "SELECT a.username, a.display_name, COUNT(r.id) AS wins, a.id FROM accounts a "
        "JOIN rounds r ON r.account_id = a.id AND r.won = 1 GROUP BY a.id ORDER BY wins DESC, "
        "MAX(r.ended_at) "
        "LIMIT 100");
    Json entries = Json::array();
    // Stays null when the caller is not among the 100 rows, so a null means unlisted, not
    // necessarily without a win.
    Json self = nullptr;
    int rank = 0;
    while (q.Step()) {
        Json entry = {{"rank", ++rank},
                      {"username", q.Text(0)},
                      {"display_name", q.IsNull(1) ? std::string() : q.Text(1)},
                      {"score", q.Int(2)}};
        // Copies the entry before the next line moves it into the list.
        if (q.Int(3) == c.account) self = entry;
        entries.push_back(std::move(entry));
    }
    return HttpAnswer{200, Json{{"entries", entries}, {"self", self}}.dump(), {}};
}

}  // namespace Quillmoor::DevBackend
