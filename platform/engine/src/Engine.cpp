#include "platform/engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <iterator>

#include "platform/engine/Assert.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Task.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace loom {

namespace {
// Read from worker threads too (completions posted back to the main thread).
std::atomic<Engine*> g_current{nullptr};
// The living engines in the order they were made (main thread only); when the
// current one goes, the newest of the others becomes current.
std::vector<Engine*>& LiveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}

// A phase list's entry for a component that is enabled but must not run yet
// or any more (not started, or destroyed during the frame): its pointer with
// the low bit set. The phase loop tells the two apart from the entry alone,
// without reading the component, whose memory is usually cold by then; the
// entry keeps its place, so a component that starts needs no rebuild.
constexpr uintptr_t kHeldBit = 1;
Component* HeldEntry(Component* c) {
    return reinterpret_cast<Component*>(reinterpret_cast<uintptr_t>(c) | kHeldBit);
}
bool IsHeldEntry(const Component* entry) {
    return (reinterpret_cast<uintptr_t>(entry) & kHeldBit) != 0;
}
// The entry the lists give `c` while it is in them.
Component* PhaseEntryOf(Component* c, bool runs) {
    return runs ? c : HeldEntry(c);
}
// Sets c's entries in an engine's phase lists at c's places there, where
// those lists hold c; false when none of them does (c is another engine's).
bool SetPhaseEntries(std::vector<Component*> (&lists)[3], const uint32_t (&places)[3], Component* c,
                     bool runs) {
    bool found = false;
    for (int phase = 0; phase < 3; ++phase) {
        auto& list = lists[phase];
        const uint32_t at = places[phase];
        if (at >= list.size() || (list[at] != c && list[at] != HeldEntry(c))) continue;
        list[at] = PhaseEntryOf(c, runs);
        found = true;
    }
    return found;
}

template <class F>
void Guarded(Component* c, F&& f) {
    try {
        f();
    } catch (...) {
        Log::Exception(std::current_exception(), c ? c->name() : std::string());
    }
}
}  // namespace

Engine::Engine(EngineOptions options)
    : separateDevice_(options.separateDevice),
      clock_(options.clock ? std::move(options.clock) : std::make_unique<SteadyClock>()),
      mainQueue_(std::make_shared<MainThreadQueue>()),
      workers_(std::make_unique<WorkerPool>(options.workerThreads)),
      mainThread_(std::this_thread::get_id()) {
    time_.fixedDeltaTime = options.fixedDeltaTime;
    time_.maximumDeltaTime = options.maximumDeltaTime;
    lastNow_ = clock_->Now();
    LiveEngines().push_back(this);
    g_current = this;
}

Engine::~Engine() {
    // Teardown runs as this engine, so what its objects reach on the way out is
    // their own device's.
    Engine* saved = g_current.exchange(this);
    // Objects get their OnDisable/OnDestroy, then waiting tasks are dropped.
    scenes_.DestroyAll([this](GameObject* root) { DestroyNow(root); });
    scheduler_.Clear();
    DestroyPendingTaskFrames(this);
    workers_.reset();
    mainQueue_->Drain();
    std::erase(LiveEngines(), this);
    if (saved == this || !saved) saved = LiveEngines().empty() ? nullptr : LiveEngines().back();
    g_current = saved;
}

Engine::Scope::Scope(Engine& engine) : saved_(g_current.exchange(&engine)) {}
Engine::Scope::~Scope() {
    auto& live = LiveEngines();
    const bool alive = std::find(live.begin(), live.end(), saved_) != live.end();
    g_current = alive || !saved_ ? saved_ : (live.empty() ? nullptr : live.back());
}

Engine& Engine::Current() {
    Engine* engine = g_current.load();
    LOOM_ASSERT(engine, "no engine is running");
    return *engine;
}

Engine* Engine::CurrentOrNull() {
    return g_current;
}

size_t Engine::LiveCount() {
    return LiveEngines().size();
}

