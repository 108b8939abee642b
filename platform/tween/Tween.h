#pragma once
// Tweens: values driven from a start to an end over a duration, through a
// getter and a setter, with an ease, a delay, loops and callbacks; sequences
// of tweens, intervals and callbacks; delayed calls. The tween manager of the
// current engine owns every tween and advances it once a frame in the Update
// phase, on scaled time or, when asked, on real time (menus stay live while a
// pause holds the time scale at 0).
//
//   auto t = tween::To<float>([&] { return bar; }, [&](float v) { bar = v; }, 100.0f, 0.5f)
//                .SetEase(Ease::Linear)
//                .OnComplete([] { ... });
//   t.Kill();
//
// Handles are weak: they may outlive the tween, and then every call on them
// does nothing. A tween with a target (a scene object, a UI object) is killed,
// without any further setter or callback, as soon as its target is gone.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Object.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/tween/Ease.h"

namespace loom::tween {

enum class LoopType { Restart, Yoyo, Incremental };
enum class UpdateType { Scaled, Unscaled };

// What a tween works on: a key for KillAll(target) and a test whether it still
// exists.
struct Target {
    const void* key = nullptr;
    std::function<bool()> alive;

    static Target Of(loom::Object* object);
    // For objects of other layers that share a life token (UI objects).
    static Target Of(const void* key, std::weak_ptr<const void> life);
    explicit operator bool() const { return key != nullptr; }
};

class SequenceCore;
class TweenCore;
class Tween;
namespace detail {
Tween Register(std::shared_ptr<TweenCore> core);
}

class TweenCore {
public:
    virtual ~TweenCore() = default;

    // Settings, written before the tween starts.
    float duration = 0.0f;
    float delay = 0.0f;
    int loops = 1;  // -1 repeats forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    float overshoot = 1.70158f;
    float period = 0.0f;
    bool relative = false;
    bool snapping = false;
    bool autoKill = true;
    UpdateType updateType = UpdateType::Scaled;
    Target target;

    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // State.
    bool killed() const { return killed_; }
    bool playing() const { return playing_ && !killed_; }
    bool started() const { return started_; }
    bool completed() const { return completed_; }
    float elapsed() const { return elapsed_; }
    int completedLoops() const { return lastLoop_ < 0 ? 0 : lastLoop_; }
    // Delay plus every loop; infinite for endless loops.
    float FullDuration() const;

    // Moves the tween to `elapsed` seconds since it was created (delay
    // included), running its setter and callbacks.
    void Goto(float elapsed);
    void Kill(bool complete);
    void Complete();
    void SetPlaying(bool playing) { playing_ = playing; }
    bool TargetGone() const { return target && target.alive && !target.alive(); }

protected:
    friend class SequenceCore;
    friend class TweenManager;
    friend Tween detail::Register(std::shared_ptr<TweenCore> core);
    // Captures start values the first time the delay is over.
    virtual void Startup() {}
    // `progress` is the linear progress in the current loop, 0..1.
    virtual void Apply(float progress, int loopIndex) = 0;
    virtual void Rewind() {}

    float elapsed_ = 0.0f;
    bool started_ = false;
    bool playing_ = true;
    bool killed_ = false;
    bool completed_ = false;
    int lastLoop_ = -1;
    int64_t createdFrame_ = -1;
    SequenceCore* owner_ = nullptr;
};

namespace detail {
template <class T>
T Snap(T v) {
    if constexpr (std::is_same_v<T, float>) {
        return std::round(v);
    } else if constexpr (std::is_same_v<T, Vector2>) {
        return {std::round(v.x), std::round(v.y)};
    } else if constexpr (std::is_same_v<T, Vector3>) {
        return {std::round(v.x), std::round(v.y), std::round(v.z)};
    } else {
        return v;
    }
}
template <class T>
T Add(T a, T b) {
    if constexpr (std::is_same_v<T, Color>) {
        return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
    } else {
        return a + b;
    }
}
template <class T>
T Sub(T a, T b) {
    if constexpr (std::is_same_v<T, Color>) {
        return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
    } else {
        return a - b;
    }
}
template <class T>
T Scale(T a, float s) {
    return a * s;
}
}  // namespace detail

// A tween of one value of type T (float, Vector2, Vector3, Color).
template <class T>
class Tweener final : public TweenCore {
public:
    std::function<T()> getter;
    std::function<void(T)> setter;
    T endValue{};
    std::optional<T> fromValue;  // start here instead of the getter's value
    // A custom curve: the offset from the start for a linear progress (punch).
    std::function<T(float)> curve;
    // Rotations: adjust the end so that the value turns the short way.
    std::function<T(T start, T end)> adjustEnd;

