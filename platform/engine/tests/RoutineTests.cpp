/*
 * Runs coroutines, tasks and timed invokes on a real engine with a manual clock and checks the
 * frames on which they act. The fixture advances the engine in steps of a quarter second, routines
 * append texts stamped with the frame number, and the tests compare the whole log, so order and
 * timing are checked together. Routines hold references to locals of the test, which must outlive
 * them. Guards inside the coroutines show that a frame was destroyed, which is more than no longer
 * being resumed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Catching.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Task.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"

using namespace loom;

namespace {

class Host : public Component {
public:
    LOOM_COMPONENT(Host)
};

// Frames of a quarter second, one fixed step each: all times are exact.
constexpr double kDt = 0.25;

// The engine is built in the initialiser list, before the body creates the host:
// GameObject::Create is given no engine, so one must exist by then.
struct RoutineFixture : ::testing::Test {
    RoutineFixture() : engine(MakeOptions()) { host = GameObject::Create("Host")->AddComponent<Host>(); }
    static EngineOptions MakeOptions() {
        EngineOptions o;
        o.clock = std::make_unique<ManualClock>();
        o.fixedDeltaTime = static_cast<float>(kDt);
        return o;
    }
    void Frames(int n) { engine.RunFrames(n, kDt); }
    Engine engine;
    Host* host = nullptr;
};

// Stamps a log entry with the current frame, so "next@1" means the line ran during frame 1 and
// "@0" that it ran before the first frame.
std::string At(const char* what) {
    return std::string(what) + "@" + std::to_string(Time::frameCount());
}

// Lives as a local inside a coroutine, so its destructor runs when the body ends or when a
// suspended frame is destroyed. The flag it points to must outlive the coroutine.
struct FrameGuard {
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

Routine WaitScaled(std::vector<std::string>& log, float seconds) {
    co_await WaitForSeconds(seconds);
    log.push_back(At("scaled"));
}
Routine WaitReal(std::vector<std::string>& log, float seconds) {
    co_await WaitForSecondsRealtime(seconds);
    log.push_back(At("real"));
}
// Each wait starts from the frame where the one before it ended: 1, then 1 + 3 = 4, then the
// condition holds at 6. The fixed step of frame 6 is already over by then, so the next one is in
// frame 7, and the end of that same frame follows.
Routine WaitFrames(std::vector<std::string>& log) {
    co_await NextFrame();
    log.push_back(At("next"));
    co_await WaitForFrames(3);
    log.push_back(At("plus3"));
    co_await WaitUntil([] { return Time::frameCount() >= 6; });
    log.push_back(At("until"));
    co_await WaitForFixedUpdate();
    log.push_back(At(Time::inFixedTimeStep() ? "fixed" : "not-fixed"));
    co_await WaitForEndOfFrame();
    log.push_back(At("end"));
}
// Awaits one wait object twice. The half second must count anew from the second await, giving
// frames 2 and 4; a deadline fixed at construction would log both at frame 2 or close to it.
Routine ReuseWait(std::vector<std::string>& log) {
    WaitForSeconds half(0.5f);
    co_await half;
    log.push_back(At("half"));
    co_await half;
    log.push_back(At("half"));
}

TEST_F(RoutineFixture, WaitsResumeAtTheRightFrame) {
    std::vector<std::string> log;
    host->StartCoroutine(WaitFrames(log));
    host->StartCoroutine(ReuseWait(log));
    Frames(8);
    // Entries of the two routines interleave. At frame 4 both resume, and the one started first
    // logs first.
    EXPECT_EQ(log, (std::vector<std::string>{"next@1", "half@2", "plus3@4", "half@4", "until@6", "fixed@7",
                                             "end@7"}));
    EXPECT_EQ(host->RunningCoroutineCount(), 0u);
}

// At scale zero the scaled wait keeps its remaining 0.5 s while the real one goes on to 1.0 s at
// frame 4. After four frozen frames, two more at scale one supply the missing half second, hence
// frame 8.
TEST_F(RoutineFixture, ScaledWaitsStandStillAtTimeScaleZero) {
    std::vector<std::string> log;
    host->StartCoroutine(WaitScaled(log, 1.0f));
    host->StartCoroutine(WaitReal(log, 1.0f));
    Frames(2);  // scaled and real time 0.5
    Time::SetTimeScale(0.0f);
    Frames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"real@4"}));
    EXPECT_FLOAT_EQ(Time::time(), 0.5f);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.25f);
    Time::SetTimeScale(1.0f);
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"real@4", "scaled@8"}));
}

Routine Child(std::vector<std::string>& log) {
    log.push_back(At("child-start"));
    co_await NextFrame();
    co_await NextFrame();
    log.push_back(At("child-end"));
}
Routine Parent(std::vector<std::string>& log) {
    log.push_back(At("parent-start"));
    co_await Child(log);
    log.push_back(At("parent-resumed"));
    co_await Child(log);
    log.push_back(At("parent-end"));
}

// When a child ends, its caller goes on within the same resume, up to its own next wait. So frame
// 2 holds the first child's end, the caller's line and the second child's start, and two nested
// waits of two frames end at frame 4 with no frame lost between them.
TEST_F(RoutineFixture, NestedRoutineResumesItsCallerInTheSameFrame) {
    std::vector<std::string> log;
    auto handle = host->StartCoroutine(Parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent-start@0", "child-start@0"}))
        << "a routine starts at once";
    Frames(4);
    EXPECT_EQ(log,
              (std::vector<std::string>{"parent-start@0", "child-start@0", "child-end@2", "parent-resumed@2",
                                        "child-start@2", "child-end@4", "parent-end@4"}));
    EXPECT_FALSE(handle.IsRunning());
}

Routine LoopChild(int& ticks, bool& destroyed) {
    FrameGuard guard{&destroyed};
    for (;;) {
        ++ticks;
        co_await NextFrame();
    }
}
Routine LoopParent(int& ticks, bool& parentDestroyed, bool& childDestroyed) {
    FrameGuard guard{&parentDestroyed};
    co_await LoopChild(ticks, childDestroyed);
}

enum class StopBy { StopCoroutine, StopAll, Deactivate, DestroyObject, DestroyComponent };

// Puts a routine with a nested endless child through five ways of stopping. Both guards must fire,
// the handle must report the end, and the tick count must stand still afterwards.
TEST_F(RoutineFixture, RoutinesStopAndFreeTheirFrames) {
    for (StopBy how : {StopBy::StopCoroutine, StopBy::StopAll, StopBy::Deactivate, StopBy::DestroyObject,
                       StopBy::DestroyComponent}) {
        SCOPED_TRACE(static_cast<int>(how));
        auto* go = GameObject::Create("Runner");
        auto* c = go->AddComponent<Host>();
        int ticks = 0;
        bool parentGone = false, childGone = false;
        auto handle = c->StartCoroutine(LoopParent(ticks, parentGone, childGone));
        Frames(2);
        // One tick comes from the start itself and one from each of the two frames.
        EXPECT_EQ(ticks, 3);
        EXPECT_TRUE(handle.IsRunning());
        switch (how) {
            case StopBy::StopCoroutine:
                c->StopCoroutine(handle);
                break;
            case StopBy::StopAll:
                c->StopAllCoroutines();
                break;
            case StopBy::Deactivate:
                go->SetActive(false);
                break;
            case StopBy::DestroyObject:
                Object::Destroy(go);
                break;
            case StopBy::DestroyComponent:
                Object::Destroy(c);
                break;
        }
        // Destroy only marks its target, so these two cases need one more frame before the routine
        // is gone; the other three stop it within the call.
        bool deferred = how == StopBy::DestroyObject || how == StopBy::DestroyComponent;
        if (deferred) {
            EXPECT_TRUE(handle.IsRunning()) << "destruction waits for the end of the frame";
            Frames(1);
        }
        EXPECT_TRUE(parentGone);
        EXPECT_TRUE(childGone) << "the nested routine's frame goes with its caller";
        EXPECT_FALSE(handle.IsRunning());
        // Read after the deferred frame, in which the child may still tick once before the
        // destruction takes place.
        int stoppedAt = ticks;
        if (how == StopBy::Deactivate) go->SetActive(true);  // reactivation does not restart it
        Frames(3);
        EXPECT_EQ(ticks, stoppedAt);
        if (!deferred) Object::Destroy(go);
        Frames(1);
    }
}

// Takes the handle by reference because it does not exist yet when the routine is created. The
// first wait matters: the body starts inside StartCoroutine, before the caller has assigned the
// handle, and stopping at that point would use an empty one.
Routine StopsItself(Host& host, RoutineHandle& self, int& after) {
    co_await NextFrame();
    host.StopCoroutine(self);
    ++after;  // runs on to its next wait, as a stopped routine does
    co_await NextFrame();
    ++after;
}

TEST_F(RoutineFixture, StartingOnAnInactiveObjectOrStoppingItselfIsSafe) {
    ScopedLogCapture log;
    auto* go = GameObject::Create("Off");
    auto* off = go->AddComponent<Host>();
    go->SetActive(false);
    std::vector<std::string> calls;
    // A refused start gives a handle that tests false and logs an error.
    EXPECT_FALSE(off->StartCoroutine(WaitScaled(calls, 0.0f), "Blink"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "inactive"));

    RoutineHandle self;
    int after = 0;
    self = host->StartCoroutine(StopsItself(*host, self, after));
    Frames(3);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(self.IsRunning());
}

// The task is taken by value, so the coroutine's frame holds it for as long as the wait lasts.
Routine AwaitsTask(Task<int> task, int& out, std::string& when) {
    out = co_await task;
    when = At("got");
}

// Completing a task resumes the waiting routine inside TrySetResult, with no further frame: the
// value is there on the next line, still stamped frame 2. The second routine is destroyed while it
// waits, so its later result must not reach the dead frame.
TEST_F(RoutineFixture, RoutineAwaitsATaskAndStopsCleanly) {
    TaskCompletionSource<int> first, second;
    int a = 0, b = 0;
    std::string whenA, whenB;
    host->StartCoroutine(AwaitsTask(first.GetTask(), a, whenA));
    auto* other = GameObject::Create("Other")->AddComponent<Host>();
    other->StartCoroutine(AwaitsTask(second.GetTask(), b, whenB));
    Frames(2);
    first.TrySetResult(7);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(whenA, "got@2");
    Object::Destroy(other->gameObject());
    Frames(1);
    second.TrySetResult(9);  // its routine is gone: nothing resumes
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(whenB.empty());
}

Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("broken routine");
}
Routine TwoFrames(std::vector<std::string>& log) {
    co_await WaitForFrames(2);
    log.push_back(At("routine-done"));
}
// A task can await a routine with no component to own it. The task starts when it is called, at
// frame 0, so the two-frame wait ends at frame 2 and the task goes on in the same frame.
Task<int> TaskAwaitsRoutine(std::vector<std::string>& log) {
    co_await TwoFrames(log);
    log.push_back(At("task-resumed"));
    co_return 5;
}
Task<void> TaskAwaitsThrowingRoutine() {
    co_await Throws();
}

TEST_F(RoutineFixture, TaskAwaitsARoutine) {
    std::vector<std::string> log;
    Task<int> t = TaskAwaitsRoutine(log);
    Task<void> bad = TaskAwaitsThrowingRoutine();
    Frames(2);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.Result(), 5);
    EXPECT_EQ(log, (std::vector<std::string>{"routine-done@2", "task-resumed@2"}));
    ASSERT_TRUE(bad.IsFaulted()) << "a routine's exception reaches the task that awaits it";
    EXPECT_THROW(bad.Result(), std::runtime_error);
}

// With no caller to take it, the exception ends the routine and goes to the log instead of out of
// RunFrames.
TEST_F(RoutineFixture, ExceptionEndsTheRoutineAndIsLogged) {
    ScopedLogCapture log;
    auto handle = host->StartCoroutine(Throws(), "Fragile");
    Frames(2);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(log->Contains(LogLevel::Exception, "broken routine"));
}

// Fails one level further down and one frame later than Throws alone: one wait here and one
// inside, so the exception passes through this routine at frame 2.
Routine ThrowsBelow() {
    co_await NextFrame();
    Routine inner = Throws();
    co_await inner;
}
// Turns the outcome into a log line, either "done" or the exception's text, then waits once more
// to show that the caller can still suspend and resume after a failure.
Routine CatchesNested(Routine (*make)(), std::vector<std::string>& log) {
    log.push_back(At("start"));
    Routine work = make();
    try {
        co_await Catching(work);
        log.push_back(At("done"));
    } catch (const std::exception& e) {
        log.push_back(At(e.what()));
    }
    // Stands outside the handler because the language does not allow co_await inside a catch
    // block.
    co_await NextFrame();
    log.push_back(At("after"));
}
Routine Succeeds() {
    co_await WaitForFrames(2);
}

// A failure anywhere below a Catching await comes back to it, not to the
// routine's owner: the caller handles it and goes on; a routine that does
// not fail ends as a plain await does.
TEST_F(RoutineFixture, CatchingHandsANestedFailureToTheCallerWhichGoesOn) {
    struct Case {
        const char* what;
        Routine (*make)();
        std::vector<std::string> log;
    };
    for (const Case& c :
         {Case{"its own failure", &Throws, {"start@0", "broken routine@1", "after@2"}},
          Case{"one two routines down", &ThrowsBelow, {"start@0", "broken routine@2", "after@3"}},
          Case{"no failure", &Succeeds, {"start@0", "done@2", "after@3"}}}) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture capture;
        std::vector<std::string> log;
        // The cases share one engine, so the frame count carries on between them. Expected frames
        // are written relative to the start: in the second case, which starts at frame 4, "broken
        // routine@2" becomes "broken routine@6".
        const int64_t from = Time::frameCount();
        auto handle = host->StartCoroutine(CatchesNested(c.make, log), "Careful");
        Frames(4);
        std::vector<std::string> expected;
        for (const std::string& line : c.log) {
            const size_t at = line.rfind('@');
            expected.push_back(line.substr(0, at + 1) +
                               std::to_string(from + std::stoi(line.substr(at + 1))));
        }
        EXPECT_EQ(log, expected);
        EXPECT_FALSE(handle.IsRunning());
        EXPECT_FALSE(capture->Contains(LogLevel::Exception, "broken routine"));
    }
}

// Ends by itself after ten ticks. The case whose routine outlives its owner depends on this: the
// routine must finish before the locals it refers to go out of scope.
Routine CountsFrames(int& ticks, bool& destroyed) {
    FrameGuard guard{&destroyed};
    for (int i = 0; i < 10; ++i) {
        ++ticks;
        co_await NextFrame();
    }
}
Routine CatchesCounting(int& ticks, bool& destroyed) {
    Routine work = CountsFrames(ticks, destroyed);
    try {
        co_await Catching(work);
    } catch (...) {
    }
}
Task<void> TaskCounts(int& ticks, bool& destroyed) {
    co_await CountsFrames(ticks, destroyed);
}
// The task stands between this routine and the counting one, so destroying this routine's owner
// ends the wait but not the work awaited.
Routine AwaitsTaskCounting(int& ticks, bool& destroyed) {
    Task<void> work = TaskCounts(ticks, destroyed);
    co_await work;
}

// What a Catching await runs belongs to the caller's routine: it stops, and
// its frames go, with the caller's owner. A routine awaited by a task does
// not: it runs on after the owner of the routine that awaits the task is gone.
TEST_F(RoutineFixture, ARoutineAwaitedThroughCatchingStopsWithItsCallersOwner) {
    struct Case {
        const char* what;
        Routine (*make)(int&, bool&);
        bool runsOn;
    };
    for (const Case& c : {Case{"through Catching", &CatchesCounting, false},
                          Case{"through a task", &AwaitsTaskCounting, true}}) {
        SCOPED_TRACE(c.what);
        auto* owner = GameObject::Create("Owner")->AddComponent<Host>();
        int ticks = 0;
        bool destroyed = false;
        owner->StartCoroutine(c.make(ticks, destroyed));
        Frames(2);
        EXPECT_EQ(ticks, 3);
        Object::Destroy(owner->gameObject());
        Frames(3);
        // Three ticks were made before the destruction. A stopped routine may get one more in the
        // frame that destroys its owner, so 4 is its limit, while one that runs on reaches 6 after
        // three frames.
        EXPECT_EQ(ticks > 4, c.runsOn) << ticks;
        EXPECT_EQ(destroyed, !c.runsOn) << "the nested frame goes with the owner";
        Frames(10);
        EXPECT_TRUE(destroyed);
    }
}

using Invokes = RoutineFixture;

// A call runs on the first frame at or after its due time: 0.55 falls to frame 3 at 0.75 s, and
// 0.85 to frame 4 at 1.0 s. Frame 2 has no repeat, and neither has frame 8 at 2.0 s, since the
// next call is due at 2.05.
TEST_F(Invokes, DelayedAndRepeatingInvokesRunOnTheirTimes) {
    std::vector<std::string> log;
    host->Invoke([&] { log.push_back(At("once")); }, 0.5f);
    // Due at 0.25, 0.55, 0.85, 1.15, 1.45: the grid does not drift with the
    // frames of 0.25 s, so the fourth frame also gets its call.
    host->InvokeRepeating([&] { log.push_back(At("rep")); }, 0.25f, 0.3f);
    EXPECT_TRUE(host->IsInvoking());
    Frames(6);
    EXPECT_EQ(log, (std::vector<std::string>{"rep@1", "once@2", "rep@3", "rep@4", "rep@5", "rep@6"}));
    EXPECT_EQ(host->RunningCoroutineCount(), 0u) << "invokes are not routines";
    host->gameObject()->SetActive(false);
    Frames(1);
    EXPECT_EQ(log.back(), "rep@7") << "invokes go on while the object is inactive";
    host->StopAllCoroutines();
    Frames(2);
    EXPECT_EQ(log.back(), "rep@9") << "stopping routines leaves invokes alone (due at 2.05)";
    host->CancelInvoke();
    EXPECT_FALSE(host->IsInvoking());
    Frames(2);
    EXPECT_EQ(log.back(), "rep@9");
}

// Names work through callbacks registered beforehand. A one-shot stops counting as invoking once
// it has run, a repeat goes on until cancelled, and an unregistered name logs an error.
TEST_F(Invokes, InvokeByNameAndCancel) {
    int hides = 0, blinks = 0;
    host->RegisterInvokable("HideToastMessage", [&] { ++hides; });
    host->RegisterInvokable("Blink", [&] { ++blinks; });
    host->Invoke("HideToastMessage", 0.0f);
    host->InvokeRepeating("Blink", 0.0f, 0.25f);
    EXPECT_TRUE(host->IsInvoking("Blink"));
    Frames(1);
    EXPECT_EQ(hides, 1) << "a zero delay runs in the next routine pass";
    EXPECT_FALSE(host->IsInvoking("HideToastMessage"));
    Frames(2);
    // A zero delay and an interval equal to the frame step give one call in each of the three
    // frames.
    EXPECT_EQ(blinks, 3);
    host->CancelInvoke("Blink");
    Frames(2);
    EXPECT_EQ(blinks, 3);

    ScopedLogCapture log;
    host->Invoke("Missing", 1.0f);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Missing"));

    int late = 0;
    host->Invoke([&] { ++late; }, 0.5f);
    Object::Destroy(host->gameObject());
    Frames(4);
    EXPECT_EQ(late, 0) << "destruction cancels invokes";
}

}  // namespace
