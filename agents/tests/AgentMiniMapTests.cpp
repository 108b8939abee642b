// The minimap marker's colours, dead sign and zoom.

#include <gtest/gtest.h>

#include "agents/player/AgentMiniMap.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Transform.h"
#include "platform/render/SpriteRenderer.h"

namespace Quillmoor::Agents::testing {
namespace {

// Runs without a network: the marker's callbacks are called directly, in the order spawned, dead,
// revived, despawned.
TEST(AgentMiniMapMarker, ZoomStepsScaleItAndDeathSwitchesItsColoursBack) {
    loom::Engine engine{loom::ManualClockOptions()};
    auto* root = loom::GameObject::Create("Marker");
    // Starts at a scale other than 1, so that returning to the original scale can be told from
    // resetting it to 1.
    root->transform()->SetLocalScale({2, 2, 2});
    auto* marker = root->AddComponent<AgentMiniMap>();
    marker->glowingCircle =
        loom::GameObject::Create("Circle", root)->AddComponent<loom::render::SpriteRenderer>();
    marker->miniMapAvatarIcon =
        loom::GameObject::Create("Icon", root)->AddComponent<loom::render::SpriteRenderer>();
    marker->deadDisplay = loom::GameObject::Create("Dead", root);
    marker->playerColor = loom::Color::green();
    marker->otherPlayerColor = loom::Color::blue();
    marker->deadColor = loom::Color::red();
    marker->avatarColor = loom::Color::white();
    marker->avatarDeadColor = loom::Color::black();

    // The same marker goes through both rounds, so the second spawn must choose its colour anew:
    // green for the local player, then blue for another one.
    for (bool local : {true, false}) {
        marker->OnAgentSpawned(local);
        const loom::Color alive = local ? loom::Color::green() : loom::Color::blue();
        EXPECT_EQ(marker->glowingCircle->color(), alive);
        EXPECT_FALSE(marker->deadDisplay->activeSelf());
        marker->OnAgentDead();
        EXPECT_EQ(marker->glowingCircle->color(), loom::Color::red());
        EXPECT_EQ(marker->miniMapAvatarIcon->color(), loom::Color::black());
        EXPECT_TRUE(marker->deadDisplay->activeSelf());
        marker->OnAgentRevived();
        EXPECT_EQ(marker->glowingCircle->color(), alive);
        EXPECT_FALSE(marker->deadDisplay->activeSelf());
        marker->OnAgentDespawned();
    }

    marker->OnAgentSpawned(true);
    for (int i = 0; i < 3; ++i) marker->OnCameraZoomInOut(1.0f);
    // Three zoom steps take the scale from 2 to 2.51, a rise of 0.51 in all. The checks read x, y
    // and z in turn, one axis each.
    EXPECT_NEAR(root->transform()->localScale().x, 2.51f, 1e-5f);
    marker->OnToggleMiniMap(false);
    EXPECT_NEAR(root->transform()->localScale().y, 2.51f, 1e-5f) << "toggling off changes nothing";
    // Switching the map on brings back the scale the marker had before the zooming, 2, and not 1.
    marker->OnToggleMiniMap(true);
    EXPECT_NEAR(root->transform()->localScale().z, 2.0f, 1e-6f);
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
