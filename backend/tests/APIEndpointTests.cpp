
/*
 * Runs the API calls against a local HTTP server and checks the requests that go out, the records
 * that come back and the lines that reach the log. The Endpoints fixture installs default answers
 * and routes the current profile and the server key file through hooks, so a test can swap either
 * by assigning a member. API state such as AccessToken, SK and the ignore switch is static, so the
 * tests set or reset it before the calls that depend on it. Calls are tasks: nothing is checked
 * until Await or FailureOf has run them to their end. The request count is the usual proof that a
 * call was refused or answered locally.
 */
#include "backend/tests/BackendTestSupport.h"
#include "backend/tests/RequestTable.h"
#include "platform/crypto/Keccak256.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/tracing/Tracer.h"

using namespace Quillmoor;
using namespace Quillmoor::APIs;
using Quillmoor::testing::BackendTest;
using Quillmoor::testing::kSharedKey;

namespace {

using Call = std::function<loom::Task<void>()>;
using Quillmoor::testing::Details;
using Quillmoor::testing::Discard;
using Quillmoor::testing::MiscOnly;

// The payload of a signed {"jwt": token} body, after checking its signature.
std::string SignedPayload(const std::string& body) {
    // With exceptions off, text that isn't JSON parses to a discarded value, which fails
    // is_object. The problem then comes back as text, so a failed comparison shows the body that
    // was sent.
    Json doc = Json::parse(body, nullptr, false);
    if (!doc.is_object() || doc.size() != 1 || !doc.contains("jwt"))
        return "(not a token body: " + body + ")";
    std::string token = doc["jwt"];
    // The payload lies between the first and the last dot. For "aa.bbbb.cc" first is 2 and second
    // is 7, so substr(3, 4) gives "bbbb".
    auto first = token.find('.'), second = token.rfind('.');
    auto payload = loom::crypto::Base64UrlDecode(token.substr(first + 1, second - first - 1));
    if (!payload) return "(bad payload)";
    // The signature is checked by signing the same claims again and comparing whole tokens. A
    // difference in header, claim order or payload spelling therefore also counts as a bad
    // signature. Claims must be strings, as get<std::string> throws on other types.
    loom::crypto::JwtBuilder again;
    Json claims = Json::parse(*payload);
    for (auto& [k, v] : claims.items()) again.AddClaim(k, v.get<std::string>());
    if (again.SignHs256(kSharedKey) != token) return "(bad signature)";
    return *payload;
}

// Fixture whose server answers any request with a body of roughly the right shape: a token for
// sign-in, an array for the list endpoints, otherwise an empty object. Tests that need particular
// content replace the handler or the members below.
struct Endpoints : BackendTest {
    void SetUp() override {
        BackendTest::SetUp();
        // The handler compares the full target, query included. rfind(prefix, 0) == 0 means
        // "starts with", since the search may only match at position 0.
        server.SetHandler([](const httplib::Request& req, httplib::Response& res) {
            std::string body = "{}";
            if (req.target == "/profile/auth_pw" || req.target.find("oauth_token") != std::string::npos) {
                body = R"({"jwt":"jwt-from-backend"})";
            } else if (req.method == "GET" && (req.target == "/game/versions" || req.target == "/news" ||
                                               req.target.rfind("/gear/upgrade/level/", 0) == 0)) {
                body = "[]";
            }
            res.set_content(body, "application/json");
        });
        profile.address = "0xme";
        // Hands out a pointer to the fixture's own profile, so a change a test makes to it later
        // is seen by the next call.
        Neighbours().currentProfile = [this] { return &profile; };
        Neighbours().readStreamingAssetsText = [this](const std::string& path) {
            // Reads are counted whatever the path is, which lets a test tell a kept key from one
            // that is read again.
            ++keyReads;
            return path == "/SK.key" ? serverKey : Nullable<std::string>();
        };
    }
    APIProfile profile;
    // The newline at the end is deliberate input: the Authorization header is expected to be
    // "server-key-1" without it.
    Nullable<std::string> serverKey = "server-key-1\n";
    int keyReads = 0;
};

}  // namespace

