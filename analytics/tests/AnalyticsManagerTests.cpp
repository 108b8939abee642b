// The manager's checks, the milestones, the host-only rule, the remote
// configuration and its effects, user properties, pauses and the sinks.

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "analytics/events/LogEvents.h"
#include "analytics/events/RemoteConfigEvents.h"
#include "analytics/tests/AnalyticsTestFixture.h"
#include "backend/client/API.h"
#include "backend/links/Neighbours.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/ui/GenericPopupData.h"
#include "core/ui/ViewHelper.h"
#include "core/util/TimeHelper.h"
#include "net/context/GameContext.h"
#include "platform/http/HttpClient.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/net/NetworkRunner.h"
#include "platform/testing/TempFolder.h"

namespace Quillmoor::Analytics::test {
namespace {

using Maps::Models::GameContext;

// Both refusals happen before a provider is called, which is why the sink stays empty at the end
// of the first half.
TEST_F(AnalyticsTest, IncompleteOrUnkeyedEventsAndUninitialisedProvidersGetNothing) {
    CreateManager();
    manager->TryLogEvent(AttackLogEvent("w"), false);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "analyticsEvent.EventKey == null!"));
    // The 0 makes this event incomplete, so it is refused by name although it does have a key.
    manager->TryLogEvent(ClaimDailyRewardLogEvent(0, true), false);
    EXPECT_TRUE(log->Contains("claim_daily_reward is not allowed to Log Event when field is empty"));
    EXPECT_TRUE(sink->calls.empty());

    auto* second = loom::GameObject::Create("AnalyticsManager2")->AddComponent<AnalyticsManager>();
    EXPECT_EQ(AnalyticsManager::Instance(), manager);  // a second manager destroys itself
    (void)second;
    EXPECT_TRUE(AnalyticsManager::IsProviderInitialized<ParameterAnalyticsProvider>());
    // No provider has the type `int`, so the lookup answers false and logs the miss instead of
    // throwing.
    EXPECT_FALSE(AnalyticsManager::IsProviderInitialized(typeid(int)));
    EXPECT_TRUE(log->Contains("AnalyticsManager.IsProviderInitialized: provider not found!"));
}

TEST_F(AnalyticsTest, AProviderThatIsNotInitialisedIsNamedAndTheOthersStillReceive) {
    // Passing false skips the early activation, which leaves the JSON provider uninitialised while
    // the parameter provider still comes up.
    CreateManager(false);
    EXPECT_FALSE(AnalyticsManager::IsProviderInitialized<JsonAnalyticsProvider>());
    // One event is offered to both providers: the parameter adapter records it once, the JSON
    // adapter not at all. The error has to name both the skipped provider and the event key.
    manager->TryLogEvent(RoomEndedLogEvent(2), false);
    EXPECT_EQ(Events("parameter").size(), 1u);
    EXPECT_TRUE(Events("json").empty());
    EXPECT_TRUE(
        log->Contains(loom::LogLevel::Error,
                      "AnalyticsManager.TryLogEvent: JsonAnalyticsProvider is not initialized. Therefore, "
                      "ignore _room_ended_"));
}