bool Engine::IsMainThread() const {
    return std::this_thread::get_id() == mainThread_;
}

namespace {

// Hooks by phase, then by order.
constexpr auto HookBefore = [](const auto& a, const auto& b) {
    if (a.phase != b.phase) return a.phase < b.phase;
    return a.order < b.order;
};

}  // namespace

HookId Engine::AddHook(FramePhase phase, std::function<void()> hook, int order) {
    HookId id = ++nextHook_;
    Hook h{id, phase, order, std::move(hook)};
    if (runningHooks_ > 0) {
        hooksAddedWhileRunning_.push_back(std::move(h));
        return id;
    }
    hooks_.insert(std::upper_bound(hooks_.begin(), hooks_.end(), h, HookBefore), std::move(h));
    return id;
}

void Engine::RemoveHook(HookId id) {
    if (runningHooks_ == 0) {
        std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
        return;
    }
    // The running hook's function may be the one removed: it lives on until the hooks are done.
    for (Hook& h : hooks_)
        if (h.id == id) h.removed = true;
    std::erase_if(hooksAddedWhileRunning_, [id](const Hook& h) { return h.id == id; });
}

void Engine::RunHooks(FramePhase phase) {
    // No copy of the hooks per phase: while they run, hooks_ neither grows
    // nor shrinks, so a hook added now first runs at its phase's next turn
    // and one removed now does not run again.
    const Hook key{0, phase, INT_MIN, {}};
    ++runningHooks_;
    for (auto it = std::lower_bound(hooks_.begin(), hooks_.end(), key, HookBefore);
         it != hooks_.end() && it->phase == phase; ++it) {
        if (it->removed) continue;
        try {
            it->fn();
        } catch (...) {
            Log::Exception(std::current_exception());
        }
    }
    if (--runningHooks_ > 0) return;
    std::erase_if(hooks_, [](const Hook& h) { return h.removed; });
    for (Hook& h : hooksAddedWhileRunning_)
        hooks_.insert(std::upper_bound(hooks_.begin(), hooks_.end(), h, HookBefore), std::move(h));
    hooksAddedWhileRunning_.clear();
}

void Engine::Post(std::function<void()> action) {
    mainQueue_->Post(std::move(action));
}

void Engine::RegisterEnabled(Component* c) {
    c->enableSeq_ = ++enableSeq_;
    // In no phase's list until the lists are next rebuilt.
    for (uint32_t& place : c->phasePlaces_) place = Component::kNoPlace;
    c->enabledPlace_ = static_cast<uint32_t>(enabled_.size());
    enabled_.push_back(c);
    enabledDirty_ = true;
}

void Engine::UnregisterEnabled(Component* c) {
    // The lists keep their places until the next compaction, running phases
    // or not: a disable clears its own slots and moves nothing.
    auto takeOut = [c](Engine& engine) {
        const uint32_t place = c->enabledPlace_;
        if (place >= engine.enabled_.size() || engine.enabled_[place] != c) return false;
        engine.enabled_[place] = nullptr;
        c->enabledPlace_ = Component::kNoPlace;
        for (int phase = 0; phase < 3; ++phase) {
            auto& list = engine.phaseLists_[phase];
            uint32_t& at = c->phasePlaces_[phase];
            if (at < list.size() && (list[at] == c || list[at] == HeldEntry(c))) list[at] = nullptr;
            at = Component::kNoPlace;
        }
        engine.enabledDirty_ = true;
        return true;
    };
    if (takeOut(*this)) return;
    // Switched off while another device's engine is current (peers sharing a
    // process): its own engine must drop it, or that engine keeps calling a
    // component that is off or already freed.
    for (Engine* other : LiveEngines())
        if (other != this && takeOut(*other)) return;
}

size_t Engine::EnabledCount() const {
    return static_cast<size_t>(
        std::count_if(enabled_.begin(), enabled_.end(), [](Component* c) { return c; }));
}

