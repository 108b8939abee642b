// The escape pod's lever: usable once the quest says so, one pull starts
// the pod's progress through the state authority, and every peer follows
// the progress with the pod's states and the lever's heights.

#include <gtest/gtest.h>

#include "agents/player/InteractPrompts.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/zones/CampaignServices.h"
#include "campaigns/zones/EscapePodControl.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HudEvents.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kPlayer;

inline constexpr const char* kPod = "CampaignsTest.EscapePod";

// The pod has the lever on a child object, so the test template mirrors a parent that keeps the
// progress and a child that reacts to it.
void BuildPod(loom::GameObject& root) {
    root.AddComponent<loom::net::NetworkObject>();
    auto* zone = root.AddComponent<ZoneProgress>();
    zone->_autoStartCountDown = false;  // the lever starts it
    auto* leverObject = loom::GameObject::Create("Lever", &root);
    auto* prompt = leverObject->AddComponent<Agents::InteractUI>();
    prompt->_interactBanner = loom::GameObject::Create("Banner", leverObject);
    auto* lever = leverObject->AddComponent<EscapePodControl>();
    lever->_pressToInteractUI = prompt;
    lever->_zoneProgress = zone;
    lever->_podControlTop = loom::GameObject::Create("Top", leverObject)->transform();
    lever->_podControlMid = loom::GameObject::Create("Mid", leverObject)->transform();
    // The two parts travel in opposite directions and by different amounts: the top goes from 0 up
    // to 2, the mid from 1 down to 0. A swapped part or a swapped default and active height
    // therefore fails the height checks.
    lever->_podControlTopDefaultY = 0.0f;
    lever->_podControlTopActiveY = 2.0f;
    lever->_podControlMidDefaultY = 1.0f;
    lever->_podControlMidActiveY = 0.0f;
    // Hands the zone the lever's object as its callback target; this is how progress reaches
    // EscapePodControl and moves the lever.
    zone->_callbacks = {leverObject};
}

// Counts the quest's "Interact" messages of a device.
struct InteractListener final : loom::dialogue::IMessageHandler {
    int interacts = 0;
    void OnMessage(const loom::dialogue::MessageArgs& args) override {
        // Both parts must match, so the "Activate" message sent by the test, or an "Interact"
        // meant for another device, leaves the count alone.
        if (args.message == "Interact" && args.parameter == EscapePodControl::EscapePodControlText)
            ++interacts;
    }
};

// Each array holds one entry per peer. Peer 0 spawns the pod and sets up its zone, and peer 1 only
// sees what the network brings it.
struct EscapePod : ZoneFixture {
    loom::dialogue::MessageSystem messages[2];
    InteractListener listeners[2];
    int indicatorsHidden[2] = {0, 0};
    loom::net::NetworkObject* pod = nullptr;
    Agents::Agent* player = nullptr;
    std::shared_ptr<std::vector<float>> rates =
        std::make_shared<std::vector<float>>(std::vector<float>{45.5f});

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry is a singleton that outlives a single test, so the template is registered
        // only by the first test that needs it.
        if (!registry.Has(kPod)) registry.Register(kPod, BuildPod);
        ZoneFixture::SetUp();
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // Set on each device before the pod is spawned, so the quest messages are already in
            // place when the lever comes up.
            questMessages = &messages[peer];
            messages[peer].AddListener(&listeners[peer], "Interact");
            MessageHubSingleton::Instance()->Subscribe<SetPortalIndicatorEvent>(
                [this, peer](const SetPortalIndicatorEvent& e) {
                    // Adds 1 only for an event without a target, the one that hides the indicator;
                    // an event that points somewhere adds 0.
                    indicatorsHidden[peer] += e.PointTarget == nullptr;
                });
        }
        auto* playerObject = Spawn(0, kPlayer, peers[0].runner->localPlayer());
        devices->RunFrames(5);
        auto in = devices->Enter(0);
        player = playerObject->gameObject()->GetComponent<Agents::Agent>();
        pod = peers[0].runner->Spawn(kPod, loom::Vector3{}, loom::Quaternion::identity(),
                                     loom::net::PlayerRef::None(),
                                     [this](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                                         auto* zone = o.gameObject()->GetComponent<ZoneProgress>();
                                         zone->SetupZoneTargetAgents({player});
                                         // The zone gets its target agent and rates inside the
                                         // spawn callback, so no test sees a pod that is not set
                                         // up.
                                         zone->Server_SetupZoneProgress(0.5f, rates);
                                     });
        // Puts the player in the zone by calling the trigger handler directly, so the tests depend
        // on neither movement nor physics contacts.
        pod->gameObject()->GetComponent<ZoneProgress>()->TriggerEnter(Feet(player));
    }
    void TearDown() override {
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // The pointer refers to a member of this fixture, so it is cleared on both devices
            // before that member is destroyed.
            questMessages = nullptr;
        }
    }
    // Finds a peer's own copy of the pod and then the lever below it. The result is null while
    // that peer has no copy, and callers don't check, so run enough frames after the spawn before
    // asking for peer 1.
    EscapePodControl* Lever(size_t peer) {
        auto* zone = Find<ZoneProgress>(peer, pod);
        return zone ? zone->transform()->Find("Lever")->gameObject()->GetComponent<EscapePodControl>()
                    : nullptr;
    }
    // Runs frames until `done` holds (read on whichever device it enters).
    template <class F>
    bool RunUntil(F done, int maxFrames) {
        // The condition is read before each frame, so one that already holds costs no frames. The
        // read after the loop covers the last frame: a limit of 60 means up to 60 frames and 61
        // reads.
        for (int f = 0; f < maxFrames; ++f) {
            if (done()) return true;
            devices->RunFrame();
        }
        return done();
    }
    void Pull() {
        auto in = devices->Enter(0);
        // Calls the handler directly on the host's lever, without going through the prompt. A pull
        // that must be refused is therefore refused by the handler itself.
        Lever(0)->Network_OnInteract(peers[0].runner.Get(), peers[0].runner->localPlayer());
    }
};

