// The assembled process: what the boot hands the subsystems above the kernel.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "analytics/AnalyticsSink.h"
#include "agents/player/Collection.h"
#include "agents/player/PlayerAgent.h"
#include "app/Boot.h"
#include "inventory/ItemEffectRequests.h"
#include "shop/ads/AdsRewardsManager.h"
#include "backend/client/API.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/http/testing/LoopbackServer.h"

namespace {

using loom::http::testing::LoopbackServer;
using loom::http::testing::PumpUntil;
using Quillmoor::APIs::API;

TEST(Boot, TheDeviceRoadSendsTheBuildsIdentityOnItsFirstRequest) {
    loom::Engine engine;
    LoopbackServer backend;
    loom::http::Client::Shared().SetCaFile(backend.certificateFile());
    API::ResetForTests();
    API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
    auto analytics = std::make_shared<Quillmoor::Analytics::RecordingAnalyticsSink>();
    Quillmoor::Analytics::AnalyticsSinks::Set(analytics);

    Quillmoor::App::Boot();
    ASSERT_TRUE(PumpUntil(engine, [&] {
        return std::any_of(analytics->calls.begin(), analytics->calls.end(),
                           [](const auto& call) { return call.key == "first_LoadingView_start"; });
    }));

    auto config = API::FetchGameConfig();
    ASSERT_TRUE(PumpUntil(engine, [&] { return config.IsCompleted(); }));
    auto requests = backend.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().Header("game-version"), loom::Application::version());
    EXPECT_EQ(requests.front().Header("build-key"), QUILLMOOR_BUILD_KEY);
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
    Quillmoor::App::InstallBootLinks();
    EXPECT_TRUE(CollectHooks::isCollectable && CollectHooks::processCollectHit);
    EXPECT_NE(PlayerAgent::localFruitInventory.Get(), nullptr);
    EXPECT_NE(Quillmoor::Inventory::LocalPlayerItemEffects::Instance.get(), nullptr);
    auto& revive = Quillmoor::AdsRewardsManager::startLocalPlayerBeingRevived.Get();
    ASSERT_TRUE(revive);
    revive(Quillmoor::AdsRewardsManager::AdReviverNetworkID);
    Quillmoor::App::Shutdown();
}

}  // namespace