TEST_F(Endpoints, EveryRequestGoesOutWithItsMethodPathAndBody) {
    const auto cases = Quillmoor::testing::EndpointRows(Quillmoor::testing::RequestIds{});
    for (const auto& c : cases) {
        // Set again for each row, because a sign-in call replaces the token with the one from its
        // answer and would change the header expected of the rows after it.
        API::AccessToken = "token-abc";
        size_t before = server.RequestCount();
        Await(c.call());
        // An ASSERT, because without exactly one new request LastRequest would return another
        // row's request and the checks below would compare the wrong pair.
        ASSERT_EQ(server.RequestCount(), before + 1) << c.name;
        auto r = LastRequest();
        EXPECT_EQ(r.method, c.method) << c.name;
        EXPECT_EQ(r.target, c.target) << c.name;
        // For a signed row the table holds the decoded payload, so the signature is verified on
        // the way; other rows are compared with the raw body.
        EXPECT_EQ(c.tokenBody ? SignedPayload(r.body) : r.body, c.body) << c.name;
        EXPECT_EQ(r.HasHeader("content-type"), !r.body.empty()) << c.name;
        // Rows are told apart by name: one that starts with "Server" must carry the deployed key,
        // trimmed, and the others the player's token. A new row's name therefore decides which
        // header is expected of it.
        bool serverCall = std::string(c.name).rfind("Server", 0) == 0;
        EXPECT_EQ(r.Header("Authorization"), serverCall ? "server-key-1" : "token-abc") << c.name;
    }
}

TEST_F(Endpoints, ARoundStartsSignedDetailsCarryTheVersionItsHeaderCarries) {
    API::SetGameVersion("3.1.4");
    Await(API::FetchGameStart(APIGameRound::GameRoundDetails()));
    auto r = LastRequest();
    Json payload = Json::parse(SignedPayload(r.body), nullptr, false);
    ASSERT_TRUE(payload.is_object() && payload.contains("details")) << SignedPayload(r.body);
    // The details claim is JSON held as text inside the payload, so it needs a second parse before
    // its fields can be read.
    Json details = Json::parse(payload["details"].get<std::string>());
    EXPECT_EQ(r.Header("game-version"), "3.1.4");
    EXPECT_EQ(details["gameVersion"], r.Header("game-version"));
}