    T startValue() const { return start_; }

protected:
    void Startup() override {
        start_ = fromValue ? *fromValue : (getter ? getter() : T{});
        T end = relative ? detail::Add(start_, endValue) : endValue;
        if (adjustEnd) end = adjustEnd(start_, end);
        change_ = detail::Sub(end, start_);
    }
    void Apply(float progress, int loopIndex) override {
        if (!setter) return;
        float p = progress;
        if (loopType == LoopType::Yoyo && (loopIndex % 2) == 1) p = 1.0f - p;
        T v;
        if (curve) {
            v = detail::Add(start_, curve(p));
        } else {
            float e = Evaluate(ease, p, overshoot, period);
            v = detail::Add(start_, detail::Scale(change_, e));
            if (loopType == LoopType::Incremental && loopIndex > 0)
                v = detail::Add(v, detail::Scale(change_, static_cast<float>(loopIndex)));
        }
        if (snapping) v = detail::Snap(v);
        setter(v);
    }

private:
    T start_{};
    T change_{};
};

// A delayed call or an empty interval.
class CallbackTween final : public TweenCore {
protected:
    void Apply(float, int) override {}
};

class SequenceCore final : public TweenCore {
public:
    struct Item {
        float start = 0.0f;
        std::shared_ptr<TweenCore> tween;  // null for a callback
        std::function<void()> callback;
    };
    void Append(std::shared_ptr<TweenCore> t);
    void Join(std::shared_ptr<TweenCore> t);
    void Insert(float at, std::shared_ptr<TweenCore> t);
    void AppendInterval(float seconds);
    void AppendCallback(std::function<void()> cb);
    void InsertCallback(float at, std::function<void()> cb);
    const std::vector<Item>& items() const { return items_; }

protected:
    void Apply(float progress, int loopIndex) override;
    void Rewind() override;

private:
    void Adopt(const std::shared_ptr<TweenCore>& t);
    void Grow(float end) {
        if (end > duration) duration = end;
    }
    std::vector<Item> items_;
    float lastAppendStart_ = 0.0f;
    float lastPosition_ = -1.0f;
    int lastApplyLoop_ = 0;
};

// A weak handle on a tween.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::weak_ptr<TweenCore> core) : core_(std::move(core)) {}

    Tween& SetEase(Ease e, float overshootOrAmplitude = 1.70158f, float period = 0.0f);
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetRelative(bool relative = true);
    Tween& SetSnapping(bool snapping = true);
    Tween& SetUpdate(UpdateType type);
    // True: real time, unaffected by the time scale.
    Tween& SetUpdate(bool ignoreTimeScale) {
        return SetUpdate(ignoreTimeScale ? UpdateType::Unscaled : UpdateType::Scaled);
    }
    Tween& SetAutoKill(bool autoKill);
    Tween& SetTarget(Target target);
    Tween& OnStart(std::function<void()> cb);
    Tween& OnUpdate(std::function<void()> cb);
    Tween& OnStepComplete(std::function<void()> cb);
    Tween& OnComplete(std::function<void()> cb);
    Tween& OnKill(std::function<void()> cb);

    void Kill(bool complete = false);
    void Complete();
    void Pause();
    void Play();
    void Goto(float seconds);
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    float Elapsed() const;
    float Duration() const;
    int CompletedLoops() const;

    std::shared_ptr<TweenCore> core() const { return core_.lock(); }

protected:
    std::weak_ptr<TweenCore> core_;
};

class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::weak_ptr<SequenceCore> core) : Tween(core), seq_(std::move(core)) {}

    Sequence& Append(const Tween& t);
    Sequence& Join(const Tween& t);
    Sequence& Insert(float at, const Tween& t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> cb);
    Sequence& InsertCallback(float at, std::function<void()> cb);

private:
    std::weak_ptr<SequenceCore> seq_;
};

// Creates a tween owned by the current engine's tween manager.
template <class T>
Tween To(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration);
Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration);
// A tween of a custom curve: `offset(progress)` is added to the start value
// (the getter's value at start).
template <class T>
Tween Curve(std::function<T()> getter, std::function<void(T)> setter, std::function<T(float)> offset,
            float duration);
// A tween of an angle in degrees that turns the short way round.
Tween ToAngle(std::function<float()> getter, std::function<void(float)> setter, float endDegrees,
              float duration);
Sequence MakeSequence();
// Calls `callback` after `delay` seconds, on real time unless told otherwise.
Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);

// Kills every tween of `targetKey`; returns how many.
int Kill(const void* targetKey, bool complete = false);
int KillAll(bool complete = false);
int CompleteAll(const void* targetKey);
int PlayingCount(const void* targetKey);
int TotalActive();

namespace detail {
Tween Register(std::shared_ptr<TweenCore> core);
}

template <class T>
Tween To(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration) {
    auto core = std::make_shared<Tweener<T>>();
    core->getter = std::move(getter);
    core->setter = std::move(setter);
    core->endValue = endValue;
    core->duration = duration;
    return detail::Register(core);
}

template <class T>
Tween Curve(std::function<T()> getter, std::function<void(T)> setter, std::function<T(float)> offset,
            float duration) {
    auto core = std::make_shared<Tweener<T>>();
    core->getter = std::move(getter);
    core->setter = std::move(setter);
    core->curve = std::move(offset);
    core->duration = duration;
    return detail::Register(core);
}

}  // namespace loom::tween
