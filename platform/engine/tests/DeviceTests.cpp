/*
 * Tests that several engines in one process stay apart: their state, which of them is current, and
 * where finished asynchronous work resumes. Two globals carry the checks, one with a value per
 * engine and one with a value per device that plain engines share with the process. Tests act on a
 * device inside an Enter scope and step its manual clock, so frame counts show which device ran.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Task.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/engine/testing/Devices.h"

using namespace loom;
using loom::testing::Devices;

namespace {

struct Counter {
    // EngineLocal builds the value from the engine it belongs to, so the constructor takes one.
    explicit Counter(Engine& e) : engine_(&e) {}
    Engine& engine() { return *engine_; }
    Engine* engine_;
    int value = 0;
};

EngineLocal<Counter> g_counter;
DeviceLocal<std::vector<std::string>> g_deviceLog;

// Records, when destroyed, which engine was current and what its device log
// held.
struct Witness : Component {
    LOOM_COMPONENT(Witness)
    std::string* seen = nullptr;
    // Writes through `seen` unchecked, so the test must set it and keep the string alive until the
    // object is destroyed. After three frames with "zero" as the last log entry it leaves "3
    // zero".
    void OnDestroy() override {
        *seen = Engine::CurrentOrNull() ? std::to_string(Engine::Current().time().frameCount) : "none";
        if (!g_deviceLog->empty()) *seen += " " + g_deviceLog->back();
    }
};

// Notes the frame count of the engine current on resumption, which shows where the coroutine went
// on. The pointer must outlive the suspended task.
Task<int> AwaitValue(Task<int> t, int* resumedInFrame) {
    int v = co_await t;
    *resumedInFrame = static_cast<int>(Time::frameCount());
    co_return v;
}

}  // namespace

TEST(Devices, EachDeviceKeepsItsOwnEngineAndDeviceStateWhilePlainEnginesShareTheProcessOne) {
    g_deviceLog->clear();
    g_deviceLog->push_back("process");
    // Held by pointer so that the devices can be destroyed halfway through the test, to look at
    // the process's state again.
    auto owned = std::make_unique<Devices>(2);
    Devices& devices = *owned;
    for (size_t i = 0; i < devices.size(); ++i) {
        auto in = devices.Enter(i);
        EXPECT_EQ(&Engine::Current(), &devices.engine(i));
        // Different amounts added to the old value expose sharing: apart, the devices hold 10 and
        // 20; with one common counter both would read 30 in the second loop.
        g_counter.Get().value += static_cast<int>(10 * (i + 1));
        EXPECT_TRUE(g_deviceLog->empty()) << "a device starts with its own clean state";
        g_deviceLog->push_back("device " + std::to_string(i));
    }
    for (size_t i = 0; i < devices.size(); ++i) {
        auto in = devices.Enter(i);
        EXPECT_EQ(g_counter.Get().value, static_cast<int>(10 * (i + 1)));
        EXPECT_EQ(g_deviceLog.Get(), std::vector<std::string>{"device " + std::to_string(i)});
    }
    {
        Engine plain;
        EXPECT_EQ(g_counter.Get().value, 0) << "engine state is per engine for every engine";
        EXPECT_EQ(g_deviceLog->back(), "process") << "a plain engine shares the process's device state";
    }
    EXPECT_EQ(g_deviceLog->back(), "device 1") << "outside a scope the newest device is current";
    owned.reset();
    EXPECT_EQ(g_deviceLog->back(), "process") << "outside any engine is the process too";
}

TEST(Devices, ScopesNestAndDestroyingOneDeviceLeavesTheOthersRunning) {
    // Declared before the devices, so the strings are still there when the witnesses write to them
    // during teardown.
    std::string seen0, seen1;
    auto devices = std::make_unique<Devices>(2);
    {
        auto in = devices->Enter(0);
        g_deviceLog->push_back("zero");
        GameObject::Create("w")->AddComponent<Witness>()->seen = &seen0;
        {
            auto inner = devices->Enter(1);
            EXPECT_EQ(&Engine::Current(), &devices->engine(1));
            g_deviceLog->push_back("one");
            GameObject::Create("w")->AddComponent<Witness>()->seen = &seen1;
        }
        EXPECT_EQ(&Engine::Current(), &devices->engine(0)) << "an inner scope gives back the outer device";
    }
    // Different frame counts, 3 and 1, let the witness strings tell the two devices apart.
    devices->RunDeviceFrames(0, 3);
    devices->RunDeviceFrames(1, 1);
    EXPECT_EQ(devices->engine(0).time().frameCount, 3) << "each device on its own clock";
    devices.reset();
    EXPECT_EQ(seen0, "3 zero") << "a device's objects are torn down with it current";
    EXPECT_EQ(seen1, "1 one");
    EXPECT_EQ(Engine::CurrentOrNull(), nullptr);

    // Engines that go in any order leave the newest survivor current.
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    auto c = std::make_unique<Engine>();
    // The middle engine goes while it is not current, which must not change the current one.
    b.reset();
    EXPECT_EQ(Engine::CurrentOrNull(), c.get());
    {
        Engine::Scope in(*a);
        // The newest engine goes while the scope has `a` current. When the scope ends it must not
        // bring back its saved pointer to `c`, which is gone by then.
        c.reset();
        EXPECT_EQ(Engine::CurrentOrNull(), a.get()) << "the scope's engine stays current";
    }
    EXPECT_EQ(Engine::CurrentOrNull(), a.get()) << "the gone engine is not restored";
    a.reset();
    EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
}

TEST(Devices, CompletionsFromWorkersReachTheDeviceThatStartedTheWork) {
    Devices devices(2);
    TaskCompletionSource<int> source;
    int resumedInFrame = -1;
    Task<int> waiting;
    Task<int> worker;
    {
        auto in = devices.Enter(0);
        // Made again here with device 0 current; the one declared above was made while device 1,
        // the newest, was current.
        source = TaskCompletionSource<int>();
        waiting = AwaitValue(source.GetTask(), &resumedInFrame);
        worker = RunOnWorker([] { return 7; });
    }
    // Joined at once, so the result is set from a foreign thread before any device runs a frame.
    // The lambda is mutable because it completes its own copy of the source.
    std::thread([source]() mutable { source.TrySetResult(5); }).join();
    // Device 1 runs ahead: neither completion belongs to it.
    devices.RunDeviceFrames(1, 5);
    EXPECT_FALSE(waiting.IsCompleted());
    // The worker finishes in real time, which the manual clock does not govern, so the loop polls.
    // 20000 passes with 100 microseconds of sleep bound the wait at no less than two seconds.
    for (int i = 0; i < 20000 && !worker.IsCompleted(); ++i) {
        devices.RunDeviceFrames(0, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_TRUE(worker.IsCompleted());
    EXPECT_EQ(worker.Result(), 7);
    ASSERT_TRUE(waiting.IsCompleted());
    EXPECT_EQ(waiting.Result(), 5);
    // Holds however many frames the loop needed for the worker, since this result was set before
    // device 0 ran at all.
    EXPECT_EQ(resumedInFrame, 1) << "resumed in device 0's first frame";

    // A device that goes frees its own suspended tasks only.
    TaskCompletionSource<int> late0, late1;
    int r0 = -1, r1 = -1;
    Task<int> w0, w1;
    {
        auto in = devices.Enter(0);
        w0 = AwaitValue(late0.GetTask(), &r0);
    }
    {
        auto in = devices.Enter(1);
        w1 = AwaitValue(late1.GetTask(), &r1);
    }
    // Taken with both tasks suspended, so a short-lived engine that freed either of them would
    // lower the count.
    const size_t before = PendingTaskFrameCount();
    {
        Engine shortLived;
        (void)shortLived;
    }
    EXPECT_EQ(PendingTaskFrameCount(), before) << "an engine that goes leaves other devices' tasks";
    {
        auto in = devices.Enter(1);
        // Completed with its own device current, and the result is read with no frame run in
        // between, so the coroutine must resume inside this call.
        late1.TrySetResult(2);
    }
    EXPECT_EQ(w1.Result(), 2);
}
