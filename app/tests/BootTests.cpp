// The assembled process: what the boot hands the subsystems above the kernel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "agents/player/Collection.h"
#include "agents/player/PlayerAgent.h"
#include "analytics/AnalyticsSink.h"
#include "app/Boot.h"
#include "backend/client/API.h"
#include "inventory/ItemEffectRequests.h"
#include "net/RoomPlayer.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/http/testing/LoopbackServer.h"
#include "shop/ads/AdsRewardsManager.h"

namespace {

using loom::http::testing::LoopbackServer;
using loom::http::testing::PumpUntil;
using Quillmoor::APIs::API;

TEST(Boot, TheDeviceRoadSendsTheBuildsIdentityOnItsFirstRequest) {
    loom::Engine engine;
    LoopbackServer backend;
    // Set before the boot, so that the shared client can verify the loopback server's certificate
    // from the first request on.
    loom::http::Client::Shared().SetCaFile(backend.certificateFile());
    API::ResetForTests();
    API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
    auto analytics = std::make_shared<Quillmoor::Analytics::RecordingAnalyticsSink>();
    Quillmoor::Analytics::AnalyticsSinks::Set(analytics);

    Quillmoor::App::Boot();
    ASSERT_TRUE(PumpUntil(engine, [&] {
        // One recorded call with this key is enough, whichever adapter it came through.
        return std::any_of(analytics->calls.begin(), analytics->calls.end(),
                           [](const auto& call) { return call.key == "first_LoadingView_start"; });
    }));

    auto config = API::FetchGameConfig();
    // Only completion is awaited, not success: the checks below look at what the server received,
    // not at its answer.
    ASSERT_TRUE(PumpUntil(engine, [&] { return config.IsCompleted(); }));
    auto requests = backend.Requests();
    // Stops the test here, since front() on an empty list is undefined.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().Header("game-version"), loom::Application::version());
    EXPECT_EQ(requests.front().Header("build-key"), QUILLMOOR_BUILD_KEY);
    // The comparisons above would also hold if both sides were empty, so the headers must have
    // text as well.
    EXPECT_FALSE(requests.front().Header("game-version").empty());
    EXPECT_FALSE(requests.front().Header("build-key").empty());

    Quillmoor::App::Shutdown();
    loom::http::Client::Shared().SetCaFile("");
    API::ResetForTests();
}

// The player character's ends that only the assembled process can join:
// collect hits, this device's inventory, the advert revive. Without a local
// player the revive asks nobody.
TEST(Boot, ThePlayerIsLinkedToTheHitsTheInventoryAndTheAdvertRevive) {
    loom::Engine engine;
    using Quillmoor::Agents::CollectHooks;
    using Quillmoor::Agents::PlayerAgent;
    // Only the links are installed; this test neither calls Boot nor runs a frame.
    Quillmoor::App::InstallBootLinks();
    EXPECT_TRUE(CollectHooks::isCollectable && CollectHooks::processCollectHit);
    EXPECT_NE(PlayerAgent::localFruitInventory.Get(), nullptr);
    EXPECT_NE(Quillmoor::Inventory::LocalPlayerItemEffects::Instance.get(), nullptr);
    auto& revive = Quillmoor::AdsRewardsManager::startLocalPlayerBeingRevived.Get();
    // An assertion, so that an unset link ends the test instead of being called on the next line.
    ASSERT_TRUE(revive);
    // Nothing is expected of the call but that it returns with no local player there.
    revive(Quillmoor::AdsRewardsManager::AdReviverNetworkID);
    Quillmoor::App::Shutdown();
}

// The deployment's icon hosts reach the room players' icon check; blanks
// around a name are an operator's, not part of it.
TEST(Boot, TheIconHostsSettingListsTheHostsWhosePicturesArePlayersIcons) {
    loom::Engine engine;
    using Quillmoor::Networking::RoomPlayer;
    // Split at the commas this gives three pieces: the first host, the second with blanks on both
    // sides, and an empty one. The list below keeps two names, trimmed and in order.
    setenv("QUILLMOOR_ICON_HOSTS", "icons.example.org, cdn.example.net ,", 1);
    Quillmoor::App::InstallBootLinks();
    // Removed before the list is checked, so the hosts must have been stored while the links were
    // installed.
    unsetenv("QUILLMOOR_ICON_HOSTS");
    EXPECT_EQ(RoomPlayer::trustedIconHosts,
              (std::vector<std::string>{"icons.example.org", "cdn.example.net"}));
    // The third address differs from the first only in its scheme, so a listed host alone is not
    // enough; the fourth has the right scheme but an unlisted host.
    const struct {
        const char* url;
        bool trusted;
    } cases[] = {{"https://icons.example.org/cat.png", true},
                 {"https://cdn.example.net/a/b.png", true},
                 {"http://icons.example.org/cat.png", false},
                 {"https://elsewhere.example.com/cat.png", false}};
    for (const auto& c : cases) EXPECT_EQ(RoomPlayer::IsTrustedIconUrl(c.url), c.trusted) << c.url;
    // Installing again without the variable must replace the earlier list, not keep or extend it.
    // This also leaves the static list empty for later tests.
    Quillmoor::App::InstallBootLinks();
    EXPECT_TRUE(RoomPlayer::trustedIconHosts.empty()) << "without the setting no icon is fetched";
    Quillmoor::App::Shutdown();
}

}  // namespace
