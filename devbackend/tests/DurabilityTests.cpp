// The service killed (SIGKILL) in the middle of a stream of gacha draws and
// energy restores, then started again on its data: every acknowledged change
// is there, none twice, and the one in flight is there whole or not at all.

#include <httplib.h>

#include <atomic>
#include <csignal>
#include <random>

#include "devbackend/tests/DevBackendFixture.h"
#include "devbackend/tests/DevBackendProgram.h"

namespace Quillmoor::DevBackend::testing {
namespace {

const char* const kPool = "5fc872dd-64b9-4e62-adae-46ad85667096";

// The rules with a player rich in tickets and fuel, whose every draw is a
// repeat worth one essence or fragment, and whose energy does not regenerate
// during the test: each acknowledged change has one fixed trace. Answers the
// settings that name the rule and seed folders.
std::vector<std::string> DurabilityRules(const std::string& folder) {
    const std::string rules = folder + "/rules";
    std::filesystem::copy(DefaultRulesFolder(), rules);
    auto edit = [&](const std::string& file, auto change) {
        std::ifstream in(rules + "/" + file);
        Json doc = Json::parse(in);
        change(doc);
        std::ofstream(rules + "/" + file) << doc.dump(2);
    };
    edit("gacha.json", [](Json& g) {
        for (auto& [id, dup] : g["repeats"].items()) dup["quantity"] = 1;
    });
    edit("config.json", [](Json& c) { c["energy"]["interval_minutes"] = 100000; });
    const std::string answers = EditedAnswers(
        folder,
        {{"returning/game_inventory.json",
          [](Json& inventory) {
              auto& stocks = inventory["resource_inventories"];
              stocks["Fishy"]["FISHY_001"]["quantity"] = 100000;
              stocks["FUEL"]["FUEL_001"]["quantity"] = 100000;
          }},
         {"returning/profile_game.json", [](Json& p) { p["energy"] = 0; }},
         {"new/gacha_detail_5fc872dd-64b9-4e62-adae-46ad85667096.json", [](Json& pool) {
              pool["details"]["items"] = Json::parse(
                  R"([{"itemID":"C_51","isUp":false,"probability":0.5},{"itemID":"G_11036","isUp":false,"probability":0.5}])");
          }}});
    return {"--rules", rules, "--answers", answers};
}

struct Holdings {
    int tickets = 0, fuel = 0, energy = 0, repeats = 0;
};

class Durability : public ::testing::Test {
protected:
    // A connection the killed service leaves behind must fail its write, not
    // end the test.
    void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }

    httplib::Result Send(httplib::SSLClient& client, const char* path, const Json& body) {
        return client.Post(path, {{"Authorization", token}, {"game-version", "0.1.0"}}, body.dump(),
                           "application/json");
    }
    std::unique_ptr<httplib::SSLClient> Client(const DevBackendProgram& program) {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", program.port());
        client->set_ca_cert_path((folder.path() + "/ca.pem").c_str());
        client->enable_server_certificate_verification(true);
        client->set_connection_timeout(5);
        client->set_read_timeout(5);
        return client;
    }
    void SignIn(httplib::SSLClient& client) {
        auto r = client.Post(
            "/profile/auth_pw", {},
            Json{{"username", "survivor"}, {"password", loom::crypto::Keccak256Hex(password)}}.dump(),
            "application/json");
        ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
        token = Json::parse(r->body)["jwt"];
    }
    Holdings Read(httplib::SSLClient& client) {
        Holdings h;
        auto profile = client.Get("/profile/game", {{"Authorization", token}});
        auto inventory =
            client.Get("/game/inventory/resource_inventories,essence,fragment", {{"Authorization", token}});
        EXPECT_TRUE(profile && inventory && profile->status == 200 && inventory->status == 200);
        if (!profile || !inventory) return h;
        Json p = Json::parse(profile->body), i = Json::parse(inventory->body);
        h.energy = p["energy"];
        h.tickets = i["resource_inventories"]["Fishy"]["FISHY_001"]["quantity"];
        h.fuel = i["resource_inventories"]["FUEL"]["FUEL_001"]["quantity"];
        h.repeats = i["essence"].value("ESSENCE_Fire", 0) + i["fragment"].value("FRAGMENT_Mirel", 0);
        return h;
    }