TEST_F(Endpoints, LoginGuardRefusesWithoutACredentialAndSendsNothing) {
    API::AccessToken.reset();
    // The calls are wrapped in lambdas so that none starts before the loop runs it, and so that
    // the same table can be run twice.
    const std::vector<std::pair<const char*, Call>> guarded = {
        {"UpdateProfile", [] { return Discard(API::UpdateProfile(API::DataForUpdateProfile())); }},
        {"DeleteAcBinding", [] { return Discard(API::DeleteAcBinding("a")); }},
        {"FetchGameProfile", [] { return Discard(API::FetchGameProfile()); }},
        {"UpdateTutorialSave", [] { return Discard(API::UpdateTutorialSave(TutorialSave())); }},
        {"FetchInventoryWithType",
         [] {
             return Discard(
                 API::FetchInventoryWithType(std::vector<APIInventorySchemaV2::InventoryType>(), nullptr));
         }},
        {"FetchUpdateInventoryWithType",
         [] { return Discard(API::FetchUpdateInventoryWithType(APIInventorySchemaV2())); }},
        {"FetchGearLevelUpRequirements", [] { return Discard(API::FetchGearLevelUpRequirements("G_1")); }},
        {"UpgradeWeaponLevel", [] { return Discard(API::UpgradeWeaponLevel("G_1", 1)); }},
        {"UpgradeCharacterLevel",
         [] {
             std::vector<int32_t> counts{1, 1, 1};
             return Discard(API::UpgradeCharacterLevel("C_1", counts));
         }},
        {"FeedSableBean", [] { return Discard(API::FeedSableBean("1", 1)); }},
        {"FetchGameDataLastUpdate", [] { return Discard(API::FetchGameDataLastUpdate()); }},
        {"FetchGameVersions", [] { return Discard(API::FetchGameVersions()); }},
        {"FetchSimpleOffChainSablePhoton", [] { return Discard(API::FetchSimpleOffChainSablePhoton()); }},
        {"UpdateEnergy", [] { return Discard(API::UpdateEnergy()); }},
        {"FetchRedeemCode", [] { return Discard(API::FetchRedeemCode("c")); }},
        {"FetchDailyBonus", [] { return Discard(API::FetchDailyBonus("d")); }},
        {"FetchCheckInReward", [] { return Discard(API::FetchCheckInReward("c")); }},
        {"FetchGameStart", [] { return Discard(API::FetchGameStart(APIGameRound::GameRoundDetails())); }},
        {"FetchGameEnd", [] { return Discard(API::FetchGameEnd(APIGameRound())); }},
        {"FetchRequestStartServer",
         [] { return Discard(API::FetchRequestStartServer("r", "s", 1, 1, 1, false)); }},
    };
    // Also while the backend is switched off: the guard comes first.
    for (bool ignoring : {false, true}) {
        // The first pass runs with the backend on and the second with it ignored. If the ignore
        // check came before the guard, the second pass would get local answers instead of "Not
        // Login".
        if (ignoring) API::EnableIgnoreBackend(EIgnoreBackendSource::Onboarding);
        for (const auto& [name, call] : guarded) EXPECT_EQ(FailureOf(call()), "Not Login") << name;
    }
    // Must be undone before the calls further down, which are expected to reach the server.
    API::DisableIgnoreBackend(EIgnoreBackendSource::Onboarding);
    EXPECT_EQ(server.RequestCount(), 0u);

    // Linking needs a credential; an empty one doesn't serve either.
    EXPECT_EQ(FailureOf(API::FetchOAuth(OAuthAction::link, OAuthProvider::external, "t")),
              "Cannot link without being logged in.");
    // Linking is stricter than the login guard: an empty token is refused here, while UpdateEnergy
    // accepts one at the end of this test.
    API::AccessToken = "";
    EXPECT_EQ(FailureOf(API::FetchOAuth(OAuthAction::link, OAuthProvider::external, "t")),
              "Cannot link without being logged in.");
    API::AccessToken.reset();
    // Without a credential the health check neither fails nor sends: it completes and the count
    // stays at zero.
    Await(API::FetchHealthCheck());
    EXPECT_EQ(server.RequestCount(), 0u);

    // These go out before sign-in.
    Await(API::FetchGameConfig());
    Await(API::FetchNewsList());
    Await(API::FetchNewGuest());
    Await(API::FetchOAuth(OAuthAction::signup, OAuthProvider::external, "t"));
    // The sign-in calls store the token from their answer, so it is dropped again to have the next
    // call start signed out.
    API::AccessToken.reset();
    Await(API::FetchAuth("a", "b"));
    API::AccessToken.reset();
    Await(API::ServerlessGameStart({}));
    // Game config, news, guest, OAuth, password sign-in and server start make six; the refused
    // calls above added nothing.
    EXPECT_EQ(server.RequestCount(), 6u);

    // An empty credential and the guest placeholder count as held.
    for (const char* held : {"", API::PlaceholderGrant}) {
        // Both values pass the guard and the request goes out, but neither is sent as an
        // Authorization header.
        API::AccessToken = held;
        Await(API::UpdateEnergy());
        EXPECT_FALSE(LastRequest().HasHeader("Authorization")) << held;
    }
}

