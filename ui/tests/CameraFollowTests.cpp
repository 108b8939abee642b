// What the gameplay camera follows: the spectator view while the local player
// is down, its cycle and its return on revive; the shakes and their stored
// switch; the letterbox viewport and its one clear.

#include <gtest/gtest.h>

#include "agents/IHealth.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/services/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTarget.h"
#include "ui/camera/CameraFollow.h"
#include "ui/hud/HudServices.h"

namespace Quillmoor::test {
namespace {

using Cameras::BasicCameraFollow;
using Cameras::CameraFollowServices;
using loom::net::PlayerRef;

// A player who never goes down by himself: the numbers are fixed and the network calls do nothing.
// The tests open the view by event, and the revive callback from the base is the one part that
// holds state.
class FakeHealth final : public Agents::HealthCallbacksOf<Agents::IHealth> {
public:
    int32_t CurrentHP() const override { return 1; }
    int32_t BaseMaxHP() const override { return 1; }
    int32_t RuntimeMaxHP() const override { return 1; }
    bool IsDamageable() const override { return true; }
    bool IsDead() const override { return false; }
    Agents::ObjectMaterial GetObjectMaterial() const override { return Agents::ObjectMaterial::Flesh; }
    void Network_DealDamage(const Core::Projectiles::DamageActionData&) override {}
    void Network_Heal(int32_t) override {}
    void Network_SetBaseMaxHP(int32_t) override {}
    void Network_SetCurrentHP(int32_t) override {}
    void Network_SetDamageable(bool) override {}
};

struct CameraFollow : ::testing::Test {
    CameraFollow() : engine(loom::ManualClockOptions()) {
        loom::Log::SetStderrEnabled(false);
        scene = engine.scenes().CreateScene("Game");
        engine.scenes().SetActiveScene(scene);
        loom::GameObject::Create("Logger", scene)->AddComponent<Logger>();
        hub = loom::GameObject::Create("Hub", scene)->AddComponent<MessageHubSingleton>();
        // The shake switch is stored in PlayerPrefs, so an entry left by an earlier run would
        // change the start of each test.
        loom::PlayerPrefs::DeleteAll();
        for (int i = 0; i < 3; ++i) agents.push_back(loom::GameObject::Create("Agent", scene)->transform());
        CameraFollowServices& s = CameraFollowServices::Current();
        s.spectatorAgents = [this] {
            std::vector<CameraFollowServices::Followed> out;
            // Lists the first agents only, so a test sets how many can be watched through listed,
            // which must not exceed the three made above.
            for (int i = 0; i < listed; ++i)
                out.push_back({PlayerRef::FromIndex(i), agents[static_cast<size_t>(i)]});
            return out;
        };
        s.localPlayerRef = [this] {
            // Counted because a test uses the number of reads to tell how often the camera's
            // revive callback ran.
            ++localRefReads;
            return PlayerRef::FromIndex(0);
        };
        s.localPlayerHealth = [this]() -> Agents::IHealth* { return &health; };
        s.isMainGame = [] { return true; };
        s.isDedicatedServer = [this] { return dedicated; };
        // Reading the press also clears it, so one Interact() moves the cycle by one step and
        // cannot count again in the next frame.
        s.isInteractPressed = [this] { return std::exchange(interact, false); };
        // Comes last because the camera relies on the hub and on the services set above.
        MakeCamera();
    }
    ~CameraFollow() override {
        // The services hold lambdas that capture this fixture, so they are reset before it goes.
        CameraFollowServices::Reset();
        loom::PlayerPrefs::DeleteAll();
        loom::Log::SetStderrEnabled(true);
    }
    // Makes a new camera with its own impact player and points follow and impact at them. A test
    // calls it again to stand for a restart.
    void MakeCamera() {
        auto* object = loom::GameObject::Create("CameraFollow", scene);
        impact = loom::GameObject::Create("Impact", scene)->AddComponent<Cameras::CameraFeedbackPlayer>();
        follow = object->AddComponent<BasicCameraFollow>();
        follow->impactCameraShakePlayer = impact;
        // The camera gets one frame to start before a test publishes anything to it.
        engine.RunFrames(1, 0.1);
        // The token is kept for the life of the fixture. A second MakeCamera adds a second
        // subscription that records each event again, so tests that read cycleView make only one
        // camera.
        subscriptions.push_back(hub->Subscribe<ToggleCycleViewUIEvent>(
            [this](ToggleCycleViewUIEvent& e) { cycleView.push_back(e.IsOn); }));
    }
    void Toggle(int player, bool on) {
        hub->Publish(ToggleCameraFollowOtherPlayersEvent{PlayerRef::FromIndex(player), on});
    }
    void Interact() {
        interact = true;
        engine.RunFrames(1, 0.1);
    }

