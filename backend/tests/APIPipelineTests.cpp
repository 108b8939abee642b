/*
 * Drives the REST client over real HTTPS exchanges with loopback servers and checks both
 * directions: what a call puts on the wire, and how answers, failures, log lines, events and
 * traces come back. A test typically sets the client's static state (token, base URLs, build key,
 * neighbours, time-outs), scripts an answer, awaits the task while the engine pumps frames, then
 * reads the requests the server recorded. That static state outlives a single call, so later steps
 * of a test run with whatever earlier steps left behind; the base fixture resets it between tests.
 * Many tests loop over a table of cases inside one fixture instance.
 */
#include <thread>

#include "backend/tests/BackendTestSupport.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "platform/tracing/Tracer.h"

using namespace Quillmoor;
using namespace Quillmoor::APIs;
using Quillmoor::testing::BackendTest;

namespace {

struct Pipeline : BackendTest {
    // Waits for completion, so a failing request rethrows from here. The path carries a query
    // string so that the recorded target also shows whether the query survives.
    API::GetHttpResponseMessageAsyncResult Send(const std::string& method, const std::string& body,
                                                const std::string& token = "") {
        return Await(API::GetHttpResponseMessageAsync("/x/y?z=1", method, body, "", token));
    }
};

}  // namespace

TEST_F(Pipeline, SendsMappedMethodHeadersAndBodyUnderTheBaseUrl) {
    struct Case {
        // The method as the caller spells it; `wire` below is the verb the server must see.
        const char* method;
        const char* body;
        const char* wire;
    };
    // The mapping is case-sensitive and falls back to GET: "post" and "PATCH" both arrive as GET,
    // while "POST" with an empty body stays a POST.
    for (const Case& c : {Case{"GET", "", "GET"}, Case{"POST", R"({"a":1})", "POST"},
                          Case{"PUT", "{}", "PUT"}, Case{"DELETE", "\"addr\"", "DELETE"},
                          Case{"post", "", "GET"}, Case{"PATCH", "", "GET"}, Case{"POST", "", "POST"}}) {
        Send(c.method, c.body);
        // The server keeps the requests of earlier cases too; the newest one belongs to this case.
        auto r = LastRequest();
        EXPECT_EQ(r.method, c.wire) << c.method;
        EXPECT_EQ(r.target, "/x/y?z=1");
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.Header("Authorization"), "token-abc");
        EXPECT_EQ(r.Header("game-version"), "1.4.2");
        EXPECT_EQ(r.Header("build-key"), "build-7");
        // The content type depends on the body, not on the method: POST with {"a":1} carries it,
        // POST with an empty body does not.
        if (std::string(c.body).empty()) {
            EXPECT_FALSE(r.HasHeader("content-type")) << c.method;
        } else {
            EXPECT_EQ(r.Header("content-type"), "application/json");
            EXPECT_EQ(r.headers.count("content-type"), 1u);
        }
    }
}

// An explicit token wins over the held one. Without it the held token is sent, unless it is null,
// empty or the placeholder grant; in those three cases the header is left out entirely rather than
// sent blank.
TEST_F(Pipeline, AuthorizationComesFromTheExplicitTokenOrAHeldRealOne) {
    struct Case {
        Nullable<std::string> held;
        std::string explicitToken;
        // Null means that no Authorization header may be present at all.
        Nullable<std::string> sent;
    };
    // The placeholder blocks only itself: held together with an explicit "server-key", the request
    // still goes out with "server-key".
    for (const Case& c : {Case{"tok", "", "tok"}, Case{API::PlaceholderGrant, "", std::nullopt},
                          Case{API::PlaceholderGrant, "server-key", "server-key"}, Case{"", "", std::nullopt},
                          Case{std::nullopt, "", std::nullopt}, Case{"tok", "other", "other"}}) {
        // Assigned in each round, null included, since the token is static and would otherwise
        // carry over from the case before.
        API::AccessToken = c.held;
        Send("GET", "", c.explicitToken);
        auto r = LastRequest();
        if (c.sent) {
            EXPECT_EQ(r.Header("Authorization"), *c.sent);
        } else {
            EXPECT_FALSE(r.HasHeader("Authorization")) << c.held.value_or("(none)");
        }
    }
}

