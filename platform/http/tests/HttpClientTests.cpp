/*
 * Drives the HTTP client against real servers on the loopback interface and compares what the
 * caller gets back with what the server recorded. Most requests pass through the fixture's
 * SendAndWait, which pumps the engine until the task is done; two tests use the callback form of
 * Send to count callbacks or see their thread. The fixture's engine and client are new for each
 * test, so a CA file set in one does not reach the next. The last two tests need no server and
 * check plain text functions from tables.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/http/HttpClient.h"
#include "platform/http/Url.h"
#include "platform/http/testing/LoopbackServer.h"

using namespace loom;
using namespace loom::http;
using loom::http::testing::DroppingServer;
using loom::http::testing::LoopbackServer;
using loom::http::testing::PumpUntil;

namespace {

Request Get(std::string url) {
    Request r;
    r.url = std::move(url);
    return r;
}

EngineOptions ManualOptions() {
    EngineOptions o;
    o.clock = std::make_unique<ManualClock>();
    return o;
}

struct HttpTest : ::testing::Test {
    // Declared before the client, so it is built first and destroyed last: the client never
    // outlives the engine.
    Engine engine{ManualOptions()};
    Client client;

    // The calling thread pumps the engine itself, so it must not block on the task instead:
    // nothing else in the test runs the frames.
    Result SendAndWait(Request request) {
        Task<Result> task = client.SendAsync(std::move(request));
        EXPECT_TRUE(PumpUntil(engine, [&] { return task.IsCompleted(); }));
        return task.Result();
    }
};

}  // namespace

TEST_F(HttpTest, SendsMethodHeadersAndBodyOverVerifiedTls) {
    LoopbackServer server;
    server.SetHandler([](const httplib::Request&, httplib::Response& res) {
        res.status = 201;
        res.set_header("X-Answer", "42");
        res.set_content(R"({"ok":true})", "application/json");
    });
    client.SetCaFile(server.certificateFile());

    struct Case {
        Method method;
        std::string body;
        const char* wire;
    };
    for (const Case& c : {Case{Method::Get, "", "GET"}, Case{Method::Post, R"({"a":1})", "POST"},
                          Case{Method::Put, "x", "PUT"}, Case{Method::Delete, "\"addr\"", "DELETE"},
                          Case{Method::Post, "", "POST"}}) {
        Request r;
        // The escaped slash and the query must arrive unchanged. Decoding %2F would turn the one
        // segment "a/b" into two.
        r.url = server.baseUrl() + "/path/a%2Fb?q=1";
        r.method = c.method;
        r.SetHeader("Authorization", "token-1");
        r.SetHeader("game-version", "1.2.3");
        if (!c.body.empty()) {
            // The same header is set twice in different case. The second call has to replace the
            // first, which the count of 1 and the value application/json check below.
            r.SetHeader("content-type", "text/plain");
            r.SetHeader("Content-Type", "application/json");
        }
        r.body = c.body;
        Result result = SendAndWait(r);
        // A fatal check, as the lines after it dereference the response.
        ASSERT_EQ(result.state, RequestState::Done) << result.error;
        ASSERT_TRUE(result.response);
        EXPECT_EQ(result.response->statusCode, 201);
        EXPECT_EQ(result.response->reason, "Created");
        EXPECT_EQ(result.response->body, R"({"ok":true})");
        EXPECT_EQ(result.response->Header("x-answer"), "42");

        // The last record belongs to this case, because SendAndWait returns before the next case
        // is sent.
        auto seen = server.Requests().back();
        EXPECT_EQ(seen.method, c.wire);
        EXPECT_EQ(seen.target, "/path/a%2Fb?q=1");
        EXPECT_EQ(seen.body, c.body);
        EXPECT_EQ(seen.Header("Authorization"), "token-1");
        EXPECT_EQ(seen.Header("game-version"), "1.2.3");
        // Only the caller's content type, and none at all without a body.
        if (c.body.empty()) {
            EXPECT_FALSE(seen.HasHeader("Content-Type")) << c.wire;
        } else {
            EXPECT_EQ(seen.headers.count("Content-Type"), 1u);
            EXPECT_EQ(seen.Header("Content-Type"), "application/json");
        }
    }
}

TEST_F(HttpTest, RefusesCertificatesItDoesNotTrustOrThatNameAnotherHost) {
    // This server is tried before any CA file is set, so its failure comes from the unknown
    // authority. Setting the file earlier would change what the first half tests.
    LoopbackServer server;
    LoopbackServer otherHost(LoopbackServer::Scheme::Https, "DNS:other.invalid");

    // The system store doesn't know the throwaway authority.
    Result untrusted = SendAndWait(Get(server.baseUrl() + "/"));
    EXPECT_EQ(untrusted.state, RequestState::ConnectionError);
    EXPECT_FALSE(untrusted.response);
    // Refused connections end in the same state, so the message is what shows that the certificate
    // was the cause.
    EXPECT_NE(untrusted.error.find("certificate"), std::string::npos) << untrusted.error;

    // Trusted, but issued for another name than the one connected to.
    client.SetCaFile(otherHost.certificateFile());
    Result wrongName = SendAndWait(Get(otherHost.baseUrl() + "/"));
    EXPECT_EQ(wrongName.state, RequestState::ConnectionError);
    EXPECT_FALSE(wrongName.response);
    EXPECT_NE(wrongName.error.find("certificate"), std::string::npos) << wrongName.error;

    // Zero on both servers shows that the connection ended before a request was handed over, not
    // after.
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(otherHost.RequestCount(), 0u);
}

TEST_F(HttpTest, TimeOutAndRefusedConnectionEndWithoutResponse) {
    LoopbackServer server(LoopbackServer::Scheme::Http);
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // Holds the answer back far longer than the client's 200 ms. The 10 second bound ends the wait
    // even if release is never set, and the predicate covers a release that comes before the wait.
    server.SetHandler([&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        res.set_content("late", "text/plain");
    });

    Request slow = Get(server.baseUrl() + "/slow");
    slow.timeout = std::chrono::milliseconds(200);
    Result timedOut = SendAndWait(slow);
    {
        // Changed under the mutex the handler waits with, so the change cannot fall between its
        // test of the flag and its sleep and leave the notification unheard.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    EXPECT_EQ(timedOut.state, RequestState::TimedOut);
    EXPECT_FALSE(timedOut.response);
    EXPECT_FALSE(timedOut.error.empty());

    int port = loom::http::testing::UnusedLoopbackPort();
    Result refused = SendAndWait(Get("http://127.0.0.1:" + std::to_string(port) + "/"));
    EXPECT_EQ(refused.state, RequestState::ConnectionError);
    EXPECT_FALSE(refused.response);
}

TEST_F(HttpTest, ARequestThatIsNotSafeToRepeatIsNeverSentTwice) {
    // The server answers GETs and drops every other request after reading it.
    DroppingServer server([](const auto& request, int) { return request.method != "GET"; });
    client.SetCaFile(server.certificateFile());
    for (Method method : {Method::Post, Method::Put, Method::Delete}) {
        // A kept-alive connection that the next request could reuse.
        ASSERT_EQ(SendAndWait(Get(server.baseUrl() + "/warm")).state, RequestState::Done);
        // Counted after the warm-up GET, so the difference covers the /spend request alone. In the
        // first round before is 1 and the server must end with 2.
        const size_t before = server.Requests().size();
        Request request = Get(server.baseUrl() + "/spend");
        request.method = method;
        request.body = R"({"draws":10})";
        Result result = SendAndWait(request);
        EXPECT_EQ(result.state, RequestState::ConnectionError) << ToString(method);
        EXPECT_FALSE(result.response);
        auto seen = server.Requests();
        ASSERT_EQ(seen.size(), before + 1) << ToString(method) << " reached the server more than once";
        EXPECT_EQ(seen.back().method, ToString(method));
        EXPECT_EQ(seen.back().body, R"({"draws":10})");
    }
}

TEST_F(HttpTest, AGetOnADroppedKeptAliveConnectionEndsOnce) {
    // Every connection's second request is dropped.
    DroppingServer server([](const auto&, int requestOnConnection) { return requestOnConnection == 1; });
    client.SetCaFile(server.certificateFile());
    ASSERT_EQ(SendAndWait(Get(server.baseUrl() + "/first")).state, RequestState::Done);
    int outcomes = 0;
    Result last;
    // The callback form can show a second completion, which waiting on a task would not reveal.
    client.Send(Get(server.baseUrl() + "/second"), [&](Result r) {
        ++outcomes;
        last = std::move(r);
    });
    ASSERT_TRUE(PumpUntil(engine, [&] { return outcomes > 0 && client.InFlight() == 0; }));
    // Extra frames give a surplus callback time to arrive before the count is checked.
    for (int i = 0; i < 20; ++i) engine.RunFrame();
    EXPECT_EQ(outcomes, 1);
    // The transport may send a GET again on a fresh connection: it is safe to repeat.
    EXPECT_EQ(last.state, RequestState::Done) << last.error;
}

TEST_F(HttpTest, RejectsHeaderLineBreaksAndOtherSchemesWithoutSending) {
    LoopbackServer server(LoopbackServer::Scheme::Http);
    Request injected = Get(server.baseUrl() + "/");
    // Written out as it stands, the CR LF would end build-key and make X-Evil a header of its own.
    injected.SetHeader("build-key", "k\r\nX-Evil: 1");
    EXPECT_EQ(SendAndWait(injected).state, RequestState::ConnectionError);

    Result file = SendAndWait(Get("file:///etc/hostname"));
    EXPECT_EQ(file.state, RequestState::ConnectionError);
    EXPECT_FALSE(file.response);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpTest, CompletesOnTheMainThreadAndCountsRequestsInFlight) {
    LoopbackServer server(LoopbackServer::Scheme::Http);
    // Filled without a lock, which relies on what the test checks: the callbacks run on the thread
    // that pumps the engine.
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 3; ++i) {
        client.Send(Get(server.baseUrl() + "/n"), [&](Result r) {
            EXPECT_EQ(r.state, RequestState::Done);
            threads.push_back(std::this_thread::get_id());
        });
    }
    EXPECT_TRUE(PumpUntil(engine, [&] { return threads.size() == 3; }));
    EXPECT_EQ(client.InFlight(), 0u);
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(ResponseTest, StatusTextIsTheSentPhraseOrTheStandardOne) {
    struct Case {
        int status;
        const char* reason;
        const char* text;
    };
    // A phrase that was sent wins even if it is not the standard one, as with 502. An empty one
    // falls back to the standard text (503), and a code without one gives the number (599).
    for (const Case& c :
         {Case{500, "Internal Server Error", "Internal Server Error"}, Case{503, "", "Service Unavailable"},
          Case{502, "Upstream Down", "Upstream Down"}, Case{599, "", "HTTP 599"}}) {
        Response r;
        r.statusCode = c.status;
        r.reason = c.reason;
        EXPECT_EQ(r.StatusText(), c.text) << c.status;
    }
}

TEST(Url, EncodesPathSegments) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Dots stay as they are inside a segment, but "." and ".." alone are escaped, since URL
    // handling would resolve them as path steps. The two UTF-8 bytes of one letter are escaped one
    // by one, and a percent sign becomes %25.
    for (const Case& c : {Case{"G_12", "G_12"}, Case{"a/b", "a%2Fb"}, Case{"..", "%2E%2E"}, Case{".", "%2E"},
                          Case{"x?y#z", "x%3Fy%23z"}, Case{"a b%", "a%20b%25"}, Case{"~-._", "~-._"},
                          Case{"\xC3\xA9", "%C3%A9"}, Case{"", ""}}) {
        EXPECT_EQ(EncodePathSegment(c.in), c.out) << c.in;
    }
}
