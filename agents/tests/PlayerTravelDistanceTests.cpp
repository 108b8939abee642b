// The distance walked in a mission counts only from the game's start.

#include <gtest/gtest.h>

#include "agents/player/PlayerTravelDistance.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/SessionEvents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Agents::testing {
namespace {

TEST(PlayerTravelDistance, CountsTheWayWalkedFromTheGameStartOnly) {
    loom::Engine engine{loom::ManualClockOptions()};
    IMessageHub* hub = &loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>()->GetMessageHub();
    loom::GameObject* cat = loom::GameObject::Create("Cat");
    auto* travel = cat->AddComponent<PlayerTravelDistance>();
    engine.RunFrames(1, 0.02);
    cat->transform()->SetPosition({5.0f, 5.0f, 0.0f});
    // The move from the origin to (5, 5) falls in a frame before the event, so it must leave the
    // distance at 0.
    engine.RunFrames(1, 0.02);
    EXPECT_EQ(travel->TravelDistance(), 0.0f) << "walking before the start does not count";

    hub->Publish(Quillmoor::StartGameEvent{});
    EXPECT_TRUE(travel->StartRecording());
    // The cat stays at (5, 5) for this frame, which shows that the earlier move is not added late,
    // once recording has begun.
    engine.RunFrames(1, 0.02);
    EXPECT_EQ(travel->TravelDistance(), 0.0f) << "standing still adds nothing";
    cat->transform()->SetPosition({8.0f, 9.0f, 0.0f});
    // A frame follows each move so that both legs are measured: 3 across and 4 up is 5, then 1
    // more is 6. One frame after both moves would see only the straight line, about 5.83.
    engine.RunFrames(1, 0.02);
    cat->transform()->SetPosition({8.0f, 10.0f, 0.0f});
    engine.RunFrames(1, 0.02);
    EXPECT_FLOAT_EQ(travel->TravelDistance(), 6.0f) << "5 along the diagonal, then 1";
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