// Success covers the 2xx range and 304; 300 already fails. A failure takes its details from the
// body when that is a JSON object, otherwise the raw text becomes the message.
TEST_F(Pipeline, StatusesMapToSuccessOrAPIExceptionFromTheErrorBody) {
    struct Case {
        int status;
        std::string body;
        bool success;
        // The statusCode found in the error body, not the HTTP status: the 400 answer whose body
        // says 410 yields 410, and a body without that field yields 0. Not compared for successful
        // cases.
        int32_t code;
        // Null when the body is an object without a message, as for 300 with "{}". An empty body
        // gets the reason phrase instead, so 500 with "" gives "Internal Server Error". Not
        // compared for successful cases.
        Nullable<std::string> message;
    };
    const std::string html = "<html><body>Bad gateway</body></html>";
    for (const Case& c : {
             Case{200, "{}", true, 0, ""},
             Case{204, "", true, 0, ""},
             Case{299, "{}", true, 0, ""},
             Case{304, "", true, 0, ""},
             Case{300, "{}", false, 0, std::nullopt},
             Case{400, R"({"statusCode":410,"error":"Gone","message":"[MULTIPLE_LOGIN_EXCEPTION] again"})",
                  false, 410, "[MULTIPLE_LOGIN_EXCEPTION] again"},
             Case{502, html, false, 0, html},
             Case{500, "", false, 0, "Internal Server Error"},
             Case{404, "null", false, 0, "null"},
         }) {
        Answer(c.status, c.body);
        // Started outside the try block, because the same task is either read for its result or
        // expected to throw.
        auto task = API::GetHttpResponseMessageAsync("/s", "GET", "", "", "");
        if (c.success) {
            auto result = Await(task);
            EXPECT_EQ(result.response.statusCode, c.status);
            EXPECT_EQ(result.responseText, c.body);
            continue;
        }
        // Caught by hand instead of with EXPECT_THROW, because the fields of the exception are
        // checked too.
        try {
            Await(task);
            ADD_FAILURE() << "status " << c.status << " succeeded";
        } catch (const APIException& e) {
            EXPECT_EQ(e.info.statusCode, c.code) << c.status;
            EXPECT_EQ(e.info.message, c.message) << c.status;
            // what() has to return text even when the message is null, and then returns an empty
            // string.
            EXPECT_EQ(e.what(), c.message.value_or(""));
        }
    }
}

