// The real boot in process: its start-up milestones reach the first and
// second analytics adapters in order and the third none, recorded or posted
// to an HTTPS sink.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsSink.h"
#include "app/Boot.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/http/HttpClient.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/testing/TempFolder.h"

namespace Quillmoor::App::test {
namespace {

using Analytics::AnalyticsCall;

// Compared whole against Keys(), so a missing, extra or reordered event fails the tests. Its size
// also decides when the boot's wait ends.
const std::vector<std::string> kMilestones{"app_init",
                                           "first_app_init",
                                           "GameInit_UIServiceInit_OK",
                                           "GameInit_OnlineServicesInit_OK",
                                           "GameInit_LocalizationInit_OK",
                                           "first_LoadingView_start"};

class BootAnalytics : public ::testing::Test {
protected:
    // The members are already built here, so folder_ holds the scratch path. The path is set
    // before the reload, so that the preferences are read again from the scratch folder and not
    // from wherever an earlier test left them.
    BootAnalytics() {
        loom::Application::SetPersistentDataPath(folder_.string());
        loom::PlayerPrefs::Reload();
    }
    // A destructor's body runs before the members go, so Shutdown still has the engine and the
    // scratch folder. It also runs after a failed assertion, which keeps the variable from leaking
    // into the next test.
    ~BootAnalytics() override {
        Shutdown();
        unsetenv("QUILLMOOR_ANALYTICS_URL");
    }
    loom::TempFolder scratch_;
    std::filesystem::path folder_ = scratch_.path();
    // Boots and runs frames until `done` holds, for at most ten seconds.
    template <class Done>
    void Boot(Done done) {
        // Qualified in full, because the fixture's own Boot hides the free function inside the
        // class.
        Quillmoor::App::Boot();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Running out of time is no failure here: the loop just ends, and the callers' comparisons
        // then show which milestones are missing.
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The milestones: every event but the routed reports of the screens
    // that the boot opens.
    static bool IsScreenTiming(const std::string& key) {
        // Checked before the suffixes: "first_LoadingView_start" ends in "View_start" too, yet it
        // is a milestone, while a plain "LoadingView_start" is screen timing and is dropped.
        if (key.starts_with("first_")) return false;
        for (const char* suffix : {"View_start", "View_end", "View_pause"}) {
            if (key.ends_with(suffix)) return true;
        }
        return false;
    }
    static std::vector<std::string> Keys(const std::vector<AnalyticsCall>& calls) {
        std::vector<std::string> keys;
        for (const auto& c : calls) {
            if (c.operation == "event" && !IsScreenTiming(c.key)) keys.push_back(c.key);
        }
        return keys;
    }

    // Declared last, so it is destroyed first, while the scratch folder still exists.
    loom::Engine engine;
};

TEST_F(BootAnalytics, TheMilestonesReachTheFirstAndSecondAdaptersInOrder) {
    auto sink = std::make_shared<Analytics::RecordingAnalyticsSink>();
    Analytics::AnalyticsSinks::Set(sink);
    // At least, not exactly: a surplus event still ends the wait and then fails the comparisons
    // below.
    Boot([&] { return Keys(sink->Of("json")).size() >= kMilestones.size(); });
    EXPECT_EQ(Keys(sink->Of("parameter")), kMilestones);
    EXPECT_EQ(Keys(sink->Of("json")), kMilestones);
    ASSERT_EQ(sink->Of("activation").size(), 1u);
    EXPECT_EQ(sink->Of("activation")[0].operation, "activate_app");
    // Each milestone goes to the first adapter, then the second.
    ASSERT_GE(sink->calls.size(), 3u);
    EXPECT_EQ(sink->calls[0].operation, "activate");
    EXPECT_EQ(sink->calls[0].firstActivationAsUpdate, false);
}

TEST_F(BootAnalytics, TheHttpsSinkPostsTheMilestones) {
    loom::http::testing::LoopbackServer server;
    loom::http::Client::Shared().SetCaFile(server.certificateFile());
    setenv("QUILLMOOR_ANALYTICS_URL", (server.baseUrl() + "/lines").c_str(), 1);
    auto posted = [&] {
        std::vector<std::string> keys;
        for (const auto& r : server.Requests()) {
            // With exceptions off, a malformed body gives a discarded value, which is no object
            // and so is skipped.
            auto call = nlohmann::json::parse(r.body, nullptr, false);
            if (call.is_object() && call.value("adapter", "") == "json" &&
                call.value("call", "") == "event" && !IsScreenTiming(call.value("key", ""))) {
                keys.push_back(call.value("key", ""));
            }
        }
        return keys;
    };
    Boot([&] { return posted().size() >= kMilestones.size(); });
    EXPECT_EQ(posted(), kMilestones);
    // Covers every request, including those of other adapters and the screen timings that posted()
    // leaves out.
    for (const auto& r : server.Requests()) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
    }
    loom::http::Client::Shared().SetCaFile("");
}

}  // namespace
}  // namespace Quillmoor::App::test
