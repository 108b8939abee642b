// The shipped player object carries its action behaviours in fixed groups
// on every peer, finds the weapon, skill and revive components the other
// layers add, and a client's presses reach them where they are decided.

#include <optional>
#include <string>
#include <vector>

#include "AgentTestKit.h"
#include "agents/AgentTemplates.h"
#include "agents/CharacterEvents.h"
#include "agents/player/ActionControllers.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerControllers.h"
#include "agents/player/WeaponBehaviors.h"
#include "agents/records/CharacterStateManager.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/net/NetworkTransform.h"

namespace Quillmoor::Agents::testing {
namespace {

// SetUp registers BuildArmedPlayer under this name and SpawnClientsPlayer spawns by it, so both
// must go on using the same constant.
constexpr const char* kArmedPlayer = "AgentsTest.ArmedPlayer";

// The weapon layer's trigger as the object carries it: counts what reached
// this peer's copy of the agent.
struct TestTrigger final : loom::Component, IWeaponTriggerController {
    // Plain members, not networked state: each peer's copy counts its own calls, and a tick that
    // runs twice counts twice. That is why the client's count is checked as at least 1 and the
    // host's as exactly 1.
    int pressed = 0, held = 0, released = 0, switched = 0;
    void Network_OnPrimaryFirePressed() override { ++pressed; }
    void Network_OnPrimaryFireHeld() override { ++held; }
    void Network_OnPrimaryFireReleased() override { ++released; }
    void Network_OnShootDisabled() override {}
    // The press test expects this 7 back as the text "7" in AttackPressedEvent::WeaponID.
    std::optional<uint16_t> Network_PrimaryWeaponID() const override { return uint16_t{7}; }
    bool IsInWindupState() const override { return false; }
    void Network_TrySwitchPrimaryAndSecondaryWeapon_SetAsDefaultAndActiveWeapon() override { ++switched; }
};

struct TestSkills final : loom::Component, ISkillInputController {
    int presses = 0;
    bool Network_IsAnySkillActive() const override { return false; }
    bool Network_HasSkill(ESkillType) const override { return true; }
    void Network_TryPressSkill(ESkillType) override { ++presses; }
    void Network_TryReleaseSkill(ESkillType) override {}
};

struct TestRevivingOthers final : loom::Component, IAgentRevivingOthersController {
    int starts = 0, stops = 0, ticks = 0;
    void Network_TryStartRevivingOthers() override { ++starts; }
    void Network_StopRevivingOthers() override { ++stops; }
    void OnFixedUpdate() override { ++ticks; }
};

// This device's fruits: every use answers at once.
struct TestFruits final : IFruitInventory {
    int uses = 0;
    // Counts the calls that start a use. A call with isUsing false also answers true but leaves
    // the count alone, and the callback is never invoked: the return value is the whole answer.
    bool Local_TryUseSelectedFruit(bool isUsing, UsingItemCallback) override {
        if (isUsing) ++uses;
        return true;
    }
    // The amount stays 3 however many uses were counted, so repeated presses in one test never run
    // out of fruit.
    std::optional<int32_t> FirstFruitStackAmount() const override { return 3; }
};

// BuildPlayerAgent has to run first, since the PlayerAgent it adds is dereferenced below. The
// trigger and the skills are added but not handed to SetControllers, so presses can reach them
// only if the agent finds them on its own object. The being-revived controller is read back from
// the object and passed in again, which leaves the reviver as the one real replacement.
void BuildArmedPlayer(loom::GameObject& root) {
    BuildPlayerAgent(root);
    root.AddComponent<TestTrigger>();
    root.AddComponent<TestSkills>();
    // In place of the shipped reviver, so its requests can be counted.
    root.GetComponent<PlayerAgent>()->SetControllers(nullptr, nullptr, nullptr,
                                                     root.GetComponent<IPlayerBeingRevivedController>(),
                                                     root.AddComponent<TestRevivingOthers>());
}

// Peer 0 is the host and peer 1 the client. The controls are read on peer 1 alone, while each peer
// gets its own entry of fruits, so a use on the wrong device shows up in the wrong counter.
struct PlayerActionWiring : DevicesFixture {
    PlayerInputState controls;
    TestFruits fruits[2];

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry is a singleton that outlives a single test, so the template is registered
        // by the first test and found by the later ones.
        if (!registry.Has(kArmedPlayer)) registry.Register(kArmedPlayer, BuildArmedPlayer);
        network.SetSeed(11);
        network.SetConditions({0.08, 0.01, 0.0});
        // A mission: the home space does not shoot.
        gameSessionType = EGameSessionType::MainGame;
        // Must be assigned before StartPeers. Both runners get the physics simulator, but input is
        // provided by peer 1 only, so whatever the host's copy does comes from the client's input.
        beforeStart = [](size_t peer, loom::net::NetworkRunner& runner) {
            runner.gameObject()->AddComponent<loom::net::RunnerSimulatePhysics2D>();
            if (peer == 1) runner.SetProvideInput(true);
        };
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // Both passes write the same static name, yet the tests expect the two devices to use
            // different fruits. The value belongs to the device entered at that moment, so the
            // Enter guard has to be alive here.
            PlayerAgent::localFruitInventory = &fruits[peer];
        }
        auto in = devices->Enter(1);
        // The source copies controls each time it is asked, so a test changes the input by writing
        // the member. It captures the fixture, which is why TearDown replaces it.
        PlayerAgent::localControls = PlayerAgent::ControlsSource([this](PlayerInputState& out) {
            out = controls;
            return true;
        });
    }
    void TearDown() override {
        // Without devices there is nothing to enter and nothing was installed, for instance when
        // SetUp stopped early.
        if (!devices) return;
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // The installed source and the fruit pointers refer to members of this fixture, so
            // they are cleared on each device before the fixture goes away.
            PlayerAgent::localControls = PlayerAgent::ControlsSource();
            PlayerAgent::localFruitInventory = nullptr;
        }
    }
    // Spawns on the host an agent owned by the client and returns the id by which both peers find
    // their copy. The owner is read on the client's device in its own block, so that device is
    // left before the host's is entered. The 30 frames give the spawn time to arrive before the
    // loading event is published on the client.
    loom::net::NetworkId SpawnClientsPlayer() {
        loom::net::PlayerRef owner;
        {
            auto in = devices->Enter(1);
            owner = peers[1].runner->localPlayer();
        }
        auto in = devices->Enter(0);
        const loom::net::NetworkId id =
            peers[0]
                .runner->Spawn(kArmedPlayer, {}, loom::Quaternion::identity(), owner, {}, std::nullopt, true)
                ->id();
        devices->RunFrames(30);
        // The mission has loaded: the player's controls count from now on.
        auto client = devices->Enter(1);
        MessageHubSingleton::Instance()->Publish(
            Quillmoor::MessageHubEvents::GameManagerCompletedLoadingEvent{});
        return id;
    }
    // Checks nothing on the way: the object must already have reached this peer, and the caller
    // must hold the peer's Enter guard while using the result.
    template <class T>
    T* On(size_t peer, loom::net::NetworkId id) {
        return peers[peer].runner->FindObject(id)->GetComponent<T>();
    }
    // Holds the button for 4 frames, long enough for a press and a hold to be seen, then runs 30
    // frames with it up. The release and its trip to the host are over when this returns, so
    // counters can be read straight away.
    void Press(bool PlayerInputState::*button) {
        controls.*button = true;
        devices->RunFrames(4);
        controls.*button = false;
        devices->RunFrames(30);
    }
};

