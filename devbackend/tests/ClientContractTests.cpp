// The client's request table, the same rows its own tests send to canned
// servers, sent by the real REST client over HTTPS to a development backend
// as its seeded returning player: every row is served (or refused with the
// status the row names), and every answer reads into the client's records.

#include "backend/facade/APIMailBox.h"
#include "backend/tests/BackendTestSupport.h"
#include "backend/tests/RequestTable.h"
#include "devbackend/DataFolder.h"
#include "devbackend/HttpsFront.h"
#include "devbackend/storage/Database.h"
#include "devbackend/tests/DevBackendFixture.h"
#include "platform/engine/DateTime.h"

namespace Quillmoor::DevBackend::testing {
namespace {

const char* const kCheckInCampaign = "d7ac7cd1-2e17-4b23-8093-7fe002408fcf";

using Quillmoor::testing::BackendTest;
using Quillmoor::testing::EndpointRows;
using Quillmoor::testing::ModuleRows;
using Quillmoor::testing::RequestIds;

class ClientContract : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        ServiceSettings s;
        s.dataFolder = data.path();
        s.sharedKey = Quillmoor::testing::kSharedKey;
        s.serverKey = kServerKey;
        s.tokenKey = std::string(64, 't');
        s.identityKey = std::string(64, 'i');
        s.passwordCost.costLog2 = 10;
        // The returning player of the answers, with the energy, tickets and
        // materials the table's rows spend (the answers' player has spent
        // the day's energy and holds too little for an upgrade or ten draws).
        const std::string answers =
            EditedAnswers(data.path(), {{"returning/profile_game.json", [](Json& p) { p["energy"] = 120; }},
                                        {"returning/game_inventory.json", [](Json& inventory) {
                                             auto& stocks = inventory["resource_inventories"];
                                             stocks["Fishy"]["FISHY_001"]["quantity"] = 20;
                                             stocks["CommonReward"]["R_Glass"]["quantity"] = 100;
                                             stocks["Orb"]["O_ForestSeed"]["quantity"] = 20;
                                         }}});
        service = std::make_unique<Service>(Rules::Load(DefaultRulesFolder(), answers), s);
        auto certificates = EnsureCertificates(data.path(), "IP:127.0.0.1,DNS:localhost");
        HttpsFront::Options options;
        options.certFile = certificates.certFile;
        options.keyFile = certificates.keyFile;
        options.logRequests = false;
        front = std::make_unique<HttpsFront>(*service, options);
        ASSERT_TRUE(front->Start());
        loom::http::Client::Shared().SetCaFile(certificates.caFile);
        APIs::API::SetBaseURLs(front->baseUrl(), front->baseUrl());
        APIs::Neighbours().readStreamingAssetsText = [](const std::string& path) {
            return path == "/SK.key" ? Nullable<std::string>(kServerKey + "\n") : Nullable<std::string>();
        };
        APIs::Neighbours().currentProfile = [this] { return &profile; };
    }
    void TearDown() override {
        front.reset();
        service.reset();
        BackendTest::TearDown();
    }

    // The devbackend's own answer to one request, for setting the table up.
    Json Direct(const std::string& method, const std::string& target, const std::string& body,
                const std::string& token) {
        HttpRequest request;
        request.method = method;
        request.target = target;
        request.body = body;
        request.headers["authorization"] = token;
        HttpAnswer answer = service->Handle(request);
        EXPECT_EQ(answer.status, 200) << target << " " << answer.body;
        return Json::parse(answer.body);
    }