TEST_F(AnalyticsTest, WorkFromAnotherThreadRunsOnTheMainThread) {
    // A default-constructed id stands for no thread, so it doubles as the mark for "has not run
    // yet".
    std::thread::id ranOn;
    std::thread worker(
        [&] { AnalyticsManager::RunOnMainThread([&] { ranOn = std::this_thread::get_id(); }); });
    // Joining first guarantees that the action has been handed over and that the worker no longer
    // touches anything the test reads. If the action had run on the worker, `ranOn` would already
    // hold an id here.
    worker.join();
    EXPECT_EQ(ranOn, std::thread::id());
    // A single frame is enough to run the waiting action, on the thread that steps the engine.
    Frames(1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// No manager is created here, so the static call has to reach the sink by itself. The short form
// refuses a key that starts with a digit; the form with a parameter lets the same key through.
TEST_F(AnalyticsTest, MilestonesNeedNoManagerAndOnlyTheShortFormChecksItsKey) {
    AnalyticsManager::ForceLogEvent("app_init");
    AnalyticsManager::ForceLogEvent("1st_start");
    AnalyticsManager::ForceLogEvent("1st_start", "disconnect_reason", "timeout");
    // The count adds up as two calls for `app_init` (parameter, then JSON), none for the refused
    // short `1st_start`, and two for `1st_start` with its parameter. The assertion stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(sink->calls.size(), 4u);
    EXPECT_EQ(sink->calls[0], AnalyticsCall::Make("parameter", "event", "app_init"));
    EXPECT_EQ(sink->calls[1], AnalyticsCall::Make("json", "event", "app_init"));
    EXPECT_EQ(sink->calls[2].parameters,
              (std::vector<AnalyticsParam>{{"disconnect_reason", std::string("timeout")}}));
    EXPECT_EQ(sink->calls[3].json, R"({"disconnect_reason":"timeout"})");
    EXPECT_TRUE(log->Contains("eventKey cannot starts with a digit!"));
}

TEST_F(AnalyticsTest, HostOnlyEventsFollowTheMainGameRunnerFirst) {
    CreateManager();
    auto* runners = loom::GameObject::Create("Runners");
    auto* home = runners->AddComponent<loom::net::NetworkRunner>();
    auto* main = loom::GameObject::Create("Main")->AddComponent<loom::net::NetworkRunner>();
    std::map<loom::net::NetworkRunner*, bool> server{{home, true}, {main, false}};
    // The hook reads the local map by reference, so changing an entry below changes the next
    // answer. `at` throws for a runner that is not in the map, which would expose a question about
    // an unexpected runner.
    AnalyticsManager::runnerIsServer = [&](loom::net::NetworkRunner* r) { return server.at(r); };
    struct Case {
        bool withHome, withMain, homeServer, mainServer, sent;
    };
    // Without any runner a host-only event is dropped. With the home runner alone, that runner
    // decides. With both, the main runner decides in either direction: home true and main false
    // sends nothing, home false and main true sends the event.
    for (const Case& c : {Case{false, false, false, false, false}, Case{true, false, true, false, true},
                          Case{true, false, false, false, false},
                          // A client in a room still holds its single-player home runner.
                          Case{true, true, true, false, false}, Case{true, true, false, true, true}}) {
        // Runners registered for the previous case would otherwise remain and decide this one.
        GameContext::ResetForTesting();
        if (c.withHome) GameContext::AddGameSessionRunner(EGameSessionType::HomeSpace, home);
        if (c.withMain) GameContext::AddGameSessionRunner(EGameSessionType::MainGame, main);
        server[home] = c.homeServer;
        server[main] = c.mainServer;
        sink->calls.clear();
        manager->TryLogEvent(RoomStartedLogEvent(2), true);
        EXPECT_EQ(Events("parameter").size(), c.sent ? 1u : 0u) << c.withHome << c.withMain << c.homeServer;
    }
    // The context is static, so the runners of this test must not stay registered for the next
    // one.
    GameContext::ResetForTesting();
}

TEST_F(AnalyticsTest, ALiveUpdatePublishesItsValuesInOrderAndTheManagerKeepsThem) {
    std::vector<std::string> seen;
    TokenList tokens;
    // Each handler appends its own word, so `seen` shows which events came and in what order. The
    // subscriptions are made before the manager exists so that the first publication is not
    // missed.
    tokens.push_back(hub->Subscribe<ServerMaintenanceEndTimeUpdatedEvent>([&] { seen.push_back("end"); }));
    tokens.push_back(
        hub->Subscribe<ServerMaintenanceModeUpdatedEvent>([&] { seen.push_back("maintenance"); }));
    tokens.push_back(hub->Subscribe<ServerAPIStageUpdatedEvent>([&] { seen.push_back("stage"); }));
    tokens.push_back(hub->Subscribe<AnnouncementTickerMessageJSONUpdatedEvent>(
        [&](AnnouncementTickerMessageJSONUpdatedEvent& e) { seen.push_back("ticker " + e.ResultMessage); }));
    tokens.push_back(hub->Subscribe<LogoutEvent>([&](LogoutEvent& e) {
        seen.push_back(std::string("logout ") + (e.DeleteAccessToken ? "delete" : "keep"));
    }));

    CreateManager();
    EXPECT_TRUE(
        AnalyticsManager::IsProviderInitialized<ParameterAnalyticsProvider>());  // before the fetch ends
    // These two frames let the first fetch end. No "end" is expected afterwards, because there is
    // no end time to announce yet.
    Frames();
    // Nothing remote yet: the registered defaults.
    EXPECT_EQ(seen, (std::vector<std::string>{"maintenance", "stage", "ticker "}));
    EXPECT_EQ(AnalyticsManager::ServerAPIStageKey(), "__KEY__");

    // The stage moves the REST client only with this build's key.
    loom::TempFolder scratch;
    // With a server for each stage, the request counts show which base address the client really
    // used.
    loom::http::testing::LoopbackServer production, staging;
    const std::string ca = (scratch / "analytics-stage-ca.pem").string();
    {
        // The client takes one certificate file but talks to two servers, so both certificates are
        // joined into one. The inner block closes the stream, which flushes the file before the
        // client is pointed at it.
        std::ofstream out(ca);
        out << std::ifstream(production.certificateFile()).rdbuf()
            << std::ifstream(staging.certificateFile()).rdbuf();
    }
    loom::http::Client::Shared().SetCaFile(ca);
    APIs::API::SetBaseURLs(production.baseUrl(), staging.baseUrl());
    APIs::API::SetBuildKey("build-7");
    // The REST client asks through these hooks when it needs the stage, so it follows the
    // manager's current values and not a copy taken here.
    APIs::Neighbours().serverAPIStage = [] {
        return std::optional<std::string>(AnalyticsManager::ServerAPIStage());
    };
    APIs::Neighbours().serverAPIStageKey = [] {
        return std::optional<std::string>(AnalyticsManager::ServerAPIStageKey());
    };
    EXPECT_EQ(APIs::API::GetURLBase(), production.baseUrl());

    seen.clear();
    // All times below are offsets from this one reading. The ticker's target has 30 spare seconds:
    // 5430 seconds are 90.5 minutes, and the text still says 90 if up to half a minute passes
    // before it is built.
    const int64_t now = TimeHelper::GetCurrentUnixTimeStampSeconds();
    remote->SetValues(
        {{"config_server_maintenance_endTime", now + 3600},
         {"config_server_maintenance_status", true},
         {"config_server_api_stage", "Staging"},
         {"config_server_api_stage_key", "build-7"},
         {"announcement_ticker_message",
          nlohmann::json{{"key", "MaintenanceTicker"}, {"target_timestamp", now + 90 * 60 + 30}}.dump()}});
    remote->PushUpdate();
    Frames();
    // The end time comes before the maintenance mode, so it is already known when the mode
    // switches on. Switching on also logs the player out but keeps the access token, and this
    // happens before the stage is published.
    EXPECT_EQ(seen, (std::vector<std::string>{"end", "maintenance", "logout keep", "stage",
                                              "ticker Maintenance begins in 90 minutes."}));
    auto request = APIs::API::Fetch("/where", "GET", "", nullptr, "", "");
    // The request completes while frames run, so the test has to keep stepping the engine. The
    // 2000 rounds bound the wait; if the request never ends, the counts below fail instead of the
    // test hanging.
    for (int i = 0; i < 2000 && !request.IsCompleted(); ++i) {
        engine.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(staging.RequestCount(), 1u);
    EXPECT_EQ(production.RequestCount(), 0u);
    EXPECT_TRUE(AnalyticsManager::IsServerInMaintenanceMode());
    // This is an assertion because the next line dereferences the optional.
    ASSERT_TRUE(AnalyticsManager::ServerMaintenanceEndTimeMessage());
    EXPECT_TRUE(AnalyticsManager::ServerMaintenanceEndTimeMessage()->ends_with(" (local time)"));
    // The next check shows the popup with the end time; its confirm quits.
    std::shared_ptr<GenericPopupData> popup;
    tokens.push_back(hub->Subscribe<CreatePopupEvent>([&](CreatePopupEvent& e) {
        // The cast needs the exact stored type, a shared pointer to the popup data, and throws for
        // any other. Keeping the pointer lets the test press the button after the publication is
        // over.
        popup = std::any_cast<std::shared_ptr<GenericPopupData>>(e.ViewInfo.at("GenericPopupData"));
    }));
    // The helper gets the hub just for this one call; clearing it afterwards keeps the static
    // pointer from outliving the fixture's hub.
    ViewHelper::messageHub = hub;
    EXPECT_TRUE(AnalyticsManager::TryShowPopupIfInServerMaintenanceMode());
    ViewHelper::messageHub = nullptr;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Title, "Server Maintenance");
    EXPECT_EQ(popup->Content, "The servers are being maintained. They are expected back at " +
                                  *AnalyticsManager::ServerMaintenanceEndTimeMessage() + ".");
    ASSERT_TRUE(popup->OnConfirmPressed);
    popup->OnConfirmPressed();
    EXPECT_TRUE(engine.quitRequested());

    // Wrong types count as absent; a listener error and a failed fetch publish nothing.
    seen.clear();
    // A text in place of the flag and a number in place of the stage both fall back to the
    // defaults, so maintenance is off and the stage is "Production". The new set has no end time
    // and no ticker, hence no "end" and an empty ticker text. With maintenance off there is no
    // logout either.
    remote->SetValues({{"config_server_maintenance_status", "yes"}, {"config_server_api_stage", 3}});
    remote->PushUpdate();
    Frames();
    EXPECT_EQ(seen, (std::vector<std::string>{"maintenance", "stage", "ticker "}));
    EXPECT_FALSE(AnalyticsManager::IsServerInMaintenanceMode());
    EXPECT_EQ(AnalyticsManager::ServerAPIStage(), "Production");
    EXPECT_EQ(AnalyticsManager::ServerMaintenanceEndTimeMessage()->empty(), false);  // the last one stays
    seen.clear();
    remote->PushError("ConfigUpdateUnavailable");
    Frames();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(log->Contains("Error occurred while listening: ConfigUpdateUnavailable"));
    // The handlers hold references to `seen` and `popup`, so they must be gone from the hub before
    // these locals are destroyed.
    for (auto& t : tokens) hub->Unsubscribe(t);
    // The API, its hooks and the shared client are process-wide; left as they are, they would
    // point later tests at this test's servers and certificate file.
    APIs::API::ResetForTests();
    APIs::Neighbours() = APIs::APINeighbours();
    loom::http::Client::Shared().SetCaFile("");
}

TEST_F(AnalyticsTest, TickerAndEndTimeTexts) {
    const int64_t now = TimeHelper::GetCurrentUnixTimeStampSeconds();
    // The event does its parsing in the constructor, so building one from JSON and reading the
    // message tests the whole path without a hub.
    auto ticker = [](int64_t target) {
        return AnnouncementTickerMessageJSONUpdatedEvent(
                   nlohmann::json{{"key", "MaintenanceTicker"}, {"target_timestamp", target}}.dump())
            .ResultMessage;
    };
    // The whole minutes in total, not the minutes of the hour.
    EXPECT_EQ(ticker(now + 90 * 60 + 30), "Maintenance begins in 90 minutes.");
    // 7230 seconds are 120.5 minutes, cut to 120; taking the minutes of the hour would give 0.
    EXPECT_EQ(ticker(now + 2 * 3600 + 30), "Maintenance begins in 120 minutes.");
    // The same target in milliseconds must give the same text, so the event tells the unit from
    // the size of the number.
    EXPECT_EQ(ticker((now + 2 * 3600 + 30) * 1000), "Maintenance begins in 120 minutes.");
    EXPECT_EQ(ticker(now - 60), "");
    EXPECT_TRUE(log->Contains("AnnouncementTickerMessage minutes should be more than 0."));
    // In turn: no text, broken JSON, a missing target and a key that is not a string. Each must
    // end in an empty message, not an exception.
    for (const char* bad :
         {"", "{not json", R"({"key":"MaintenanceTicker"})", R"({"key":5,"target_timestamp":9})"}) {
        EXPECT_EQ(AnnouncementTickerMessageJSONUpdatedEvent(bad).ResultMessage, "") << bad;
    }
    // An end time in the past gives "soon" in seconds and in milliseconds alike, and so does a
    // negative one below.
    EXPECT_EQ(ServerMaintenanceEndTimeUpdatedEvent(now - 10).ResultMessage, "soon");
    EXPECT_EQ(ServerMaintenanceEndTimeUpdatedEvent((now - 10) * 1000).ResultMessage, "soon");
    EXPECT_EQ(ServerMaintenanceEndTimeUpdatedEvent(now + 600).ResultMessage,
              ServerMaintenanceEndTimeUpdatedEvent((now + 600) * 1000).ResultMessage);
    EXPECT_EQ(ServerMaintenanceEndTimeUpdatedEvent(-5).ResultMessage, "soon");
    // "yyyy/MM/dd HH:mm (local time)"
    const std::string text = ServerMaintenanceEndTimeUpdatedEvent(now + 600).ResultMessage;
    // A '0' in the pattern stands for any digit; every other character has to match exactly. This
    // checks the layout without depending on the time zone.
    const std::string shape = "0000/00/00 00:00 (local time)";
    ASSERT_EQ(text.size(), shape.size()) << text;
    for (size_t i = 0; i < shape.size(); ++i) {
        // `std::isdigit` is undefined for negative values, so the character is made unsigned
        // first.
        EXPECT_TRUE(shape[i] == '0' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                                    : text[i] == shape[i])
            << text;
    }
}

TEST_F(AnalyticsTest, UserPropertiesAndTheProfileId) {
    CreateManager();
    struct Case {
        std::string name, value, error;
        bool set;
    };
    // The first name has 24 characters and is set silently. One more makes 25, which logs the
    // length error but still sets the property. An empty name or an empty value is logged and not
    // set.
    for (const Case& c :
         {Case{"last_secondary_weapon_id", "12", "", true},
          Case{"last_secondary_weapon_id1", "12", "property name exceeds 25 characters.", true},
          Case{"", "12", "name is null or empty.", false},
          Case{"last_played_mission", "", "property is null or empty.", false}}) {
        sink->calls.clear();
        // `Contains` looks through what has been captured so far, so the previous case's error
        // would otherwise count for this one.
        log->Clear();
        hub->Publish(SetUserPropertyEvent{c.name, c.value});
        // A property that is set reaches the sink once, not once per provider as an event does.
        EXPECT_EQ(sink->calls.size(), c.set ? 1u : 0u) << c.name;
        EXPECT_EQ(c.error.empty() ? !log->Contains("SetUserProperty") : log->Contains(c.error), true)
            << c.name;
    }
    sink->calls.clear();
    // The late initialisation carries the profile id, which arrives at the JSON adapter as an
    // operation of its own and not as an event.
    hub->Publish(LateInitAnalytics("mira"));
    ASSERT_EQ(sink->Of("json").size(), 1u);
    EXPECT_EQ(sink->Of("json")[0].operation, "profile_id");
    EXPECT_EQ(sink->Of("json")[0].value, "mira");
}

TEST_F(AnalyticsTest, PauseReportsEveryOpenScreenAndResumeRestartsTheirTimes) {
    CreateManager();
    // No view is open yet, so this pause has nothing to report.
    engine.SetApplicationPaused(true);
    EXPECT_TRUE(sink->calls.empty());
    const auto start = AnalyticsManager::Clock::now() - std::chrono::minutes(3);
    // The start times are written directly, three minutes back, so the test need not wait for time
    // to pass.
    manager->openedViewStartTime() = {{"Home", start}, {"Shop", start}};
    engine.SetApplicationPaused(true);
    auto events = Events("parameter");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, "HomeView_pause");
    // The first parameter is the open time in minutes as a double; it can be slightly above 3.0
    // because the clock runs on between the two readings.
    EXPECT_GE(std::get<double>(events[0].parameters[0].value), 3.0);
    // Resuming moves the start forward, so the time spent paused is not added to the view's next
    // report.
    engine.SetApplicationPaused(false);
    EXPECT_GT(manager->openedViewStartTime()["Shop"], start);
}

TEST_F(AnalyticsTest, TheFirstLaunchActivatesAsAFreshInstall) {
    // Stored preferences from an earlier run would make the first activation below look like an
    // update.
    loom::PlayerPrefs::DeleteAll();
    JsonAnalyticsProvider::SuperEarlyIndependentInitAnalytic();
    // The repeated call stands for a second launch: the first one left its mark, so this one
    // reports an update.
    JsonAnalyticsProvider::SuperEarlyIndependentInitAnalytic();
    ASSERT_EQ(sink->calls.size(), 2u);
    EXPECT_EQ(sink->calls[0].firstActivationAsUpdate, false);
    EXPECT_EQ(sink->calls[1].firstActivationAsUpdate, true);
    EXPECT_TRUE(JsonAnalyticsProvider::StaticIsInitializedSuccessfully());
    // The mark is removed again so that other tests do not start from it.
    loom::PlayerPrefs::DeleteAll();
}

TEST_F(AnalyticsTest, TheFileAndHttpsSinksWriteOneLinePerCall) {
    loom::TempFolder scratch;
    const auto path = scratch / "analytics-file-sink.jsonl";
    FileAnalyticsSink file(path.string());
    AnalyticsCall call = AnalyticsCall::Make("parameter", "event", "claim_daily_reward");
    // The variant's type decides the "type" written to the line: an `int64_t` becomes "integer"
    // and a string "text", so the flag is sent as the text "true".
    call.parameters = {{"claim_reward_day", int64_t{3}}, {"is_claimed_consecutively", std::string("true")}};
    file.Write(call);
    // The sink is still open when the file is read, so a line has to reach the file with the write
    // itself and not when the sink closes.
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, R"({"adapter":"parameter","call":"event","key":"claim_daily_reward","parameters":[)"
                    R"({"name":"claim_reward_day","type":"integer","value":3},)"
                    R"({"name":"is_claimed_consecutively","type":"text","value":"true"}]})");

    // A plain http address on a remote host is refused with a null sink, so callers have to check
    // the result.
    EXPECT_EQ(HttpsAnalyticsSink::Create("http://analytics.example/ingest"), nullptr);
    loom::http::testing::LoopbackServer server;
    loom::http::Client::Shared().SetCaFile(server.certificateFile());
    auto https = HttpsAnalyticsSink::Create(server.baseUrl() + "/ingest");
    ASSERT_NE(https, nullptr);
    // This replaces the fixture's recording sink, so from here on the calls go to the server and
    // not into `sink`.
    AnalyticsSinks::Set(https);
    AnalyticsManager::ForceLogEvent("app_init");
    // Both conditions are needed: the queue can be empty while a request is still on its way, and
    // the server can have counted a request the sink has not finished with.
    for (int i = 0; i < 2000 && (https->Pending() > 0 || server.RequestCount() < 2); ++i) {
        engine.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/ingest");
    EXPECT_EQ(requests[0].body, R"({"adapter":"parameter","call":"event","key":"app_init"})");
    EXPECT_EQ(requests[1].body, R"({"adapter":"json","call":"event","key":"app_init"})");
    loom::http::Client::Shared().SetCaFile("");
}

TEST_F(AnalyticsTest, TheRemoteDocumentIsFetchedWithinItsSizeAndMustBeAnObject) {
    std::ifstream in(std::string(QUILLMOOR_TEST_DATA) + "/remote-config.json");
    const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    loom::http::testing::LoopbackServer server;
    loom::http::Client::Shared().SetCaFile(server.certificateFile());
    // The handler refers to this string, so assigning a new text changes what the next fetch
    // receives.
    std::string body = document;
    server.SetHandler(
        [&](const httplib::Request&, httplib::Response& r) { r.set_content(body, "application/json"); });
    UrlRemoteConfig source(server.baseUrl() + "/config.json");
    auto fetch = [&] {
        std::optional<RemoteConfigSource::FetchResult> result;
        source.Fetch([&](RemoteConfigSource::FetchResult r) { result = std::move(r); });
        // The answer arrives through the callback while frames run. After 2000 rounds without one,
        // the helper returns a failure with the status "NoAnswer", which the checks below would
        // report.
        for (int i = 0; i < 2000 && !result; ++i) {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return result.value_or(RemoteConfigSource::FetchResult{false, "NoAnswer", {}});
    };
    auto ok = fetch();
    EXPECT_TRUE(ok.success);
    EXPECT_EQ(ok.values.value("config_server_api_stage", ""), "Staging");
    // The array is valid JSON but not an object, so it counts as malformed just like the broken
    // text. The last body is one byte over the limit and consists of spaces, which is not valid
    // JSON either; its status shows that the size is judged before the content.
    for (const auto& [text, status] :
         {std::pair<std::string, std::string>{"[1,2]", "MalformedDocument"},
          {"{oops", "MalformedDocument"},
          {std::string(UrlRemoteConfig::kMaxDocumentBytes + 1, ' '), "DocumentTooLarge"}}) {
        body = text;
        auto failed = fetch();
        EXPECT_FALSE(failed.success);
        EXPECT_EQ(failed.status, status);
    }
    loom::http::Client::Shared().SetCaFile("");
}

TEST_F(AnalyticsTest, TheHttpsSinkQueueIsBounded) {
    auto https = HttpsAnalyticsSink::Create(
        "http://127.0.0.1:" + std::to_string(loom::http::testing::UnusedLoopbackPort()) + "/lines");
    ASSERT_NE(https, nullptr);
    // Ten writes more than the limit leave a full queue and a drop count of 10. Which ten are lost
    // is not checked.
    for (size_t i = 0; i < HttpsAnalyticsSink::kMaxQueued + 10; ++i) {
        https->Write(AnalyticsCall::Make("json", "event", "app_init"));
    }
    EXPECT_EQ(https->Pending(), HttpsAnalyticsSink::kMaxQueued);
    EXPECT_EQ(https->Dropped(), 10u);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Warning, "the analytics queue is full"));
}

// Both values are text, so swapping the two fields would still compile and quietly exchange stage
// and key at each place that fills them by position.
TEST(RemoteConfigEvents, TheStageEventKeepsItsFieldsInOrder) {
    const ServerAPIStageUpdatedEvent stage{"Staging", "k"};
    EXPECT_EQ(stage.ServerAPIStage, "Staging");
    EXPECT_EQ(stage.ServerAPIStageKey, "k");
}

}  // namespace
}  // namespace Quillmoor::Analytics::test
