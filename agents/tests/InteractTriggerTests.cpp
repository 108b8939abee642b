// The event trigger runs its commands once per second of presses and not
// during matchmaking; the player-collider tests read tags, parents and the
// player-side registry.

#include <gtest/gtest.h>

#include <memory>

#include "agents/AgentManager.h"
#include "agents/player/InteractPrompts.h"
#include "core/hub/EventCommand.h"
#include "core/hub/MessageHubSingleton.h"
#include "net/SessionMatchmakingService.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/CircleCollider2D.h"

namespace Quillmoor::Agents::testing {
namespace {

// The test and the trigger share ownership of the command, so the test can read the count after
// the trigger has run it.
struct CountingCommand : EventCommand {
    int runs = 0;
    void Execute(NetworkRunner*) override { ++runs; }
};

TEST(InteractEventTrigger, TwoPressesWithinASecondRunTheCommandsOnceAndMatchmakingRefuses) {
    // On a manual clock time moves only through RunFrames, by the step given, which makes the
    // one-second limit exact to test. The engine is created before the objects that live in it.
    loom::Engine engine{loom::ManualClockOptions()};
    auto* trigger = loom::GameObject::Create("Board")->AddComponent<InteractEventTrigger>();
    auto command = std::make_shared<CountingCommand>();
    trigger->_eventCommands = {command};
    engine.RunFrames(1, 0.1);
    // The presses fall at 0.1, 0.6 and 1.2 seconds. The second is 0.5 after the first and is
    // dropped; the third is 1.1 after the first and runs. It is only 0.6 after the dropped press,
    // so a dropped press must not start the second over again.
    trigger->Local_OnInteract({});
    engine.RunFrames(5, 0.1);
    trigger->Local_OnInteract({});
    EXPECT_EQ(command->runs, 1) << "the second press came within the second";
    engine.RunFrames(6, 0.1);
    trigger->Local_OnInteract({});
    EXPECT_EQ(command->runs, 2) << "a press after the second runs again";

    EXPECT_TRUE(trigger->Network_IsInteractable());
    // No matchmaking service is created: the trigger learns the state from the static event, so
    // raising it by hand is enough to switch the trigger off and on.
    Networking::SessionMatchmakingService::Local_OnStateChangedEvent().Raise(
        Networking::EMatchmakingState::SearchingForOpenRoom);
    EXPECT_FALSE(trigger->Network_IsInteractable()) << "quick matchmaking is running";
    Networking::SessionMatchmakingService::Local_OnStateChangedEvent().Raise(
        Networking::EMatchmakingState::Idle);
    EXPECT_TRUE(trigger->Network_IsInteractable());
    // A destroyed trigger no longer listens.
    loom::Object::Destroy(trigger->gameObject());
    // One frame passes so that the destruction has taken effect before the event is raised. The
    // raise has no expectation after it; the test holds as long as nothing is called on the
    // destroyed trigger.
    engine.RunFrames(1, 0.1);
    Networking::SessionMatchmakingService::Local_OnStateChangedEvent().Raise(
        Networking::EMatchmakingState::SearchingForOpenRoom);
}

TEST(NetworkInteractUtilities, APlayerColliderIsKnownByItsTagsParentAndNetworkedObject) {
    loom::Engine engine{loom::ManualClockOptions()};
    loom::GameObject* runnerObject = loom::GameObject::Create("Runner");
    auto* runner = runnerObject->AddComponent<loom::net::NetworkRunner>();
    // Builds a new root and child on each call. The collider sits on the child, while the
    // networked object and the first tag are on the root, so the check has to climb to the parent.
    auto feetOf = [](const char* rootTag, const char* feetTag, bool networked) {
        loom::GameObject* root = loom::GameObject::Create("Root");
        root->SetTag(rootTag);
        if (networked) root->AddComponent<loom::net::NetworkObject>();
        loom::GameObject* feet = loom::GameObject::Create("Feet", root);
        feet->SetTag(feetTag);
        return feet->AddComponent<loom::physics::CircleCollider2D>();
    };
    // With checkFeet off the root's tag decides, with it on the collider's own tag: Player over
    // Untagged passes the first way and fails the second. The right root tag is still not enough
    // without a networked object on the root.
    struct Case {
        const char* rootTag;
        const char* feetTag;
        bool networked;
        bool checkFeet;
        bool player;
    } cases[] = {
        {"Player", "Untagged", true, false, true},    {"Player", "Untagged", false, false, false},
        {"Untagged", "PlayerFeet", true, true, true}, {"Player", "Untagged", true, true, false},
        {"Untagged", "NPCFeet", true, true, false},
    };
    for (const Case& c : cases) {
        auto* collider = feetOf(c.rootTag, c.feetTag, c.networked);
        EXPECT_EQ(NetworkInteractUtilities::IsNetworkPlayer(runner, collider, c.checkFeet), c.player)
            << c.rootTag << "/" << c.feetTag << " networked " << c.networked << " feet " << c.checkFeet;
        // Asked for each case, so the colliders that just passed are refused too once there is no
        // runner.
        EXPECT_FALSE(NetworkInteractUtilities::IsNetworkPlayer(nullptr, collider, c.checkFeet))
            << "no runner";
    }
    // This collider has no parent whose tag could be read; the answer is false, as it is for a
    // null collider.
    auto* lone = loom::GameObject::Create("Lone")->AddComponent<loom::physics::CircleCollider2D>();
    EXPECT_FALSE(NetworkInteractUtilities::IsNetworkPlayer(runner, lone, false)) << "no parent";
    EXPECT_FALSE(NetworkInteractUtilities::IsNetworkPlayer(runner, nullptr, false));
    // The NPCFeet tag and a networked object do not make a cat by themselves. The last check shows
    // that the wider question still accepts an ordinary player.
    EXPECT_FALSE(
        NetworkInteractUtilities::IsNetworkPlayerOrAICat(runner, feetOf("Untagged", "NPCFeet", true), true))
        << "feet of no player-side cat";
    EXPECT_TRUE(
        NetworkInteractUtilities::IsNetworkPlayerOrAICat(runner, feetOf("Player", "Untagged", true), false));
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
