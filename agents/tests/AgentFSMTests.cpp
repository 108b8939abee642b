// The agent state machines on a player agent: the event tables of every
// machine, what each state switches off and under which source, and the
// presentation of networked changes at the next rendered frame.

#include "AgentTestKit.h"
#include "agents/AnimationStateMachine.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/ui/UIToggleMediator.h"

namespace Quillmoor::Agents::testing {
namespace {

using loom::net::GameMode;
using E = EAgentFSMEvent;
using S = EAgentState;
using B = EHumanoidBehaviorType;
using D = EDisableHumanoidBehaviorSource;
using L = ELocalDisableHumanoidBehaviorSource;

// Raises queued events one tick apart, inside the simulation.
class EventFeeder final : public loom::net::SimulationBehaviour {
public:
    // The front is the next event to raise. A test fills it between frames and can fill it again
    // once it has drained.
    std::vector<E> queue;
    AgentFSM* fsm = nullptr;

protected:
    // Raises at most one event per tick, so two queued events land in two separate ticks of the
    // simulation. An empty queue or an unset fsm makes the tick do nothing, which lets the feeder
    // stay registered after its work is done.
    void FixedUpdateNetwork() override {
        if (queue.empty() || !fsm) return;
        fsm->Network_TriggerEvent(queue.front());
        queue.erase(queue.begin());
    }
};

// One single-player device with one spawned player. Test bodies run with the device's engine
// entered through `in`; that scope has to be left before the device runs frames or is destroyed,
// and player and fsm point into the device, so they are valid only as long as it lives.
struct PlayerMachines : DevicesFixture {
    // The session type is set before the peers start and the player spawns, because the scene
    // state is checked right after the spawn, with no frame in between.
    void StartIn(std::optional<EGameSessionType> session) {
        gameSessionType = session;
        StartPeers({GameMode::Single});
        in.emplace(devices->engine(0));
        // The local player is given input authority over the agent. The local UI lists are kept
        // for the input authority only, so without it the screen toggle tests would have nothing
        // to read.
        auto* object =
            peers[0].runner->Spawn(kPlayer, {}, loom::Quaternion::identity(), peers[0].runner->localPlayer());
        ASSERT_NE(object, nullptr);
        player = object->GetComponent<TestPlayerAgent>();
        fsm = player->fsm();
    }
    // The mobile override is static and would otherwise carry over into the next test, also when a
    // test stops halfway. The engine scope is left here, before the fixture's device goes away.
    void TearDown() override {
        AgentStateProperties::SetIsMobileForTesting(std::nullopt);
        in.reset();
    }
    // Leaves the engine while the device runs and enters it again afterwards, so a test can go
    // straight on using player and fsm. Networked changes made before the call are presented
    // during these frames.
    void Frames(int n) {
        in.reset();
        devices->RunFrames(n);
        in.emplace(devices->engine(0));
    }

