// The HTTPS front end: what each call answers, and the login check it asks
// the backend with.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/chat/ChatHttpServer.h"
#include "platform/http/testing/LoopbackServer.h"

using namespace loom::chat;

namespace {

// Each test runs against a real HTTPS front end on the local machine, over a ChatService whose
// login check knows a single token. SetUp builds the certificate, the service, the server and then
// the client, since each one needs what came before it. The server is handed the service by
// dereference, so `service` is declared ahead of `server` and destroyed after it.
struct FrontEnd : ::testing::Test {
    void SetUp() override {
        files = loom::http::testing::MakeSelfSignedCertificate("IP:127.0.0.1");
        ChatLimits limits;
        // Small enough for a short literal to cross: the 17-byte text in the publish row is
        // refused, while "x" passes.
        limits.maxLineBytes = 16;
        service = std::make_unique<ChatService>(
            [](const std::string& token) -> std::optional<std::string> {
                if (token != "good-token") return std::nullopt;
                return std::string("alice");
            },
            limits);
        ChatHttpServer::Options options;
        options.certificateFile = files.certFile;
        options.keyFile = files.keyFile;
        options.pollWait = std::chrono::milliseconds(50);
        options.workerThreads = 4;
        server = std::make_unique<ChatHttpServer>(*service, options);
        // A fatal failure here skips the test body, but TearDown still runs; it touches only
        // `server` and `files`, which are set by now.
        ASSERT_TRUE(server->Start());
        client = std::make_unique<httplib::Client>(server->baseUrl());
        // The certificate is self-signed, so it serves as its own authority: the client verifies
        // the server against that same file.
        client->set_ca_cert_path(files.certFile.c_str());
        client->enable_server_certificate_verification(true);
    }
    void TearDown() override {
        // The server stops before the folder holding its certificate and key is removed.
        server->Stop();
        std::filesystem::remove_all(files.folder);
    }
    // Gives -1 when no HTTP answer came at all, so a transport failure shows as a wrong status
    // instead of reading an empty result.
    int Post(const std::string& path, const std::string& connection, const std::string& body) {
        auto res = client->Post(path.c_str(), {{"Chat-Connection", connection}}, body, "application/json");
        return res ? res->status : -1;
    }

    loom::http::testing::SelfSigned files;
    std::unique_ptr<ChatService> service;
    std::unique_ptr<ChatHttpServer> server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(FrontEnd, CallsAnswerTheServicesOutcomeAsAStatus) {
    auto refused = client->Post("/connect", {{"Authorization", "bad"}}, "{}", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    auto res = client->Post("/connect", {{"Authorization", "good-token"}}, "{}", "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    auto j = nlohmann::json::parse(res->body);
    EXPECT_EQ(j["user"], "alice");
    const std::string c = j["connection"];

    // The rows run in order on one connection and build on each other: the same publish body gets
    // 404 before the subscribe with a history succeeds and 200 after it. A non-string among the
    // users refuses the whole call.
    struct Row {
        const char* path;
        std::string body;
        int status;
    } rows[] = {
        {"/publish", R"({"channel":"c","text":"x"})", 404},
        {"/subscribe", R"({"channel":"c"})", 400},
        {"/subscribe", "not json", 400},
        {"/subscribe", R"({"channel":"c","history":-1})", 200},
        {"/publish", R"({"channel":"c","text":"x"})", 200},
        {"/publish", R"({"channel":"c","text":"seventeen bytes!!"})", 413},
        {"/private", R"({"user":"","text":"x"})", 400},
        {"/friends/add", R"({"users":["bob",3]})", 400},
        {"/friends/add", R"({"users":["bob"]})", 200},
        {"/status", R"({"status":2})", 200},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Post(row.path, c, row.body), row.status) << row.path << " " << row.body;
    EXPECT_EQ(Post("/status", "someone-else", R"({"status":2})"), 401);

    // Two events are due: Subscribed, then the one accepted line. The channel had no history to
    // send, the refused calls queued nothing, and bob is offline, so adding him reports nothing.
    auto events = client->Get("/events", {{"Chat-Connection", c}});
    ASSERT_TRUE(events);
    ASSERT_EQ(events->status, 200);
    auto list = nlohmann::json::parse(events->body)["events"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(EventFromJson(list[1]), ChatEvent::Lines("c", {"alice"}, {"x"}));
    EXPECT_EQ(Post("/disconnect", c, "{}"), 200);
    // A closed connection is answered like an id that was never issued.
    auto gone = client->Get("/events", {{"Chat-Connection", c}});
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 401);
}

TEST(BackendLoginCheck, TakesTheUserNameOfAVerifiedHttpsAnswerOnly) {
    loom::http::testing::LoopbackServer backend;
    // A handler that leaves the status alone answers 200, so "t-empty" and "t-odd" are refused for
    // their user name, not for their status.
    backend.SetHandler([](const httplib::Request& req, httplib::Response& res) {
        const std::string token = req.get_header_value("Authorization");
        if (token == "t-ok")
            return res.set_content(R"({"username":"alice","display_name":"A"})", "application/json");
        if (token == "t-empty") return res.set_content(R"({"username":""})", "application/json");
        if (token == "t-odd") return res.set_content(R"({"username":7})", "application/json");
        res.status = 401;
    });
    auto check = BackendLoginCheck(backend.baseUrl(), backend.certificateFile());
    EXPECT_EQ(check("t-ok"), "alice");
    EXPECT_EQ(check("t-empty"), std::nullopt);
    EXPECT_EQ(check("t-odd"), std::nullopt);
    EXPECT_EQ(check("t-bad"), std::nullopt);
    ASSERT_EQ(backend.Requests().back().target, "/profile/game");
    // This token passed above; only the missing certificate file differs, so the refusal comes
    // from verification.
    EXPECT_EQ(BackendLoginCheck(backend.baseUrl(), "")("t-ok"), std::nullopt) << "an untrusted certificate";
    std::string plain = backend.baseUrl();
    // Swaps the five letters "https" for "http" and keeps the host and port.
    plain.replace(0, 5, "http");
    EXPECT_EQ(BackendLoginCheck(plain, backend.certificateFile())("t-ok"), std::nullopt)
        << "never over plain HTTP";
}

}  // namespace