// Both failures surface as the same exception text, so callers can't tell them apart; the kind of
// failure is visible only in the log line.
TEST_F(Pipeline, ATimeOutAndARefusedConnectionFailWithTheNoResponseError) {
    const std::string expected =
        "API.GetHttpResponseMessageAsync: HTTPRequest response null, possibly DNS error.";
    // Shared between the test and the server's handler thread, hence atomic. Setting it lets the
    // handler leave its wait early.
    std::atomic<bool> release{false};
    server.SetHandler([&](const httplib::Request&, httplib::Response& res) {
        // Waits in steps of 1 ms, at least 5 s in total if not released. That is far beyond the
        // 300 ms time-out below, so the client gives up first, yet the handler still ends by
        // itself.
        for (int i = 0; i < 5000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        res.set_content("{}", "application/json");
    });
    APIs::detail::RequestTimeouts().request = std::chrono::milliseconds(300);
    // Opened before the request starts, so that the line written on failure is captured.
    loom::ScopedLogCapture log;
    auto slow = API::GetHttpResponseMessageAsync("/slow", "GET", "", "", "");
    try {
        Await(slow);
        ADD_FAILURE() << "the slow request succeeded";
    } catch (const APIException& e) {
        EXPECT_EQ(e.info.message, expected);
        EXPECT_EQ(e.info.statusCode, 0);
    }
    release = true;
    EXPECT_TRUE(log->Contains("API.GetHttpResponseMessageAsync: no response, TimedOut: "));
    // Has to be checked before the second half, which writes a ConnectionError line into the same
    // capture.
    EXPECT_FALSE(log->Contains("no response, ConnectionError"));

    // Nothing listens on this port, so the connection is refused at once instead of timing out.
    API::SetBaseURLs("https://127.0.0.1:" + std::to_string(loom::http::testing::UnusedLoopbackPort()), "");
    // Goes through Fetch this time, which must pass the pipeline's message on unchanged.
    EXPECT_EQ(FailureOf(API::Fetch("/gone", "GET", "", nullptr, "", "")), expected);
    EXPECT_TRUE(log->Contains("API.GetHttpResponseMessageAsync: no response, ConnectionError: "));
}

TEST_F(Pipeline, ARequestDroppedBeforeItsAnswerFailsAndReachesTheServerOnce) {
    // Answers GETs, reads every other request and closes without answering.
    loom::http::testing::DroppingServer dropping([](const auto& r, int) { return r.method != "GET"; });
    // Replaces the certificates the fixture installed, so from here on the client trusts this
    // server's certificate instead of those two.
    loom::http::Client::Shared().SetCaFile(dropping.certificateFile());
    API::SetBaseURLs(dropping.baseUrl(), "");
    for (const char* method : {"POST", "PUT", "DELETE"}) {
        // An answered GET comes first, so the dropped request follows a successful exchange with
        // the same server, where a client may try to reuse the connection.
        Await(API::GetHttpResponseMessageAsync("/warm", "GET", "", "", ""));
        // Taken after the GET, so the difference below counts the changing request alone.
        const size_t before = dropping.Requests().size();
        EXPECT_EQ(FailureOf(API::Fetch("/gacha/draw", method, R"({"count":10})", nullptr, "", "")),
                  "API.GetHttpResponseMessageAsync: HTTPRequest response null, possibly DNS error.");
        // A silent resend would make this before + 2. For a draw or a purchase a repeat could take
        // effect twice, so losing the answer must end in an error, not in another attempt.
        EXPECT_EQ(dropping.Requests().size(), before + 1) << method;
    }
}

// Staging is chosen only if the stage is exactly "Staging" and its key equals the key of this
// build. Anything else falls back to the production address.
TEST_F(Pipeline, TheBaseUrlFollowsTheRemoteStageOfThisBuildOnly) {
    struct Case {
        Nullable<std::string> stage, key, buildKey;
        bool staging;
    };
    // The comparison is strict about case, so "staging" stays on production. Two null keys count
    // as equal, which is why the last case selects staging.
    for (const Case& c :
         {Case{"Staging", "other-build", "build-7", false}, Case{"Staging", "build-7", "build-7", true},
          Case{"Production", "build-7", "build-7", false}, Case{"staging", "build-7", "build-7", false},
          Case{std::nullopt, "__DEFAULT__", "build-7", false},
          Case{"Staging", std::nullopt, std::nullopt, true}}) {
        // These lambdas refer to the loop variable and are valid for this round only. They are
        // replaced after the loop, before a request is sent.
        Neighbours().serverAPIStage = [&] { return c.stage; };
        Neighbours().serverAPIStageKey = [&] { return c.key; };
        API::SetBuildKey(c.buildKey);
        EXPECT_EQ(API::GetURLBase(), c.staging ? staging.baseUrl() : server.baseUrl())
            << c.stage.value_or("-");
    }
    // The stage is read anew for every request.
    Neighbours().serverAPIStageKey = [] { return Nullable<std::string>("build-7"); };
    Neighbours().serverAPIStage = [] { return Nullable<std::string>("Staging"); };
    API::SetBuildKey("build-7");
    Await(API::Fetch("/where", "GET", "", nullptr, "", ""));
    // Exactly one, because GetURLBase in the loop above only computes an address and sends
    // nothing.
    EXPECT_EQ(staging.RequestCount(), 1u);
    EXPECT_EQ(server.RequestCount(), 0u);
}

// Sources behave as a set, not as a counter: enabling Onboarding twice and disabling it once
// leaves nothing held. The backend is ignored as long as at least one source remains.
TEST_F(Pipeline, IgnoreBackendSourcesCountOnlyWhileAnyIsHeld) {
    API::EnableIgnoreBackend(EIgnoreBackendSource::Onboarding);
    API::EnableIgnoreBackend(EIgnoreBackendSource::Onboarding);
    API::DisableIgnoreBackend(EIgnoreBackendSource::Onboarding);
    EXPECT_FALSE(API::IgnoreBackend());
    API::EnableIgnoreBackend(EIgnoreBackendSource::GameInit);
    API::EnableIgnoreBackend(EIgnoreBackendSource::Onboarding);
    API::DisableIgnoreBackend(EIgnoreBackendSource::Onboarding);
    // GameInit is still held, so removing Onboarding does not switch the backend back on.
    EXPECT_TRUE(API::IgnoreBackend());

    // While the backend is ignored, Fetch still completes, but runs the local callback in place of
    // the request.
    bool local = false;
    Await(API::Fetch(
        "/a", "POST", "{}", [&] { local = true; }, "", ""));
    EXPECT_TRUE(local);
    auto typed = Await(API::Fetch<API::UpdateEnergyResponse>("/b", "GET", "", nullptr, nullptr, "", ""));
    // With no local function to supply a value, the typed form completes with an empty result
    // rather than an error, so callers must check it before use.
    EXPECT_FALSE(typed);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(Pipeline, FetchReadsAnswersThroughTheFixUpAndFailsOnUnreadableOnes) {
    // The number arrives as text: "17" must be read as 17. The unknown key is skipped.
    Answer(200, R"({"energy":"17","last_energy_update":99,"unknown":[1,2]})");
    auto energy = Await(API::Fetch<API::UpdateEnergyResponse>("/e", "GET", "", nullptr, nullptr, "", ""));
    ASSERT_TRUE(energy);
    EXPECT_EQ(energy->energy, 17);
    EXPECT_EQ(energy->last_energy_update, 99);

    // An empty object where a list is expected would not fit the schema; the fix-up passed to
    // Fetch rewrites the text before it is parsed. "inventories" is outside the fix-up and must be
    // readable as an empty object.
    Answer(200, R"({"inventory": {},"backpack":{},"inventories":{}})");
    auto doc = Await(API::Fetch<APIInventorySchemaV2>("/i", "GET", "", &API::ValidateInventoryResponseText,
                                                      nullptr, "", ""));
    // Presence is asserted first, as the checks below dereference these fields.
    ASSERT_TRUE(doc && doc->inventory && doc->backpack && doc->inventories);
    EXPECT_TRUE(doc->inventory->empty());
    EXPECT_TRUE(doc->backpack->empty());
    EXPECT_TRUE(doc->inventories->empty());

    loom::ScopedLogCapture log;
    // An object can't be read as the energy number, so a 200 answer still fails. The error must
    // reach the caller and also leave the request's url, method and body in the log.
    Answer(200, R"({"energy":{"no":1}})");
    auto bad =
        API::Fetch<API::UpdateEnergyResponse>("/e", "POST", R"({"q":2})", nullptr, nullptr, "/e/{id}", "");
    EXPECT_THROW(Await(bad), JsonReadError);
    EXPECT_TRUE(log->Contains("API.Fetch: Error! [Debug Info] url: /e, method: POST, body: {\"q\":2}"));
    EXPECT_TRUE(log->Contains("/e/{id}"));
}

// The fix-up works on the text, not on parsed JSON. It covers inventory, toolbar, backpack and
// building, and writes one blank before the list whether there was one or none. With two blanks
// the object stays as it is.
TEST_F(Pipeline, EmptyObjectFixUpTouchesOnlyTheFourListKeysWithOneOrNoBlank) {
    EXPECT_EQ(API::ValidateInventoryResponseText(R"({"inventory":{},"toolbar": {},"backpack":  {},"x":{}})"),
              R"({"inventory": [],"toolbar": [],"backpack":  {},"x":{}})");
    EXPECT_EQ(API::ValidateInventoryResponseText(R"({"building":{},"inventories":{}})"),
              R"({"building": [],"inventories":{}})");
}

// A request without a current transaction opens one of its own around its span; with a current
// transaction it adds just a span below that.
TEST_F(Pipeline, EveryRequestIsTracedUnderTheStartUpTraceOrATraceOfItsOwn) {
    // Finished spans collect across requests, so older ones would spoil the count and the indices
    // below.
    loom::tracing::Tracer::ClearFinishedSpans();
    // The route template names the spans instead of the real path, so requests for different gear
    // share one name.
    Await(API::Fetch("/gear/upgrade/level/G_1", "GET", "", nullptr, "/gear/upgrade/level/{gearID}", ""));
    auto boot = loom::tracing::Tracer::StartTransaction("Game Init", "start");
    loom::tracing::Tracer::SetCurrentTransaction(boot);
    Answer(500, "{}");
    EXPECT_THROW(Await(API::Fetch("/news", "GET", "", nullptr, "", "")), APIException);
    // The transaction must be finished before the list is read, or it would be missing from the
    // four.
    boot->Finish();

    auto spans = loom::tracing::Tracer::FinishedSpans();
    // In order of finishing: the first request's span, the transaction around it, the /news span,
    // then the start-up transaction. A child ends before its parent, hence 0 is the span and 1 its
    // transaction.
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(spans[0].name, "GET /gear/upgrade/level/{gearID}");
    EXPECT_EQ(spans[1].name, "GET /gear/upgrade/level/{gearID}");
    EXPECT_EQ(spans[1].operation, "api start");
    EXPECT_TRUE(spans[1].IsTransaction());
    EXPECT_EQ(spans[2].name, "GET /news");
    EXPECT_EQ(spans[2].parentId, boot->id());
    EXPECT_EQ(spans[2].status, loom::tracing::SpanStatus::InternalError);
}

// Needs no engine or server, so it runs without the fixture. Only a JSON object is taken apart;
// "null", "[1]", plain text and an empty string are kept whole as the message, with code 0 and no
// error name.
TEST(APIExceptionTest, ReadsAnErrorBodyOrKeepsTheWholeText) {
    struct Case {
        std::string text;
        int32_t code;
        Nullable<std::string> error;
        std::string message;
    };
    for (const Case& c : {Case{R"({"statusCode":410,"error":"Gone","message":"m"})", 410, "Gone", "m"},
                          Case{R"({"message":"only"})", 0, std::nullopt, "only"},
                          Case{"", 0, std::nullopt, ""}, Case{"null", 0, std::nullopt, "null"},
                          Case{"[1]", 0, std::nullopt, "[1]"}, Case{"oops", 0, std::nullopt, "oops"}}) {
        APIException e(c.text);
        EXPECT_EQ(e.info.statusCode, c.code) << c.text;
        EXPECT_EQ(e.info.error, c.error) << c.text;
        EXPECT_EQ(e.info.message, c.message) << c.text;
    }
    // Without a text the exception stands for a failed connection: a fixed error name and an empty
    // message.
    APIException connection;
    EXPECT_EQ(connection.info.error, "Connection error");
    EXPECT_EQ(connection.info.message, "");
}

// The end event must follow on failure as well, otherwise a listener that pairs start with end
// would wait forever.
TEST_F(Pipeline, EachRequestPublishesOneStartLoadingAndEndEventWithItsPath) {
    std::vector<std::string> seen;
    auto& h = hub->GetMessageHub();
    TokenList tokens;
    tokens.push_back(
        h.Subscribe<APICallStartEvent>([&](APICallStartEvent& e) { seen.push_back("start " + e.Url); }));
    tokens.push_back(h.Subscribe<APICallLoadingEvent>(
        [&](APICallLoadingEvent& e) { seen.push_back("loading " + e.Url); }));
    tokens.push_back(
        h.Subscribe<APICallEndEvent>([&](APICallEndEvent& e) { seen.push_back("end " + e.Url); }));

    Await(API::Fetch("/ok?x=1", "GET", "", nullptr, "", ""));
    Answer(500, "{}");
    EXPECT_THROW(Await(API::Fetch("/failing", "GET", "", nullptr, "", "")), APIException);
    // Even a request that never gets a connection publishes its three events.
    API::SetBaseURLs("https://127.0.0.1:" + std::to_string(loom::http::testing::UnusedLoopbackPort()), "");
    EXPECT_THROW(Await(API::Fetch("/unreachable", "GET", "", nullptr, "", "")), APIException);
    // Stopped before the pipeline: no events.
    API::AccessToken.reset();
    // The missing sign-in is noticed before a request is built.
    EXPECT_EQ(FailureOf(API::UpdateEnergy()), "Not Login");
    API::EnableIgnoreBackend(EIgnoreBackendSource::GameInit);
    Await(API::FetchGameConfig());
    // The handlers write into local variables, so they must be removed before the test returns.
    h.Unsubscribe(tokens);

    // Three requests with three events each, in strict order. The path keeps its query, as in
    // "/ok?x=1".
    EXPECT_EQ(seen,
              (std::vector<std::string>{"start /ok?x=1", "loading /ok?x=1", "end /ok?x=1", "start /failing",
                                        "loading /failing", "end /failing", "start /unreachable",
                                        "loading /unreachable", "end /unreachable"}));
}

// Each announcing call publishes one event, also for a negative change: the first five calls bring
// the currency count to 5.
TEST_F(Pipeline, ProfileSettersAnnounceCurrencyAndEnergyChanges) {
    int currency = 0, energy = 0;
    auto& h = hub->GetMessageHub();
    TokenList tokens;
    tokens.push_back(h.Subscribe<UpdateCurrencyEvent>([&] { ++currency; }));
    tokens.push_back(h.Subscribe<UpdateEnergyEvent>([&] { ++energy; }));
    APIProfile p;
    p.ChangeFreeGamma(-3);
    p.ChangePaidGamma(2);
    p.SetFreeGamma(1);
    p.SetPaidGamma(1);
    p.SetPhoton(9);
    EXPECT_EQ(currency, 5);
    // ChangePhoton is silent although SetPhoton announces, as are SetAP and the restore record;
    // the count therefore stays at 5.
    p.ChangePhoton(-10);
    p.SetAP(3);
    p.UpdateEnergyRestoreRecord("k", 1);
    EXPECT_EQ(currency, 5);
    p.SetEnergy(50);
    // One in total, so none of the currency calls above announced energy either.
    EXPECT_EQ(energy, 1);
    EXPECT_EQ(p.energy, 50);
    h.Unsubscribe(tokens);
}
