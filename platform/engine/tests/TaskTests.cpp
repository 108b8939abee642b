/*
 * Steps coroutine tasks through an engine with a manual clock, so that a resumption can be tied to
 * an exact frame number. The fixture owns the engine and advances it 0.25 s per frame, while small
 * coroutines write the frame, thread or outcome they saw into locals of the test, which checks
 * them afterwards. Those locals are passed by reference and have to outlive the task. Tasks finish
 * through frames, a completion source or a worker job; jobs take real time, so they are polled
 * for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"

using namespace loom;

namespace {

// A quarter has an exact binary form, so sums of frames hit the limits exactly: 0.5 s is two
// frames and 1 s is four.
constexpr double kDt = 0.25;

EngineOptions ManualOptions() {
    EngineOptions o;
    o.clock = std::make_unique<ManualClock>();
    o.fixedDeltaTime = static_cast<float>(kDt);
    return o;
}

struct Tasks : ::testing::Test {
    Tasks() : engine(ManualOptions()) {}
    void Frames(int n) { engine.RunFrames(n, kDt); }
    // Runs frames until `done` holds; worker jobs take real time, so this
    // waits for them without asserting on how long they take.
    template <class F>
    bool FramesUntil(F done) {
        // Each round that is not done sleeps at least 200 microseconds, so giving up takes at
        // least 4 seconds. The second check skips the sleep when the frame just run finished the
        // job.
        for (int i = 0; i < 20000 && !done(); ++i) {
            Frames(1);
            if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    // gtest builds a new fixture for each test, so the frame numbers in the expectations count
    // from a new engine.
    Engine engine;
};

std::string At(const char* what) {
    return std::string(what) + "@" + std::to_string(Time::frameCount());
}

// The waits run one after another, each starting at the frame where the one before ended, so a
// wait that ends late shifts all later labels.
Task<void> Timeline(std::vector<std::string>& log) {
    co_await NextFrame();
    log.push_back(At("next"));
    co_await Delay(0.5f);
    log.push_back(At("scaled"));
    co_await DelayRealtime(0.5f);
    log.push_back(At("real"));
    co_await DelayFrames(2);
    log.push_back(At("frames"));
}

TEST_F(Tasks, AwaitsResumeAtTheRightFrameAndHonourTimeScale) {
    std::vector<std::string> log;
    Task<void> t = Timeline(log);
    EXPECT_FALSE(t.IsCompleted());
    Frames(1);
    // The scaled delay has already begun at frame 1. Frames 2 to 5 add real time but no scaled
    // time, so a delay on the wrong clock would log during them.
    Time::SetTimeScale(0.0f);
    Frames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"next@1"})) << "scaled delays stand still at time scale 0";
    Time::SetTimeScale(1.0f);
    Frames(5);
    // Delay from 0.25 scaled to 0.75 (frame 7), real 0.5 later (frame 9), two frames later (11).
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"next@1", "scaled@7", "real@9", "frames@11"}));
    EXPECT_TRUE(t.IsCompleted());
}

// The await binds tighter than the multiplication, so a result of 2 becomes 20. The source is a
// copy that shares its state with the caller's, which is how the test completes it from outside.
Task<int> Value(TaskCompletionSource<int> source) {
    co_return co_await source.GetTask() * 10;
}
Task<void> Fails(TaskCompletionSource<void> source) {
    co_await source.GetTask();
    throw std::runtime_error("failed part");
}

TEST_F(Tasks, WhenAllWaitsForEveryTaskAndRethrowsTheFirstFailure) {
    TaskCompletionSource<int> a, b;
    Task<std::vector<int>> all = WhenAll(std::vector<Task<int>>{Value(a), Value(b)});
    // Here b finishes before a, so results stored in order of completion would read 20, 10. No
    // frame runs in this test: a completion on the main thread passes through Value and WhenAll
    // before TrySetResult returns.
    b.TrySetResult(2);
    EXPECT_FALSE(all.IsCompleted());
    a.TrySetResult(1);
    ASSERT_TRUE(all.IsCompleted());
    EXPECT_EQ(all.Result(), (std::vector<int>{10, 20})) << "results in the order of the tasks";

    TaskCompletionSource<void> bad, slow;
    Task<void> both = WhenAll(std::vector<Task<void>>{Fails(bad), Fails(slow)});
    bad.TrySetResult();
    EXPECT_FALSE(both.IsCompleted()) << "a failure still waits for the others";
    slow.TrySetResult();
    ASSERT_TRUE(both.IsFaulted());
    EXPECT_THROW(both.Result(), std::runtime_error);
}

// WhenAny gives the position of the winner among its arguments, 0 for slow and 1 for fast, and the
// two may have different result types.
Task<int> Race(Task<int> slow, Task<void> fast, std::vector<std::string>& log) {
    int first = co_await WhenAny(slow, fast);
    log.push_back(At(first == 0 ? "slow-first" : "fast-first"));
    co_return first;
}

TEST_F(Tasks, WhenAnyGivesTheFirstToComplete) {
    TaskCompletionSource<int> slow;
    std::vector<std::string> log;
    Task<int> race = Race(slow.GetTask(), DelayFrames(2), log);
    Frames(2);
    ASSERT_TRUE(race.IsCompleted());
    EXPECT_EQ(race.Result(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"fast-first@2"}));
    slow.TrySetResult(1);  // the loser completing later changes nothing
    EXPECT_EQ(race.Result(), 1);
}

TEST_F(Tasks, WithTimeoutRacesRealTime) {
    TaskCompletionSource<int> never, soon;
    Task<int> timedOut = WithTimeout(never.GetTask(), 1.0f);
    Task<int> inTime = WithTimeout(soon.GetTask(), 1.0f);
    Time::SetTimeScale(0.0f);  // the time-out runs on real time
    // Three frames are 0.75 s of real time, inside the 1 s limit; the fourth frame below reaches
    // it.
    Frames(3);
    soon.TrySetResult(4);
    ASSERT_TRUE(inTime.IsCompleted());
    EXPECT_EQ(inTime.Result(), 4);
    EXPECT_FALSE(timedOut.IsCompleted());
    Frames(1);
    ASSERT_TRUE(timedOut.IsFaulted());
    EXPECT_THROW(timedOut.Result(), TimeoutError);
}

// The test reads both ids only after the task has completed, so they need no lock.
Task<int> OnWorker(std::thread::id& resumedOn, std::thread::id& ranOn) {
    int v = co_await RunOnWorker([&ranOn] {
        ranOn = std::this_thread::get_id();
        return 21;
    });
    resumedOn = std::this_thread::get_id();
    co_return v * 2;
}
// The exception leaves the job on the worker, is thrown again at the await and ends up in the
// task, where Result() throws it.
Task<void> WorkerThrows() {
    co_await RunOnWorker([] { throw std::runtime_error("worker failed"); });
}

TEST_F(Tasks, RunOnWorkerCompletesOnTheMainThread) {
    std::thread::id resumedOn, ranOn;
    Task<int> t = OnWorker(resumedOn, ranOn);
    Task<void> bad = WorkerThrows();
    // A faulted task counts as completed too; otherwise the wait for the second task would never
    // end.
    ASSERT_TRUE(FramesUntil([&] { return t.IsCompleted() && bad.IsCompleted(); }));
    EXPECT_EQ(t.Result(), 42);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    EXPECT_THROW(bad.Result(), std::runtime_error);
}

Task<std::string> AwaitText(Task<std::string> t, std::thread::id& resumedOn) {
    std::string s = co_await t;
    resumedOn = std::this_thread::get_id();
    co_return s;
}

TEST_F(Tasks, CompletionFromAnotherThreadResumesOnTheMainThread) {
    TaskCompletionSource<std::string> source;
    std::thread::id resumedOn;
    Task<std::string> t = AwaitText(source.GetTask(), resumedOn);
    // The join puts the completion before the next check, so a task still open there shows the
    // main-thread rule and not a matter of timing.
    std::thread([source]() mutable { source.TrySetResult("from afar"); }).join();
    EXPECT_FALSE(t.IsCompleted()) << "the completion waits for the main thread";
    Frames(1);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.Result(), "from afar");
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

// The wait of 100 s would take 400 frames, so in three frames only the token can end it. The
// exception is caught here, so the task ends normally.
Task<void> Cancellable(CancellationToken token, std::string& outcome) {
    try {
        co_await WaitForSeconds(100.0f, token);
        outcome = "waited";
    } catch (const OperationCanceled&) {
        outcome = At("canceled");
    }
}

TEST_F(Tasks, CancellationEndsAWaitInTheNextFrame) {
    CancellationTokenSource cts;
    std::string outcome;
    Task<void> t = Cancellable(cts.Token(), outcome);
    Frames(2);
    cts.Cancel();
    Frames(1);
    EXPECT_EQ(outcome, "canceled@3");
    EXPECT_TRUE(t.IsCompleted());
}

Task<int> Waits(Task<int> t) {
    co_return co_await t;
}

// This test makes its own engine instead of using the fixture, because the engine has to go while
// the source and the outer task live on.
TEST(TaskShutdown, CompletingAfterTheEngineIsGoneResumesNothing) {
    TaskCompletionSource<int> source;
    Task<int> outer;
    {
        Engine engine(ManualOptions());
        outer = Waits(source.GetTask());
        engine.RunFrames(1);
        // The one frame is that of Waits, suspended on the source; the source itself has no
        // coroutine.
        EXPECT_EQ(PendingTaskFrameCount(), 1u);
    }
    EXPECT_EQ(PendingTaskFrameCount(), 0u) << "the engine frees suspended task frames";
    EXPECT_TRUE(source.TrySetResult(3));
    EXPECT_FALSE(outer.IsCompleted()) << "the freed frame is not resumed";
}

}  // namespace

namespace {

// A component whose own task waits on a condition that holds a handle of it,
// the wait named (see the next test for why).
class Waiter : public Component {
public:
    LOOM_COMPONENT(Waiter)
    bool ready = false;
    // Goes up once per passage beyond the wait, so a value of 1 also shows that the coroutine was
    // not resumed twice.
    int woke = 0;
    Task<void> Wait() {
        WaitUntil wait([self = Handle<Waiter>(this)] { return !self || self->ready; });
        co_await wait;
        ++woke;
    }
};

// Counts the destructions of the objects it was copied or moved into
// (through a plain pointer, so that a destruction too many frees nothing).
struct Counted {
    int* made;
    int* destroyed;
    Counted(int* m, int* d) : made(m), destroyed(d) { ++*made; }
    // Declaring this constructor leaves the type without a move constructor, so moves come here as
    // well and are counted in made.
    Counted(const Counted& o) : made(o.made), destroyed(o.destroyed) { ++*made; }
    ~Counted() { ++*destroyed; }
};

// The condition holds at its first check, as the pointer is set. The inner braces end the life of
// c before the coroutine finishes, so both counts are final once the task is completed.
Task<void> AwaitInPlace(int* made, int* destroyed) {
    {
        Counted c(made, destroyed);
        co_await WaitUntil([c] { return c.destroyed != nullptr; });
    }
}

}  // namespace

TEST_F(Tasks, AConditionHoldingAHandleOfItsOwnComponentKeepsItsAnchor) {
    auto* waiter = GameObject::Create("Waiter")->AddComponent<Waiter>();
    Handle<Waiter> watch(waiter);
    Task<void> task = waiter->Wait();
    Frames(3);
    EXPECT_FALSE(task.IsCompleted());
    waiter->ready = true;
    Frames(2);
    EXPECT_TRUE(task.IsCompleted());
    ASSERT_TRUE(watch) << "the component is still there, and so is its anchor";
    EXPECT_EQ(watch->woke, 1);
    Object::Destroy(watch->gameObject());
    Frames(1);
    EXPECT_FALSE(watch);
}

// Why waits with captures that need destroying are named: GCC 12 destroys a
// lambda built inside the awaited expression twice, so a handle or shared
// pointer it captured by value is released twice (its anchor freed while
// others hold it). This probe says when a compiler no longer does.
TEST_F(Tasks, ALambdaBuiltInsideTheAwaitedExpressionIsDestroyedOncePerObject) {
    int made = 0, destroyed = 0;
    Task<void> task = AwaitInPlace(&made, &destroyed);
    Frames(2);
    ASSERT_TRUE(task.IsCompleted());
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ <= 12
    EXPECT_EQ(destroyed, made + 1) << "the double destruction is gone: the naming rule can go too";
#else
    EXPECT_EQ(destroyed, made);
#endif
}