    std::optional<loom::Engine::Scope> in;
    TestPlayerAgent* player = nullptr;
    AgentFSM* fsm = nullptr;
};

TEST_F(PlayerMachines, MachinesAreVisitedInTheirFixedOrder) {
    StartIn(EGameSessionType::MainGame);
    // The names are compared as an ordered list, so swapping two machines fails even though the
    // set stays the same. A machine that is added must show up here and in the word count below:
    // eight names, eight words.
    EXPECT_EQ(fsm->MachineNames(),
              (std::vector<std::string>{"_network_sceneState", "DashStateMachine", "CollectStateMachine",
                                        "LoadingStateMachine", "TeleportingStateMachine",
                                        "RevivingOthersStateMachine", "DeadStateMachine",
                                        "GenericAnimationStateMachine"}));
    EXPECT_TRUE(fsm->Network_IsInState(S::GameSceneDefault));
    EXPECT_TRUE(fsm->Network_IsInState(S::Alive));
    EXPECT_TRUE(fsm->Network_IsInAnimationState(EAnimationState::Base));
    EXPECT_TRUE(player->networkDisabled.empty()) << "nothing is off in a mission";
    EXPECT_EQ(fsm->wordCount(), 8) << "one word per machine state";
}

// Each session type maps to one scene state and the behaviours it switches off. The whole map is
// compared, so a source too many fails as well as one missing, and the order of behaviours within
// a source counts too.
TEST_F(PlayerMachines, TheSceneStateSwitchesBehavioursOffFromTheFirstTick) {
    struct Case {
        std::optional<EGameSessionType> session;
        S scene;
        // The expected content of networkDisabled right after the spawn, keyed by the source that
        // switched the behaviours off.
        std::map<D, std::vector<B>> disabled;
    };
    const Case cases[] = {
        {EGameSessionType::SocialHub,
         S::SocialHubDefault,
         {{D::SocialHubDefault, {B::Shoot, B::CollectResource, B::UseItem, B::Revive}}}},
        {EGameSessionType::HomeSpace, S::HomeSpaceDefault, {{D::HomeSpaceDefault, {B::Shoot}}}},
        {EGameSessionType::MainGame, S::GameSceneDefault, {}},
    };
    for (const Case& c : cases) {
        StartIn(c.session);
        EXPECT_TRUE(fsm->Network_IsInState(c.scene)) << ToString(c.scene);
        EXPECT_EQ(player->networkDisabled, c.disabled) << ToString(c.scene);
        // The scope goes first, then the device it belongs to, then the peers, so the next case
        // starts from a new device. Until StartIn runs again, player and fsm point at destroyed
        // objects.
        in.reset();
        devices.reset();
        peers.clear();
    }
}

// A single Killed moves three machines: the dash ends, the dead machine enters Dead and the
// animation machine changes its pose. No tick or frame runs between the trigger and the checks, so
// all of it happens inside the one call.
TEST_F(PlayerMachines, KilledWhileDashingEndsTheDashAndDiesInOnePass) {
    StartIn(EGameSessionType::MainGame);
    fsm->Network_TriggerEvent(E::StartDashing);
    EXPECT_TRUE(fsm->Network_IsInState(S::IsDashing));
    EXPECT_EQ(player->networkDisabled.at(D::IsDashing), std::vector<B>{B::Shoot});
    fsm->Network_TriggerEvent(E::Killed);
    EXPECT_FALSE(fsm->Network_IsInState(S::IsDashing));
    // Entries are kept per source, so ending the dash drops only its own Shoot entry. Shoot is
    // still off for the player, because the Dead entry lists it as well.
    EXPECT_FALSE(player->networkDisabled.contains(D::IsDashing)) << "the dash's behaviours are on again";
    EXPECT_TRUE(fsm->Network_IsInState(S::Dead));
    EXPECT_TRUE(fsm->Network_IsInAnimationState(EAnimationState::Dead));
    EXPECT_EQ(
        player->networkDisabled.at(D::Dead),
        (std::vector<B>{B::Move, B::Dash, B::Shoot, B::Interact, B::CollectResource, B::UseItem, B::Revive}));
}

TEST_F(PlayerMachines, TheDeadMachineFollowsItsTable) {
    struct Case {
        // Events that bring the machine from Alive to the state the row starts in; an empty list
        // means the row starts alive.
        std::vector<E> before;
        E event;
        S expected;
        // Whether the events of the row, taken together, make the player record a Revive call.
        bool revived;
    };
    // Rows whose expected state equals the one they start in are events the machine ignores.
    // Killed while being revived stays in BeingRevived, for example, and FinishedBeingRevived
    // while alive must not revive a second time.
    const Case cases[] = {
        {{}, E::Killed, S::Dead, false},
        {{E::Killed}, E::Killed, S::Dead, false},
        {{E::Killed}, E::StartBeingRevived, S::BeingRevived, false},
        {{E::Killed}, E::FinishedBeingRevived, S::Alive, true},  // a quest restart revives directly
        {{E::Killed, E::StartBeingRevived}, E::FinishedBeingRevived, S::Alive, true},
        {{E::Killed, E::StartBeingRevived}, E::CancelBeingRevived, S::Dead, false},
        {{E::Killed, E::StartBeingRevived}, E::Killed, S::BeingRevived, false},
        {{}, E::FinishedBeingRevived, S::Alive, false},
        {{}, E::CancelBeingRevived, S::Alive, false},
        {{E::Killed}, E::CancelBeingRevived, S::Dead, false},
    };
    StartIn(EGameSessionType::MainGame);
    for (const Case& c : cases) {
        // Back to life between cases.
        fsm->Network_TriggerEvent(E::FinishedBeingRevived);
        // Cleared after the return to life, because that event records a Revive itself. The first
        // row leaves the player dead, so without this the second row, Killed and Killed again,
        // would find the Revive of the reset and fail.
        player->calls.clear();
        for (E e : c.before) fsm->Network_TriggerEvent(e);
        fsm->Network_TriggerEvent(c.event);
        SCOPED_TRACE(std::string(ToString(c.event)) + " after " + std::to_string(c.before.size()) +
                     " events");
        EXPECT_TRUE(fsm->Network_IsInState(c.expected)) << "expected " << ToString(c.expected);
        // Looks for Revive anywhere in the calls, since a row may record others too. No frame runs
        // in this loop, so the call comes from the trigger itself and not from the presentation of
        // the change.
        const bool revived =
            std::find(player->calls.begin(), player->calls.end(), "Revive") != player->calls.end();
        EXPECT_EQ(revived, c.revived);
    }
}

TEST_F(PlayerMachines, BooleanMachinesStartAndStopOnlyOnTheirOwnEvents) {
    StartIn(EGameSessionType::MainGame);
    fsm->Network_TriggerEvent(E::FinishedLoading);
    EXPECT_FALSE(fsm->Network_IsInState(S::IsLoading)) << "a finish while not loading is ignored";
    // Four machines are started one after the other and stay on side by side, since each has its
    // own state. That is what lets the single Killed below be checked against all of them at once.
    fsm->Network_TriggerEvent(E::StartLoading);
    fsm->Network_TriggerEvent(E::StartTeleporting);
    fsm->Network_TriggerEvent(E::StartCollecting);
    fsm->Network_TriggerEvent(E::StartRevivingOthers);
    EXPECT_EQ(player->networkDisabled.at(D::IsCollecting), (std::vector<B>{B::Interact, B::UseItem}));
    fsm->Network_TriggerEvent(E::Killed);
    EXPECT_TRUE(fsm->Network_IsInState(S::IsLoading)) << "Killed does not end loading";
    EXPECT_TRUE(fsm->Network_IsInState(S::IsTeleporting)) << "Killed does not end teleporting";
    EXPECT_FALSE(fsm->Network_IsInState(S::IsCollecting));
    EXPECT_FALSE(fsm->Network_IsInState(S::IsRevivingOthers));
    // Sent while the player is dead and still loading: the teleport machine ends on its own event
    // whatever the others are in, and takes its disable entry with it.
    fsm->Network_TriggerEvent(E::FinishedTeleporting);
    EXPECT_FALSE(fsm->Network_IsInState(S::IsTeleporting));
    EXPECT_FALSE(player->networkDisabled.contains(D::IsTeleporting));
}

TEST_F(PlayerMachines, QuestionsOutsideTheMachinesAnswerFalseWithAnError) {
    StartIn(EGameSessionType::MainGame);
    // Captured only after the start, so the messages checked below come from the two questions and
    // not from the spawn.
    loom::ScopedLogCapture log;
    EXPECT_FALSE(fsm->Network_IsInState(S::IsHoldingPickableItem));
    EXPECT_FALSE(fsm->Network_IsInState(S::NotViewingUI));
    EXPECT_TRUE(log->Contains("Did not handle checking for state IsHoldingPickableItem! Returning false..."));
    EXPECT_TRUE(log->Contains("Did not handle checking for state NotViewingUI! Returning false..."));
    // The converter is stricter than the question: for this state it throws, where
    // Network_IsInState logs an error and answers false.
    EXPECT_THROW(AgentStateConverter::GetDisableSource(S::IsHoldingPickableItem), std::logic_error);
}

TEST_F(PlayerMachines, TwoNetworkedChangesBetweenTwoFramesPresentOnlyTheLast) {
    StartIn(EGameSessionType::MainGame);
    // The spawn has its own presentation. It has to be over before the recorders are cleared, or
    // its calls would mix with those of the two events.
    Frames(2);
    player->calls.clear();
    player->beingRevived.calls.clear();
    player->display.calls.clear();
    // The events must be raised within ticks, so a simulation behaviour does it instead of the
    // test body, which runs only between frames.
    auto* feeder = loom::GameObject::Create("Feeder", peers[0].scene)->AddComponent<EventFeeder>();
    feeder->fsm = fsm;
    feeder->queue = {E::Killed, E::StartBeingRevived};
    peers[0].runner->AddSimulationBehaviour(feeder);
    // One frame of several ticks: both changes happen before it renders.
    in.reset();
    // One frame of 4/60 s, about 0.067 s, spans more than one tick. The feeder needs two, one for
    // each queued event, before the frame renders.
    devices->RunFrame(4.0 / 60.0);
    in.emplace(devices->engine(0));
    // Guards the checks below: with an event left in the queue, the frame had too few ticks and
    // would say nothing about two changes falling together.
    ASSERT_TRUE(feeder->queue.empty());
    EXPECT_TRUE(fsm->Network_IsInState(S::BeingRevived));
    EXPECT_EQ(player->beingRevived.calls, std::vector<std::string>{"Start"})
        << "the last change is presented";
    EXPECT_TRUE(player->calls.empty()) << "the death presentation of the first change never runs";
    EXPECT_TRUE(player->display.calls.empty());

    // A change on its own is presented at the next frame, once.
    feeder->queue = {E::FinishedBeingRevived};
    Frames(1);
    EXPECT_EQ(player->beingRevived.calls, (std::vector<std::string>{"Start", "Cancel"}));
    EXPECT_EQ(player->display.calls, std::vector<std::string>{"Reset"});
    // Revive comes first because it is recorded when the event is raised in the tick, while the
    // presentation follows when the frame renders.
    EXPECT_EQ(player->calls, (std::vector<std::string>{"Revive", "ResetSkills", "Dynamic 0"}));
    // Further frames without a change must add nothing, so the list still holds the one Reset.
    Frames(2);
    EXPECT_EQ(player->display.calls, std::vector<std::string>{"Reset"});
}

TEST_F(PlayerMachines, DeathIsPresentedWithCollidersOffAndTheRevivedPlayerGetsThemBack) {
    StartIn(EGameSessionType::MainGame);
    // Collects the published flags in order, so both a missing and a repeated event show up in the
    // comparison at the end.
    std::vector<bool> deadEvents;
    MessageHubSingleton::Instance()->Subscribe<OnIsPlayerDeadLocalEvent>(
        [&](const OnIsPlayerDeadLocalEvent& e) { deadEvents.push_back(e.IsDead); });
    // The spawn's local enters (the base pose, a dynamic body) are not this test's.
    player->display.calls.clear();
    player->calls.clear();
    fsm->Network_TriggerEvent(E::Killed);
    // Each trigger gets a frame of its own. Raised back to back, the two changes would fall
    // between the same two frames and the death would not be presented at all.
    Frames(1);
    EXPECT_EQ(player->DisableColliderSources(),
              std::vector<EDisableCollidersSource>{EDisableCollidersSource::IsDead});
    EXPECT_EQ(player->display.calls, std::vector<std::string>{"DeadTrigger"});
    EXPECT_EQ(player->calls, std::vector<std::string>{"Kinematic 0"});
    fsm->Network_TriggerEvent(E::FinishedBeingRevived);
    Frames(1);
    EXPECT_TRUE(player->DisableColliderSources().empty());
    EXPECT_EQ(deadEvents, (std::vector<bool>{true, false}));
}

// The toggles arrive through the message hub, as a screen's answer would, so the state machine's
// own subscription is covered too. Opening a screen enters its state and closing it returns to
// NotViewingUI.
TEST_F(PlayerMachines, ScreenTogglesEnterTheLocalUIStates) {
    struct Case {
        EUIToggle toggle;
        S state;
    };
    // Nine toggles open full-screen states, two open window states and the minimap has its own.
    // The last eight must leave the local state at NotViewingUI even though they are switched on.
    const Case cases[] = {
        {EUIToggle::GameSettings, S::ViewFullScreenUI},
        {EUIToggle::Arsenal, S::ViewFullScreenUI},
        {EUIToggle::SableBean, S::ViewFullScreenUI},
        {EUIToggle::GachaStation, S::ViewFullScreenUI},
        {EUIToggle::MapSelection, S::ViewFullScreenUI},
        {EUIToggle::Shop, S::ViewFullScreenUI},
        {EUIToggle::Achievement, S::ViewFullScreenUI},
        {EUIToggle::MailBox, S::ViewFullScreenUI},
        {EUIToggle::Leaderboard, S::ViewFullScreenUI},
        {EUIToggle::Backpack, S::ViewWindowUI},
        {EUIToggle::BuildMode, S::ViewWindowUI},
        {EUIToggle::MiniMap, S::ViewMiniMapState},
        {EUIToggle::Inventory, S::NotViewingUI},
        {EUIToggle::Station, S::NotViewingUI},
        {EUIToggle::FriendList, S::NotViewingUI},
        {EUIToggle::SearchFriendPanel, S::NotViewingUI},
        {EUIToggle::News, S::NotViewingUI},
        {EUIToggle::Tutorial, S::NotViewingUI},
        {EUIToggle::EnquiryForm, S::NotViewingUI},
        {EUIToggle::RedeemCode, S::NotViewingUI},
    };
    StartIn(EGameSessionType::MainGame);
    auto publish = [](EUIToggle toggle, bool on) {
        ResponseUIToggleEvent e;
        e.UIToggle = toggle;
        e.CanToggleOn = on;
        MessageHubSingleton::Instance()->Publish(e);
    };
    for (const Case& c : cases) {
        publish(c.toggle, true);
        EXPECT_EQ(fsm->Local_UIState(), c.state) << ToString(c.toggle);
        // Closing is checked for every row, including those that entered no state. It also brings
        // each row back to the same starting point.
        publish(c.toggle, false);
        EXPECT_EQ(fsm->Local_UIState(), S::NotViewingUI);
        EXPECT_TRUE(player->localDisabled.empty()) << "leaving a state switches its behaviours on again";
    }

    // The shop and then the backpack: the full-screen state is left first.
    publish(EUIToggle::Shop, true);
    // The full-screen state switches off seven behaviours, against two for the window state below,
    // so a mix-up of the two lists would be noticed.
    EXPECT_EQ(player->localDisabled.at(L::ViewFullScreenUI).size(), 7u);
    publish(EUIToggle::Backpack, true);
    // No closing event was published for the shop. Entering the window state has to drop the old
    // entry itself, since the local UI machine is in one state at a time.
    EXPECT_FALSE(player->localDisabled.contains(L::ViewFullScreenUI));
    EXPECT_EQ(player->localDisabled.at(L::ViewWindowUI), (std::vector<B>{B::Shoot, B::CollectResource}));
}

TEST_F(PlayerMachines, TheMiniMapOnAPhoneAlsoStopsMovingAndItems) {
    StartIn(EGameSessionType::MainGame);
    // The override has to be in place before the state is entered, because the list of behaviours
    // depends on it.
    AgentStateProperties::SetIsMobileForTesting(true);
    fsm->Local_EnterUIState(S::ViewMiniMapState);
    // The two behaviours of the desktop list come first, followed by the five a phone adds, seven
    // in all. The order is part of the comparison.
    EXPECT_EQ(
        player->localDisabled.at(L::ViewMiniMapState),
        (std::vector<B>{B::Shoot, B::CollectResource, B::Move, B::Dash, B::Interact, B::Revive, B::UseItem}));
    // Leaves the state before the override changes, so that entering it again builds its list
    // anew, this time with only two behaviours.
    fsm->Local_ExitUIState();
    AgentStateProperties::SetIsMobileForTesting(false);
    fsm->Local_EnterUIState(S::ViewMiniMapState);
    EXPECT_EQ(player->localDisabled.at(L::ViewMiniMapState), (std::vector<B>{B::Shoot, B::CollectResource}));
}

TEST_F(PlayerMachines, TeleportZonesStartAndFinishLoadingForTheListedPlayer) {
    StartIn(EGameSessionType::MainGame);
    // The event carries a list of players and a flag: false starts loading for those listed, true
    // finishes it.
    TeleportPlayerInServerEvent start{{peers[0].runner->localPlayer()}, false};
    MessageHubSingleton::Instance()->Publish(start);
    EXPECT_TRUE(fsm->Network_IsInState(S::IsLoading));
    // Carries the finishing flag with an empty list. If the list were not looked at, this would
    // end the loading.
    TeleportPlayerInServerEvent other{{}, true};
    MessageHubSingleton::Instance()->Publish(other);
    EXPECT_TRUE(fsm->Network_IsInState(S::IsLoading)) << "a list without this player changes nothing";
    TeleportPlayerInServerEvent finish{{peers[0].runner->localPlayer()}, true};
    MessageHubSingleton::Instance()->Publish(finish);
    EXPECT_FALSE(fsm->Network_IsInState(S::IsLoading));
}

TEST_F(PlayerMachines, TheAimFreezesWhileDeadOrMummified) {
    StartIn(EGameSessionType::MainGame);
    // The direction component sits on the player's own object, and its freeze is driven here only
    // through events to the state machine.
    auto* direction = player->gameObject()->GetComponent<AgentDirection>();
    EXPECT_FALSE(direction->Network_IsDirectionFrozen());
    fsm->Network_TriggerEvent(E::StartMummify);
    EXPECT_TRUE(direction->Network_IsDirectionFrozen());
    // Reviving others and being mummified are states of the same animation machine, so starting
    // one takes the place of the other without a StopMummify.
    fsm->Network_TriggerEvent(E::StartRevivingOthers);
    EXPECT_TRUE(fsm->Network_IsInAnimationState(EAnimationState::RevivingOthers))
        << "they replace each other";
    // A stop event for a state that is no longer the current one must not end the one that
    // replaced it.
    fsm->Network_TriggerEvent(E::StopMummify);
    EXPECT_TRUE(fsm->Network_IsInAnimationState(EAnimationState::RevivingOthers))
        << "StopMummify while reviving others";
    fsm->Network_TriggerEvent(E::StopRevivingOthers);
    EXPECT_FALSE(direction->Network_IsDirectionFrozen());
}

}  // namespace
}  // namespace Quillmoor::Agents::testing

