/*
 * Lends out template instances by moving them between parents: a child of a pool parent counts as
 * idle, one elsewhere as in use. Get takes the first idle child or builds one through
 * CreateInstance, which also records the instance's pool under its instance id; Return looks that
 * id up to find the way back. OnEarlyInitialize has to come before any use, because it builds the
 * default parent and empties both maps.
 */
#include "core/services/ObjectCache.h"

#include "core/services/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

void ObjectCache::OnEarlyInitialize() {
    auto* active = loom::GameObject::Create("Active Pooled Objects", gameObject());
    _defaultParentTransform = active->transform();
    _poolParentTransformDict.clear();
    _returnParentTransformDict.clear();
    sceneChangedConnection_ = loom::Engine::Current().scenes().activeSceneChanged.Connect(
        [this](loom::Scene* previous, loom::Scene* next) { OnActiveSceneChanged(previous, next); });
}

void ObjectCache::OnDeinitialize() {
    if (sceneChangedConnection_) {
        // CurrentOrNull lets the cache be torn down when there is no current engine. Zeroing the
        // connection makes a second call skip this step.
        if (auto* engine = loom::Engine::CurrentOrNull())
            engine->scenes().activeSceneChanged.Disconnect(sceneChangedConnection_);
        sceneChangedConnection_ = 0;
    }
    DestroyAllInstances();
}

std::string ObjectCache::TemplateNameOf(const loom::Component* component) {
    if (!component || !component->gameObject()) return {};
    return component->gameObject()->name();
}

void ObjectCache::Prepare(std::string_view templateName, int desiredCount) {
    // Adds to what the pool already holds: two calls with 3 ask for six instances, not three. Zero
    // or a negative count creates nothing.
    for (int i = 0; i < desiredCount; ++i) CreateInstance(std::string(templateName));
}

void ObjectCache::Prepare(const loom::Component* component, int desiredCount) {
    Prepare(TemplateNameOf(component), desiredCount);
}

loom::GameObject* ObjectCache::CreateInstance(const std::string& templateName) {
    loom::GameObject* instance = loom::Instantiate(templateName);
    if (!instance) return nullptr;  // the registry has logged the unknown name
    instance->SetActive(false);
    auto& pool = _poolParentTransformDict[templateName];
    // A new map entry starts as an empty handle, so the template's first instance builds the pool
    // parent and later ones share it.
    if (!pool) pool = loom::GameObject::Create("Pool:" + templateName, gameObject())->transform();
    instance->SetParent(pool->gameObject());
    _returnParentTransformDict[instance->GetInstanceID()] = pool;
    return instance;
}

// Being a child of the pool is what marks an instance as idle; its active flag is not looked at. A
// child already marked for destruction can still be attached, and handing it out would give the
// caller an object about to vanish.
loom::GameObject* ObjectCache::FirstIdle(loom::Transform* pool) {
    if (!pool) return nullptr;
    for (int i = 0; i < pool->childCount(); ++i) {
        loom::GameObject* child = pool->GetChild(i)->gameObject();
        if (!child->IsDestroying()) return child;
    }
    return nullptr;
}

loom::Transform* ObjectCache::PoolParent(std::string_view templateName) const {
    auto it = _poolParentTransformDict.find(std::string(templateName));
    return it == _poolParentTransformDict.end() ? nullptr : it->second.Get();
}

loom::GameObject* ObjectCache::Get(std::string_view templateName, bool activate, bool createIfEmpty) {
    return Get(templateName, nullptr, activate, createIfEmpty);
}

