#pragma once
// Where the instances of networked objects come from and go to (a pool, for
// example). The default builds templates from the engine's template table
// into the runner's scene and destroys them on release.

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace loom::net {

class NetworkRunner;

struct AcquireInfo {
    std::string templateName;
    uint32_t templateHash = 0;
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
};

class NetworkObjectProvider {
public:
    virtual ~NetworkObjectProvider() = default;
    // A fresh instance whose root carries a NetworkObject, or null. An
    // instance handed out as a root object joins the runner's scene (and so
    // its physics world) wherever it was kept; one under a parent stays there.
    virtual GameObject* AcquireInstance(NetworkRunner& runner, const AcquireInfo& info) = 0;
    virtual void ReleaseInstance(NetworkRunner& runner, GameObject* instance, bool isSceneObject) = 0;
};

class DefaultObjectProvider final : public NetworkObjectProvider {
public:
    GameObject* AcquireInstance(NetworkRunner& runner, const AcquireInfo& info) override;
    // Scene objects stay with their scene.
    void ReleaseInstance(NetworkRunner& runner, GameObject* instance, bool isSceneObject) override;
};

// The scene hooks of a runner. Scene changes over the network come later;
// today the runner only reports scene loads to it.
class NetworkSceneManager {
public:
    virtual ~NetworkSceneManager() = default;
    virtual bool IsReady() const { return true; }
};

}  // namespace loom::net