TEST_F(Endpoints, WithTheBackendSwitchedOffLocalAnswersComeBackAndNothingIsSent) {
    API::EnableIgnoreBackend(EIgnoreBackendSource::GameInit);
    // The hooks below return pointers to these locals, so an offline upgrade writes straight into
    // them and the test can read the result here.
    APIInventorySchemaV2::GearDictionary gears;
    gears["G_1"].itemID = "G_1";
    ResourceInventories resources{{"Orb", {{"O_1", ResourceInventoryItem{"O_1", 3}}}}};
    int musketUpgrades = 0;
    std::map<std::string, std::string> prefs;
    Neighbours().playerGears = [&] { return &gears; };
    Neighbours().playerResourceInventories = [&] { return &resources; };
    Neighbours().onUpgradedMusket = [&] { ++musketUpgrades; };
    Neighbours().localUpgradeRequirements = [](const std::string& id) {
        GearLevelUpRequirement r;
        // The amount depends on the id, so reading 40 further down also proves that the requested
        // gear id reached the hook.
        r.nPhoton = id == "G_1" ? 40 : 0;
        return std::vector<GearLevelUpRequirement>{r};
    };
    Neighbours().setPreference = [&](const std::string& k, const std::string& v) { prefs[k] = v; };

    auto energy = Await(API::UpdateEnergy());
    ASSERT_TRUE(energy);
    EXPECT_EQ(energy->energy, 120);
    EXPECT_EQ(energy->last_energy_update, 0);
    EXPECT_EQ(
        ToJson(Await(API::FetchGameConfig())),
        R"({"game_version":"","energyGeneratePerInterval":1,"energyGenerateIntervalInMinute":10,"maxEnergy":120,"energyPerGame":30,"energyRestoreDetails":null})");
    auto placeholder = Await(API::FetchGameProfile());
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->username, "DummyAccount");
    EXPECT_EQ(placeholder->display_name, "Mirel");
    EXPECT_EQ(placeholder->energy, 120);
    EXPECT_EQ(placeholder->nGammaFree, 0);
    EXPECT_EQ(placeholder->nPhoton, 0);
    EXPECT_FALSE(placeholder->nGammaPaid);
    EXPECT_TRUE(placeholder->nfts && placeholder->nfts->empty());
    EXPECT_EQ(ToJson(Await(API::FetchGameDataLastUpdate())), ToJson(APIGameDataLastUpdateResponse{}));
    EXPECT_EQ(ToJson(Await(API::FetchSimpleOffChainSablePhoton())), R"({"offChainSablePhoton":0.0})");
    auto offline = Await(API::FetchInventoryWithType({APIInventorySchemaV2::InventoryType::gear}, nullptr));
    EXPECT_EQ(ToJson(offline), ToJson(APIInventorySchemaV2::CreateOfflineDocument()));
    EXPECT_EQ(Await(API::FetchGearLevelUpRequirements("G_1"))->at(0).nPhoton, 40);

    // Offline, the upgrade changes the local gear record in place and fires the musket hook once.
    // The answer carries the local resources, with no updatedGear and an nPhoton of 0.
    auto upgraded = Await(API::UpgradeWeaponLevel("G_1", 4));
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(gears["G_1"].gearLevel, 4);
    EXPECT_EQ(musketUpgrades, 1);
    EXPECT_FALSE(upgraded->updatedGear);
    EXPECT_EQ(upgraded->nPhoton, 0);
    EXPECT_EQ(ToJson(upgraded->resourceInventory), ToJson(resources));
    // An id that the local gear map lacks is a failure naming that id, not an empty answer.
    EXPECT_NE(FailureOf(API::UpgradeWeaponLevel("G_404", 1)).find("holds no gear G_404"), std::string::npos);

    // These calls have no local answer and give an empty result, so callers must handle null.
    // FetchAuth is the exception: it turns the missing answer into a failure.
    EXPECT_FALSE(Await(API::UpgradeCharacterLevel("C_1", {1, 1, 1})));
    EXPECT_FALSE(Await(API::FeedSableBean("1", 1)));
    EXPECT_FALSE(Await(API::FetchNewsList()));
    EXPECT_FALSE(Await(API::FetchNewGuest()));
    EXPECT_FALSE(Await(API::FetchCheckInReward("c")));
    EXPECT_EQ(FailureOf(API::FetchAuth("a", "b")), "auth response null!");

    // The local round counts its energy as spent but has no id. Ending it hands the same round
    // back unchanged with no experience.
    auto round = Await(API::FetchGameStart(Details()));
    ASSERT_TRUE(round);
    EXPECT_TRUE(round->hasSpentEnergy);
    EXPECT_FALSE(round->id);
    EXPECT_EQ(ToJson(round->details), ToJson(Details()));
    auto end = Await(API::FetchGameEnd(*round));
    ASSERT_TRUE(end && end->updatedGameRound);
    EXPECT_EQ(ToJson(*end->updatedGameRound), ToJson(*round));
    EXPECT_EQ(end->characterExp, 0);

    // Filled with an empty map first, so that finding it null afterwards proves the offline start
    // cleared it and that it wasn't simply unset.
    APIData::serverlessGameStartResult = std::map<std::string, APIGameRound>{};
    serverKey.reset();  // no key is needed while nothing is sent
    EXPECT_FALSE(Await(API::ServerlessGameStart({{"0xa", Details()}})));
    EXPECT_FALSE(APIData::serverlessGameStartResult);
    EXPECT_FALSE(Await(API::ServerlessGameEnd({{"0xa", Details()}})));

    // Two saves with a change between them: the first shows the profile is written, the second
    // that the stored text is replaced by the current profile.
    profile.display_name = "first";
    Await(API::UpdateTutorialSave({}));
    EXPECT_NE(prefs["LocalProfileSave"].find("\"display_name\":\"first\""), std::string::npos);
    profile.display_name = "second";
    Await(API::UpdateTutorialSave({}));
    EXPECT_EQ(prefs["LocalProfileSave"], ToJson(profile));
    Await(API::FetchUpdateInventoryWithType(MiscOnly()));
    Await(API::FetchRequestStartServer("r", "s", 1, 1, 1, false));

    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(Endpoints, GuestOnboardingAnswersProfileAndInventoryLocallyEvenWithABackend) {
    // The ignore switch isn't turned on here, so a running onboarding is enough by itself to have
    // both calls answered by the local loaders.
    Neighbours().onboardingHasInstance = [] { return true; };
    Neighbours().loadLocalProfile = [] {
        APIProfile p;
        p.username = "guest-local";
        return p;
    };
    Neighbours().loadLocalInventory = [] { return MiscOnly(); };
    EXPECT_EQ(Await(API::FetchGameProfile())->username, "guest-local");
    EXPECT_EQ(Await(API::FetchInventoryWithType({}, nullptr))->misc->questSave, "q");
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(Endpoints, SignInSendsOnlyTheDigestKeepsTheTokenAndLogsNoSecret) {
    loom::ScopedLogCapture log;
    Await(API::FetchAuth("mirel", ""));
    // The body carries the password as a 64-digit hex digest, not as typed.
    EXPECT_EQ(Json::parse(LastRequest().body)["password"],
              "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
    // A successful sign-in puts the token in two places, the static used for later requests and
    // the secure store.
    EXPECT_EQ(API::AccessToken, "jwt-from-backend");
    EXPECT_EQ(loom::securestore::SecureStore::Default().Get("AccessToken"), "jwt-from-backend");

    // A refused sign-in leaves the credential as it was.
    server.SetHandler([](const httplib::Request&, httplib::Response& res) {
        // The refusal repeats the password and includes a jwt, so the checks below catch both a
        // token adopted from a failed answer and a server message copied into the log.
        res.status = 401;
        res.set_content(R"({"statusCode":401,"message":"bad password hunter2","jwt":"leaked-jwt"})",
                        "application/json");
    });
    EXPECT_THROW(Await(API::FetchAuth("mirel", "hunter2")), APIException);
    EXPECT_THROW(Await(API::FetchOAuth(OAuthAction::login, OAuthProvider::external, "id-token-secret")),
                 APIException);
    EXPECT_EQ(API::AccessToken, "jwt-from-backend");
    EXPECT_EQ(loom::securestore::SecureStore::Default().Get("AccessToken"), "jwt-from-backend");

    server.SetHandler([](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"username":"guest-9","password":"guest-secret"})", "application/json");
    });
    auto guest = Await(API::FetchNewGuest());
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->password, "guest-secret");

    // The digest is searched for as well, since it is what the request sends as the password.
    const std::string digest = loom::crypto::Keccak256Hex("hunter2");
    for (const auto& r : log->Records()) {
        for (const std::string& secret :
             {std::string("hunter2"), digest, std::string("jwt-from-backend"), std::string("leaked-jwt"),
              std::string("id-token-secret"), std::string("guest-secret"), std::string("token-abc"),
              kSharedKey}) {
            EXPECT_EQ(r.message.find(secret), std::string::npos) << r.message;
        }
    }
    // Shows that the refused request was logged at all; without this, the absence checks above
    // would also pass on an empty log.
    EXPECT_TRUE(log->Contains("Request Error: State=Done, StatusCode=401, RequestMessage="));
    // Trace spans carry error text of their own, which the log capture doesn't cover.
    for (const auto& span : loom::tracing::Tracer::FinishedSpans()) {
        EXPECT_EQ(span.error.find("hunter2"), std::string::npos) << span.error;
    }
}

