// The gameplay camera's looks and zooms, its single instance, and the shake.

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "ui/camera/VirtualCamera.h"

namespace Quillmoor::test {
namespace {

using loom::Transform;
using loom::Vector3;

struct CameraTest : ::testing::Test {
    CameraTest() : engine(loom::ManualClockOptions()) {
        loom::Log::SetStderrEnabled(false);
        scene = engine.scenes().CreateScene("Game");
        engine.scenes().SetActiveScene(scene);
        auto* object = loom::GameObject::Create("Camera", scene);
        rig = object->AddComponent<loom::render::VirtualCamera>();
        // Set before InitWithTarget, which remembers the target and this size. The resets below
        // return to 5.
        rig->lens.orthographicSize = 5.0f;
        camera = object->AddComponent<VirtualCamera>();
        camera->_virtualCamera = rig;
        player = Target("Player");
        camera->InitWithTarget(player);
        engine.RunFrames(1, kStep);
    }
    ~CameraTest() override { loom::Log::SetStderrEnabled(true); }
    Transform* Target(const char* name) { return loom::GameObject::Create(name, scene)->transform(); }
    float Size() const { return rig->lens.orthographicSize; }

    // A power of two, so sums of steps are exact in floating point and the tests can name the very
    // frame in which a time is reached.
    static constexpr double kStep = 0.125;
    loom::Engine engine;
    loom::Scene* scene = nullptr;
    loom::render::VirtualCamera* rig = nullptr;
    VirtualCamera* camera = nullptr;
    Transform* player = nullptr;
};

TEST_F(CameraTest, AZoomEasesOverOneSecondOfGameTimeAndEndsExactlyOnTheTarget) {
    Transform* boss = Target("Boss");
    int done = 0;
    camera->LookAtTarget(boss, 8.0f, [&] { ++done; });
    EXPECT_EQ(rig->follow.Get(), boss);
    EXPECT_EQ(rig->lookAt.Get(), boss);
    engine.RunFrames(3, kStep);  // 0.5 s: smoothstep(0.5) = 0.5
    // Halfway from 5 to 8 is 5 + 3 * 0.5 = 6.5. The zoom is one step ahead of the frames run since
    // the call: three frames stand for four steps of 0.125 s.
    EXPECT_FLOAT_EQ(Size(), 6.5f);
    // Seven frames in all make eight steps, which is the full second.
    engine.RunFrames(4, kStep);
    EXPECT_EQ(Size(), 8.0f);
    // The size arrives one frame before the callback, so a caller must not expect both at once.
    EXPECT_EQ(done, 0);
    engine.RunFrames(1, kStep);
    EXPECT_EQ(done, 1);

    // Back to the remembered target and size, with no callback.
    camera->ResetLookAtTarget();
    // Ten frames are more than the second the zoom takes, so the exact comparison below is made at
    // rest.
    engine.RunFrames(10, kStep);
    EXPECT_EQ(rig->follow.Get(), player);
    EXPECT_EQ(Size(), 5.0f);
}

TEST_F(CameraTest, TimedLooksRunOnRealTimeAlsoWhilePausedAndComeBack) {
    std::vector<Transform*> points{Target("A"), Target("B"), Target("C")};
    int done = 0;
    // Game time stands still from here on. A look timed by it would never leave the first point.
    loom::Time::SetTimeScale(0.0f);
    camera->LookAtMultipleTargetsWithDuration(&points, 3.0f, -1, [&] { ++done; });
    EXPECT_EQ(rig->follow.Get(), points[0]);
    // 24 * 0.125 = 3 s, the time for one point, so the camera moves on in exactly this frame.
    engine.RunFrames(24, kStep);
    EXPECT_EQ(rig->follow.Get(), points[1]);
    engine.RunFrames(47, kStep);  // 8.875 s
    EXPECT_EQ(rig->follow.Get(), points[2]);
    EXPECT_EQ(done, 0);
    // Frame 72 completes the 9 s for three points. The callback and the return to the player both
    // fall in it.
    engine.RunFrames(1, kStep);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(rig->follow.Get(), player);
    EXPECT_EQ(Size(), 5.0f);  // −1 leaves the zoom
    // The time scale is global, so it is put back for the tests that follow.
    loom::Time::SetTimeScale(1.0f);
}

TEST_F(CameraTest, ANewLookStopsTheRunningOneAndMissingTargetsAreRefused) {
    std::vector<Transform*> points{Target("A")};
    int first = 0;
    camera->LookAtMultipleTargetsWithDuration(&points, 3.0f, -1, [&] { ++first; });
    Transform* boss = Target("Boss");
    camera->LookAtTarget(boss, -1, nullptr);
    // 40 frames are 5 s, well past the 3 s of the first look. Had it gone on running, its callback
    // would have fired and the camera would have gone back to the player.
    engine.RunFrames(40, kStep);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(rig->follow.Get(), boss);

    loom::ScopedLogCapture log;
    camera->InitWithTarget(nullptr);
    camera->FollowTarget(nullptr);
    camera->LookAtTargetWithDuration(nullptr, 1.0f);
    camera->LookAtMultipleTargetsWithDuration(nullptr, 1.0f);
    // One error for each of the four calls, so none of them passes silently or reports twice.
    EXPECT_EQ(log->Count(loom::LogLevel::Error), 4u);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "Must have a target to follow"));
    // The refused calls leave both the remembered target and the running look as they were.
    EXPECT_EQ(camera->originalTarget(), player);
    EXPECT_EQ(rig->follow.Get(), boss);
}

