/*
 * Runs a component's switching on and off, with its callbacks, and the coroutines and timed calls
 * it owns. Both kinds of work are RoutineControl records in routines_ that Scheduler resumes;
 * timed calls differ by an "Invoke:" name prefix and by stopOnDeactivate being false. Enabling
 * registers the component with the current Engine, which later runs Start and the frame phases.
 * Destruction takes the registration back and stops all routines.
 */
#include "platform/engine/Component.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"

namespace loom {

Component::~Component() {
    if (callbacksEnabled_) {
        // Current() asserts when no engine is left, which can be the case this late. OnDisable is
        // not called, as a virtual call from here no longer reaches the derived class.
        if (Engine* e = Engine::CurrentOrNull()) e->UnregisterEnabled(this);
        callbacksEnabled_ = false;
    }
    StopRoutines(false);
}

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}
Scene* Component::scene() const {
    return gameObject_ ? gameObject_->scene() : nullptr;
}
const std::string& Component::name() const {
    // Static, so the returned reference stays valid when there is no game object.
    static const std::string empty;
    return gameObject_ ? gameObject_->name() : empty;
}
const std::string& Component::tag() const {
    static const std::string empty;
    return gameObject_ ? gameObject_->tag() : empty;
}
bool Component::CompareTag(std::string_view t) const {
    return gameObject_ && gameObject_->CompareTag(t);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroying_;
}

// On an inactive game object only the flag changes and no callback runs here. Exceptions from
// callbacks are logged and do not reach the caller.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    if (dynamic_cast<Transform*>(this)) return;  // a transform is always on
    enabled_ = enabled;
    if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
    Engine& engine = Engine::Current();
    if (enabled) {
        if (!awoken_) {
            // Set before the call, so an Awake that throws or toggles the component is not run a
            // second time.
            awoken_ = true;
            try {
                Awake();
            } catch (...) {
                Log::Exception(std::current_exception(), name());
            }
        }
        // Awake may have switched the component off, deactivated its object or already enabled it
        // through a nested call, so everything is tested again.
        if (enabled_ && !callbacksEnabled_ && gameObject_->activeInHierarchy()) {
            // Set before OnEnable, so that an OnEnable which disables the component still gets its
            // matching OnDisable.
            callbacksEnabled_ = true;
            engine.RegisterEnabled(this);
            // Start does not run here: the engine runs it before its next fixed step or Update. If
            // the component is off by then the entry is skipped, and enabling it again queues a
            // new one because started_ is still false.
            if (!started_) engine.QueueStart(this);
            try {
                OnEnable();
            } catch (...) {
                Log::Exception(std::current_exception(), name());
            }
        }
    } else if (callbacksEnabled_) {
        callbacksEnabled_ = false;
        engine.UnregisterEnabled(this);
        try {
            OnDisable();
        } catch (...) {
            Log::Exception(std::current_exception(), name());
        }
    }
}

// An invalid routine gives an empty handle silently; an inactive or dying owner gives one with an
// error logged.
RoutineHandle Component::StartCoroutine(Routine routine, std::string name) {
    if (!routine.Valid()) return {};
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroying_) {
        Log::Error("Component.StartCoroutine: coroutine '" + name +
                   "' couldn't be started because the game object '" + this->name() + "' is inactive");
        return {};
    }
    auto control = std::make_shared<RoutineControl>();
    control->owner = this;
    control->name = name.empty() ? this->name() : std::move(name);
    auto h = routine.Release();
    h.promise().control = control;
    control->root = h;
    // Dead entries are swept only when new work is added, so code that counts routines_ has to
    // test for them as well.
    std::erase_if(routines_, [](const std::shared_ptr<RoutineControl>& c) { return c->stopped || !c->root; });
    // Listed before the first resume, so a StopAllCoroutines made by the routine's own opening
    // code finds it.
    routines_.push_back(control);
    Scheduler::Resume(h, control);
    return RoutineHandle(control);
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    if (!handle) return;
    auto& c = handle.control();
    // Handles of other components' routines are ignored.
    if (c->owner != this) return;
    c->Stop();
}

void Component::StopAllCoroutines() {
    // Works on a copy: changes to routines_ during a Stop cannot upset the loop, and the shared
    // pointers keep each control alive.
    auto list = routines_;
    for (auto& c : list) {
        if (!c->stopOnDeactivate) continue;  // invokes are not routines
        c->Stop();
    }
}