TEST_F(Endpoints, TokensInOtherBodiesAreMaskedInTheLog) {
    loom::ScopedLogCapture log;
    Answer(500, R"({"message":"no"})");
    EXPECT_THROW(Await(API::FetchGameStart(Details())), APIException);
    std::string body = LastRequest().body;
    // The token is taken from the body that was really sent, so the search below looks for the
    // exact text that went out.
    std::string token = Json::parse(body)["jwt"];
    // Only the value is masked: the jwt key and the shape of the body stay readable in the log.
    EXPECT_TRUE(log->Contains(R"(RequestMessage={"jwt":"[redacted]"})"));
    for (const auto& r : log->Records()) EXPECT_EQ(r.message.find(token), std::string::npos) << r.message;
}

TEST_F(Endpoints, SigningWithoutAConfiguredKeyIsRefusedBeforeSending) {
    // The key set in code and the environment variable are both cleared, so that neither can
    // supply one.
    JWTHelper::SetSharedKey("");
    ::unsetenv("QUILLMOOR_JWT_SHARED_KEY");
    EXPECT_EQ(FailureOf(API::FetchNewGuest()), "JWTHelper: no token-signing key is configured");
    EXPECT_EQ(FailureOf(API::FetchUpdateInventoryWithType(MiscOnly())),
              "JWTHelper: no token-signing key is configured");
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(Endpoints, ServerRoundsUseTheProcessIdAndTheDeployedKeyAndRefuseWithoutIt) {
    const std::string& gid = API::GID();
    ASSERT_EQ(gid.size(), 36u);
    for (size_t i = 0; i < gid.size(); ++i) {
        // The id has the usual UUID layout of 8-4-4-4-12 lowercase hex digits, which puts dashes
        // at 8, 13, 18 and 23. Index 14, right after the second dash, is the version digit.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        EXPECT_TRUE(dash ? gid[i] == '-'
                         : std::isxdigit(static_cast<unsigned char>(gid[i])) && !std::isupper(gid[i]))
            << gid;
    }
    EXPECT_EQ(gid[14], '4');
    server.SetHandler([](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"0xa":{"id":"r1","hasSpentEnergy":true},"0xb":null})", "application/json");
    });
    API::AccessToken.reset();
    auto first = Await(API::ServerlessGameStart({{"0xa", Details()}}));
    // The second start shows what lasts for the process: both requests go to the same id, and the
    // key file has been read only once.
    Await(API::ServerlessGameStart({{"0xa", Details()}}));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, requests[1].target);
    EXPECT_EQ(requests[0].target, "/game/s_start/" + API::GID());
    EXPECT_EQ(requests[0].Header("Authorization"), "server-key-1");
    EXPECT_EQ(keyReads, 1);
    ASSERT_TRUE(first && APIData::serverlessGameStartResult);
    EXPECT_EQ(APIData::serverlessGameStartResult->at("0xa").id, "r1");
    // The null answer for "0xb" is left out of the map, so a lookup has to allow for an address
    // that was sent but has no round.
    EXPECT_EQ(APIData::serverlessGameStartResult->count("0xb"), 0u);

    // A failed start leaves the last answer in place.
    Answer(500, "{}");
    // The stored result is replaced only by a successful start, so round "r1" from before is still
    // there after the exception.
    EXPECT_THROW(Await(API::ServerlessGameStart({})), APIException);
    EXPECT_EQ(APIData::serverlessGameStartResult->at("0xa").id, "r1");

    // An empty key file: the start keeps the empty key, the end reads the file
    // again each time; neither goes out without a key.
    loom::ScopedLogCapture log;
    // Drops the key kept from the starts above; otherwise the emptied file would never be looked
    // at.
    API::SK.reset();
    serverKey = "";
    keyReads = 0;
    size_t sent = server.RequestCount();
    EXPECT_NE(FailureOf(API::ServerlessGameStart({})).find("no server key"), std::string::npos);
    EXPECT_NE(FailureOf(API::ServerlessGameStart({})).find("no server key"), std::string::npos);
    EXPECT_EQ(keyReads, 1);
    EXPECT_NE(FailureOf(API::ServerlessGameEnd({})).find("no server key"), std::string::npos);
    EXPECT_NE(FailureOf(API::ServerlessGameEnd({})).find("no server key"), std::string::npos);
    // One read from the two starts plus one from each of the two ends gives 3.
    EXPECT_EQ(keyReads, 3);
    EXPECT_EQ(server.RequestCount(), sent);
    EXPECT_TRUE(log->Contains("API.ServerlessGameStart: SK.key is null!"));
    EXPECT_TRUE(log->Contains("API.ServerlessGameEnd: SK.key is null or empty!"));

    // SK isn't reset here: the end reads the file again while the key it holds is empty, so the
    // new key is used at once.
    serverKey = "key-2";
    Answer(200, R"({"0xa":{"characterExp":12}})");
    auto end = Await(API::ServerlessGameEnd({{"0xa", Details()}}));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->at("0xa").characterExp, 12);
    EXPECT_EQ(LastRequest().Header("Authorization"), "key-2");
    EXPECT_EQ(LastRequest().target, "/game/s_end/" + API::GID());
}