    TempFolder folder{"quillmoor-devbackend-durability"};
    std::string token, password;
};

TEST_F(Durability, AKilledServiceKeepsEveryAcknowledgedChangeOnceAndNoneHalfDone) {
    std::vector<std::string> common = DurabilityRules(folder.path());
    common.insert(common.end(), {"--password-cost", "10", "--quiet"});
    std::vector<std::string> seed = {"--data", folder.path(), "--seed-returning", "survivor"};
    seed.insert(seed.end(), common.begin(), common.end());
    int exit = -1;
    const std::string made = DevBackendProgram::RunToEnd(seed, &exit);
    ASSERT_EQ(exit, 0) << made;
    password = made.substr(made.find("password ") + 9);
    password = password.substr(0, password.find('\n'));

    std::mt19937 random(std::random_device{}());
    DevBackendProgram program;
    ASSERT_TRUE(program.Start(folder.path(), common));
    auto client = Client(program);
    SignIn(*client);
    const Holdings start = Read(*client);
    int drawsAcked = 0, restoresAcked = 0;
    for (int round = 0; round < 3; ++round) {
        std::atomic<bool> stop{false};
        std::atomic<int> ackedThisRound{0};
        std::thread stream([&] {
            auto own = Client(program);
            for (int n = 0; !stop; ++n) {
                const bool draw = n % 2 == 0;
                auto r = draw ? Send(*own, "/gacha/draw", {{"id", kPool}, {"drawCount", 1}})
                              : Send(*own, "/game/restore-energy-with-item", {{"quantity", 1}});
                if (!r) break;  // the service is gone: this one's outcome is unknown
                ASSERT_EQ(r->status, 200) << r->body;
                (draw ? drawsAcked : restoresAcked) += 1;
                ++ackedThisRound;
            }
        });
        // The kill waits for a few acknowledged changes rather than a fixed
        // time, so a loaded machine still streams enough to show anything, and
        // then lands at a random moment of the next request.
        const int before = std::uniform_int_distribution<int>(4, 8)(random);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ackedThisRound < before && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
        program.Kill();
        stop = true;
        stream.join();
        ASSERT_TRUE(program.Start(folder.path(), common)) << "round " << round;
        client = Client(program);
        SignIn(*client);
        const Holdings now = Read(*client);
        const int drawn = start.tickets - now.tickets, restored = start.fuel - now.fuel;
        // At most the one request in flight at the kill is there beyond the acknowledged.
        EXPECT_GE(drawn, drawsAcked) << "round " << round;
        EXPECT_GE(restored, restoresAcked) << "round " << round;
        EXPECT_LE((drawn - drawsAcked) + (restored - restoresAcked), 1) << "round " << round;
        // Whole or not at all: a ticket paid for each repeat granted, fuel for each energy.
        EXPECT_EQ(now.repeats - start.repeats, drawn) << "round " << round;
        EXPECT_EQ(now.energy - start.energy, 60 * restored) << "round " << round;
        // What is there counts as acknowledged from here on.
        drawsAcked = drawn;
        restoresAcked = restored;
    }
    EXPECT_GT(drawsAcked + restoresAcked, 10) << "the stream made progress";
    EXPECT_EQ(program.Stop(), 0);
}

TEST(Program, ASettingItDoesNotKnowStopsTheStartWithItsNameAndSIGTERMStopsItCleanly) {
    int exit = -1;
    std::string out = DevBackendProgram::RunToEnd({"--help"}, &exit);
    EXPECT_EQ(exit, 0);
    EXPECT_NE(out.find("development and testing only"), std::string::npos) << out;
    out = DevBackendProgram::RunToEnd({"--port", "70000"}, &exit);
    EXPECT_EQ(exit, 2);
    EXPECT_NE(out.find("--port 70000"), std::string::npos) << out;
    out = DevBackendProgram::RunToEnd({"--colour", "blue"}, &exit);
    EXPECT_EQ(exit, 2);
    EXPECT_NE(out.find("--colour"), std::string::npos) << out;

    TempFolder folder;
    DevBackendProgram program;
    ASSERT_TRUE(program.Start(folder.path(), {"--password-cost", "10"}));
    EXPECT_EQ(program.Stop(), 0);
    std::ifstream in(folder.path() + "/devbackend.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("SIGTERM, finishing the requests in progress"), std::string::npos) << log;
    EXPECT_NE(log.find("devbackend: stopped"), std::string::npos) << log;
}

}  // namespace
}  // namespace Quillmoor::DevBackend::testing
