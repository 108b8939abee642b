#pragma once
// The engine: scenes, time, the scheduler of routines and tasks, and the frame
// loop. Several engines may live in one process (one per device of a test);
// one is current at a time: the last one constructed that still lives, the one
// running its frame, or the one a `Scope` names. Time, the waits and the
// static look-ups read the current one. Engines run one after another on the
// main thread.
//
// RunFrame() runs, in order:
//   1. time: real and scaled delta of this frame
//   2. Input hooks (devices, network receive)
//   3. fixed steps while the scaled accumulator allows: Start of new
//      components, FixedUpdate, FixedStep hooks (physics), fixed-step waits
//   4. Start of new components, Update, Update hooks (networking ticks)
//   5. the main-thread queue, then routines and tasks whose waits are over
//   6. LateUpdate, LateUpdate hooks
//   7. Render hooks (presentation, drawing backends)
//   8. end-of-frame waits, EndOfFrame hooks, destruction of destroyed objects,
//      freeing of unloaded scenes

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Signal.h"
#include "platform/engine/WorkerPool.h"

namespace loom {

class Component;
class GameObject;
class Object;

enum class FramePhase { Input, FixedStep, Update, LateUpdate, Render, EndOfFrame };

using HookId = uint64_t;

struct EngineOptions {
    std::unique_ptr<Clock> clock;  // a SteadyClock when null
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int workerThreads = 2;
    // A device engine keeps its own device state (`DeviceLocal`: the game's
    // hub, random source, signed-in player, screens, ...), as a separate
    // device of a test that plays several peers in one process does. Other
    // engines share the process's device state, as the executable's one
    // engine does.
    bool separateDevice = false;
};

struct TimeState {
    double time = 0.0;
    double unscaledTime = 0.0;
    double realtimeSinceStartup = 0.0;
    double fixedTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int64_t frameCount = 0;
    bool inFixedTimeStep = false;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();

    // Makes `engine` current until the scope ends (a test acting on one of
    // several devices between their frames).
    class Scope {
    public:
        explicit Scope(Engine& engine);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Engine* saved_;
    };

    bool separateDevice() const { return separateDevice_; }
    // Engines alive in the process.
    static size_t LiveCount();

    void RunFrame();
    // Test helper: with a ManualClock, advances it by `dt` before each frame.
    void RunFrames(int count, double dt = 1.0 / 60.0);

    SceneManager& scenes() { return scenes_; }
    Scheduler& scheduler() { return scheduler_; }
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    Clock& clock() { return *clock_; }
    // Null when the engine runs on a steady clock.
    ManualClock* manualClock() { return dynamic_cast<ManualClock*>(clock_.get()); }
    const std::shared_ptr<MainThreadQueue>& mainThreadQueue() const { return mainQueue_; }
    WorkerPool& workers() { return *workers_; }
    bool IsMainThread() const;

    // Later layers hook into the loop without the loop knowing them by name.
    // Hooks of one phase run by `order`, then in the order they were added.
    HookId AddHook(FramePhase phase, std::function<void()> hook, int order = 0);
    void RemoveHook(HookId id);

    // Safe from any thread: runs `action` on the main thread in the next frame.
    void Post(std::function<void()> action);

    // Application notifications; components get OnApplicationPause/Quit too.
    void SetApplicationPaused(bool paused);
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    Signal<bool> applicationPaused;
    Signal<> applicationQuitting;

    // Lifecycle bookkeeping for scene objects and components.
    void RegisterEnabled(Component* c);
    void UnregisterEnabled(Component* c);
    void QueueStart(Component* c);
    void ScheduleDestroy(Object* object, float delaySeconds);
    size_t EnabledCount() const;
    // Runs end-of-frame destruction now (tests; engine shutdown).
    void FlushDestroyed();

private:
    void RunHooks(FramePhase phase);
    void RunStarts();
    template <int Phase>
    void RunPhase();
    void DestroyNow(Object* object);
    void CompactEnabled();

    struct Hook {
        HookId id;
        FramePhase phase;
        int order;
        std::function<void()> fn;
        // Removed while hooks ran: skipped, and erased once they are done.
        bool removed = false;
    };
    struct Delayed {
        double time;
        Handle<Object> object;
    };

    bool separateDevice_ = false;
    std::unique_ptr<Clock> clock_;
    TimeState time_;
    double lastNow_ = 0.0;
    double fixedAccumulator_ = 0.0;
    SceneManager scenes_;
    Scheduler scheduler_;
    std::shared_ptr<MainThreadQueue> mainQueue_;
    std::unique_ptr<WorkerPool> workers_;
    std::vector<Hook> hooks_;
    // While hooks run, hooks_ keeps its places: hooks added wait here.
    std::vector<Hook> hooksAddedWhileRunning_;
    int runningHooks_ = 0;
    HookId nextHook_ = 0;
    std::vector<Component*> enabled_;
    // For each of FixedUpdate, Update and LateUpdate, the enabled components
    // in enabled_'s order that may override it: a component leaves one once
    // the base's empty callback ran for it.
    std::vector<Component*> phaseLists_[3];
    int iterating_ = 0;
    bool enabledDirty_ = false;
    bool phaseListsDirty_ = false;
    int64_t enableSeq_ = 0;
    std::vector<Handle<Component>> startQueue_;
    std::vector<Handle<Object>> destroyQueue_;
    std::vector<Delayed> delayedDestroy_;
    bool quitRequested_ = false;
    std::thread::id mainThread_;
};

}  // namespace loom