TEST_F(Endpoints, AnswersAreReadIntoTheirRecords) {
    server.SetHandler([](const httplib::Request& req, httplib::Response& res) {
        std::string body = "{}";
        if (req.target == "/profile/game") {
            // Attribute values may be text or numbers: "7" must be read as 7 just like a plain 5.
            // Strength isn't in the list, so it keeps its 0.
            body = R"({"username":"m","nfts":[{"name":"Mirel #1","details":{"metadata":{"attributes":[
                {"trait_type":"Tech","value":"7"},{"trait_type":"Luck","value":3},{"trait_type":"Occult","value":5}]}}}]})";
        } else if (req.target.rfind("/check-in-reward/check-in/", 0) == 0) {
            body = R"({"check_in_count":3,"last_check_in_ts":1700000000})";
        } else if (req.target == "/news") {
            body = R"([{"title":{"en":"Hi"},"content":{"en":"Body"},"date":1699999999}])";
        } else if (req.target == "/redeem/game") {
            res.status = 400;
            body = R"({"statusCode":400,"message":"code used"})";
        } else if (req.target.rfind("/gear/upgrade/level/", 0) == 0) {
            body = R"([{"items":[{"ItemID":"O_1","Quantity":2,"InventoryType":"Orb"}],"nPhoton":15}])";
        }
        res.set_content(body, "application/json");
    });
    auto profile = Await(API::FetchGameProfile());
    ASSERT_TRUE(profile && profile->nfts && profile->nfts->size() == 1);
    EXPECT_EQ(profile->nfts->at(0).tech, 7);
    EXPECT_EQ(profile->nfts->at(0).occult, 5);
    EXPECT_EQ(profile->nfts->at(0).strength, 0);

    auto progress = Await(API::FetchCheckInReward("c1"));
    ASSERT_TRUE(progress);
    // The wire names differ from the members, as check_in_count fills checkInCount. The total is
    // absent from the answer and stays 0.
    EXPECT_EQ(progress->checkInCount, 3);
    EXPECT_EQ(progress->lastCheckInTS, 1700000000);
    EXPECT_EQ(progress->totalCheckInCount, 0);

    auto news = Await(API::FetchNewsList());
    ASSERT_TRUE(news && news->size() == 1);
    EXPECT_EQ(news->at(0).title->at("en"), "Hi");
    EXPECT_EQ(news->at(0).date, 1699999999);

    // The id is escaped into a single path segment: "/" becomes %2F and "?" becomes %3F, so it
    // can't add a segment or start a query.
    auto requirements = Await(API::FetchGearLevelUpRequirements("../x?y"));
    EXPECT_EQ(LastRequest().target, "/gear/upgrade/level/..%2Fx%3Fy");
    ASSERT_TRUE(requirements && requirements->size() == 1);
    EXPECT_EQ(requirements->at(0).items->at(0).InventoryType, "Orb");

    loom::ScopedLogCapture log;
    // A refused code gives an empty result and not an exception; the backend's message is found
    // only in the error log.
    EXPECT_FALSE(Await(API::FetchRedeemCode("USED")));
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "FetchRedeemCode: Error: code used"));

    // The same holds for a 503 whose body isn't JSON: the caller gets null.
    Answer(503, "down");
    EXPECT_FALSE(Await(API::FetchCheckInReward("c1")));
}

