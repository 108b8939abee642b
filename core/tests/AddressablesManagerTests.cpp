/*
 * Exercises the start-up initialization and the bundle downloads of AddressablesManager against a
 * content server that the fixture starts. Hub events and analytics calls land in one list of
 * strings, so a test can check their order across different kinds of event. The work is
 * asynchronous: a test starts a request, pumps frames until it completes and only then reads the
 * result. The download tests first create the manager and run its initialization. The size
 * conversion at the end needs none of this and runs without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/content/AnalyticsLog.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/tests/ContentTestFixture.h"
#include "platform/tracing/Tracer.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using Quillmoor::MyAddressables::AddressablesManager;
namespace fs = std::filesystem;

namespace {

// Each label serves one purpose. The two EssentialFairy entries are what initialization loads, and
// a test counts exactly two; HomeSceneEssential is downloaded in the background after it.
// GameContent and Overlap are not fetched at start-up, so the tests that request them find
// something left to download.
std::vector<loom::content::PackedBundle> ServerContent() {
    return {
        {"essentialfairy",
         {{"ui/Landing/Landing.json", "TextAsset", {"EssentialFairy"}, R"({"package": "Landing"})", {}},
          {"ui/Common/Common.json", "TextAsset", {"EssentialFairy"}, R"({"package": "Common"})", {}}}},
        {"homescene",
         {{"Data/Cats/Mirel.json", "CatCharacterSO", {"HomeSceneEssential"}, R"({"id": 1001})", {}}}},
        {"gamecontent", {{"Data/Extra.txt", "TextAsset", {"GameContent"}, std::string(3000, 'x'), {}}}},
        {"overlap", {{"Data/Overlap.txt", "TextAsset", {"Overlap"}, std::string(2000, 'y'), {}}}},
    };
}

// Adds the recorded event list and the two helpers SizeOf and RunInit to the general content
// fixture, which supplies the hub, the server, the popups and the frame pump.
class StartUpContent : public ContentTest {
protected:
    std::vector<std::string> events;
    void SetUp() override {
        // The base set-up comes first because the lines below use the hub and token list that the
        // base class holds. The server runs before a test creates its manager, so initialization
        // has something to connect to.
        ContentTest::SetUp();
        StartServer(ServerContent());
        // This hook is static and captures the fixture, so it must be reset before the fixture
        // goes away; TearDown does that.
        AnalyticsLog::forceLogEvent = [this](const std::string& key) {
            events.push_back("analytics " + key);
        };
        tokens.push_back(hub->Subscribe<MessageHubEvents::ShowLoadingProgressEvent>(
            [this] { events.push_back("ShowLoadingProgressEvent"); }));
        tokens.push_back(hub->Subscribe<MessageHubEvents::BeforeInitAddressableLoadedEvent>(
            [this] { events.push_back("BeforeInitAddressableLoadedEvent"); }));
        // The label is joined to the event kind, as in "begin GameContent", so a single string
        // comparison checks both.
        tokens.push_back(hub->Subscribe<AddressableBeginDownloadEvent>(
            [this](AddressableBeginDownloadEvent& e) { events.push_back("begin " + e.LabelName); }));
        tokens.push_back(hub->Subscribe<AddressableDownloadCompletedEvent>(
            [this](AddressableDownloadCompletedEvent& e) { events.push_back("completed " + e.LabelName); }));
    }
    void TearDown() override {
        // Cleared before the base tear-down, so that nothing logged from there on reaches the
        // events list of a fixture that is ending.
        AnalyticsLog::forceLogEvent = nullptr;
        ContentTest::TearDown();
    }
    // Returns the bytes still to be downloaded for a label. Cached content counts as 0, which is
    // why the tests also use this to ask whether a download has finished.
    int64_t SizeOf(const char* label) {
        auto op = content.GetDownloadSizeAsync(label);
        Pump([&] { return op.IsDone(); });
        return op.Result();
    }
    bool RunInit() {
        auto init = AddressablesManager::InitAsync();
        // EXPECT is needed here, as the ASSERT macros return without a value and do not compile in
        // a function returning bool.
        EXPECT_TRUE(PumpTask(init));
        return init.Result();
    }
};

TEST_F(StartUpContent, InitClearsTheCacheOncePerKeyLoadsTheEssentialPackagesAndStartsTheHomeDownload) {
    auto* m = CreateManager(false, true);
    ASSERT_TRUE(m->isAddressablesInitialized());
    // No bundle on the server has this name, so nothing but a cache clear accounts for the file
    // disappearing.
    const std::string stale = root + "/cache/stale.bundle";
    WriteText(stale, "left by an earlier build");

    ASSERT_TRUE(RunInit());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(loom::PlayerPrefs::GetInt("ClearCacheKey_Test"), 1);
    // The start-up events in their order; the analytics event closes it.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ((std::vector<std::string>(events.begin(), events.begin() + 3)),
              (std::vector<std::string>{"ShowLoadingProgressEvent", "BeforeInitAddressableLoadedEvent",
                                        "analytics GameInit_AddressablesInit_OK"}));
    EXPECT_EQ(FairyGUIAddressablesManager::AssetsList.size(), 2u);
    // The address is split into a path without its extension and the extension, and the loaded
    // text comes back unchanged from ServerContent.
    EXPECT_EQ(FairyGUIAddressablesManager::LoadFunc("Landing/Landing", ".json"), R"({"package": "Landing"})");
    // InitAsync does not wait for the home scene's download; it follows.
    ASSERT_TRUE(Pump([&] { return SizeOf("HomeSceneEssential") == 0; }));

    // A stored value other than 0 counts as cleared; a new key clears once.
    WriteText(stale, "again");
    loom::PlayerPrefs::SetInt("ClearCacheKey_Test", 5);
    ASSERT_TRUE(RunInit());
    EXPECT_TRUE(fs::exists(stale));
    // The key is changed on the existing manager, so this run also shows that initialization reads
    // it anew rather than remembering the earlier one.
    m->_clearCacheKey = "ClearCacheKey_NextBuild";
    ASSERT_TRUE(RunInit());
    EXPECT_FALSE(fs::exists(stale));
}

TEST_F(StartUpContent, InitTracesEachStepAsAChildOfTheStepBefore) {
    using loom::tracing::SpanRecord;
    using loom::tracing::Tracer;
    CreateManager(false, true);
    // Returns the first span of that name. A missing one is reported and replaced by an empty
    // record, so the end iterator is never dereferenced and the remaining checks still run.
    auto byName = [](const std::vector<SpanRecord>& spans, const std::string& name) {
        auto it =
            std::find_if(spans.begin(), spans.end(), [&](const SpanRecord& s) { return s.name == name; });
        EXPECT_NE(it, spans.end()) << name;
        return it == spans.end() ? SpanRecord{} : *it;
    };
    // The order matters: the loop below expects each step to be the child of the one listed before
    // it.
    const std::vector<std::string> steps{"LocalizationSettings.InitializationOperation",
                                         "ContentSystem.InitializeAsync",
                                         "FairyGUIAddressablesManager.TryLoadFairyResources"};

    // Without a start-up trace the manager opens a transaction of its own.
    Tracer::ClearFinishedSpans();
    ASSERT_TRUE(RunInit());
    auto spans = Tracer::FinishedSpans();
    SpanRecord parent = byName(spans, "AddressablesManager");
    EXPECT_TRUE(parent.IsTransaction());
    EXPECT_EQ(parent.operation, "InitAsync");
    for (auto& step : steps) {
        SpanRecord span = byName(spans, step);
        EXPECT_EQ(span.parentId, parent.id) << step;
        EXPECT_EQ(span.status, loom::tracing::SpanStatus::Ok) << step;
        // Moves one level down the chain. The first step is checked against the
        // AddressablesManager transaction, the second against the first step, and the third
        // against the second.
        parent = span;
    }

    // Inside the start-up trace it is a child span of it.
    auto startup = Tracer::StartTransaction("GameInit", "startup");
    Tracer::SetCurrentTransaction(startup);
    // The first run left spans with the same step names, and byName would find those first if they
    // were not cleared.
    Tracer::ClearFinishedSpans();
    ASSERT_TRUE(RunInit());
    // The current transaction is shared through the Tracer, so it is unset before the checks to
    // keep later work from attaching to this one.
    Tracer::SetCurrentTransaction(nullptr);
    spans = Tracer::FinishedSpans();
    SpanRecord child = byName(spans, "AddressablesManager.InitAsync");
    EXPECT_EQ(child.parentId, startup->id());
    // Checking the first step is enough here, since the links between the steps were checked in
    // the run above.
    EXPECT_EQ(byName(spans, steps[0]).parentId, child.id);
    startup->Finish();
}

TEST_F(StartUpContent, ADownloadWaitsForThePromptAndReportsItsProgressTexts) {
    auto* m = CreateManager(false, true);
    ASSERT_TRUE(RunInit());
    // The home scene's download that the start-up began must be over, events
    // and all, before this test's own events are recorded.
    ASSERT_TRUE(Pump([&] {
        return std::find(events.begin(), events.end(), "completed HomeSceneEssential") != events.end();
    }));
    events.clear();
    std::vector<std::string> messages;
    m->OnDownloadAddressableMessageChanged.Connect([&](std::string text) { messages.push_back(text); });
    std::vector<bool> started;
    // Read before the request, because the prompt shows this size and it drops to 0 once the
    // bundle is cached.
    const int64_t size = SizeOf("GameContent");
    ASSERT_GT(size, 0);

    auto request = AddressablesManager::TryDownloadBundle("GameContent", true, false,
                                                          [&](bool s) { started.push_back(s); });
    ASSERT_TRUE(Pump([&] { return !popups.empty(); }));
    EXPECT_EQ(popups[0]->Title, "Download Game Content");
    EXPECT_EQ(popups[0]->Content, loom::Format("{0} MB of game content must be downloaded. Download now?",
                                               AddressablesManager::ByteToMB(size)));
    EXPECT_TRUE(popups[0]->Closable);
    for (int i = 0; i < 5; ++i) engine.RunFrame();
    EXPECT_FALSE(request.IsCompleted());  // nothing starts before the player confirms
    popups[0]->OnConfirmPressed();
    ASSERT_TRUE(PumpTask(request));
    EXPECT_TRUE(request.Result());
    EXPECT_EQ(started, std::vector<bool>{true});
    EXPECT_EQ(SizeOf("GameContent"), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"begin GameContent", "completed GameContent"}));
    auto has = [&](const std::string& text) {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    };
    for (const char* text : {"Fetching essential resources...", "Checking the size of the resources...",
                             "Downloading game content is required.", "Connecting to the content server...",
                             "Entering the game..."}) {
        EXPECT_TRUE(has(text)) << text;
    }
    EXPECT_EQ(messages.back(), "Entering the game...");

    // All cached now: no prompt, no events, told that nothing downloads.
    events.clear();
    auto again = AddressablesManager::TryDownloadBundle("GameContent", true, false,
                                                        [&](bool s) { started.push_back(s); });
    ASSERT_TRUE(PumpTask(again));
    EXPECT_TRUE(again.Result());
    EXPECT_EQ(started, (std::vector<bool>{true, false}));
    // Still the one popup from the first request, as the list was not cleared.
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_TRUE(events.empty());
}

TEST_F(StartUpContent, OverlappingRequestsDownloadOnceAndBothSucceed) {
    CreateManager(false, true);
    ASSERT_TRUE(RunInit());
    ASSERT_TRUE(Pump([&] { return SizeOf("HomeSceneEssential") == 0; }));
    events.clear();
    // No frame runs between the two calls, so the second request arrives while the first is still
    // pending. It has to join that download rather than begin another, and both tasks must still
    // report success.
    auto first = AddressablesManager::TryDownloadBundle("Overlap", false);
    auto second = AddressablesManager::TryDownloadBundle("Overlap", false);
    ASSERT_TRUE(Pump([&] { return first.IsCompleted() && second.IsCompleted(); }));
    EXPECT_TRUE(first.Result());
    EXPECT_TRUE(second.Result());
    EXPECT_EQ(std::count(events.begin(), events.end(), "begin Overlap"), 1);
    EXPECT_TRUE(popups.empty());
}

TEST_F(StartUpContent, AnUnreachableServerClearsTheCacheBeforeItsPopupOnlyWhenPopupsAreAsked) {
    CreateManager(false, true);
    ASSERT_TRUE(RunInit());
    // Stopped only after initialization, so the failure comes from the download itself. Overlap
    // has not been fetched yet and cannot be served from the cache.
    server->Stop();
    loom::ScopedLogCapture capture;

    auto quiet = AddressablesManager::TryDownloadBundle("Overlap", false);
    ASSERT_TRUE(PumpTask(quiet));
    // An unreachable server ends the request with a false result and a log entry, and with popups
    // off the player sees nothing.
    EXPECT_FALSE(quiet.Result());
    EXPECT_TRUE(popups.empty());
    EXPECT_FALSE(capture->Contains(loom::LogLevel::Error, "Error: "));
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error,
                                  "LoadAddressable - Failed to Download (Overlap) Asset Bundle"));

    const std::string stale = root + "/cache/stale.bundle";
    // Written after the quiet request has ended, so its removal can be put down to the request
    // with popups.
    WriteText(stale, "x");
    auto loud = AddressablesManager::TryDownloadBundle("Overlap", true);
    ASSERT_TRUE(Pump([&] { return !popups.empty(); }));
    // The first popup is the download prompt. Confirming it lets the download start and fail,
    // which brings up the second one, the error.
    popups[0]->OnConfirmPressed();
    ASSERT_TRUE(PumpTask(loud));
    EXPECT_FALSE(loud.Result());
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[1]->Title, "Server Unreachable");
    EXPECT_FALSE(fs::exists(stale));
}

TEST_F(StartUpContent, RequestsFailWhileTheContentSystemIsNotInitialised) {
    // Here the server is gone before the manager exists, so initialization cannot complete, even
    // over 200 frames. The request then ends faulted, unlike a download that fails after a good
    // start, which returns false.
    server->Stop();
    loom::ScopedLogCapture capture;
    auto* m = CreateManager(false, true);
    for (int i = 0; i < 200; ++i) engine.RunFrame();
    EXPECT_FALSE(m->isAddressablesInitialized());
    auto request = AddressablesManager::TryDownloadBundle("GameContent", false);
    ASSERT_TRUE(PumpTask(request));
    EXPECT_TRUE(request.IsFaulted());
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "RequestDownloadBundles UnSuccessfully"));
}

// 1179648 bytes are exactly 1.125 MB, a true tie in binary, and go to the even 1.12 instead of
// 1.13. 1200000 bytes are about 1.1444 MB and round to 1.14 in the ordinary way.
TEST(ByteToMB, RoundsToTwoPlacesWithHalvesToEven) {
    struct Case {
        int64_t bytes;
        float mb;
    };
    for (auto c : {Case{1048576, 1.0f}, Case{1572864, 1.5f}, Case{1179648, 1.12f}, Case{0, 0.0f},
                   Case{1200000, 1.14f}}) {
        EXPECT_FLOAT_EQ(AddressablesManager::ByteToMB(c.bytes), c.mb) << c.bytes;
    }
}

}  // namespace
