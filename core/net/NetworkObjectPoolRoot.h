#pragma once
// The object provider that the session runners use: despawned networked
// objects wait, inactive, under the pool root, one pool per template, and
// are handed out again when that template is spawned.

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkObjectProvider.h"

namespace Quillmoor::Common {

class NetworkObjectPool {
public:
    // The first free object that still exists, placed and parented (world
    // position not kept); null when none is left.
    loom::net::NetworkObject* GetFromPool(loom::Vector3 position, loom::Quaternion rotation,
                                          loom::Transform* parent);
    void ReturnToPool(loom::net::NetworkObject* networkObject);
    // Destroys every free object that still exists.
    void Clear();
    size_t freeCount() const { return _free.size(); }

private:
    std::vector<loom::Handle<loom::net::NetworkObject>> _free;
};

class NetworkObjectPoolRoot : public loom::Component, public loom::net::NetworkObjectProvider {
public:
    LOOM_COMPONENT(NetworkObjectPoolRoot)

    NetworkObjectPool& GetPool(const std::string& templateName);
    loom::GameObject* AcquireInstance(loom::net::NetworkRunner& runner,
                                      const loom::net::AcquireInfo& info) override;
    void ReleaseInstance(loom::net::NetworkRunner& runner, loom::GameObject* instance,
                         bool isSceneObject) override;
    // Destroys every pooled and every recorded instance and forgets them.
    void ClearPools();

private:
    std::map<std::string, NetworkObjectPool> _poolsByPrefab;
    struct Recorded {
        loom::Handle<loom::net::NetworkObject> instance;  // tells a reused address from the instance
        NetworkObjectPool* pool = nullptr;
    };
    std::map<loom::net::NetworkObject*, Recorded> _poolsByInstance;
};

}  // namespace Quillmoor::Common