void Engine::CompactEnabled() {
    if (iterating_ > 0) return;
    if (enabledDirty_) {
        std::erase(enabled_, nullptr);
        // By execution order, then by when each was enabled: every key is
        // distinct, so any sort gives the one order. The list was in that
        // order after its last compaction and components enabled since
        // were appended, so most frames sort only the few new ones and merge
        // them in, in a kept list, instead of sorting (and buffering) all.
        auto before = [](Component* a, Component* b) {
            int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
            if (oa != ob) return oa < ob;
            return a->enableSeq_ < b->enableSeq_;
        };
        const auto sortedEnd = std::is_sorted_until(enabled_.begin(), enabled_.end(), before);
        if (sortedEnd != enabled_.end()) {
            std::sort(sortedEnd, enabled_.end(), before);
            thread_local std::vector<Component*> merged;
            merged.clear();
            merged.reserve(enabled_.size());
            std::merge(enabled_.begin(), sortedEnd, sortedEnd, enabled_.end(), std::back_inserter(merged),
                       before);
            std::copy(merged.begin(), merged.end(), enabled_.begin());
            merged.clear();
        }
        for (size_t i = 0; i < enabled_.size(); ++i) enabled_[i]->enabledPlace_ = static_cast<uint32_t>(i);
        enabledDirty_ = false;
        phaseListsDirty_ = true;
    }
    if (phaseListsDirty_) {
        for (int phase = 0; phase < 3; ++phase) {
            auto& list = phaseLists_[phase];
            list.clear();
            for (Component* c : enabled_) {
                if (c->phases_ & (1u << phase)) {
                    c->phasePlaces_[phase] = static_cast<uint32_t>(list.size());
                    list.push_back(PhaseEntryOf(c, c->started_ && !c->destroying_));
                } else {
                    c->phasePlaces_[phase] = Component::kNoPlace;
                }
            }
        }
        phaseListsDirty_ = false;
    }
}

void Engine::QueueStart(Component* c) {
    startQueue_.emplace_back(c);
}

void Engine::RunStarts() {
    while (!startQueue_.empty()) {
        auto batch = std::move(startQueue_);
        startQueue_.clear();
        for (auto& h : batch) {
            Component* c = h.Get();
            if (!c || c->started_ || !c->callbacksEnabled_ || c->destroying_) continue;
            c->started_ = true;
            SetPhaseEntries(phaseLists_, c->phasePlaces_, c, true);
            Guarded(c, [c] { c->Start(); });
        }
    }
}

template <int Phase>
void Engine::RunPhase() {
    CompactEnabled();
    ++iterating_;
    // Entries are only cleared or held while the phase runs, never moved.
    Component* const* list = phaseLists_[Phase].data();
    size_t n = phaseLists_[Phase].size();  // enabled during this phase: first run in the next one
    Component::phaseSkipped_.store(false, std::memory_order_relaxed);
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || IsHeldEntry(c)) continue;
        try {
            if constexpr (Phase == 0) {
                c->FixedUpdate();
            } else if constexpr (Phase == 1) {
                c->Update();
            } else {
                c->LateUpdate();
            }
        } catch (...) {
            Log::Exception(std::current_exception(), list[i] ? list[i]->name() : std::string());
        }
    }
    // A base callback ran: its component leaves this phase's list.
    if (Component::phaseSkipped_.load(std::memory_order_relaxed)) phaseListsDirty_ = true;
    --iterating_;
    CompactEnabled();
}