TEST_F(EscapePod, TheQuestMakesTheLeverUsableAndOnePullStartsTheProgressThatEveryPeerFollows) {
    devices->RunFrames(10);
    Pull();
    // As long as the accepted pull below is given in total (30 frames plus at most 60), so an
    // early pull that was wrongly accepted would show up here.
    devices->RunFrames(90);
    EXPECT_EQ(listeners[0].interacts, 0) << "not usable before the quest's message";
    {
        auto in = devices->Enter(0);
        EXPECT_FALSE(Find<ZoneProgress>(0, pod)->ProgressStarted());
        // Only the host's message system gets this. Each peer has its own, so the client's lever
        // can become usable below only through the network.
        messages[0].Send("Quest", "Activate", EscapePodControl::EscapePodControlText);
    }
    devices->RunFrames(10);
    for (size_t peer : {0u, 1u}) {
        auto* lever = Lever(peer);
        auto in = devices->Enter(peer);
        EXPECT_TRUE(lever->Network_IsInteractable()) << "peer " << peer;
        // Being usable is separate from the state: the quest's message leaves the lever Closed
        // until it is pulled.
        EXPECT_EQ(lever->State(), EscapePodControlState::Closed);
    }
    Pull();
    Pull();  // during the rise: the lever is no longer usable
    {
        auto in = devices->Enter(0);
        EXPECT_FALSE(Lever(0)->Network_IsInteractable()) << "at once, before the rise ends";
    }
    devices->RunFrames(30);
    {
        auto* lever = Lever(0);
        auto in = devices->Enter(0);
        // The rise takes time, so halfway through the top must be strictly between its two
        // heights; a lever that jumped to 2 would fail.
        EXPECT_GT(lever->_podControlTop->localPosition().y, 0.5f) << "rising";
        EXPECT_LT(lever->_podControlTop->localPosition().y, 2.0f);
        EXPECT_FALSE(Find<ZoneProgress>(0, pod)->ProgressStarted()) << "the progress waits for the lever";
    }
    // Waits on the client's lever, so the pull has crossed the network before the counts of both
    // peers are read.
    ASSERT_TRUE(RunUntil([&] { return Lever(1)->State() == EscapePodControlState::Active; }, 60));
    for (size_t peer : {0u, 1u}) {
        // The second pull above would make this 2 if the lever accepted it during the rise.
        EXPECT_EQ(listeners[peer].interacts, 1) << "one call to every peer, peer " << peer;
        EXPECT_EQ(indicatorsHidden[peer], 1) << "peer " << peer;
    }
    // 45.5 % a step: the first update leaves the pod active and the lever
    // sinks with it, the second (91 %) makes it almost finished, the third
    // completes it.
    ASSERT_TRUE(RunUntil([&] { return Find<ZoneProgress>(1, pod)->CurrentProgress() > 45.0f; }, 60));
    // Gives the lever time to glide to its new height while the progress still stands at the first
    // step.
    devices->RunFrames(15);
    {
        auto* lever = Lever(1);
        auto in = devices->Enter(1);
        EXPECT_EQ(lever->State(), EscapePodControlState::Active);
        // The lever goes back from active to default by the share of progress done. At 45.5 % the
        // top is at 2 * 0.545 = 1.09, and the mid, which moves from 0 towards 1, is at 0.455.
        EXPECT_NEAR(lever->_podControlTop->localPosition().y, 2.0f * (1.0f - 0.455f), 1e-3f);
        EXPECT_NEAR(lever->_podControlMid->localPosition().y, 1.0f - 0.545f, 1e-3f);
    }
    // Waiting for the two states in turn proves that the client passes through AlmostFinish
    // instead of going straight from Active to Finish.
    ASSERT_TRUE(RunUntil([&] { return Lever(1)->State() == EscapePodControlState::AlmostFinish; }, 60));
    ASSERT_TRUE(RunUntil([&] { return Lever(1)->State() == EscapePodControlState::Finish; }, 60));
    devices->RunFrames(15);
    for (size_t peer : {0u, 1u}) {
        auto* lever = Lever(peer);
        auto in = devices->Enter(peer);
        EXPECT_EQ(lever->State(), EscapePodControlState::Finish) << "peer " << peer;
        // Completion brings both parts back to their default heights, 0 and 1, on both peers.
        EXPECT_NEAR(lever->_podControlTop->localPosition().y, 0.0f, 1e-3f);
        EXPECT_NEAR(lever->_podControlMid->localPosition().y, 1.0f, 1e-3f);
    }
}

TEST_F(EscapePod, ProgressOfExactlyNinetyIsNotAlmostFinished) {
    auto* lever = Lever(0);
    auto in = devices->Enter(0);
    // The callbacks are called by hand with no frames in between, so exact progress values can be
    // fed in. The start comes first because it takes the lever out of Closed.
    lever->OnZoneProgressStarted();
    lever->OnZoneProgressUpdated(nullptr, 100.0f, 90.0f);
    EXPECT_EQ(lever->State(), EscapePodControlState::Active);
    // The limit is exclusive: 90 stays Active, and 90.5 is the first value tried beyond it.
    lever->OnZoneProgressUpdated(nullptr, 100.0f, 90.5f);
    EXPECT_EQ(lever->State(), EscapePodControlState::AlmostFinish);
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