    // Declared first and so destroyed last, after the subscriptions, whose hub lives in one of its
    // scenes. The raw pointers below point to objects it holds.
    loom::Engine engine;
    loom::Scene* scene = nullptr;
    MessageHubSingleton* hub = nullptr;
    BasicCameraFollow* follow = nullptr;
    Cameras::CameraFeedbackPlayer* impact = nullptr;
    std::vector<loom::Transform*> agents;
    int listed = 3;
    bool dedicated = false;
    bool interact = false;
    int localRefReads = 0;
    FakeHealth health;
    std::vector<bool> cycleView;
    TokenList subscriptions;
};

TEST_F(CameraFollow, TheDownedLocalPlayerCyclesItsAlliesAndComesBackOnRevive) {
    follow->SetFollowTarget(agents[0]);

    Toggle(1, true);  // another player went down: nothing changes
    EXPECT_FALSE(follow->isFollowOtherPlayers());
    // Index 0 is the one localPlayerRef returns, so this event is about the local player.
    Toggle(0, true);
    ASSERT_TRUE(follow->isFollowOtherPlayers());
    // Exactly one entry, so the event for the other player did not show the cycle view either.
    EXPECT_EQ(cycleView, std::vector<bool>{true});

    // No followed reference yet (the spawn event never came): the cycle
    // starts at the first, then A → B → C → A by the interact input.
    std::vector<loom::Transform*> seen;
    for (int i = 0; i < 4; ++i) {
        Interact();
        seen.push_back(follow->followTarget());
    }
    EXPECT_EQ(seen, (std::vector<loom::Transform*>{agents[0], agents[1], agents[2], agents[0]}));
    // The game screen's cycle-view button cycles too.
    HudServices::Current().followNextPlayer();
    // The fourth press ended on player 0, so one step more leads to player 1. This also leaves the
    // camera away from the local agent for the revive below.
    EXPECT_EQ(follow->followingPlayer(), PlayerRef::FromIndex(1));

    // The revive puts the camera back on the local agent.
    ASSERT_TRUE(health.Local_OnAgentRevived());
    // The first pair of brackets fetches the stored callback and the second runs it. The view is
    // still open at this point, so the return to agents[0] comes from the callback and not from
    // closing the view.
    health.Local_OnAgentRevived()();
    EXPECT_EQ(follow->followTarget(), agents[0]);
    Toggle(0, false);
    EXPECT_FALSE(follow->isFollowOtherPlayers());
    EXPECT_EQ(cycleView, (std::vector<bool>{true, false}));
    Interact();
    EXPECT_EQ(follow->followTarget(), agents[0]) << "interact does nothing with the view off";
}

TEST_F(CameraFollow, TheReviveCallbackIsChainedOnceHoweverOftenTheViewOpens) {
    int earlier = 0;
    // Set before the view first opens, so the camera has to keep this callback when it adds its
    // own.
    health.SetLocal_OnAgentRevived([&] { ++earlier; });
    for (int round = 0; round < 3; ++round) {
        Toggle(0, true);
        Toggle(0, false);
    }
    // Two events a round, on and off, show that the view really opened all three times.
    ASSERT_EQ(cycleView.size(), 6u);
    // One revive runs the earlier callback once and the camera's once (the
    // camera reads the local player's reference once per call).
    localRefReads = 0;
    health.Local_OnAgentRevived()();
    EXPECT_EQ(earlier, 1);
    // This is the check that finds repeated chaining. Three nested wrappers would still run the
    // earlier callback once, but would read the reference three times.
    EXPECT_EQ(localRefReads, 1);
}

TEST_F(CameraFollow, TooFewAgentsOrADedicatedServerKeepTheViewOff) {
    // With a single agent listed there is no one else to watch.
    listed = 1;
    Toggle(0, true);
    EXPECT_FALSE(follow->isFollowOtherPlayers());
    // Back to three agents, so that the dedicated server is the only reason left for the view to
    // stay off.
    listed = 3;
    dedicated = true;
    Toggle(0, true);
    EXPECT_FALSE(follow->isFollowOtherPlayers());
    EXPECT_TRUE(cycleView.empty());
}

TEST_F(CameraFollow, ShakesFollowTheStoredSwitchAcrossARestart) {
    hub->Publish(ShakeCameraEvent{{0.3f, -0.2f}});
    // Nothing is stored at this point, so shakes are on by default.
    ASSERT_EQ(impact->playCount(), 1);
    // The event carries two components, and z is filled with 0.
    EXPECT_EQ(impact->lastVelocity(), loom::Vector3(0.3f, -0.2f, 0.0f));

    hub->Publish(ToggleShakeCameraEvent{false});
    // The fallback is 1, so a result of 0 can only come from a stored value.
    EXPECT_EQ(loom::PlayerPrefs::GetInt("CameraShakeToggle", 1), 0);
    loom::Object::Destroy(follow->gameObject());
    // Destroy takes effect during a frame, so the old camera is gone before the new one is made
    // and does not answer the next event.
    engine.RunFrames(1, 0.1);
    MakeCamera();
    // The new camera was never told to stop shaking, so it must have read the stored switch.
    EXPECT_FALSE(follow->canShake());
    hub->Publish(ShakeCameraEvent{{1.0f, 1.0f}});
    // impact is the new player made by MakeCamera, so its count starts from 0 and the earlier
    // shake is not in it.
    EXPECT_EQ(impact->playCount(), 0);

    // Without an impact player the shake is reported, not played.
    hub->Publish(ToggleShakeCameraEvent{true});
    // The shakes were switched on again just before this. With the switch off, the missing player
    // could not be told apart from a shake that was not wanted.
    follow->impactCameraShakePlayer = nullptr;
    loom::ScopedLogCapture capture;
    hub->Publish(ShakeCameraEvent{{1.0f, 1.0f}});
    EXPECT_TRUE(
        capture->Contains(loom::LogLevel::Error,
                          "Cannot play camera shake since impactCameraShakePlayer is missing a reference!"));
}

TEST(CameraLetterbox, TheViewportKeepsTheTargetAspectWithBars) {
    struct Case {
        float width, height;
        loom::Rect viewport;
    };
    // At 1024x768 the width limits: 1024 * 9 / 16 = 576 lines, 576 / 768 = 0.75, and half of the
    // rest is a bar of 0.125. At 2000x1000 the height limits: 1000 * 16 / 9 = 1777.8, which is
    // 0.8889 of the width, with bars of 0.0556 at the sides.
    const Case cases[] = {
        {1024, 768, {0.0f, 0.125f, 1.0f, 0.75f}},
        {2000, 1000, {0.0556f, 0.0f, 0.8889f, 1.0f}},
        {1920, 1080, {0.0f, 0.0f, 1.0f, 1.0f}},
        {1920.001f, 1080, {0.0f, 0.0f, 1.0f, 1.0f}},  // within the tolerance
    };
    for (const Case& c : cases) {
        const loom::Rect r = Cameras::LetterboxViewport({16, 9}, c.width, c.height);
        // The expected values are rounded to four decimals, so the margin is half of the last one.
        EXPECT_NEAR(r.x, c.viewport.x, 0.00005f) << c.width << "x" << c.height;
        EXPECT_NEAR(r.y, c.viewport.y, 0.00005f) << c.width << "x" << c.height;
        EXPECT_NEAR(r.width, c.viewport.width, 0.00005f) << c.width << "x" << c.height;
        EXPECT_NEAR(r.height, c.viewport.height, 0.00005f) << c.width << "x" << c.height;
    }
}

TEST(CameraLetterbox, TheFrameIsClearedOnceAtTheEndOfTheFirstFrame) {
    loom::Engine engine{loom::ManualClockOptions()};
    loom::Scene* scene = engine.scenes().CreateScene("Game");
    engine.scenes().SetActiveScene(scene);
    // The record is static and shared by the whole process, so clears from earlier tests are
    // dropped first.
    loom::render::RenderTarget::ResetRecord();
    auto* object = loom::GameObject::Create("Camera", scene);
    auto* camera = object->AddComponent<loom::render::Camera>();
    object->AddComponent<Cameras::CameraLetterbox>();
    // Worked out from the current screen size, so the test holds whatever size it runs at.
    const loom::Rect expected = Cameras::LetterboxViewport({16, 9}, static_cast<float>(loom::Screen::width()),
                                                           static_cast<float>(loom::Screen::height()));
    // No frame has run yet, so the viewport is already set when the component is added. The clear,
    // in contrast, waits for the end of a frame.
    EXPECT_EQ(camera->rect().height, expected.height);
    EXPECT_TRUE(loom::render::RenderTarget::Recorded().empty());
    // Three frames and one record show that the clear is not repeated.
    engine.RunFrames(3, 0.1);
    ASSERT_EQ(loom::render::RenderTarget::Recorded().size(), 1u);
    const auto& clear = loom::render::RenderTarget::Recorded()[0];
    EXPECT_TRUE(clear.color);
    EXPECT_FALSE(clear.depth);
    EXPECT_EQ(clear.value.a, 0.0f);
}

}  // namespace
}  // namespace Quillmoor::test