void Engine::RunFrame() {
    LOOM_ASSERT(IsMainThread(), "Engine.RunFrame runs on the main thread");
    Engine* saved = g_current.exchange(this);

    // 1. Time.
    double now = clock_->Now();
    double raw = std::max(0.0, now - lastNow_);
    lastNow_ = now;
    ++time_.frameCount;
    time_.unscaledDeltaTime = static_cast<float>(raw);
    time_.unscaledTime += raw;
    time_.realtimeSinceStartup += raw;
    double scaled = std::min(raw, static_cast<double>(time_.maximumDeltaTime)) * time_.timeScale;
    time_.deltaTime = static_cast<float>(scaled);
    double frameTime = time_.time + scaled;

    // 2. Input.
    RunHooks(FramePhase::Input);

    // 3. Fixed steps: fixed time catches up with this frame's scaled time.
    fixedAccumulator_ += scaled;
    const double step = time_.fixedDeltaTime;
    while (step > 0.0 && fixedAccumulator_ + 1e-6 >= step) {
        fixedAccumulator_ -= step;
        time_.fixedTime += step;
        time_.time = time_.fixedTime;
        time_.deltaTime = static_cast<float>(step);
        time_.inFixedTimeStep = true;
        RunStarts();
        RunPhase<0>();
        RunHooks(FramePhase::FixedStep);
        scheduler_.ResumeFixedStep();
        time_.inFixedTimeStep = false;
    }
    time_.time = frameTime;
    time_.deltaTime = static_cast<float>(scaled);

    // 4. Update.
    RunStarts();
    RunPhase<1>();
    RunHooks(FramePhase::Update);

    // 5. Posted work, then routines and tasks.
    mainQueue_->Drain();
    scheduler_.ResumeFrame(time_.frameCount, time_.time, time_.realtimeSinceStartup);

    // 6. LateUpdate.
    RunPhase<2>();
    RunHooks(FramePhase::LateUpdate);

    // 7. Render.
    RunHooks(FramePhase::Render);

    // 8. End of frame.
    scheduler_.ResumeEndOfFrame();
    RunHooks(FramePhase::EndOfFrame);
    for (auto it = delayedDestroy_.begin(); it != delayedDestroy_.end();) {
        if (!it->object) {
            it = delayedDestroy_.erase(it);
        } else if (time_.time >= it->time) {
            Object* o = it->object.Get();
            it = delayedDestroy_.erase(it);
            Object::Destroy(o);
        } else {
            ++it;
        }
    }
    FlushDestroyed();
    scenes_.CollectUnloaded();
    FlushDestroyed();

    g_current = saved;
}

void Engine::RunFrames(int count, double dt) {
    for (int i = 0; i < count; ++i) {
        if (auto* manual = manualClock()) manual->Advance(dt);
        RunFrame();
    }
}

void Engine::ScheduleDestroy(Object* object, float delaySeconds) {
    if (!object || object->destroying_) return;
    if (delaySeconds > 0.0f) {
        delayedDestroy_.push_back({time_.time + delaySeconds, Handle<Object>(object)});
        return;
    }
    if (auto* t = dynamic_cast<Transform*>(object)) {
        (void)t;
        Log::Error(
            "Can't destroy Transform component of '" + t->name() +
            "'. If you want to destroy the game object, please call 'Destroy' on the game object instead.");
        return;
    }
    // A destroyed component runs no more phases from now on. The engine it is
    // enabled in is nearly always this one.
    auto hold = [this](Component* c) {
        if (SetPhaseEntries(phaseLists_, c->phasePlaces_, c, false)) return;
        for (Engine* other : LiveEngines())
            if (other != this && SetPhaseEntries(other->phaseLists_, c->phasePlaces_, c, false)) return;
    };
    object->destroying_ = true;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        // Look-ups stop finding the whole subtree at once.
        std::vector<GameObject*> stack{go};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            o->destroying_ = true;
            for (auto& c : o->components_) {
                c->destroying_ = true;
                hold(c.get());
            }
            for (auto& ch : o->children_) stack.push_back(ch.get());
        }
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        hold(c);
    }
    destroyQueue_.emplace_back(object);
}

void Engine::FlushDestroyed() {
    while (!destroyQueue_.empty()) {
        auto batch = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& h : batch) {
            if (Object* o = h.Get()) DestroyNow(o);
        }
    }
}

