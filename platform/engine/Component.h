#pragma once
// A component of a scene object. Game components derive from it and override
// the callbacks they need; the engine calls them in this order:
//
//   Awake      once, when the component first exists on an active object
//              (at AddComponent, or when its object is first activated)
//   OnEnable   each time it becomes enabled on an active object
//   Start      once, before its first FixedUpdate or Update
//   FixedUpdate, Update, LateUpdate   every fixed step / frame while enabled
//   OnDisable  each time it stops being enabled and active (also before OnDestroy)
//   OnDestroy  once, at the end of the frame in which it was destroyed,
//              and only if Awake ran
//
// Within a phase, components run by ExecutionOrder(), then in the order they
// were enabled. A component enabled during a phase first runs in the next one.
// A phase calls only components that override it: the base's empty
// FixedUpdate, Update and LateUpdate tell the engine to skip that phase for
// the component from then on, so an override never calls them.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace loom {

class GameObject;
class Transform;
class Scene;
class Engine;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    Scene* scene() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Lower runs earlier within a phase.
    virtual int ExecutionOrder() const { return 0; }
    // The registered type name, as templates and documents name it.
    virtual const char* TypeName() const { return "Component"; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Into a list the caller keeps (cleared first; see GameObject).
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    // Routines (see Routine.h).
    RoutineHandle StartCoroutine(Routine routine, std::string name = {});
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();
    size_t RunningCoroutineCount() const;

    // Calls `action` after `delaySeconds` of scaled time (and then every
    // `repeatRate` seconds when it is positive), until cancelled or destroyed.
    // Unlike routines, invokes go on while the object is inactive.
    void Invoke(std::function<void()> action, float delaySeconds);
    void InvokeRepeating(std::function<void()> action, float delaySeconds, float repeatRate);
    // Invokes by name call a method registered with RegisterInvokable.
    void Invoke(std::string_view methodName, float delaySeconds);
    void InvokeRepeating(std::string_view methodName, float delaySeconds, float repeatRate);
    void RegisterInvokable(std::string methodName, std::function<void()> action);
    void CancelInvoke();
    void CancelInvoke(std::string_view methodName);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view methodName) const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { SkipPhase(kFixedUpdatePhase); }
    virtual void Update() { SkipPhase(kUpdatePhase); }
    virtual void LateUpdate() { SkipPhase(kLateUpdatePhase); }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Engine;

    void StopRoutines(bool deactivating);
    void SkipPhase(uint8_t phase) {
        phases_ = static_cast<uint8_t>(phases_ & ~phase);
        phaseSkipped_.store(true, std::memory_order_relaxed);
    }
    // Set when a base phase callback ran; the engine then drops the component
    // from that phase. Engines on several threads only ever rebuild more often.
    static inline std::atomic<bool> phaseSkipped_{false};
    void StartInvoke(std::string name, std::function<void()> action, float delay, float rate);

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool callbacksEnabled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;         // OnDestroy ran
    int64_t enableSeq_ = 0;
    // Where this component sits in its engine's enabled list and in each
    // phase's list, so a disable clears its places without a search; a
    // place is only trusted when the list holds this component there.
    static constexpr uint32_t kNoPlace = UINT32_MAX;
    uint32_t enabledPlace_ = kNoPlace;
    uint32_t phasePlaces_[3] = {kNoPlace, kNoPlace, kNoPlace};
    // The per-frame phases this component may override (bit 1 << phase).
    static constexpr uint8_t kFixedUpdatePhase = 1, kUpdatePhase = 2, kLateUpdatePhase = 4;
    uint8_t phases_ = kFixedUpdatePhase | kUpdatePhase | kLateUpdatePhase;
    std::vector<std::shared_ptr<RoutineControl>> routines_;
    std::unordered_map<std::string, std::function<void()>> invokables_;
};

// Declares the registered name of a component type inside its class body.
#define LOOM_COMPONENT(Type)                        \
    const char* TypeName() const override {         \
        return #Type;                               \
    }                                               \
    static constexpr const char* StaticTypeName() { \
        return #Type;                               \
    }

}  // namespace loom