loom::GameObject* ObjectCache::Get(std::string_view templateName, loom::Transform* parent, bool activate,
                                   bool createIfEmpty) {
    if (templateName.empty()) {
        Logger::LogError("ObjectCache.Get: prefab null! Returning null...", ELogCategory::Game);
        return nullptr;
    }
    const std::string name(templateName);
    loom::Transform* pool = PoolParent(name);
    loom::GameObject* instance = FirstIdle(pool);
    if (!instance) {
        if (!createIfEmpty) {
            Logger::LogError("ObjectCache.Get: Prefab '" + name +
                                 "' not available in cache, returning null... [Debug Info] hasPool: " +
                                 (pool ? "True" : "False") + ", hasPoolChildren: False",
                             ELogCategory::Game);
            return nullptr;
        }
        Logger::LogWarning("ObjectCache.Get: Creating instance for " + name + "! Consider precaching!",
                           ELogCategory::Game);
        instance = CreateInstance(name);
        if (!instance) return nullptr;
    }
    loom::Transform* target = parent ? parent : _defaultParentTransform.Get();
    instance->SetParent(target ? target->gameObject() : nullptr, false);
    // Clear whatever placement the last user left, and do it before activation so that the object
    // does not come alive with the old one.
    loom::Transform* t = instance->transform();
    t->SetLocalPosition(loom::Vector3::zero());
    t->SetLocalRotation(loom::Quaternion::identity());
    t->SetLocalScale(loom::Vector3::one());
    // The flag only ever switches the object on: with false, the instance keeps the active state
    // it had in the pool.
    if (activate) instance->SetActive(true);
    return instance;
}

void ObjectCache::Return(loom::GameObject* instance, bool deactivate) {
    if (!instance) return;
    // The lookup goes by instance id, not by name, so a renamed instance still finds its pool. One
    // whose recorded pool handle is empty is treated like a foreign object.
    auto it = _returnParentTransformDict.find(instance->GetInstanceID());
    if (it != _returnParentTransformDict.end() && it->second) {
        if (deactivate) instance->SetActive(false);
        instance->SetParent(it->second->gameObject(), true);
        return;
    }
    Logger::LogError("ObjectCache.Return: Cannot find pool parent of '" + instance->name() +
                         "'! Are you sure this object came from the ObjectCache? Destroying instead...",
                     ELogCategory::Game);
    loom::Object::Destroy(instance);
}

void ObjectCache::Return(loom::Component* component, bool deactivate) {
    if (component) Return(component->gameObject(), deactivate);
}

void ObjectCache::ReturnRange(const std::vector<loom::GameObject*>& instances, bool deactivate) {
    for (loom::GameObject* i : instances) Return(i, deactivate);
}

namespace {
// The wait may outlast the instance, so a handle is kept and tested afterwards; the callback runs
// even when the instance has gone. The parameters are taken by value because a reference would not
// keep its target alive across the wait.
loom::Routine DeferredReturn(ObjectCache* cache, loom::Handle<loom::GameObject> instance, float delay,
                             std::function<void()> callback) {
    co_await loom::WaitForSeconds(delay);
    if (instance) cache->Return(instance.Get(), true);
    if (callback) callback();
}
}  // namespace

void ObjectCache::ReturnDeferred(loom::GameObject* instance, float delay, std::function<void()> callback) {
    StartCoroutine(DeferredReturn(this, loom::Handle<loom::GameObject>(instance), delay, std::move(callback)),
                   "ObjectCache.ReturnDeferred");
}

void ObjectCache::ReturnDeferred(loom::Component* component, float delay, std::function<void()> callback) {
    // Without a component nothing is scheduled, so the callback is not called either.
    if (component) ReturnDeferred(component->gameObject(), delay, std::move(callback));
}

// The pool parents and both maps stay, so the next CreateInstance can reuse the same pool. The
// index loop needs Destroy to leave the child attached for the moment; if it were detached at
// once, every second child would be skipped.
void ObjectCache::DestroyAllInstances() {
    auto destroyChildren = [](loom::Transform* parent) {
        if (!parent) return;
        for (int i = 0; i < parent->childCount(); ++i)
            loom::Object::Destroy(parent->GetChild(i)->gameObject());
    };
    destroyChildren(_defaultParentTransform.Get());
    for (auto& [name, pool] : _poolParentTransformDict) destroyChildren(pool.Get());
}

// This also takes instances still in use under the default parent, so their holders must not rely
// on raw pointers across a scene change.
void ObjectCache::OnActiveSceneChanged(loom::Scene* previous, loom::Scene* next) {
    Logger::Log("ObjectCache.OnActiveSceneChanged: previous: " +
                    (previous ? previous->name() : std::string("Replaced")) +
                    ", next: " + (next ? next->name() : std::string()) + ", Destroying all children...",
                ELogCategory::Game);
    DestroyAllInstances();
}

}  // namespace Quillmoor
