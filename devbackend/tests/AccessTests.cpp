// Who may call what: accounts, tokens, logins elsewhere, signed bodies, the
// dedicated servers' key, other players' things, bad input and the rate.

#include <sqlite3.h>

#include "devbackend/storage/Database.h"
#include "devbackend/tests/DevBackendFixture.h"

namespace Quillmoor::DevBackend::testing {
namespace {

using Access = DevBackendTest;

// Two refusals are kept apart: a token replaced by a later login gets 410, while one that is
// altered, signed with another key, malformed or expired gets 401. The client can thus tell a
// login elsewhere from a bad token, so the statuses must not be merged.
TEST_F(Access, ASecondLoginEndsTheFirstTokenAndBrokenOrStaleTokensAreRefused) {
    auto p = NewPlayer();
    ASSERT_EQ(Get("/profile/game", p.token).status, 200);

    const std::string second = Login(p.username, p.password);
    auto first = Get("/profile/game", p.token);
    EXPECT_EQ(first.status, 410);
    EXPECT_EQ(first.body.value("statusCode", 0), 410);
    EXPECT_NE(first.Message().find("[MULTIPLE_LOGIN_EXCEPTION]"), std::string::npos) << first.text;
    EXPECT_EQ(Get("/profile/game", second).status, 200);

    // One character after the first dot is changed, so the token keeps its length and its dots.
    // XOR with 1 gives a different character whatever stood there.
    std::string tampered = second;
    tampered[tampered.find('.') + 3] ^= 1;
    // The expiry is in seconds, hence now / 1000, and lies an hour ahead, so age cannot be the
    // reason for the refusal; the signing key differs from the fixture's token key.
    const std::string foreign = TokenSigner(std::string(64, 'x')).Issue(TokenClaims{1, 1, now / 1000 + 3600});
    for (const std::string& token : {tampered, foreign, std::string("not-a-token"), std::string("a.b.c")}) {
        auto refused = Get("/profile/game", token);
        EXPECT_EQ(refused.status, 401) << token;
        EXPECT_EQ(refused.body.value("statusCode", 0), 401) << token;
    }
    // The clock counts milliseconds, and 31 days are 2,678,400,000 of them, more than a 32-bit int
    // holds; int64_t{31} makes the whole product 64-bit.
    now += int64_t{31} * 24 * 3600 * 1000;
    EXPECT_EQ(Get("/profile/game", second).status, 401) << "expired";

    // A wrong password and an unknown name read the same.
    auto wrong = Post("/profile/auth_pw",
                      {{"username", p.username}, {"password", loom::crypto::Keccak256Hex("nope")}}, "");
    auto unknown = Post("/profile/auth_pw",
                        {{"username", "nobody"}, {"password", loom::crypto::Keccak256Hex("nope")}}, "");
    EXPECT_EQ(wrong.status, 401);
    // The whole bodies are compared, not just the statuses, so any wording that depends on whether
    // the name exists fails here.
    EXPECT_EQ(wrong.text, unknown.text);
}

TEST_F(Access, PasswordsAreKeptOnlyAsSaltedSlowHashes) {
    auto a = NewPlayer();
    auto b = ReturningPlayer("same-password-is-fine");
    // This is a second connection to the file the running service uses, because no reply shows the
    // stored column.
    Database db(folder.path() + "/devbackend.sqlite3");
    auto& q = db.Prepare("SELECT username, password_hash FROM accounts");
    int rows = 0;
    std::set<std::string> salts;
    while (q.Step()) {
        ++rows;
        const std::string hash = q.Text(1);
        EXPECT_EQ(hash.rfind("scrypt$", 0), 0u) << hash;
        // Each row is checked against both players' passwords, in plain form and as the Keccak hex
        // that Login sends. Storing what arrives on the wire would therefore fail too.
        for (const auto* p : {&a, &b}) {
            EXPECT_EQ(hash.find(p->password), std::string::npos);
            EXPECT_EQ(hash.find(loom::crypto::Keccak256Hex(p->password)), std::string::npos);
        }
        // Cutting at the last '$' drops the final field and keeps what precedes it, as
        // "scrypt$A$B" becomes "scrypt$A". Whole strings would differ through the passwords alone;
        // equal prefixes collapse in the set and make its size 1.
        salts.insert(hash.substr(0, hash.rfind('$')));
    }
    // Without this count an empty table would pass the checks in the loop unseen.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(salts.size(), 2u) << "each hash has a salt of its own";
}

// The player's token is valid throughout, so each 400 is about the body. The rows cover a missing
// jwt, a wrong key, an unsigned token and a well-signed token whose claim has the wrong value.
TEST_F(Access, BodiesTheClientSignsAreRefusedWhenTheSignatureFails) {
    auto p = NewPlayer();
    const std::string before = Profile(p).dump();
    const std::string details = ToJson(APIGameRound::GameRoundDetails());
    loom::crypto::JwtBuilder none;
    none.AddClaim("new_guest", "true");
    std::string unsignedToken = none.SignHs256(kSharedKey);
    // This swaps in a header that declares no algorithm and cuts the signature but keeps both
    // dots. For "h.pp.s" the dots are at 1 and 4, so substr(1, 4) gives ".pp." and the result is
    // the new header followed by an empty signature.
    unsignedToken =
        loom::crypto::Base64UrlEncode(R"({"alg":"none","typ":"JWT"})") +
        unsignedToken.substr(unsignedToken.find('.'), unsignedToken.rfind('.') - unsignedToken.find('.') + 1);
    struct Row {
        const char* path;
        std::string body;
        const char* message;
    } rows[] = {
        {"/profile/guest", "{}", "jwt"},
        {"/profile/guest", Signed({{"new_guest", "true"}}, "another key"), "signature"},
        {"/profile/guest", Json{{"jwt", unsignedToken}}.dump(), "signature"},
        {"/profile/guest", Signed({{"new_guest", "false"}}), "new_guest"},
        {"/game/start", Signed({{"details", details}}, "another key"), "signature"},
        {"/game/inventory", Signed({{"details", ToJson(APIInventorySchemaV2{})}}, "another key"),
         "signature"},
    };
    for (const auto& row : rows) {
        auto reply = Send("POST", row.path, row.body, p.token);
        EXPECT_EQ(reply.status, 400) << row.path << " " << row.body;
        EXPECT_NE(reply.Message().find(row.message), std::string::npos) << reply.text;
    }
    EXPECT_EQ(Profile(p).dump(), before) << "nothing was charged";
}

// No account exists in this test and the room names an address nobody holds, yet the last request
// succeeds: the key alone decides whether the call is let in.
TEST_F(Access, TheDedicatedServersKeyIsRequiredForTheirRounds) {
    APIGameRound::GameRoundDetails details;
    details.gameMode = "mission";
    const Json room = Json{{"0xnobody", ToJsonValue(details)}};
    HttpRequest request;
    request.method = "POST";
    request.target = "/game/s_start/gid-1";
    request.body = room.dump();
    // The tries are no key, one of equal length with a different last character, one with a
    // character too many and one that is a mere prefix. A comparison that stops at the shorter
    // length would accept one of the last two.
    for (const std::string& key :
         {std::string(), std::string("server-key-2"), kServerKey + "x", std::string("server-key")}) {
        // An empty key stands for a request without the header, not for a header with an empty
        // value.
        if (key.empty()) {
            request.headers.erase("authorization");
        } else {
            request.headers["authorization"] = key;
        }
        EXPECT_EQ(service->Handle(request).status, 401) << key;
    }
    request.headers["authorization"] = kServerKey;
    EXPECT_EQ(service->Handle(request).status, 200);
}

// Bob gets 404 for things Alice holds, just as for things that do not exist, so a reply does not
// reveal them. Naming her address in a redemption or calling the admin path gets 403 instead.
TEST_F(Access, AnotherPlayersMailAndGoodsAreNotFoundAndNothingChanges) {
    auto alice = ReturningPlayer("alice");
    auto bob = NewPlayer();
    const auto mails = Get("/mail", alice.token).body["data"];
    // The list must have an entry before mails[0] is read, so this is an ASSERT that ends the
    // test.
    ASSERT_FALSE(mails.empty());
    const std::string mail = mails[0]["id"];
    const std::string aliceBefore = Profile(alice).dump() + Get("/mail", alice.token).text;
    const std::string bobBefore = Profile(bob).dump();
    for (const char* action : {"read", "claim-rewards", "delete"}) {
        // The id goes in both the path and the body, so the request is well formed and the 404
        // comes from whose mail it is.
        auto reply = Post("/mail/" + mail + "/" + action, {{"mail_id", mail}}, bob.token);
        EXPECT_EQ(reply.status, 404) << action << " " << reply.text;
    }
    // The returning player gets past the lookup for this same gear in the bad input test, where
    // the refusal is "not enough"; for a new player it is 404.
    EXPECT_EQ(Post("/gear/upgrade/level/G_11036", {{"target_level", 3}}, bob.token).status, 404);
    EXPECT_EQ(Post("/game/feed_sablebean_test", {{"beanTokenId", "7001"}, {"bunCount", 1}}, bob.token).status,
              404);
    EXPECT_EQ(
        Post("/redeem/game", {{"code", "WELCOME-PLANET"}, {"address", alice.address}}, bob.token).status,
        403);
    EXPECT_EQ(Send("DELETE", "/admin/profile", Json(alice.address).dump(), bob.token).status, 403);
    EXPECT_EQ(Profile(alice).dump() + Get("/mail", alice.token).text, aliceBefore);
    EXPECT_EQ(Profile(bob).dump(), bobBefore);
}

TEST_F(Access, BadInputIsAnsweredWithTheFieldAndChangesNothing) {
    auto p = ReturningPlayer();
    // Covers the profile, five inventory parts and the mails. An action that changes other state
    // needs its part added here, or a row could write without being noticed.
    const auto snapshot = [&] {
        return Profile(p).dump() +
               Get("/game/inventory/character,gear,resource_inventories,essence,fragment", p.token).text +
               Get("/mail", p.token).text;
    };
    const std::string before = snapshot();
    // Some rows also fix the order of checks. The 70 * 1024 spaces are not JSON either but must
    // give 413, so size is judged before parsing; "/mail/x/read" with an empty object must give
    // 400 for mail_id, not 404 for the mail.
    struct Row {
        const char* method;
        std::string target, body;
        bool signedIn;
        int status;
        const char* message;
    } rows[] = {
        {"GET", "/nope", "", true, 404, "no such path"},
        {"DELETE", "/gacha", "", true, 405, "GET"},
        {"PUT", "/profile/game", "", true, 405, "GET"},
        {"GET", "/profile/game", "", false, 401, "sign in"},
        {"POST", "/gacha/draw", "not json", true, 400, "body: not JSON"},
        {"POST", "/gacha/draw", R"({"id":5,"drawCount":1})", true, 400, "id"},
        {"POST", "/gacha/draw", R"({"id":"5fc872dd-64b9-4e62-adae-46ad85667096","drawCount":3})", true, 400,
         "drawCount"},
        {"POST", "/gacha/draw", R"({"id":"no-such-pool","drawCount":1})", true, 404, "no gacha pool"},
        {"POST", "/game/restore-energy-with-item", R"({"quantity":"lots"})", true, 400, "quantity"},
        {"POST", "/game/restore-energy-with-item", R"({"quantity":99})", true, 400, "not enough FUEL_001"},
        {"POST", "/mail/x/read", "{}", true, 400, "mail_id"},
        {"POST", "/game/inventory", Signed({{"details", "{broken"}}), true, 400, "details"},
        {"POST", "/profile/updateSkipTutorial", R"({"skipTutorial":"{\"OnboardingState\":\"Lost\"}"})", true,
         400, "skipTutorial"},
        {"GET", "/gacha/detail/%ZZ", "", true, 400, "%-escape"},
        {"POST", "/gacha/draw", std::string(70 * 1024, ' '), true, 413, "at most"},
        {"POST", "/gear/upgrade/level/G_999", R"({"target_level":1})", true, 404, "no gear G_999"},
        {"POST", "/gear/upgrade/level/G_11036", R"({"target_level":9})", true, 400, "not enough"},
        {"POST", "/character/exp_candy",
         R"({"character_id":"C_51","items":[{"itemID":"R_Flint","quantity":1}]})", true, 400,
         "gives no experience"},
        {"POST", "/profile", R"({"display_name":""})", true, 400, "display_name"},
        {"POST", "/redeem/game", R"({"code":"NOT-A-CODE"})", true, 404, "unknown code"},
        {"POST", "/check-in-reward/check-in/no-such-campaign", "{}", true, 404, "campaign"},
        {"POST", "/achievement/player/claim", R"({"achievement_id":"ACH_BATTLE_01","stage":3})", true, 400,
         "not reached"},
        {"POST", "/game/end", Signed({{"id", "no-round"}, {"details", "{}"}}), true, 404, "no round"},
        {"POST", "/iap/purchase",
         R"({"store":"OtherStore","product_id":"x","transaction_id":"t","receipt":"{}"})", true, 400,
         "store"},
    };
    for (const auto& row : rows) {
        auto reply = Send(row.method, row.target, row.body, row.signedIn ? p.token : "");
        EXPECT_EQ(reply.status, row.status) << row.method << " " << row.target << " " << reply.text;
        // The status is repeated inside the body, and both must agree with the row.
        EXPECT_EQ(reply.body.value("statusCode", 0), row.status) << reply.text;
        EXPECT_NE(reply.Message().find(row.message), std::string::npos) << row.target << ": " << reply.text;
    }
    // The comparison runs once after all rows, so a difference says that some row wrote something,
    // not which one.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Access, HostileTextIsStoredAsItIsAndNeverReadAsSql) {
    auto p = NewPlayer();
    auto other = NewPlayer();
    // The name holds both kinds of quote, a semicolon and a comment mark, and must come back
    // character for character.
    const std::string name = "Ro'b\"; DROP TABLE x;--";
    ASSERT_EQ(Post("/profile", {{"display_name", name}}, p.token).status, 200);
    EXPECT_EQ(Profile(p).value("display_name", ""), name);
    // The search text is lower case while the name has "DROP TABLE", so the match must ignore
    // case.
    auto found = Post("/profile/search", {{"search", "drop table"}}, other.token);
    ASSERT_EQ(found.status, 200) << found.text;
    ASSERT_EQ(found.body.size(), 1u);
    EXPECT_EQ(found.body[0]["display_name"], name);
    // If "%" acted as a wildcard, it would find the player named above.
    EXPECT_TRUE(Post("/profile/search", {{"search", "%"}}, other.token).body.empty())
        << "no pattern characters";
    EXPECT_EQ(Post("/profile", {{"display_name", name}}, other.token).status, 400) << "taken";
    // A name of a megabyte never reaches the storage.
    auto huge = Post("/profile", {{"display_name", std::string(1 << 20, 'a')}}, p.token);
    EXPECT_EQ(huge.status, 413);
    EXPECT_EQ(Profile(p).value("display_name", ""), name);
    // Posted directly because Login would hash the password and expect a 200.
    EXPECT_EQ(
        Post("/profile/auth_pw", {{"username", "x' OR '1'='1"}, {"password", "' OR 1=1;--"}}, "").status,
        401);
    EXPECT_FALSE(Login(other.username, other.password).empty()) << "the accounts are all there";
}

// The count is exact because the test clock stands still during the loop and no room comes back.
// NewPlayer has already spent one request with this token, so 199 of the 240 are served and 41
// refused. Another request added to NewPlayer would shift these numbers.
TEST_F(Access, EachAccountHasARequestRate) {
    auto p = NewPlayer();
    auto q = NewPlayer();
    int refused = 0;
    for (int i = 0; i < 240; ++i) refused += Get("/achievement", p.token).status == 429;
    EXPECT_EQ(refused, 240 - (200 - 1)) << "the burst, less the profile read after signing in";
    auto answer = Get("/achievement", p.token);
    EXPECT_EQ(answer.status, 429);
    EXPECT_NE(answer.Message().find("too many requests"), std::string::npos);
    EXPECT_EQ(Get("/achievement", q.token).status, 200) << "another account is not slowed";
    // One second on the test clock is enough for at least one more request.
    now += 1000;
    EXPECT_EQ(Get("/achievement", p.token).status, 200) << "a second later there is room again";
}

}  // namespace
}  // namespace Quillmoor::DevBackend::testing
