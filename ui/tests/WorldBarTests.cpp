// The bars above agents: the hit-point bar's fill, text, visibility and
// damage tweens; the self-destruct countdown every peer runs from its own
// spawn of the structure.

#include <gtest/gtest.h>

#include <cmath>

#include "agents/tests/AgentTestKit.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "ui/bars/WorldBars.h"

namespace Quillmoor::test {
namespace {

using Agents::testing::DevicesFixture;
using loom::net::GameMode;

// One peer with a hand-built bar. The sole palette is for Hostile, red first and yellow second,
// which lets the fallback test recognise it by colour.
struct HealthBars : DevicesFixture {
    HealthBar* bar = nullptr;
    void SetUp() override {
        StartPeers({GameMode::Single});
        auto in = devices->Enter(0);
        auto* root = loom::GameObject::Create("Bar", peers[0].scene);
        auto* slider = loom::GameObject::Create("Slider", root);
        bar = root->AddComponent<HealthBar>();
        bar->_slider = slider->transform();
        bar->_healthBarPalettes = {{Agents::ERelationship::Hostile, {1, 0, 0, 1}, {1, 1, 0, 1}}};
    }
};

TEST_F(HealthBars, LossesTweenGainsJumpAndAFullOrEmptyBarHides) {
    auto in = devices->Enter(0);
    bar->Local_SetHealthBar(40, 100);
    // The main fill jumps to 40 / 100 = 0.4 at once; the delayed fill follows over time.
    EXPECT_FLOAT_EQ(bar->SliderValue(), 0.4f);
    EXPECT_TRUE(bar->IsSliderShown());
    EXPECT_TRUE(bar->IsPunching()) << "a loss punches";
    EXPECT_EQ(bar->Text(), "40");
    // 90 frames at 60 per second are 1.5 s, comfortably past the one-second drain.
    devices->RunFrames(90);  // the delayed fill drains over 1 s
    EXPECT_NEAR(bar->DelayFillAmount(), 0.4f, 1e-4f);

    bar->Local_SetHealthBar(70, 100);  // healing
    EXPECT_FLOAT_EQ(bar->DelayFillAmount(), 0.7f) << "gains show at once";
    // The gain also ends a punch, so a healed bar does not go on shaking.
    EXPECT_FALSE(bar->IsPunching());

    bar->Local_SetHealthBar(100, 100);
    EXPECT_FALSE(bar->IsSliderShown()) << "full bars hide";

    // From full to empty in one step: the text is blank rather than "0", and the hidden bar has to
    // reappear so that the loss can be seen draining.
    bar->Local_SetHealthBar(0, 100);
    EXPECT_EQ(bar->Text(), "");
    EXPECT_TRUE(bar->IsSliderShown()) << "visible until the delayed fill has drained";
    devices->RunFrames(90);
    EXPECT_FALSE(bar->IsSliderShown());
}

TEST_F(HealthBars, AZeroMaximumShowsEmptyNotNaNAndAMissingPaletteFallsBackToTheFirst) {
    auto in = devices->Enter(0);
    // 5 / 0 must not reach the slider as a division result; a maximum of zero is shown as an empty
    // bar.
    bar->Local_SetHealthBar(5, 0);
    EXPECT_FALSE(std::isnan(bar->SliderValue()));
    EXPECT_EQ(bar->SliderValue(), 0.0f);
    // No palette exists for Friendly, so the lookup reports an error and the red fill of the first
    // entry is used.
    bar->_relationship = Agents::ERelationship::Friendly;
    loom::ScopedLogCapture capture;
    bar->SetHealthBarPalette();
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "cannot find a palette for Friendly"));
    EXPECT_EQ(bar->FillColor().r, 1.0f);
    EXPECT_EQ(bar->FillColor().g, 0.0f);
}

constexpr const char* kCountdown = "UiTest.SelfDestructCountdown";

// A host and a client, each with its own copy of the structure. The template is registered once,
// as the registry outlives the test.
struct Countdown : DevicesFixture {
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kCountdown))
            registry.Register(kCountdown, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                auto* slider = loom::GameObject::Create("Slider", &root);
                root.AddComponent<SelfDestructBar>()->_slider = slider->transform();
            });
        StartPeers({GameMode::Host, GameMode::Client});
    }
    // The callback runs before the object is spawned, so the active flag and the duration are set
    // in time to travel with the spawn itself.
    loom::net::NetworkId SpawnWith(bool active, float seconds) {
        auto in = devices->Enter(0);
        return peers[0]
            .runner
            ->Spawn(kCountdown, {}, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
                    [active, seconds](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                        o.GetComponent<SelfDestructBar>()->OnBeforeSpawn(active, seconds);
                    })
            ->id();
    }
    // Looks the object up in the given peer's own runner; null means that peer does not have it.
    SelfDestructBar* On(size_t peer, loom::net::NetworkId id) {
        auto in = devices->Enter(peer);
        auto* o = peers[peer].runner->FindObject(id);
        return o ? o->GetComponent<SelfDestructBar>() : nullptr;
    }
};

TEST_F(Countdown, EveryPeerEmptiesTheBarOverTheNetworkedDurationFromItsOwnSpawn) {
    // 1.2345 s is 1234.5 thousandths, which rounds to 1235, so the client reads 1.235.
    const auto id = SpawnWith(true, 1.2345f);
    // Three frames give the spawn time to arrive at the client. They are 0.05 s, about 4 % of the
    // duration, so its bar is still above 0.9.
    devices->RunFrames(3);
    SelfDestructBar* host = On(0, id);
    SelfDestructBar* client = On(1, id);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(client, nullptr);
    EXPECT_FLOAT_EQ(client->Duration(), 1.235f) << "carried in thousandths, halves away from zero";
    EXPECT_TRUE(client->IsSliderShown());
    EXPECT_GT(client->SliderValue(), 0.9f);
    // 1.5 s is longer than the countdown; the exact comparison with zero also shows that the bar
    // stops there instead of running negative.
    devices->RunFrames(90);
    EXPECT_EQ(host->SliderValue(), 0.0f);
    EXPECT_EQ(client->SliderValue(), 0.0f);

    // The long duration rules out expiry as the cause: the bar is hidden because the countdown was
    // spawned inactive.
    const auto off = SpawnWith(false, 30.0f);
    devices->RunFrames(3);
    EXPECT_FALSE(On(1, off)->IsSliderShown());
}

}  // namespace
}  // namespace Quillmoor::test