TEST_F(CameraTest, TheFirstCameraStaysTheInstanceUntilItGoes) {
    EXPECT_EQ(VirtualCamera::Instance(), camera);
    auto* second = loom::GameObject::Create("Second", scene)->AddComponent<VirtualCamera>();
    EXPECT_EQ(VirtualCamera::Instance(), camera);
    loom::Object::Destroy(second->gameObject());
    // The destroyed camera is gone only once a frame has run, so the instance is checked after it.
    engine.RunFrame();
    EXPECT_EQ(VirtualCamera::Instance(), camera);  // not the one that went
    loom::Object::Destroy(camera->gameObject());
    engine.RunFrame();
    EXPECT_EQ(VirtualCamera::Instance(), nullptr);
}

TEST_F(CameraTest, WhenTheInstanceGoesTheEarliestCameraLeftTakesItsPlace) {
    // The hub's camera is the instance while the mission's scene is made;
    // the hub unloads, and the mission's camera is the one left.
    auto* mission = loom::GameObject::Create("Mission", scene)->AddComponent<VirtualCamera>();
    auto* later = loom::GameObject::Create("Later", scene)->AddComponent<VirtualCamera>();
    EXPECT_EQ(VirtualCamera::Instance(), camera);
    loom::Object::Destroy(camera->gameObject());
    engine.RunFrame();
    // Two cameras are left, and the one made first wins, not the newest.
    EXPECT_EQ(VirtualCamera::Instance(), mission);
    loom::Object::Destroy(later->gameObject());
    engine.RunFrame();
    EXPECT_EQ(VirtualCamera::Instance(), mission);
    loom::Object::Destroy(mission->gameObject());
    engine.RunFrame();
    EXPECT_EQ(VirtualCamera::Instance(), nullptr);
}

TEST_F(CameraTest, ShakeJittersWithinItsRangeAndStopsBackWhereItStarted) {
    auto* object = loom::GameObject::Create("Shaken", scene);
    // A start away from the origin shows that the jitter is added to the object's own position and
    // that stopping does not put it at zero.
    object->transform()->SetLocalPosition({1, 2, 3});
    auto* shake = object->AddComponent<Shake>();
    engine.RunFrames(1, kStep);
    // Stopping before any start must leave the position alone and not write back one that was
    // never recorded.
    shake->StopShake();  // nothing to stop
    EXPECT_EQ(object->transform()->localPosition(), Vector3(1, 2, 3));

    shake->StartShake();
    shake->StartShake();  // the first jitter is stopped, not left running
    bool moved = false;
    for (int i = 0; i < 20; ++i) {
        engine.RunFrames(1, 0.05);
        const Vector3 p = object->transform()->localPosition();
        // The jitter reaches at most 0.2 to either side. The small extra allows for float rounding
        // in 1 + 0.2.
        EXPECT_LE(std::abs(p.x - 1), 0.2f + 1e-6f);
        EXPECT_LE(std::abs(p.y - 2), 0.2f + 1e-6f);
        EXPECT_EQ(p.z, 3.0f);
        // An object that never moved would pass all the range checks, so at least one real move is
        // required as well.
        moved = moved || p.x != 1.0f;
    }
    EXPECT_TRUE(moved);
    shake->StopShake();
    // The frames after the stop give a jitter that was still running, such as one from the first
    // StartShake, the time to move the object away again.
    engine.RunFrames(10, 0.05);
    EXPECT_EQ(object->transform()->localPosition(), Vector3(1, 2, 3));
}

}  // namespace
}  // namespace Quillmoor::test