// Built on BackendTest directly, without the Endpoints hooks, so the key comes from the streaming
// assets folder and the profile goes to PlayerPrefs.
TEST_F(BackendTest, TheDeployedKeyAndTheLocalProfileUseTheEnginesFoldersAndPreferences) {
    loom::Application::SetStreamingAssetsPath(folder_);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // call below reads it.
    std::ofstream(folder_ + "/SK.key") << "deployed-key\n";
    API::AccessToken.reset();
    Await(API::ServerlessGameStart({}));
    EXPECT_EQ(LastRequest().Header("Authorization"), "deployed-key");
    // The path is global to the process, so it is put back before anything else runs.
    loom::Application::SetStreamingAssetsPath("");

    APIProfile profile;
    profile.username = "local-guest";
    Neighbours().currentProfile = [&] { return &profile; };
    // The guest placeholder gets past the login guard, and the ignore switch then sends the save
    // to the local preferences.
    API::AccessToken = API::PlaceholderGrant;
    API::EnableIgnoreBackend(EIgnoreBackendSource::Onboarding);
    Await(API::UpdateTutorialSave(TutorialSave()));
    EXPECT_EQ(loom::PlayerPrefs::GetString("LocalProfileSave"), ToJson(profile));
    // Removes the saved profile so that it doesn't carry over into later tests.
    loom::PlayerPrefs::DeleteKey("LocalProfileSave");
}