// With deactivating true, timed calls survive; with false, everything stops and the list is
// emptied, as destruction needs.
void Component::StopRoutines(bool deactivating) {
    auto list = routines_;
    for (auto& c : list) {
        if (deactivating && !c->stopOnDeactivate) continue;
        c->Stop();
    }
    if (!deactivating) routines_.clear();
}

size_t Component::RunningCoroutineCount() const {
    return std::count_if(routines_.begin(), routines_.end(), [](const std::shared_ptr<RoutineControl>& c) {
        // rfind with position 0 is a "starts with" test; it leaves timed calls out of the count.
        return !c->stopped && c->root && !c->root.done() && c->name.rfind("Invoke:", 0) != 0;
    });
}

namespace {
// Waits until scaled time reaches `time`.
detail::WaitAwaiterBase WaitForScaledTime(double time) {
    detail::WaitAwaiterBase a;
    a.entry.kind = WaitKind::ScaledTime;
    a.entry.time = time;
    return a;
}

// Repeats run on a fixed grid (start + delay + k * rate), so the period does
// not drift by the frame rounding of every wait.
Routine InvokeRoutine(std::function<void()> action, float delay, float rate) {
    // With delay 2 and rate 0.5 started at time 10, calls fall due at 12, 12.5 and 13. A call that
    // runs late at 12.03 still leaves the next one due at 12.5.
    double due = detail::CurrentScaledTime() + delay;
    co_await WaitForScaledTime(due);
    for (;;) {
        action();
        // A zero or negative rate means a single call.
        if (rate <= 0.0f) co_return;
        due += rate;
        co_await WaitForScaledTime(due);
    }
}
}  // namespace

// Unlike StartCoroutine this accepts an inactive game object, since timed calls do not depend on
// activity.
void Component::StartInvoke(std::string name, std::function<void()> action, float delay, float rate) {
    if (!gameObject_ || destroying_) return;
    auto control = std::make_shared<RoutineControl>();
    control->owner = this;
    control->name = "Invoke:" + name;
    control->stopOnDeactivate = false;
    Routine r = InvokeRoutine(std::move(action), delay, rate);
    auto h = r.Release();
    h.promise().control = control;
    control->root = h;
    std::erase_if(routines_, [](const std::shared_ptr<RoutineControl>& c) { return c->stopped || !c->root; });
    routines_.push_back(control);
    Scheduler::Resume(h, control);
}

void Component::Invoke(std::function<void()> action, float delaySeconds) {
    // The empty name makes the key just "Invoke:", so a call given as a function is normally
    // cancelled through CancelInvoke() without arguments.
    StartInvoke("", std::move(action), delaySeconds, 0.0f);
}
void Component::InvokeRepeating(std::function<void()> action, float delaySeconds, float repeatRate) {
    StartInvoke("", std::move(action), delaySeconds, repeatRate);
}
void Component::RegisterInvokable(std::string methodName, std::function<void()> action) {
    // Registering a name again replaces its action for later invokes.
    invokables_[std::move(methodName)] = std::move(action);
}
void Component::Invoke(std::string_view methodName, float delaySeconds) {
    InvokeRepeating(methodName, delaySeconds, 0.0f);
}
void Component::InvokeRepeating(std::string_view methodName, float delaySeconds, float repeatRate) {
    auto it = invokables_.find(std::string(methodName));
    if (it == invokables_.end()) {
        Log::Error("Trying to Invoke method: " + std::string(TypeName()) + "." + std::string(methodName) +
                   " couldn't be called.");
        return;
    }
    // The action is copied, so registering the name again leaves calls already pending unchanged.
    StartInvoke(std::string(methodName), it->second, delaySeconds, repeatRate);
}
void Component::CancelInvoke() {
    for (auto& c : routines_) {
        if (c->name.rfind("Invoke:", 0) == 0) c->Stop();
    }
}
void Component::CancelInvoke(std::string_view methodName) {
    std::string key = "Invoke:" + std::string(methodName);
    for (auto& c : routines_) {
        // One name can have several calls pending, and all of them stop.
        if (c->name == key) c->Stop();
    }
}
bool Component::IsInvoking() const {
    return std::any_of(routines_.begin(), routines_.end(), [](const std::shared_ptr<RoutineControl>& c) {
        return c->name.rfind("Invoke:", 0) == 0 && !c->stopped && c->root;
    });
}
bool Component::IsInvoking(std::string_view methodName) const {
    std::string key = "Invoke:" + std::string(methodName);
    return std::any_of(routines_.begin(), routines_.end(), [&](const std::shared_ptr<RoutineControl>& c) {
        return c->name == key && !c->stopped && c->root;
    });
}

}  // namespace loom
