/*
 * Recycles networked objects per template instead of destroying them at each despawn.
 * AcquireInstance takes a waiting object from the template's pool or, when none is left,
 * instantiates a new one and records which pool it belongs to. ReleaseInstance uses that record to
 * send the object back inactive, and destroys an instance that has no matching record. ClearPools
 * ends both the waiting and the handed-out objects, then empties the two maps together.
 */
#include "core/net/NetworkObjectPoolRoot.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Common {

using loom::GameObject;
using loom::net::NetworkObject;

NetworkObject* NetworkObjectPool::GetFromPool(loom::Vector3 position, loom::Quaternion rotation,
                                              loom::Transform* parent) {
    while (!_free.empty()) {
        loom::Handle<NetworkObject> h = _free.front();
        // Taken off before the check, so the handle of a destroyed object is dropped for good and
        // the loop moves on to the next oldest.
        _free.erase(_free.begin());
        NetworkObject* obj = h.Get();
        if (!obj || obj->IsDestroying() || obj->gameObject()->IsDestroying()) continue;
        obj->transform()->SetParent(parent, false);
        obj->transform()->SetPosition(position);
        obj->transform()->SetRotation(rotation);
        return obj;
    }
    return nullptr;
}

void NetworkObjectPool::ReturnToPool(NetworkObject* networkObject) {
    _free.emplace_back(networkObject);
}

void NetworkObjectPool::Clear() {
    for (auto& h : _free) {
        if (h) loom::Object::Destroy(h->gameObject());
    }
    _free = {};
}

NetworkObjectPool& NetworkObjectPoolRoot::GetPool(const std::string& templateName) {
    return _poolsByPrefab[templateName];
}

GameObject* NetworkObjectPoolRoot::AcquireInstance(loom::net::NetworkRunner& runner,
                                                   const loom::net::AcquireInfo& info) {
    auto& templates = loom::TemplateRegistry::Instance();
    if (!templates.Has(info.templateName)) {
        loom::Log::Error("No prefab for " + info.templateName);
        return nullptr;
    }
    NetworkObjectPool& pool = GetPool(info.templateName);
    NetworkObject* obj = pool.GetFromPool({}, loom::Quaternion::identity(), nullptr);
    if (!obj) {
        GameObject* go = templates.Instantiate(info.templateName, nullptr, {}, loom::Quaternion::identity(),
                                               runner.scene());
        if (!go) return nullptr;
        obj = go->GetComponent<NetworkObject>();
        if (!obj) return go;  // the runner refuses it and releases it again
        // std::map never moves its elements, so this pool pointer stays valid while other
        // templates are added, until ClearPools empties the map.
        _poolsByInstance[obj] = {loom::Handle<NetworkObject>(obj), &pool};
    }
    obj->gameObject()->SetActive(true);
    return obj->gameObject();
}

void NetworkObjectPoolRoot::ReleaseInstance(loom::net::NetworkRunner&, GameObject* instance, bool) {
    if (!instance || instance->IsDestroying()) return;
    auto* obj = instance->GetComponent<NetworkObject>();
    auto it = obj ? _poolsByInstance.find(obj) : _poolsByInstance.end();
    // A new object can get the address of a destroyed one; the key then matches but the handle
    // does not, and the instance is destroyed below rather than pooled.
    if (it != _poolsByInstance.end() && it->second.instance.Get() == obj) {
        it->second.pool->ReturnToPool(obj);
        instance->SetActive(false);
        instance->transform()->SetParent(transform(), false);
        return;
    }
    instance->SetActive(false);
    instance->transform()->SetParent(nullptr);
    loom::Object::Destroy(instance);
}

void NetworkObjectPoolRoot::ClearPools() {
    for (auto& [name, pool] : _poolsByPrefab) pool.Clear();
    for (auto& [obj, recorded] : _poolsByInstance) recorded.pool->Clear();
    // The pools hold only released objects; this pass also reaches those still in use.
    for (auto& [obj, recorded] : _poolsByInstance) {
        if (recorded.instance) loom::Object::Destroy(recorded.instance->gameObject());
    }
    // The recorded instances are gone: forget them with their pools.
    _poolsByInstance.clear();
    _poolsByPrefab = {};
}

}  // namespace Quillmoor::Common