// A join ticket is asked for only with a sign-in (nothing goes out without
// one), and neither it nor what a server redeems it with reaches the log; a
// server without its key sends no redemption at all, and a refused ticket
// reaches the caller with the backend's status.
TEST_F(Endpoints, AJoinTicketIsAskedForOnlyWhenSignedInAndNeitherItNorItsRedemptionIsLogged) {
    loom::ScopedLogCapture log;
    for (const Nullable<std::string>& signedOut :
         {Nullable<std::string>(), Nullable<std::string>(""), Nullable<std::string>(API::PlaceholderGrant)}) {
        // Null, empty and the guest placeholder all count as signed out here. The call returns an
        // empty ticket instead of failing with "Not Login", and unlike the login guard it turns
        // down the last two as well.
        API::AccessToken = signedOut;
        EXPECT_FALSE(Await(API::FetchJoinTicket("PROD_1_room")));
    }
    EXPECT_EQ(server.RequestCount(), 0u);

    API::AccessToken = "token-abc";
    server.SetHandler([](const httplib::Request& req, httplib::Response& res) {
        // Matches on path, which leaves out any query string; anything other than the ticket
        // request gets the 410.
        if (req.path == "/game/join_ticket") {
            res.set_content(R"({"ticket":"ticket-secret-1","expires_at":1})", "application/json");
            return;
        }
        res.status = 410;
        res.set_content(R"({"statusCode":410,"message":"the join ticket has expired"})", "application/json");
    });
    EXPECT_EQ(Await(API::FetchJoinTicket("PROD_1_room")), "ticket-secret-1");
    // Caught by hand because the status inside the exception has to be checked; ADD_FAILURE
    // reports the case where nothing is thrown.
    try {
        Await(API::RedeemJoinTicket("ticket-secret-2", "PROD_1_room"));
        ADD_FAILURE() << "a refused ticket fails";
    } catch (const APIException& e) {
        EXPECT_EQ(e.info.statusCode, 410);
    }
    // The redemption goes out under the server's key although a player token is set at the same
    // time.
    EXPECT_EQ(LastRequest().Header("Authorization"), "server-key-1");

    const size_t sent = server.RequestCount();
    // The source and the kept copy both have to go, or the key from the redemption above could
    // still be used.
    serverKey.reset();
    API::SK.reset();
    EXPECT_THROW(Await(API::RedeemJoinTicket("ticket-secret-3", "PROD_1_room")), InvalidOperationException);
    EXPECT_EQ(server.RequestCount(), sent) << "no redemption without the server's key";
    for (const auto& r : log->Records()) {
        // "ticket-secret" is the shared start of the three tickets used above, so one search
        // covers them all.
        for (const char* secret : {"ticket-secret", "token-abc", "server-key-1"})
            EXPECT_EQ(r.message.find(secret), std::string::npos) << r.message;
    }
}