namespace Quillmoor::Agents::testing {
namespace {

// Separate from PlayerMachines because these tests need two peers, a host at index 0 and a client
// at index 1, and enter each engine for part of the test only.
struct ProxyMachines : DevicesFixture {};

TEST_F(ProxyMachines, AClientPresentsTheHostsChangesOnceAndKeepsTheStatesItReceived) {
    StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
    loom::net::NetworkId id;
    {
        // The host's engine is entered for this block only and left before the frames run. Only
        // the network id is carried out of it, since the client has its own object for the same
        // agent.
        auto in = devices->Enter(0);
        auto* object =
            peers[0].runner->Spawn(kPlayer, {}, loom::Quaternion::identity(), peers[0].runner->localPlayer());
        id = object->id();
        // No frame runs between the spawn and the kill, so the client's copy must present the
        // death correctly even though the host changed state at once.
        object->GetComponent<TestPlayerAgent>()->fsm()->Network_TriggerEvent(EAgentFSMEvent::Killed);
    }
    // Gives the spawn and the state change time to reach the client and be presented there.
    devices->RunFrames(20);
    auto in = devices->Enter(1);
    auto* object = peers[1].runner->FindObject(id);
    ASSERT_NE(object, nullptr);
    auto* proxy = object->GetComponent<TestPlayerAgent>();
    EXPECT_TRUE(proxy->fsm()->Network_IsInState(EAgentState::Dead)) << "the proxy keeps the host's state";
    EXPECT_EQ(proxy->DisableColliderSources(),
              std::vector<EDisableCollidersSource>{EDisableCollidersSource::IsDead});
    const auto& calls = proxy->display.calls;
    // Counts the one call instead of comparing the whole list, which may also hold calls from the
    // spawn.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DeadTrigger"), 1) << "one change, one presentation";
    EXPECT_TRUE(proxy->localDisabled.empty()) << "local lists are the input authority's only";
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