TEST_F(PlayerActionWiring, EveryPeerHoldsTheActionsInTheirGroupsAndRunsThem) {
    const loom::net::NetworkId id = SpawnClientsPlayer();
    using T = EHumanoidBehaviorType;
    // Keeps the order of the group, so the comparisons below fail on a changed order as well as on
    // a missing or extra behaviour.
    auto types = [](const Humanoid::Group& group) {
        std::vector<T> out;
        for (const auto& entry : group) out.push_back(entry.first);
        return out;
    };
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        Humanoid& humanoid = On<PlayerAgent>(peer, id)->Humanoid();
        EXPECT_EQ(types(humanoid.behaviorDict), std::vector<T>{T::UseItem}) << "peer " << peer;
        EXPECT_EQ(
            types(humanoid.earlyFunBehaviorDict),
            (std::vector<T>{T::Move, T::Dash, T::CollectResource, T::Interact, T::Revive, T::SwitchGun}))
            << "peer " << peer;
        EXPECT_EQ(types(humanoid.lateFunBehaviorDict), std::vector<T>{T::Shoot}) << "peer " << peer;
        // The revive behaviour asks to stop on every run while the button
        // is up, and the agent drives the reviving component each tick.
        auto* revive = On<TestRevivingOthers>(peer, id);
        EXPECT_GT(revive->stops, 0) << "peer " << peer << " ran the early-tick group";
        EXPECT_GT(revive->ticks, 0) << "peer " << peer;
        // No button was pressed in this test, so a start here would mean that the behaviour
        // misread idle input.
        EXPECT_EQ(revive->starts, 0);
    }
}

