#pragma once
// A pool of inactive copies of one object template for presentation effects
// (teleport effects, path indicators, highlights, damage popups). The stock
// is the children of the pool's own object; copies made beyond the initial
// amount join the stock when they are returned.

#include <map>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::Common {

class ObjectPool : public loom::Component {
public:
    LOOM_COMPONENT(ObjectPool)

    bool _initPoolOnAwake = false;
    int32_t InitAmount = 0;
    bool _allowToExceedInitAmount = true;
    std::string pooledPrefab;  // the template's name
    std::map<std::string, loom::Transform*> pooledObjectParentDict;

    static void Reflect(loom::Fields<ObjectPool>& f) {
        f.Add("_initPoolOnAwake", &ObjectPool::_initPoolOnAwake)
            .Add("InitAmount", &ObjectPool::InitAmount)
            .Add("_allowToExceedInitAmount", &ObjectPool::_allowToExceedInitAmount)
            .Add("pooledPrefab", &ObjectPool::pooledPrefab);
    }

    virtual void InitPool();
    virtual void InitPool(const std::string& prefab);
    virtual loom::GameObject* GenerateNewPrefab();
    // The first stocked copy, moved under `parentTransform` and still
    // inactive; a new copy when the stock is empty.
    loom::GameObject* GetObjectFromPool(loom::Transform* parentTransform);
    loom::Vector3 GetOffset() const { return {_offset.x, _offset.y, 0.0f}; }
    void SetObjectParentFromDict(loom::GameObject* pooledObject);

protected:
    void Awake() override;

private:
    void Fill();
    loom::Vector2 _offset;
    bool _initialized = false;
};

class PooledObject : public loom::Component {
public:
    LOOM_COMPONENT(PooledObject)
    void SetParentPool(ObjectPool* pool) { _parentPool = pool; }
    ObjectPool* parentPool() const { return _parentPool.Get(); }
    // Back under the pool's object, inactive; destroyed when that fails.
    void ReturnToPool();

private:
    loom::Handle<ObjectPool> _parentPool;
};

}  // namespace Quillmoor::Common