    // The seeded player's ids for every row.
    RequestIds SeedIds() {
        auto made = service->SeedReturningPlayer("returning");
        Json login = Direct(
            "POST", "/profile/auth_pw",
            Json{{"username", made.username}, {"password", loom::crypto::Keccak256Hex(made.password)}}.dump(),
            "");
        std::string token = login["jwt"];
        RequestIds ids;
        ids.username = made.username;
        ids.password = made.password;
        ids.loginIdentity = service->IssueIdentityToken("apple-subject");
        // Linking signs in anew: its token is the one to go on with.
        token = Direct("POST", "/profile/link/oauth_token?game_auth=1",
                       Json{{"type", "apple"}, {"idToken", ids.loginIdentity}}.dump(), token)["jwt"];
        ids.linkIdentity = service->IssueIdentityToken("google-subject");
        Json me = Direct("GET", "/profile/game", "", token);
        profile.address = me["address"].get<std::string>();
        ids.profileUsername = made.username;
        ids.bindingAddress = *profile.address;
        ids.gear = "G_11036";
        ids.gearTarget = 3;
        ids.character = "C_51";
        ids.candy = {2, 1, 0};
        ids.companion = "7001";
        ids.redeemCode = "WELCOME-PLANET";
        ids.dailyBonus = ids.checkIn = "d7ac7cd1-2e17-4b23-8093-7fe002408fcf";
        const std::string database = data.path() + "/devbackend.sqlite3";
        ids.round = [database] {
            Database db(database);
            auto& q = db.Prepare("SELECT id FROM rounds ORDER BY started_at DESC, rowid DESC LIMIT 1");
            return q.Step() ? q.Text(0) : std::string();
        };
        ids.achievement = "ACH_MOBS_01";
        ids.achievementStage = 2;  // reached (230 enemies beaten), not claimed yet
        ids.apTier = 20;
        ids.tutorialCat = 0;
        ids.lvlupCharacter = "C_51";
        ids.poolDetails = ids.poolDraw = "5fc872dd-64b9-4e62-adae-46ad85667096";
        ids.firstPool = "a315b976-39d6-4649-a977-86c2a801467f";
        // The mail with rewards is read and claimed; the read notice is deleted.
        const Json mails = Direct("GET", "/mail", "", token);
        for (const auto& mail : mails["data"]) {
            const bool rewards =
                !mail["rewards"]["items"].empty() || mail["nGammaFree"] != 0 || mail["nPhoton"] != 0;
            (rewards ? ids.mailClaim : ids.mailDelete) = mail["id"];
        }
        ids.mailRead = ids.mailClaim;
        Json shops = Direct("GET", "/player_shop", "", token);
        ids.shopItem = FromJsonValueOf<APIs::APIShop::APIPlayerShop::item>(shops[1]["items"][0]);
        ids.chest = ids.selectChest = "Loot_ChestFixed";
        ids.claimChest = "Loot_ChestRandomA";
        ids.claimCount = 1;
        ids.selectedItem = "R_Flint";
        APIs::API::AccessToken = token;
        return ids;
    }

    template <class T>
    static T FromJsonValueOf(const Json& json) {
        T value{};
        FromJsonValue(json, value);
        return value;
    }

    // The status the backend answered the row's request with: 200 unless the
    // client logged a refusal.
    static int StatusOf(loom::CaptureLogSink& log) {
        for (const auto& record : log.Records()) {
            const auto at = record.message.find("StatusCode=");
            if (record.message.find("Request Error: ") != std::string::npos && at != std::string::npos)
                return std::stoi(record.message.substr(at + 11));
        }
        return 200;
    }

    TempFolder data{"quillmoor-devbackend-contract"};
    std::unique_ptr<Service> service;
    std::unique_ptr<HttpsFront> front;
    APIProfile profile;
};

TEST_F(ClientContract, TheClientsRequestTableIsServedAndEveryAnswerReadsIntoItsRecord) {
    const RequestIds ids = SeedIds();
    for (const auto& row : EndpointRows(ids)) {
        loom::ScopedLogCapture log;
        const std::string failure = FailureOf(row.call());
        const int status = StatusOf(*log);
        EXPECT_EQ(status, row.devStatus) << row.name << ": " << failure;
        if (row.devStatus == 200) {
            EXPECT_EQ(failure, "") << row.name;
        }
    }
    for (const auto& row : ModuleRows(ids)) {
        loom::ScopedLogCapture log;
        bool answered = false;
        std::string failure;
        try {
            answered = Await(row.call());
        } catch (const std::exception& e) {
            failure = e.what();
        }
        EXPECT_EQ(StatusOf(*log), row.devStatus) << row.name << ": " << failure;
        if (row.devStatus == 200) {
            EXPECT_EQ(failure, "") << row.name;
            EXPECT_EQ(answered, row.answers) << row.name;
        }
    }
}

// The client counts the whole days since a check-in against its own clock
// in Unix seconds: the time the backend answers for it, and the one the
// profile keeps, are in that base.
TEST_F(ClientContract, ACheckInsTimeIsInTheClientsSeconds) {
    SeedIds();
    const int64_t before = loom::DateTime::UnixNowSeconds();
    const auto lastOf = [](const Nullable<APIProfile>& p) {
        return p->details->checkInProgress->at(kCheckInCampaign).lastCheckInTS;
    };
    const auto seeded = Await(APIs::API::FetchGameProfile());
    ASSERT_TRUE(seeded && seeded->details && seeded->details->checkInProgress);
    EXPECT_LE(lastOf(seeded), before - 23 * 3600) << "the seed checked in yesterday";
    EXPECT_GE(lastOf(seeded), before - 25 * 3600) << "the seed checked in yesterday";

    const auto checkedIn = Await(APIs::API::FetchCheckInReward(kCheckInCampaign));
    ASSERT_TRUE(checkedIn);
    EXPECT_EQ(checkedIn->checkInCount, 4);
    const int64_t after = loom::DateTime::UnixNowSeconds();
    EXPECT_GE(checkedIn->lastCheckInTS, before);
    EXPECT_LE(checkedIn->lastCheckInTS, after);
    const auto refreshed = Await(APIs::API::FetchGameProfile());
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(lastOf(refreshed), checkedIn->lastCheckInTS);
}

}  // namespace
}  // namespace Quillmoor::DevBackend::testing