TEST_F(PlayerActionWiring, AClientsPressesReachTheHostsTriggerOnceAndItsOwnFruitsOnly) {
    const loom::net::NetworkId id = SpawnClientsPlayer();
    // Indexed by peer. Each subscription captures its own peer number, so an event published on
    // one device cannot be mistaken for the other's.
    std::vector<int> attacks(2, 0);
    std::vector<Quillmoor::SubscriptionToken> tokens;
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        tokens.push_back(MessageHubSingleton::Instance()->Subscribe<AttackPressedEvent>(
            [&attacks, peer](const AttackPressedEvent& e) {
                EXPECT_EQ(e.WeaponID, "7");
                ++attacks[peer];
            }));
    }
    // The four buttons go down one after another, never together, and each Press waits for its
    // release, so no action can hold back the next.
    Press(&PlayerInputState::IsShootPressed);
    Press(&PlayerInputState::IsSwitchGunPressed);
    Press(&PlayerInputState::IsUseItemPressed);
    Press(&PlayerInputState::IsRevivePressed);
    {
        auto in = devices->Enter(0);
        auto* trigger = On<TestTrigger>(0, id);
        EXPECT_EQ(trigger->pressed, 1) << "the state authority decides one press";
        EXPECT_EQ(trigger->released, 1);
        EXPECT_GE(trigger->held, 1);
        EXPECT_EQ(trigger->switched, 1);
        EXPECT_GT(On<TestRevivingOthers>(0, id)->starts, 0) << "the held revive button asks to start";
        EXPECT_EQ(fruits[0].uses, 0) << "the host's own fruits are not the client's";
        EXPECT_EQ(attacks[0], 1);
        MessageHubSingleton::Instance()->Unsubscribe(tokens[0]);
    }
    auto in = devices->Enter(1);
    EXPECT_EQ(fruits[1].uses, 1) << "the player's device uses its own selected fruit";
    EXPECT_GE(On<TestTrigger>(1, id)->pressed, 1) << "the client predicts its press";
    EXPECT_EQ(attacks[1], 1) << "announced once, never in a resimulation";
    MessageHubSingleton::Instance()->Unsubscribe(tokens[1]);
}

