#pragma once
// Pools of inactive instances of templates, so that short-lived presentation
// objects (effects, popups, indicators) are reused instead of built and
// destroyed. Idle instances are inactive children of their template's pool
// parent ("Pool:<template>"); instances taken without a parent live under
// "Active Pooled Objects". A change of the active scene destroys every pooled
// instance except those taken with an explicit parent.
//
// Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/services/IGlobalService.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Transform.h"

namespace loom {
class Scene;
}

namespace Quillmoor {

class ObjectCache : public loom::Component, public IGlobalService {
public:
    LOOM_COMPONENT(ObjectCache)

    void OnEarlyInitialize() override;
    void OnLateInitialize() override {}
    void OnTick() override {}
    void OnDeinitialize() override;

    // Creates `desiredCount` idle instances of the template.
    void Prepare(std::string_view templateName, int desiredCount);
    void Prepare(const loom::Component* component, int desiredCount);

    // Takes an idle instance (creating one on an empty pool when asked) and
    // puts it under `parent`, or under "Active Pooled Objects" without one.
    // Null, after an error line, for no template or an empty pool.
    loom::GameObject* Get(std::string_view templateName, bool activate, bool createIfEmpty);
    loom::GameObject* Get(std::string_view templateName, loom::Transform* parent, bool activate,
                          bool createIfEmpty);
    template <class T>
    T* Get(const loom::Component* component, bool activate, bool createIfEmpty) {
        return Get<T>(component, nullptr, activate, createIfEmpty);
    }
    template <class T>
    T* Get(const loom::Component* component, loom::Transform* parent, bool activate, bool createIfEmpty) {
        loom::GameObject* instance = Get(TemplateNameOf(component), parent, activate, createIfEmpty);
        return instance ? instance->GetComponent<T>() : nullptr;
    }

    // Gives an instance back to its pool; one the cache did not create is
    // destroyed after an error line.
    void Return(loom::GameObject* instance, bool deactivate);
    void Return(loom::Component* component, bool deactivate);
    void ReturnRange(const std::vector<loom::GameObject*>& instances, bool deactivate);
    // Returns (deactivated) after `delay` seconds of scaled time, then calls `callback`.
    void ReturnDeferred(loom::GameObject* instance, float delay, std::function<void()> callback = {});
    void ReturnDeferred(loom::Component* component, float delay, std::function<void()> callback = {});

    loom::Transform* ActivePooledObjects() const { return _defaultParentTransform.Get(); }
    // The pool parent of a template; null before its first instance.
    loom::Transform* PoolParent(std::string_view templateName) const;

private:
    // The template a component's object was built from: templates name the
    // object they build after themselves.
    static std::string TemplateNameOf(const loom::Component* component);
    loom::GameObject* CreateInstance(const std::string& templateName);
    static loom::GameObject* FirstIdle(loom::Transform* pool);
    void DestroyAllInstances();
    void OnActiveSceneChanged(loom::Scene* previous, loom::Scene* next);

    loom::Handle<loom::Transform> _defaultParentTransform;
    std::unordered_map<std::string, loom::Handle<loom::Transform>> _poolParentTransformDict;
    std::unordered_map<int64_t, loom::Handle<loom::Transform>> _returnParentTransformDict;
    loom::SignalConnection sceneChangedConnection_ = 0;
};

}  // namespace Quillmoor
