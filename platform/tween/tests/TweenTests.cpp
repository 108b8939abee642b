/*
 * Checks eases, single tweens, sequences and transform tweens by running a real engine on a manual
 * clock. Each fixture test builds tweens that write to local variables or a game object, runs a
 * fixed number of frames and compares the values and the callback log with the elapsed time. Frame
 * counts are chosen to land clearly before or after the moment under test, because sums of 0.1 s
 * steps are not exact.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tween.h"

using namespace loom;
using namespace loom::tween;

namespace {

class TweenTest : public ::testing::Test {
protected:
    // A new engine for each test, so tweens left over from one test do not run in the next.
    Engine engine{loom::ManualClockOptions()};
    // Frames of 0.1 s.
    void Run(int frames) { engine.RunFrames(frames, 0.1); }
};

}  // namespace

TEST(Ease, EveryCurveIsNamedAndRunsFromZeroToOne) {
    // Walks the enum by number, so it relies on Unset being the first value, InOutFlash the last,
    // and no gaps between them.
    for (int i = static_cast<int>(Ease::Unset); i <= static_cast<int>(Ease::InOutFlash); ++i) {
        auto e = static_cast<Ease>(i);
        ASSERT_EQ(EaseFromName(ToString(e)), e) << ToString(e);
        EXPECT_FLOAT_EQ(Evaluate(e, 0.0f), 0.0f) << ToString(e);
        EXPECT_FLOAT_EQ(Evaluate(e, 1.0f), 1.0f) << ToString(e);
    }
    // Names are matched with their exact case.
    EXPECT_FALSE(EaseFromName("inoutsine").has_value());
    // Midpoints worked by hand: InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and OutQuad at 0.5
    // is 1 - 0.5 * 0.5 = 0.75. Unset must give the same value as OutQuad.
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::Unset, 0.5f, 0.75f},         {Ease::InOutSine, 0.5f, 0.5f},    {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InOutQuad, 0.25f, 0.125f},
    };
    for (auto& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << ToString(c.ease);
}

TEST_F(TweenTest, FloatTweenRunsCallbacksInOrderAndEndsExactly) {
    float value = 0.0f;
    std::vector<std::string> calls;
    auto t = To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f)
                 .SetEase(Ease::Linear)
                 .OnStart([&] { calls.push_back("start"); })
                 .OnComplete([&] { calls.push_back("complete"); })
                 .OnKill([&] { calls.push_back("kill"); });
    // Five frames make 0.5 s of a 1 s tween, so 10 * 0.5 = 5. The first frame after creation must
    // already count as a step.
    Run(5);
    EXPECT_NEAR(value, 5.0f, 1e-4f);
    EXPECT_TRUE(t.IsPlaying());
    // One frame more than the duration needs, in case the summed steps fall just short of 1 s. The
    // overshoot must still leave exactly the end value.
    Run(6);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "complete", "kill"}));
    EXPECT_FALSE(t.IsActive());
    t.Kill();  // a handle on a finished tween does nothing
}

TEST_F(TweenTest, DelayLoopsRelativeAndSnapping) {
    // The value starts at 2, so the change towards 10 is 8. Incremental adds it once per loop: 2 +
    // 3 * 8 = 26. Relative treats 10 as an offset: 2 + 10 = 12. The second Yoyo loop runs
    // backwards and ends at 2.
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        bool relative, snapping;
        float expectedEnd;
    } cases[] = {
        {"restart", 2, LoopType::Restart, false, false, 10.0f},
        {"yoyo twice ends at the start", 2, LoopType::Yoyo, false, false, 2.0f},
        {"incremental", 3, LoopType::Incremental, false, false, 26.0f},
        {"relative", 1, LoopType::Restart, true, false, 12.0f},
    };
    for (auto& c : cases) {
        float value = 2.0f;
        int steps = 0;
        auto t = To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f)
                     .SetEase(Ease::Linear)
                     .SetDelay(0.5f)
                     .SetLoops(c.loops, c.type)
                     .SetRelative(c.relative)
                     .OnStepComplete([&] { ++steps; });
        // 0.4 s, still inside the 0.5 s delay.
        Run(4);
        EXPECT_FLOAT_EQ(value, 2.0f) << c.name << ": nothing moves during the delay";
        // 5.4 s in total, past the longest case of 0.5 s delay plus three loops of 1 s.
        Run(50);
        EXPECT_NEAR(value, c.expectedEnd, 1e-4f) << c.name;
        // The last loop counts as a step too, besides completing the tween.
        EXPECT_EQ(steps, c.loops) << c.name;
        EXPECT_FALSE(t.IsActive()) << c.name;
    }
    float snapped = 0.0f;
    std::vector<float> seen;
    // The setter only records, so the getter keeps returning 0 and the raw values run from 0 to 1.
    // Rounding must leave nothing in between.
    To([&] { return snapped; }, [&](float v) { seen.push_back(v); }, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetSnapping();
    Run(12);
    for (float v : seen) EXPECT_TRUE(v == 0.0f || v == 1.0f) << v;
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilled) {
    float value = 0.0f;
    auto t = To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f).SetLoops(-1, LoopType::Yoyo);
    // 10 s, or twenty loops of 0.5 s.
    Run(100);
    EXPECT_TRUE(t.IsActive());
    t.Complete();  // an endless tween cannot be completed
    EXPECT_TRUE(t.IsActive());
    // Asking for completion must not keep an endless tween alive: Kill ends it either way.
    t.Kill(true);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, RealTimeTweensAndDelayedCallsRunWhileTheGameIsPaused) {
    float scaled = 0.0f, real = 0.0f;
    bool called = false;
    To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f);
    To([&] { return real; }, [&](float v) { real = v; }, 1.0f, 1.0f).SetUpdate(true);
    auto call = DelayedCall(0.75f, [&] { called = true; });
    // Scaled time stands still from here on, while unscaled time still gets 0.1 s a frame.
    // DelayedCall uses real time by default.
    Time::SetTimeScale(0.0f);
    // 0.5 s is short of the 0.75 s delay; the four frames after it bring the total to 0.9 s.
    Run(5);
    EXPECT_FALSE(called);
    Run(4);
    EXPECT_TRUE(called);
    // 1.2 s of real time, enough to finish the 1 s tween.
    Run(3);
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(real, 1.0f);
    EXPECT_FALSE(call.IsActive());
    Time::SetTimeScale(1.0f);
}

TEST_F(TweenTest, KillCompletePauseAndKillByTarget) {
    auto* go = GameObject::Create("box");
    float a = 0.0f, b = 0.0f;
    bool aDone = false, bDone = false;
    auto ta = To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f).OnComplete([&] { aDone = true; });
    auto tb =
        To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f).SetTarget(Target::Of(go)).OnComplete([&] {
            bDone = true;
        });
    Run(2);
    ta.Pause();
    float paused = a;
    Run(3);
    EXPECT_FLOAT_EQ(a, paused);
    EXPECT_FALSE(ta.IsPlaying());
    ta.Play();
    // Killing without completing must skip OnComplete, even though the tween was playing again.
    ta.Kill(false);
    EXPECT_FALSE(aDone);
    // Only the second tween carries this target. Killing it with complete set jumps it to its end
    // value and runs OnComplete first.
    EXPECT_EQ(PlayingCount(go), 1);
    EXPECT_EQ(Kill(go, true), 1);
    EXPECT_TRUE(bDone);
    EXPECT_FLOAT_EQ(b, 1.0f);

    float c = 0.0f;
    auto tc = To([&] { return c; }, [&](float v) { c = v; }, 4.0f, 1.0f);
    // No frame has run since this tween was made, so Complete itself has to capture the start
    // value and apply the end.
    tc.Complete();
    EXPECT_FLOAT_EQ(c, 4.0f);
    EXPECT_FALSE(tc.IsActive());
}

TEST_F(TweenTest, TweenOfADestroyedTargetNeverRunsItsSetterAgain) {
    auto* go = GameObject::Create("dies");
    int setterCalls = 0;
    bool completed = false;
    // No SetTarget here: the test relies on DoLocalMoveX to tie the tween to its object. OnUpdate
    // stands in for the setter when counting.
    DoLocalMoveX(go->transform(), 5.0f, 1.0f).OnUpdate([&] { ++setterCalls; }).OnComplete([&] {
        completed = true;
    });
    Run(2);
    int before = setterCalls;
    Object::Destroy(go);
    // Long enough to finish the 1 s tween had it survived, so the missing completion shows that it
    // was dropped.
    Run(20);
    EXPECT_EQ(setterCalls, before);
    EXPECT_FALSE(completed);
    EXPECT_EQ(TotalActive(), 0);
}

TEST_F(TweenTest, SequencePlacesTweensIntervalsAndCallbacks) {
    std::vector<std::string> log;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    auto seq = MakeSequence();
    // Timeline: x runs 0 to 1 s with y joined at 0 to 0.5 s, the interval fills 1 to 2 s, the
    // callback sits at 2 s and z runs 2 to 3 s. OnComplete comes last because it returns a Tween&,
    // which has no Append.
    seq.Append(To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f).SetEase(Ease::Linear))
        .Join(To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(1.0f)
        .AppendCallback([&] { log.push_back("after interval"); })
        .Append(To([&] { return z; }, [&](float v) { z = v; }, 1.0f, 1.0f).SetEase(Ease::Linear))
        .InsertCallback(0.0f, [&] { log.push_back("at start"); })
        .OnComplete([&] { log.push_back("done"); });
    EXPECT_FLOAT_EQ(seq.Duration(), 3.0f);
    // At 0.5 s x is halfway and the shorter y has just ended.
    Run(5);
    EXPECT_NEAR(x, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"at start"}));
    // 1.5 s in total: inside the interval, so z has not begun.
    Run(10);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(z, 0.0f);
    EXPECT_EQ(log.size(), 1u);  // the interval runs until 2 s
    Run(20);
    EXPECT_FLOAT_EQ(z, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"at start", "after interval", "done"}));
    EXPECT_FALSE(seq.IsActive());
}

// A callback may grow its own sequence (so the list moves) or kill it while
// the sequence is being applied: the running callback is unharmed, what was
// appended waits, and after a kill nothing more of the sequence runs.
TEST_F(TweenTest, ASequenceCallbackMayGrowOrKillItsOwnSequence) {
    std::vector<std::string> log;
    auto grows = MakeSequence();
    const std::string name = "grower";
    grows.AppendCallback([&, name] {
        // Enough appends to make the item list reallocate while one of its callbacks is running.
        for (int i = 0; i < 32; ++i) grows.AppendInterval(0.01f);
        log.push_back(name);  // its captures still hold after the list grew
    });
    grows.AppendCallback([&] { log.push_back("second"); });
    // Both callbacks sit at position 0, because the second was appended before the intervals
    // existed; one frame runs them in order.
    Run(1);
    EXPECT_EQ(log, (std::vector<std::string>{"grower", "second"}));
    grows.Kill();

    log.clear();
    auto killed = MakeSequence();
    // The second callback shares position 0 with this one, so it is due in the same step and must
    // be held back by the kill.
    killed.AppendCallback([&] {
        log.push_back("killer");
        killed.Kill();
    });
    killed.AppendCallback([&] { log.push_back("after kill"); });
    Run(3);
    EXPECT_EQ(log, (std::vector<std::string>{"killer"}));
    EXPECT_FALSE(killed.IsActive());
}

TEST_F(TweenTest, ALoopingSequenceRunsItsEndCallbackEveryLoop) {
    std::vector<std::string> log;
    auto seq = MakeSequence();
    // The "end" callback sits exactly at the loop's duration, where the position wraps to the next
    // loop; it must run before the next "start".
    seq.AppendCallback([&] { log.push_back("start"); }).AppendInterval(0.25f).AppendCallback([&] {
        log.push_back("end");
    });
    seq.SetLoops(-1);
    Run(6);  // 0.6 s: two whole loops and a bit
    EXPECT_EQ(log, (std::vector<std::string>{"start", "end", "start", "end", "start"}));
    seq.Kill();
    // One step over several loops runs each of them.
    log.clear();
    auto quick = MakeSequence();
    quick.AppendInterval(0.08f).AppendCallback([&] { log.push_back("end"); });
    quick.SetLoops(-1);
    engine.RunFrames(1, 0.01);  // the sequence starts
    // The position goes from 0.01 s to 0.31 s. With loops of 0.08 s, ends are passed at 0.08, 0.16
    // and 0.24 s, hence three entries.
    engine.RunFrames(1, 0.3);
    EXPECT_EQ(log, (std::vector<std::string>{"end", "end", "end"}));
    quick.Kill();
}

TEST_F(TweenTest, RotationTurnsTheShortWayAndPunchReturnsToTheStart) {
    auto* go = GameObject::Create("spin");
    // From 350 to 10 the short way is 20 degrees through 360. The long way would pass through 180
    // and fail the range check below.
    go->transform()->SetLocalEulerAngles({0, 0, 350});
    std::vector<float> angles;
    DoLocalRotate(go->transform(), {0, 0, 10}, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        angles.push_back(go->transform()->localEulerAngles().z);
    });
    Run(12);
    for (float a : angles) EXPECT_TRUE(a >= 349.9f || a <= 10.1f) << a;
    EXPECT_NEAR(go->transform()->localEulerAngles().z, 10.0f, 1e-3f);

    // A punch ends where it began, so the end value alone could not show that it moved; the flag
    // records that the scale grew on the way.
    bool grew = false;
    DoPunchScale(go->transform(), {0.5f, 0.5f, 0}, 1.0f, 4).OnUpdate([&] {
        if (go->transform()->localScale().x > 1.1f) grew = true;
    });
    Run(12);
    EXPECT_TRUE(grew);
    EXPECT_EQ(go->transform()->localScale(), Vector3::one());
}
