/*
 * Runs each test against a real service, built from the default rules on a temporary folder, by
 * passing requests straight to its Handle method. Send is the path the other request helpers go
 * through: it builds the headers, calls the service and parses the answer into a Reply. The player
 * helpers log in through the same calls and keep the token that later requests carry. The service
 * reads its time from the fixture's clock, so tests move time by changing that value. The folder
 * outlives the service, which lets a test reopen it on the same data.
 */
#pragma once
// A development backend in process on a folder of its own, called directly
// (no TLS), with a clock the test moves, and the calls that sign in players
// and send requests as the client does.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "devbackend/Auth.h"
#include "devbackend/Rules.h"
#include "devbackend/Service.h"
#include "platform/crypto/JwtBuilder.h"
#include "platform/crypto/Keccak256.h"
#include "platform/engine/Log.h"

namespace Quillmoor::DevBackend::testing {

// Signed uses this key by default and Settings hands the same one to the service; the two must
// match for signed bodies to be accepted.
inline const std::string kSharedKey = "0123456789abcdefghijklmnopqrstuvwxyz012345678901";
inline const std::string kServerKey = "server-key-1";

// A fresh temporary folder, removed with its contents.
class TempFolder {
public:
    explicit TempFolder(const char* prefix = "quillmoor-devbackend") {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and path_ is taken from it afterwards.
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        path_ = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A copy of the players' answer documents in `folder`/answers, each file
// named in `edits` ("returning/game_inventory.json") changed by its edit;
// answers the copy's folder.
inline std::string EditedAnswers(const std::string& folder,
                                 const std::map<std::string, std::function<void(Json&)>>& edits) {
    // The copy fails on files that already exist, so call this once per folder.
    const std::string answers = folder + "/answers";
    std::filesystem::copy(DefaultAnswersFolder(), answers, std::filesystem::copy_options::recursive);
    for (const auto& [file, edit] : edits) {
        std::ifstream in(answers + "/" + file);
        // The whole file is parsed before it is opened for writing, which truncates it. A name in
        // edits that matches no file makes the parse throw.
        Json document = Json::parse(in);
        edit(document);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the folder is handed to a reader.
        std::ofstream(answers + "/" + file) << document.dump(2);
    }
    return answers;
}

struct Reply {
    int status = 0;
    Json body;
    std::string text;
    std::string Message() const {
        // value() throws on anything but an object, and a body can be an array or unparsable text;
        // those give an empty message.
        return body.is_object() ? body.value("message", std::string()) : std::string();
    }
};

class DevBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        loom::Log::SetStderrEnabled(false);
        Start();
    }
    void TearDown() override {
        // The service is closed while its folder still exists; the folder goes when the fixture is
        // destroyed.
        service.reset();
        loom::Log::SetStderrEnabled(true);
    }

    ServiceSettings Settings() {
        ServiceSettings s;
        s.dataFolder = folder.path();
        s.sharedKey = kSharedKey;
        s.serverKey = kServerKey;
        s.tokenKey = std::string(64, 't');
        s.identityKey = std::string(64, 'i');
        s.passwordCost.costLog2 = 10;  // the hashes of tests need not be slow
        // The lambda reads the clock at each call, so moving it takes effect without a restart. It
        // holds this fixture's pointer, so the service must not outlive the fixture.
        s.clock = [this] { return now.load(); };
        return s;
    }
    // (Re)opens the service on the folder.
    void Start() {
        // Assigning alone would build the new service while the old one still had the folder open;
        // the reset closes the old one first.
        service.reset();
        service = std::make_unique<Service>(Rules::Load(DefaultRulesFolder()), Settings());
    }

    Reply Send(const std::string& method, const std::string& target, const std::string& body = "",
               const std::string& token = "", const std::string& gameVersion = "0.1.0") {
        HttpRequest request;
        request.method = method;
        request.target = target;
        request.body = body;
        // An empty token or version leaves the header out altogether, which is how a request that
        // is not signed in is made.
        if (!token.empty()) request.headers["authorization"] = token;
        if (!gameVersion.empty()) request.headers["game-version"] = gameVersion;
        HttpAnswer answer = service->Handle(request);
        // With exceptions off, a body that is not JSON becomes a discarded value instead of ending
        // the test; the raw text stays in the reply.
        Reply reply{answer.status, Json::parse(answer.body, nullptr, false), answer.body};
        return reply;
    }
    Reply Get(const std::string& target, const std::string& token) { return Send("GET", target, "", token); }
    Reply Post(const std::string& target, const Json& body, const std::string& token) {
        return Send("POST", target, body.is_null() ? "" : body.dump(), token);
    }

    // {"jwt": a token of `claims` signed with `key`}, as the client signs.
    static std::string Signed(const std::vector<std::pair<std::string, std::string>>& claims,
                              const std::string& key = kSharedKey) {
        loom::crypto::JwtBuilder builder;
        for (const auto& [name, value] : claims) builder.AddClaim(name, value);
        return Json{{"jwt", builder.SignHs256(key)}}.dump();
    }

    struct Player {
        std::string username, password, token, address;
    };
    // Takes the plain password and sends its Keccak hex. Each call ends the account's earlier
    // token, so a Player's stored token goes stale after another login.
    std::string Login(const std::string& username, const std::string& password) {
        auto reply = Post("/profile/auth_pw",
                          {{"username", username}, {"password", loom::crypto::Keccak256Hex(password)}}, "");
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.body.value("jwt", std::string());
    }
    // The profile read is the one request made with the token here, and the request rate test
    // counts on it.
    Player NewPlayer() {
        auto guest = Send("POST", "/profile/guest", Signed({{"new_guest", "true"}}));
        EXPECT_EQ(guest.status, 200) << guest.text;
        Player p{guest.body.value("username", ""), guest.body.value("password", ""), "", ""};
        p.token = Login(p.username, p.password);
        p.address = Get("/profile/game", p.token).body.value("address", "");
        return p;
    }
    Player ReturningPlayer(const std::string& name = "returning") {
        auto made = service->SeedReturningPlayer(name);
        Player p{made.username, made.password, Login(made.username, made.password), ""};
        p.address = Get("/profile/game", p.token).body.value("address", "");
        return p;
    }

    // A resource stock of the player, 0 when absent.
    int Stock(const Player& p, const std::string& type, const std::string& item) {
        auto inv = Get("/game/inventory/resource_inventories", p.token).body;
        const auto& stocks = inv["resource_inventories"];
        // The contains checks must come first, since indexing a const object with an absent key is
        // undefined. A missing part reads as null, which contains nothing, and so gives 0.
        if (!stocks.contains(type) || !stocks[type].contains(item)) return 0;
        return stocks[type][item].value("quantity", 0);
    }
    Json Profile(const Player& p) { return Get("/profile/game", p.token).body; }

    TempFolder folder;
    // Milliseconds, so a move by seconds needs a factor of 1000.
    std::atomic<int64_t> now{1767268800000};  // 2026-01-01 12:00 UTC
    std::unique_ptr<Service> service;
};

}  // namespace Quillmoor::DevBackend::testing