TEST_F(PlayerActionWiring, ABuffThatForbidsEatingTravelsToThePlayersDevice) {
    const loom::net::NetworkId id = SpawnClientsPlayer();
    {
        auto in = devices->Enter(0);
        auto* agent = On<PlayerAgent>(0, id);
        // The removal further down passes the same state and the same 4, which is how it names the
        // effect applied here.
        agent->GetCharacterStateManager().ApplyBooleanEffect(EBooleanCharacterState::DisableUseItem, 4);
        agent->SaveNetworkState();  // applied outside a tick
    }
    devices->RunFrames(30);
    {
        auto in = devices->Enter(1);
        // Read before the press, so that the missing use below is due to the buff that arrived and
        // not to a press that got lost.
        EXPECT_TRUE(On<PlayerAgent>(1, id)->UseItemBehavior()->Network_IsDisabledViaBuffs());
    }
    Press(&PlayerInputState::IsUseItemPressed);
    EXPECT_EQ(fruits[1].uses, 0) << "no fruit while the buff holds";
    {
        auto in = devices->Enter(0);
        auto* agent = On<PlayerAgent>(0, id);
        agent->GetCharacterStateManager().RemoveBooleanEffect(EBooleanCharacterState::DisableUseItem, 4);
        agent->SaveNetworkState();
    }
    devices->RunFrames(30);
    Press(&PlayerInputState::IsUseItemPressed);
    // A total of 1 also shows that the press made under the buff was dropped, not kept and carried
    // out once the buff ended.
    EXPECT_EQ(fruits[1].uses, 1);

    // An inventory installed after the cat spawned is the one used.
    TestFruits later;
    {
        auto in = devices->Enter(1);
        PlayerAgent::localFruitInventory = &later;
    }
    Press(&PlayerInputState::IsUseItemPressed);
    EXPECT_EQ(later.uses, 1);
    EXPECT_EQ(fruits[1].uses, 1);
    auto in = devices->Enter(1);
    // The inventory is a local of this test and is gone before TearDown runs, so the pointer must
    // be cleared here.
    PlayerAgent::localFruitInventory = nullptr;
}

TEST_F(PlayerActionWiring, TheLookFollowsTheRecordsAimOnBothPeersWhileTheCatMayMoveOrShoot) {
    // Desktop aim: the pointer from the weapon point at the screen's origin.
    PlayerAgent::aimQueries = [](PlayerAgent&) {
        LocalAimDirectionInput::Queries queries;
        // With the weapon at (0, 0) the aim is the pointer position itself: (3, 4) arrives as 3
        // and 4, not scaled down to length 1.
        queries.weaponDisplayScreenPosition = [] { return std::optional<loom::Vector2>(loom::Vector2{}); };
        return queries;
    };
    const loom::net::NetworkId id = SpawnClientsPlayer();
    controls.MouseAimPosition = {3.0f, 4.0f};
    devices->RunFrames(30);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        const loom::Vector2 aim = On<AgentDirection>(peer, id)->LocalNetwork_AimDirection_Unnormalized();
        EXPECT_EQ(aim.x, 3.0f) << "peer " << peer;
        EXPECT_EQ(aim.y, 4.0f) << "peer " << peer;
    }
    {
        auto in = devices->Enter(0);
        auto* agent = On<PlayerAgent>(0, id);
        // Both behaviours are disabled because either one alone would let the look follow the
        // pointer.
        agent->Network_DisableHumanoidBehaviors(EDisableHumanoidBehaviorSource::Dead,
                                                {EHumanoidBehaviorType::Move, EHumanoidBehaviorType::Shoot});
        agent->SaveNetworkState();
    }
    // Lets the disable settle before the pointer moves. Were both changed at once, the new aim
    // could be applied first and the look would turn to -1.
    devices->RunFrames(10);
    controls.MouseAimPosition = {-1.0f, 0.0f};
    devices->RunFrames(30);
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(On<AgentDirection>(0, id)->LocalNetwork_AimDirection_Unnormalized().x, 3.0f)
            << "neither moving nor shooting: the look stays";
    }
    // TearDown does not reset this static, so the test does it itself; otherwise a later test
    // would aim with these queries.
    PlayerAgent::aimQueries = nullptr;
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
