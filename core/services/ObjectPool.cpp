/*
 * Keeps ready-made copies of the template named by pooledPrefab as inactive children of the pool's
 * own object. Fill builds InitAmount of them and gives each a PooledObject that remembers the
 * pool. GetObjectFromPool lends out the first child, and PooledObject::ReturnToPool moves it back
 * and deactivates it.
 */
#include "core/services/ObjectPool.h"

#include <exception>

#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"

namespace Quillmoor::Common {

void ObjectPool::Awake() {
    if (_initPoolOnAwake) InitPool();
}

void ObjectPool::InitPool() {
    if (_initialized) return;
    Fill();
    _initialized = true;
}

void ObjectPool::InitPool(const std::string& prefab) {
    pooledPrefab = prefab;
    Fill();
}

void ObjectPool::Fill() {
    for (int32_t i = 0; i < InitAmount; ++i) {
        // Templates are built at the position they are placed at, so the
        // template's own position is the origin it is built at.
        _offset = {0.0f, 0.0f};
        auto* copy = loom::Instantiate(pooledPrefab, {0, 0, 0}, loom::Quaternion::identity());
        // Every copy uses the same template name, so one failure ends the loop.
        if (!copy) return;  // the registry logged the unknown template
        copy->AddComponent<PooledObject>()->SetParentPool(this);
        copy->SetParent(gameObject(), true);
        copy->SetActive(false);
    }
}

loom::GameObject* ObjectPool::GenerateNewPrefab() {
    auto* copy = loom::Instantiate(pooledPrefab, {0, 0, 0}, loom::Quaternion::identity());
    if (!copy) return nullptr;
    copy->AddComponent<PooledObject>()->SetParentPool(this);
    return copy;
}

loom::GameObject* ObjectPool::GetObjectFromPool(loom::Transform* parentTransform) {
    if (transform()->childCount() > 0) {
        auto* first = transform()->GetChild(0)->gameObject();
        first->SetParent(parentTransform ? parentTransform->gameObject() : nullptr, true);
        return first;
    }
    // The flag decides only whether an error line is written; a new copy is asked for either way.
    // It gets the same PooledObject link, so returning it enlarges the pool: with InitAmount 5 and
    // six copies out, six come back.
    if (!_allowToExceedInitAmount)
        loom::Log::Error("ObjectPool.GetObjectFromPool: the pool of " + pooledPrefab +
                         " exceeded its initial amount of " + std::to_string(InitAmount));
    return GenerateNewPrefab();
}

void ObjectPool::SetObjectParentFromDict(loom::GameObject* pooledObject) {
    if (!pooledObject) return;
    auto it = pooledObjectParentDict.find(pooledObject->name());
    // Objects are grouped by name: the first one named Spark creates SparkParent, and later ones
    // join it. An entry whose parent handle is empty is replaced.
    if (it != pooledObjectParentDict.end() && it->second) {
        pooledObject->SetParent(it->second->gameObject(), true);
        return;
    }
    auto* parent = loom::GameObject::Create(pooledObject->name() + "Parent");
    pooledObject->SetParent(parent, true);
    pooledObjectParentDict[pooledObject->name()] = parent->transform();
}

void PooledObject::ReturnToPool() {
    try {
        // With no pool left, the object ends up inactive and without a parent. If a step throws,
        // it is destroyed rather than left half returned.
        auto* pool = _parentPool.Get();
        gameObject()->SetParent(pool ? pool->gameObject() : nullptr, true);
        gameObject()->SetActive(false);
    } catch (const std::exception& e) {
        loom::Object::Destroy(gameObject());
        loom::Log::Error(e.what());
    }
}

}  // namespace Quillmoor::Common
