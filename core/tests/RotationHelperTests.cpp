/*
 * Spins a spawned object in a Single mode session and compares its networked angle and its
 * transform with the angle expected from the ticks that passed. The template sets the curve before
 * the object is spawned, and frames are stepped by hand. The static calculations are then checked
 * on their own with small numbers.
 */
#include <gtest/gtest.h>

#include "core/net/RotationHelper.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

using namespace loom;
using namespace loom::net;
using Quillmoor::RotationHelper;

TEST(RotationHelper, SpinsByTheCurveTimesSixDegreesATickAndWraps) {
    EngineOptions o;
    o.clock = std::make_unique<ManualClock>();
    // Declared before the engine so that it is destroyed after it, since the runner keeps a
    // pointer to it.
    InProcessNetwork net;
    Engine engine(std::move(o));
    Log::SetStderrEnabled(false);
    TemplateRegistry::Instance().Register("Spinner", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        auto* r = root.AddComponent<RotationHelper>();
        r->_rotationOverLifetime = animation::AnimationCurve::Constant(0, 1, 1);
    });
    Scene* scene = engine.scenes().CreateScene("Spin");
    auto* runner = GameObject::Create("Runner", scene)->AddComponent<NetworkRunner>();
    StartGameArgs a;
    a.gameMode = GameMode::Single;
    a.scene = scene;
    a.network = &net;
    auto started = runner->StartGame(a);
    ASSERT_TRUE(started.IsCompleted() && started.Result().ok);
    NetworkObject* obj = runner->Spawn("Spinner");
    auto* spin = obj->GetComponent<RotationHelper>();
    EXPECT_FLOAT_EQ(spin->_network_rotation.Get(), 45.0f);
    // The number of ticks in a frame is the runner's affair, so it is measured and the expected
    // angle scales with it.
    int32_t before = runner->tick();
    engine.RunFrames(1, 1.0 / 60.0);
    int32_t ticks = runner->tick() - before;
    ASSERT_GE(ticks, 1);
    // Nine degrees a tick is a frequency of 1.5 at six degrees each, so one tick takes the start
    // angle of 45 to 54.
    EXPECT_NEAR(spin->_network_rotation.Get(), 45.0f + 9.0f * ticks, 0.002f);
    EXPECT_NEAR(obj->transform()->localEulerAngles().z, 45.0f + 9.0f * ticks, 0.01f);
    // At one tick a frame the sum would reach 45 + 9 × 61 = 594, so staying below 360 shows the
    // wrap.
    engine.RunFrames(60, 1.0 / 60.0);
    EXPECT_LT(spin->_network_rotation.Get(), 360.0f);
    EXPECT_GE(spin->_network_rotation.Get(), 0.0f);
    // The curve is read over its own key range, scaled by the pass.
    auto ramp = animation::AnimationCurve::Linear(0, 0, 2, 1);
    // A quarter of the way through keys 0 to 2 is time 0.5, where the ramp reads 0.25; times 1.5
    // that is 0.375.
    EXPECT_FLOAT_EQ(RotationHelper::CalculateCurrentRotationFrequency(ramp, 1.5f, 0.25f, 1.0f), 0.375f);
    EXPECT_FLOAT_EQ(RotationHelper::CalculateRotationPerTick(1.5f), 9.0f);
    TemplateRegistry::Instance().Remove("Spinner");
}