void Engine::DestroyNow(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        Handle<GameObject> handle(go);
        // OnDisable for everything still enabled, then OnDestroy, parents first.
        std::vector<Handle<GameObject>> order;
        std::vector<GameObject*> stack{go};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            o->destroying_ = true;
            order.emplace_back(o);
            for (int i = o->childCount() - 1; i >= 0; --i) stack.push_back(o->children_[i].get());
        }
        for (auto& h : order) {
            if (h) h->DeactivateComponents();
        }
        for (auto& h : order) {
            if (!h) continue;
            for (auto& c : h->components_) {
                c->destroying_ = true;
                c->StopRoutines(false);
                if (c->awoken_ && !c->destroyed_) {
                    c->destroyed_ = true;
                    Component* raw = c.get();
                    Guarded(raw, [raw] { raw->OnDestroy(); });
                }
            }
        }
        if (!handle) return;
        auto owned = go->DetachFromOwner();
        owned.reset();
        return;
    }
    if (auto* c = dynamic_cast<Component*>(object)) {
        GameObject* go = c->gameObject_;
        Handle<Component> handle(c);
        if (c->callbacksEnabled_) {
            c->callbacksEnabled_ = false;
            UnregisterEnabled(c);
            Guarded(c, [c] { c->OnDisable(); });
        }
        c->StopRoutines(false);
        if (handle && c->awoken_ && !c->destroyed_) {
            c->destroyed_ = true;
            Guarded(c, [c] { c->OnDestroy(); });
        }
        if (!handle || !go) return;
        auto it = std::find_if(go->components_.begin(), go->components_.end(),
                               [c](auto& p) { return p.get() == c; });
        if (it != go->components_.end()) {
            go->components_.erase(it);
            go->ComponentsChanged();
        }
        return;
    }
    Log::Error("Object.Destroy: this kind of object cannot be destroyed");
}

void Engine::SetApplicationPaused(bool paused) {
    applicationPaused.Raise(paused);
    auto list = enabled_;
    for (Handle<Component> h : std::vector<Handle<Component>>(list.begin(), list.end())) {
        if (Component* c = h.Get()) Guarded(c, [c, paused] { c->OnApplicationPause(paused); });
    }
}

void Engine::Quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    applicationQuitting.Raise();
    auto list = enabled_;
    for (Handle<Component> h : std::vector<Handle<Component>>(list.begin(), list.end())) {
        if (Component* c = h.Get()) Guarded(c, [c] { c->OnApplicationQuit(); });
    }
}

// Time reads the current engine.
float Time::time() {
    return static_cast<float>(Engine::Current().time().time);
}
double Time::timeAsDouble() {
    return Engine::Current().time().time;
}
float Time::deltaTime() {
    return Engine::Current().time().deltaTime;
}
float Time::unscaledDeltaTime() {
    return Engine::Current().time().unscaledDeltaTime;
}
float Time::unscaledTime() {
    return static_cast<float>(Engine::Current().time().unscaledTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(Engine::Current().time().realtimeSinceStartup);
}
double Time::realtimeSinceStartupAsDouble() {
    return Engine::Current().time().realtimeSinceStartup;
}
float Time::fixedDeltaTime() {
    return Engine::Current().time().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float s) {
    if (s > 0.0f) Engine::Current().time().fixedDeltaTime = s;
}
float Time::fixedTime() {
    return static_cast<float>(Engine::Current().time().fixedTime);
}
float Time::timeScale() {
    return Engine::Current().time().timeScale;
}
void Time::SetTimeScale(float scale) {
    if (scale < 0.0f) {
        Log::Error("Time.timeScale is out of range. Needs to be between 0 and 100.");
        return;
    }
    Engine::Current().time().timeScale = std::min(scale, 100.0f);
}
int64_t Time::frameCount() {
    return Engine::Current().time().frameCount;
}
bool Time::inFixedTimeStep() {
    return Engine::Current().time().inFixedTimeStep;
}
float Time::maximumDeltaTime() {
    return Engine::Current().time().maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float s) {
    if (s > 0.0f) Engine::Current().time().maximumDeltaTime = s;
}

}  // namespace loom
