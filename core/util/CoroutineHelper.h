#pragma once
// Runs frame-stepped routines for code that is not a scene component. The
// component registers itself when it is created (the last one created wins).

#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Routine.h"

namespace Quillmoor {

class CoroutineHelper : public loom::Component {
public:
    LOOM_COMPONENT(CoroutineHelper)
    ~CoroutineHelper() override;

    // Throws std::logic_error without a helper component.
    static loom::RoutineHandle HelpStartCoroutine(loom::Routine routine);
    // An empty handle does nothing; without a helper component the failure is logged.
    static void HelpStopCoroutine(const loom::RoutineHandle& coroutine);

    static CoroutineHelper* Instance() { return _instance; }

protected:
    void Awake() override { _instance = this; }
    void OnDestroy() override;

private:
    static inline loom::DeviceSlot<CoroutineHelper> _instance;
};

// Logs the path of its object each time the object is enabled or disabled.
class DebugOnEnableDisable : public loom::Component {
public:
    LOOM_COMPONENT(DebugOnEnableDisable)

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Removes itself (not its object) as soon as it is created.
class DestroyObject : public loom::Component {
public:
    LOOM_COMPONENT(DestroyObject)

protected:
    void Awake() override { loom::Object::Destroy(this); }
};

// Markers without fields or behaviour, used while developing.
class ProjectileCopyHelper : public loom::Component {
public:
    LOOM_COMPONENT(ProjectileCopyHelper)
};
class ProjectileHitboxHelper : public loom::Component {
public:
    LOOM_COMPONENT(ProjectileHitboxHelper)
};
class ResourceDataHelper : public loom::Component {
public:
    LOOM_COMPONENT(ResourceDataHelper)
};
class WeaponCopyHelper : public loom::Component {
public:
    LOOM_COMPONENT(WeaponCopyHelper)
};
class WeaponDataHelper : public loom::Component {
public:
    LOOM_COMPONENT(WeaponDataHelper)
};

}  // namespace Quillmoor
